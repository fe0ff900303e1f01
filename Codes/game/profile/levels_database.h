// grv::LevelsDatabase: the level list with each level's progress (open, done, medals, best time,
// play count). The profile's own list is loaded first; "store/levels.xml" is merged in after it,
// so levels the profile does not know appear with their defaults. Records are keyed by name
// (bytewise order); look-ups by index, name and lid share a one-entry cache.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ruvo {
class ResourceData;
}

namespace grv {

// Quest givers as "store/levels.xml" names them; -1 is an unknown one.
enum QuestGiver : std::int32_t {
    GIVER_UNKNOWN = -1,
    GIVER_GRANDDAD = 0,
    GIVER_GRANDMA = 1,
    GIVER_PET = 2,
    GIVER_HEAD = 3,
    GIVER_CONFECT = 4,
    GIVER_MAYOR = 5,
    GIVER_CHEF = 6,
    GIVER_TRADER = 7,
    GIVER_ALIEN = 8,
};

// The code of a giver text; -1 for any other text or none.
std::int32_t questGiverCode(const char* text);

struct LevelRequirement {
    // Only type 1 exists: the level with requiredLid is done.
    static constexpr std::int32_t kLevelDone = 1;

    std::int32_t type = kLevelDone;
    std::optional<std::string> requirementName; // never set
    std::int32_t requiredLid = 0;
};

struct LevelRecord {
    enum Flags : std::int32_t {
        FLAG_OPEN = 1,
        FLAG_DONE = 2,
        FLAG_SILVER = 4,
        FLAG_GOLD = 8,
    };

    explicit LevelRecord(std::int32_t index) : index(index) {}

    bool isOpen() const { return (flags & FLAG_OPEN) != 0; }
    bool isDone() const { return (flags & FLAG_DONE) != 0; }

    // The order in which levels were first added; the level number shown is index + 1.
    std::int32_t index = 0;
    std::int32_t lid = 0;
    std::optional<std::string> name; // also the map key and the name of the level's script
    std::optional<std::string> script;
    std::int32_t giver = GIVER_UNKNOWN;
    std::optional<std::string> scene;
    std::optional<std::string> localizedName;
    std::int32_t flags = 0;
    std::int32_t bestTime = 0;  // ms; 0 when never completed
    std::int32_t timeLimit = 0; // ms
    std::int32_t playCount = 0;
    std::vector<LevelRequirement> requirements;
};

class LevelsDatabase {
public:
    using LevelMap = std::map<std::string, std::unique_ptr<LevelRecord>>;

    LevelsDatabase() = default;
    LevelsDatabase(const LevelsDatabase&) = delete;
    LevelsDatabase& operator=(const LevelsDatabase&) = delete;

    // Merges "store/levels.xml": every level whose name is not in the list yet gets the next
    // index and its defaults (lid 1 open). False, logged, for an invalid resource; false,
    // silent, when the root has no "level" child.
    bool updateData(ruvo::ResourceData& resource);
    // Every level back to never played: only lid 1 open, no times, no plays.
    void resetProgress();
    // One pass in name order: a closed level opens (flags exactly 1) when any one of its
    // requirements names the lid of a done level. Always true.
    bool unlockByRequirements();

    // New vectors of the database's records, sorted by lid.
    std::vector<LevelRecord*> getOpenLevels() const; // open and not done
    std::vector<LevelRecord*> getAllLevels() const;
    std::vector<LevelRecord*> getLevelsByGiver(std::int32_t giver) const;
    std::vector<LevelRecord*> getStartedLevelsByGiver(std::int32_t giver) const; // open or done
    // The open record (done or not) with the highest lid, or null.
    LevelRecord* getLatestOpenLevel() const;

    // The story location: 0 town, 1 player's farm, 2 village, 3 grand farm; -1 for any other
    // scene or an unknown index.
    std::int32_t getSceneKind(std::int32_t index);
    std::int32_t findIndexByName(const std::string& name);
    LevelRecord* getLevel(std::int32_t index);
    // Null when the index is unknown or the record has no name.
    const char* getLevelName(std::int32_t index);
    // The first record in name order with that lid; does not move the cache.
    LevelRecord* findLevelByLid(std::int32_t lid);

    const LevelMap& getLevels() const { return levels; }
    std::int32_t getNextIndex() const { return nextIndex; }
    const LevelRecord* getCachedLevel() const { return cached; }

protected:
    // Empties the list (the next index is left to the caller).
    void clearLevels();
    // Enters record under key; a record already there is replaced.
    void putLevel(const std::string& key, std::unique_ptr<LevelRecord> record);
    void setNextIndex(std::int32_t value) { nextIndex = value; }

private:
    // The walk of the look-ups by index: the cache answers, else every record visited in name
    // order becomes the cache, so a hit leaves the found record there.
    LevelRecord* findByIndex(std::int32_t index);
    std::vector<LevelRecord*> sortedByLid(bool (*keep)(const LevelRecord&, std::int32_t),
                                          std::int32_t giver) const;

    LevelRecord* cached = nullptr;
    LevelMap levels;
    std::int32_t nextIndex = 0;
};

// "time" as minutes, a point and two digits of seconds, to milliseconds, read the way the
// stored data was made: through single precision, so 1.05 gives 64999. 0 when the result does
// not fit an int32.
std::int32_t levelTimeToMilliseconds(const char* text);

} // namespace grv
