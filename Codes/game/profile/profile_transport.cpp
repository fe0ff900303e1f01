// The car and the plane: their levels, cargo and trips. The car's goods leave the storage when
// it departs and are paid for when it arrives; the plane is paid for when it departs and
// delivers when it arrives.
#include "core/timer.h"
#include "gameplay/game_handler.h"
#include "profile/farm_kinds.h"
#include "profile/profile_manager.h"
#include "resource/resource_manager.h"
#include "sound/sound.h"

#include <algorithm>

namespace grv {

namespace {

// The plane brings at most this many units of one kind at a time.
constexpr std::int32_t kPlaneFillLimit = 100;

// Capacity and trip time differ between the car and the plane, while the number of slots is
// shared. Capacity is counted in the units of `sizes`, and a slot holds one kind of goods whatever
// its amount.
struct TransportLevel {
    std::int32_t carCapacity;
    std::int32_t planeCapacity;
    std::int32_t slots;
    std::int32_t carTrip;
    std::int32_t planeTrip;
};

// Row 0 belongs to level 1: at level 2 the car carries 100 in 3 slots and travels for 20000.
constexpr TransportLevel kLevels[] = {
    {40, 30, 2, 25000, 20000},
    {100, 60, 3, 20000, 17000},
    {240, 120, 5, 20000, 14000},
    {500, 250, 7, 17000, 12000},
};

// Levels are stored as a byte, so values outside the table can reach this point. They give null,
// as does level 0, and the getters turn that into a capacity, slot count or duration of 0.
const TransportLevel* levelRow(std::int32_t level) {
    return level >= 1 && level <= 4 ? &kLevels[level - 1] : nullptr;
}

// Guards the per-transport arrays, which are indexed directly by `t`.
bool isTransport(std::int32_t t) {
    return t == ProfileManager::kCar || t == ProfileManager::kPlane;
}

// getCargo returns a reference, so an unknown transport needs a list that outlives the call.
const std::vector<CargoEntry> kNoCargo;

} // namespace

std::uint32_t ProfileManager::gameTime() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].time;
}

void ProfileManager::playSound(const char* name) {
    // A sound that cannot be had is skipped and the trip goes on.
    if (ruvo::Sound* sound = content.LoadSound(name))
        sound->play();
}

std::int32_t ProfileManager::getTransportLevel(std::int32_t t) const {
    return isTransport(t) ? transportLevel[t] : 0;
}

void ProfileManager::setTransportLevel(std::int32_t t, std::int32_t level) {
    if (isTransport(t))
        transportLevel[t] = static_cast<std::uint8_t>(level); // kept as its low byte
}

std::int32_t ProfileManager::getTripCount(std::int32_t t) const {
    return isTransport(t) ? tripCount[t] : 0;
}

std::int32_t ProfileManager::getTransportCapacity(std::int32_t t) const {
    const TransportLevel* row = levelRow(getTransportLevel(t));
    if (!row)
        return 0;
    // An unknown transport has level 0 and was turned away above, so whatever is not the car here
    // is the plane.
    return t == kCar ? row->carCapacity : row->planeCapacity;
}

std::int32_t ProfileManager::getCargoSlots(std::int32_t t) const {
    const TransportLevel* row = levelRow(getTransportLevel(t));
    return row ? row->slots : 0;
}

float ProfileManager::getTripDuration(std::int32_t t) const {
    const TransportLevel* row = levelRow(getTransportLevel(t));
    if (!row)
        return 0.0f;
    std::int32_t ms = t == kCar ? row->carTrip : row->planeTrip;
    // The effects add up: a level 4 car with both takes 17000 - 2000 - 4000 = 11000, and a level 4
    // plane with effect 3 takes 10000.
    if (isCollectionEffectActive(3))
        ms -= 2000;
    if (t == kCar && isCollectionEffectActive(7))
        ms -= 4000;
    return static_cast<float>(ms);
}

// A departure time of 0 means the transport is at home; level 0 means it is not owned yet.
bool ProfileManager::isTransportAvailable(std::int32_t t) const {
    return isTransport(t) && transportLevel[t] != 0 && departureTime[t] == 0;
}

const std::vector<CargoEntry>& ProfileManager::getCargo(std::int32_t t) const {
    return isTransport(t) ? cargo[t] : kNoCargo;
}

// Summed in 64 bits and then clamped, so a large load cannot wrap to a negative one and pass as
// free room.
std::int32_t ProfileManager::getCargoLoad(std::int32_t t) const {
    std::int64_t load = 0;
    for (const CargoEntry& entry : getCargo(t))
        load += entry.load;
    return saturate(load);
}

