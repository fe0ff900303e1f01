// The script classes "Building" and "Transport": class tables without methods, whose "new"
// makes a bare entity owned by its block (a building that is never dressed, a transport with
// no behaviour). Neither object is on any field.
#pragma once

#include "lua/lua_class.h"
#include "world/building.h"
#include "world/transport.h"

namespace grv {

struct BuildingBinding {
    using Object = Building;
    static constexpr const char* className = "Building";
    static void addMethods(Diluculum::LuaValueMap&) {}
};

struct TransportBinding {
    using Object = Transport;
    static constexpr const char* className = "Transport";
    static void addMethods(Diluculum::LuaValueMap&) {}
};

using BuildingClass = Diluculum::ScriptClass<BuildingBinding>;
using TransportClass = Diluculum::ScriptClass<TransportBinding>;

// Each installs its class in the variable's state and assigns the class table to it.
void registerBuildingClass(const Diluculum::LuaVariable& variable);
void registerTransportClass(const Diluculum::LuaVariable& variable);

} // namespace grv
