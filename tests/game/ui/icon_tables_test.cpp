// The icon tables on the recording renderer over the sample store: each function's paths at the
// edges of its ranges and the textures they give, every icon present in the store, the NPC
// atlas cells on images and buttons, and a missing file.
#include "ui/icon_tables.h"

#include "core/file_utils.h"
#include "graphics/texture.h"
#include "gui/button.h"
#include "gui/image.h"
#include "ruvo/gui/controls_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using ruvo::Texture;

// The checks go through the content manager itself: a pointer from `load` is compared with the one
// a table function gave, which works because the manager hands out the same object for the same
// path and mipmap flag. The controls made below take their parent, `area`, from the base class.
class IconTablesTest : public guitest::ControlsTest {
protected:
    Texture* load(const std::string& path, bool mipmaps) {
        return ruvo::ContentManager::getInstance().LoadTexture2D(path, mipmaps);
    }
};

// Joins a path function to the texture function that must agree with it, so that one loop can
// check both for the same id. The name serves the failure messages, where the function objects
// could not be told apart.
struct Table {
    const char* name;
    std::function<std::string(std::int32_t)> path;
    std::function<Texture*(std::int32_t)> texture;
};

const Table kEntity{"getEntityIcon", grv::entityIconPath, grv::getEntityIcon};
const Table kBig{"getCreatureBigIcon", grv::creatureBigIconPath, grv::getCreatureBigIcon};
const Table kCutscene{"getNpcCutsceneIcon", grv::npcCutsceneIconPath, grv::getNpcCutsceneIcon};
// The path function takes a second argument that picks the disabled picture; the lambda fixes it
// so that the call fits the one-argument signature in Table. On the texture side two separate
// functions do this.
const Table kAchievement{"getAchievementIcon",
                         [](std::int32_t i) { return grv::achievementIconPath(i, false); },
                         grv::getAchievementIcon};
const Table kAchievementOff{"getAchievementDisabledIcon",
                            [](std::int32_t i) { return grv::achievementIconPath(i, true); },
                            grv::getAchievementDisabledIcon};
const Table kSet{"getCollectionSetIcon", grv::collectionSetIconPath, grv::getCollectionSetIcon};
const Table kItem{"getCollectionItemIcon",
                  [](std::int32_t i) { return grv::collectionItemIconPath(i, false); },
                  grv::getCollectionItemIcon};
// Disabled pictures are named in two ways: an achievement's file name gains "_disabled", as in
// airborne_disabled, while a collection item keeps its name and moves to the folder
// collection_disabled.
const Table kItemOff{"getCollectionItemDisabledIcon",
                     [](std::int32_t i) { return grv::collectionItemIconPath(i, true); },
                     grv::getCollectionItemDisabledIcon};
// The count in EveryIconIsInTheSampleStore runs over this list, so a new table has to be added
// here and its icons added to the expected sum.
const Table* const kTables[] = {&kEntity,         &kBig, &kCutscene, &kAchievement,
                                &kAchievementOff, &kSet, &kItem,     &kItemOff};

struct Case {
    const Table* table;
    std::int32_t id;
    // Leaves out the ".png" ending as well. A null stands for two results: an empty string from
    // the path function and a null pointer from the texture function.
    const char* path; // under "store/textures/ui/"; null: no icon
};