bool ProfileManager::isCargoFull(std::int32_t t) const {
    return isTransport(t) && getCargoLoad(t) >= getTransportCapacity(t);
}

bool ProfileManager::isCargoEmpty(std::int32_t t) const {
    return getCargo(t).empty();
}

float ProfileManager::getCargoFillRatio(std::int32_t t) const {
    const std::int32_t capacity = getTransportCapacity(t);
    return capacity > 0 ? float(getCargoLoad(t)) / float(capacity) : 0.0f;
}

std::int32_t ProfileManager::getCargoCount(std::int32_t t, std::int32_t uid) const {
    std::int64_t units = 0;
    for (const CargoEntry& entry : getCargo(t))
        if (entry.uid == uid)
            units += entry.units;
    return saturate(units);
}

std::int32_t ProfileManager::getCargoValue(std::int32_t t) const {
    std::int64_t value = 0;
    // Prices are looked up at each call and not kept with the cargo, so the value follows any
    // price change.
    for (const CargoEntry& entry : getCargo(t))
        value += std::int64_t(getPrice(entry.uid)) * entry.units;
    return saturate(value);
}

// Looks only at room and slots and changes nothing; the car's stock is checked in addCargoUnit.
// With capacity 40 and load 35, a kind of size 6 is refused. A kind already listed needs no new
// slot.
bool ProfileManager::canAddCargo(std::int32_t t, std::int32_t uid) const {
    if (!isTransport(t) || !isUid(uid))
        return false;
    const std::int32_t free = getTransportCapacity(t) - getCargoLoad(t);
    if (free <= 0 || sizes[uid] > free)
        return false;
    const std::vector<CargoEntry>& list = cargo[t];
    const bool listed =
        std::any_of(list.begin(), list.end(), [uid](const CargoEntry& e) { return e.uid == uid; });
    return listed || std::int32_t(list.size()) < getCargoSlots(t);
}

bool ProfileManager::addCargoUnit(std::int32_t t, std::int32_t uid) {
    if (!isTransport(t) || !isUid(uid))
        return false;
    // Loaded goods stay in `counts` until the car departs, so the units already in the cargo are
    // compared with the whole stock: with 3 in stock, a fourth unit is refused.
    if (t == kCar && getCargoCount(t, uid) >= counts[uid])
        return false;
    const std::int32_t capacity = getTransportCapacity(t);
    const std::int32_t size = sizes[uid];
    if (std::int64_t(getCargoLoad(t)) + size > capacity)
        return false;
    std::vector<CargoEntry>& list = cargo[t];
    // An entry already over the capacity counts as absent.
    auto entry = std::find_if(list.begin(), list.end(), [&](const CargoEntry& e) {
        return e.uid == uid && e.load <= capacity;
    });
    if (entry == list.end()) {
        if (std::int32_t(list.size()) >= getCargoSlots(t))
            return false;
        list.push_back(CargoEntry{uid, 0, 0});
        // Adding to the list may move its elements, so the iterator is taken anew.
        entry = list.end() - 1;
    }
    entry->load += size;
    entry->units += 1;
    if (listener)
        listener->onBasketChanged(t, uid, entry->units);
    return true;
}

void ProfileManager::removeCargoUnit(std::int32_t t, std::int32_t uid) {
    if (!isTransport(t) || !isUid(uid))
        return;
    std::vector<CargoEntry>& list = cargo[t];
    auto entry =
        std::find_if(list.begin(), list.end(), [uid](const CargoEntry& e) { return e.uid == uid; });
    if (entry == list.end())
        return;
    entry->load -= sizes[uid];
    entry->units -= 1;
    // Copied before the listener runs, because a change to the list could invalidate `entry`.
    const std::int32_t units = entry->units;
    if (listener)
        listener->onBasketChanged(t, uid, units);
    if (units > 0)
        return;
    // Found again: the listener may have changed the list.
    entry =
        std::find_if(list.begin(), list.end(), [uid](const CargoEntry& e) { return e.uid == uid; });
    // The units are tested again: if the listener put the same kind back, its entry stays.
    if (entry != list.end() && entry->units <= 0)
        list.erase(entry);
}

