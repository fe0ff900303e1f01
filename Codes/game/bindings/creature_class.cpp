// The Creature class's method table: the creature's script methods under their Lua names, in
// the order scripts have always found them.
#include "bindings/creature_class.h"

namespace grv {

// Fills the method table that scripts use on creatures, pairing a Lua name with a Creature member
// function passed as a template argument. Registration takes the path through ScriptClass, which
// is instantiated with CreatureBinding and so gets from there the class name, this table, the
// constructor and the check that a creature is still alive. The C++ half of a pair is checked by
// the compiler, but the Lua half is a plain string: a changed or mistyped one still builds and
// shows up when a script calls the old name.
void CreatureBinding::addMethods(Diluculum::LuaValueMap& table) {
    using Class = CreatureClass;
    Class::addMethod<&Creature::luaGetPosition>(table, "getPosition");
    Class::addMethod<&Creature::luaGetType>(table, "getType");
    Class::addMethod<&Creature::luaRand>(table, "rand");
    Class::addMethod<&Creature::luaGetSpeed>(table, "getSpeed");
    Class::addMethod<&Creature::luaSetSpeed>(table, "setSpeed");
    Class::addMethod<&Creature::luaSendEvent>(table, "sendEvent");
    Class::addMethod<&Creature::luaGetEvent>(table, "getEvent");
    Class::addMethod<&Creature::luaAvailableEvent>(table, "availableEvent");
    Class::addMethod<&Creature::luaClearAllEvent>(table, "clearAllEvent");
    Class::addMethod<&Creature::luaSetAction>(table, "setAction");
    Class::addMethod<&Creature::luaGetAction>(table, "getAction");
    Class::addMethod<&Creature::luaGetLastAction>(table, "getLastAction");
    Class::addMethod<&Creature::luaHandleBonus>(table, "handleBonus");
    Class::addMethod<&Creature::luaPickupItem>(table, "pickupItem");
    Class::addMethod<&Creature::luaFindItem>(table, "findItem");
    Class::addMethod<&Creature::luaFindFood>(table, "findFood");
    Class::addMethod<&Creature::luaAteFood>(table, "ateFood");
    Class::addMethod<&Creature::luaGetFoodPosition>(table, "getFoodPosition");
    Class::addMethod<&Creature::luaGoTo>(table, "goTo");
    Class::addMethod<&Creature::luaGoToCreature>(table, "goToCreature");
    Class::addMethod<&Creature::luaFindCreature>(table, "findCreature");
    Class::addMethod<&Creature::luaIsPlayAnimation>(table, "isPlayAnimation");
    Class::addMethod<&Creature::luaPlayAnim>(table, "playAnim");
    Class::addMethod<&Creature::luaLoadModel>(table, "loadModel");
    Class::addMethod<&Creature::luaLoadAnimation>(table, "loadAnimation");
    Class::addMethod<&Creature::luaLoadSound3D>(table, "loadSound3D");
    Class::addMethod<&Creature::luaPlaySound3D>(table, "playSound3D");
    Class::addMethod<&Creature::luaSetItemType>(table, "setItemType");
    Class::addMethod<&Creature::luaSetCollisionFilter>(table, "setCollisionFilter");
    // The Lua name has a plural that the C++ name lacks. The string is what scripts depend on, so
    // the two must not be evened out from this side alone.
    Class::addMethod<&Creature::luaAddParticleEmitter>(table, "addParticlesEmitter");
    Class::addMethod<&Creature::luaPartclesPlayAll>(table, "particlesPlayAll");
    Class::addMethod<&Creature::luaParticlesPlay>(table, "particlesPlay");
    // This spelling is part of the script interface, as is findBonuseCreature below; a corrected
    // string would leave calls under the present name without a method.
    Class::addMethod<&Creature::luaCheckPach>(table, "checkPach");
    Class::addMethod<&Creature::luaRandomViewPoint>(table, "randomViewPoint");
    Class::addMethod<&Creature::luaGetMapPoint>(table, "getMapPoint");
    Class::addMethod<&Creature::luaFearGetPoint>(table, "fearGetPoint");
    Class::addMethod<&Creature::luaSetSleep>(table, "setSleep");
    Class::addMethod<&Creature::luaHeartCommand>(table, "heartCommand");
    Class::addMethod<&Creature::luaFindBonuseCreature>(table, "findBonuseCreature");
    Class::addMethod<&Creature::luaGetCollide>(table, "getCollide");
}

// The variable stands for a global in one Lua state, so a second state needs its own call.
void registerCreatureClass(const Diluculum::LuaVariable& variable) {
    CreatureClass::registerClass(variable);
}

} // namespace grv
