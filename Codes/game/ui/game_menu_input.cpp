// The in-game menu's frame and input: drawing by status, the pointer routed by status, the
// resize, and the hover hint's operations.
#include "ui/game_menu.h"

#include "core/timer.h"
#include "gameplay/game_controller.h"
#include "gameplay/game_status.h"
#include "gameplay/game_ui_callback.h"
#include "gui/container.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "ui/collections.h"
#include "ui/game_menu_parts.h"
#include "ui/help_achieve.h"
#include "ui/help_animals.h"
#include "ui/hint.h"

namespace grv {

using menuparts::applicationMs;

// The order of the calls is the order of the layers: the HUD, the dialog over it, and a full
// screen last. The two help screens replace the HUD, while the collection screen is drawn on top
// of it.
void GameMenu::render() {
    const GameStatus status = controller->getStatus();
    if (status != GAME_STATUS_HELP_ANIMALS && status != GAME_STATUS_HELP_ACHIEVE)
        hudManager->render();
    if (isDialogActive())
        CutsceneMenu::render();
    if (status == GAME_STATUS_HELP_ANIMALS)
        helpAnimals->render();
    else if (status == GAME_STATUS_HELP_ACHIEVE)
        helpAchieve->render();
    else if (status == GAME_STATUS_COLLECTIONS_SCREEN)
        collections->render();
}

void GameMenu::onUpdate(ruvo::GUI::Container* window) {
    updateHud(window);
}

// The help screens' and the collection screen's statuses give them all of the pointer; the
// tutorial dialog's statuses give it to the dialog: all of it while the world waits for it,
// first otherwise; else the HUD's manager takes what falls on its controls.
template <class ToHelp, class ToCollections, class ToDialog, class ToHud>
bool GameMenu::routePointer(ToHelp toHelp, ToCollections toCollections, ToDialog toDialog,
                            ToHud toHud) {
    // The results of toHelp, toCollections and the first toDialog are ignored, since those
    // statuses count the pointer as taken whatever the screen did with it. Only the non-freezing
    // dialog's answer decides whether the HUD gets a turn.
    switch (controller->getStatus()) {
    case GAME_STATUS_HELP_ANIMALS:
        toHelp(*helpAnimals);
        return true;
    case GAME_STATUS_HELP_ACHIEVE:
        toHelp(*helpAchieve);
        return true;
    case GAME_STATUS_COLLECTIONS_SCREEN:
        toCollections();
        return true;
    case GAME_STATUS_TUTORIAL_DIALOG:
        toDialog();
        return true;
    case GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ:
        if (toDialog())
            return true;
        break;
    default:
        break;
    }
    toHud();
    // The HUD's handlers report nothing through toHud, so whether the pointer was taken is asked
    // afterwards. False tells the caller that the event did not fall on the interface.
    return hudManager->isPointerOverGUI();
}

bool GameMenu::onPointerMove(std::int32_t x, std::int32_t y) {
    record("onPointerMove", x, y);
    // Both help screens are reached through their common MenuHandler base, which is why one
    // function can serve them while the other targets need their own.
    return routePointer([&](ruvo::GUI::MenuHandler& screen) { screen.onPointerMove(x, y); },
                        [&] { return collections->onPointerMove(x, y); },
                        [&] { return CutsceneMenu::onPointerMove(x, y); },
                        [&] { hudManager->onPointerMove(x, y); });
}

bool GameMenu::onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) {
    record("onPointerDown", x, y, button);
    return routePointer([&](ruvo::GUI::MenuHandler& screen) { screen.onPointerDown(x, y, button); },
                        [&] { return collections->onPointerDown(x, y, button); },
                        [&] { return CutsceneMenu::onPointerDown(x, y, button); },
                        [&] { hudManager->onPointerDown(x, y, button); });
}

bool GameMenu::onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) {
    record("onPointerUp", x, y, button);
    // The status is read before routing because a handler may change it during the call. The check
    // below must know which screen was open when the release came in, so that closing it leads to
    // the pause status.
    const GameStatus status = controller->getStatus();
    const bool taken =
        routePointer([&](ruvo::GUI::MenuHandler& screen) { screen.onPointerUp(x, y, button); },
                     [&] { return collections->onPointerUp(x, y, button); },
                     [&] { return CutsceneMenu::onPointerUp(x, y, button); },
                     [&] { hudManager->onPointerUp(x, y, button); });
    // The help screens have no owner here: their closing shows in their shown flag.
    if ((status == GAME_STATUS_HELP_ANIMALS && !helpAnimals->isShown()) ||
        (status == GAME_STATUS_HELP_ACHIEVE && !helpAchieve->isShown()))
        controller->setStatus(GAME_STATUS_PAUSE);
    return taken;
}

void GameMenu::onResize(std::int32_t width, std::int32_t height) {
    record("onResize", width, height);
    hudManager->reloadInterfaces(width, height);
    if (shopUI)
        shopUI->onResize(width, height);
}

// --- The hover hint -----------------------------------------------------------------------

void GameMenu::setPointerPosition(float x, float y) {
    // Only stores the position. updateHoverClock() compares it with lastPointer on the next HUD
    // step, so several moves within one frame count as one.
    pointer = {x, y};
}

void GameMenu::enableHoverHint() {
    record("enableHoverHint");
    // Calling this again while counting does not restart the rest time, so it can be repeated
    // freely.
    if (hoverCounting)
        return;
    hoverRest = 0;
    hoverCounting = true;
}

// Only answers the question and changes nothing. It stays true from one call to the next until
// scheduleHoverHint(), movement or a reset changes the state.
bool GameMenu::isHoverHintDue() {
    record("isHoverHintDue");
    return !hoverSuppressed && hoverRest >= kHoverRestMs && !hoverShown;
}

// Marks the hint as shown and starts its showing time, without making the control visible itself.
// Taking over the position as lastPointer keeps the next step from seeing movement where there was
// none.
void GameMenu::scheduleHoverHint(float x, float y) {
    record("scheduleHoverHint", x, y);
    hoverSuppressed = false;
    hoverShown = true;
    hoverStamp = applicationMs();
    lastPointer = {x, y};
}

// A visible hint is hidden for now and marked to return after kHoverResumeMs without movement. If
// none is visible, only the rest time starts again.
void GameMenu::suspendHoverHint() {
    record("suspendHoverHint");
    if (hoverHint && hoverHint->IsVisible()) {
        hoverResume = true;
        hoverStamp = applicationMs();
        showHoverHint(false);
        return;
    }
    hoverRest = 0;
}

// Unlike suspending, this forgets a pending return and stops the counting; enableHoverHint() has
// to be called before another hint can fall due.
void GameMenu::resetHoverHint() {
    record("resetHoverHint");
    hoverRest = 0;
    hoverShown = false;
    hoverSuppressed = false;
    showHoverHint(false);
    hoverResume = false;
    hoverCounting = false;
}

void GameMenu::showHoverHint(bool show) {
    if (hoverHint)
        hoverHint->SetVisible(show);
}

} // namespace grv
