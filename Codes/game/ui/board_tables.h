// What the HUD's building boards show of a building uid: its upgrade level.
#pragma once

#include <cstdint>

namespace grv {

// The uid modulo 5, except for the well by level (uids 100 to 104), which gives its water
// capacity: 0, 5, 7, 10 and 1. Also the value of the production game events.
std::int32_t boardUpgradeLevel(std::int32_t uid);

// The feed mixer's kinds (110 to 114), whose boards answer to their own tutorial lock.
constexpr bool isMixerKind(std::int32_t kind) {
    return kind >= 110 && kind <= 114;
}

// What a building kind makes, as its board's hint shows it: product uids, 0 for none.
struct BoardProduction {
    std::int32_t input1 = 0;
    std::int32_t input2 = 0;
    std::int32_t output = 0;
};
// By the kind's base (kind - kind % 5); all 0 outside the buildings 100 to 184.
BoardProduction boardProduction(std::int32_t kind);

} // namespace grv
