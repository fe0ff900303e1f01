// The character dialog.
#include "ui/cutscene_menu.h"

namespace grv {

CutsceneMenu::CutsceneMenu(GameController* controller_) : controller(controller_) {}

void CutsceneMenu::onUpdate(ruvo::GUI::Container*) {}

void CutsceneMenu::onEvent(ruvo::GUI::Control*, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t) {}

void CutsceneMenu::showDialog(bool show) {
    windowShown = show;
}

void CutsceneMenu::showHelperText(const std::u16string& value, bool) {
    text = value;
}

void CutsceneMenu::setWindowLocked(bool locked) {
    windowLocked = locked;
}

bool CutsceneMenu::takeNextPressed() {
    const bool pressed = nextPressed;
    nextPressed = false;
    return pressed;
}

bool CutsceneMenu::isWindowShown() {
    return windowShown;
}

} // namespace grv
