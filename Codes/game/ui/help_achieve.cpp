// The achievements help.
#include "ui/help_achieve.h"

namespace grv {

HelpAchieve::HelpAchieve(IHelpAchieveController* owner_, ruvo::GUI::MenuManager* manager)
    : owner(owner_), menuManager(manager) {}

void HelpAchieve::onUpdate(ruvo::GUI::Container*) {}

void HelpAchieve::onEvent(ruvo::GUI::Control*, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t) {}

void HelpAchieve::show(bool open) {
    shown = open;
}

} // namespace grv
