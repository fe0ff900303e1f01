// The quad stream: groups per layer, quads that face the camera with their frame's UVs, size
// and colour over life, and the stream of a small effect against a recorded dump.
#include "kit_fixture.h"
#include "support/test_support.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

using kittest::draw;
using kittest::Kit;
using kittest::text;

const std::string kEffects = "<particles version=\"1\">" + kittest::kAtlas + R"(
  <emitter name="one" fps="10">
    <layer texture="wide" rate="10" emit="100" life="1000" size="0:4 0.5:6 1:8"
           colour="0:FF000080 0.5:00FF00C0 1:0000FFFF"/>
  </emitter>
  <emitter name="turned" fps="10">
    <layer texture="wide" rate="10" emit="100" life="1000" size="0:6" angle="90"/>
  </emitter>
  <emitter name="layers" fps="10">
    <layer texture="dot" rate="20" life="1000"/>
    <layer texture="dot" rate="20" delay="500" life="1000"/>
    <layer texture="wide" additive="1" rate="10" life="1000"/>
  </emitter>
  <emitter name="small" fps="25">
    <layer texture="dot" rate="30" life="150 300" area="2 1 2" speed="4 8" spread="35"
           accel="0 -10 0" spin="-120 120" angle="0 360" size="0:0.5 0.3:1.5 1:0.2"
           colour="0:FFE0A0FF 0.6:FF8040C0 1:80200000"/>
    <layer texture="wide" additive="1" rate="12" life="200" speed="1" size="0:2 1:3"
           colour="0:FFFFFF80 1:FFFFFF00"/>
  </emitter>
</particles>)";

class Drawing : public Kit {
protected:
    void SetUp() override {
        Kit::SetUp();
        file = open(kEffects);
        ASSERT_NE(file, 0) << log;
    }
    std::int32_t file = 0;
};

void expectCorner(const ptc::QuadCorner& c, float x, float y, float z, float u, float v) {
    EXPECT_NEAR(c.x, x, 1e-5f);
    EXPECT_NEAR(c.y, y, 1e-5f);
    EXPECT_NEAR(c.z, z, 1e-5f);
    EXPECT_FLOAT_EQ(c.u, u);
    EXPECT_FLOAT_EQ(c.v, v);
}

TEST_F(Drawing, AQuadFacesTheCameraWithItsFrameSizeAndColour) {
    const std::int32_t e = ptc::loadEmitter(file, "one");
    const ptc::Vector3 at{5, 0, 0};
    ptc::setPosition(e, &at);
    ptc::updateEmitter(e, 0.0);
    ptc::updateEmitter(e, 600.0); // one particle, born at 100 ms: half its life gone
    kittest::Drawn drawn = draw(e);
    ASSERT_EQ(drawn.quads.size(), 1u);
    const ptc::ParticleQuad& q = drawn.quads[0];
    // Width 6; the frame is twice as wide as high.
    expectCorner(q.corners[0], 2, 1.5f, 0, 0.25f, 0);
    expectCorner(q.corners[1], 8, 1.5f, 0, 0.75f, 0);
    expectCorner(q.corners[2], 8, -1.5f, 0, 0.75f, 0.5f);
    expectCorner(q.corners[3], 2, -1.5f, 0, 0.25f, 0.5f);
    EXPECT_EQ(q.colour, 0xC000FF00u);

    // A camera looking along -x: its right axis is +z.
    const float view[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    ptc::setViewMatrix(view);
    drawn = draw(e);
    expectCorner(drawn.quads[0].corners[0], 5, 1.5f, -3, 0.25f, 0);
    expectCorner(drawn.quads[0].corners[2], 5, -1.5f, 3, 0.75f, 0.5f);
    ptc::setViewMatrix(nullptr); // ignored
    EXPECT_EQ(text(draw(e)), text(drawn));

    // The quad's angle turns it within the camera's plane.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ptc::setViewMatrix(identity);
    const std::int32_t turned = ptc::loadEmitter(file, "turned");
    ptc::updateEmitter(turned, 600.0);
    drawn = draw(turned);
    ASSERT_EQ(drawn.quads.size(), 1u);
    expectCorner(drawn.quads[0].corners[0], -1.5f, -3, 0, 0.25f, 0);
    expectCorner(drawn.quads[0].corners[1], -1.5f, 3, 0, 0.75f, 0);
}

TEST_F(Drawing, GroupsFollowTheLayersThatHaveParticlesOnOneAtlas) {
    const std::int32_t e = ptc::loadEmitter(file, "layers");
    ptc::ParticleGroup group;
    EXPECT_EQ(ptc::firstParticleGroup(e, &group), ptc::kFailure);
    EXPECT_EQ(group.count, 0);
    ptc::ParticleQuad quad;
    EXPECT_EQ(ptc::nextParticleQuad(&quad), ptc::kFailure);

    ptc::updateEmitter(e, 400.0); // the second layer starts at 500 ms
    kittest::Drawn drawn = draw(e);
    ASSERT_EQ(drawn.groups.size(), 2u);
    EXPECT_EQ(drawn.groups[0].count, 8);
    EXPECT_FALSE(drawn.groups[0].additive);
    EXPECT_EQ(drawn.groups[1].count, 4);
    EXPECT_TRUE(drawn.groups[1].additive);
    EXPECT_EQ(drawn.groups[0].atlas, drawn.groups[1].atlas);
    ptc::updateEmitter(e, 200.0);
    EXPECT_EQ(draw(e).groups.size(), 3u);
    EXPECT_EQ(ptc::nextParticleGroup(&group), ptc::kFailure);
    EXPECT_EQ(group.count, 0);
    // Unloading the emitter being drawn ends its stream.
    ASSERT_EQ(ptc::firstParticleGroup(e, &group), ptc::kSuccess);
    ptc::unloadEmitter(e);
    EXPECT_EQ(ptc::nextParticleQuad(&quad), ptc::kFailure);
    EXPECT_EQ(ptc::nextParticleGroup(&group), ptc::kFailure);
}

// Run with GRV_RECORD=1 to write the dump again after a deliberate change of the simulation.
TEST_F(Drawing, TheQuadStreamOfASmallEffectMatchesItsRecordedDump) {
    const std::int32_t e = ptc::loadEmitter(file, "small");
    const float h = std::sqrt(0.5f);
    const ptc::Quaternion tilt{h, 0, 0, h};
    ptc::setDirection(e, &tilt);
    const ptc::Vector3 at{1, 2, 3};
    ptc::setPosition(e, &at);
    ptc::updateEmitter(e, 0.0);
    // A camera turned a little about y.
    const float c = std::cos(0.3f);
    const float s = std::sin(0.3f);
    const float view[16] = {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 10, 1};
    ptc::setViewMatrix(view);
    for (int i = 0; i < 5; ++i)
        ptc::updateEmitter(e, 50.0);
    const std::string dump = text(draw(e));

    const std::filesystem::path expected =
        std::filesystem::path(__FILE__).parent_path() / "expected" / "small_effect.txt";
    if (std::getenv("GRV_RECORD")) {
        std::filesystem::create_directories(expected.parent_path());
        testsupport::writeFile(expected.string(), dump);
        GTEST_SKIP() << "recorded " << expected;
    }
    EXPECT_EQ(dump, testsupport::readFile(expected.string()));
}

} // namespace
