// The icon tables.
#include "ui/icon_tables.h"

#include "graphics/texture.h"
#include "gui/button.h"
#include "gui/image.h"
#include "resource/resource_manager.h"
#include "ui/key_tables.h"

#include <algorithm>
#include <iterator>

namespace grv {

namespace {

// Built during start-up, so the path functions must not be called from the static initialisers of
// other source files, where this string may not exist yet.
const std::string kIcons = "store/textures/ui/icons/";

// Gives null for an index outside the table as well as for a gap in it. The sign is tested before
// the cast, which would turn a negative index into a huge one.
template <std::size_t N> const char* at(const char* const (&table)[N], std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : nullptr;
}

// A null name becomes an empty path, and icon turns that into a null texture without trying to
// load anything.
std::string joined(const std::string& folder, const char* name) {
    return name ? folder + name : std::string();
}

// Creatures by id 1..11 (8 has none).
const char* const kCreatures[] = {
    nullptr, "chicken", "cow",   "dog",  "pig",         "bear",
    "cat",   "sheep",   nullptr, "mole", "mole_bucket", "mole_helmet",
};

// Buildings by (id - 100) / 5.
const char* const kBuildings[] = {
    "well",    "storage", "mixer",   "dryer", "bakery", "confect", "butcher", "separator", "butter",
    "spinner", "cheese",  "sausage", "paint", "weaver", "studio",  "smoke",   "grill",
};

// Products by id - 301 (306, the egg, shows the chicken's).
const char* const kItems[] = {
    "chicken", "mixer",   "cow",     "separator", "sheep",  "chicken", "bakery",  "sugar",  "pig",
    "butcher", "spinner", "confect", "ferment",   "dryer",  "butter",  "sausage", "smoker", "coal",
    "weaver",  "color",   "paint",   "chalk",     "studio", "cheese",  "grill",
};
// entityIconPath indexes this table directly for ids 301 to 325, so it must hold exactly 25 names.
static_assert(std::size(kItems) == 25);

// Hint portraits by id - 501.
const char* const kHintNpcs[] = {"grandpa", "helper_2", "helper_1", "elder", "confect",
                                 "mayor",   "cook",     "trader",   "alien"};

// Cut-scene portraits by actor (3 has none).
const char* const kActors[] = {
    nullptr,       "grandpa",      "grandma",       nullptr,         "elder",
    "confect",     "major",        "cook",          "trader",        "alien",
    "helper_2",    "boy",          "girl",          "male_hawai",    "male_cowboy",
    "male_farmer", "female_hawai", "female_cowboy", "female_farmer",
};
static_assert(std::size(kActors) == 19);

const char* const kSets[] = {
    "resources", "supermarket", "delivery",    "trade",       "studio", "control",
    "driver",    "cook",        "maintenance", "housekeeper", "farm",   "autumn",
    "winter",    "spring",      "summer",      "space",       "fisher",
};
static_assert(std::size(kSets) == 17);

// The icon files whose names are spelt unlike their keys.
struct Respelt {
    std::int32_t id;
    const char* name;
};
const Respelt kAchievementIcons[] = {
    {1, "all_in"}, {12, "hard_choises"}, {31, "unstopable_progress"}};
const Respelt kItemIcons[] = {{27, "control_sprayer"},
                              {32, "driver_ruder"},
                              {50, "housekeeper_cleaner"},
                              {70, "spring_maypole"}};

// Looks for a special spelling by id and otherwise returns the key's own name. Achievement 12
// gives "hard_choises", which must match the file and not be corrected here alone. Callers rule
// out a null keyName first.
template <std::size_t N>
const char* respelt(const Respelt (&table)[N], std::int32_t id, const char* keyName) {
    for (const Respelt& r : table)
        if (r.id == id)
            return r.name;
    return keyName;
}

// Column and row (from 1) of each NPC's cell, by id - 501.
struct Cell {
    std::int32_t column;
    std::int32_t row;
};
// Two ids may share a cell, as 501 and 502 do with {1, 3}.
const Cell kNpcCells[] = {
    {1, 3}, {1, 3}, {1, 4}, {2, 3}, {3, 2}, {2, 2}, {1, 1}, {1, 2},
    {2, 1}, {4, 3}, {4, 4}, {4, 1}, {4, 2}, {3, 4}, {3, 1}, {2, 4},
};
static_assert(std::size(kNpcCells) == 16);

ruvo::Texture* icon(const std::string& path) {
    return path.empty() ? nullptr : ruvo::ContentManager::getInstance().LoadTexture2D(path, false);
}

// The atlas (mip-mapped) and the id's cell in it; null when the id has none.
ruvo::Texture* npcAtlasCell(std::int32_t id, ruvo::Rect& region) {
    // The first call, with a width of 0, only checks the id, so an unknown one does not load the
    // atlas. The second call overwrites that region using the real width.
    if (!npcAtlasRegion(id, 0, region))
        return nullptr;
    ruvo::Texture* atlas = ruvo::ContentManager::getInstance().LoadTexture2D(kNpcAtlasPath, true);
    if (!atlas || !npcAtlasRegion(id, atlas->width, region))
        return nullptr;
    return atlas;
}

} // namespace

// Maps the id ranges to folders and gives an empty path for ids between them, such as 510 to 515.
std::string entityIconPath(std::int32_t id) {
    // The range check allows direct indexing of the twelve entries. Id 8 passes it but has a null
    // name, so joined returns an empty path.
    if (id >= 1 && id <= 11)
        return joined(kIcons + "creatures/", kCreatures[id]);
    if ((id >= 100 && id <= 184) || (id >= 200 && id <= 209)) {
        // Ids come in groups of five, with the level as the offset. For 137 the base is 135 and
        // the level 2, and (135 - 100) / 5 = 7 picks "separator", giving "separator_2".
        const std::int32_t base = id - id % 5;
        // The base id has offset 0 and is raised to level 1, so 135 and 136 share an icon.
        const std::string level = std::to_string(std::max(1, id - base));
        if (id < 200)
            return kIcons + "buildings/" + kBuildings[(base - 100) / 5] + "_" + level;
        // Ids 200 to 204 are cars and 205 to 209 planes; 207 gives "plane_2".
        return kIcons + (base == 200 ? "transport/car_" : "transport/plane_") + level;
    }
    if (id >= 301 && id <= 325)
        return kIcons + "drop/item_" + kItems[id - 301];
    if (id == 400)
        return kIcons + "drop/item_money";
    // These portraits lie outside the common icon folder, so the path is written in full.
    if (id >= 501 && id <= 509)
        return std::string("store/textures/ui/hint/npc_") + kHintNpcs[id - 501];
    if (id == 516)
        return kIcons + "helper";
    return {};
}

// Unlike entityIconPath, this does not check the range first and relies on at to reject a bad
// kind.
std::string creatureBigIconPath(std::int32_t kind) {
    return joined(kIcons + "creatures_big/", at(kCreatures, kind));
}

std::string npcCutsceneIconPath(std::int32_t actor) {
    return joined(kIcons + "cutscene/npc_", at(kActors, actor));
}

std::string achievementIconPath(std::int32_t index, bool disabled) {
    const char* name = achievementKeyName(index);
    if (!name)
        return {};
    // A disabled achievement has a suffix on its file name, whereas a disabled collection item has
    // its own folder. Index 12, disabled, ends in "achievements/hard_choises_disabled".
    return kIcons + "achievements/" + respelt(kAchievementIcons, index, name) +
           (disabled ? "_disabled" : "");
}

std::string collectionSetIconPath(std::int32_t set) {
    // Sets count from 1 and the table from 0. Testing first also keeps the subtraction from
    // overflowing on the lowest integer.
    return set >= 1 ? joined(kIcons + "collection/set/", at(kSets, set - 1)) : std::string();
}

std::string collectionItemIconPath(std::int32_t item, bool disabled) {
    const char* name = collectionItemKeyName(item);
    if (!name)
        return {};
    return kIcons + (disabled ? "collection_disabled/" : "collection/") +
           respelt(kItemIcons, item, name);
}

// Leaves region untouched when it returns false. The atlas is four cells wide and the cells are
// square, so the width alone gives both directions. At a width of 1024 a cell is 256, and id 504
// in column 2, row 3 gets left 256, top 512, right 512, bottom 768.
bool npcAtlasRegion(std::int32_t id, std::uint32_t textureWidth, ruvo::Rect& region) {
    if (id < 501 || id > 516)
        return false;
    const Cell cell = kNpcCells[id - 501];
    const float c = static_cast<float>(textureWidth / 4);
    region = {(cell.column - 1) * c, (cell.row - 1) * c, cell.column * c, cell.row * c};
    return true;
}

// Like the getters below, it passes a path to icon, so an id without a picture yields null. These
// textures load without mip maps, unlike the NPC atlas.
ruvo::Texture* getEntityIcon(std::int32_t id) {
    return icon(entityIconPath(id));
}

ruvo::Texture* getCreatureBigIcon(std::int32_t kind) {
    return icon(creatureBigIconPath(kind));
}

ruvo::Texture* getNpcCutsceneIcon(std::int32_t actor) {
    return icon(npcCutsceneIconPath(actor));
}

ruvo::Texture* getAchievementIcon(std::int32_t index) {
    return icon(achievementIconPath(index, false));
}

ruvo::Texture* getAchievementDisabledIcon(std::int32_t index) {
    return icon(achievementIconPath(index, true));
}

ruvo::Texture* getCollectionSetIcon(std::int32_t set) {
    return icon(collectionSetIconPath(set));
}

ruvo::Texture* getCollectionItemIcon(std::int32_t item) {
    return icon(collectionItemIconPath(item, false));
}

ruvo::Texture* getCollectionItemDisabledIcon(std::int32_t item) {
    return icon(collectionItemIconPath(item, true));
}

// A null image, an id without a cell or an atlas that did not load leaves the image as it was.
bool applyNpcIcon(std::int32_t id, ruvo::GUI::Image* image) {
    ruvo::Rect r;
    if (image)
        if (ruvo::Texture* atlas = npcAtlasCell(id, r))
            image->SetImageRegion(atlas, r.left, r.top, r.right, r.bottom);
    return false;
}

// Uses the same atlas cell as applyNpcIcon but sets it as the button's glyph.
bool applyNpcButtonIcon(std::int32_t id, ruvo::GUI::Button* button) {
    ruvo::Rect r;
    if (button)
        if (ruvo::Texture* atlas = npcAtlasCell(id, r))
            button->SetGlyphRegion(atlas, r);
    return false;
}

} // namespace grv
