// What the HUD's building boards show of a building uid: its upgrade level.
#pragma once

#include <cstdint>

namespace grv {

// The uid modulo 5, except for the well by level (uids 100 to 104), which gives its water
// capacity: 0, 5, 7, 10 and 1. Also the value of the production game events.
std::int32_t boardUpgradeLevel(std::int32_t uid);

} // namespace grv
