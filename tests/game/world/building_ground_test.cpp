// A building's ground decals and debug cylinder on the recording device: the shadow of 1.5 x its
// largest extent, the progress ring fading in and out over a cycle, tinted and breathing, and
// nothing for an empty slot or a building without a model.
#include "entity_fixture.h"

#include "world/building.h"

#include <cmath>
#include <numbers>

namespace {

using entitytest::KeptChunk;

// Fixture for draws kept by the recording device, which the tests read back as chunks holding
// vertices, texture, states and world matrix.
class BuildingGroundTest : public entitytest::EntityTest {
protected:
    // Clears the record last, so the chunks and colours a test reads come from draws made after
    // the latest call. The position is off the origin, which lets a test tell the world matrix
    // from the local vertices.
    std::unique_ptr<grv::Building> placed(std::int32_t uid, std::int32_t level) {
        auto building = std::make_unique<grv::Building>(uid, level, 1);
        building->setPosition(200.0f, -80.0f, 0.0f);
        keeper->flushes.clear();
        keeper->colours.clear();
        return building;
    }
};

TEST_F(BuildingGroundTest, ShadowIsOneAndAHalfTimesTheLargestExtent) {
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        std::unique_ptr<grv::Building> mixer = placed(111, level);
        ASSERT_NE(mixer->model, nullptr);
        mixer->drawGround();
        const std::vector<KeptChunk> drawn = keeper->drawn();
        ASSERT_EQ(drawn.size(), 1u); // idle: no ring
        ASSERT_EQ(drawn[0].vertices.size(), 4u);
        // The quad is centred on its own origin, so its corner lies at half the shadow's width: a
        // model 70 across gives a shadow of 105 and a corner at 52.5. The building's position
        // shows up only in the world matrix, checked below.
        const float half = 1.5f * mixer->model->getMaxSize() / 2.0f;
        EXPECT_FLOAT_EQ(drawn[0].vertices[2].x, half);
        EXPECT_FLOAT_EQ(drawn[0].vertices[2].y, half);
        EXPECT_FLOAT_EQ(drawn[0].vertices[2].z, 5.0f);
        EXPECT_EQ(drawn[0].texture, mixer->shadowTexture);
        EXPECT_FLOAT_EQ(drawn[0].world.m[12], 200.0f);
        EXPECT_FLOAT_EQ(drawn[0].world.m[13], -80.0f);
    }
    // The sample mixer at level 2 is 70 units across.
    std::unique_ptr<grv::Building> mixer = placed(111, 2);
    // The loop takes its expected size from the model itself; this literal ties that size to a
    // known number.
    EXPECT_FLOAT_EQ(mixer->model->getMaxSize(), 70.0f);
}

TEST_F(BuildingGroundTest, NothingUnderAnEmptySlotOrABuildingWithoutModel) {
    std::unique_ptr<grv::Building> slot = placed(110, 1);
    ASSERT_NE(slot->model, nullptr);
    slot->producing = 1; // even so
    slot->drawGround();
    std::unique_ptr<grv::Building> stranger = placed(103, 1);
    stranger->drawGround();
    grv::Building bare;
    bare.drawGround();
    EXPECT_TRUE(keeper->drawn().empty());
}

TEST_F(BuildingGroundTest, RingFadesInAndOutOverTheCycleShimmeringGold) {
    std::unique_ptr<grv::Building> mixer = placed(111, 1);
    mixer->producing = 1;
    mixer->productionTime = 10000;
    mixer->productionStart = 50000;
    struct Case {
        std::uint32_t elapsed;
        float strength;
    };
    // The ring fades in over 500 ms and out over the last 300: 250 / 500 gives 0.5, and at 9850
    // the 150 ms left of 300 give 0.5 again. Past the end, at 12000, the strength stays 0 instead
    // of going negative.
    const Case cases[] = {{0, 0.0f},    {250, 0.5f},  {500, 1.0f},   {5000, 1.0f},
                          {9700, 1.0f}, {9850, 0.5f}, {10000, 0.0f}, {12000, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        keeper->flushes.clear();
        const std::uint32_t now = mixer->productionStart + c.elapsed;
        setGameTime(now);
        mixer->drawGround();
        const std::vector<KeptChunk> drawn = keeper->drawn();
        const float ms = float(now);
        // The width swings by 2 units either side of auraSize before the fade scales it. At
        // strength 0 it is 0, and then only the shadow is drawn.
        const float size = (2.0f * std::sin(ms * 0.01f) + mixer->auraSize) * c.strength;
        ASSERT_EQ(drawn.size(), size > 0.0f ? 2u : 1u);
        // The shadow first, untinted.
        EXPECT_EQ(drawn[0].texture, mixer->shadowTexture);
        EXPECT_EQ(drawn[0].states.colour, 0xFFFFFFFFu);
        if (drawn.size() < 2)
            continue;
        ASSERT_EQ(drawn[1].vertices.size(), 4u);
        EXPECT_NEAR(drawn[1].vertices[2].x, size / 2.0f, 1e-3f);
        EXPECT_FLOAT_EQ(drawn[1].vertices[2].z, 0.0f);
        EXPECT_EQ(drawn[1].texture, mixer->auraTexture);
        EXPECT_FLOAT_EQ(drawn[1].states.depthBias, -0.001f); // layer 1
        // The sine divided by pi keeps the blend factor within about -0.32 to 0.32, so it is
        // negative for half of each period.
        EXPECT_EQ(drawn[1].states.colour,
                  grv::lerpColor(0xFFFFD800u, 0xFFFFFFFFu,
                                 std::sin(ms * 0.001f) / std::numbers::pi_v<float>));
    }
    // A cycle shorter than both fades: the fading out has it from its last 300 ms on.
    mixer->productionTime = 600;
    // At 400 of 600 ms both fades overlap. The fade in alone would give 400 / 500 = 0.8, but the
    // 200 ms left of 300 give 0.67, which is the strength expected.
    setGameTime(mixer->productionStart + 400);
    keeper->flushes.clear();
    mixer->drawGround();
    const std::vector<KeptChunk> drawn = keeper->drawn();
    ASSERT_EQ(drawn.size(), 2u);
    const float ms = float(mixer->productionStart + 400);
    EXPECT_NEAR(drawn[1].vertices[2].x,
                (2.0f * std::sin(ms * 0.01f) + mixer->auraSize) * (200.0f / 300.0f) / 2.0f, 1e-3f);

    // The ring's tint is put back for the next decal.
    EXPECT_EQ(mixer->decalColour, 0xFFFFFFFFu);
    // Breathing and fading apply to the drawn size only; the stored size must come through every
    // draw unchanged.
    EXPECT_FLOAT_EQ(mixer->auraSize, mixer->model->getMaxSize() + 10.0f);
}

TEST_F(BuildingGroundTest, PickCylinderWhenPickableWhateverTheId) {
    std::unique_ptr<grv::Building> mixer = placed(111, 1);
    mixer->drawPickShape();
    EXPECT_TRUE(keeper->colours.empty());
    mixer->setPickable(true, 0);
    mixer->drawPickShape();
    // Id 0 still draws, as opaque black: being pickable decides, not the id.
    EXPECT_EQ(keeper->colours, std::vector<std::uint32_t>{0xFF000000u});
    keeper->colours.clear();
    mixer->setPickable(true, 0x01234567);
    mixer->drawPickShape();
    // The colour carries the low 24 bits of the id under a full alpha, so the top byte 0x01 is
    // lost.
    EXPECT_EQ(keeper->colours, std::vector<std::uint32_t>{0xFF234567u});
}

} // namespace
