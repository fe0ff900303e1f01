// The farm level's answers to the profile (grv::IGameHandler). So far only the one the
// status machine reads is given: achievements earned during the level are counted. The other
// answers do nothing yet, and every money change is allowed.
#include "gameplay/scene_game_play.h"

namespace grv {

void SceneGamePlay::onBasketChanged(std::int32_t, std::int32_t, std::int32_t) {}
void SceneGamePlay::onTransportDeparted(std::int32_t) {}
void SceneGamePlay::onTransportReturned(std::int32_t) {}
void SceneGamePlay::onTransportArrived(std::int32_t) {}
void SceneGamePlay::onEntityUnlocked(std::int32_t) {}
void SceneGamePlay::spawnEntity(std::int32_t) {}
void SceneGamePlay::removeEntity(std::int32_t) {}
void SceneGamePlay::onCountChanged(std::int32_t, std::int32_t) {}
void SceneGamePlay::onLevelResult(std::int32_t) {}

void SceneGamePlay::onAchievementEarned(std::int32_t) {
    ++achievementsAwarded;
}

void SceneGamePlay::onMoneyChanged(std::int32_t) {}

bool SceneGamePlay::isActionAllowed(std::int32_t, std::int32_t, std::int32_t) {
    return true;
}

} // namespace grv
