// grv::SceneMap: the world map the front end opens behind the clouds. A 3-D board of the game
// world ("store/models/map_ground") under one fixed camera, with its waves, trees, sky clouds
// and the location icons the player has unlocked; over it the world-map menu (grv::MapMenu),
// which puts a panel of level buttons over every quest giver's tag and turns clicks into the
// front end's commands. The map itself only draws the board, keeps the panels on their tags
// (rebuilt on a resize) and answers F1 (the developer view, while the marker file exists) and
// Escape (the clouds back to the planet). Main thread.
//
// Construction, loading, the panels and input are in scene_map.cpp; the drawn frame in
// scene_map_render.cpp.
#pragma once

#include "core/timer.h"
#include "core/vector.h"
#include "gameplay/scene_game.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace ruvo {
class MOMaterial;
class MOModel;
class MOTag;
} // namespace ruvo

namespace grv {

class MapMenu;

class SceneMap : public SceneGame {
public:
    static constexpr std::int32_t kSceneId = 28;
    static constexpr std::uint16_t kKeyEscape = 27;
    static constexpr std::int32_t kGiverCount = 9;
    static constexpr std::int32_t kTreeCount = 4;
    // The camera preset, and the fields of view of the load's first set-up and of every frame.
    static constexpr ruvo::Vector3f kPresetPosition{4.444f, -533.354f, 470.971f};
    static constexpr ruvo::Vector3f kPresetTarget{0.0f, -75.478f, -10.134f};
    static constexpr float kLoadFieldOfView = 45.0f;
    static constexpr float kFieldOfView = 41.0f;
    // The camera's height on the two window sizes whose panels would crowd at the preset.
    static constexpr float kCrowdedWindowHeight = 700.0f;

    // owner is the front end (kept, not owned); the menu gets it as its grv::IMainMenu.
    explicit SceneMap(ISceneMessage* owner);
    // The stopwatch, the music stopped, the menu hidden and deleted, the instances, the base.
    ~SceneMap() override;

    void load() override;
    // The status step alone: opening becomes play, leaving becomes exit. frame does not call it.
    void update() override;
    // Camera, renderer set-up, the board, then the menu over it.
    void frame() override;
    // Releases: F1 (the developer view, with the marker file), Escape (back to the planet),
    // then the base's default.
    void onKeyDown(ruvo::KeyEvent key) override;
    void onKeyUp(ruvo::KeyEvent) override {}
    void onResize(std::int32_t width, std::int32_t height) override;
    void onPointerMove(std::int32_t x, std::int32_t y) override;
    void onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void renderOverlay() override {}

    // The board: ground and icons, waves, trees on their tags, the sky clouds.
    void render(bool drawAll);
    // Every giver with levels gets its panel at its tag (nudged by the window size) anew.
    void buildPanels();
    // The renderer's world, view and projection to the menu's container, then the menu drawn.
    void updateMenuTransforms();

    // How far a giver's anchor moves on a window of that size (world units, x and y).
    static ruvo::Vector2f panelNudge(std::int32_t giver, std::int32_t width, std::int32_t height);
    // The tree instance a "tag_planet_tree…" tag shows: its number less one when above 0 (no
    // number reads 0), or -1 when that is no tree (below 0 or past the four).
    static std::int32_t treeIndexOfTag(const std::string& tagName);
    // The ground tags of the givers 0 to 8, in giver order.
    static const char* giverTagName(std::int32_t giver);

    MapMenu& getMenu() { return *menu; }

    std::unique_ptr<MapMenu> menu;
    std::unique_ptr<ruvo::Stopwatch> stopwatch;
    ruvo::MOModel* ground = nullptr; // shared content
    ruvo::MOModel* waves = nullptr;  // shared content
    std::array<std::unique_ptr<ruvo::MOModel>, kTreeCount> trees;
    std::unique_ptr<ruvo::MOModel> skyClouds;
    // Summer, autumn, winter.
    std::array<ruvo::MOMaterial*, 3> treeMaterials{};
    // Null for a tag the ground lacks.
    std::array<ruvo::MOTag*, kGiverCount> giverTags{};
    // Where the camera goes, and where it is.
    ruvo::Vector3f goalPosition = kPresetPosition;
    ruvo::Vector3f goalTarget = kPresetTarget;
    ruvo::Vector3f cameraPosition = kPresetPosition;
    ruvo::Vector3f cameraTarget = kPresetTarget;
    // Seconds of the last render's step.
    float lastStep = 0.0f;

private:
    void loadBoard();
    void showHelpText();
    // The renderer's current world, view and projection to the menu's container.
    void handMatricesToMenu();
};

} // namespace grv
