// The tutorial spotlight on the recording device: closing in from five window widths, moving
// from the window's centre to its target, pulsing, fading out to nothing, and the overlay it
// draws over the world (a dark frame of 12 corners around a textured square).
#include "world_pass_fixture.h"

#include "core/timer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using grv::SceneGamePlay;

class SpotlightTest : public worldpass::WorldPassFixture {
protected:
    // The overlay's projection: window pixels, depth 1 to -1.
    static constexpr const char* kOverlayProjection =
        "SetTransform(3, [0.0015625 0 0 0 0 -0.00277778 0 0 0 0 0.5 0 -0 0 0.5 1])";
    // One frame: the level's update ends with the spotlight's step.
    void spotFrame(SceneGamePlay&) { frame(); }
    // Frames until the state is reached: how many that took, -1 with a failure after most.
    int stepsUntil(SceneGamePlay& level, std::int32_t state, int most) {
        return runUntil([&] { return level.spotState == state; }, most);
    }
    static std::uint32_t applicationMs() {
        return ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME].time;
    }
};

TEST_F(SpotlightTest, ClosesInMovesAndPulses) {
    SceneGamePlay& level = makeLevel();
    level.startSpotlight(640.0f, 360.0f, 200.0f, 1000);
    EXPECT_EQ(level.spotState, 1);
    spotFrame(level);
    const std::uint32_t start = applicationMs();
    EXPECT_EQ(level.spotState, 2);
    EXPECT_FLOAT_EQ(level.spotRadius, 6400.0f);
    EXPECT_FLOAT_EQ(level.spotAlpha, 0.5f);

    // Half the duration: half way from 6400 to 200.
    for (int i = 0; i < 25; ++i)
        spotFrame(level);
    EXPECT_EQ(applicationMs() - start, 500u);
    EXPECT_NEAR(level.spotRadius, 3300.0f, 0.5f);
    const int closed = stepsUntil(level, 3, 40);
    EXPECT_EQ(closed, 25);
    EXPECT_FLOAT_EQ(level.spotRadius, 200.0f);

    // The move and the pulse's start; then 175 to 225 and back.
    ASSERT_GE(stepsUntil(level, 5, 80), 0);
    float least = 1e9f, most = -1e9f;
    for (int i = 0; i < 150; ++i) {
        spotFrame(level);
        least = std::min(least, level.spotRadius);
        most = std::max(most, level.spotRadius);
    }
    EXPECT_NEAR(least, 175.0f, 0.1f);
    EXPECT_NEAR(most, 225.0f, 0.1f);
    EXPECT_EQ(level.spotState, 5);
    EXPECT_FLOAT_EQ(level.spotCentre.x, 640.0f);
    EXPECT_FLOAT_EQ(level.spotCentre.y, 360.0f);
}

TEST_F(SpotlightTest, MovesFromTheWindowCentreToItsTarget) {
    SceneGamePlay& level = makeLevel();
    level.startSpotlight(1040.0f, 560.0f, 100.0f, 1000);
    spotFrame(level);
    EXPECT_FLOAT_EQ(level.spotCentre.x, 640.0f);
    EXPECT_FLOAT_EQ(level.spotCentre.y, 360.0f);
    while (level.spotState == 2)
        spotFrame(level);
    for (int i = 0; i < 25; ++i)
        spotFrame(level);
    EXPECT_EQ(level.spotState, 3);
    EXPECT_NEAR(level.spotCentre.x, 840.0f, 0.01f);
    EXPECT_NEAR(level.spotCentre.y, 460.0f, 0.01f);
    for (int i = 0; i < 25; ++i)
        spotFrame(level);
    EXPECT_EQ(level.spotState, 4);
    EXPECT_FLOAT_EQ(level.spotCentre.x, 1040.0f);
    EXPECT_FLOAT_EQ(level.spotCentre.y, 560.0f);
}

TEST_F(SpotlightTest, HidingFadesOutInItsDurationToNothing) {
    SceneGamePlay& level = makeLevel();
    level.startSpotlight(300.0f, 200.0f, 150.0f, 1000);
    while (level.spotState != 5)
        spotFrame(level);
    level.hideSpotlight();
    EXPECT_EQ(level.spotDuration, 1000);
    spotFrame(level);
    EXPECT_EQ(level.spotState, 7);
    for (int i = 0; i < 25; ++i)
        spotFrame(level);
    EXPECT_NEAR(level.spotAlpha, 0.25f, 1e-4f);
    const int faded = stepsUntil(level, 0, 40);
    EXPECT_EQ(faded, 26);
    EXPECT_EQ(level.spotAlpha, 0.0f);
    // Nothing more is drawn over the world: no draw in the overlay's window pixels (the HUD's
    // own pixel projection runs the other way in depth).
    clearCalls();
    spotFrame(level);
    EXPECT_GT(callCount("DrawIndexedPrimitive"), 0) << "the HUD still draws";
    for (const std::string& line : callTexts())
        EXPECT_NE(line, kOverlayProjection);
}

TEST_F(SpotlightTest, OverlayIsADarkFrameAroundATexturedSquare) {
    SceneGamePlay& level = makeLevel();
    level.selectionTexture = worldpass::content().LoadTexture2D("store/textures/ui/select.", true);
    ASSERT_NE(level.selectionTexture, nullptr);
    level.startSpotlight(640.0f, 360.0f, 200.0f, 1000);
    while (level.spotState != 5)
        spotFrame(level);
    clearCalls();
    frame();

    // The last two draws of the frame, in window pixels, black at half of 255.
    const std::vector<std::string> lines = callTexts();
    std::vector<std::size_t> draws;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("DrawIndexedPrimitive(", 0) == 0)
            draws.push_back(i);
    ASSERT_GE(draws.size(), 2u);
    auto lastBefore = [&](std::size_t at, const std::string& start) {
        for (std::size_t i = at; i-- > 0;)
            if (lines[i].rfind(start, 0) == 0)
                return lines[i];
        return std::string();
    };
    const std::size_t frameDraw = draws[draws.size() - 2];
    const std::size_t squareDraw = draws.back();
    // The frame: 12 corners, 8 triangles, no texture.
    EXPECT_EQ(lines[frameDraw], "DrawIndexedPrimitive(4, 0, 0, 12, 0, 8)");
    EXPECT_EQ(lastBefore(frameDraw, "SetMaterial("), "SetMaterial({diffuse 0 0 0 0.498039})");
    EXPECT_EQ(lastBefore(frameDraw, "SetTexture(0, "), "SetTexture(0, null)");
    EXPECT_EQ(lastBefore(frameDraw, "SetTransform(3, "), kOverlayProjection);
    // The square: 4 corners, 2 triangles, the spotlight's texture.
    EXPECT_EQ(lines[squareDraw], "DrawIndexedPrimitive(4, 12, 0, 4, 24, 2)");
    EXPECT_EQ(lastBefore(squareDraw, "SetMaterial("), "SetMaterial({diffuse 0 0 0 0.498039})");
    EXPECT_NE(lastBefore(squareDraw, "SetTexture(0, "), "SetTexture(0, null)");
    // The camera is back for what comes after.
    EXPECT_NE(lastBefore(lines.size(), "SetTransform(3, "), kOverlayProjection);
}

} // namespace
