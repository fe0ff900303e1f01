// grv::ScenePlanet: the 3-D planet behind the main menu and the planet menu, made once with the
// front end and kept for its whole life. The player turns the planet by dragging it (with fling
// inertia and, after ten idle seconds, a slow automatic spin), steps the camera distance with
// the wheel and clicks the four location icons on its surface: a click on an unlocked icon
// turns the planet to that location's preset for up to ten seconds while the camera closes in,
// then sends the front end the menu command that opens the location. Around it: a sky box, an
// atmosphere halo, fog, water, stones, trees of three seasons, grass, hares and squirrels on
// scripted paths, birds, a satellite with its sound, a UFO, clouds and the player's figure.
// The first planet menu after the last level shows a two-page hint in the character dialog.
//
// The current rotation is the world matrix of the body and everything standing on it (and of
// the sky box), so the presets, the decorations' far-side test and the icon picking all read
// the same orientation. The camera looks from +z towards the origin.
//
// Files: scene_planet.cpp (content, load, view reset, entering, the hint, commands),
// scene_planet_render.cpp (the frame and its drawing steps, critters, UFO, satellite),
// scene_planet_input.cpp (pointer, rotation, zoom, fly-to, picking). Main thread only.
#pragma once

#include "core/geometry.h"
#include "core/matrix.h"
#include "core/quaternion.h"
#include "core/vector.h"
#include "frontend/game_scene.h"
#include "resource/mo_mesh.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ruvo {
class Camera;
class Clouds;
class Lights;
class MOAnimation;
class MOMaterial;
class MOModel;
class SoundBank;
class Texture;
} // namespace ruvo

namespace grv {

class CutsceneMenu;
class ISceneMessage;

// One decoration of the planet body: a copy of its tag, the kind (0 summer, 1 autumn, 2 winter
// tree, 3 grass) and the model variant 0 to 3.
struct PlanetDecoration {
    ruvo::MOTag tag;
    std::int32_t kind = 0;
    std::int32_t variant = 0;
};

class ScenePlanet : public IGameScene {
public:
    static constexpr float kDefaultDistance = 1900.0f;
    static constexpr float kNearDistance = 600.0f;
    static constexpr float kFlyDuration = 10000.0f; // ms
    static constexpr float kIdleLimit = 10000.0f;   // ms
    static constexpr float kWheelInterval = 200.0f; // ms
    static constexpr float kSpinLimit = 0.03f;
    static constexpr float kPickRadius = 100.0f;
    static constexpr std::int32_t kIconCount = 4;
    static constexpr std::int32_t kCloudCount = 32;
    static constexpr std::int32_t kHelpFlag = 41;
    static constexpr std::int32_t kLastLevelLid = 90;
    static constexpr std::uint16_t kKeyEscape = 27;

    enum DecorationKind : std::int32_t {
        DECORATION_SUMMER = 0,
        DECORATION_AUTUMN = 1,
        DECORATION_WINTER = 2,
        DECORATION_GRASS = 3,
    };

    // A pick sphere of an icon on the body (model space).
    struct IconSphere {
        float radius = kPickRadius;
        ruvo::Vector3f position;
        std::int32_t id = 0;
    };

    // owner is the front end (kept, not owned). Loads every model, animation and sound of the
    // scene, fills the icon spheres, pre-rolls the trees and grass and loads the hint dialog.
    explicit ScenePlanet(ISceneMessage* owner);
    ~ScenePlanet() override;
    ScenePlanet(const ScenePlanet&) = delete;
    ScenePlanet& operator=(const ScenePlanet&) = delete;

    void onPointerMove(std::int32_t x, std::int32_t y) override;
    void onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override;

    // Camera, clouds, sky box, presets, view reset and decorations.
    void load() override;
    // The whole frame: animation, drawing, rotation and picking.
    void update() override;
    void resetView() override;
    // Figure path, inertia cap and the intro hint.
    void onEnter() override;
    // Escape closes the intro hint.
    void onKeyReleased(std::uint16_t key, std::int32_t modifier, std::uint16_t character) override;
    // Command 1 toggles the unfolded map.
    void onCommand(std::int32_t command, std::int32_t argument) override;
    // True while the intro hint is shown.
    bool isBusy() override;

    // The icon under the pointer (0 none).
    std::int32_t pickIcon();
    void drawSkybox();
    void highlightIcons();
    // Only when the cloud list is empty.
    void createClouds();
    void updateRotation();
    void updateZoom();
    // Type 0 grand farm, 1 town, 2 player farm, 3 village.
    void startFlyToLocation(std::int32_t type);
    void toggleMapUnfold();
    void drawShadow(const ruvo::Matrix4f& matrix, float size);

    // The fly-to type and command of an icon id 1 to 4, -1 for others.
    static std::int32_t typeOfIcon(std::int32_t id);
    static std::int32_t commandOfType(std::int32_t type);
    // Whether the icon id's location is unlocked in the profile.
    static bool isIconUnlocked(std::int32_t id);
    // The preset orientation of a fly-to type 0 to 3.
    static ruvo::Quaternionf presetOf(std::int32_t type);
    // The figure-path tag of a level id; null keeps the tag chosen before.
    static const char* figureTagOfLevel(std::int32_t lid);

