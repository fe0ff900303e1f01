// The profile manager: construction, the level-state reset, camera memory, the current level,
// the plain getters and the per-frame update (trips, the water and money displays, income).
#include "profile/profile_manager.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "core/timer.h"
#include "core/user_folder.h"
#include "gameplay/game_handler.h"
#include "resource/data.h"
#include "resource/locale_manager.h"
#include "resource/resource_manager.h"
#include "script/script.h"
#include "sound/sound_manager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace grv {

namespace {

constexpr const char* kLevelListName = "store/levels.xml";
constexpr const char* kPriceScriptName = "store/scripts/prices.lua";

// The money figure's step for a distance to the money.
std::int32_t moneyFigureStep(std::int32_t distance) {
    // For a distance of 1 or more the step is never larger than the distance, so the figure cannot
    // overshoot. A distance of 2345 takes 2 steps of 1000, 3 of 100, 4 of 10 and 5 of 1, 14 in
    // all.
    if (distance >= 10000)
        return 10000;
    if (distance >= 1000)
        return 1000;
    if (distance > 100)
        return 100;
    if (distance > 10)
        return 10;
    return 1;
}

ProfileManager* g_instanceOverride = nullptr;

} // namespace

ProfileManager& ProfileManager::getInstance() {
    if (g_instanceOverride)
        return *g_instanceOverride;
    // The initialiser runs only when control first gets here, so an override set earlier keeps the
    // profile and store files unread. The heap object has no destructor run at exit.
    static ProfileManager* instance = new ProfileManager(ruvo::ContentManager::getInstance());
    return *instance;
}

// The pointer is not owned. Clear the override before its manager is destroyed, or getInstance
// returns a dangling reference.
void ProfileManager::setInstanceOverride(ProfileManager* manager) {
    g_instanceOverride = manager;
}

// Defaults are set before the profile is loaded, so that whatever the load applies replaces them.
// Moving the avatar or volume defaults below loadProfile would overwrite the player's settings.
ProfileManager::ProfileManager(ruvo::ContentManager& content) : content(content) {
    // The bases and every field start empty or zero; fullscreen is preferred.
    resetLevelState();
    comboRate = 2.0f;
    deviceBenchmark.fill(-1);
    setAvatar(2);
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    if (ruvo::SoundManager* sound = device.getSoundManager()) {
        sound->setMusicVolume(0.7f);
        sound->setEffectsVolume(1.0f);
    }
    // The profiles must be listed first, because loadProfile reads the current entry of that list.
    scanProfiles(ruvo::getUserFolderPath());
    profileLoaded = loadProfile();
    // Applied after the load so that the device gets the final value of the field.
    device.setFullscreen(fullscreen);
    mergeLevelList();
    readPriceTable();
    // A fresh manager never keeps the reserved block of the profile it loaded.
    reserved.fill(0);
    setDefaultSizes();
}

ProfileManager::ProfileManager(const Diluculum::LuaValueList&)
    : content(ruvo::ContentManager::getInstance()) {
    // Nothing the in-class defaults prefer: a script's manager holds zeros only.
    fullscreen = false;
    // Other in-class defaults stand: currentLevel stays -1, so there is no current level.
    // resetLevelState is not called either, so even the kinds a level opens at its start are
    // locked.
    savedMusicVolume = 0.0f;
    savedEffectsVolume = 0.0f;
}

ProfileManager::~ProfileManager() = default;

void ProfileManager::mergeLevelList() {
    ruvo::ResourceData* resource = content.FindResource(kLevelListName);
    updateData(*resource);
    // The resource is released here, once updateData has read it.
    ruvo::deleteResourceData(resource);
}

void ProfileManager::readPriceTable() {
    ruvo::Logger& log = ruvo::Logger::getInstance();
    std::unique_ptr<ruvo::Script> script(content.LoadScript(kPriceScriptName));
    if (!script)
        return; // no state could be made (logged)
    // A script that comes back already executed is not run again. The flag is tested a second time
    // afterwards because it also tells whether the run succeeded.
    if (!script->executed)
        script->Execute();
    if (!script->executed)
        return; // the failed run is logged
    // Nothing of a broken table may end the start-up: what cannot be read stays 0.
    try {
        const Diluculum::LuaValue table = (*script)["prices"].value();
        if (table.type() != LUA_TTABLE) {
            // A script without text is a missing file, which the content manager has logged.
            if (!script->getText().empty())
                log.warning(
                    "ProfileManager::ProfileManager() The price table 'prices' is missing\n");
            return;
        }
        // Lua's element numbers are the uids, with no shift by one. Uid 0 and those above 327 are
        // not read and keep the price 0.
        for (std::int32_t uid = 1; uid <= kPricedUids; ++uid) {
            const Diluculum::LuaValue& price = table[Diluculum::LuaValue(uid)];
            // Prices are written as they are read, so an exception further on keeps the ones
            // already stored, and a bad entry costs only its own price.
            if (price.type() == LUA_TNUMBER)
                prices[uid] = price.asSaturatedInteger();
            else
                log.warning("ProfileManager::ProfileManager() Price %d is not a number\n", uid);
        }
    } catch (const std::exception& error) {
        log.warning("ProfileManager::ProfileManager() The price table could not be read: %s\n",
                    error.what());
    }
}

