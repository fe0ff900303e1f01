// The levels database.
#include "profile/levels_database.h"

#include "core/converters.h"
#include "core/logger.h"
#include "resource/data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <tinyxml.h>

namespace grv {

namespace {

// Builds and queries the list of levels, each record owned by a map keyed by name. Merging turns
// "level" elements of the XML into records for names not yet in the map; progress then changes
// only through record flags and times, and a done level can open others that require its lid. List
// queries share one filter-and-sort helper that hands out pointers to the map's own records.
// Single look-ups share a cached pointer, which must be dropped before the record it points to is
// destroyed.
ruvo::Logger& logger() {
    return ruvo::Logger::getInstance();
}

// A missing attribute becomes nullopt, while one that is present but empty becomes an empty
// string; the null check also keeps a null pointer out of the std::string constructor.
std::optional<std::string> attributeText(const TiXmlElement& element, const char* name) {
    const char* value = element.Attribute(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

std::int32_t attributeInt(const TiXmlElement& element, const char* name) {
    // Starts at 0 so that a conversion that leaves it untouched yields 0.
    std::int32_t value = 0;
    ruvo::StringToInt(element.Attribute(name), value);
    return value;
}

bool isNamed(const TiXmlElement& element, const char* name) {
    const char* value = element.Value();
    return value && std::strcmp(value, name) == 0;
}

} // namespace

std::int32_t questGiverCode(const char* text) {
    // A name's position is its QuestGiver value, so the order must match the enum: "pet" is at
    // position 2, which is GIVER_PET. Matching is exact and case-sensitive.
    static const char* const kGivers[] = {"granddad", "grandma", "pet",    "head", "confect",
                                          "mayor",    "chef",    "trader", "alien"};
    if (!text)
        return GIVER_UNKNOWN;
    for (std::int32_t code = 0; code < std::int32_t(std::size(kGivers)); ++code)
        if (std::strcmp(text, kGivers[code]) == 0)
            return code;
    return GIVER_UNKNOWN;
}

// The fraction is read as hundredths that count as seconds, not as a part of a minute: "1.5" gives
// (0.5 * 100 + 1 * 60) * 1000 = 110000, that is 1 min 50 s. Null text is read as empty and gives
// 0.
std::int32_t levelTimeToMilliseconds(const char* text) {
    const float t = static_cast<float>(std::atof(text ? text : ""));
    const double minutes = std::floor(double(t));
    const double ms = ((double(t) - minutes) * 100.0 + minutes * 60.0) * 1000.0;
    // A time past the int32 range (or no number at all) would not convert.
    if (!(ms > double(std::numeric_limits<std::int32_t>::min()) - 1.0 &&
          ms < double(std::numeric_limits<std::int32_t>::max()) + 1.0))
        return 0;
    return static_cast<std::int32_t>(ms);
}

bool LevelsDatabase::updateData(ruvo::ResourceData& resource) {
    if (!resource.isValid()) {
        logger().warning("LevelsDatabase::updateData() Level Database not opened\n");
        return false;
    }
    TiXmlElement* root = resource.getXmlRoot();
    TiXmlElement* element = root ? root->FirstChildElement("level") : nullptr;
    if (!element)
        return false;
    for (; element; element = element->NextSiblingElement("level")) {
        std::optional<std::string> name = attributeText(*element, "name");
        if (!name) {
            logger().warning("LevelsDatabase::updateData() A level without a name is skipped\n");
            continue;
        }
        // The profile's data wins over the file's.
        if (levels.count(*name))
            continue;
        auto record = std::make_unique<LevelRecord>(nextIndex++);
        record->lid = attributeInt(*element, "lid");
        if (const char* time = element->Attribute("time"))
            record->timeLimit = levelTimeToMilliseconds(time);
        record->name = name;
        record->localizedName = attributeText(*element, "localizedName");
        record->script = attributeText(*element, "script");
        record->scene = attributeText(*element, "scene");
        // Lid 1 starts open because nothing else would open it without a done level to build on.
        record->flags = record->lid == 1 ? LevelRecord::FLAG_OPEN : 0;
        record->giver = questGiverCode(element->Attribute("giver"));
        if (TiXmlElement* require = element->FirstChildElement("require")) {
            for (TiXmlElement* child = require->FirstChildElement(); child;
                 child = child->NextSiblingElement()) {
                if (!isNamed(*child, "level"))
                    continue;
                LevelRequirement requirement;
                requirement.requiredLid = attributeInt(*child, "lid");
                record->requirements.push_back(requirement);
            }
        }
        levels.emplace(*name, std::move(record));
    }
    return true;
}

// Assigning the whole flags value clears done and medal bits along with open. Records, their
// indices and the next index stay, so pointers and the cache remain valid.
void LevelsDatabase::resetProgress() {
    for (auto& [key, record] : levels) {
        record->bestTime = 0;
        record->timeLimit = 0;
        record->playCount = 0;
        record->flags = record->lid == 1 ? LevelRecord::FLAG_OPEN : 0;
    }
}

// A level opened here is not done, so it cannot open a further one in the same pass; chains
// advance only as levels are completed. A closed level without requirements stays closed, and a
// required lid that no record has is passed over.
bool LevelsDatabase::unlockByRequirements() {
    for (auto& [key, record] : levels) {
        if (record->isOpen())
            continue;
        for (const LevelRequirement& requirement : record->requirements) {
            if (requirement.type != LevelRequirement::kLevelDone)
                continue;
            const LevelRecord* required = findLevelByLid(requirement.requiredLid);
            if (required && required->isDone()) {
                // Replaces all flags rather than adding one bit; the break follows because a
                // single met requirement is enough.
                record->flags = LevelRecord::FLAG_OPEN;
                break;
            }
        }
    }
    return true;
}

// The filter is a plain function pointer, so its lambdas cannot capture; giver is passed through
// as an argument instead and ignored by filters that do not need it. The returned pointers do not
// own the records and last only until a record is replaced or the list cleared.
std::vector<LevelRecord*> LevelsDatabase::sortedByLid(bool (*keep)(const LevelRecord&,
                                                                   std::int32_t),
                                                      std::int32_t giver) const {
    std::vector<LevelRecord*> result;
    for (const auto& [key, record] : levels)
        if (keep(*record, giver))
            result.push_back(record.get());
    // The map is walked in name order and the sort is stable, so records with equal lids stay in
    // name order.
    std::stable_sort(result.begin(), result.end(),
                     [](const LevelRecord* a, const LevelRecord* b) { return a->lid < b->lid; });
    return result;
}

std::vector<LevelRecord*> LevelsDatabase::getOpenLevels() const {
    return sortedByLid([](const LevelRecord& r, std::int32_t) { return r.isOpen() && !r.isDone(); },
                       0);
}

std::vector<LevelRecord*> LevelsDatabase::getAllLevels() const {
    return sortedByLid([](const LevelRecord&, std::int32_t) { return true; }, 0);
}

std::vector<LevelRecord*> LevelsDatabase::getLevelsByGiver(std::int32_t giver) const {
    return sortedByLid([](const LevelRecord& r, std::int32_t g) { return r.giver == g; }, giver);
}

std::vector<LevelRecord*> LevelsDatabase::getStartedLevelsByGiver(std::int32_t giver) const {
    return sortedByLid([](const LevelRecord& r,
                          std::int32_t g) { return r.giver == g && (r.isOpen() || r.isDone()); },
                       giver);
}

LevelRecord* LevelsDatabase::getLatestOpenLevel() const {
    LevelRecord* latest = nullptr;
    for (const auto& [key, record] : levels)
        if (record->isOpen() && (!latest || record->lid > latest->lid))
            latest = record.get();
    return latest;
}

LevelRecord* LevelsDatabase::findByIndex(std::int32_t index) {
    if (cached && cached->index == index)
        return cached;
    for (auto& [key, record] : levels) {
        // Set before the test, so a failed search leaves the last record in name order cached, not
        // the previous one.
        cached = record.get();
        if (record->index == index)
            return cached;
    }
    return nullptr;
}

std::int32_t LevelsDatabase::getSceneKind(std::int32_t index) {
    const LevelRecord* record = findByIndex(index);
    if (!record || !record->scene)
        return -1;
    const std::string& scene = *record->scene;
    if (scene == "scene_town")
        return 0;
    if (scene == "scene_player_farm")
        return 1;
    if (scene == "scene_village")
        return 2;
    if (scene == "scene_grand_farm")
        return 3;
    return -1;
}

// The cache is compared by the record's own name, the map by its key. Unlike the search by index,
// a miss leaves the cache as it was.
std::int32_t LevelsDatabase::findIndexByName(const std::string& name) {
    if (cached && cached->name && *cached->name == name)
        return cached->index;
    auto found = levels.find(name);
    if (found == levels.end())
        return -1;
    cached = found->second.get();
    return cached->index;
}

LevelRecord* LevelsDatabase::getLevel(std::int32_t index) {
    return findByIndex(index);
}

const char* LevelsDatabase::getLevelName(std::int32_t index) {
    const LevelRecord* record = findByIndex(index);
    // The text belongs to the record, so the pointer must not be kept past a change of the name or
    // the record's removal.
    return record && record->name ? record->name->c_str() : nullptr;
}

LevelRecord* LevelsDatabase::findLevelByLid(std::int32_t lid) {
    // The cached record answers first, so when several records share a lid it can come back ahead
    // of an earlier name.
    if (cached && cached->lid == lid)
        return cached;
    for (auto& [key, record] : levels)
        if (record->lid == lid)
            return record.get();
    return nullptr;
}

void LevelsDatabase::clearLevels() {
    // The cache points into records the map owns, so it is dropped along with them.
    cached = nullptr;
    levels.clear();
}

void LevelsDatabase::putLevel(const std::string& key, std::unique_ptr<LevelRecord> record) {
    auto found = levels.find(key);
    if (found != levels.end()) {
        // Assigning the new record destroys the old one, so a cache pointing at it must be reset
        // first. A cache on any other record stays valid, since map changes do not move the
        // records.
        if (cached == found->second.get())
            cached = nullptr;
        found->second = std::move(record);
    } else {
        levels.emplace(key, std::move(record));
    }
}

} // namespace grv
