// Stand-ins for level services that are still to come. Each writes one line to the level's
// standInCalls, in the order called, and otherwise does only what is noted.
#include "gameplay/scene_game_play.h"

#include "core/string_utils.h"
#include "world/building.h"

namespace grv {} // namespace grv
