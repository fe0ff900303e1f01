// grv::SceneGame: the base of the 3-D game scenes (the farm level, the story hub, the world map).
// It is a grv::GameController, so every scene carries the game-status stack, and it owns the
// scene's camera, lights, location model, named particle emitters and sound bank. It fixes the
// order of one frame (update; then, unless the scene is still opening, camera, lights, fog, sky
// box, world, overlay, the ground point under the pointer), the default input (F1 fog switch,
// wheel zoom steps, pointer position), the camera's zoom between two presets with its drift
// towards where the pointer rests, and the ray tests of pick spheres.
//
// Construction and loading, input and picking are in scene_game.cpp; the drawn frame in
// scene_game_render.cpp; the camera's zoom and drift in scene_game_camera.cpp.
#pragma once

#include "core/device_manager.h"
#include "core/rect.h"
#include "core/vector.h"
#include "gameplay/game_controller.h"
#include "sound/sound_bank.h"
#include "world/pick_shape.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace ruvo {
class Camera;
class Lights;
class MOEmitter;
class MOModel;
class Texture;
} // namespace ruvo

namespace grv {

class ISceneMessage;

// The render switches of a scene (renderSwitches): the base reads fog, sky and 3-D; the world
// passes read the others (4 is read by nobody).
enum RenderSwitch : std::int32_t {
    RENDER_FOG = 0,
    RENDER_BUILDINGS = 1,
    RENDER_ITEMS = 2,
    RENDER_CREATURES = 3,
    RENDER_SPARE = 4,
    RENDER_LOCATION = 5,
    RENDER_SKY = 6,
    RENDER_TREES = 7,
    RENDER_VANE = 8,
    RENDER_3D = 9,
    RENDER_SWITCH_COUNT = 10,
};

class SceneGame : public GameController {
public:
    // The drawn frame's constants.
    static constexpr std::uint32_t kClearColour = 0xff00a2e8;
    static constexpr std::uint32_t kFogColour = 0xff00b4f0;
    static constexpr float kFogStart = 1300.0f;
    static constexpr float kFogEnd = 5700.0f;
    // The location whose sky box has a front face.
    static constexpr std::int32_t kClosedSkyLocation = 20;
    static constexpr std::int32_t kKeyF1 = 112;
    // The drift: how far the camera target may move off its home, after how long a steady
    // pointer direction, and from how far away.
    static constexpr float kDriftLimit = 25.0f;
    static constexpr float kDriftHoldSeconds = 3.0f;
    static constexpr float kDriftMinimumDistance = 100.0f;

    // sceneMessage is the front end; it is kept, not owned.
    explicit SceneGame(ISceneMessage* sceneMessage);
    SceneGame(const SceneGame&) = delete;
    SceneGame& operator=(const SceneGame&) = delete;

    // Deletes the emitters, then the location model, the camera and the lights; the renderer
    // is left with no camera and no lights.
    ~SceneGame() override;
    // The camera for the window's size and the light "base".
    virtual void load();
    virtual void update();
    // update; then, unless the status is GAME_STATUS_TO_OPEN, the drawn frame and postRender.
    virtual void frame();
    // The front end hands key releases to the first key operation, presses to the second.
    virtual void onKeyDown(ruvo::KeyEvent key);
    virtual void onKeyUp(ruvo::KeyEvent key);
    virtual void onResize(std::int32_t width, std::int32_t height);
    virtual void onPointerMove(std::int32_t x, std::int32_t y);
    // Buttons 4 (wheel forward) and 5 (wheel back) step the zoom.
    virtual void onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button);
    virtual void onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button);
    virtual void onDeactivate();
    virtual void onActivate();
    // drawLocation: the location model, and every entity's refresh flag; groundPass: the
    // ground decals. The frame passes true for both.
    virtual void renderWorld(bool drawLocation, bool groundPass);
    virtual void idleHook();
    // After the world pass, before the ground point (the level picks here).
    virtual void renderOverlay();
    // After the frame is drawn.
    virtual void postRender();
    // The zoom between the presets and the drift; with cameraLocked only the viewport follows
    // the window.
    virtual void updateCamera();

    // Nothing before load. Puts the camera at position looking at target with the field of
    // view given, makes target the home of the drift and starts the zoom at a quarter.
    void setCamera(float positionX, float positionY, float positionZ, float targetX, float targetY,
                   float targetZ, float fieldOfView);

    // The shape's centre through the renderer's current world matrix, with the perspective
    // divide; (0, 0, 0) when w is 0 or there is no renderer.
    static ruvo::Vector3f transformPickCentre(const PickShape& shape);
    // The distance along a unit direction from origin to the shape's sphere: the nearer root
    // when both lie ahead, else the farther one; 0 when the ray misses. Callers count only a
    // result above 0 as a hit.
    static float intersectPickSphere(const ruvo::Vector3f& direction, const ruvo::Vector3f& origin,
                                     const PickShape& shape);

    // Queues a front-end request when the scene's front end takes requests (the front end is
    // both interfaces); anything else gets none, with a warning.
    void requestFrontEnd(std::int32_t request);

    // Puts the field, the view and the switches back to what construction gives them (a level
    // restarting in place); the location, the front end, the pointer's place and the owned
    // objects stay.
    void resetSceneBase();

    ruvo::Rect fieldRect;
    float cellWidth = 100.0f;
    float cellHeight = 100.0f;
    // The point of the ground plane (z = 0) under the pointer, found by every drawn frame.
    ruvo::Vector3f pointerGround;
    std::array<ruvo::Vector3f, 4> subclassPoints{};
    ruvo::MOModel* locationModel = nullptr;           // owned
    ruvo::Texture* skyTexture = nullptr;              // a cube map; shared content, not owned
    ruvo::Camera* camera = nullptr;                   // owned
    ruvo::Lights* lights = nullptr;                   // owned
    std::map<std::string, ruvo::MOEmitter*> emitters; // owned
    ruvo::SoundBank sounds;
    ruvo::Vector3f offset;
    std::array<std::array<double, 16>, 2> subclassMatrices{};
    ruvo::Vector3f viewTarget;
    ruvo::Vector3f homeTarget;
    float angleOffset = 0.0f;
    std::int32_t pointerX = 0;
    std::int32_t pointerY = 0;
    bool driftEnabled = true;
    float zoomRatio = 1.0f;
    bool cameraLocked = false;
    float directionHold = 0.0f; // seconds since the pointer direction last turned
    float wheelStamp = 0.0f;    // milliseconds; nothing moves it after construction
    std::int32_t zoomLevel = 4;
    float idleTime = 0.0f;  // game-time milliseconds since the last input
    float zoomBlend = 0.0f; // 0 the far preset, 1 the near one
    float zoomRamp = 0.0f;
    std::int32_t zoomDirection = 1; // 1 towards the near preset, 0 towards the far one
    ruvo::Vector3f lastDirection;
    ruvo::Vector3f nearPosition;
    ruvo::Vector3f nearTarget;
    ruvo::Vector3f farPosition;
    ruvo::Vector3f farTarget;
    ruvo::Vector3f drift; // added to the camera target; x and y within ±kDriftLimit
    ISceneMessage* sceneMessage;
    std::array<bool, RENDER_SWITCH_COUNT> renderSwitches;
    std::int32_t location = 0;
    std::int32_t subclassValue = 0;
    // Set while a cut-scene frame runs.
    bool inCutscene = false;

private:
    void drawFrame();
    void drawSkyBox();
    void findPointerGround();
    void stepDrift(float seconds);
};

} // namespace grv
