// The player's farm hub menu.
#include "ui/achievements_menu.h"

namespace grv {

AchievementsMenu::AchievementsMenu(IMainMenu* owner_, GameController* controller_)
    : CutsceneMenu(controller_), owner(owner_) {}

} // namespace grv
