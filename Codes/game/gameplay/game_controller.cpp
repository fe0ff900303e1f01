// The game-status stack and its clock rule.
#include "gameplay/game_controller.h"

#include "core/logger.h"
#include "core/timer.h"

namespace grv {

namespace {

bool isTutorialDialog(std::int32_t code) {
    return code == GAME_STATUS_TUTORIAL_DIALOG || code == GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ;
}

} // namespace

GameController::GameController() {
    statusStack.push_back(GAME_STATUS_TO_OPEN);
}

void GameController::buyAnimal(std::int32_t) {}
void GameController::buyBuilding(std::int32_t, std::int32_t, std::int32_t) {}
void GameController::upgradeTransport(std::int32_t, std::int32_t) {}
void GameController::showNoMoney() {}

void GameController::setStatus(std::int32_t code) {
    GameStatus current = getStatus();
    if (isTutorialDialog(code))
        dialogStatusSaved = false;
    if (isTutorialDialog(current) && code == GAME_STATUS_PAUSE) {
        dialogStatusSaved = true;
        savedDialogStatus = current;
    }
    if (code == GAME_STATUS_PLAY && dialogStatusSaved) {
        // The tutorial dialog comes back instead of plain play, once: when it closes and play
        // resumes, play stays.
        statusStack.back() = savedDialogStatus;
        dialogStatusSaved = false;
        applyClockRule();
        return;
    }
    if (code == GAME_STATUS_TO_PAUSE) {
        if ((current >= GAME_STATUS_OPTIONS && current <= GAME_STATUS_HELP_ACHIEVE) ||
            (current >= GAME_STATUS_CONFIRM_EXIT &&
             current <= GAME_STATUS_CONFIRM_TUTORIAL_RESTART))
            code = GAME_STATUS_PAUSE; // the screen gives way to the pause screen
        else if (current == GAME_STATUS_CONFIRM_GOALS_EXIT)
            code = GAME_STATUS_CONFIRM_GOALS_EXIT;
        else
            statusStack.push_back(current); // popStatus comes back to it
    }
    statusStack.back() = static_cast<GameStatus>(code);
    if (code == GAME_STATUS_TO_BEGIN || code == GAME_STATUS_RESTART) {
        levelStartTime = ruvo::Timer::getInstance().channels[ruvo::Timer::LEVEL_TIME].time;
        dialogStatusSaved = false;
    }
    applyClockRule();
}

void GameController::popStatus() {
    if (statusStack.size() > 1) {
        statusStack.pop_back();
    } else {
        const char* name = getGameStatusName(getStatus());
        ruvo::Logger::getInstance().warning(
            "GameController::popStatus() Nothing beneath status '%s'; it stays\n",
            name ? name : "?");
    }
    applyClockRule();
}

void GameController::resetStatus() {
    statusStack.clear();
    statusStack.push_back(GAME_STATUS_TO_OPEN);
}

void GameController::applyClockRule() {
    ruvo::Timer& timer = ruvo::Timer::getInstance();
    if (isWorldFrozenStatus()) {
        timer.pause(ruvo::Timer::GAME_TIME);
        timer.pause(ruvo::Timer::LEVEL_TIME);
        return;
    }
    // Starting sets the stamp to now, so time spent frozen is not counted.
    timer.start(ruvo::Timer::GAME_TIME);
    if (!isTutorialDialog(getStatus()))
        timer.start(ruvo::Timer::LEVEL_TIME);
}

} // namespace grv
