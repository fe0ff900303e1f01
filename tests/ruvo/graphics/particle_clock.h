// Game times for the cases that drive the process's own particle manager. The manager steps its
// emitters by the game time since its last update and takes no step when the clock went back,
// as the game's never does; but each case puts the game clock back when it ends. So each case
// takes its times from past every time an earlier case used, and the manager's first update in
// it is the short idle step of a fresh manager.
#pragma once

#include <cstdint>

namespace particletest {

// The first of span milliseconds of game time of the case's own.
inline std::uint32_t freshGameTime(std::uint32_t span) {
    static std::uint32_t next = 0;
    const std::uint32_t base = next;
    next += span + 1000; // more than the manager's longest step
    return base;
}

} // namespace particletest
