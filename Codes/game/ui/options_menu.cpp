// The options screen.
#include "ui/options_menu.h"

namespace grv {

OptionsMenu::OptionsMenu(IOptionsController* owner_, GameController* game_)
    : owner(owner_), game(game_) {}

void OptionsMenu::onUpdate(ruvo::GUI::Container*) {}

void OptionsMenu::onEvent(ruvo::GUI::Control*, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t) {}

void OptionsMenu::hideGameOptions() {}

} // namespace grv
