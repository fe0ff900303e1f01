// The screen driver on the sample popup layout: finding through windows, popup bodies and list
// items, clicking (also the popup's close button over the popup's corner), hovering, leaving,
// keys, the shown window, the controls that cannot be clicked, and a picture of a captioned
// popup drawn in the harness's GL frame.
#include "game/support/screen_driver.h"

#include "gui/button.h"
#include "gui/container.h"
#include "gui/control_factory.h"
#include "gui/image.h"
#include "gui/list.h"
#include "platform/d3d9/gl_fixture.h"
#include "resource/locale_manager.h"
#include "ui/game_controls.h"
#include "ui/popup.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using namespace ruvo::GUI;
using guitest::rectIs;
using Strings = std::vector<std::string>;

void registerPopup() {
    ControlFactory::instance().registerType("GRVPopup", grv::createPopup);
}

class ScreenDriverTest : public scenetest::ScreenDriver {
protected:
    void SetUp() override {
        scenetest::ScreenDriver::SetUp();
        registerPopup();
        ASSERT_NE(openMenu("store/gui/popup_sample.ui", "popups", screen), nullptr);
    }
    grv::Popup* popup(const char* name) { return dynamic_cast<grv::Popup*>(find(name)); }

    scenetest::RecordingScreen screen;
};

TEST_F(ScreenDriverTest, FindsThroughWindowsPopupBodiesAndListItems) {
    EXPECT_EQ(activeWindow(), "popups");
    EXPECT_EQ(screen.calls, (Strings{"show"}));
    ASSERT_NE(popup("popup-full"), nullptr);
    EXPECT_NE(find("popup-full-ok"), nullptr); // a child of the popup
    EXPECT_EQ(find("popup-full-close"), popup("popup-full")->getCloseButton());
    EXPECT_EQ(find("nothing"), nullptr);

    auto* note = new Image("body-note", &popup("popup-full")->getBody());
    popup("popup-full")->addToBody(note);
    EXPECT_EQ(find("body-note"), note);

    Window* root = menus().getWindow("popups");
    auto* list = new List("list", root->GetContainer());
    root->GetContainer()->AddChild(list);
    auto* item = new Button("list-item", list->GetContainer());
    list->GetContainer()->AddChild(item);
    EXPECT_EQ(find("list-item"), item);
    EXPECT_EQ(find(root, "list-item"), item);
    EXPECT_EQ(scenetest::findControl(static_cast<Window*>(nullptr), "list"), nullptr);
}

TEST_F(ScreenDriverTest, ClicksReachTheScreenThroughItsPointerOperations) {
    EXPECT_TRUE(click("popup-full-ok"));
    EXPECT_EQ(screen.clicks(), (Strings{"popup-full-ok", "popup-full"}));
    screen.events.clear();
    // The close button's centre lies over the popup's top edge: the popup's bounds take it.
    EXPECT_TRUE(click("popup-full-close"));
    EXPECT_EQ(screen.clicks(), (Strings{"popup-full-close", "popup-full"}));
    const int frames = frameCount;
    click("popup-full-ok");
    EXPECT_EQ(frameCount, frames + 2); // one after the move, one after the click
}

TEST_F(ScreenDriverTest, HoverAndLeave) {
    EXPECT_TRUE(hover("popup-full-ok"));
    // The popup passes the pointer on to its child before its own window reports it.
    EXPECT_EQ(screen.sendersOf(GUI_EVENT_ENTER), (Strings{"popup-full-ok", "popup-full"}));
    EXPECT_TRUE(find("popup-full-ok")->IsHovered());
    leave();
    EXPECT_EQ(screen.sendersOf(GUI_EVENT_LEAVE), (Strings{"popup-full-ok", "popup-full"}));
    EXPECT_FALSE(find("popup-full-ok")->IsHovered());
}

TEST_F(ScreenDriverTest, KeysGoToTheShownWindowAsEvent11) {
    keyUp(0x1B);
    ASSERT_EQ(screen.events.size(), 1u);
    EXPECT_EQ(screen.events[0].sender, "(null)");
    EXPECT_EQ(screen.events[0].type, GUI_EVENT_KEY_RELEASED);
    EXPECT_EQ(screen.events[0].a, 0x1B);
}

