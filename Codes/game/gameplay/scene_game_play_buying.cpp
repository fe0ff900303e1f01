// The purchases the HUD (and the tutorial) asks of the level: an animal, a building or its
// upgrade, a better car or plane; and the building boosts and new animals of the collection
// effects.
#include "gameplay/scene_game_play.h"

#include "core/variable.h"
#include "gameplay/game_handler.h"
#include "profile/farm_kinds.h"
#include "profile/profile_manager.h"
#include "sound/sound.h"
#include "world/building.h"
#include "world/creature.h"

#include <cmath>

namespace grv {

namespace {

// Carries out purchases in a fixed order: check the action lock where there is one, work out the
// price, take the money, and then change the level and fire the events. A refused payment
// therefore returns before any animal, building or transport has changed. Buildings and transports
// end by laying the boards out again, since the offered levels and prices have moved on. The
// collection effects share the same paths, with buyBuilding called as free and addNewCreature
// skipping payment altogether.
constexpr std::int32_t kMixerLockedUids[] = {111, 112};
constexpr std::int32_t kMixerLock = 18;
constexpr std::int32_t kBuildingLock = 17;
constexpr std::int32_t kFreeReplacementEffect = 11;
constexpr float kDolliShare = 0.5f;

// Bought in an empty slot, as an upgrade, or as another kind in place of the one there.
constexpr std::int32_t kBoughtUpgrade = 0;
// Sent as the argument of TRIGGER_EVENT_BUILDING_BOUGHT, so a listener can tell the three cases
// apart.
constexpr std::int32_t kBoughtReplacement = 1;
constexpr std::int32_t kBoughtInEmptySlot = 2;

ProfileManager& profile() {
    return ProfileManager::getInstance();
}

// A purchase the money does not cover; the tutorial stays silent about it.
void refuseForMoney(SceneGamePlay& level) {
    if (!ProfileManager::getInstance().isTutorialRunning())
        level.showNotice(SceneGamePlay::NOTICE_NO_MONEY);
}

ruvo::Variable intValue(std::int32_t value) {
    return ruvo::Variable(value);
}

} // namespace

// Gives the number isActionLocked is asked about. A kind that is not listed gets 0, which
// buyAnimal takes as having no lock.
std::int32_t SceneGamePlay::animalLock(std::int32_t kind) {
    switch (kind) {
    case CREATURE_CHICKEN:
        return 5;
    case CREATURE_PIG:
        return 6;
    case CREATURE_COW:
        return 7;
    case CREATURE_DOG:
        return 8;
    case CREATURE_CAT:
        return 9;
    case CREATURE_SHEEP:
        return 10;
    default:
        return 0;
    }
}

void SceneGamePlay::playLevelSound(const char* name) {
    if (ruvo::Sound* sound = sounds.getSound(name))
        sound->play();
}

void SceneGamePlay::buyAnimal(std::int32_t kind) {
    const std::int32_t lock = animalLock(kind);
    if (lock != 0 && isActionLocked(lock))
        return;
    ProfileManager& player = profile();
    std::int32_t price = player.getPrice(kind);
    // The reduced price is cut to a whole number, so 75 becomes 37.
    if (globalEvents.contains("BONUS_DOLLI") && (kind == CREATURE_CHICKEN || kind == CREATURE_PIG))
        price = std::int32_t(std::trunc(float(price) * kDolliShare));
    if (!player.addMoney(-price, IGameHandler::ACTION_ANIMAL_BOUGHT, kind)) {
        refuseForMoney(*this);
        return;
    }
    addCreature(std::make_unique<Creature>(kind));
    fire(TRIGGER_EVENT_ANIMAL_BOUGHT, kind, intValue(1));
}

// A free purchase skips the payment but still obeys the action lock. The slot's uid is recorded in
// the profile and the building in that slot is set up anew.
void SceneGamePlay::buyBuilding(std::int32_t slot, std::int32_t uid, std::int32_t free) {
    // A multiple of five names a kind without a level, so it is taken as level 1: 110 becomes 111.
    if (uid % 5 == 0)
        ++uid;
    const bool mixer = uid == kMixerLockedUids[0] || uid == kMixerLockedUids[1];
    if (isActionLocked(mixer ? kMixerLock : kBuildingLock))
        return;
    ProfileManager& player = profile();
    std::int32_t price = free ? 0 : player.getPrice(uid);

    Building* current = nullptr;
    for (const std::unique_ptr<Building>& building : buildings)
        if (building->slot == slot)
            current = building.get();
    // The effect is spent on a change of kind in an occupied slot; an upgrade or a purchase in an
    // empty slot leaves it for later.
    if (player.isCollectionEffectActive(kFreeReplacementEffect) && current && !current->emptySlot &&
        buildingBaseOf(current->uid) != buildingBaseOf(uid)) {
        price = 0;
        player.consumeCollectionEffect();
    }
    // With a price of 0 addMoney is not called at all, so no purchase is booked there.
    if (price != 0 && !player.addMoney(-price, IGameHandler::ACTION_BUILDING_BOUGHT, uid)) {
        refuseForMoney(*this);
        return;
    }

    // Storage and well levels are also kept on their own, as the distance from the base: a storage
    // at 109 is level 4.
    if (buildingBaseOf(uid) == kStorageBase)
        player.setStorageLevel(uid - kStorageBase);
    else if (buildingBaseOf(uid) == kWellBase)
        player.setWellLevel(uid - kWellBase);
    player.setSlotUid(slot, uid);

    for (const std::unique_ptr<Building>& building : buildings) {
        if (building->slot != slot)
            continue;
        // The level within the kind, so 113 gives 3. It cannot be 0 for a positive uid, because
        // multiples of five were raised above.
        const std::int32_t step = uid % 5;
        if (step >= 2)
            playLevelSound("sfx_building_ok");
        else if (step == 1)
            playLevelSound("sfx_building");
        fire(TRIGGER_EVENT_COUNT, uid, intValue(1));
        // Has to be worked out before setup(), while the building still shows what stood in the
        // slot.
        const std::int32_t how = building->emptySlot ? kBoughtInEmptySlot
                                 : buildingBaseOf(building->uid) == buildingBaseOf(uid)
                                     ? kBoughtUpgrade
                                     : kBoughtReplacement;
        fire(TRIGGER_EVENT_BUILDING_BOUGHT, how, intValue(uid));
        // setup() takes the kind's first uid and the level separately: buying 113 passes 111 and
        // 3.
        building->setup(buildingBaseOf(uid) + 1, step);
        break;
    }
    updateBuildingBoards();
}

void SceneGamePlay::upgradeTransport(std::int32_t transport, std::int32_t uid) {
    ProfileManager& player = profile();
    if (!player.addMoney(-player.getPrice(uid), IGameHandler::ACTION_TRANSPORT_UPGRADED, uid)) {
        refuseForMoney(*this);
        return;
    }
    // The level is the uid's distance from the transport's base uid, the reverse of the sum
    // updateBuildingBoards uses to offer the next level.
    if (transport == ProfileManager::kCar)
        player.setTransportLevel(ProfileManager::kCar, uid - kCarUid);
    else if (transport == ProfileManager::kPlane)
        player.setTransportLevel(ProfileManager::kPlane, uid - kPlaneUid);
    playLevelSound("sfx_building_ok");
    playUpgradeEffect(transport);
    fire(TRIGGER_EVENT_TRANSPORT_UPGRADED, 0, intValue(0));
    updateBuildingBoards();
}

void SceneGamePlay::boostBuilding(Building& building, std::int32_t effect) {
    if (effect == 5)
        building.applyCraftBoost();
    else if (effect == 8)
        building.applyFoodBoost();
    else if (effect == 9)
        building.applyTimeBonus();
}

// Adds the animal without a price, a lock or the bought event; addCreature still counts it.
void SceneGamePlay::addNewCreature(std::int32_t kind) {
    addCreature(std::make_unique<Creature>(kind));
}

} // namespace grv
