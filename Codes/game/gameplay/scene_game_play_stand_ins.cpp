// Stand-ins for level services that the level script and the collection effects call before
// those services are built: the price boards. Each writes one line to the level's
// standInCalls, in the order called, and otherwise does only what is noted.
#include "gameplay/scene_game_play.h"

#include "core/string_utils.h"
#include "world/building.h"

namespace grv {

void SceneGamePlay::updateBuildingBoards() {
    standInCalls.push_back("updateBuildingBoards");
}

} // namespace grv
