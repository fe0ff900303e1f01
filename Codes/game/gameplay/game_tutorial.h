// grv::GameTutorial: the tutorial of a farm level and its 30 action locks (grv::GameLock). It
// is a base of the level and reaches the level only through grv::ITutorial (its owner): it adds
// and tests triggers, shows texts in the tutorial dialog, places arrows, opens and closes the
// locks and, when the player presses "next" instead of doing what a step asks, does it itself.
// Levels 1, 2, 3, 4 and 7 (level index 0, 1, 2, 3 and 6) have a step machine each, unless the
// player switched the tutorial off; the one-time help notifications run on every level unless
// hints are off, and their descriptions wait until no tutorial runs.
//
//   game_tutorial.cpp         set-up, help notifications and descriptions, skipping, the
//                             steps' triggers and the money check
//   game_tutorial_levels.cpp  the five levels' tables of steps and arrows, and the machine
//                             that runs them
#pragma once

#include "gameplay/game_lock.h"
#include "gameplay/game_triggers.h"

#include <cstdint>
#include <list>

namespace grv {

class ITutorial;
struct TutorialAct;
struct TutorialMachine;

class GameTutorial : public ITriggerHandler, public GameLock {
public:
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
    // The frame of a machine: the skip check, the step, its arrows, the game step.
    void stepMachine(const TutorialMachine& machine);
    // The current step: a set-up runs its actions and advances, a wait advances once its
    // trigger fired or "next" was pressed.
    void runStep(const TutorialMachine& machine);
    void runAct(const TutorialAct& act);
    // What the step numbered shown does to the arrows; every arrow hidden when not active.
    void showArrows(const TutorialMachine& machine, int shown);
    // The machine of a level number (1, 2, 3, 4 or 7), or null.
    static const TutorialMachine* machineOfLevel(std::int32_t levelNumber);
    // A confirmed skip switches the tutorial off; a tutorial level with the option off aborts.
    bool checkSkipped();
    void abort();
    // The End step.
    void finish();

    void advance() { ++step; }
    void addStepTrigger(const char* name, std::int32_t eventType, std::int32_t op,
                        std::int32_t param, std::int32_t value);
    void addTimer(const char* name, std::int32_t ms);
    // The end of a machine's dialogs: closed, and the hook told 0.
    void closeDialog();
    // Queues a help description and marks its notification shown.
    void queueDescription(std::int32_t number, std::int32_t flag);
};

} // namespace grv
