// Items drawn by the GL device: two products and a grass tuft with their shadows and aura
// rings, as the level's ground and draw passes draw them, compared with the expected picture.
#include "field_scene.h"

#include "core/timer.h"
#include "graphics/camera.h"
#include "graphics/lights.h"

namespace {

using fieldtest::FieldScene;

class ItemGlTest : public scenetest::SceneGlHarness {
protected:
    ItemGlTest() {
        width = 320;
        height = 240;
    }
};

TEST_F(ItemGlTest, ProductsAndGrassWithTheirDecals) {
    FieldScene& field = makeScene<FieldScene>();
    field.load();
    field.setStatus(grv::GAME_STATUS_PLAY);
    field.cameraLocked = true;
    field.camera->setPosition({0.0f, -150.0f, 140.0f});
    field.camera->setTarget({0.0f, 10.0f, 10.0f});
    // Lit from above and behind the camera, so each product's own colour shows.
    if (ruvo::Light* base = field.lights->getLight("base")) {
        base->position[0] = 100.0f;
        base->position[1] = -300.0f;
        base->position[2] = 400.0f;
    }
    // The auras turn and shimmer with game time: a fixed one keeps the picture the same.
    ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].time = 50000;
    reseed(5);
    const struct {
        std::int32_t uid;
        float x, y;
    } placed[] = {{303, -45.0f, 0.0f}, {312, 45.0f, -5.0f}, {grv::kGrassUid, 0.0f, 45.0f}};
    for (const auto& p : placed) {
        std::unique_ptr<grv::Item> item = grv::Item::create(p.uid);
        ASSERT_NE(item, nullptr) << p.uid;
        item->setPosition(p.x, p.y, 0.0f);
        field.add(std::move(item));
    }
    frames(30); // the auras at full strength, the tuft grown and wiggling
    const d3d9test::Image image = picture();
    ASSERT_EQ(image.width, 320);
    EXPECT_TRUE(d3d9test::matchesPicture(image, "items_on_the_field", 6));
}

} // namespace
