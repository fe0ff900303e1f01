// The cloud transition between the planet menu and the world map: the clouds close over what
// is left, the scene behind them changes, and they open on what comes next. The clouds are one
// model with two animations, "start" (closing) and "finish" (opening), drawn in window pixels
// over the frame.
#include "frontend/user_menu_manager.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "core/quaternion.h"
#include "frontend/game_scene.h"
#include "gameplay/scene_game.h"
#include "graphics/renderer.h"
#include "gui/menu_manager.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"
#include "sound/sound.h"

#include <algorithm>
#include <numbers>

namespace grv {

namespace {

constexpr float kCloudSeconds = 1.5f;
constexpr float kCloudTimerLimit = 25.0f;
constexpr float kCloudDepth = -150.0f;
constexpr float kCloudNear = -256.0f;
constexpr float kCloudFar = 1024.0f;
constexpr float kLargeWindowScale = 1.5f;
constexpr std::uint32_t kCloudColour = 0xFFFFFFFF;
constexpr const char* kClosing = "start";
constexpr const char* kOpening = "finish";

// The two window sizes the clouds were drawn larger for.
bool isLargeWindow(std::int32_t width, std::int32_t height) {
    return (width == 1280 && height == 1024) || (width == 1920 && height == 1080);
}

} // namespace

void UserMenuManager::startClouds(bool towardsPlanet) {
    cloudTimer = kCloudSeconds;
    state = FRONTEND_STATE_CLOUDS_CLOSING;
    if (cloudsUpSound)
        cloudsUpSound->play();
    cloudDirection = towardsPlanet;
    playClouds(kClosing);
    if (towardsPlanet) {
        stopMenuTheme();
        switchMenu("planet_menu");
    } else {
        makeWorldMap();
        stopMenuTheme();
    }
}

void UserMenuManager::playClouds(const char* animation) {
    // The transition waits for the animation's end and takes no request meanwhile: one the
    // clouds lack (a missing file gives an empty model) must not hold the game there.
    cloudsLackAnimation = !clouds || !clouds->hasAnimation(animation);
    if (cloudsLackAnimation) {
        ruvo::Logger::getInstance().warning(
            "UserMenuManager::process() Clouds animation '%s' missing\n", animation);
        return;
    }
    clouds->playAnimation(animation);
}

bool UserMenuManager::cloudsEnded() const {
    return cloudsLackAnimation || !clouds || clouds->playing == 0;
}

void UserMenuManager::placeClouds() {
    if (!clouds)
        return;
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const std::int32_t width = device.getWidth();
    const std::int32_t height = device.getHeight();
    const ruvo::Vector3f centre{float(width / 2), float(height / 2), kCloudDepth};
    clouds->transform = matrixFromQuaternionAndPosition(
        quaternionFromEuler(0.0f, 0.0f, std::numbers::pi_v<float> / 2.0f), centre);
    const float scale = isLargeWindow(width, height) ? kLargeWindowScale : 1.0f;
    clouds->scale = {scale, scale, scale};
    clouds->update(getFrameSeconds());
    if (ruvo::WrappedMesh* first = clouds->getWrappedMeshByIndex(0); first && first->material) {
        ruvo::MOMaterial& material = *first->material;
        material.texturing = 1;
        material.textureStage = 1;
        material.litMaterial = 1;
        material.colour = kCloudColour;
    }
}

void UserMenuManager::drawClouds() {
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    ruvo::Renderer* renderer = device.getRenderer();
    if (!clouds || !renderer)
        return;
    renderer->flush();
    renderer->setOrtho2DPixel(device.getWidth(), device.getHeight(), kCloudNear, kCloudFar);
    renderer->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 0);
    clouds->render();
    renderer->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 1);
    renderer->applyCamera();
}

void UserMenuManager::stepCloudsClosing() {
    // What the clouds close over: the map they leave, or the planet menu.
    if (cloudDirection) {
        if (gameScene)
            gameScene->frame();
    } else {
        if (planet)
            planet->update();
        gui->render();
    }
    placeClouds();
    if (cloudsEnded()) {
        playClouds(kOpening);
        state = FRONTEND_STATE_CLOUDS_OPENING;
        if (planet)
            planet->resetView();
        if (cloudsDownSound)
            cloudsDownSound->play();
    }
    drawClouds();
}

void UserMenuManager::stepCloudsOpening() {
    placeClouds();
    cloudTimer = std::clamp(cloudTimer - getFrameSeconds(), 0.0f, kCloudTimerLimit);
    const float k = std::clamp(cloudTimer, 0.0f, 1.0f);
    if (!cloudDirection) {
        if (gameScene)
            gameScene->frame();
        drawClouds();
        if (cloudsEnded())
            state = FRONTEND_STATE_GAME_SCENE;
        return;
    }
    if (planet)
        planet->update();
    gui->render();
    drawClouds();
    if (k == 0.0f) {
        state = FRONTEND_STATE_PLANET_MENU;
        if (planet)
            planet->onEnter();
        destroyGameScene();
        playMenuTheme();
    }
}

} // namespace grv
