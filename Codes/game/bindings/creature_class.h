// The script class "Creature": the animals and bears of a level, as the animal AI script and
// the level scripts steer them. Registered in every game script state under the global
// Creature. Its methods come with the AI script bridge; until then the table holds only the
// class functions. Creature.new(kind) makes a creature owned by its block with the creature's
// script constructor (exactly one number), belonging to no level.
#pragma once

#include "lua/lua_class.h"
#include "world/creature.h"

namespace grv {

struct CreatureBinding {
    using Object = Creature;
    static constexpr const char* className = "Creature";
    static void addMethods(Diluculum::LuaValueMap& table);
    static Creature* construct(const Diluculum::LuaValueList& arguments) {
        return new Creature(arguments);
    }
};

using CreatureClass = Diluculum::ScriptClass<CreatureBinding>;

// Installs the class in the variable's state and assigns its class table to the variable.
void registerCreatureClass(const Diluculum::LuaVariable& variable);

} // namespace grv
