// The animals help.
#include "ui/help_animals.h"

namespace grv {

HelpAnimals::HelpAnimals(IHelpAnimalsController* owner_, ruvo::GUI::MenuManager* manager)
    : owner(owner_), menuManager(manager) {}

void HelpAnimals::onUpdate(ruvo::GUI::Container*) {}

void HelpAnimals::onEvent(ruvo::GUI::Control*, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t) {}

void HelpAnimals::show(bool open) {
    shown = open;
}

} // namespace grv
