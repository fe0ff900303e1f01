// The ProfileManager class's method table: the profile's own value-list methods under the
// names the level scripts call.
#include "bindings/profile_manager_class.h"

namespace grv {

void ProfileManagerBinding::addMethods(Diluculum::LuaValueMap& table) {
    ProfileManagerClass::addMethod<&ProfileManager::luaSetMoneyCount>(table, "setMoneyCount");
    ProfileManagerClass::addMethod<&ProfileManager::luaSetItemCount>(table, "setItemCount");
    ProfileManagerClass::addMethod<&ProfileManager::luaAddGoal>(table, "addGoal");
    ProfileManagerClass::addMethod<&ProfileManager::luaSetTransportLevel>(table,
                                                                          "setTransportLevel");
    ProfileManagerClass::addMethod<&ProfileManager::luaUnlockBuy>(table, "unlockEntity");
}

void registerProfileManagerClass(const Diluculum::LuaVariable& variable) {
    ProfileManagerClass::registerClass(variable);
}

} // namespace grv
