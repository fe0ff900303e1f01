// grv::GameTutorial: the tutorial of a farm level and its 30 action locks (grv::GameLock). It
// is a base of the level and reaches the level only through grv::ITutorial (its owner). So far
// it is the part the level stands on: the locks, the state fields and the handler slot; its
// set-up, step machines and help notifications are still to come, so it is never active and
// its handler ignores every trigger.
#pragma once

#include "gameplay/game_lock.h"
#include "gameplay/game_triggers.h"

#include <cstdint>
#include <list>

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

    // The tutorial of this level is running.
    bool active = false;
    std::int32_t step = 0;
    ITutorial* owner;
    bool showingDescription = false;
    std::int32_t description = 0;
    std::list<std::int32_t> descriptions;
};

} // namespace grv
