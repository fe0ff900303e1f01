// The farm level's world pass on the GL device: the first level of the sample list loaded at
// its place and drawn after its opening frames, alone and with its HUD (the goals popup, in
// English) over it, compared with the expected pictures.
#include "game/support/scene_harness.h"

#include "gameplay/scene_game_play.h"
#include "gui/window.h"
#include "resource/locale_manager.h"
#include "ui/game_menu.h"

namespace {

class WorldPassGl : public scenetest::SceneGlHarness {
protected:
    WorldPassGl() {
        width = 640;
        height = 360;
    }
    void SetUp() override {
        SceneGlHarness::SetUp();
        if (HasFatalFailure())
            return;
        // The trees' and the grass's clocks, and the HUD's texts in English, whichever test
        // ran before in this process.
        grv::SceneGamePlay::resetSceneryClocks();
        ruvo::LocaleManager::getInstance().Load();
        ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage("English"));
    }
    void TearDown() override {
        drawExtra = nullptr;
        SceneGlHarness::TearDown();
    }
};

TEST_F(WorldPassGl, TheFirstLevelDrawsItsWorldAfterItsOpeningFrames) {
    ASSERT_GE(profile().setCurrentLevelByName("1_warm_welcome"), 0);
    // The first level plays on the grand farm.
    auto& level = makeScene<grv::SceneGamePlay>(1);
    level.load();
    // The level opens itself onto its goals; a skinned figure has no pose until its first
    // update, which these frames give it.
    frames(10);
    ASSERT_EQ(level.getStatus(), grv::GAME_STATUS_GOALS_SCREEN);
    // The world alone: the goals popup put away (the status hides the rest of the HUD).
    level.gameMenu->findInWindow("gameplay", "popup-goals")->SetVisible(false);
    const d3d9test::Image image = picture();
    ASSERT_EQ(image.width, 640);
    EXPECT_TRUE(d3d9test::matchesPicture(image, "first_level_world", 6));
}

TEST_F(WorldPassGl, TheFirstLevelDrawsItsHudOverItsWorld) {
    ASSERT_GE(profile().setCurrentLevelByName("1_warm_welcome"), 0);
    auto& level = makeScene<grv::SceneGamePlay>(1);
    level.load();
    frames(10); // the level draws its HUD in its own frame
    ASSERT_EQ(level.getStatus(), grv::GAME_STATUS_GOALS_SCREEN);
    EXPECT_EQ(level.gameMenu->getMedal(), 0) << "the clock is under the gold time";
    EXPECT_TRUE(level.gameMenu->findInWindow("gameplay", "popup-goals")->IsVisible());
    EXPECT_TRUE(d3d9test::matchesPicture(picture(), "first_level_hud", 6));
}

} // namespace
