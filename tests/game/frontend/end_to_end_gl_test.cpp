// The start of a new player's game on the GL device: the splash with the sample logos, the
// loading window and the front end built behind it, the main menu over the planet with its
// logo and buttons, compared with the expected picture.
#include "game/support/front_end_harness.h"

#include "frontend/main_menu_screen.h"
#include "main/application.h"

#include <gtest/gtest.h>

namespace {

class EndToEndGl : public scenetest::FrontEndHarness {
protected:
    EndToEndGl() { gl = true; }
    void SetUp() override {
        FrontEndHarness::SetUp();
        if (HasFatalFailure())
            return;
        grv::startup::selectLanguage();
    }
};

TEST_F(EndToEndGl, ANewPlayersStartEndsOnTheMainMenu) {
    makeFrontEnd(true);
    ASSERT_GE(runUntilState(grv::FRONTEND_STATE_MAIN_MENU, 2000), 0);
    // The buttons slid in and the logo's opening played out.
    frames(100);
    ASSERT_EQ(front->getScreenState(), grv::FRONTEND_STATE_MAIN_MENU);
    const d3d9test::Image image = picture();
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    EXPECT_TRUE(d3d9test::matchesPicture(image, "main_menu", 8));
}

} // namespace