// Buildings come five ids to a kind from 100, and the remainder picks the level, with 0 and 1
// sharing a picture: 153 is 100 + 10 * 5 + 3, so cheese_3, while 100 and 101 both give well_1.
// Cars repeat this from 200 and planes from 205. Spellings such as entreprneur, hard_choises and
// unstopable_progress are names of files in the store, so changing one here without the table and
// the file makes the tests fail.
const Case kCases[] = {
    {&kEntity, 0, nullptr},
    {&kEntity, 1, "icons/creatures/chicken"},
    {&kEntity, 7, "icons/creatures/sheep"},
    {&kEntity, 8, nullptr},
    {&kEntity, 9, "icons/creatures/mole"},
    {&kEntity, 10, "icons/creatures/mole_bucket"},
    {&kEntity, 11, "icons/creatures/mole_helmet"},
    {&kEntity, 12, nullptr},
    {&kEntity, 99, nullptr},
    {&kEntity, 100, "icons/buildings/well_1"},
    {&kEntity, 101, "icons/buildings/well_1"},
    {&kEntity, 102, "icons/buildings/well_2"},
    {&kEntity, 104, "icons/buildings/well_4"},
    {&kEntity, 125, "icons/buildings/confect_1"},
    {&kEntity, 153, "icons/buildings/cheese_3"},
    {&kEntity, 175, "icons/buildings/smoke_1"},
    {&kEntity, 184, "icons/buildings/grill_4"},
    {&kEntity, 185, nullptr},
    {&kEntity, 200, "icons/transport/car_1"},
    {&kEntity, 201, "icons/transport/car_1"},
    {&kEntity, 204, "icons/transport/car_4"},
    {&kEntity, 205, "icons/transport/plane_1"},
    {&kEntity, 207, "icons/transport/plane_2"},
    {&kEntity, 209, "icons/transport/plane_4"},
    {&kEntity, 210, nullptr},
    {&kEntity, 300, nullptr},
    {&kEntity, 301, "icons/drop/item_chicken"},
    {&kEntity, 306, "icons/drop/item_chicken"},
    {&kEntity, 317, "icons/drop/item_smoker"},
    {&kEntity, 325, "icons/drop/item_grill"},
    {&kEntity, 326, nullptr},
    {&kEntity, 400, "icons/drop/item_money"},
    {&kEntity, 401, nullptr},
    {&kEntity, 402, nullptr},
    {&kEntity, 500, nullptr},
    {&kEntity, 501, "hint/npc_grandpa"},
    {&kEntity, 502, "hint/npc_helper_2"},
    {&kEntity, 506, "hint/npc_mayor"},
    {&kEntity, 509, "hint/npc_alien"},
    {&kEntity, 510, nullptr},
    {&kEntity, 516, "icons/helper"},
    {&kEntity, 517, nullptr},
    {&kEntity, -5, nullptr},
    {&kBig, 0, nullptr},
    {&kBig, 1, "icons/creatures_big/chicken"},
    {&kBig, 8, nullptr},
    {&kBig, 11, "icons/creatures_big/mole_helmet"},
    {&kBig, 12, nullptr},
    {&kCutscene, 0, nullptr},
    {&kCutscene, 1, "icons/cutscene/npc_grandpa"},
    {&kCutscene, 3, nullptr},
    {&kCutscene, 6, "icons/cutscene/npc_major"},
    {&kCutscene, 10, "icons/cutscene/npc_helper_2"},
    {&kCutscene, 18, "icons/cutscene/npc_female_farmer"},
    {&kCutscene, 19, nullptr},
    {&kAchievement, -1, nullptr},
    {&kAchievement, 0, "icons/achievements/airborne"},
    {&kAchievement, 1, "icons/achievements/all_in"},
    {&kAchievement, 6, "icons/achievements/entreprneur"},
    {&kAchievement, 12, "icons/achievements/hard_choises"},
    {&kAchievement, 31, "icons/achievements/unstopable_progress"},
    {&kAchievement, 33, "icons/achievements/zoos_best_friend"},
    {&kAchievement, 34, nullptr},
    {&kAchievementOff, 0, "icons/achievements/airborne_disabled"},
    {&kAchievementOff, 12, "icons/achievements/hard_choises_disabled"},
    {&kAchievementOff, 34, nullptr},
    {&kSet, 0, nullptr},
    {&kSet, 1, "icons/collection/set/resources"},
    {&kSet, 6, "icons/collection/set/control"},
    {&kSet, 17, "icons/collection/set/fisher"},
    {&kSet, 18, nullptr},
    {&kItem, 0, nullptr},
    {&kItem, 1, "icons/collection/resources_coal"},
    {&kItem, 26, "icons/collection/control_respirator"},
    {&kItem, 27, "icons/collection/control_sprayer"},
    {&kItem, 32, "icons/collection/driver_ruder"},
    {&kItem, 50, "icons/collection/housekeeper_cleaner"},
    {&kItem, 70, "icons/collection/spring_maypole"},
    {&kItem, 85, "icons/collection/fisher_bait"},
    {&kItem, 86, nullptr},
    {&kItemOff, 27, "icons/collection_disabled/control_sprayer"},
    {&kItemOff, 85, "icons/collection_disabled/fisher_bait"},
    {&kItemOff, 86, nullptr},
};