    // --- Read by the front end's tests and by its neighbours ---------------------------------
    ruvo::Camera* getCamera() const { return camera.get(); }
    const ruvo::Matrix4f& getRotation() const { return currentRotation; }
    std::int32_t getHoveredIcon() const { return hoveredIcon; }
    std::int32_t getZoomStep() const { return zoomStep; }
    float getTargetDistance() const { return targetDistance; }
    bool isFlying() const { return flyActive; }
    std::int32_t getHintState() const { return hintState; }
    bool isDragging() const { return dragging; }
    float getInertia() const { return inertia; }
    float getSpinSpeed() const { return spinSpeed; }
    bool isMapUnfolded() const { return mapUnfolded; }
    CutsceneMenu* getHintDialog() const { return hint.get(); }
    const std::vector<IconSphere>& getIconSpheres() const { return icons; }
    const std::vector<std::unique_ptr<PlanetDecoration>>& getDecorations() const {
        return decorations;
    }
    ruvo::Clouds* getClouds() const { return clouds.get(); }
    const char* getFigureTag() const { return figureTag; }

protected:
    // The device's answer; tests without a window give their own.
    virtual bool isCursorInWindow() const;

    // Drawing steps of the frame (scene_planet_render.cpp).
    void drawHalo();
    void drawBody();
    void drawDecorations();
    void drawBirds();
    void drawCritters();
    void drawUfo();
    void drawSatellite();
    void stepSatelliteSound();
    void drawFigure();
    void drawClouds();
    void stepFlyTo(float deltaMs);
    void setRotation(const ruvo::Quaternionf& q);
    void closeHint();
    // The dialog's next button: the second page, then closed.
    void stepHint();

    ISceneMessage* owner;

    // Shared content (the content manager's) and own instances.
    ruvo::MOModel* planet = nullptr;
    ruvo::MOModel* mapModel = nullptr;
    ruvo::MOModel* water = nullptr;
    ruvo::MOModel* stones = nullptr;
    std::array<std::unique_ptr<ruvo::MOModel>, 4> trees;
    std::array<std::unique_ptr<ruvo::MOModel>, 4> grass;
    ruvo::MOModel* hare = nullptr;
    ruvo::MOModel* squirrel = nullptr;
    std::array<ruvo::MOModel*, 3> critterPaths{};
    ruvo::MOModel* ufoPath = nullptr;
    std::unique_ptr<ruvo::MOModel> ufo;
    std::unique_ptr<ruvo::MOModel> ufoLight;
    ruvo::MOModel* satellite = nullptr;
    ruvo::MOModel* satellitePath = nullptr;
    std::unique_ptr<ruvo::MOModel> bird;
    ruvo::MOModel* birdPath = nullptr;
    std::unique_ptr<ruvo::MOModel> figurePath;
    ruvo::MOModel* figure = nullptr;
    std::array<ruvo::MOMaterial*, 3> treeMaterials{};
    ruvo::Texture* atmosphere = nullptr;
    ruvo::Texture* shadow = nullptr;
    ruvo::Texture* skybox = nullptr;
    std::unique_ptr<ruvo::SoundBank> sounds;
    std::unique_ptr<ruvo::Lights> lights;
    std::unique_ptr<ruvo::Arcball> arcball;
    std::unique_ptr<ruvo::Camera> camera;
    std::unique_ptr<CutsceneMenu> hint;
    std::vector<std::unique_ptr<PlanetDecoration>> decorations;
    std::vector<IconSphere> icons;
    std::unique_ptr<ruvo::Clouds> clouds;

    // Rotation.
    ruvo::Matrix4f currentRotation;
    ruvo::Matrix4f previousRotation;
    ruvo::Matrix3f baseRotation;
    ruvo::Matrix3f workRotation;
    ruvo::Quaternionf dragRotation;
    ruvo::Quaternionf spinRotation = ruvo::Quaternionf::zero();
    float inertia = 0.005f;
    float spinSpeed = 0.0f;
    float spinTime = 0.0f;

    // Pointer.
    ruvo::Vector2f pressPoint;
    ruvo::Vector2f dragStart;
    ruvo::Vector2f lastDragPoint;
    ruvo::Vector2f dragPoint;
    ruvo::Vector2f pointer;
    bool buttonHeld = false;
    bool dragging = false;
    std::uint32_t lastMoveTick = 0;

    // Idle counters (ms).
    float menuIdle = 0.0f;
    float rotationIdle = 100000.0f;

    // Zoom.
    std::int32_t zoomStep = 3;
    float targetDistance = kDefaultDistance;
    float zoomSpeed = 10.0f;
    float lastWheelTime = -1000.0f;

    // Fly-to.
    bool flyActive = false;
    float flyStart = 0.0f;
    float flyTime = 0.0f;
    float flyDuration = kFlyDuration;
    ruvo::Quaternionf flyTarget;
    std::int32_t flyType = 0;
    std::array<ruvo::Quaternionf, 4> presets{};

    std::int32_t hoveredIcon = 0;
    float dt = 0.0f;
    float totalTime = 0.0f;
    bool mapUnfolded = false;
    float satelliteCountdown = 10.0f;
    std::int32_t ufoPathIndex = 1;
    std::int32_t ufoLightStep = 0;
    const char* figureTag = nullptr;
    std::int32_t hintState = 0;

    // Feature switches, refreshed every frame.
    bool treesOn = true;
    bool grassOn = true;
    bool stonesOn = true;
    bool cloudsOn = true;
};

} // namespace grv
