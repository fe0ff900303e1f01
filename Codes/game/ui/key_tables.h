// The tables that turn the game's ids into localisation keys: entity names, collection sets
// (titles and descriptions) and items, achievement titles and descriptions. Each function gives
// a new UTF-16 string holding the key, "$" included; none looks the text up (labels do that
// when the text is set). Pure, main thread or any other.
//
// Id spaces: entity ids (the uid codes of the profile and the level), collection sets 1 to 17,
// collection items 1 to 85 (item n is the ((n - 1) mod 5 + 1)-th of set (n - 1) / 5 + 1),
// achievement indices 0 to 33. Some spellings are odd ("$ach_entreprneur",
// "$collection_houskeeper_cleaner"): the locale table holds them as they are.
#pragma once

#include <cstdint>
#include <string>

namespace grv {

// The entity's name key; empty for an id without one.
std::u16string entityNameKey(std::int32_t id);
// The set's description and title keys; "error" outside 1..17.
std::u16string collectionAboutKey(std::int32_t set);
std::u16string collectionSetKey(std::int32_t set);
// The item's title key; "error" outside 1..85.
std::u16string collectionItemKey(std::int32_t item);
// The achievement's title and description keys; empty outside 0..33.
std::u16string achievementNameKey(std::int32_t index);
std::u16string achievementDescriptionKey(std::int32_t index);

// The names the keys are made of, shared with the icon tables: an item's key name
// ("fisher_bait") and an achievement's ("airborne"); null outside their ranges.
const char* collectionItemKeyName(std::int32_t item);
const char* achievementKeyName(std::int32_t index);

} // namespace grv
