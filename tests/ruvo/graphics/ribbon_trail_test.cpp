// The ribbon trail on the recording device: which points become vertices and where, the fade
// steps with their removal walk, and what one draw sends to the device.
#include "graphics/ribbon_trail.h"

#include "graphics/texture.h"
#include "renderer_fixture.h"
#include "resource/resource_manager.h"
#include "support/test_support.h"
#include "texture_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>

namespace renderertest {
namespace {

using namespace d3d9;
using ruvo::RibbonTrail;
using ruvo::TrailVertex;

std::uint32_t alphaOf(const TrailVertex& vertex) {
    return vertex.color >> 24;
}

class RibbonTrailTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        startOrFail();
        session.clearCalls();
    }

    // Runs updateAndDraw until the next fade step has lowered some vertex's alpha, or a vertex
    // left; false when none came within a second's worth of frames.
    bool untilFadeStep(RibbonTrail& trail) {
        const std::vector<TrailVertex> before = trail.getVertices();
        for (int frame = 0; frame < 1000; ++frame) {
            trail.updateAndDraw();
            const std::vector<TrailVertex>& now = trail.getVertices();
            if (now.size() != before.size() || alphaOf(now[0]) != alphaOf(before[0]))
                return true;
        }
        return false;
    }

    int draws() { return session.count("DrawPrimitiveUP"); }
};

TEST_F(RibbonTrailTest, OnlyPointsFartherThanTenUnitsBecomeVertices) {
    RibbonTrail trail; // the first point is measured from the origin
    struct Step {
        ruvo::Vector3f point;
        std::size_t vertices;
    };
    const Step steps[] = {
        {{10.0f, 0.0f, 0.0f}, 0},      // exactly 10: nothing
        {{10.001f, 0.0f, 0.0f}, 1},    // just past it
        {{10.001f, 10.0f, 0.0f}, 1},   // 10 from the last accepted point
        {{10.001f, 10.001f, 0.0f}, 2}, // 10.001 from it
        {{0.0f, 0.0f, 0.0f}, 3},       // back to the origin is far again
    };
    for (const Step& step : steps) {
        trail.addPoint(step.point.x, step.point.y, step.point.z);
        EXPECT_EQ(trail.getVertices().size(), step.vertices)
            << step.point.x << ", " << step.point.y;
    }
}

TEST_F(RibbonTrailTest, VerticesAlternateSidesWithTheirOwnColourAndTextureRows) {
    RibbonTrail trail;
    trail.setColor(0xC8FFFFFF);
    trail.setWidth(12.0f);
    trail.setUp(0.0f, 0.0f, 1.0f);
    for (float x : {20.0f, 40.0f, 60.0f})
        trail.addPoint(x, 0.0f, 0.0f);
    trail.setColor(0x80102030); // only for later vertices
    trail.addPoint(60.0f, 20.0f, 0.0f);

    // Moving along +x with +z up, the side (direction x up) is -y: left is +y.
    const std::vector<TrailVertex>& v = trail.getVertices();
    ASSERT_EQ(v.size(), 4u);
    struct Expected {
        float x, y, u, v;
        std::uint32_t color;
    };
    const Expected expected[] = {{20, 12, 0, 0.0f, 0xC8FFFFFF},
                                 {40, -12, 1, 0.5f, 0xC8FFFFFF},
                                 {60, 12, 0, 1.0f, 0xC8FFFFFF},
                                 {72, 20, 1, 1.5f, 0x80102030}}; // turned to +y: side is +x
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(v[i].y, expected[i].y);
        EXPECT_FLOAT_EQ(v[i].z, 0.0f);
        EXPECT_EQ(v[i].u, expected[i].u);
        EXPECT_EQ(v[i].v, expected[i].v);
        EXPECT_EQ(v[i].color, expected[i].color);
    }
    // The record is what format 322 reads: alpha in byte 15.
    EXPECT_EQ(offsetof(TrailVertex, color), 12u);
    EXPECT_EQ(offsetof(TrailVertex, u), 16u);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&v[0])[15], 0xC8);
}

TEST_F(RibbonTrailTest, WithoutAnUpAxisTheRibbonLiesOnThePath) {
    RibbonTrail trail;
    for (float x : {20.0f, 40.0f, 60.0f})
        trail.addPoint(x, 5.0f, 0.0f);
    for (const TrailVertex& v : trail.getVertices())
        EXPECT_EQ(v.y, 5.0f);
}

