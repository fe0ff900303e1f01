// The pause popup: the two help buttons follow the second level's open flag, each button sets
// its status, other names and other events change nothing.
#include "game/ui/menu_screens_fixture.h"

#include "profile/profile_manager.h"
#include "ui/pause_ui.h"

namespace {

class PauseUITest : public menutest::MenuScreensTest {
protected:
    void SetUp() override {
        MenuScreensTest::SetUp();
        if (HasFatalFailure())
            return;
        second = profile().findLevelByLid(2);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(menu->pauseUI, nullptr);
    }
    ruvo::GUI::Control* button(const char* name) { return control("pause", "popup-pause", name); }
    // The pause window becomes the active one, as the level's pause shows it.
    void openPause() { open("pause"); }
    bool helpsEnabled() {
        ruvo::GUI::Control* animals = button("button-menu-animals");
        ruvo::GUI::Control* achieve = button("button-menu-achieve");
        EXPECT_NE(animals, nullptr);
        EXPECT_NE(achieve, nullptr);
        if (!animals || !achieve)
            return false;
        EXPECT_EQ(animals->IsEnabled(), achieve->IsEnabled());
        return animals->IsEnabled();
    }

    grv::LevelRecord* second = nullptr;
};

TEST_F(PauseUITest, TheHelpButtonsFollowTheSecondLevelsOpenFlag) {
    second->flags &= ~grv::LevelRecord::FLAG_OPEN;
    openPause();
    EXPECT_FALSE(helpsEnabled());

    second->flags |= grv::LevelRecord::FLAG_OPEN;
    openPause();
    EXPECT_TRUE(helpsEnabled());
    // Other buttons are left as the layout made them.
    EXPECT_TRUE(button("button-menu-continue")->IsEnabled());

    // A level list without lid 2 disables both, and does not crash.
    second->lid = 99;
    openPause();
    EXPECT_FALSE(helpsEnabled());
    second->lid = 2;
}

TEST_F(PauseUITest, EachButtonSetsItsStatusAndOtherNamesNothing) {
    const std::pair<const char*, grv::GameStatus> table[] = {
        {"button-menu-continue", grv::GAME_STATUS_UNPAUSE},
        {"button-menu-options", grv::GAME_STATUS_OPTIONS},
        {"button-menu-restart", grv::GAME_STATUS_CONFIRM_RESTART},
        {"button-menu-help", grv::GAME_STATUS_HELP},
        {"button-menu-animals", grv::GAME_STATUS_TO_HELP_ANIMALS},
        {"button-menu-achieve", grv::GAME_STATUS_TO_HELP_ACHIEVE},
        {"button-menu-exit", grv::GAME_STATUS_CONFIRM_EXIT},
    };
    for (const auto& [name, status] : table) {
        controller.resetStatus();
        controller.overwriteStatus(grv::GAME_STATUS_PAUSE);
        ruvo::GUI::Control* control = button(name);
        ASSERT_NE(control, nullptr) << name;
        // Only a click counts.
        menu->pauseUI->onEvent(control, ruvo::GUI::GUI_EVENT_ENTER, 0, 0, 0);
        EXPECT_EQ(controller.getStatus(), grv::GAME_STATUS_PAUSE) << name;
        menu->pauseUI->onEvent(control, ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
        EXPECT_EQ(controller.getStatus(), status) << name;
    }

    // The popup itself, a null sender and a name outside the table change nothing.
    controller.resetStatus();
    controller.overwriteStatus(grv::GAME_STATUS_PAUSE);
    const std::size_t depth = controller.getStatusStack().size();
    const ruvo::GUI::Scheme::Entry* entry = menu->getHudManager().findEntry("pause");
    ASSERT_NE(entry, nullptr);
    menu->pauseUI->onEvent(entry->window->GetContainer()->FindChild("popup-pause"),
                           ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    menu->pauseUI->onEvent(nullptr, ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    EXPECT_EQ(controller.getStatus(), grv::GAME_STATUS_PAUSE);
    EXPECT_EQ(controller.getStatusStack().size(), depth);
}

} // namespace
