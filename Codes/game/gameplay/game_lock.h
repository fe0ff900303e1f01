// Action locks of a tutorial: grv::GameLock is a row of 30 locks (1 locked, 0 open) that every
// place starting a player action asks, and grv::LockedControls the process-wide set of GUI
// control names whose clicks the shop ignores.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace grv {

class GameLock {
public:
    static constexpr int kLockCount = 30;

    // All open.
    GameLock();

    void lockAll();
    void unlockAll();
    // Stores the value byte at the index; an index outside 0 to 29 is ignored with a warning.
    void setLock(int index, std::uint8_t value);
    // The lock byte; an index outside 0 to 29 reads as open.
    std::uint8_t getLock(int index) const;

    std::uint8_t locks[kLockCount];
};

class LockedControls {
public:
    static LockedControls& instance();

    LockedControls(const LockedControls&) = delete;
    LockedControls& operator=(const LockedControls&) = delete;

    // A set, not a counter: locking twice and unlocking once leaves the button unlocked.
    void lockShopClose();
    void unlockShopClose();
    bool isLocked(const std::string& controlName) const;

private:
    LockedControls() = default;

    std::map<std::uint32_t, bool> controls;
};

} // namespace grv
