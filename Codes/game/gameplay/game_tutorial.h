// grv::GameTutorial: the tutorial of a farm level and its 30 action locks (grv::GameLock). It
// is a base of the level and reaches the level only through grv::ITutorial (its owner). So far
// it is the part the level stands on: the locks, the state fields and the handler slot; its
// set-up, step machines and help notifications are still to come, so it is never active and
// its handler ignores every trigger. Tests set active themselves to play a level as its
// tutorial would.
#pragma once

#include "gameplay/game_lock.h"
#include "gameplay/game_triggers.h"

#include <cstdint>
#include <list>
#include <vector>

namespace grv {

class ITutorial;

class GameTutorial : public ITriggerHandler, public GameLock {
public:
    // All locks open, step 0, nothing queued; owner is kept, not owned.
    explicit GameTutorial(ITutorial* owner);
    GameTutorial(const GameTutorial&) = delete;
    GameTutorial& operator=(const GameTutorial&) = delete;

    void onTrigger(Trigger& trigger) override;
    // Deleting through the tutorial deletes the whole level it is part of.
    virtual ~GameTutorial();
    // An index outside 0 to 29 is ignored with a warning.
    virtual void setActionLock(std::int32_t index, std::uint8_t value);
    // While the tutorial runs, its say over a money change of the action kind (an
    // IGameHandler::ActionKind) for target. Every change is allowed until its steps exist.
    virtual bool allowsMoneyAction(std::int32_t actionKind, std::int32_t target);
    // After a window resize while the tutorial runs: the arrows of the steps so far again, by
    // the step machine of the level number. Until the step machines exist it only remembers
    // the level numbers it was asked for (arrowRelayouts).
    void relayoutArrows(std::int32_t levelNumber);

    // The tutorial of this level is running.
    bool active = false;
    std::int32_t step = 0;
    ITutorial* owner;
    bool showingDescription = false;
    std::int32_t description = 0;
    std::list<std::int32_t> descriptions;
    std::vector<std::int32_t> arrowRelayouts;
};

} // namespace grv
