// grv::PlanetMenuScreen: the handler of the GUI window "planet_menu", shown over the planet,
// turning clicks into front-end requests and menu commands. This first form offers what the
// front end calls: taking the tutorial arrows away.
#pragma once

#include "gui/menu_handler.h"

#include <cstdint>

namespace grv {

class IMainMenu;

class PlanetMenuScreen : public ruvo::GUI::MenuHandler {
public:
    // owner is the front end; kept, not owned. The front end owns the screen.
    explicit PlanetMenuScreen(IMainMenu* owner);

    void onUpdate(ruvo::GUI::Container* window) override;
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override;
    // The arrows that teach a new player where to click go (Escape leaves the planet menu).
    virtual void hideHelpArrows();

protected:
    IMainMenu* owner;
};

} // namespace grv
