// The script class "ProfileManager": the player's state for a level, as the level scripts set
// it through the global Profile (the singleton, by reference) with its five methods:
//
//   Profile:setMoneyCount(150)          Profile:setItemCount(uid, count)
//   Profile:addGoal(uid, count)         Profile:setTransportLevel(type, level)
//   Profile:unlockEntity(uid)
//
// Its class table is the global _Player; _Player.new() makes a second, empty manager owned by
// its block, which the singleton and Profile never see.
#pragma once

#include "lua/lua_class.h"
#include "profile/profile_manager.h"

namespace grv {

struct ProfileManagerBinding {
    using Object = ProfileManager;
    static constexpr const char* className = "ProfileManager";
    static void addMethods(Diluculum::LuaValueMap& table);
    static ProfileManager* construct(const Diluculum::LuaValueList& arguments) {
        return new ProfileManager(arguments);
    }
};

using ProfileManagerClass = Diluculum::ScriptClass<ProfileManagerBinding>;

// Installs the class in the variable's state and assigns its class table to the variable.
void registerProfileManagerClass(const Diluculum::LuaVariable& variable);

} // namespace grv
