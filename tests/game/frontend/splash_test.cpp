// The splash as the front end plays it: the grey ramp of the cleared screen, the logos' fades
// frame by frame, presses skipping logos, the quad of one logo, and the hand-over to the loading
// window and on to the main menu.
#include "game/support/front_end_harness.h"

#include "d3d9/d3d9.h"
#include "graphics/texture.h"
#include "resource/resource_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using grv::SplashLogo;

constexpr const char* kGrovia = "store/textures/ui/uilogo/logo_grovia.png";
constexpr const char* kDrb = "store/textures/ui/uilogo/logo_drb.png";
constexpr int kGreyFrames = 26;

class Splash : public scenetest::FrontEndHarness {
protected:
    // The logos drawn by each of the next frames.
    std::vector<std::vector<std::string>> logoFrames(int count) {
        front->logoFrames.clear();
        frames(count);
        return front->logoFrames;
    }
    std::string drawn(const char* picture, int opacity) {
        return std::string(picture) + " " + std::to_string(opacity);
    }
};

TEST_F(Splash, TheClearedScreenRampsToGreyOverTwentySixFramesDoingNothingElse) {
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < kGreyFrames + 1; ++i) {
        frame();
        colours.push_back(renderer->getClearColor());
    }
    for (int i = 0; i < kGreyFrames; ++i) {
        const std::uint32_t grey = std::uint32_t(i * 10);
        EXPECT_EQ(colours[i], 0xFF000000u | grey << 16 | grey << 8 | grey) << i;
        EXPECT_TRUE(front->logoFrames[i].empty()) << i;
    }
    // It stays at 250 once the logos show.
    EXPECT_EQ(colours[kGreyFrames], 0xFFFAFAFAu);
    EXPECT_EQ(front->logoFrames[kGreyFrames].size(), 1u);
    EXPECT_EQ(front->getLogos()[0].elapsed, 0.02f);
    // Every splash frame sleeps 5 ms first; nothing else reaches the GUI or the state.
    EXPECT_EQ(sleeps, std::vector<std::int32_t>(kGreyFrames + 1, 5));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(stateChanges(), std::vector<std::int32_t>{0});
}

TEST_F(Splash, ALogoFadesInStaysAndCrossFadesIntoTheNextFrameByFrame) {
    // 1/32 s frames count exactly: the first logo fades in over 8 frames, its 1/8 s display
    // lasts 4 more (after one frame at the end of its fade); the second fades in over 8 frames.
    owner().setFixedFps(32.0f);
    front->getLogos() = {{kGrovia, 0.125f, 0.25f, 0.0f}, {kDrb, 1.0f, 0.25f, 0.0f}};
    frames(kGreyFrames);
    const auto drawnFrames = logoFrames(22);
    const std::vector<std::vector<std::string>> expected = {
        {drawn(kGrovia, 31)},
        {drawn(kGrovia, 63)},
        {drawn(kGrovia, 95)},
        {drawn(kGrovia, 127)},
        {drawn(kGrovia, 159)},
        {drawn(kGrovia, 191)},
        {drawn(kGrovia, 223)},
        {drawn(kGrovia, 255)},
        {drawn(kGrovia, 255)},
        {drawn(kGrovia, 255)},
        {drawn(kGrovia, 255)},
        {drawn(kGrovia, 255)},
        {drawn(kGrovia, 255)},
        // The hand-over: the next logo at 0, the old one still full.
        {drawn(kGrovia, 255), drawn(kDrb, 0)},
        {drawn(kGrovia, 224), drawn(kDrb, 31)},
        {drawn(kGrovia, 192), drawn(kDrb, 63)},
        {drawn(kGrovia, 160), drawn(kDrb, 95)},
        {drawn(kGrovia, 128), drawn(kDrb, 127)},
        {drawn(kGrovia, 96), drawn(kDrb, 159)},
        {drawn(kGrovia, 64), drawn(kDrb, 191)},
        {drawn(kGrovia, 32), drawn(kDrb, 223)},
        {drawn(kGrovia, 0), drawn(kDrb, 255)},
    };
    EXPECT_EQ(drawnFrames, expected);
    EXPECT_EQ(front->getCurrentLogo(), 1u);
}

