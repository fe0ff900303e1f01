// The planet scene on the GL device: the sample planet at its starting view with every location
// unlocked, drawn after a few frames, compared with the expected picture.
#include "game/support/scene_harness.h"

#include "core/feature_table.h"
#include "frontend/front_end_codes.h"
#include "frontend/scene_planet.h"

namespace {

class PlanetGl : public scenetest::SceneGlHarness {
protected:
    PlanetGl() {
        width = 640;
        height = 360;
    }
    void TearDown() override {
        drawExtra = nullptr;
        planet.reset();
        SceneGlHarness::TearDown();
    }
    std::unique_ptr<grv::ScenePlanet> planet;
};

TEST_F(PlanetGl, TheSamplePlanetDrawsWithItsIconsTreesAndCompany) {
    ruvo::FeatureTable::getInstance().loadFromText("");
    for (int i = 0; i < 4; ++i)
        profile().setUnlockFlag(i, true);
    frontEnd.screenState = grv::FRONTEND_STATE_PLANET_MENU;
    planet = std::make_unique<grv::ScenePlanet>(&frontEnd);
    planet->load();
    planet->onEnter();
    drawExtra = [this] { planet->update(); };
    // The first frame sets the icons' visibility for the next; the spin has not sped up yet.
    frames(5);
    const d3d9test::Image image = picture();
    ASSERT_EQ(image.width, 640);
    EXPECT_TRUE(d3d9test::matchesPicture(image, "planet", 6));
}

} // namespace
