// Action locks and the set of locked controls.
#include "gameplay/game_lock.h"

#include "core/logger.h"
#include "core/murmur_hash.h"

#include <cstring>

namespace grv {

namespace {

// Keeps two independent kinds of lock: a byte for each action index, set in bulk or one at a time,
// and a map keyed by the hash of a control's name, where the presence of an entry is the lock and
// its stored value is not read.
const char* const kShopClose = "shop_window-close";

} // namespace

GameLock::GameLock() {
    unlockAll();
}

void GameLock::lockAll() {
    std::memset(locks, 1, sizeof locks);
}

void GameLock::unlockAll() {
    std::memset(locks, 0, sizeof locks);
}

void GameLock::setLock(int index, std::uint8_t value) {
    if (index < 0 || index >= kLockCount) {
        ruvo::Logger::getInstance().warning("GameLock::setLock() No action lock %d\n", index);
        return;
    }
    locks[index] = value;
}

std::uint8_t GameLock::getLock(int index) const {
    return index < 0 || index >= kLockCount ? 0 : locks[index];
}

LockedControls& LockedControls::instance() {
    // Created on first use and never deleted, so it still stands while other static objects are
    // destroyed at exit.
    static LockedControls* controls = new LockedControls;
    return *controls;
}

void LockedControls::lockShopClose() {
    controls[ruvo::murmurHash(kShopClose)] = true;
}

void LockedControls::unlockShopClose() {
    controls.erase(ruvo::murmurHash(kShopClose));
}

bool LockedControls::isLocked(const std::string& controlName) const {
    return controls.count(ruvo::murmurHash(controlName)) > 0;
}

} // namespace grv