TEST_F(Splash, AFadeOfZeroShowsTheLogoAtZeroInItsFirstFrameThenFull) {
    owner().setFixedFps(32.0f);
    front->getLogos() = {{kGrovia, 0.0f, 0.0f, 0.0f}, {kDrb, 1.0f, 0.0f, 0.0f}};
    frames(kGreyFrames);
    EXPECT_EQ(logoFrames(5), (std::vector<std::vector<std::string>>{
                                 {drawn(kGrovia, 0)},                   // its first frame
                                 {drawn(kGrovia, 255), drawn(kDrb, 0)}, // no display: over
                                 {drawn(kGrovia, 255), drawn(kDrb, 0)}, // the next one's first
                                 {drawn(kGrovia, 0), drawn(kDrb, 255)},
                                 {drawn(kGrovia, 0), drawn(kDrb, 255)}}));
}

TEST_F(Splash, ALongFrameCountsAsAThirtiethOfASecond) {
    owner().setFixedFps(4.0f); // quarter-second frames
    front->getLogos() = {{kGrovia, 1.0f, 1.0f, 0.0f}};
    frames(kGreyFrames);
    const float thirtieth = 1.0f / 30.0f;
    const int second = int(255.0f * (thirtieth + thirtieth));
    EXPECT_EQ(logoFrames(2), (std::vector<std::vector<std::string>>{{drawn(kGrovia, 8)},
                                                                    {drawn(kGrovia, second)}}));
    EXPECT_FLOAT_EQ(front->getLogos()[0].elapsed, 2.0f / 30.0f);
}

TEST_F(Splash, PressesDuringTheGreyRampSkipLogosBeforeTheyAppear) {
    front->getLogos() = {
        {kGrovia, 1.0f, 1.0f, 0.0f}, {kDrb, 1.0f, 1.0f, 0.0f}, {kGrovia, 1.0f, 1.5f, 0.0f}};
    frames(3);
    press(10, 20);
    release(10, 20);
    frame();
    press(30, 40, ruvo::BUTTON_RIGHT);
    EXPECT_EQ(front->getCurrentLogo(), 2u);
    // The presses go on to the GUI (which has no window yet); the release too.
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"gui down 10 20 1", "gui up 10 20 1", "gui down 30 40 3"}));
    frames(kGreyFrames - 4);
    // The skipped logo shows as the previous one, fading out as the current one fades in.
    EXPECT_EQ(logoFrames(1),
              (std::vector<std::vector<std::string>>{{drawn(kDrb, 252), drawn(kGrovia, 3)}}));
    // A press on the last logo ends the splash at the next frame; more presses change nothing.
    press(1, 1);
    press(1, 1);
    EXPECT_EQ(front->getCurrentLogo(), 3u);
    frame();
    EXPECT_EQ(front->logoFrames.back(), std::vector<std::string>{});
    EXPECT_NE(front->getScreenState(), grv::FRONTEND_STATE_SPLASH);
}

TEST_F(Splash, ALogoWhosePictureIsMissingDrawsNothingAndKeepsItsTimes) {
    owner().setFixedFps(32.0f);
    front->getLogos() = {{"store/textures/ui/uilogo/missing.png", 0.0625f, 0.125f, 0.0f},
                         {kDrb, 1.0f, 1.0f, 0.0f}};
    frames(kGreyFrames);
    testsupport::LogCapture capture;
    session->clearCalls();
    // 4 frames of fade, one at its end, 2 of display, then the hand-over.
    const auto drawnFrames = logoFrames(8);
    EXPECT_EQ(drawnFrames[6], std::vector<std::string>{"store/textures/ui/uilogo/missing.png 255"});
    EXPECT_EQ(drawnFrames[7].size(), 2u);
    EXPECT_EQ(front->getCurrentLogo(), 1u);
    // Only the next logo's one quad reached the device; the missing file was reported once.
    EXPECT_EQ(callCount("DrawIndexedPrimitive"), 1);
    EXPECT_EQ(capture.count("missing.png"), 1) << capture.text();
}

// The last pooled draw's four vertices (x, y, u, v).
std::vector<std::array<float, 4>> lastQuad(const d3d9::DeviceState& device,
                                           const std::vector<d3d9::recording::Call>& calls) {
    int base = 0, minimum = 0;
    for (const d3d9::recording::Call& call : calls)
        if (call.name == "DrawIndexedPrimitive")
            std::sscanf(call.arguments.c_str(), "%*d, %d, %d", &base, &minimum);
    std::vector<std::array<float, 4>> out;
    d3d9::IDirect3DVertexBuffer9* buffer = device.stream.buffer;
    void* data = nullptr;
    if (!buffer || buffer->Lock(0, 0, &data, d3d9::D3DLOCK_READONLY) != d3d9::D3D_OK)
        return out;
    const auto* bytes = static_cast<const std::uint8_t*>(data) + device.stream.offset;
    for (int v = 0; v < 4; ++v) {
        const float* vertex =
            reinterpret_cast<const float*>(bytes + std::size_t(base + minimum + v) * 20);
        out.push_back({vertex[0], vertex[1], vertex[3], vertex[4]});
    }
    buffer->Unlock();
    return out;
}

