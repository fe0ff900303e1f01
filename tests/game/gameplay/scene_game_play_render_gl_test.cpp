// The farm level's world pass on the GL device: the first level of the sample list loaded at
// its place and drawn after its opening frames, compared with the expected picture.
#include "game/support/scene_harness.h"

#include "gameplay/scene_game_play.h"

namespace {

class WorldPassGl : public scenetest::SceneGlHarness {
protected:
    WorldPassGl() {
        width = 640;
        height = 360;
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
    const d3d9test::Image image = picture();
    ASSERT_EQ(image.width, 640);
    EXPECT_TRUE(d3d9test::matchesPicture(image, "first_level_world", 6));
}

} // namespace
