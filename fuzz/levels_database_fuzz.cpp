// Fuzz target of the level list reader (grv::LevelsDatabase::updateData): any bytes as
// "store/levels.xml", merged twice (the second merge meets every name as known), then every
// query, the unlocking pass and the look-ups the front end makes.
#include "fuzz_support.h"
#include "profile/levels_database.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    if (size > (1u << 20))
        return 0;
    grv::LevelsDatabase database;
    for (int merge = 0; merge < 2; ++merge) {
        fuzzsupport::Resource resource =
            fuzzsupport::memoryResource(data, size, "store/levels.xml");
        database.updateData(*resource);
    }
    const std::int32_t count = database.getNextIndex();
    if (count != static_cast<std::int32_t>(database.getLevels().size()))
        std::abort(); // every new level takes one index
    database.unlockByRequirements();
    for (const grv::LevelRecord* record : database.getAllLevels()) {
        database.getLevelsByGiver(record->giver);
        database.getStartedLevelsByGiver(record->giver);
        database.findLevelByLid(record->lid);
        if (record->name && database.findIndexByName(*record->name) != record->index)
            std::abort();
    }
    for (std::int32_t index = -1; index <= count; ++index) {
        database.getSceneKind(index);
        database.getLevelName(index);
        database.getLevel(index);
    }
    database.getOpenLevels();
    database.getLatestOpenLevel();
    database.resetProgress();
    return 0;
}
