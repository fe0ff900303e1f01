// grv::OptionsMenu: the options screen (volumes, full screen, cursor, hints and tutorial) of the
// front end and of the in-game menu, closed through its grv::IOptionsController. This first form
// is the bare handler its owners make and keep.
#pragma once

#include "gui/menu_handler.h"

#include <cstdint>

namespace grv {

class GameController;
class IOptionsController;

class OptionsMenu : public ruvo::GUI::MenuHandler {
public:
    // owner closes the screen; game is the level's status stack, null in the front end. Both
    // kept, not owned.
    OptionsMenu(IOptionsController* owner, GameController* game);

    void onUpdate(ruvo::GUI::Container* window) override;
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override;
    // Hides what only a level offers (the front end's options have no game behind them).
    virtual void hideGameOptions();

protected:
    IOptionsController* owner;
    GameController* game;
};

} // namespace grv
