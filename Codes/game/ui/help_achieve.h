// grv::HelpAchieve: the achievements gallery, a popup with a grid of the 34 achievements (earned
// ones with their icon, the others greyed) and a detail area for the selected one. It works
// inside an owner's GUI manager (the front end, the in-game menu, the player-farm hub) or, given
// none, with one of its own on the game skin. The grid is rebuilt at load and at every opening,
// so achievements earned since show.
#pragma once

#include "gui/menu_handler.h"

#include <cstdint>

namespace ruvo::GUI {
class Control;
class MenuManager;
} // namespace ruvo::GUI

namespace grv {

class IHelpAchieveController;

class HelpAchieve : public ruvo::GUI::MenuHandler {
public:
    // owner hears of the closing and may be null; manager holds the screen's window, kept and
    // not owned, or null for one made (and deleted) here.
    HelpAchieve(IHelpAchieveController* owner, ruvo::GUI::MenuManager* manager);
    ~HelpAchieve() override;
    HelpAchieve(const HelpAchieve&) = delete;
    HelpAchieve& operator=(const HelpAchieve&) = delete;

    void render() override;
    void load() override;
    void onUpdate(ruvo::GUI::Container* window) override;
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override;
    bool onPointerMove(std::int32_t x, std::int32_t y) override;
    bool onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override;
    bool onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override;

    // Opening rebuilds the grid and selects achievement 0.
    virtual void show(bool open);
    bool isShown() const { return shown; }

    // The grid emptied and made again from the profile's earned flags.
    void buildList();
    // Achievement n (0..33) into the detail area, its button checked and the last one's not.
    void select(std::int32_t n);

    ruvo::GUI::MenuManager* getMenuManager() const { return menuManager; }
    std::int32_t getSelectedAchievement() const { return selectedAchievement; }

protected:
    // The popup "achieve-windows"; null when the layout lacks it.
    ruvo::GUI::Control* popup() const;
    // A control of the popup "achieve-windows"; null when the layout lacks it.
    ruvo::GUI::Control* findInPopup(const char* name) const;
    void close();

    IHelpAchieveController* owner;
    bool shown = false;
    ruvo::GUI::MenuManager* menuManager;
    bool ownsManager = false;
    std::int32_t selectedAchievement = 0;
};

} // namespace grv
