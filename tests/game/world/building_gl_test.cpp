// Buildings drawn by the GL device: a working mixer with its shadow and gold ring, an idle
// storage at level 3 with its shadow, and an empty slot beside them that shows nothing, as the
// level's ground and draw passes draw them, compared with the expected picture.
#include "game/support/scene_harness.h"

#include "core/timer.h"
#include "graphics/camera.h"
#include "graphics/lights.h"
#include "world/building.h"

#include <memory>
#include <vector>

namespace {

// A field that draws its buildings as the level does: the ground pass, then the draw pass
// with each animation moved on unless the world is frozen.
class BuildingField : public grv::SceneGame {
public:
    using SceneGame::SceneGame;

    void renderWorld(bool groundPass, bool drawPass) override {
        if (groundPass)
            for (const std::unique_ptr<grv::Building>& b : buildings)
                b->drawGround();
        if (!drawPass)
            return;
        for (const std::unique_ptr<grv::Building>& b : buildings) {
            if (!isWorldFrozenStatus())
                b->advanceAnimation();
            b->update(true);
        }
    }

    std::vector<std::unique_ptr<grv::Building>> buildings;
};

class BuildingGlTest : public scenetest::SceneGlHarness {
protected:
    BuildingGlTest() {
        width = 320;
        height = 240;
    }
};

TEST_F(BuildingGlTest, WorkingMixerIdleStorageAndAnEmptySlot) {
    BuildingField& field = makeScene<BuildingField>();
    field.load();
    field.setStatus(grv::GAME_STATUS_PLAY);
    field.cameraLocked = true;
    field.camera->setPosition({0.0f, -170.0f, 420.0f});
    field.camera->setTarget({0.0f, 30.0f, 0.0f});
    if (ruvo::Light* base = field.lights->getLight("base")) {
        base->position[0] = 150.0f;
        base->position[1] = -400.0f;
        base->position[2] = 500.0f;
    }
    // The ring turns, shimmers and breathes with game time: a fixed one keeps the picture.
    ruvo::Timer& timer = ruvo::Timer::getInstance();
    timer.pause(ruvo::Timer::GAME_TIME);
    timer.channels[ruvo::Timer::GAME_TIME].time = 50000;

    const struct {
        std::int32_t uid, level;
        float x, y;
    } placed[] = {{111, 2, -85.0f, 0.0f}, {106, 3, 85.0f, 10.0f}, {130, 1, 0.0f, 140.0f}};
    for (const auto& p : placed) {
        auto building = std::make_unique<grv::Building>(p.uid, p.level, 1);
        ASSERT_NE(building->model, nullptr) << p.uid;
        building->setPosition(p.x, p.y, 0.0f);
        field.buildings.push_back(std::move(building));
    }
    grv::Building& mixer = *field.buildings[0];
    mixer.producing = 1;
    mixer.productionTime = 10000;
    mixer.productionStart = 45000;

    frames(3);
    const d3d9test::Image image = picture();
    ASSERT_EQ(image.width, 320);
    EXPECT_TRUE(d3d9test::matchesPicture(image, "buildings_on_the_field", 6));
}

} // namespace
