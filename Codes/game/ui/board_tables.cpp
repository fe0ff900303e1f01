// The HUD's board tables.
#include "ui/board_tables.h"

#include "profile/farm_kinds.h"

namespace grv {

std::int32_t boardUpgradeLevel(std::int32_t uid) {
    if (uid >= 100 && uid <= 104)
        return wellCapacity(uid - 100);
    return uid % 5;
}

} // namespace grv
