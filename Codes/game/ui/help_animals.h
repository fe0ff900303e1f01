// grv::HelpAnimals: the animal encyclopedia, a popup listing the animals the player has met five
// at a time, each button showing a live 3-D preview of its animal drawn into a texture, and the
// selected animal large with its heading, its text and the bonus product it gives. It works
// inside an owner's GUI manager (the front end, the in-game menu, the player-farm hub) or, given
// none, with one of its own on the game skin.
//
// The previews are render targets sized by the window width (a power of two). When one cannot
// be made, no model is loaded and the creatures' large icons stand in for the pictures. All ten
// previews are redrawn for a few frames after loading, opening, a resize or a device reset that
// emptied them; otherwise only the selected animal is drawn each frame, also while the popup is
// hidden, as long as the manager draws the screen's window.
#pragma once

#include "gui/menu_handler.h"

#include <array>
#include <cstdint>

namespace ruvo {
class MOModel;
class Texture;
namespace GUI {
class Control;
class MenuManager;
} // namespace GUI
} // namespace ruvo

namespace grv {

class IHelpAnimalsController;

class HelpAnimals : public ruvo::GUI::MenuHandler {
public:
    static constexpr std::int32_t kAnimalCount = 10;
    // The ten animals, then the mole's ground, helmet and bucket.
    static constexpr std::int32_t kModelCount = 13;
    static constexpr std::int32_t kPageSize = 5;

    // owner hears of the closing and may be null; manager holds the screen's window, kept and
    // not owned, or null for one made (and deleted) here. Makes the previews and the models.
    HelpAnimals(IHelpAnimalsController* owner, ruvo::GUI::MenuManager* manager);
    ~HelpAnimals() override;
    HelpAnimals(const HelpAnimals&) = delete;
    HelpAnimals& operator=(const HelpAnimals&) = delete;

    void onShow() override;
    void onHide() override {}
    void render() override;
    void load() override;
    void onUpdate(ruvo::GUI::Container* window) override;
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override;
    bool onPointerMove(std::int32_t x, std::int32_t y) override;
    bool onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override;
    bool onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onResize(std::int32_t width, std::int32_t height) override;

    // Opening rebuilds the page and selects the chicken.
    virtual void show(bool open);
    bool isShown() const { return shown; }

    // The animal of that id shown large and its button checked; an id outside the table only
    // unchecks the buttons.
    void select(std::int32_t id);
    // The five buttons from the animals available to the profile, pageStart of them skipped.
    void buildPage();

    ruvo::GUI::MenuManager* getMenuManager() const { return menuManager; }
    std::int32_t getSelectedAnimal() const { return selectedAnimal; }
    std::int32_t getPageStart() const { return pageStart; }
    std::int32_t getRedrawFrames() const { return redrawFrames; }
    bool hasRenderFailed() const { return renderFailed; }
    // The preview of the animal at position i of the display order; null when not made.
    ruvo::Texture* getPreview(std::int32_t i) const;
    ruvo::MOModel* getModel(std::int32_t i) const;
    // The display order's ids: 1 to 7, then the three moles 9 to 11.
    static std::int32_t animalIdAt(std::int32_t position);

protected:
    ruvo::GUI::Control* findInPopup(const char* name) const;
    void close();
    // The animal's position in the display order, or -1.
    std::int32_t positionOf(std::int32_t id) const;
    bool isAvailable(std::int32_t position) const;
    // The preview's picture, or the creature's large icon when previews could not be made.
    ruvo::Texture* pictureOf(std::int32_t position) const;
    void renderPreview(std::int32_t id);
    void makeModels();

    std::array<std::int32_t, kAnimalCount> animalIds{};
    std::int32_t pageStart = 0;
    std::array<ruvo::Texture*, kAnimalCount> previews{}; // owned
    // The three moles are owned; the others stay the content manager's.
    std::array<ruvo::MOModel*, kModelCount> models{};
    std::int32_t selectedAnimal = 0;
    bool renderFailed = false;
    bool shown = false;
    IHelpAnimalsController* owner;
    ruvo::GUI::MenuManager* menuManager;
    bool ownsManager = false;
    std::int32_t redrawFrames = 0;
};

} // namespace grv
