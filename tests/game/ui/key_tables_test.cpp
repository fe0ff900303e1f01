// The localisation-key tables: each function's keys at the edges of its ranges, the odd
// spellings, the fall-backs, and that every key has a text in the sample locale table.
#include "ui/key_tables.h"

#include "resource/locale_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using KeyFunction = std::u16string (*)(std::int32_t);

struct Case {
    const char* function;
    KeyFunction call;
    std::int32_t id;
    const char16_t* key;
};

// Expands to two initialisers, the function's name as text and its address, so the name in a
// failure message cannot drift from the function that was called.
#define FN(f) #f, grv::f

// The fall-backs differ by function: names of entities and achievements fall back to an empty
// string, the collection keys to "error". Ids 326 to 328 give the bare prefix "$item_", whereas
// 306 gives nothing. INT32_MIN is the value where subtracting a range's start before checking the
// bounds would overflow. Spellings such as "houskeeper" and "sprint_maypole" have to match the
// locale table, so they can be changed only together with it.
const Case kCases[] = {
    {FN(entityNameKey), 0, u""},
    {FN(entityNameKey), 1, u"$animal_chicken"},
    {FN(entityNameKey), 7, u"$animal_sheep"},
    {FN(entityNameKey), 8, u""},
    {FN(entityNameKey), 9, u"$animal_info_mole_easy_head"},
    {FN(entityNameKey), 11, u"$animal_info_mole_hard_head"},
    {FN(entityNameKey), 12, u""},
    {FN(entityNameKey), 99, u""},
    {FN(entityNameKey), 100, u"$build_well"},
    {FN(entityNameKey), 102, u"$build_well"},
    {FN(entityNameKey), 104, u"$build_well"},
    {FN(entityNameKey), 105, u"$build_storage"},
    {FN(entityNameKey), 125, u"$build_confectionery"},
    {FN(entityNameKey), 153, u"$build_cheesecatory"},
    {FN(entityNameKey), 160, u"$build_painter"},
    {FN(entityNameKey), 184, u"$build_grill"},
    {FN(entityNameKey), 185, u""},
    {FN(entityNameKey), 199, u""},
    {FN(entityNameKey), 200, u"$trans_car"},
    {FN(entityNameKey), 204, u"$trans_car"},
    {FN(entityNameKey), 205, u"$trans_plane"},
    {FN(entityNameKey), 209, u"$trans_plane"},
    {FN(entityNameKey), 210, u""},
    {FN(entityNameKey), 300, u""},
    {FN(entityNameKey), 301, u"$item_chicken"},
    {FN(entityNameKey), 305, u"$item_sheep"},
    {FN(entityNameKey), 306, u""},
    {FN(entityNameKey), 307, u"$item_bakery"},
    {FN(entityNameKey), 325, u"$item_grill"},
    {FN(entityNameKey), 326, u"$item_"},
    {FN(entityNameKey), 327, u"$item_"},
    {FN(entityNameKey), 328, u"$item_"},
    {FN(entityNameKey), 329, u""},
    {FN(entityNameKey), 399, u""},
    {FN(entityNameKey), 400, u"$item_money"},
    {FN(entityNameKey), 401, u"$item_food"},
    {FN(entityNameKey), 402, u"$item_food"},
    {FN(entityNameKey), 403, u""},
    {FN(entityNameKey), 501, u""},
    {FN(entityNameKey), -1, u""},
    {FN(entityNameKey), INT32_MIN, u""},
    {FN(collectionSetKey), 0, u"error"},
    {FN(collectionSetKey), 1, u"$collection_resource"},
    {FN(collectionSetKey), 6, u"$collection_pest"},
    {FN(collectionSetKey), 17, u"$collection_fisher"},
    {FN(collectionSetKey), 18, u"error"},
    {FN(collectionAboutKey), 0, u"error"},
    {FN(collectionAboutKey), 1, u"$natural_collection_about"},
    {FN(collectionAboutKey), 11, u"$ideal_farm_collection_about"},
    {FN(collectionAboutKey), 17, u"$fisher_collection_about"},
    {FN(collectionAboutKey), 18, u"error"},
    {FN(collectionItemKey), 0, u"error"},
    {FN(collectionItemKey), 1, u"$collection_resources_coal"},
    {FN(collectionItemKey), 5, u"$collection_resources_stone"},
    {FN(collectionItemKey), 6, u"$collection_supermarket_cheese"},
    {FN(collectionItemKey), 27, u"$collection_control_spray"},
    {FN(collectionItemKey), 32, u"$collection_driver_rudder"},
    {FN(collectionItemKey), 50, u"$collection_houskeeper_cleaner"},
    {FN(collectionItemKey), 70, u"$collection_sprint_maypole"},
    {FN(collectionItemKey), 85, u"$collection_fisher_bait"},
    {FN(collectionItemKey), 86, u"error"},
    {FN(collectionItemKey), INT32_MIN, u"error"},
    {FN(achievementNameKey), -1, u""},
    {FN(achievementNameKey), 0, u"$ach_airborne"},
    {FN(achievementNameKey), 1, u"$ach_allin"},
    {FN(achievementNameKey), 6, u"$ach_entreprneur"},
    {FN(achievementNameKey), 12, u"$ach_hard_choices"},
    {FN(achievementNameKey), 33, u"$ach_zoos_best_friend"},
    {FN(achievementNameKey), 34, u""},
    {FN(achievementDescriptionKey), -1, u""},
    {FN(achievementDescriptionKey), 0, u"$ach_airborne_descr"},
    {FN(achievementDescriptionKey), 31, u"$ach_unstoppable_progress_descr"},
    {FN(achievementDescriptionKey), 33, u"$ach_zoos_best_friend_descr"},
    {FN(achievementDescriptionKey), 34, u""},
};

