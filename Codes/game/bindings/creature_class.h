// The script class "Creature": the animals and bears of a level, as the animal AI script and
// the level scripts steer them. Registered in every game script state under the global
// Creature; its methods and a working "new" come with the AI script bridge. Until then the
// table holds only the class functions, and Creature.new checks its argument as the
// creature's script constructor will (exactly one number, the kind) and then refuses.
#pragma once

#include "lua/lua_class.h"
#include "world/creature.h"

namespace grv {

struct CreatureBinding {
    using Object = Creature;
    static constexpr const char* className = "Creature";
    static void addMethods(Diluculum::LuaValueMap& table);
    static Creature* construct(const Diluculum::LuaValueList& arguments);
};

using CreatureClass = Diluculum::ScriptClass<CreatureBinding>;

// Installs the class in the variable's state and assigns its class table to the variable.
void registerCreatureClass(const Diluculum::LuaVariable& variable);

} // namespace grv
