// grv::MapMenu: the 2-D layer of the world map. The window "map" ("store/gui/game_map.ui") holds
// the window "container", in which every quest giver with levels gets a giver button, a panel
// and a grid of level buttons placed over the giver's spot of the 3-D board (projected through
// the matrices the map scene hands over); beside it lie the buttons "exit" (back to the planet)
// and "farm" (the player's farm), the first-visit help "help-info" and "help-text", and the
// developer view's cut-scene buttons "button-cheat-cutscene-1" to "-18". A hover bubble names
// a level with its best time and medal. Clicks become the front end's menu commands and
// requests. The menu keeps its own GUI manager on the game skin and the map music. Main thread.
#pragma once

#include "gui/menu_handler.h"
#include "sound/sound_bank.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ruvo {
struct Matrix4f;
}

namespace ruvo::GUI {
class Button;
class Container;
class MenuManager;
class Window;
} // namespace ruvo::GUI

namespace grv {

class IMainMenu;
class Hint;
struct LevelRecord;

class MapMenu : public ruvo::GUI::MenuHandler {
public:
    // owner receives the menu's commands and requests; kept, not owned.
    explicit MapMenu(IMainMenu* owner);
    ~MapMenu() override;

    // The skin, the map and confirmation layouts, and the map window shown.
    void load() override;
    // The hover bubble, made the first time.
    void onShow() override;
    void onHide() override {}
    void render() override;
    void onUpdate(ruvo::GUI::Container*) override {}
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override;
    bool onPointerMove(std::int32_t x, std::int32_t y) override;
    bool onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override;
    bool onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onResize(std::int32_t, std::int32_t) override {}

    // "theme1" looped / stopped.
    void playMusic();
    void stopMusic();

    // Every panel, giver button and list out of "container".
    void clearMapPanels();
    // The world, view and projection matrices through which the panels find the screen.
    void setMapTransform1(const ruvo::Matrix4f& m);
    void setMapTransform2(const ruvo::Matrix4f& m);
    void setMapTransform3(const ruvo::Matrix4f& m);
    // The giver's button, panel and level grid at the world point (x, y, z); levels in lid
    // order. An unknown giver or no levels makes nothing.
    void buildMapPanel(std::int32_t giver, float x, float y, float z,
                       const std::vector<LevelRecord*>& levels);
    // The developer view: the cut-scene buttons shown, every level button numbered, enabled
    // and new-looking.
    void showCheatButtons();

    // The NPC icon of a giver's button: 0 for none.
    static std::int32_t giverIcon(std::int32_t giver);

    ruvo::GUI::MenuManager& getMenuManager() { return *menuManager; }
    ruvo::SoundBank& getSounds() { return sounds; }
    Hint* getHoverHint() const { return hoverHint; }
    // The window "map" and the container part of its window "container"; null when missing.
    ruvo::GUI::Window* mapWindow();
    ruvo::GUI::Container* panelContainer();

    static constexpr std::int32_t kGiverCount = 9;
    static constexpr std::int32_t kCheatButtonCount = 18;
    static constexpr std::int32_t kCellPixels = 50;

private:
    // Shows the bubble beside the pointer, flipped away from the right and bottom edges.
    void placeHint(std::int32_t x, std::int32_t y);
    void showLevelHint(std::int32_t index);
    void clickLevel(std::int32_t index);

    IMainMenu* owner; // not owned
    std::unique_ptr<ruvo::GUI::MenuManager> menuManager;
    ruvo::SoundBank sounds;
    Hint* hoverHint = nullptr; // the map window's
};

} // namespace grv
