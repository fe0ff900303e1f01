// Levels added to a level list from the text of a levels file, read as "store/levels.xml" is.
// Include it as "game/support/level_list.h".
//
//     EXPECT_TRUE(scenetest::addLevels(profile(), R"(<levels><level lid="101" .../></levels>)"));
#pragma once

#include "profile/levels_database.h"
#include "resource/data.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace scenetest {

// Whether the list took the text (updateData's answer).
inline bool addLevels(grv::LevelsDatabase& levels, std::string_view xml) {
    // The resource owns its buffer and frees it with itself.
    char* buffer = new char[xml.size()];
    std::memcpy(buffer, xml.data(), xml.size());
    ruvo::ResourceData* resource =
        new ruvo::ResourceData("store/levels.xml", buffer, std::int32_t(xml.size()), 0);
    const bool taken = levels.updateData(*resource);
    ruvo::deleteResourceData(resource);
    return taken;
}

} // namespace scenetest
