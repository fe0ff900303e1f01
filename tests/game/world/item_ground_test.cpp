// An item's ground decals and debug sphere on the recording device: the shadow and the tinted,
// breathing aura of a lying product, and when there are none.
#include "entity_fixture.h"

#include "profile/profile_manager.h"
#include "world/item.h"
#include "world/transport.h"

#include <cmath>
#include <numbers>

namespace {

using entitytest::KeptChunk;

// Installs its own ProfileManager for the length of each test and makes lying items whose draws
// land in keeper. The tests read the recorded chunks in draw order: the shadow first, then the
// aura if there is one.
class ItemGroundTest : public entitytest::EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        profileContent = std::make_unique<ruvo::ContentManager>(false);
        profileManager = std::make_unique<grv::ProfileManager>(*profileContent);
        grv::ProfileManager::setInstanceOverride(profileManager.get());
    }
    void TearDown() override {
        // The override is cleared before the manager it points to is destroyed, and the manager
        // goes before the content manager it was built on.
        grv::ProfileManager::setInstanceOverride(nullptr);
        profileManager.reset();
        profileContent.reset();
        EntityTest::TearDown();
    }

    // A product as it lies after its first drawn frame (its shadow scale is 1 from then on).
    std::unique_ptr<grv::Item> lying(std::int32_t uid) {
        std::unique_ptr<grv::Item> item = grv::Item::create(uid);
        // A null from the factory is handed on, so the caller can assert on it.
        if (item) {
            item->setPosition(20.0f, 30.0f, 0.0f);
            item->update(false);
        }
        // The update above draws too; its flushes are dropped so that a test counts only its own
        // draws.
        keeper->flushes.clear();
        return item;
    }

    std::unique_ptr<ruvo::ContentManager> profileContent;
    std::unique_ptr<grv::ProfileManager> profileManager;
};

TEST_F(ItemGroundTest, LyingProductHasItsShadowAndATintedBreathingAura) {
    std::unique_ptr<grv::Item> item = lying(303);
    ASSERT_NE(item, nullptr);
    struct Case {
        std::uint32_t age;
        std::uint32_t gameMs;
        float strength;
    };
    // Strength is age / 500 ms, held at 1: 250 gives 0.5 and 9000 still gives 1. At age 0 the aura
    // has size 0 and no chunk is expected for it. The times 1571 and 4712 put sin(ms * 0.001) near
    // 1 and -1, the two ends of the tint.
    const Case cases[] = {{0, 1000, 0.0f}, {250, 1571, 0.5f}, {500, 4712, 1.0f}, {9000, 20, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        keeper->flushes.clear();
        item->age = c.age;
        setGameTime(c.gameMs);
        item->drawGround();
        const std::vector<KeptChunk> drawn = keeper->drawn();
        const float ms = float(c.gameMs);
        // The size swings by up to 2 units around shadowSize before strength scales it: at 20 ms,
        // sin(0.2) adds about 0.4.
        const float auraSize = (2.0f * std::sin(ms * 0.01f) + item->shadowSize) * c.strength;
        ASSERT_EQ(drawn.size(), auraSize > 0.0f ? 2u : 1u);
        // The shadow: half of its size (the margin of 40 included) at height 5, in white.
        ASSERT_EQ(drawn[0].vertices.size(), 4u);
        EXPECT_FLOAT_EQ(drawn[0].vertices[2].x, item->shadowSize / 2.0f);
        EXPECT_FLOAT_EQ(drawn[0].vertices[2].z, 5.0f);
        EXPECT_EQ(drawn[0].texture, item->shadowTexture);
        EXPECT_EQ(drawn[0].states.colour, 0xFFFFFFFFu);
        if (drawn.size() < 2)
            continue;
        ASSERT_EQ(drawn[1].vertices.size(), 4u);
        EXPECT_FLOAT_EQ(drawn[1].vertices[2].x, auraSize / 2.0f);
        EXPECT_FLOAT_EQ(drawn[1].vertices[2].z, 0.0f);
        EXPECT_EQ(drawn[1].texture, item->auraTexture);
        EXPECT_FLOAT_EQ(drawn[1].states.depthBias, -0.001f);
        // The factor stays within 1 / pi of zero, and at 4712 ms it is about -0.32, so the tint is
        // also checked below 0.
        EXPECT_EQ(drawn[1].states.colour,
                  grv::lerpColor(0xFF00FFFFu, 0xFFFFFFFFu,
                                 std::sin(ms * 0.001f) / std::numbers::pi_v<float>));
        // The tint must not stay on the item: the next round draws the same item again and expects
        // a white shadow.
        EXPECT_EQ(item->decalColour, 0xFFFFFFFFu);
    }
}

TEST_F(ItemGroundTest, NoDecalsUnlessLyingAndFree) {
    std::unique_ptr<grv::Item> thrown = lying(305);
    thrown->launchFrom({0.0f, 0.0f, 40.0f}, {1.0f, 0.0f, 0.0f});
    std::unique_ptr<grv::Item> carried = lying(305);
    grv::Transport mole;
    carried->setCarrier(&mole, true);
    // Consumed but never stepped: being taken is enough to end the decals, before the item starts
    // to leave.
    std::unique_ptr<grv::Item> taken = lying(305);
    taken->consume(grv::ITEM_REMOVAL_COLLECTED, true);
    for (grv::Item* item : {thrown.get(), carried.get(), taken.get()})
        item->drawGround();
    EXPECT_TRUE(keeper->drawn().empty());
    // Set down again by its carrier, it lies and shows them.
    carried->setCarrier(nullptr, false);
    // Past the 500 ms of fading in, so the aura has a size and the second chunk is drawn.
    carried->age = 600;
    carried->drawGround();
    EXPECT_EQ(keeper->drawn().size(), 2u);
}

TEST_F(ItemGroundTest, GrassHasAShadowOfItsOwnSizeOnly) {
    std::unique_ptr<grv::Item> grass = lying(grv::kGrassUid);
    ASSERT_NE(grass, nullptr);
    grass->age = 5000;
    grass->drawGround();
    const std::vector<KeptChunk> drawn = keeper->drawn();
    ASSERT_EQ(drawn.size(), 1u);
    // Grass gets no margin of 40, unlike a product.
    EXPECT_EQ(grass->shadowSize, grass->model->getMaxSize());
    // Its shadow grows with it: a fifth of the way after its first frame.
    EXPECT_FLOAT_EQ(drawn[0].vertices[2].x, grass->scale * grass->shadowSize / 2.0f);
    EXPECT_GT(grass->scale, 0.0f);
}

TEST_F(ItemGroundTest, DebugSphereInThePickColour) {
    std::unique_ptr<grv::Item> item = lying(320);
    item->setPickable(true, 0x7A0B0C0D);
    session.clearCalls();
    keeper->colours.clear();
    item->drawPickShape();
    // The low three bytes of the id are the colour, and the top byte is replaced by full alpha:
    // 0x7A becomes 0xFF.
    EXPECT_EQ(keeper->colours, std::vector<std::uint32_t>{0xFF0B0C0Du});
    EXPECT_GT(session.count("DrawIndexedPrimitive") + session.count("DrawPrimitive"), 0);
    keeper->colours.clear();
    grv::Transport mole;
    item->setCarrier(&mole, true);
    item->drawPickShape();
    EXPECT_TRUE(keeper->colours.empty());
}

} // namespace
