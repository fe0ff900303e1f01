// The planet menu screen.
#include "frontend/planet_menu_screen.h"

namespace grv {

PlanetMenuScreen::PlanetMenuScreen(IMainMenu* owner_) : owner(owner_) {}

void PlanetMenuScreen::onUpdate(ruvo::GUI::Container*) {}

void PlanetMenuScreen::onEvent(ruvo::GUI::Control*, std::int32_t, std::int32_t, std::int32_t,
                               std::int32_t) {}

void PlanetMenuScreen::hideHelpArrows() {}

} // namespace grv
