// The globals of every game script state (a level script, each animal's AI script), installed
// right before the script first runs:
//
//   _Scene      the class table of SceneGamePlay      Scene     the level, by reference
//   _Player     the class table of ProfileManager     Profile   the profile, by reference
//   Creature, Building, Transport   their class tables
//
// Scene and Profile never own what they refer to: collecting them, or "delete" on them, leaves
// the level and the profile manager alone. Errors of the binding kit reach the caller as
// Diluculum::LuaError.
#pragma once

#include "lua/lua_state.h"

namespace grv {

class ProfileManager;
class SceneGamePlay;

// Assigns _Scene, _Player, Creature, Building, Transport, then Scene and Profile, in that
// order; whatever the globals held before is replaced.
void registerLevelScriptGlobals(const Diluculum::LuaState& script, SceneGamePlay& scene,
                                ProfileManager& profile);

} // namespace grv
