// The SceneGamePlay class's method table: the level's script methods under their Lua names.
#include "bindings/scene_game_play_class.h"

namespace grv {

// Builds the table through which level scripts act on the level: they look up its objects, add new
// ones, exchange global events and set its times, chances and counts. A call such as
// Scene:setGoldTime(3, 0) finds its name here and ends in the SceneGamePlay member paired with it.
// The Lua names are free-standing strings, so a member can be renamed in C++ without touching the
// scripts, as long as its string stays.
void SceneGamePlayBinding::addMethods(Diluculum::LuaValueMap& table) {
    using Class = SceneGamePlayClass;
    Class::addMethod<&SceneGamePlay::luaGetRandomPoint>(table, "getRandomPoint");
    Class::addMethod<&SceneGamePlay::luaGetPlayer>(table, "getPlayer");
    Class::addMethod<&SceneGamePlay::luaGetCreature>(table, "getCreature");
    Class::addMethod<&SceneGamePlay::luaGetBuilding>(table, "getBuilding");
    Class::addMethod<&SceneGamePlay::luaGetTransport>(table, "getTransport");
    Class::addMethod<&SceneGamePlay::luaAddCreature>(table, "addCreature");
    Class::addMethod<&SceneGamePlay::luaAddTransport>(table, "addTransport");
    Class::addMethod<&SceneGamePlay::luaAddBuilding>(table, "addBuilding");
    Class::addMethod<&SceneGamePlay::luaAddItem>(table, "addItem");
    Class::addMethod<&SceneGamePlay::luaAddDropTrigger>(table, "addDropTrigger");
    Class::addMethod<&SceneGamePlay::luaSendGlobalEvent>(table, "sendGlobalEvent");
    // The Lua names here and on the next line are spelled differently from their members; scripts
    // see getGlobalEvent and deleteGlobalEvent.
    Class::addMethod<&SceneGamePlay::luaGetGloabEvent>(table, "getGlobalEvent");
    Class::addMethod<&SceneGamePlay::luaDeleteGloabEvent>(table, "deleteGlobalEvent");
    Class::addMethod<&SceneGamePlay::luaSetGoldTime>(table, "setGoldTime");
    Class::addMethod<&SceneGamePlay::luaSetSilverTime>(table, "setSilverTime");
    Class::addMethod<&SceneGamePlay::luaSetBearChance>(table, "setBearChance");
    Class::addMethod<&SceneGamePlay::luaSetMoleChance>(table, "setMoleChance");
    Class::addMethod<&SceneGamePlay::luaSetMoleCountVeteran>(table, "setMoleCountVeteran");
    Class::addMethod<&SceneGamePlay::luaSetMoleCountMature>(table, "setMoleCountMature");
    Class::addMethod<&SceneGamePlay::luaSetMoleCountBeginner>(table, "setMoleCountBeginner");
    Class::addMethod<&SceneGamePlay::luaIsCollectionEffectActive>(table,
                                                                  "isCollectionEffectActive");
}

// Must run before a level is handed to the same state by reference, since that object needs the
// class's metatable.
void registerSceneGamePlayClass(const Diluculum::LuaVariable& variable) {
    SceneGamePlayClass::registerClass(variable);
}

} // namespace grv
