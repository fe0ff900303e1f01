// Creatures drawn by the GL device: the seven sample kinds standing upright on the field with
// their shadows, each turned its way and drawn in its two depth passes, compared with the
// expected picture.
#include "creature_field.h"

#include "core/matrix.h"
#include "core/timer.h"
#include "graphics/camera.h"
#include "graphics/lights.h"

#include <numbers>

namespace {

// A level that only draws its creatures: their ground, then the creatures themselves.
class CreaturesOnly : public grv::SceneGamePlay {
public:
    using SceneGamePlay::SceneGamePlay;

    void update() override {}
    void renderWorld(bool groundPass, bool drawPass) override {
        for (grv::Creature* creature : getCreatures()) {
            if (groundPass)
                creature->drawGround();
            if (drawPass)
                creature->update(true);
        }
    }
};

class CreatureGlTest : public scenetest::SceneGlHarness {
protected:
    CreatureGlTest() {
        width = 320;
        height = 240;
    }
};

TEST_F(CreatureGlTest, TheSevenKindsStandOnTheFieldTurnedTheirWay) {
    CreaturesOnly& level = makeScene<CreaturesOnly>(1);
    level.SceneGame::load();
    level.setStatus(grv::GAME_STATUS_PLAY);
    level.cameraLocked = true;
    level.camera->setPosition({0.0f, -250.0f, 120.0f});
    level.camera->setTarget({0.0f, 10.0f, 25.0f});
    if (ruvo::Light* base = level.lights->getLight("base")) {
        base->position[0] = 150.0f;
        base->position[1] = -300.0f;
        base->position[2] = 400.0f;
    }
    ruvo::Texture* shadow = creaturetest::content().LoadTexture2D("store/textures/shadow.", true);
    ASSERT_NE(shadow, nullptr);
    // Two rows: the small kinds in front, the large behind; each turned a little differently.
    const struct {
        std::int32_t kind;
        float x, y, heading;
    } placed[] = {
        {grv::CREATURE_CHICKEN, -90.0f, -40.0f, 0.4f}, {grv::CREATURE_CAT, -30.0f, -40.0f, 5.5f},
        {grv::CREATURE_DOG, 30.0f, -40.0f, 1.2f},      {grv::CREATURE_PIG, 95.0f, -40.0f, 3.6f},
        {grv::CREATURE_SHEEP, -110.0f, 60.0f, 0.9f},   {grv::CREATURE_COW, 0.0f, 70.0f, 2.2f},
        {grv::CREATURE_BEAR, 125.0f, 110.0f, 4.4f},
    };
    for (const auto& p : placed) {
        auto made = std::make_unique<grv::Creature>(p.kind);
        grv::Creature& creature = *made;
        creature.init(&level);
        creaturetest::giveModel(creature, creaturetest::modelOf(p.kind));
        ASSERT_NE(creature.model, nullptr);
        setYaw(creature.model->transform, p.heading);
        creature.setPosition(p.x, p.y, 0.0f);
        creature.shadowTexture = shadow;
        creature.shadowSize = creature.model->getMaxSize() / 2.0f;
        creature.action = grv::CREATURE_HOLD;
        // Posed by a clip: a skinned model is only put together by its animation.
        creature.model->SetAnimation("walk");
        creature.model->playing = 1;
        creature.model->looping = 1;
        level.creatures.push_back(std::move(made));
    }
    frames(3);
    const d3d9test::Image image = picture();
    ASSERT_EQ(image.width, 320);
    EXPECT_TRUE(d3d9test::matchesPicture(image, "creatures_on_the_field", 6));
}

} // namespace
