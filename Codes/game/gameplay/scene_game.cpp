// The 3-D scene base: construction, loading and destruction, setting the camera, the default
// input, the pick-sphere ray tests and the scene's front-end requests.
#include "gameplay/scene_game.h"

#include "core/logger.h"
#include "core/matrix.h"
#include "core/timer.h"
#include "frontend/scene_message.h"
#include "frontend/screen_manager.h"
#include "graphics/camera.h"
#include "graphics/lights.h"
#include "graphics/renderer.h"
#include "resource/mo_emitter.h"
#include "resource/mo_mesh.h"

#include <algorithm>
#include <cmath>

namespace grv {

namespace {

constexpr float kNearPlane = 10.0f;
constexpr float kFarPlane = 10000.0f;
// On the viewing side, 600 back along y and 700 above the ground plane z = 0. The line of sight to
// the origin, (0, 600, -700), is not parallel to kUp, so the view has a defined orientation.
constexpr ruvo::Vector3f kLoadPosition{0.0f, -600.0f, 700.0f};
constexpr ruvo::Vector3f kUp{0.0f, 1.0f, 0.0f};
// Wheel notches closer together than this are taken as one; in practice every notch counts.
constexpr float kWheelPause = 200.0f;
// A quarter of the ratio per level: level 4, the highest, gives exactly 1.
constexpr float kZoomStep = 0.25f;
constexpr std::int32_t kZoomLevels = 4;

// Can be null, so callers test the result before use.
ruvo::Renderer* renderer() {
    return ruvo::DeviceManager::getInstance().getRenderer();
}

} // namespace

// sceneMessage may be null, as it is for a script's bare level. The reset is also what first fills
// renderSwitches, which has no initialiser of its own. Camera and lights stay null until load.
SceneGame::SceneGame(ISceneMessage* sceneMessage_) : sceneMessage(sceneMessage_) {
    resetSceneBase();
}

void SceneGame::resetSceneBase() {
    // The field is 1200 wide and 1000 high, so cells of 100 by 100 divide it into 12 columns and
    // 10 rows.
    fieldRect.left = -600.0f;
    fieldRect.bottom = -590.0f;
    fieldRect.right = 600.0f;
    fieldRect.top = 410.0f;
    cellWidth = 100.0f;
    cellHeight = 100.0f;
    pointerGround = {};
    subclassPoints = {};
    // Shared content, so dropping the pointer frees nothing here.
    skyTexture = nullptr;
    offset = {};
    for (auto& matrix : subclassMatrices) {
        matrix.fill(0.0);
        // Elements 0, 5, 10 and 15 are the diagonal, which makes each matrix an identity.
        matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1.0;
    }
    viewTarget = {};
    homeTarget = {};
    angleOffset = 0.0f;
    zoomRatio = 1.0f;
    cameraLocked = false;
    inCutscene = false;
    directionHold = 0.0f;
    wheelStamp = 0.0f;
    // Level 4 matches the ratio of 1 above. With the blend and ramp at 0 and the direction at 1,
    // updateCamera eases from the far preset to the near one.
    zoomLevel = 4;
    idleTime = 0.0f;
    zoomBlend = 0.0f;
    zoomRamp = 0.0f;
    zoomDirection = 1;
    lastDirection = {};
    nearPosition = {};
    nearTarget = {};
    farPosition = {};
    farTarget = {};
    drift = {};
    renderSwitches.fill(true);
    subclassValue = 0;
}

SceneGame::~SceneGame() {
    // The emitters follow tags of the location model: they go first.
    for (auto& entry : emitters)
        delete entry.second;
    // SceneGamePlay's destructor has already deleted and cleared these by the time this one runs.
    // Emptying the map and nulling the pointers there and here keeps anything from being deleted
    // twice.
    emitters.clear();
    delete locationModel;
    locationModel = nullptr;
    // The renderer lets go of this scene's camera and lights only: a scene that never showed
    // (a script's bare level) leaves the scene being shown its own.
    if (ruvo::Renderer* r = renderer()) {
        // Compared before the deletes below, while the pointer still identifies a live camera;
        // otherwise the renderer would keep a dangling one.
        if (r->currentCamera == camera)
            r->setCamera(nullptr);
        if (r->currentLights == lights)
            r->setLights(nullptr);
    }
    delete camera;
    camera = nullptr;
    delete lights;
    lights = nullptr;
}

void SceneGame::load() {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    // A second load starts over rather than leaking the first camera and lights.
    delete camera;
    camera = new ruvo::Camera(static_cast<std::uint32_t>(device.getWidth()),
                              static_cast<std::uint32_t>(device.getHeight()));
    camera->setNear(kNearPlane);
    camera->setFar(kFarPlane);
    camera->setPosition(kLoadPosition);
    camera->setTarget({});
    camera->setUp(kUp);
    // Both follow the camera's target at the origin; stepDrift measures how far the target has
    // strayed from homeTarget.
    viewTarget = {};
    homeTarget = {};
    delete lights;
    lights = new ruvo::Lights();
    lights->AddLight("base", ruvo::Light(0.0f, 0.0f, 10.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                         1.0f, 1.0f, 1.0f));
    drift = {};
}

void SceneGame::update() {}

// While cameraLocked is false, the base updateCamera replaces this position and target with the
// blend of the far and near presets, so the pose lasts only under the lock or when the presets
// agree with it.
void SceneGame::setCamera(float positionX, float positionY, float positionZ, float targetX,
                          float targetY, float targetZ, float fieldOfView) {
    if (!camera)
        return;
    const ruvo::Vector3f target{targetX, targetY, targetZ};
    camera->setPosition({positionX, positionY, positionZ});
    camera->setTarget(target);
    viewTarget = target;
    homeTarget = target;
    camera->setFov(fieldOfView);
    // An old drift would be added to the new target on the next unlocked update.
    drift = {};
    // A full ramp with blend and ratio equal leaves nothing to ease, so the zoom rests at 0.25.
    // Level 2 is where a backward notch from level 0 also ends, so the next backward notch goes to
    // 0.75.
    zoomRamp = 1.0f;
    zoomDirection = 1;
    zoomBlend = 0.25f;
    zoomRatio = 0.25f;
    zoomLevel = 2;
}

// --- Input ------------------------------------------------------------------------------------

void SceneGame::onKeyDown(ruvo::KeyEvent key) {
    idleTime = 0.0f;
    // Flips on each call. The front end passes key releases here, so one press of F1 changes the
    // fog once.
    if (key.key == kKeyF1)
        renderSwitches[RENDER_FOG] = !renderSwitches[RENDER_FOG];
}

void SceneGame::onKeyUp(ruvo::KeyEvent) {
    idleTime = 0.0f;
}

void SceneGame::onResize(std::int32_t, std::int32_t) {}

void SceneGame::onPointerMove(std::int32_t x, std::int32_t y) {
    pointerX = x;
    pointerY = y;
    idleTime = 0.0f;
}

void SceneGame::onPointerUp(std::int32_t, std::int32_t, std::int32_t button) {
    if (button == ruvo::BUTTON_WHEEL_BACK || button == ruvo::BUTTON_WHEEL_FORWARD) {
        // A notch moves the level by two and the ratio to the level between: 0, 0.25, 0.75, 1.
        const std::int32_t step = button == ruvo::BUTTON_WHEEL_BACK ? 1 : -1;
        const float sinceStart = static_cast<float>(ruvo::Timer::getInstance().now());
        if (sinceStart - wheelStamp > kWheelPause)
            zoomLevel = std::clamp(zoomLevel + step, 0, kZoomLevels);
        // From level 2, a backward notch steps to 3, takes the ratio 0.75 there and ends at 4; the
        // next is clamped at 4 and gives 1. Forward from 4 passes 3 (0.75), then 1 (0.25), then
        // stays at 0.
        zoomRatio = std::clamp(static_cast<float>(zoomLevel) * kZoomStep, 0.0f, 1.0f);
        zoomLevel = std::clamp(zoomLevel + step, 0, kZoomLevels);
        zoomDirection = button == ruvo::BUTTON_WHEEL_BACK ? 1 : 0;
        // Restarts the easing: updateCamera raises the ramp by 0.5 a second, so it is full after
        // two seconds.
        zoomRamp = 0.0f;
    }
    idleTime = 0.0f;
}

void SceneGame::onPointerDown(std::int32_t, std::int32_t, std::int32_t) {
    idleTime = 0.0f;
}

void SceneGame::onDeactivate() {}
void SceneGame::onActivate() {}
void SceneGame::renderWorld(bool, bool) {}
void SceneGame::idleHook() {}
void SceneGame::renderOverlay() {}
void SceneGame::postRender() {}

// --- Picking ----------------------------------------------------------------------------------

ruvo::Vector3f SceneGame::transformPickCentre(const PickShape& shape) {
    ruvo::Renderer* r = renderer();
    if (!r)
        return {};
    ruvo::Matrix4f world;
    // Reads whatever world matrix is set at the moment of the call, so the shape's own transform
    // must be in place before a pick test.
    r->getMatrix(ruvo::MATRIX_WORLD, world.m);
    const float* m = world.m;
    const float x = shape.x, y = shape.y, z = shape.z;
    // Row-vector convention: the translation is in m[12] to m[14] and w comes from the fourth
    // column. An affine matrix gives w = 1 and the divide changes nothing.
    const float w = x * m[3] + y * m[7] + z * m[11] + m[15];
    if (w == 0.0f)
        return {};
    return {(x * m[0] + y * m[4] + z * m[8] + m[12]) / w,
            (x * m[1] + y * m[5] + z * m[9] + m[13]) / w,
            (x * m[2] + y * m[6] + z * m[10] + m[14]) / w};
}

// Solves t * t + b * t + k = 0, which has no leading coefficient because direction is taken to be
// of unit length; any other length gives wrong distances. The radius is used as it stands, without
// the world matrix's scale.
float SceneGame::intersectPickSphere(const ruvo::Vector3f& direction, const ruvo::Vector3f& origin,
                                     const PickShape& shape) {
    const ruvo::Vector3f d = origin - transformPickCentre(shape);
    const float b = 2.0f * ruvo::Vector3f::dot(direction, d);
    const float k = ruvo::Vector3f::dot(d, d) - shape.radius * shape.radius;
    const float discriminant = b * b - 4.0f * k;
    if (discriminant < 0.0f)
        return 0.0f;
    const float root = std::sqrt(discriminant);
    const float t1 = (-b - root) / 2.0f;
    const float t2 = (root - b) / 2.0f;
    // With radius 2 and the centre 10 ahead, b = -20 and k = 96, so the roots are 8 and 12 and the
    // result is 8. With the centre 1 ahead the origin is inside: roots -1 and 3, result 3. A
    // sphere wholly behind gives a negative result, which callers must not count as a hit.
    return t1 > 0.0f && t2 > t1 ? t1 : t2;
}

// --- The front end ----------------------------------------------------------------------------

void SceneGame::requestFrontEnd(std::int32_t request) {
    // The front end is both a scene's message sink and the screen manager.
    auto* screens = dynamic_cast<IScreenManager*>(sceneMessage);
    // The cast also yields null when sceneMessage itself is null, so a script's bare level ends up
    // here too.
    if (!screens) {
        ruvo::Logger::getInstance().warning(
            "SceneGame::requestFrontEnd() The scene's front end takes no requests; request %d "
            "dropped\n",
            request);
        return;
    }
    screens->setRequest(request);
}

} // namespace grv