// An id without an icon is finished after two checks, the empty path and the null texture; the
// content manager is not asked for an empty path.
TEST_F(IconTablesTest, PathsAndTheirTexturesWithoutMipMaps) {
    for (const Case& c : kCases) {
        const std::string expected = c.path ? std::string("store/textures/ui/") + c.path : "";
        EXPECT_EQ(c.table->path(c.id), expected) << c.table->name << "(" << c.id << ")";
        Texture* texture = c.table->texture(c.id);
        if (!c.path) {
            EXPECT_EQ(texture, nullptr) << c.table->name << "(" << c.id << ")";
            continue;
        }
        // Fatal, because the checks below read through the pointer. Being non-null is not enough,
        // though: a missing file also gives a texture, one of width 0, which is why the width is
        // checked too.
        ASSERT_NE(texture, nullptr) << c.table->name << "(" << c.id << ")";
        EXPECT_EQ(texture, load(expected, false)) << expected;
        EXPECT_FALSE(texture->mipmaps) << expected;
        EXPECT_GT(texture->width, 0u) << expected; // read from the sample store
    }
    // Ids 306 and 301 share the path item_chicken and so one texture object, while levels 1 and 2
    // of the well have separate files.
    EXPECT_EQ(grv::getEntityIcon(306), grv::getEntityIcon(301));
    EXPECT_NE(grv::getEntityIcon(102), grv::getEntityIcon(101));
}

// Every id of every table that has an icon finds its picture in the sample store.
TEST(IconTables, EveryIconIsInTheSampleStore) {
    int icons = 0;
    // Walks from below the first id to well past the last entity icon at 516, so an icon turning
    // up in a gap such as 185 to 199 raises the count.
    for (const Table* table : kTables)
        for (std::int32_t id = -1; id <= 600; ++id) {
            const std::string path = table->path(id);
            if (path.empty())
                continue;
            // Counts ids, not files: 100 and 101 both name well_1 and both count. That is how 17
            // kinds of building make 85, and the whole sum comes to 423.
            ++icons;
            // The tables' paths carry no extension, so the check on the file itself has to add it.
            EXPECT_TRUE(ruvo::fileExists(path + ".png")) << table->name << "(" << id << ")";
        }
    // 10 creatures, 17 x 5 buildings, 10 transports, 25 products, money, 9 hint portraits and
    // the helper; 10 large creatures, 17 portraits, 2 x 34 achievements, 17 sets, 2 x 85 items.
    EXPECT_EQ(icons, 10 + 85 + 10 + 25 + 1 + 10 + 10 + 17 + 68 + 17 + 170);
    EXPECT_TRUE(ruvo::fileExists(std::string(grv::kNpcAtlasPath) + ".png"));
}

// Columns and rows count from 1, so the test subtracts one to get a cell's left and top edges.
struct NpcCell {
    std::int32_t id;
    std::int32_t column;
    std::int32_t row;
};
// The sixteen ids use fifteen of the 4 x 4 cells: 501 and 502 share column 1, row 3, and column 3,
// row 3 stays unused. Id 510 has a cell here although entityIconPath gives no picture for it.
const NpcCell kNpcCells[] = {
    {501, 1, 3}, {502, 1, 3}, {503, 1, 4}, {504, 2, 3}, {505, 3, 2}, {506, 2, 2},
    {507, 1, 1}, {508, 1, 2}, {509, 2, 1}, {510, 4, 3}, {511, 4, 4}, {512, 4, 1},
    {513, 4, 2}, {514, 3, 4}, {515, 3, 1}, {516, 2, 4},
};

