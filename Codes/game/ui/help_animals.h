// grv::HelpAnimals: the animal encyclopedia, a popup shown inside an owner's GUI manager (the front
// end, the in-game menu, the player-farm hub). This first form keeps whether it is shown.
#pragma once

#include "gui/menu_handler.h"

#include <cstdint>

namespace ruvo::GUI {
class MenuManager;
}

namespace grv {

class IHelpAnimalsController;

class HelpAnimals : public ruvo::GUI::MenuHandler {
public:
    // owner hears of the closing; manager holds the screen's window. Both kept, not owned.
    HelpAnimals(IHelpAnimalsController* owner, ruvo::GUI::MenuManager* manager);

    void onUpdate(ruvo::GUI::Container* window) override;
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override;
    // Opens or closes the popup.
    virtual void show(bool open);
    bool isShown() const { return shown; }

protected:
    IHelpAnimalsController* owner;
    ruvo::GUI::MenuManager* menuManager;
    bool shown = false;
};

} // namespace grv
