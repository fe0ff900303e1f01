// The character dialog's frame: the slide-and-grow animation along the easing curves, the page
// drawn, the letterbox bars, the confirmation in front, the GUI, and the fade to black.
#include "ui/cutscene_menu.h"

#include "core/device_manager.h"
#include "core/timer.h"
#include "core/vector.h"
#include "graphics/renderer.h"
#include "gui/gui_material.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/menu_manager.h"
#include "ui/popup.h"

#include <algorithm>
#include <cmath>

namespace grv {

using namespace ruvo::GUI;

namespace {

// a for u <= 0, b for u >= 1, the straight blend between.
float lerp(float a, float b, float u) {
    if (u <= 0.0f)
        return a;
    if (u >= 1.0f)
        return b;
    return a + (b - a) * u;
}

// The last frame's delta of the application channel, which the game never stops.
float applicationSeconds() {
    const std::int32_t ms =
        ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME].delta;
    return static_cast<float>(std::max(ms, 0)) / 1000.0f;
}

// A black quad in window pixels; alpha 255 is opaque.
void blackQuad(float left, float top, float right, float bottom, std::uint32_t alpha) {
    const ruvo::Vector3f corners[4] = {
        {left, bottom, 0.0f}, {left, top, 0.0f}, {right, top, 0.0f}, {right, bottom, 0.0f}};
    const ruvo::Vector2f uv[4] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    ScreenMaterial material;
    material.colour = alpha << 24;
    material.texturing = false;
    material.textureStage = false;
    material.blend = alpha < 255;
    drawScreenQuad(corners, uv, material);
}

// Quads drawn in window pixels under a screen-space projection; the matrices before are put
// back after.
template <class Draw> void inScreenSpace(Draw draw) {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    ruvo::Renderer* renderer = device.getRenderer();
    if (!renderer)
        return;
    float saved[3][16];
    for (int kind = 0; kind < 3; ++kind)
        renderer->getMatrix(kind, saved[kind]);
    const auto width = static_cast<float>(device.getWidth());
    const auto height = static_cast<float>(device.getHeight());
    renderer->setOrtho2DPixel(static_cast<int>(width), static_cast<int>(height), -1.0f, 1.0f);
    draw(width, height);
    for (int kind = 0; kind < 3; ++kind)
        renderer->setMatrix(kind, saved[kind]);
}

} // namespace

void CutsceneMenu::render() {
    Popup* window = popup();
    if (window)
        window->SetVisible(windowShown);
    const float dt = applicationSeconds();
    if (animating)
        animate(dt);
    // The whole page is drawn at once.
    shownCount = static_cast<float>(pageLength);
    if (Label* label = textLabel())
        label->characterLimit = pageLength;
    if (letterboxState != LETTERBOX_OFF)
        drawLetterbox(dt);
    if (confirmationShown)
        switchTo("confirmation");
    menuManager->render();
    if (fadeAlpha > 0.0f)
        drawFade();
}

void CutsceneMenu::animate(float dt) {
    time += direction == 0 ? dt : -dt;
    time = std::clamp(time, 0.0f, lastTime());
    Popup* window = popup();
    Image* image = portrait();
    switch (dialogState) {
    case DIALOG_OPENING:
        if (window)
            window->SetVisible(true);
        if (image)
            image->SetVisible(true);
        if (time >= lastTime())
            dialogState = DIALOG_OPENED;
        break;
    case DIALOG_CLOSING:
        if (time <= 0.0f) {
            time = 0.0f;
            dialogState = DIALOG_CLOSED;
        }
        break;
    case DIALOG_SPEAKER_SLIDING_OUT:
        if (time <= 0.0f)
            dialogState = DIALOG_SPEAKER_SWAP;
        break;
    case DIALOG_SPEAKER_SLIDING_IN:
        if (time >= lastTime())
            dialogState = DIALOG_SPEAKER_CHANGED;
        break;
    default:
        break;
    }
    const float f = framesPerSecond * time;
    const float below = std::floor(f);
    lowerFrame = static_cast<std::int32_t>(below) % kCurveLength;
    upperFrame = static_cast<std::int32_t>(std::ceil(f)) % kCurveLength;
    // fmod(time, frameTime) / frameTime, taken from f itself so that the weight and the two
    // frames always agree (at the last frame f may round just past 38).
    const float w = f - below;
    if (animateIcon && image) {
        const float v = lerp(iconCurve[lowerFrame], iconCurve[upperFrame], 4.0f * w);
        image->set_left(v >= 1.0f ? 0.0f : v <= 0.0f ? -0.4f : 0.4f * v - 0.4f);
    }
    if (animateWindow && window) {
        // It grows about the centre of a 778 x 196 area at (260, 430) of a 1280 x 720 layout.
        const float scale = lerp(windowCurve[lowerFrame], windowCurve[upperFrame], w);
        window->SetWidth(scale * 0.6078125f);
        window->SetHeight(scale * 0.27222222f);
        window->set_left((778.0f - 778.0f * scale) / 1280.0f * 0.5f + 0.203125f);
        window->set_top((196.0f - 196.0f * scale) / 720.0f * 0.5f + 0.59722222f);
        window->SetOpacity(lerp(opacityCurve[lowerFrame], opacityCurve[upperFrame], w));
    }
}

void CutsceneMenu::drawLetterbox(float dt) {
    const float step =
        std::min(std::max(dt / 2.0f + letterboxProgress / 10.0f, 0.0f), 0.033333335f);
    switch (letterboxState) {
    case LETTERBOX_SHOWN:
        letterboxProgress = 1.0f;
        break;
    case LETTERBOX_GROWING:
        letterboxProgress += step;
        if (letterboxProgress >= 1.0f)
            letterboxState = LETTERBOX_SHOWN;
        break;
    case LETTERBOX_RETRACTING:
        letterboxProgress -= step;
        fadeAlpha = std::clamp(fadeAlpha + 340.0f * ::getFrameSeconds(), 0.0f, 255.0f);
        if (letterboxProgress <= 0.0f && fadeAlpha >= 255.0f) {
            letterboxState = LETTERBOX_OFF;
            letterboxProgress = 0.0f;
        }
        break;
    default:
        break;
    }
    const float progress = std::clamp(letterboxProgress, 0.0f, 1.0f);
    inScreenSpace([&](float width, float height) {
        const float bar = 0.1f * height * progress;
        blackQuad(0.0f, 0.0f, width, bar, 255);
        blackQuad(0.0f, height - bar, width, height, 255);
    });
}

void CutsceneMenu::drawFade() {
    const auto alpha = static_cast<std::uint32_t>(std::clamp(fadeAlpha, 0.0f, 255.0f));
    inScreenSpace([&](float width, float height) { blackQuad(0.0f, 0.0f, width, height, alpha); });
}

} // namespace grv
