// Kind numbers (uids) as the ledger, the buildings and the HUD read them: 1 to 99 animals, 100 to
// 199 buildings (five uids a family: the empty slot, then levels 1 to 4), 200 to 299
// transports, 300 to 517 goods (400 the money, 401 a grass tuft, 402 the water).
#pragma once

#include <cstdint>

namespace grv {

inline constexpr std::int32_t kBearUid = 5;
inline constexpr std::int32_t kWellUid = 101;
inline constexpr std::int32_t kStorageUid = 106;
// The transports' families: the car of level L is kCarUid + L (200 to 204, level 0 none), the
// plane's likewise from kPlaneUid (205 to 209).
inline constexpr std::int32_t kCarUid = 200;
inline constexpr std::int32_t kPlaneUid = 205;

// The empty slot of a building family: 100 to 199, a multiple of five.
constexpr bool isBaseBuildingUid(std::int32_t uid) {
    return uid >= 100 && uid <= 199 && uid % 5 == 0;
}

constexpr bool isAnimalUid(std::int32_t uid) {
    return uid >= 1 && uid <= 99;
}

// Goods and the bear take room in the storage; nothing else does.
constexpr bool isStoredKind(std::int32_t uid) {
    return (uid >= 300 && uid <= 517) || uid == kBearUid;
}

// Units of water the well holds at its level: 5, 7, 10, and 1 for the pump at level 4; 0 for
// any other level.
constexpr std::int32_t wellCapacity(std::int32_t level) {
    switch (level) {
    case 1:
        return 5;
    case 2:
        return 7;
    case 3:
        return 10;
    case 4:
        return 1;
    default:
        return 0;
    }
}

} // namespace grv
