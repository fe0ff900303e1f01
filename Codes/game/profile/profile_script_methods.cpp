// The profile's methods for the level scripts ("Profile:setMoneyCount(250)" and the like). Every
// argument is checked before anything changes: the count first, then each argument's type in
// order, then its range. Amounts (money, counts, goals) saturate at the int32 limits, as the
// ledger's own sums do; uids and levels keep the kit's rule, and their range checks refuse
// what lies outside.
#include "lua/lua_exceptions.h"
#include "lua/lua_value.h"
#include "profile/profile_manager.h"

namespace grv {

namespace {

using Diluculum::LuaError;
using Diluculum::LuaValueList;

void requireCount(const LuaValueList& params, std::size_t count, const char* text) {
    if (params.size() != count)
        throw LuaError(text);
}

// The uid of a per-uid table, or the method's error.
std::int32_t requireUid(std::int32_t uid, const char* text) {
    if (!ProfileManager::isUid(uid))
        throw LuaError(text);
    return uid;
}

} // namespace

LuaValueList ProfileManager::luaSetMoneyCount(const LuaValueList& params) {
    requireCount(params, 1, "ProfileManager::luaSetMoneyCount() One parameteres was expected.");
    counts[kMoneyUid] = params[0].asSaturatedInteger();
    return {};
}

LuaValueList ProfileManager::luaSetItemCount(const LuaValueList& params) {
    requireCount(params, 2, "ProfileManager::luaSetItemCount() Two parameteres was expected.");
    const std::int32_t uid = params[0].asInteger();
    const std::int32_t count = params[1].asSaturatedInteger();
    setItemCountPaid(requireUid(uid, "ProfileManager::luaSetItemCount() Unknown uid."), count);
    return {};
}

LuaValueList ProfileManager::luaUnlockBuy(const LuaValueList& params) {
    requireCount(params, 1, "ProfileManager::luaUnlockBuy() One parameteres was expected.");
    const std::int32_t uid = params[0].asInteger();
    unlockEntity(requireUid(uid, "ProfileManager::luaUnlockBuy() Unknown uid."));
    return {};
}

LuaValueList ProfileManager::luaAddGoal(const LuaValueList& params) {
    requireCount(params, 2, "ProfileManager::luaAddGoal() Two parameteres was expected.");
    const std::int32_t uid = params[0].asInteger();
    const std::int32_t target = params[1].asSaturatedInteger();
    addGoal(requireUid(uid, "ProfileManager::luaAddGoal() Unknown uid."), target);
    return {};
}

LuaValueList ProfileManager::luaSetTransportLevel(const LuaValueList& params) {
    requireCount(params, 2, "ProfileManager::luaSetTransportLevel() One parameteres was expected.");
    // The type is checked before the level is looked at.
    const std::int32_t type = params[0].asInteger();
    if (type < 0 || type > kTransportCount)
        throw LuaError("ProfileManager::luaSetTransportLevel() Unknown transport type.");
    // Type 0 stores a level nothing reads.
    transportLevel[type] = static_cast<std::uint8_t>(params[1].asInteger());
    return {};
}

} // namespace grv
