// The script class "Creature": the animals and bears of a level, as the animal AI script and
// the level scripts steer them. Registered in every game script state under the global
// Creature, with the creature's 40 script methods (world/creature_script.cpp) in their fixed
// order. Creature.new(kind) makes a creature owned by its block with the creature's script
// constructor (exactly one number), belonging to no level.
//
// Blocks of a level's creature never own it, and the level deletes its creatures without
// telling the scripts: every block carries the creature's entity serial, and one whose
// creature is gone (also when a new creature took the freed address) reads as the null
// Creature. On the null Creature sendEvent does nothing; every other method raises
// "Creature: the object does not exist.".
#pragma once

#include "lua/lua_class.h"
#include "world/creature.h"

#include <cstdint>

namespace grv {

struct CreatureBinding {
    using Object = Creature;
    static constexpr const char* className = "Creature";
    static void addMethods(Diluculum::LuaValueMap& table);
    static Creature* construct(const Diluculum::LuaValueList& arguments) {
        return new Creature(arguments);
    }
    static std::uint64_t serialOf(const Creature* creature) { return creature->getSerial(); }
    // Looks the serial up among the live entities; never reads through creature.
    static bool isAlive(const Creature* creature, std::uint64_t serial) {
        return dynamic_cast<Creature*>(Entity::bySerial(serial)) == creature;
    }
};

using CreatureClass = Diluculum::ScriptClass<CreatureBinding>;

// Installs the class in the variable's state and assigns its class table to the variable.
void registerCreatureClass(const Diluculum::LuaVariable& variable);

} // namespace grv
