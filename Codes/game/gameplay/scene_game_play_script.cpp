// The level script: running the level's script, and the 21 methods of the script class
// SceneGamePlay through which a script sets its level up.
//
// Every method checks its arguments before it changes anything: the count first, then each
// argument's type in order. Numbers become ints by the binding kit's rule (truncation towards
// zero; NaN and anything beyond int32 give INT32_MIN) and floats by plain narrowing. On a bare
// level the methods that add to the field, and getRandomPoint, check and then do nothing; the
// setters set the bare level's own values.
#include "gameplay/scene_game_play.h"

#include "bindings/script_globals.h"
#include "core/logger.h"
#include "core/string_utils.h"
#include "lua/lua_exceptions.h"
#include "lua/lua_value.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "script/script.h"
#include "script/vector_script.h"
#include "ui/game_menu.h"
#include "world/building.h"
#include "world/item.h"

#include <exception>

namespace grv {

using Diluculum::LuaError;
using Diluculum::LuaValueList;

namespace {

// Building slots with tags of their own in the location model.
constexpr std::int32_t kStorageSlot = 10;
constexpr std::int32_t kWellSlot = 11;

// molesLeft by mole kind.
constexpr std::size_t kMoleBeginner = 0;
constexpr std::size_t kMoleMature = 1;
constexpr std::size_t kMoleVeteran = 2;

void requireCount(const LuaValueList& params, std::size_t count, const char* text) {
    if (params.size() != count)
        throw LuaError(text);
}

void requireSome(const LuaValueList& params, const char* text) {
    if (params.empty())
        throw LuaError(text);
}

// Minutes and seconds as milliseconds; a time beyond the field's range keeps its low 32 bits,
// as the sum of two in-range ints would.
std::uint32_t medalTime(const LuaValueList& params) {
    const std::int64_t minutes = params[0].asInteger();
    const std::int64_t seconds = params[1].asInteger();
    return static_cast<std::uint32_t>(minutes * 60000 + seconds * 1000);
}

std::string slotTagName(std::int32_t slot) {
    if (slot == kStorageSlot)
        return "tag_storage";
    if (slot == kWellSlot)
        return "tag_well";
    return ruvo::strprintf("tag_buildings_%d", slot);
}

} // namespace

bool SceneGamePlay::loadLevel(const char* name) {
    const std::string path = ruvo::strprintf("store/scripts/levels/%s.lua", name ? name : "");
    return runLevelScript(ruvo::ContentManager::getInstance().LoadScript(path));
}

bool SceneGamePlay::runLevelScript(ruvo::Script* script) {
    levelScript.reset(script);
    if (!levelScript)
        return true; // no state could be made (logged)
    if (levelScript->getText().empty()) {
        // A missing file, which the content manager has logged: a level without a script.
        levelScript.reset();
        return true;
    }
    try {
        ProfileManager& profile = ProfileManager::getInstance();
        if (!levelScript->executed) {
            registerLevelScriptGlobals(*levelScript, *this, profile);
            levelScript->Execute();
        }
        (*levelScript)["onInit"]();
        refreshLevelInformation();
        const std::int32_t index = profile.getCurrentLevelIndex();
        if (gameMenu)
            gameMenu->showCombometer(index != 0 && index != 1);
    } catch (const std::exception& error) {
        ruvo::Logger::getInstance().error(
            "SceneFarm::loadLevel() Level script throw exception: %s\n", error.what());
    } catch (...) {
        ruvo::Logger::getInstance().error(
            "SceneFarm::loadLevel() Level script throw exception: %s\n", "unknown exception");
    }
    return true;
}

void SceneGamePlay::refreshLevelInformation() {
    ProfileManager::getInstance().recomputeGoals();
    updateBuildingBoards();
}

// --- The script methods -------------------------------------------------------------------

int SceneGamePlay::luaGetRandomPoint(lua_State* state) {
    if (scriptMade)
        return 0;
    ruvo::Vector3fClass::pushCopy(state, getRandomFieldPoint());
    return 1;
}

LuaValueList SceneGamePlay::luaGetPlayer(const LuaValueList&) {
    return {};
}

LuaValueList SceneGamePlay::luaGetCreature(const LuaValueList&) {
    return {};
}

LuaValueList SceneGamePlay::luaGetBuilding(const LuaValueList&) {
    return {};
}

LuaValueList SceneGamePlay::luaGetTransport(const LuaValueList&) {
    return {};
}

LuaValueList SceneGamePlay::luaAddTransport(const LuaValueList&) {
    return {};
}

LuaValueList SceneGamePlay::luaAddCreature(const LuaValueList& params) {
    requireCount(params, 1, "SceneFarm::luaAddCreature() Exactly one parameter was expected.");
    const std::int32_t kind = params[0].asInteger();
    if (!scriptMade)
        addNewCreature(kind);
    return {};
}

LuaValueList SceneGamePlay::luaAddBuilding(const LuaValueList& params) {
    requireCount(params, 3, "SceneFarm::luaAddBuilding() Three parameteres was expected.\n");
    const std::int32_t uid = params[0].asInteger();
    const std::int32_t level = params[1].asInteger();
    const std::int32_t slot = params[2].asInteger();
    if (scriptMade)
        return {};

    auto building = std::make_unique<Building>(uid, level, slot);
    if (locationModel && building->model) {
        if (ruvo::MOTag* tag = locationModel->getTag(slotTagName(slot)))
            tag->getMatrix(building->model->transform);
    }
    // Only the first building given for a slot stands on the field; every further one only
    // adds its kind to what the player may build there. A slot the profile has no record of
    // counts as empty.
    ProfileManager& profile = ProfileManager::getInstance();
    const BuildingSlot* record = profile.getBuildingSlot(slot);
    const std::int32_t kindsBefore = record ? record->kindCount : 0;
    if (kindsBefore == 0)
        registerBuilding(std::move(building));
    profile.registerBuilding(uid, level, slot);
    return {};
}

LuaValueList SceneGamePlay::luaAddItem(const LuaValueList& params) {
    requireCount(params, 1, "SceneFarm::luaAddItem() One parameteres was expected.\n");
    const std::int32_t uid = params[0].asInteger();
    if (scriptMade)
        return {};
    std::unique_ptr<Item> item = Item::create(uid);
    if (!item)
        return {}; // a uid without a model (logged)
    Item& added = addItemToField(std::move(item));
    if (added.model) {
        const ruvo::Vector3f point = getRandomFieldPoint();
        added.setPosition(point.x, point.y, point.z);
    }
    return {};
}

LuaValueList SceneGamePlay::luaAddDropTrigger(const LuaValueList& params) {
    requireCount(params, 3, "SceneFarm::luaAddDropTrigger() Three parameteres was expected.\n");
    const std::int32_t delay = params[0].asInteger();
    const std::int32_t kind = params[1].asInteger();
    const std::int32_t count = params[2].asInteger();
    if (!scriptMade)
        addTimedDrop(delay, kind, count);
    return {};
}

LuaValueList SceneGamePlay::luaSendGlobalEvent(const LuaValueList& params) {
    requireSome(params, "SceneFarm::luaSendGlobalEvent() One parameteres was expected.\n");
    // Pair by pair: a pair that fails leaves the ones before it stored; a name without a
    // value is ignored.
    for (std::size_t i = 0; i + 1 < params.size(); i += 2) {
        const std::string& name = params[i].asString();
        const float value = static_cast<float>(params[i + 1].asNumber());
        globalEvents[name] = value;
    }
    return {};
}

LuaValueList SceneGamePlay::luaGetGloabEvent(const LuaValueList& params) {
    requireSome(params, "SceneFarm::luaGetGloabEvent() One parameteres was expected.\n");
    const auto found = globalEvents.find(params[0].asString());
    if (found == globalEvents.end())
        return {false, 0};
    return {true, static_cast<double>(found->second)};
}

LuaValueList SceneGamePlay::luaDeleteGloabEvent(const LuaValueList& params) {
    requireSome(params, "SceneFarm::luaDeleteGloabEvent() One parameteres was expected.\n");
    globalEvents.erase(params[0].asString());
    return {};
}

LuaValueList SceneGamePlay::luaSetGoldTime(const LuaValueList& params) {
    requireCount(params, 2, "SceneFarm::luaSetGoldTime() Two parameteres was expected.\n");
    goldTime = medalTime(params);
    return {};
}

LuaValueList SceneGamePlay::luaSetSilverTime(const LuaValueList& params) {
    requireCount(params, 2, "SceneFarm::luaSetSilverTime() Two parameteres was expected.\n");
    silverTime = medalTime(params);
    return {};
}

LuaValueList SceneGamePlay::luaSetBearChance(const LuaValueList& params) {
    requireCount(params, 1, "SceneFarm::luaSetBearChance() One parameteres was expected.\n");
    bearChance = static_cast<float>(params[0].asNumber());
    return {};
}

LuaValueList SceneGamePlay::luaSetMoleChance(const LuaValueList& params) {
    requireCount(params, 1, "SceneFarm::luaSetMoleChance() One parameteres was expected.\n");
    moleChance = static_cast<float>(params[0].asNumber());
    return {};
}

LuaValueList SceneGamePlay::luaSetMoleCountVeteran(const LuaValueList& params) {
    requireCount(params, 1, "SceneFarm::luaSetMoleCountVeteran() One parameteres was expected.\n");
    molesLeft[kMoleVeteran] = params[0].asInteger();
    return {};
}

LuaValueList SceneGamePlay::luaSetMoleCountMature(const LuaValueList& params) {
    requireCount(params, 1, "SceneFarm::luaSetMoleCountMature() One parameteres was expected.\n");
    molesLeft[kMoleMature] = params[0].asInteger();
    return {};
}

LuaValueList SceneGamePlay::luaSetMoleCountBeginner(const LuaValueList& params) {
    requireCount(params, 1, "SceneFarm::luaSetMoleCountBeginner() One parameteres was expected.\n");
    molesLeft[kMoleBeginner] = params[0].asInteger();
    return {};
}

LuaValueList SceneGamePlay::luaIsCollectionEffectActive(const LuaValueList& params) {
    if (params.empty())
        throw Diluculum::TypeMismatchError("number", "nil");
    const std::int32_t effect = params[0].asInteger();
    return {ProfileManager::getInstance().isCollectionEffectActive(effect)};
}

} // namespace grv
