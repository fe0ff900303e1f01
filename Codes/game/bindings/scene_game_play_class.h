// The script class "SceneGamePlay": the farm level as its scripts see it. Every game script
// state holds the class table in the global _Scene and the level being played, by reference,
// in the global Scene; the 21 methods are the level's own (gameplay/scene_game_play_script.cpp):
//
//   Scene:addBuilding(106, 1, 10)        Scene:setGoldTime(3, 0)
//   local found, value = Scene:getGlobalEvent("BONUS_DOLLI")
//
// _Scene.new() makes a bare level owned by its block: never loaded, stepped or drawn, and
// deleting it touches nothing outside it.
#pragma once

#include "gameplay/scene_game_play.h"
#include "lua/lua_class.h"

namespace grv {

struct SceneGamePlayBinding {
    using Object = SceneGamePlay;
    static constexpr const char* className = "SceneGamePlay";
    static void addMethods(Diluculum::LuaValueMap& table);
    static SceneGamePlay* construct(const Diluculum::LuaValueList& arguments) {
        return new SceneGamePlay(arguments);
    }
};

using SceneGamePlayClass = Diluculum::ScriptClass<SceneGamePlayBinding>;

// Installs the class in the variable's state and assigns its class table to the variable.
void registerSceneGamePlayClass(const Diluculum::LuaVariable& variable);

} // namespace grv
