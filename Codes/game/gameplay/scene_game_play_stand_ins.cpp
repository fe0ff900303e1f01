// Stand-ins for level services that the level script and the collection effects call before
// those services are built: buying a building, a building's production boost, a new animal on
// the field, the price boards and the achievement notice. Each writes one line to the level's
// standInCalls, in the order called, and otherwise does only what is noted.
#include "gameplay/scene_game_play.h"

#include "core/string_utils.h"
#include "world/building.h"

namespace grv {

void SceneGamePlay::buyBuilding(std::int32_t slot, std::int32_t kind, std::int32_t flag) {
    standInCalls.push_back(ruvo::strprintf("buyBuilding %d %d %d", slot, kind, flag));
}

void SceneGamePlay::boostBuilding(Building& building, std::int32_t effect) {
    standInCalls.push_back(ruvo::strprintf("boost %d %d", effect, building.uid));
    // The building's reductions, which change nothing until production runs.
    if (effect == 5)
        building.applyCraftBoost();
    else if (effect == 8)
        building.applyFoodBoost();
    else if (effect == 9)
        building.applyTimeBonus();
}

void SceneGamePlay::addNewCreature(std::int32_t kind) {
    standInCalls.push_back(ruvo::strprintf("addCreature %d", kind));
}

void SceneGamePlay::updateBuildingBoards() {
    standInCalls.push_back("updateBuildingBoards");
}

void SceneGamePlay::showAchievementNotice(std::int32_t index) {
    standInCalls.push_back(ruvo::strprintf("showAchievementNotice %d", index));
}

} // namespace grv