TEST_F(RibbonTrailTest, TwoVerticesNeitherFadeNorDrawAndTheThirdMakesOneTriangle) {
    RibbonTrail trail;
    trail.setColor(0x05FFFFFF);
    trail.addPoint(20.0f, 0.0f, 0.0f);
    trail.addPoint(40.0f, 0.0f, 0.0f);
    for (int frame = 0; frame < 1000; ++frame)
        trail.updateAndDraw();
    EXPECT_EQ(alphaOf(trail.getVertices()[0]), 5u);
    EXPECT_EQ(session.count("SetRenderState"), 0);
    EXPECT_EQ(draws(), 0);

    trail.addPoint(60.0f, 0.0f, 0.0f);
    // A depth bias left by earlier drawing is taken off for the trail.
    const float bias = 0.5f;
    DWORD biasBits;
    std::memcpy(&biasBits, &bias, 4);
    renderer->setRenderState(ruvo::STATE_DEPTH_BIAS, biasBits);
    ASSERT_EQ(renderState(D3DRS_DEPTHBIAS), biasBits);
    session.clearCalls();
    trail.updateAndDraw();
    EXPECT_EQ(renderState(D3DRS_DEPTHBIAS), 0u);
    ASSERT_EQ(draws(), 1);
    std::vector<recording::Call> calls = session.calls();
    std::vector<std::string> texts;
    for (const recording::Call& call : calls)
        texts.push_back(call.text());
    const auto at = std::find(texts.begin(), texts.end(), "DrawPrimitiveUP(5, 1, data, 24)");
    ASSERT_NE(at, texts.end());
    EXPECT_EQ(*(at - 1), "SetFVF(" + std::to_string(RibbonTrail::kVertexFormat) + ")");
    EXPECT_EQ(RibbonTrail::kVertexFormat, 322u);
    // Blended and depth-tested without depth writes, then restored.
    EXPECT_EQ(renderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(renderState(D3DRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(renderState(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(renderState(D3DRS_BLENDOP), DWORD(D3DBLENDOP_ADD));
    const auto blendOn = std::find(texts.begin(), texts.end(), "SetRenderState(27, 1)");
    const auto writesOff = std::find(texts.begin(), texts.end(), "SetRenderState(14, 0)");
    EXPECT_LT(blendOn, at);
    EXPECT_LT(writesOff, at);
}

TEST_F(RibbonTrailTest, AVertexLastsAsManyFadeStepsAsItsAlpha) {
    for (std::uint32_t color : {0xFF000000u, 0xC8FFFFFFu}) {
        const std::uint32_t alpha = color >> 24;
        SCOPED_TRACE(alpha);
        RibbonTrail trail;
        trail.setColor(color);
        for (float x : {20.0f, 40.0f, 60.0f})
            trail.addPoint(x, 0.0f, 0.0f);
        for (std::uint32_t step = 1; step < alpha; ++step) {
            ASSERT_TRUE(untilFadeStep(trail));
            ASSERT_EQ(trail.getVertices().size(), 3u) << "step " << step;
            ASSERT_EQ(alphaOf(trail.getVertices()[2]), alpha - step);
        }
        // The frame of the last step, on its own.
        for (int frame = 0; frame < 1000 && trail.getVertices().size() == 3; ++frame) {
            session.clearCalls();
            trail.updateAndDraw();
        }
        // The first vertex leaves, its successor moves up and is passed over, the third
        // leaves: one vertex is left, and the step that removed them draws nothing.
        ASSERT_EQ(trail.getVertices().size(), 1u);
        EXPECT_EQ(alphaOf(trail.getVertices()[0]), 1u);
        EXPECT_FLOAT_EQ(trail.getVertices()[0].x, 40.0f);
        EXPECT_EQ(draws(), 0);
    }
}

TEST_F(RibbonTrailTest, TheRemovalWalkPassesOverTheVertexMovingIntoTheGap) {
    RibbonTrail trail;
    const std::uint32_t alphas[] = {1, 1, 3, 3};
    float x = 0.0f;
    for (std::uint32_t alpha : alphas) {
        trail.setColor(alpha << 24 | 0xFFFFFF);
        x += 20.0f;
        trail.addPoint(x, 0.0f, 0.0f);
    }
    ASSERT_TRUE(untilFadeStep(trail));
    const std::vector<TrailVertex>& v = trail.getVertices();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(alphaOf(v[0]), 1u); // moved into the first one's place in the same step
    EXPECT_EQ(alphaOf(v[1]), 2u);
    EXPECT_EQ(alphaOf(v[2]), 2u);
    EXPECT_FLOAT_EQ(v[0].x, 40.0f);
    // New texture rows continue from the current count, not from the vertices ever added.
    trail.addPoint(x + 20.0f, 0.0f, 0.0f);
    EXPECT_EQ(trail.getVertices().back().v, 1.5f);
}

TEST_F(RibbonTrailTest, TheTrailTextureWrapsOnStageZero) {
    testsupport::TempFolder folder;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    std::filesystem::create_directories("store/textures");
    tools::PngDescription stripe;
    stripe.width = stripe.height = 2;
    stripe.colorType = 6;
    stripe.pixels.assign(16, 0x80);
    const tools::Bytes png = tools::encodePng(stripe);
    testsupport::writeFile("store/textures/car_trail.png", std::string(png.begin(), png.end()));

    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    content.pushScope("trail");
    RibbonTrail trail;
    trail.loadDefaultTexture(); // found by the wildcard
    std::filesystem::current_path(previous);
    ASSERT_NE(trail.getTexture(), nullptr);
    EXPECT_EQ(trail.getTexture()->kind, 1);
    for (float x : {20.0f, 40.0f, 60.0f})
        trail.addPoint(x, 0.0f, 0.0f);
    trail.updateAndDraw();
    EXPECT_EQ(trail.getTexture()->address, int(ruvo::TextureAddress::Wrap));
    EXPECT_NE(state().textures[0], nullptr);
    EXPECT_EQ(state().samplerStates[0][D3DSAMP_ADDRESSU], DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(state().samplerStates[0][D3DSAMP_ADDRESSV], DWORD(D3DTADDRESS_WRAP));
    recorder().SetTexture(0, nullptr); // unbinding leaves it bound
    content.popScope();
}

} // namespace
} // namespace renderertest
