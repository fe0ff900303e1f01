// grv::CutsceneMenu: the character dialog (a speaker's portrait, paged text, next and skip
// buttons) of the cut-scenes, the tutorial and the front end's first-time hints. This first form
// keeps the dialog's flags: whether its window is shown, whether it is locked and whether its
// next button was pressed.
#pragma once

#include "gui/menu_handler.h"

#include <cstdint>
#include <string>

namespace grv {

class GameController;

class CutsceneMenu : public ruvo::GUI::MenuHandler {
public:
    // controller is the owner's status stack, null for the front end's dialog; kept, not owned.
    explicit CutsceneMenu(GameController* controller = nullptr);

    void onUpdate(ruvo::GUI::Container* window) override;
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override;

    // The dialog opens (true) or closes (false) in its tutorial mode.
    virtual void showDialog(bool show);
    // A helper's text, with the next button when withNext.
    virtual void showHelperText(const std::u16string& text, bool withNext);
    // A locked dialog has no close button, so it cannot be skipped.
    virtual void setWindowLocked(bool locked);
    // Whether the next button was pressed since the last call.
    virtual bool takeNextPressed();
    virtual bool isWindowShown();

protected:
    GameController* controller;
    bool windowShown = false;
    bool windowLocked = false;
    bool nextPressed = false;
    std::u16string text;
};

} // namespace grv