#undef FN

// Converts unit by unit, which keeps the text intact only for ASCII, as the keys here are. Plain
// strings print readably in failure messages and can be searched and joined with ordinary
// literals.
std::string narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

TEST(KeyTables, KeysAtTheEdgesOfEveryRange) {
    for (const Case& c : kCases)
        EXPECT_EQ(narrow(c.call(c.id)), narrow(c.key)) << c.function << "(" << c.id << ")";
}

// Items run five a set in the sets' order: the first item of each set carries the set's name.
TEST(KeyTables, ItemsFollowTheirSets) {
    // Indexed by set number minus one, so the order here is the order of the sets.
    const char* firstOfSet[] = {
        "resources", "supermarket", "delivery",    "trade",       "studio", "control",
        "driver",    "cook",        "maintenance", "housekeeper", "farm",   "autumn",
        "winter",    "spring",      "summer",      "space",       "fisher"};
    for (int set = 1; set <= 17; ++set) {
        // Set 1 starts at item 1, set 2 at item 6 and set 17 at item 81.
        const std::string first = narrow(grv::collectionItemKey((set - 1) * 5 + 1));
        // A search limited to position 0 returns 0 only when the key starts with the prefix. The
        // check covers the first item alone because later ones may be spelled differently: set 10
        // starts at item 46 with "housekeeper", but its item 50 has "houskeeper".
        EXPECT_EQ(first.rfind(std::string("$collection_") + firstOfSet[set - 1] + "_", 0), 0u)
            << first;
    }
}

// Every key the tables give has a text in the sample store's locale table.
TEST(KeyTables, EveryKeyHasASampleText) {
    ruvo::LocaleManager& locale = ruvo::LocaleManager::getInstance();
    locale.Load();
    ASSERT_TRUE(locale.setLanguage("English"));
    // A set, because many ids share a key: 100 to 104 are one "$build_well". The final size of 243
    // counts distinct keys.
    std::set<std::string> wanted;
    for (int id = -1; id <= 600; ++id)
        wanted.insert(narrow(grv::entityNameKey(id)));
    // One range serves both numberings: it passes the last collection item, 85, and the last
    // achievement, 33, and numbers beyond a function's own range add just its fall-back.
    for (int n = -1; n <= 86; ++n) {
        wanted.insert(narrow(grv::collectionSetKey(n)));
        wanted.insert(narrow(grv::collectionAboutKey(n)));
        wanted.insert(narrow(grv::collectionItemKey(n)));
        wanted.insert(narrow(grv::achievementNameKey(n)));
        wanted.insert(narrow(grv::achievementDescriptionKey(n)));
    }
    // The two fall-backs are not keys. Left in, they would fail the '$' check and add two to the
    // count.
    wanted.erase("");
    wanted.erase("error");
    for (const std::string& key : wanted) {
        // Fatal, because the next line cuts off the first character on the strength of it.
        ASSERT_EQ(key[0], '$');
        // The locale manager takes the key without its '$', so "$build_well" is looked up as
        // "build_well". A missing text comes back as a string starting with "Not_Found:", which
        // makes rfind return 0 instead of npos.
        EXPECT_EQ(locale.getString(key.substr(1)).rfind("Not_Found:", 0), std::string::npos) << key;
    }
    // 56 entity keys (10 creatures, 17 buildings, 2 transports, 24 products, the bare prefix,
    // money, food), two keys a set, 85 items, two keys an achievement.
    EXPECT_EQ(wanted.size(), 56u + 17u * 2u + 85u + 34u * 2u);
}

} // namespace
