// The tutorial spotlight: a square of light over the world, everything else darkened. It
// closes in from five window widths onto its target radius, moves from the window's centre to
// its target, then pulses; hiding it fades the dark away. The states step on application time
// at the end of each update; the world pass draws the overlay last, in window pixels.
#include "gameplay/scene_game_play.h"

#include "core/device_manager.h"
#include "core/timer.h"
#include "d3d9/d3d9.h"
#include "gameplay/screen_overlay.h"
#include "graphics/renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace grv {

namespace {

// The last step of a float below 1: a closing or a move counts as over from here.
constexpr float kAlmostOne = 0.99999988f;
// The pulse's phase grows by half the application's seconds, but never more than this a step.
constexpr float kMostPhaseSeconds = 0.03f;

struct FrameVertex {
    float x, y, z;
};
struct SquareVertex {
    float x, y, z, u, v;
};

// Four quads around the square, over the 12 corners below: the band above it, the band below
// it, and the two beside it.
//   0 1        window top
//   2 3 4 5    square top: window left, square left, square right, window right
//   6 7 8 9    square bottom
//   10 11      window bottom
constexpr std::uint16_t kFrameIndices[24] = {0, 1, 5, 0, 5, 2, 6, 9, 11, 6, 11, 10,
                                             2, 3, 7, 2, 7, 6, 4, 5, 9,  4, 9,  8};
constexpr std::uint16_t kSquareIndices[6] = {0, 1, 2, 0, 2, 3};

std::uint32_t applicationMs() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME].time;
}

ruvo::Vector2f windowCentre() {
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    return {float(device.getWidth()) * 0.5f, float(device.getHeight()) * 0.5f};
}

// The share of duration that has passed since stamp, within 0 to 1; a duration of none is
// over at once.
float progress(std::uint32_t now, std::uint32_t stamp, std::int32_t duration) {
    if (duration <= 0)
        return 1.0f;
    return std::clamp(float(now - stamp) / float(duration), 0.0f, 1.0f);
}

// Black with alpha (0xAABBGGRR).
std::uint32_t blackWithAlpha(float alpha) {
    return std::uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f) << 24;
}

} // namespace

void SceneGamePlay::startSpotlight(float x, float y, float radius, std::int32_t duration) {
    spotTarget = {x, y};
    spotCentre = {x, y};
    spotRadius = radius;
    spotTargetRadius = radius;
    spotDuration = duration;
    spotState = 1;
}

void SceneGamePlay::hideSpotlight() {
    spotDuration = kSpotFadeMs;
    spotState = 6;
}

void SceneGamePlay::stepSpotlight() {
    const std::uint32_t now = applicationMs();
    switch (spotState) {
    case 1:
        spotAlpha = kSpotAlpha;
        spotStamp = now;
        spotStartRadius = kSpotStartWidths * float(ruvo::DeviceManager::getInstance().getWidth());
        spotRadius = spotStartRadius;
        spotCentre = windowCentre();
        spotState = 2;
        break;
    case 2: {
        const float t = progress(now, spotStamp, spotDuration);
        spotRadius = spotStartRadius + (spotTargetRadius - spotStartRadius) * t;
        if (t >= kAlmostOne) {
            spotState = 3;
            spotStamp = now;
        }
        break;
    }
    case 3: {
        const float t = progress(now, spotStamp, spotDuration);
        // The move takes a second; it stops at the target rather than passing it.
        const float moved = std::min(float(now - spotStamp) / float(kSpotMoveMs), 1.0f);
        const ruvo::Vector2f centre = windowCentre();
        spotCentre = ruvo::Vector2f::lerp(centre, spotTarget, moved);
        if (t >= kAlmostOne) {
            spotState = 4;
            spotCentre = spotTarget;
        }
        break;
    }
    case 4:
        spotCentre = spotTarget;
        spotAlpha = kSpotAlpha;
        spotPhase = 0.0f;
        spotState = 5;
        break;
    case 5: {
        const float pi = std::numbers::pi_v<float>;
        spotPhase += 0.5f * std::min(float(now) / 1000.0f, kMostPhaseSeconds);
        spotRadius =
            spotTargetRadius + kSpotPulse * std::sin(pi * spotPhase) * std::cos(pi * spotPhase);
        break;
    }
    case 6:
        spotAlpha = kSpotAlpha;
        spotStamp = now;
        spotState = 7;
        break;
    case 7: {
        const float v = spotDuration > 0 ? float(now - spotStamp) / float(spotDuration) : 1.0f;
        spotAlpha = v >= 1.0f ? 0.0f : v <= 0.0f ? kSpotAlpha : kSpotAlpha - kSpotAlpha * v;
        if (spotAlpha <= 0.0f)
            spotState = 8;
        break;
    }
    case 8:
        spotState = 0;
        spotAlpha = 0.0f;
        break;
    default:
        break;
    }
}

void SceneGamePlay::drawSpotlight() {
    ruvo::Renderer* r = ruvo::DeviceManager::getInstance().getRenderer();
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const float width = float(device.getWidth());
    const float height = float(device.getHeight());
    const float half = spotRadius / 2.0f;
    const float left = spotCentre.x - half;
    const float right = spotCentre.x + half;
    const float top = spotCentre.y - half;
    const float bottom = spotCentre.y + half;
    const std::uint32_t colour = blackWithAlpha(spotAlpha);

    r->flush();
    r->setOrtho2DPixel(device.getWidth(), device.getHeight(), 1.0f, -1.0f);
    // Whichever culling the passes before left on, the overlay shows.
    r->setRenderState(ruvo::STATE_CULL_NONE, 1);

    // The frame reaches the window's edges; a square beyond the window leaves its bands empty.
    const float l = std::clamp(left, 0.0f, width);
    const float rt = std::clamp(right, 0.0f, width);
    const float t = std::clamp(top, 0.0f, height);
    const float b = std::clamp(bottom, 0.0f, height);
    const FrameVertex frame[12] = {{0.0f, 0.0f, 0.0f}, {width, 0.0f, 0.0f},  {0.0f, t, 0.0f},
                                   {l, t, 0.0f},       {rt, t, 0.0f},        {width, t, 0.0f},
                                   {0.0f, b, 0.0f},    {l, b, 0.0f},         {rt, b, 0.0f},
                                   {width, b, 0.0f},   {0.0f, height, 0.0f}, {width, height, 0.0f}};
    r->setRenderState(ruvo::STATE_BLEND_OPERATION, 1);
    drawScreenChunk(*r, frame, d3d9::D3DFVF_XYZ, int(sizeof(FrameVertex)), 12, kFrameIndices, 24,
                    colour, nullptr);
    const SquareVertex square[4] = {{left, top, 0.0f, 0.0f, 0.0f},
                                    {right, top, 0.0f, 1.0f, 0.0f},
                                    {right, bottom, 0.0f, 1.0f, 1.0f},
                                    {left, bottom, 0.0f, 0.0f, 1.0f}};
    // Without its texture the square stays as dark as the frame.
    drawScreenChunk(*r, square, d3d9::D3DFVF_XYZ | d3d9::D3DFVF_TEX1, int(sizeof(SquareVertex)), 4,
                    kSquareIndices, 6, colour, selectionTexture);

    r->flush();
    r->applyCamera();
}

} // namespace grv
