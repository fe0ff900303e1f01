// The localisation-key tables.
#include "ui/key_tables.h"

#include <iterator>

namespace grv {

namespace {

// Keys are plain ASCII: widened byte by byte.
std::u16string widen(const char* text) {
    std::u16string out;
    // The loop also ends at once on a null pointer, so null widens to an empty string.
    // entityNameKey relies on this for ids without a name.
    for (; text && *text; ++text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return out;
}

// Joins the three parts after widening each of them: "$ach_", "airborne" and "_descr" give
// "$ach_airborne_descr". Without a suffix the key ends with the name.
std::u16string key(const char* prefix, const char* name, const char* suffix = "") {
    return widen(prefix) + widen(name) + widen(suffix);
}

// The length N is deduced from the table itself, so the bound follows a table that grows. A
// negative index or one past the end gives null instead of a read outside the table.
template <std::size_t N> const char* at(const char* const (&table)[N], std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : nullptr;
}

// Creatures by id 1..11 (8 has no name).
const char* const kCreatureKeys[] = {
    nullptr,
    "$animal_chicken",
    "$animal_cow",
    "$animal_dog",
    "$animal_pig",
    "$animal_bear",
    "$animal_cat",
    "$animal_sheep",
    nullptr,
    "$animal_info_mole_easy_head",
    "$animal_info_mole_mid_head",
    "$animal_info_mole_hard_head",
};

// Buildings by (id - 100) / 5; every upgrade level of a kind shares its name.
const char* const kBuildingKeys[] = {
    "$build_well",        "$build_storage",       "$build_mixer",        "$build_dryer",
    "$build_bakery",      "$build_confectionery", "$build_butchery",     "$build_separator",
    "$build_butterblend", "$build_spinner",       "$build_cheesecatory", "$build_sausage",
    "$build_painter",     "$build_weaver",        "$build_studio",       "$build_smoker",
    "$build_grill",
};

// Products by id - 301; 306 has none, 326 to 328 give the bare prefix.
const char* const kItemKeys[] = {
    "$item_chicken", "$item_mixer",   "$item_cow",     "$item_separator", "$item_sheep",
    nullptr,         "$item_bakery",  "$item_sugar",   "$item_pig",       "$item_butcher",
    "$item_spinner", "$item_confect", "$item_ferment", "$item_dryer",     "$item_butter",
    "$item_sausage", "$item_smoker",  "$item_coal",    "$item_weaver",    "$item_color",
    "$item_paint",   "$item_chalk",   "$item_studio",  "$item_cheese",    "$item_grill",
    "$item_",        "$item_",        "$item_",
};

// Both keys are spelled out whole because one cannot be derived from the other:
// "$collection_resource" goes with "$natural_collection_about".
struct SetKeys {
    const char* title;
    const char* about;
};
// Set n is row n - 1, so the order of the rows is the numbering of the sets. The two look-ups test
// against 17 as a plain number; a row added here stays out of reach until both tests are raised.
const SetKeys kSetKeys[] = {
    {"$collection_resource", "$natural_collection_about"},
    {"$collection_supermarket", "$supermarket_collection_about"},
    {"$collection_delivery", "$delivery_collection_about"},
    {"$collection_trade", "$trade_collection_about"},
    {"$collection_studio", "$studio_collection_about"},
    {"$collection_pest", "$pest_collection_about"},
    {"$collection_driver", "$driver_collection_about"},
    {"$collection_cook", "$cook_collection_about"},
    {"$collection_maintenance", "$maintenance_collection_about"},
    {"$collection_housekeeper", "$housekeeper_collection_about"},
    {"$collection_ideal", "$ideal_farm_collection_about"},
    {"$collection_autumn", "$autumn_collection_about"},
    {"$collection_winter", "$winter_collection_about"},
    {"$collection_spring", "$spring_collection_about"},
    {"$collection_summer", "$summer_collection_about"},
    {"$collection_space", "$space_collection_about"},
    {"$collection_fisher", "$fisher_collection_about"},
};

// Items 1..85 by n - 1, five a set.
const char* const kItemNames[] = {
    "resources_coal",      "resources_peat",
    "resources_sand",      "resources_silver",
    "resources_stone",     "supermarket_cheese",
    "supermarket_cola",    "supermarket_hotdog",
    "supermarket_noodles", "supermarket_pork",
    "delivery_dogtag",     "delivery_parachute",
    "delivery_ticket",     "delivery_radiophone",
    "delivery_tire",       "trade_flyer",
    "trade_banknotes",     "trade_creditcard",
    "trade_documents",     "trade_vault",
    "studio_pillow",       "studio_rug",
    "studio_hat",          "studio_threads",
    "studio_tie",          "control_respirator",
    "control_spray",       "control_net",
    "control_mousetrap",   "control_cage",
    "driver_wheel",        "driver_rudder",
    "driver_keys",         "driver_crossing",
    "driver_baton",        "cook_pot",
    "cook_book",           "cook_hat",
    "cook_knife",          "cook_mug",
    "maintenance_axe",     "maintenance_saw",
    "maintenance_shovel",  "maintenance_nail",
    "maintenance_paint",   "housekeeper_duster",
    "housekeeper_apron",   "housekeeper_hoover",
    "housekeeper_gloves",  "houskeeper_cleaner",
    "farm_certificate",    "farm_medal",
    "farm_statue",         "farm_photo",
    "farm_cover",          "autumn_book",
    "autumn_leaf",         "autumn_mushroom",
    "autumn_umbrella",     "autumn_basket",
    "winter_cone",         "winter_santahat",
    "winter_tree",         "winter_snowflake",
    "winter_mitten",       "spring_snowdrop",
    "spring_boots",        "spring_bunny",
    "spring_egg",          "sprint_maypole",
    "summer_stuff",        "summer_icecream",
    "summer_camomille",    "summer_butterfly",
    "summer_sunglasses",   "space_satelite",
    "space_headgear",      "space_tube",
    "space_photo",         "space_moonstone",
    "fisher_rod",          "fisher_cork",
    "fisher_raincoat",     "fisher_fish",
    "fisher_bait",
};
// A name dropped or entered twice stops the build here instead of shifting the names of the items
// after it. 85 is 17 sets of five items.
static_assert(std::size(kItemNames) == 85);

// The position is the achievement's index, so the order must stay. It is not quite alphabetical:
// "baby_boom" stands at 5, after "catmaniac", and sorting the table would give achievements each
// other's names.
const char* const kAchievementNames[] = {
    "airborne",
    "allin",
    "banker",
    "catcher_in_the_sand",
    "catmaniac",
    "baby_boom",
    "entreprneur",
    "farming_vacation",
    "fast_and_full",
    "fields_of_gold",
    "golden_child",
    "golden_pot",
    "hard_choices",
    "hectically_busy",
    "here_we_go_again",
    "hitech",
    "humans_best_friends",
    "industrious",
    "iron_curtain",
    "just_for_a_minute",
    "light_finish",
    "livestock_life",
    "master_collector",
    "master_farmer",
    "no_gas_wasted",
    "noahs_ark",
    "overproduction",
    "serious_business",
    "sold_out",
    "stop_hammertime",
    "super_shooter",
    "unstoppable_progress",
    "well_well_used",
    "zoos_best_friend",
};
static_assert(std::size(kAchievementNames) == 34);

// Tests the id ranges one after another; they do not overlap, so their order is free. The result
// points to a string literal or is null, and there is nothing to release.
const char* entityKey(std::int32_t id) {
    // The id itself is the index, entry 0 being a filler for the id that does not exist. Id 8
    // passes the range test and still gives null, from its empty entry.
    if (id >= 1 && id <= 11)
        return kCreatureKeys[id];
    // Five ids in a row share a name: 100 to 104 give entry 0, 105 gives entry 1, and 184 gives 84
    // / 5 = 16, the last entry. A higher limit needs more entries in the table.
    if (id >= 100 && id <= 184)
        return kBuildingKeys[(id - 100) / 5];
    if (id >= 200 && id <= 204)
        return "$trans_car";
    if (id >= 205 && id <= 209)
        return "$trans_plane";
    // Id 301 is entry 0 and id 328 is entry 27, the last one. Id 306 lands on the null entry 5.
    if (id >= 301 && id <= 328)
        return kItemKeys[id - 301];
    if (id == 400)
        return "$item_money";
    if (id == 401 || id == 402)
        return "$item_food";
    // Ids between the ranges, such as 12 or 190, end here and come out of entityNameKey as an
    // empty string.
    return nullptr;
}

} // namespace

std::u16string entityNameKey(std::int32_t id) {
    return widen(entityKey(id));
}

std::u16string collectionAboutKey(std::int32_t set) {
    // The range is tested before set - 1 is used as an index. Set 0 or 18 gives the visible word
    // "error", where the entity and achievement functions give an empty string.
    return set >= 1 && set <= 17 ? widen(kSetKeys[set - 1].about) : u"error";
}

std::u16string collectionSetKey(std::int32_t set) {
    return set >= 1 && set <= 17 ? widen(kSetKeys[set - 1].title) : u"error";
}

std::u16string collectionItemKey(std::int32_t item) {
    // Item 85 reads entry 84, "fisher_bait", and becomes "$collection_fisher_bait". The null given
    // outside the range is what selects "error".
    const char* name = collectionItemKeyName(item);
    return name ? key("$collection_", name) : u"error";
}

std::u16string achievementNameKey(std::int32_t index) {
    const char* name = achievementKeyName(index);
    return name ? key("$ach_", name) : std::u16string();
}

std::u16string achievementDescriptionKey(std::int32_t index) {
    // The range test lives in achievementKeyName alone, so the title and the description are empty
    // for the same indices.
    const char* name = achievementKeyName(index);
    return name ? key("$ach_", name, "_descr") : std::u16string();
}

const char* collectionItemKeyName(std::int32_t item) {
    // Items count from 1 and the table from 0. Testing for 1 before subtracting also keeps the
    // lowest int32 from overflowing.
    return item >= 1 ? at(kItemNames, item - 1) : nullptr;
}

const char* achievementKeyName(std::int32_t index) {
    return at(kAchievementNames, index);
}

} // namespace grv