// Both functions return false for these known ids too, so the return value does not tell whether a
// picture was set; the texture and region found in the control do.
TEST_F(IconTablesTest, NpcCellsOfTheMipMappedAtlas) {
    ruvo::GUI::Image image("portrait", &area);
    ruvo::GUI::Button button("speaker", &area);
    for (const NpcCell& cell : kNpcCells) {
        EXPECT_FALSE(grv::applyNpcIcon(cell.id, &image));
        EXPECT_FALSE(grv::applyNpcButtonIcon(cell.id, &button));
        Texture* atlas = load(grv::kNpcAtlasPath, true);
        // The expected cells are 64 pixels, a quarter of this width. With another atlas size the
        // rectangles below would not apply, so the test stops here.
        ASSERT_EQ(atlas->width, 256u);
        EXPECT_TRUE(atlas->mipmaps);
        const float c = 64.0f;
        // For id 505, column 3 and row 2, this gives left 128, top 64, right 192 and bottom 128.
        const ruvo::Rect expected{(cell.column - 1) * c, (cell.row - 1) * c, cell.column * c,
                                  cell.row * c};
        EXPECT_EQ(image.GetTexture(), atlas);
        ASSERT_NE(image.GetImageRegion(), nullptr);
        EXPECT_TRUE(guitest::rectIs(*image.GetImageRegion(), expected.left, expected.top,
                                    expected.right, expected.bottom))
            << cell.id;
        EXPECT_EQ(button.GetGlyph(), atlas);
        ASSERT_NE(button.GetGlyphRegion(), nullptr);
        EXPECT_TRUE(guitest::rectIs(*button.GetGlyphRegion(), expected.left, expected.top,
                                    expected.right, expected.bottom))
            << cell.id;
    }
}

// Both controls get a picture first, so that one left untouched can be told from one that was
// cleared.
TEST_F(IconTablesTest, AnIdOutsideTheAtlasLeavesTheControlAsItWas) {
    Texture* picture = load("store/textures/ui/sample_icon", false);
    ruvo::GUI::Image image("portrait", &area);
    ruvo::GUI::Button button("speaker", &area);
    image.SetImageRegion(picture, 1, 2, 3, 4);
    button.SetGlyphRegion(picture, {5, 6, 7, 8});
    // 500 and 517 lie just outside 501 to 516, and -501 would catch a lookup that drops the sign.
    for (std::int32_t id : {0, 500, 517, -501}) {
        EXPECT_FALSE(grv::applyNpcIcon(id, &image));
        EXPECT_FALSE(grv::applyNpcButtonIcon(id, &button));
        EXPECT_EQ(image.GetTexture(), picture);
        ASSERT_NE(image.GetImageRegion(), nullptr);
        EXPECT_TRUE(guitest::rectIs(*image.GetImageRegion(), 1, 2, 3, 4));
        EXPECT_EQ(button.GetGlyph(), picture);
        ASSERT_NE(button.GetGlyphRegion(), nullptr);
        EXPECT_TRUE(guitest::rectIs(*button.GetGlyphRegion(), 5, 6, 7, 8));
    }
    // A known id without a control has to return before anything is read through the null pointer.
    EXPECT_FALSE(grv::applyNpcIcon(501, nullptr));
    EXPECT_FALSE(grv::applyNpcButtonIcon(501, nullptr));
}

// Without the store the content manager's answer for a missing file comes back as it is.
TEST_F(IconTablesTest, AMissingFileGivesWhatTheContentManagerGives) {
    // While this object lives, the relative store path leads to no picture, so it has to exist
    // before the icon is asked for. The log capture likewise has to be in place before the call
    // whose message is checked.
    guitest::InFolder empty;
    testsupport::LogCapture log;
    // Id 2 does not occur in kCases, so the table test above does not ask for this picture earlier
    // in the same run.
    Texture* icon = grv::getEntityIcon(2);
    EXPECT_EQ(icon, load("store/textures/ui/icons/creatures/cow", false));
    ASSERT_NE(icon, nullptr); // an empty texture
    EXPECT_EQ(icon->width, 0u);
    EXPECT_TRUE(log.contains("store/textures/ui/icons/creatures/cow"));
}

} // namespace
