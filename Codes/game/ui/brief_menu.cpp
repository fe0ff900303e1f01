// The brief menu.
#include "ui/brief_menu.h"

#include "core/string_utils.h"
#include "gameplay/game_controller.h"
#include "gui/container.h"
#include "gui/control.h"
#include "gui/label.h"
#include "gui/menu_manager.h"

#include <cstring>
#include <string>

namespace grv {

namespace {

// A null on either side counts as no match, so senders without a name drop through the comparisons
// in onEvent().
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace

void writeLevelQuestion(ruvo::GUI::Label& question, const char* levelKey) {
    question.SetPlainText(ruvo::toWString(levelKey).c_str());
    // The localised name is copied out because the next line overwrites the same label it came
    // from. A label without text gives an empty name.
    const std::u16string name = question.GetText() ? question.GetText() : u"";
    question.SetTextWithLiteralsF(u"$lvl_confirm", name.c_str());
}

BriefMenu::BriefMenu(GameController* controller_) : CutsceneMenu(controller_) {}

void BriefMenu::load() {
    CutsceneMenu::load();
    menuManager->loadMenu("store/gui/game_brief.ui", this);
    menuManager->loadMenu("store/gui/confirmation.ui", this);
}

void BriefMenu::showBrief() {
    switchTo("brief");
}

void BriefMenu::setDialogActive(bool active) {
    // Besides the bars, this flag decides who owns the confirmation's buttons: while it is true,
    // onEvent() leaves OK and Cancel to the dialog.
    cutsceneActive = active;
    if (active)
        startLetterbox();
    else
        letterboxState = LETTERBOX_RETRACTING;
}

void BriefMenu::askSkip() {
    // Set first, so that the answer to the skip question isn't taken for an answer about a level.
    cutsceneActive = true;
    showSkipConfirmation(true);
}

void BriefMenu::showConfirmation(const char* levelKey) {
    // Every call starts unanswered, including the closing one with null, so the answer has to be
    // read before closing.
    confirmed = false;
    if (!levelKey) {
        confirmationOpen = false;
        switchTo("brief");
        return;
    }
    confirmationOpen = true;
    openConfirmationWindow();
    if (auto* question =
            dynamic_cast<ruvo::GUI::Label*>(findControl("confirmation", "text-confirmation")))
        writeLevelQuestion(*question, levelKey);
    switchTo("confirmation");
}

void BriefMenu::onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a,
                        std::int32_t b, std::int32_t c) {
    const char* name = sender ? sender->GetName() : nullptr;
    if (type == ruvo::GUI::GUI_EVENT_CLICK) {
        if (is(name, "exit")) {
            // Leaving needs no status rule: the top is overwritten.
            if (controller)
                controller->overwriteStatus(GAME_STATUS_EXIT);
            // The click ends here and doesn't reach the dialog.
            return;
        }
        // Both questions use the same window and button names, so this flag alone tells them
        // apart.
        if (!cutsceneActive) {
            if (is(name, "button-cancel-confirmation")) {
                switchTo("brief");
                confirmationOpen = false;
                return;
            }
            if (is(name, "button-ok-confirmation")) {
                // OK leaves confirmationOpen true; the question lasts until Cancel or
                // showConfirmation(nullptr).
                confirmed = true;
                switchTo("confirmation");
                return;
            }
        }
    }
    CutsceneMenu::onEvent(sender, type, a, b, c);
}

} // namespace grv
