// registerLevelScriptGlobals: the classes first, so the two objects find their metatables.
#include "bindings/script_globals.h"

#include "bindings/creature_class.h"
#include "bindings/entity_classes.h"
#include "bindings/profile_manager_class.h"
#include "bindings/scene_game_play_class.h"

namespace grv {

// Prepares one Lua state for a game script by registering five classes and then exposing the
// running level and the profile.
void registerLevelScriptGlobals(const Diluculum::LuaState& script, SceneGamePlay& scene,
                                ProfileManager& profile) {
    registerSceneGamePlayClass(script["_Scene"]);
    registerProfileManagerClass(script["_Player"]);
    registerCreatureClass(script["Creature"]);
    registerBuildingClass(script["Building"]);
    registerTransportClass(script["Transport"]);
    // The addresses of the caller's own objects go in, so scene and profile must outlive the
    // script's use of them.
    script["Scene"] = SceneGamePlayClass::byReference(&scene);
    script["Profile"] = ProfileManagerClass::byReference(&profile);
}

} // namespace grv
