// Stand-ins for level services that are still to come: the notices of the field's clicks and
// the achievement notice. Each writes one line to the level's standInCalls, in the order called,
// and otherwise does only what is noted.
#include "gameplay/scene_game_play.h"

#include "core/string_utils.h"
#include "world/building.h"

namespace grv {

void SceneGamePlay::showAchievementNotice(std::int32_t index) {
    standInCalls.push_back(ruvo::strprintf("showAchievementNotice %d", index));
}

void SceneGamePlay::showNotice(std::int32_t kind) {
    standInCalls.push_back(ruvo::strprintf("showNotice %d", kind));
}

void SceneGamePlay::showMissingInputNotice(Building& building, std::int32_t first,
                                           std::int32_t second) {
    standInCalls.push_back(
        ruvo::strprintf("showMissingInputNotice %d %d %d", building.uid, first, second));
}

} // namespace grv
