// grv::MainMenuScreen: the handler of the GUI window "main_menu", with the player profiles and
// their confirmations. It reaches the front end only through the grv::IMainMenu it is given.
// This first form offers what the front end calls: the window's showing and a confirmation.
#pragma once

#include "gui/menu_handler.h"

#include <cstdint>

namespace grv {

class IMainMenu;

class MainMenuScreen : public ruvo::GUI::MenuHandler {
public:
    // owner is the front end; kept, not owned. The front end owns the screen.
    explicit MainMenuScreen(IMainMenu* owner);

    void onUpdate(ruvo::GUI::Container* window) override;
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override;
    // A confirmation of that kind (8: the profile could not be read).
    virtual void showConfirmation(std::int32_t kind);

protected:
    IMainMenu* owner;
};

} // namespace grv