// Kinds missing from the list keep size 0 and so take no room. A room of 100 holds 50 units of 302
// (size 2) or 20 of 308 (size 5).
void ProfileManager::setDefaultSizes() {
    struct Size {
        std::int32_t uid;
        std::int32_t size;
    };
    static constexpr Size kDefaults[] = {
        {1, 4},   {2, 20},  {3, 8},   {4, 10},  {5, 10},  {6, 4},   {7, 10},  {301, 1},
        {302, 2}, {303, 4}, {304, 4}, {305, 2}, {306, 0}, {307, 2}, {308, 5}, {309, 3},
        {310, 3}, {311, 1}, {312, 3}, {313, 2}, {314, 2}, {315, 2}, {316, 4}, {317, 3},
        {318, 5}, {319, 3}, {320, 3}, {321, 3}, {322, 1}, {323, 4}, {324, 3}, {325, 3},
    };
    for (const Size& entry : kDefaults)
        sizes[entry.uid] = entry.size;
}

// Chosen effects, the storage bonus, prices, sizes and the current level survive. The active
// effects do not, so applyCollectionEffects has to come after this call for them to last into the
// level.
void ProfileManager::resetLevelState() {
    counts.fill(0); // the money with them
    collected.fill(0);
    displayedMoney = 0;
    displayedWater = 0.0f;
    unlocked.fill(0);
    // Written straight into the table and not through unlockEntity, so the listener hears nothing
    // of these.
    for (std::int32_t uid : {1, 2, 3, 4, 6, 7})
        unlocked[uid] = 1; // the bear (5) stays locked
    goals.clear();
    goalsMet = false;
    for (std::int32_t t = 1; t <= kTransportCount; ++t) {
        transportLevel[t] = 0;
        departureTime[t] = 0;
        cargo[t].clear();
        tripCount[t] = 0;
    }
    storageUsed = 0;
    // Until setStorageLevel gives room again, any kind with a size is refused unless a bonus
    // covers it.
    storageRoom = 0;
    buildingSlots.fill(BuildingSlot{});
    slotInitialUid.fill(0);
    slotUid.fill(0);
    storageLevel = 0;
    wellLevel = 0;
    moneyTick = 0;
    incomeTimer = 0;
    activeEffects.fill(0);
}

void ProfileManager::update() {
    // Trips are settled first, so money a returning car brings is already counted when the money
    // figure steps below. The progress values returned are not needed here.
    updateTransport(2);
    updateTransport(1);

    const float water = static_cast<float>(counts[kWaterUid]) - displayedWater;
    // The tolerance is half a step: from 0.06 away one step lands 0.04 past the water and the
    // display rests, where a smaller tolerance could leave it swinging. The step is per call, so
    // one unit takes about ten updates.
    if (std::fabs(water) > 0.05f)
        displayedWater += water > 0.0f ? 0.1f : -0.1f;

    ruvo::Timer& timer = ruvo::Timer::getInstance();
    if (isCollectionEffectActive(4)) {
        incomeTimer += timer.channels[ruvo::Timer::GAME_TIME].delta;
        if (incomeTimer >= 1000) {
            // Five coins for each 1000 ms, rounded down: 1250 ms gives 6.25 and pays 6.
            const auto amount = static_cast<std::int32_t>(std::floor(incomeTimer / 1000.0 * 5.0));
            addMoney(amount, IGameHandler::ACTION_REWARD, 0);
            // The timer restarts from 0 whether or not addMoney was allowed, and the time behind
            // the dropped fraction is not carried over.
            incomeTimer = 0;
        }
    }

    const std::uint32_t now = timer.channels[ruvo::Timer::APPLICATION_TIME].time;
    // The unsigned difference stays right when the 32-bit clock wraps round, and the casts to and
    // from the signed moneyTick keep its bits. A long frame still gives just one step, since the
    // tick moves to now.
    if (now - static_cast<std::uint32_t>(moneyTick) >= 50) {
        moneyTick = static_cast<std::int32_t>(now);
        const std::int32_t money = getMoney();
        if (displayedMoney != money) {
            // Widened because the distance between two int32 values may not fit in one. Capping it
            // at 10000 loses nothing, as the step is the same from there on.
            const std::int64_t distance = std::llabs(std::int64_t(money) - displayedMoney);
            const std::int32_t step =
                moneyFigureStep(static_cast<std::int32_t>(std::min<std::int64_t>(distance, 10000)));
            displayedMoney += displayedMoney < money ? step : -step;
        }
    }
}

