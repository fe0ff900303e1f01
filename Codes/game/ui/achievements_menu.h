// grv::AchievementsMenu: the menu of the player's own farm hub. So far it is the dialog the
// farm's help notices are shown in (a grv::CutsceneMenu), the level confirmation every hub menu
// offers and the flag the story hub sets while a help text is up; its window and sub-screens
// come with the farm's own screens.
#pragma once

#include "ui/brief_menu.h"

namespace grv {

class IMainMenu;

class AchievementsMenu : public CutsceneMenu, public IBriefScene {
public:
    // owner is the front end, controller the story scene's status stack; neither is owned.
    AchievementsMenu(IMainMenu* owner, GameController* controller);

    bool isConfirmed() override { return false; }
    bool isConfirmationOpen() override { return false; }
    void showConfirmation(const char*) override {}

    IMainMenu* owner = nullptr;
    // A help text of the farm is shown in the dialog.
    bool helpOpen = false;
};

} // namespace grv