TEST_F(Splash, ALogoIsAQuadOfItsTextureSizeCentredWithTruncatedHalves) {
    front->drawLogos = false;
    ruvo::Texture* texture = ruvo::ContentManager::getInstance().LoadTexture2D(kGrovia);
    ASSERT_TRUE(texture && texture->width == 512 && texture->height == 256);
    struct Case {
        int width, height;
        float left, top;
    };
    const Case cases[] = {
        {1280, 720, 384, 232},
        {1001, 601, 244, 172}, // half pixels cut off
        {301, 201, -105, -27}, // larger than the window: towards zero
    };
    for (const Case& c : cases) {
        owner().setWidth(c.width);
        owner().setHeight(c.height);
        session->clearCalls();
        drawExtra = [] { grv::drawSplashPicture(kGrovia, 0x80); };
        frame();
        drawExtra = nullptr;
        ASSERT_EQ(callCount("DrawIndexedPrimitive"), 1) << c.width;
        const auto quad = lastQuad(state(), calls());
        ASSERT_EQ(quad.size(), 4u);
        // Bottom-left, top-left, top-right, bottom-right, the whole texture.
        const float r = c.left + 512, b = c.top + 256;
        const std::vector<std::array<float, 4>> expected = {
            {c.left, b, 0, 1}, {c.left, c.top, 0, 0}, {r, c.top, 1, 0}, {r, b, 1, 1}};
        EXPECT_EQ(quad, expected) << c.width << " x " << c.height;
        // White at the opacity, blended and textured, without lighting or depth.
        EXPECT_FLOAT_EQ(state().material.Diffuse.a, 128.0f / 255.0f);
        EXPECT_FLOAT_EQ(state().material.Diffuse.r, 1.0f);
        EXPECT_EQ(state().textures[0], texture->getHandle());
        EXPECT_EQ(state().renderStates[d3d9::D3DRS_ALPHABLENDENABLE], 1u);
        EXPECT_EQ(state().renderStates[d3d9::D3DRS_LIGHTING], 0u);
        EXPECT_EQ(state().renderStates[d3d9::D3DRS_ZENABLE], 0u);
        EXPECT_EQ(state().renderStates[d3d9::D3DRS_ZWRITEENABLE], 0u);
    }
    owner().setWidth(width);
    owner().setHeight(height);
}

TEST_F(Splash, TheGameShowsItsLogosAndReachesTheMainMenu) {
    testsupport::LogCapture capture;
    front->drawLogos = true;
    ASSERT_GE(runUntilState(grv::FRONTEND_STATE_MAIN_MENU, 1000), 0);
    // Both logos of the sample store at full opacity at some point.
    bool sawGrovia = false, sawDrb = false;
    for (const auto& drawnFrame : front->logoFrames)
        for (const std::string& logo : drawnFrame) {
            sawGrovia |= logo == drawn(kGrovia, 255);
            sawDrb |= logo == drawn(kDrb, 255);
        }
    EXPECT_TRUE(sawGrovia);
    EXPECT_TRUE(sawDrb);
    // Splash, loading window (request 18 in its first nested frame), fading in, building the
    // front end, fading out over the planet, the main menu.
    EXPECT_EQ(stateChanges(), (std::vector<std::int32_t>{0, 1, 7, 1, 2, 8}));
    EXPECT_NE(findInWindows("loading_window"), nullptr);
    for (const char* child :
         {"background", "progressBar", "label-presskey", "cutscene1_description",
          "cutscene3_description", "cutscene9_description"})
        EXPECT_NE(findInWindows(child), nullptr) << child;
    EXPECT_EQ(front->getLoadingProgress(), 100);
    // Nothing the splash and the loading window show is missing. The preloads name the models,
    // animations and fireworks of the scenes that come later, and the confirmation is a layout
    // that the cut-scene dialog brings.
    std::vector<std::string> missing;
    std::istringstream lines(capture.text());
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Can't locate") == std::string::npos &&
            line.find("not found") == std::string::npos)
            continue;
        const bool later = line.find("'store/models/") != std::string::npos ||
                           line.find("'store/textures/firework/") != std::string::npos ||
                           line.find("'store/gui/confirmation.ui'") != std::string::npos;
        if (!later || line.find("map_clouds") != std::string::npos)
            missing.push_back(line);
    }
    EXPECT_EQ(missing, std::vector<std::string>{});
}

} // namespace
