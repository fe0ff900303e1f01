// grv::GameTutorial: the tutorial of a farm level and its 30 action locks (grv::GameLock). It
// is a base of the level and reaches the level only through grv::ITutorial (its owner): it adds
// and tests triggers, shows texts in the tutorial dialog, places arrows, opens and closes the
// locks and, when the player presses "next" instead of doing what a step asks, does it itself.
// Levels 1, 2, 3, 4 and 7 (level index 0, 1, 2, 3 and 6) have a step machine each, unless the
// player switched the tutorial off; the one-time help notifications run on every level unless
// hints are off, and their descriptions wait until no tutorial runs.
//
//   game_tutorial.cpp         set-up, help notifications and descriptions, skipping, the step
//                             kinds, the money check and the arrows' relayout
//   game_tutorial_levels.cpp  the five step machines and their arrows
#pragma once

#include "gameplay/game_lock.h"
#include "gameplay/game_triggers.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <list>

namespace grv {

class ITutorial;

class GameTutorial : public ITriggerHandler, public GameLock {
public:
    static constexpr std::int32_t kArrowWidth = 330;
    static constexpr std::int32_t kArrowHeight = 150;

    // All locks open, step 0, nothing queued; owner is kept, not owned. The tutorial is not
    // running until setup says so.
    explicit GameTutorial(ITutorial* owner);
    GameTutorial(const GameTutorial&) = delete;
    GameTutorial& operator=(const GameTutorial&) = delete;

    // The help notifications and the two arrow triggers of the level-7 shop.
    void onTrigger(Trigger& trigger) override;
    // Deleting through the tutorial deletes the whole level it is part of.
    virtual ~GameTutorial();
    // An index outside 0 to 29 is ignored with a warning.
    virtual void setActionLock(std::int32_t index, std::uint8_t value);

    // At load and at a restart in place: locks open, step 0, the "tut" and "help" triggers
    // replaced by the help notifications not yet shown, and the tutorial running on a tutorial
    // level unless it is switched off.
    void setup();

    // One frame of a level's machine; each ends with the owner's game step.
    void stepLevel1();
    void stepLevel2();
    void stepLevel3();
    void stepLevel4();
    void stepLevel7();
    // One frame of the help descriptions: the one shown waits for "next", then the next one
    // queued is shown.
    void showDescriptions();
    // After a window resize while the tutorial runs: every arrow removed, then those of the
    // steps so far shown again (level number 1, 2, 3, 4 or 7).
    void relayoutArrows(std::int32_t levelNumber);
    // While the tutorial runs, its say over a money change of the action kind (an
    // IGameHandler::ActionKind) for target, by the level index and the step.
    virtual bool allowsMoneyAction(std::int32_t actionKind, std::int32_t target);

    // The level indices whose tutorial has a step machine.
    static bool isTutorialLevel(std::int32_t levelIndex);

    // The tutorial of this level is running.
    bool active = false;
    std::int32_t step = 0;
    ITutorial* owner;
    bool showingDescription = false;
    std::int32_t description = 0;
    std::list<std::int32_t> descriptions;

private:
    // The frame of a machine: the skip check, the case of the step, its arrows, the game step.
    void runMachine(void (GameTutorial::*caseOfStep)(), void (GameTutorial::*arrows)(int));
    // A confirmed skip switches the tutorial off; a tutorial level with the option off aborts.
    bool checkSkipped();
    void abort();
    // The End step.
    void finish();

    // The three kinds of step. A set-up step calls advance after its actions.
    void advance() { ++step; }
    // Advances once the trigger exists and has fired; until then "next" runs the shortcut.
    void waitTrigger(const char* name, const std::function<void()>& shortcut = {});
    void waitTutorialNext();

    // Lock all, then open those listed.
    void lockAllBut(std::initializer_list<int> open = {});
    void addStepTrigger(const char* name, std::int32_t eventType, std::int32_t op,
                        std::int32_t param, std::int32_t value);
    void addTimer(const char* name, std::int32_t ms);
    void showText(const char* key, bool freeze);
    // An arrow of a step, 330 x 150 unless given.
    void arrow(const char* name, const char* text, std::int32_t code,
               std::int32_t width = kArrowWidth, std::int32_t height = kArrowHeight,
               bool flag = false);
    void hide(const char* name);
    // The end of a machine's dialogs: closed, and the hook told 0.
    void closeDialog();
    // Queues a help description and marks its notification shown.
    void queueDescription(std::int32_t number, std::int32_t flag);

    void level1Step();
    void level2Step();
    void level3Step();
    void level4Step();
    void level7Step();
    void level1Arrows(int shown);
    void level2Arrows(int shown);
    void level3Arrows(int shown);
    void level4Arrows(int shown);
    void level7Arrows(int shown);
    // The arrow function of a level number, or null.
    static void (GameTutorial::*arrowsOfLevel(std::int32_t levelNumber))(int);
};

} // namespace grv