std::int32_t ProfileManager::setCurrentLevelByName(const std::string& name) {
    currentLevel = findIndexByName(name);
    return currentLevel;
}

LevelRecord* ProfileManager::getCurrentLevel() {
    // A negative index is answered here without asking the level list; any other is passed on as
    // it is.
    return currentLevel < 0 ? nullptr : getLevel(currentLevel);
}

const char* ProfileManager::getCurrentLevelName() {
    return currentLevel < 0 ? nullptr : getLevelName(currentLevel);
}

void ProfileManager::storeCamera(const ruvo::Vector3f& position, const ruvo::Vector3f& target,
                                 float zoomBlend, std::int32_t zoomDirection, float zoomRatio) {
    cameraPosition = position;
    cameraTarget = target;
    cameraZoomBlend = zoomBlend;
    cameraZoomDirection = zoomDirection;
    cameraZoomRatio = zoomRatio;
    cameraSaved = true;
}

// Copies the fields whether or not a camera was stored, so ask isCameraSaved first.
void ProfileManager::restoreCamera(ruvo::Vector3f& position, ruvo::Vector3f& target,
                                   float& zoomBlend, std::int32_t& zoomDirection,
                                   float& zoomRatio) const {
    position = cameraPosition;
    target = cameraTarget;
    zoomBlend = cameraZoomBlend;
    zoomDirection = cameraZoomDirection;
    zoomRatio = cameraZoomRatio;
}

// The caller's array must hold all kBenchmarkCount values, since the whole block of seven is
// copied without a length.
void ProfileManager::getDeviceBenchmark(std::int32_t* out) const {
    std::memcpy(out, deviceBenchmark.data(), sizeof deviceBenchmark);
}

void ProfileManager::setDeviceBenchmark(const std::int32_t* values) {
    std::memcpy(deviceBenchmark.data(), values, sizeof deviceBenchmark);
}

// Grass is not translated here as it is in the ledger's methods: ask for water by 402, not 401.
std::int32_t ProfileManager::getItemCount(std::int32_t uid) const {
    return isUid(uid) ? counts[uid] : 0;
}

std::int32_t ProfileManager::getPrice(std::int32_t uid) const {
    return isUid(uid) ? prices[uid] : 0;
}

std::int32_t ProfileManager::getItemSize(std::int32_t uid) const {
    return isUid(uid) ? sizes[uid] : 0;
}

std::int32_t ProfileManager::getCollectedCount(std::int32_t uid) const {
    return isUid(uid) ? collected[uid] : 0;
}

bool ProfileManager::isUnlocked(std::int32_t uid) const {
    return isUid(uid) && unlocked[uid] != 0;
}

std::int32_t ProfileManager::getSlotInitialUid(std::int32_t slot) const {
    return isSlot(slot) ? slotInitialUid[slot] : 0;
}

std::int32_t ProfileManager::getSlotUid(std::int32_t slot) const {
    return isSlot(slot) ? slotUid[slot] : 0;
}

// Changes only what stands there now; the uid placed at the start, the building counts and the
// slot's list of kinds stay as they are.
void ProfileManager::setSlotUid(std::int32_t slot, std::int32_t uid) {
    if (isSlot(slot))
        slotUid[slot] = uid;
}

// The pointer leads into the manager's own array, so it stays valid as long as the manager, but
// resetLevelState empties the record behind it.
const BuildingSlot* ProfileManager::getBuildingSlot(std::int32_t slot) const {
    return isSlot(slot) ? &buildingSlots[slot - 1] : nullptr;
}

void ProfileManager::setAvatar(std::int32_t code) {
    // Stored first because isFemaleAvatar reads the field: code 4 then selects the female texts,
    // while 2 does not.
    avatar = code;
    // Localised texts are looked up in their female form first for a female avatar.
    ruvo::LocaleManager::getInstance().genderSuffix = isFemaleAvatar() ? "female" : "";
}

bool ProfileManager::isCollectionEffectActive(std::int32_t effect) const {
    if (effect == 0)
        return false; // 0 marks an empty slot, not an effect
    // An effect held in two slots still gives a plain true, so it does not add up.
    for (std::int32_t active : activeEffects)
        if (active == effect)
            return true;
    return false;
}

} // namespace grv
