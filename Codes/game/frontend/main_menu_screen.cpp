// The main menu screen.
#include "frontend/main_menu_screen.h"

namespace grv {

MainMenuScreen::MainMenuScreen(IMainMenu* owner_) : owner(owner_) {}

void MainMenuScreen::onUpdate(ruvo::GUI::Container*) {}

void MainMenuScreen::onEvent(ruvo::GUI::Control*, std::int32_t, std::int32_t, std::int32_t,
                             std::int32_t) {}

void MainMenuScreen::showConfirmation(std::int32_t) {}

} // namespace grv
