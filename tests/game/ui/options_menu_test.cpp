// The options screen in the HUD (preview on the music slider) and as the front end makes it
// (no preview there, its own owner): the values it finds, the sliders, the boxes, full screen
// with the device reset, restoring on the close button, the credits, and the profile saved
// after every event.
#include "game/ui/menu_screens_fixture.h"

#include "core/device_manager.h"
#include "core/timer.h"
#include "frontend/scene_message.h"
#include "gui/bars.h"
#include "gui/button.h"
#include "profile/profile_manager.h"
#include "resource/resource_manager.h"
#include "ui/options_controller.h"
#include "ui/options_menu.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The front end as the options see it: its own controller, and the scene messages the credits
// go to. Controls are the HUD's options window's.
class FrontOwner : public grv::IOptionsController, public grv::ISceneMessage {
public:
    explicit FrontOwner(grv::GameMenu& menu) : menu(menu) {}
    void closeOptions() override { calls.push_back("close"); }
    void acceptOptions() override { calls.push_back("accept"); }
    ruvo::GUI::Control* findOptionsControl(const char* name) override {
        return menu.findOptionsControl(name);
    }
    void setLoadingProgress(std::uint8_t) override {}
    void onMenuCommand(std::int32_t command, std::int32_t argument) override {
        calls.push_back("command " + std::to_string(command) + " " + std::to_string(argument));
    }
    void openBrief(std::int32_t) override {}
    std::int32_t getScreenState() override { return 0; }

    grv::GameMenu& menu;
    std::vector<std::string> calls;
};

class OptionsMenuTest : public menutest::MenuScreensTest {
protected:
    void SetUp() override {
        MenuScreensTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(profile().createProfile(u"Tester"));
        ASSERT_NE(menu->optionsMenu, nullptr);
        sound().setMusicVolume(0.25f);
        sound().setEffectsVolume(0.75f);
        profile().setHintsOff(false);
        profile().setTutorialOff(true);
        controller.setStatus(grv::GAME_STATUS_OPTIONS);
        open("options");
        sound().take();
    }
    ruvo::GUI::Control* find(const char* name) { return menu->findOptionsControl(name); }
    ruvo::GUI::CheckBox* box(const char* name) {
        return dynamic_cast<ruvo::GUI::CheckBox*>(find(name));
    }
    // The screen hears a click on the control; a box has flipped before, as the toolkit does.
    void click(grv::OptionsMenu& screen, const char* name) {
        ruvo::GUI::Control* sender = find(name);
        ASSERT_NE(sender, nullptr) << name;
        if (auto* checkBox = dynamic_cast<ruvo::GUI::CheckBox*>(sender))
            checkBox->checked = !checkBox->checked;
        screen.onEvent(sender, ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    }
    // A track bar's step to value: the float travels in the integer slot as its bits.
    void slide(grv::OptionsMenu& screen, const char* name, float value) {
        std::int32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        screen.onEvent(find(name), ruvo::GUI::GUI_EVENT_TRACK_BAR_CHANGED, bits, 0, 0);
    }
    int previews() {
        int count = 0;
        for (const std::string& line : sound().take())
            if (line.rfind("play ", 0) == 0 && line.find("sfx_ok_option") != std::string::npos)
                ++count;
        return count;
    }
    int resets() { return callCount("Reset"); }
    ruvo::DeviceManager& device() { return ruvo::DeviceManager::getInstance(); }
};

TEST_F(OptionsMenuTest, OpeningShowsTheValuesItFinds) {
    auto* music = dynamic_cast<ruvo::GUI::TrackBar*>(find("options-trackbar-musicvolume"));
    auto* effects = dynamic_cast<ruvo::GUI::TrackBar*>(find("options-trackbar-soundvolume"));
    ASSERT_NE(music, nullptr);
    ASSERT_NE(effects, nullptr);
    EXPECT_FLOAT_EQ(music->GetValue(), 0.25f);
    EXPECT_FLOAT_EQ(effects->GetValue(), 0.75f);
    ASSERT_NE(box("options-checkbox-hints"), nullptr);
    EXPECT_TRUE(box("options-checkbox-hints")->checked);
    EXPECT_FALSE(box("options-checkbox-tutorial")->checked);
    EXPECT_EQ(box("options-checkbox-fullscreen")->checked, device().isFullscreen());
    EXPECT_EQ(box("options-checkbox-cursor")->checked, device().isSystemCursor());

    // Each frame the full-screen box follows the device.
    const bool fullscreen = device().isFullscreen();
    box("options-checkbox-fullscreen")->checked = !fullscreen;
    menu->optionsMenu->onUpdate(nullptr);
    EXPECT_EQ(box("options-checkbox-fullscreen")->checked, fullscreen);
}

TEST_F(OptionsMenuTest, TheSlidersSetTheVolumesAndPlayThePreviewWhereTheyShould) {
    grv::OptionsMenu& hud = *menu->optionsMenu;
    EXPECT_TRUE(hud.isPreviewOnMusic());
    slide(hud, "options-trackbar-musicvolume", 0.5f);
    EXPECT_FLOAT_EQ(sound().getMusicVolume(), 0.5f);
    EXPECT_EQ(previews(), 1);
    // While the first plays the second takes over; with both playing nothing more.
    slide(hud, "options-trackbar-soundvolume", 0.4f);
    EXPECT_FLOAT_EQ(sound().getEffectsVolume(), 0.4f);
    EXPECT_EQ(previews(), 1);
    slide(hud, "options-trackbar-soundvolume", 0.3f);
    EXPECT_EQ(previews(), 0);

    FrontOwner owner(*menu);
    grv::OptionsMenu front(&owner, false);
    EXPECT_FALSE(front.isPreviewOnMusic());
    ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME].time += 10000;
    slide(front, "options-trackbar-musicvolume", 0.9f);
    EXPECT_FLOAT_EQ(sound().getMusicVolume(), 0.9f);
    EXPECT_EQ(previews(), 0);
    slide(front, "options-trackbar-soundvolume", 0.8f);
    EXPECT_EQ(previews(), 1);
}

