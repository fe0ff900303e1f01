// grv::PauseUI: the handler of the level's pause window "pause". Its popup "popup-pause" has one
// button per choice; a click sets the game status of that choice on the menu's controller and
// the level's status machine opens the next screen. Deletable: the window deletes it.
#pragma once

#include "gui/menu_handler.h"

#include <cstdint>

namespace grv {

class GameMenu;

class PauseUI : public ruvo::GUI::MenuHandler {
public:
    // The buttons in the order a click's name is matched, with the status each sets.
    struct Choice {
        const char* button;
        std::int32_t status;
    };
    static const Choice kChoices[7];

    // owner is kept, not owned; its controller is the status stack the buttons set.
    explicit PauseUI(GameMenu* owner);

    // The animal and achievement help buttons are enabled exactly when the level with lid 2 is
    // open; a level list without that level disables both.
    void onShow() override;
    void onHide() override {}
    void onUpdate(ruvo::GUI::Container*) override {}
    // Clicks only: the first button of the table with the sender's name sets its status.
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override;

private:
    GameMenu* owner;
};

} // namespace grv
