// The farm's ledger: money, item counts, storage room, unlocking, the buildings on their slots
// and the level's goals. Every change is told to the listener in the order the level's events
// expect: they read the profile in between.
#include "core/logger.h"
#include "gameplay/game_handler.h"
#include "profile/farm_kinds.h"
#include "profile/profile_manager.h"

namespace grv {

namespace {

// The ledger books a grass tuft as water.
std::int32_t bookedUid(std::int32_t uid) {
    return uid == ProfileManager::kGrassUid ? ProfileManager::kWaterUid : uid;
}

} // namespace

// Reads counts without a range check, so the caller validates uid and stores the new count before
// calling.
void ProfileManager::tellCount(std::int32_t uid) {
    if (listener)
        listener->onCountChanged(uid, counts[uid]);
}

// Also unchecked against the table. A kind that is not stored gives 0, so its changes pass
// roomFits and leave storageUsed alone.
std::int32_t ProfileManager::roomOf(std::int32_t uid) const {
    return isStoredKind(uid) ? sizes[uid] : 0;
}

// With room 100, no bonus and 97 used, a rise of 3 fits and a rise of 4 does not. The sum is made
// in 64 bits, so a large bonus cannot overflow it.
bool ProfileManager::roomFits(std::int64_t room) const {
    // Compared signed: a negative free room refuses every rise, yet never a fall or a kind
    // that takes no room (the well's water would stop).
    return room <= 0 || room <= std::int64_t(storageRoom) + storageBonus - storageUsed;
}

void ProfileManager::addStorageUsed(std::int64_t room) {
    storageUsed = saturate(storageUsed + room);
}

std::int32_t ProfileManager::getFreeStorage() const {
    return saturate(std::int64_t(storageRoom) + storageBonus - storageUsed);
}

// The money itself is the measure of a money goal, so collected is not touched here. A refusal, by
// the listener or for lack of money, changes nothing and tells no one.
bool ProfileManager::addMoney(std::int32_t amount, std::int32_t actionKind, std::int32_t target) {
    if (listener && !listener->isActionAllowed(amount, actionKind, target))
        return false;
    const std::uint32_t held = static_cast<std::uint32_t>(counts[kMoneyUid]);
    // The amount is negated as unsigned because negating INT32_MIN as a signed number would
    // overflow. Holding 50, an amount of -80 becomes 80 and is refused, while -50 passes and
    // leaves 0.
    if (amount < 0 && held < 0u - static_cast<std::uint32_t>(amount))
        return false;
    counts[kMoneyUid] = saturate(std::int64_t(counts[kMoneyUid]) + amount);
    // The goals come before the notification, so a listener that reads the profile from
    // onMoneyChanged finds them up to date.
    recomputeGoals();
    if (listener)
        listener->onMoneyChanged(counts[kMoneyUid]);
    return true;
}

// Here the listener is told last, with goals and storage already settled; addItem and removeItem
// tell it before both. An unchanged count returns false and raises no event.
bool ProfileManager::setItemCountPaid(std::int32_t uid, std::int32_t count) {
    uid = bookedUid(uid);
    if (!isUid(uid) || count == counts[uid])
        return false;
    // Only the difference is booked: going from 2 to 5 units of a stored kind of size 4 asks for
    // 12, going back gives -12. The subtraction is widened first so that extreme counts cannot
    // overflow.
    const std::int64_t room = (std::int64_t(count) - counts[uid]) * roomOf(uid);
    if (!roomFits(room))
        return false;
    counts[uid] = count;
    recomputeGoals();
    addStorageUsed(room);
    tellCount(uid);
    return true;
}

bool ProfileManager::canAddItem(std::int32_t uid) const {
    uid = bookedUid(uid);
    // The order of the tests matters: isUid guards both table reads that follow. A count at
    // INT32_MAX is refused because addItem raises it with a plain increment.
    return isUid(uid) && counts[uid] != INT32_MAX && roomFits(roomOf(uid));
}

bool ProfileManager::addItem(std::int32_t uid) {
    if (!canAddItem(uid))
        return false;
    // canAddItem translated only its own copy of uid, so the translation is repeated before the
    // tables are written.
    uid = bookedUid(uid);
    ++counts[uid];
    // The goals measure this running total, which removeItem leaves alone, so giving an item away
    // does not undo progress. It can stand higher than the count and therefore saturates
    // separately.
    collected[uid] = saturate(std::int64_t(collected[uid]) + 1);
    // The listener is called while goalsMet and storageUsed still hold their values from before
    // this unit.
    tellCount(uid);
    recomputeGoals();
    addStorageUsed(roomOf(uid));
    return true;
}

bool ProfileManager::removeItem(std::int32_t uid) {
    uid = bookedUid(uid);
    if (!isUid(uid) || counts[uid] <= 0)
        return false;
    --counts[uid];
    tellCount(uid);
    recomputeGoals();
    addStorageUsed(-std::int64_t(roomOf(uid)));
    return true;
}

// Books the whole batch with one notification and one pass over the goals, where n calls of
// addItem would make n of each.
bool ProfileManager::addPaidItem402(std::int32_t n) {
    const std::int64_t room = std::int64_t(n) * roomOf(kWaterUid);
    if (!roomFits(room))
        return false;
    counts[kWaterUid] = saturate(std::int64_t(counts[kWaterUid]) + n);
    collected[kWaterUid] = saturate(std::int64_t(collected[kWaterUid]) + n);
    tellCount(kWaterUid);
    recomputeGoals();
    addStorageUsed(room);
    return true;
}

// Adds count times price in 64 bits and saturates only the total; 3 units at a price of 50 add
// 150.
std::int32_t ProfileManager::getProductsValue() const {
    std::int64_t value = std::int64_t(counts[kBearUid]) * prices[kBearUid];
    for (std::int32_t uid = 301; uid <= 327; ++uid)
        if (uid != 306 && uid != 327)
            value += std::int64_t(counts[uid]) * prices[uid];
    return saturate(value);
}

bool ProfileManager::unlockEntity(std::int32_t uid) {
    if (!isUid(uid))
        return false;
    unlocked[uid] = 1;
    // A building or transport level opens the levels below it, down to its family's base.
    const bool family = (uid >= 100 && uid <= 199) || (uid >= 200 && uid <= 299);
    // The remainder by 5 finds the base. For 113 the base is 110, so 112 and 111 are opened and
    // 110 itself is not; for 110 the loop does not run.
    if (family)
        for (std::int32_t lower = uid - 1; lower > uid - uid % 5; --lower)
            unlocked[lower] = 1;
    if (isAnimalUid(uid) && listener)
        listener->onEntityUnlocked(uid);
    return true;
}

// The count, well and storage effects come before the slot test, so they hold even when the
// building cannot be placed.
void ProfileManager::registerBuilding(std::int32_t kind, std::int32_t level, std::int32_t slot) {
    // Each level has its own uid, counted up from kind: kind 101 at level 3 stands as 103.
    const std::int32_t standing = kind + level - 1;
    if (isUid(standing))
        ++counts[standing];
    if (kind == kWellUid) {
        // The grass uid is booked as water, so this fills the well. Going through setItemCountPaid
        // tells the listener but leaves collected alone, so the starting water does not count
        // towards a goal.
        setItemCountPaid(kGrassUid, wellCapacity(level));
        wellLevel = level;
    } else if (kind == kStorageUid) {
        setStorageLevel(level);
    }
    if (!isSlot(slot)) {
        ruvo::Logger::getInstance().warning(
            "ProfileManager::registerBuilding() No building slot %d; kind %d is not placed\n", slot,
            kind);
        return;
    }
    slotInitialUid[slot] = standing;
    slotUid[slot] = standing;
    // The records are 0-based while slotUid and slotInitialUid are indexed by the slot number
    // itself. Both uids are already written, so a full record loses only the listing.
    BuildingSlot& record = buildingSlots[slot - 1];
    if (record.kindCount >= BuildingSlot::kMaxKinds) {
        ruvo::Logger::getInstance().warning(
            "ProfileManager::registerBuilding() Slot %d holds %d kinds already; kind %d is not "
            "listed\n",
            slot, BuildingSlot::kMaxKinds, kind);
        return;
    }
    record.kinds[record.kindCount++] = isBaseBuildingUid(kind) ? kind + 1 : kind;
}

// The level is stored even when it has no entry in the table. Goods already stored stay booked, so
// a smaller room can make the free room negative.
void ProfileManager::setStorageLevel(std::int32_t level) {
    static constexpr std::int32_t kRoom[] = {100, 250, 600, 1000};
    storageLevel = level;
    if (level >= 1 && level <= 4)
        storageRoom = kRoom[level - 1];
}

void ProfileManager::addGoal(std::int32_t uid, std::int32_t target) {
    goals.push_back(Goal{false, uid, target, 0});
    // Evaluated at once, so an unmet new goal clears goalsMet and one that is already satisfied
    // counts immediately.
    recomputeGoals();
}

void ProfileManager::recomputeGoals() {
    std::size_t met = 0;
    for (Goal& goal : goals) {
        if (goal.uid == kMoneyUid) {
            // A reached money goal is frozen: with a target of 500, reaching 520 marks it, and
            // spending down to 100 changes neither reached nor current.
            if (!goal.reached) {
                goal.current = counts[kMoneyUid];
                goal.reached = goal.current >= goal.target;
            }
            met += goal.reached ? 1 : 0;
            continue;
        }
        // Other goals are compared afresh on each pass, and met follows the comparison, not the
        // reached flag. A uid outside the tables counts as 0 collected.
        const std::int32_t value = isUid(goal.uid) ? collected[goal.uid] : 0;
        if (value >= goal.target) {
            goal.reached = true;
            ++met;
        }
        goal.current = value;
    }
    // An empty list is not a success; without the first test a level would count as won before its
    // goals were added.
    goalsMet = !goals.empty() && met >= goals.size();
}

void ProfileManager::fillGoals() {
    for (Goal& goal : goals) {
        // The flag is what makes a money goal count in the recompute below; the other goals pass
        // because collected now equals the target.
        goal.reached = true;
        if (isUid(goal.uid)) {
            counts[goal.uid] = goal.target;
            collected[goal.uid] = goal.target;
        }
    }
    recomputeGoals();
}

} // namespace grv