TEST_F(OptionsMenuTest, FullScreenResetsTheDeviceAndCloseSwitchesBackOnlyWhenChanged) {
    grv::OptionsMenu& hud = *menu->optionsMenu;
    const bool windowed = !device().isFullscreen();
    ASSERT_TRUE(windowed);
    const int before = resets();
    click(hud, "options-checkbox-fullscreen");
    EXPECT_TRUE(device().isFullscreen());
    EXPECT_EQ(resets(), before + 1);
    // The device is asked for the window again (the harness's display has no windowed size
    // that fits, so the device's own reset may take full screen back).
    click(hud, "popup-options-close");
    EXPECT_EQ(resets(), before + 2);
    EXPECT_EQ(controller.getStatus(), grv::GAME_STATUS_PAUSE);

    // Closing again with the mode as found resets nothing.
    open("options");
    const int reopened = resets();
    click(hud, "popup-options-close");
    EXPECT_EQ(resets(), reopened);
}

TEST_F(OptionsMenuTest, CloseRestoresWhatTheScreenFound) {
    grv::OptionsMenu& hud = *menu->optionsMenu;
    const bool cursor = device().isSystemCursor();
    slide(hud, "options-trackbar-musicvolume", 1.0f);
    slide(hud, "options-trackbar-soundvolume", 0.0f);
    click(hud, "options-checkbox-cursor");
    EXPECT_EQ(device().isSystemCursor(), !cursor);
    click(hud, "options-checkbox-hints");
    EXPECT_TRUE(profile().getHintsOff());
    click(hud, "options-checkbox-tutorial");
    EXPECT_FALSE(profile().getTutorialOff());

    click(hud, "popup-options-close");
    EXPECT_FLOAT_EQ(sound().getMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(sound().getEffectsVolume(), 0.75f);
    EXPECT_EQ(device().isSystemCursor(), cursor);
    EXPECT_FALSE(profile().getHintsOff());
    EXPECT_TRUE(profile().getTutorialOff());
}

TEST_F(OptionsMenuTest, TheTutorialBoxOffAndOnClearsTheTutorialProgress) {
    grv::OptionsMenu& hud = *menu->optionsMenu;
    click(hud, "options-checkbox-tutorial"); // on
    profile().markMapHint(0);
    ASSERT_EQ(profile().getMapHintCount(), 1);
    click(hud, "options-checkbox-tutorial"); // off
    EXPECT_EQ(profile().getMapHintCount(), 0);
    EXPECT_TRUE(profile().getTutorialOff());
    profile().markMapHint(0);
    click(hud, "options-checkbox-tutorial"); // on
    EXPECT_EQ(profile().getMapHintCount(), 0);
    EXPECT_FALSE(profile().getTutorialOff());
}

TEST_F(OptionsMenuTest, EveryEventSavesTheProfileAndTheFlagsReachTheFile) {
    grv::OptionsMenu& hud = *menu->optionsMenu;
    int saves = profile().getSaveCalls();
    // A hover, a press, a slider step, a click on a box and on a label each save once.
    hud.onEvent(find("options-button-accept"), ruvo::GUI::GUI_EVENT_ENTER, 0, 0, 0);
    EXPECT_EQ(profile().getSaveCalls(), ++saves);
    hud.onEvent(find("options-button-accept"), ruvo::GUI::GUI_EVENT_PRESS, 0, 0, 0);
    EXPECT_EQ(profile().getSaveCalls(), ++saves);
    slide(hud, "options-trackbar-soundvolume", 0.5f);
    EXPECT_EQ(profile().getSaveCalls(), ++saves);
    click(hud, "options-checkbox-hints");
    EXPECT_EQ(profile().getSaveCalls(), ++saves);
    click(hud, "options-label-hint");
    EXPECT_EQ(profile().getSaveCalls(), ++saves);
    hud.onEvent(nullptr, ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    EXPECT_EQ(profile().getSaveCalls(), ++saves);
    // Hiding saves too.
    hud.onHide();
    EXPECT_EQ(profile().getSaveCalls(), ++saves);

    ruvo::ContentManager content(false);
    grv::ProfileManager fresh(content);
    EXPECT_TRUE(fresh.getHintsOff());
}

TEST_F(OptionsMenuTest, AcceptAndCreditsGoToTheOwner) {
    FrontOwner owner(*menu);
    grv::OptionsMenu front(&owner, false);
    click(front, "options-button-accept");
    click(front, "options-button-credits");
    click(front, "popup-options-close");
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"accept", "command 49 0", "close"}));

    // The in-game menu is no scene message: the credits do nothing there.
    click(*menu->optionsMenu, "options-button-credits");
    EXPECT_EQ(controller.getStatus(), grv::GAME_STATUS_OPTIONS);

    // The front end hides what only a level offers.
    front.hideGameOptions();
    for (const char* name : {"options-checkbox-hints", "options-checkbox-tutorial",
                             "options-label-hint", "options-label-tutorial"})
        EXPECT_FALSE(find(name)->IsVisible()) << name;
    EXPECT_TRUE(find("options-checkbox-cursor")->IsVisible());
}

} // namespace
