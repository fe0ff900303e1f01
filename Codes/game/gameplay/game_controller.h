// grv::GameController: the game-status stack every 3-D scene stands on, and the rule that ties a
// status change to the game clocks: while a status that freezes the world is on top, game time
// (timer channel 0) and the level clock (channel 2) stand still. It also declares the four game
// actions the in-game HUD asks of the level.
#pragma once

#include "gameplay/game_status.h"

#include <cstdint>
#include <deque>

namespace grv {

class GameController {
public:
    GameController();

    // The HUD's game actions; empty here, the farm level overrides them.
    virtual void buyAnimal(std::int32_t kind);
    virtual void buyBuilding(std::int32_t slot, std::int32_t kind, std::int32_t flag);
    virtual void upgradeTransport(std::int32_t transport, std::int32_t level);
    virtual void showNoMoney();

    virtual ~GameController() = default;

    // The top of the stack, which is never empty.
    GameStatus getStatus() const { return statusStack.back(); }
    // Changes the current status by the pause and tutorial-dialog rules, then applies the
    // clock rule. Only a pause over a status that is not a menu grows the stack.
    void setStatus(std::int32_t code);
    // Returns to the status beneath and applies the clock rule. The last status is kept (with a
    // warning): the stack is never empty.
    void popStatus();
    // One GAME_STATUS_TO_OPEN; the clocks are not touched.
    void resetStatus();
    // Writes the top as it is, with no rule and no clock (leaving and restarting the level).
    void overwriteStatus(std::int32_t code) { statusStack.back() = static_cast<GameStatus>(code); }
    bool isWorldFrozenStatus() const { return isWorldFrozen(getStatus()); }

    const std::deque<GameStatus>& getStatusStack() const { return statusStack; }

    bool levelFinished = false;
    // The level clock's accumulated milliseconds when the level began or restarted.
    std::uint32_t levelStartTime = 0;
    std::uint32_t goldTime = 0;
    std::uint32_t silverTime = 0;

protected:
    std::deque<GameStatus> statusStack;

public:
    // The tutorial-dialog status a pause interrupted, restored when play resumes.
    bool dialogStatusSaved = false;
    GameStatus savedDialogStatus = GAME_STATUS_NONE;

private:
    void applyClockRule();
};

} // namespace grv