// A hidden control, one inside a hidden popup, one under another and a popup's body control
// cannot be clicked: the driver says why and sends nothing.
TEST_F(ScreenDriverTest, HiddenAndCoveredControlsCannotBeClicked) {
    EXPECT_TRUE(clickable("popup-full-ok"));
    // The bare popup's close button is never shown.
    EXPECT_EQ(whyNotClickable("popup-bare-close"), "'popup-bare-close' is hidden");
    find("popup-full-ok")->SetVisible(false);
    EXPECT_EQ(whyNotClickable("popup-full-ok"), "'popup-full-ok' is hidden");
    find("popup-full-ok")->SetVisible(true);
    popup("popup-full")->SetVisible(false);
    EXPECT_EQ(whyNotClickable("popup-full-ok"), "'popup-full-ok' is hidden");
    popup("popup-full")->SetVisible(true);
    frame();

    Window* root = menus().getWindow("popups");
    auto* cover = new Button("cover", root->GetContainer());
    cover->set_positioning(POSITIONING_ABSOLUTE);
    cover->SetRect(0, 0, 1280, 720);
    root->GetContainer()->AddChild(cover); // last: the top-most
    EXPECT_EQ(whyNotClickable("popup-full-ok"),
              "'popup-full-ok' is covered at (928, 432) by 'cover'");
    EXPECT_TRUE(clickable("cover"));
    cover->SetVisible(false);
    EXPECT_TRUE(clickable("popup-full-ok"));

    auto* note = new Button("body-note", &popup("popup-full")->getBody());
    popup("popup-full")->addToBody(note);
    EXPECT_FALSE(clickable("body-note"));
    EXPECT_EQ(whyNotClickable("missing"), "no control 'missing' in the shown window 'popups'");

    screen.events.clear();
    ::testing::TestPartResultArray failures;
    bool clicked = true;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        clicked = click("popup-bare-close");
    }
    EXPECT_FALSE(clicked);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(std::string(failures.GetTestPartResult(0).message()),
              "Failed\ncan't click: 'popup-bare-close' is hidden");
    EXPECT_TRUE(screen.events.empty());
}

// The level's HUD: input through the level's pointer operations; here no scene takes it.
TEST_F(ScreenDriverTest, TheSceneRouteGoesThroughTheDevice) {
    useScreen(&screen, &menus(), Route::Scene);
    EXPECT_TRUE(click("popup-full-ok"));
    EXPECT_TRUE(screen.clicks().empty());
    useScreen(&screen);
    EXPECT_TRUE(click("popup-full-ok"));
    EXPECT_EQ(screen.clicks(), (Strings{"popup-full-ok", "popup-full"}));
}

// A captioned popup on the game skin at 640 x 360: tiled body in its frame, header band with its
// ornaments and caption, the close button over the top right corner.
class ScreenDriverGl : public scenetest::ScreenGlDriver {
protected:
    ScreenDriverGl() {
        width = 640;
        height = 360;
    }

    scenetest::RecordingScreen screen; // outlives the menus, which tear-down deletes
};

TEST_F(ScreenDriverGl, ACaptionedPopup) {
    registerPopup();
    ruvo::LocaleManager::getInstance().Load();
    ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage("English"));
    ASSERT_NE(openMenu("store/gui/popup_sample.ui", "popups", screen), nullptr);
    const d3d9test::Image shot = picture();
    ASSERT_EQ(shot.width, 640);
    EXPECT_TRUE(d3d9test::matchesPicture(shot, "grv_popup_captioned"));
    // The body's tile inside the frame, the header band above it, the close button's red over
    // the popup's corner, and the plain frame around everything.
    grv::Popup* full = dynamic_cast<grv::Popup*>(find("popup-full"));
    ASSERT_NE(full, nullptr);
    const ruvo::Rect body = full->GetAbsoluteRect();
    EXPECT_TRUE(rectIs(body, 256, 108, 576, 288));
    const std::uint32_t tile = shot.at(300, 140);
    EXPECT_TRUE(d3d9test::near(tile, 0xF4E4C0, 8) || d3d9test::near(tile, 0xF0DEB6, 8));
    const ruvo::Rect close = full->getCloseButton()->GetAbsoluteRect();
    const ruvo::Vector2f at = close.center();
    EXPECT_TRUE(d3d9test::near(shot.at(int(at.x) + 20, int(at.y) + 20), 0xC83828, 8));
    const ruvo::Rect header = full->getHeader()->GetAbsoluteRect();
    EXPECT_FALSE(
        d3d9test::near(shot.at(int(header.left) + 20, int(header.top) + 20), 0x808080, 16));
    EXPECT_TRUE(d3d9test::near(shot.at(630, 350), 0x808080));
}

} // namespace
