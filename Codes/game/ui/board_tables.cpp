// The HUD's board tables.
#include "ui/board_tables.h"

#include "profile/farm_kinds.h"

#include <array>

namespace grv {

namespace {

constexpr std::int32_t kFirstBase = 100;
constexpr std::int32_t kLastBase = 180;
// From the well (100) to the grill (180), one row per five uids.
constexpr std::array<BoardProduction, (kLastBase - kFirstBase) / 5 + 1> kProductions = {{
    {0, 0, 401},     // well
    {0, 0, 0},       // storage
    {301, 0, 302},   // mixer
    {302, 0, 314},   // dryer
    {314, 0, 307},   // bakery
    {307, 308, 312}, // confectionery
    {309, 0, 310},   // butchery
    {303, 0, 304},   // separator
    {304, 0, 315},   // butter blender
    {305, 0, 311},   // spinner
    {315, 313, 324}, // cheese maker
    {310, 0, 316},   // sausage maker
    {319, 320, 321}, // painter
    {311, 0, 319},   // weaver
    {321, 322, 323}, // studio
    {316, 0, 317},   // smoker
    {317, 318, 325}, // grill
}};

} // namespace

BoardProduction boardProduction(std::int32_t kind) {
    const std::int32_t base = kind - kind % 5;
    if (kind < kFirstBase || base > kLastBase)
        return {};
    return kProductions[std::size_t((base - kFirstBase) / 5)];
}

std::int32_t boardUpgradeLevel(std::int32_t uid) {
    if (uid >= 100 && uid <= 104)
        return wellCapacity(uid - 100);
    return uid % 5;
}

} // namespace grv
