// The pause popup.
#include "ui/pause_ui.h"

#include "gameplay/game_controller.h"
#include "gameplay/game_status.h"
#include "gui/container.h"
#include "gui/control.h"
#include "gui/menu_manager.h"
#include "gui/scheme.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "ui/game_menu.h"

#include <cstring>

namespace grv {

// Links the pause popup's buttons to game statuses. onEvent() looks up the clicked button's name
// in this table and sets the status found on the controller of the owning menu, so a new button
// needs only a row here and the larger array size. onShow() decides from the profile whether two
// of the help buttons can be used.
const PauseUI::Choice PauseUI::kChoices[7] = {
    {"button-menu-continue", GAME_STATUS_UNPAUSE},
    {"button-menu-options", GAME_STATUS_OPTIONS},
    {"button-menu-restart", GAME_STATUS_CONFIRM_RESTART},
    {"button-menu-help", GAME_STATUS_HELP},
    {"button-menu-animals", GAME_STATUS_TO_HELP_ANIMALS},
    {"button-menu-achieve", GAME_STATUS_TO_HELP_ACHIEVE},
    {"button-menu-exit", GAME_STATUS_CONFIRM_EXIT},
};

PauseUI::PauseUI(GameMenu* owner_) : MenuHandler(true), owner(owner_) {}

void PauseUI::onShow() {
    // The lookup gives null when the list has no such level, which counts as not open.
    const LevelRecord* second = ProfileManager::getInstance().findLevelByLid(2);
    const bool open = second && second->isOpen();
    if (!owner)
        return;
    // Goes from the HUD's "pause" entry to its window and on to the popup; if a link is missing,
    // the buttons stay as they are.
    const ruvo::GUI::Scheme::Entry* entry = owner->getHudManager().findEntry("pause");
    ruvo::GUI::Control* popup =
        entry && entry->window ? entry->window->GetContainer()->FindChild("popup-pause") : nullptr;
    if (!popup || !popup->HasContainer())
        return;
    for (const char* name : {"button-menu-animals", "button-menu-achieve"})
        if (ruvo::GUI::Control* button = popup->GetContainer()->FindChild(name))
            button->SetEnabled(open);
}

void PauseUI::onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t, std::int32_t,
                      std::int32_t) {
    // The name must not be null, because strcmp() below reads it.
    if (type != ruvo::GUI::GUI_EVENT_CLICK || !sender || !sender->GetName() || !owner)
        return;
    for (const Choice& choice : kChoices)
        if (std::strcmp(sender->GetName(), choice.button) == 0) {
            owner->controller->setStatus(choice.status);
            return;
        }
}

} // namespace grv
