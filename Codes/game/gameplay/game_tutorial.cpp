// The tutorial: construction and the action locks.
#include "gameplay/game_tutorial.h"

namespace grv {

GameTutorial::GameTutorial(ITutorial* owner_) : owner(owner_) {}

GameTutorial::~GameTutorial() = default;

void GameTutorial::onTrigger(Trigger&) {}

void GameTutorial::setActionLock(std::int32_t index, std::uint8_t value) {
    setLock(index, value);
}

bool GameTutorial::allowsMoneyAction(std::int32_t, std::int32_t) {
    return true;
}

void GameTutorial::relayoutArrows(std::int32_t levelNumber) {
    arrowRelayouts.push_back(levelNumber);
}

} // namespace grv