bool ProfileManager::fillCargo(std::int32_t t, std::int32_t uid) {
    if (!isTransport(t) || !isUid(uid))
        return false;
    const std::int32_t limit = t == kCar ? counts[uid] : kPlaneFillLimit;
    if (limit <= 0)
        return false;
    // Filling starts from nothing, so the old entry goes first and units are added until one is
    // refused. With capacity 40, size 6 and 10 in stock, 6 units go in (36), as a seventh would
    // make 42. The result is true even if no unit fitted.
    std::erase_if(cargo[t], [uid](const CargoEntry& e) { return e.uid == uid; });
    for (std::int32_t added = 0; added < limit && addCargoUnit(t, uid); ++added) {
    }
    return true;
}

// `n` is a position in the list, not a uid, and removal moves the later entries down by one.
bool ProfileManager::removeCargoEntry(std::int32_t n, std::int32_t t) {
    if (!isTransport(t) || n < 0 || n >= std::int32_t(cargo[t].size()))
        return false;
    cargo[t].erase(cargo[t].begin() + n);
    return true;
}

void ProfileManager::clearCargo(std::int32_t t) {
    if (isTransport(t))
        cargo[t].clear();
}

bool ProfileManager::dispatchTransport(std::int32_t t) {
    if (!isTransport(t))
        return false;
    if (t == kCar) {
        std::int64_t total = 0;
        // A copy: the listener's answers may touch the cargo.
        const std::vector<CargoEntry> entries = cargo[t];
        for (const CargoEntry& entry : entries) {
            total += entry.units;
            if (!isUid(entry.uid))
                continue;
            if (isStoredKind(entry.uid)) {
                // Only the stock and the used storage change here. The cargo list stays, since
                // updateTransport prices it on arrival.
                addStorageUsed(-std::int64_t(sizes[entry.uid]) * entry.units);
                counts[entry.uid] = saturate(std::int64_t(counts[entry.uid]) - entry.units);
            } else if (isAnimalUid(entry.uid) && listener) {
                // The animal leaves the field; a bear goes from the storage instead.
                for (std::int32_t unit = 0; unit < entry.units; ++unit)
                    listener->removeEntity(entry.uid);
            }
        }
        // A car without units stays at home.
        if (total == 0)
            return false;
    } else {
        const std::int32_t cost = getCargoValue(t);
        // The plane's whole cargo is paid for at once; if the payment is refused, no trip starts
        // and the cargo is kept.
        if (!addMoney(saturate(-std::int64_t(cost)), IGameHandler::ACTION_GOODS_BOUGHT, 0))
            return false;
        playSound("store/sounds/sfx_buy");
    }
    // 0 means "at home": a trip started at game time 0 would never end.
    departureTime[t] = std::max<std::int32_t>(static_cast<std::int32_t>(gameTime()), 1);
    // The count stops at 255.
    if (tripCount[t] < 255)
        ++tripCount[t];
    if (listener)
        listener->onTransportDeparted(t);
    return true;
}

// Gives 1 for a transport that is at home or not owned, and a value below 1 on the way. The call
// that finds the trip over settles it and returns the raw ratio, which may pass 1: for a trip of
// 25000, 10000 elapsed gives 0.4 and 26000 gives 1.04.
float ProfileManager::updateTransport(std::int32_t t) {
    if (!isTransport(t) || transportLevel[t] == 0 || departureTime[t] == 0)
        return 1.0f;
    const std::uint32_t elapsed = gameTime() - static_cast<std::uint32_t>(departureTime[t]);
    const float progress = static_cast<float>(elapsed) / getTripDuration(t);
    if (progress < 1.0f)
        return progress;
    // Cleared before anything is paid or delivered, so an update made from within a listener call
    // finds the transport at home and does not settle the trip twice.
    departureTime[t] = 0;
    if (listener)
        listener->onTransportArrived(t);
    // Copied after onTransportArrived, so changes made there still count, while changes made
    // during the deliveries below do not disturb the loop.
    const std::vector<CargoEntry> entries = cargo[t];
    if (t == kCar) {
        // Sold at the price on arrival; the stock was already reduced at departure.
        for (const CargoEntry& entry : entries)
            addMoney(saturate(std::int64_t(getPrice(entry.uid)) * entry.units),
                     IGameHandler::ACTION_GOODS_SOLD, 0);
        playSound("store/sounds/sfx_cash");
        cargo[t].clear();
    } else if (listener) {
        for (const CargoEntry& entry : entries)
            for (std::int32_t unit = 0; unit < entry.units; ++unit)
                listener->spawnEntity(entry.uid);
        cargo[t].clear();
    }
    // Goals are brought up to date before onTransportReturned, so the listener sees the settled
    // state.
    recomputeGoals();
    if (listener)
        listener->onTransportReturned(t);
    return progress;
}

} // namespace grv
