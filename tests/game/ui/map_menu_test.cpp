// The world-map menu on the screen driver with the sample store's layout, skin and texts, the
// front-end recorder as its owner and the matrices a map scene hands over: the givers' grids and
// panels beside their projected anchors, the level buttons' looks, the hover bubble and where it
// flips, the clicks and Escape, the developer view after a rebuild, and the givers' faces.
#include "ui/map_menu.h"

#include "game/support/level_list.h"
#include "game/support/screen_driver.h"

#include "core/matrix.h"
#include "core/string_utils.h"
#include "graphics/texture.h"
#include "gui/button.h"
#include "gui/label.h"
#include "gui/list.h"
#include "gui/panel.h"
#include "gui/skin.h"
#include "profile/levels_database.h"
#include "resource/locale_manager.h"
#include "ui/hint.h"
#include "ui/icon_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using grv::LevelRecord;
using grv::MapMenu;
using ruvo::Rect;
using ruvo::Vector3f;
using namespace ruvo::GUI;

// Six more levels of the granddad beside the sample's first one (lid 1, "scene_grand_farm"):
// seven in all, in lid order.
const char kGranddadLevels[] = R"(<levels>
  <level lid="101" name="t_town" localizedName="$level_2_first_harvest" giver="granddad" scene="scene_town"/>
  <level lid="102" name="t_done" localizedName="$level_3_market_day" giver="granddad" scene="scene_player_farm"/>
  <level lid="103" name="t_silver" localizedName="$level_4_mayors_order" giver="granddad" scene="scene_village"/>
  <level lid="104" name="t_gold" localizedName="$level_5_home_sweet_home" giver="granddad" scene="scene_grand_farm"/>
  <level lid="105" name="t_moon" localizedName="$level_6_sweet_tooth" giver="granddad" scene="scene_moon"/>
  <level lid="106" name="t_locked" localizedName="$level_7_chefs_special" giver="granddad" scene="scene_town"/>
</levels>)";

// Bits that the tests combine into a level's flags; a level with none of them set is locked.
constexpr std::int32_t kOpen = LevelRecord::FLAG_OPEN;
constexpr std::int32_t kDone = LevelRecord::FLAG_DONE;
constexpr std::int32_t kSilver = LevelRecord::FLAG_SILVER;
constexpr std::int32_t kGold = LevelRecord::FLAG_GOLD;

// The granddad's spot on the board.
const Vector3f kAnchor{-60.0f, 40.0f, 0.0f};

// Gives each test a loaded menu that has the matrices but no panels yet, so a test builds the ones
// it needs. What the menu sends its owner is recorded by frontEnd, and take() hands over the lines
// so far and empties the record, which lets a test check one action at a time.
class MapMenuTest : public scenetest::ScreenDriver {
protected:
    void SetUp() override {
        scenetest::ScreenDriver::SetUp();
        // A fatal failure in the base's SetUp returns from that function alone, so without this
        // check the menu would be built on a half-made driver.
        if (HasFatalFailure())
            return;
        ruvo::LocaleManager::getInstance().Load();
        ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage("English"));
        // The levels have to be in the profile before setFlags can find them by name. The flags
        // then give one level for each look: open, done, silver, gold and locked.
        addLevels(kGranddadLevels);
        setFlags("1_warm_welcome", kOpen);
        setFlags("t_town", kOpen);
        setFlags("t_done", kOpen | kDone);
        setFlags("t_silver", kOpen | kDone | kSilver);
        setFlags("t_gold", kOpen | kDone | kSilver | kGold);
        setFlags("t_moon", kOpen);
        setFlags("t_locked", 0);

        menu = std::make_unique<MapMenu>(&frontEnd);
        menu->load();
        // From here on the driver draws and clicks this menu, so the call comes before the first
        // frame.
        useScreen(menu.get(), &menu->getMenuManager());
        frame();
        ASSERT_EQ(activeWindow(), "map");
        ASSERT_NE(menu->getHoverHint(), nullptr);
        // The map's camera, as its scene hands it over: looking down at the board.
        view = ruvo::Matrix4f::lookAtRH({0.0f, -500.0f, 480.0f}, {0.0f, -75.0f, 0.0f},
                                        {0.0f, 0.0f, 1.0f});
        projection = ruvo::Matrix4f::perspectiveFov(41.0f * 3.14159265f / 180.0f, 1280.0f / 720.0f,
                                                    0.1f, 5000.0f);
        // The three setters take world, view and projection in that order. `world` is not assigned
        // anywhere and keeps its default value. The matrices are set before a panel is built,
        // because a panel's place comes from projecting its anchor.
        menu->setMapTransform1(world);
        menu->setMapTransform2(view);
        menu->setMapTransform3(projection);
        // Drops whatever was recorded during the set-up, so that a test sees just what its own
        // actions send.
        frontEnd.take();
    }

    void TearDown() override {
        // The menu holds a pointer to frontEnd, so it goes before the base class takes the driver
        // down.
        menu.reset();
        // The locale manager is a singleton, so a suffix left in it would last into the next test.
        ruvo::LocaleManager::getInstance().genderSuffix.clear();
        scenetest::ScreenDriver::TearDown();
    }

    void addLevels(const char* xml) { EXPECT_TRUE(scenetest::addLevels(profile(), xml)); }
    // Looks the record up by name on each call. For an unknown name the test is marked as failed,
    // but the caller still gets a reference, to a shared dummy record, so that expressions such as
    // level(name).flags stay valid and the test can run on.
    LevelRecord& level(const char* name) {
        const std::int32_t index = profile().findIndexByName(name);
        LevelRecord* record = profile().getLevel(index);
        EXPECT_NE(record, nullptr) << name;
        static LevelRecord none(-1);
        return record ? *record : none;
    }
    void setFlags(const char* name, std::int32_t flags) { level(name).flags = flags; }
    // The button is named after the level's index in the profile, which is neither its lid nor the
    // number shown on it.
    std::string buttonOf(const char* levelName) {
        return "button-level-" + std::to_string(level(levelName).index);
    }

    // The granddad's panel at the anchor, drawn once.
    void buildGranddad() {
        menu->buildMapPanel(grv::GIVER_GRANDDAD, kAnchor.x, kAnchor.y, kAnchor.z,
                            profile().getLevelsByGiver(grv::GIVER_GRANDDAD));
        frame();
    }

    // Where the handed-over matrices show a world point, in window pixels.
    Vector3f screenOf(const Vector3f& point) const {
        // The size has to match the 1280 x 720 aspect ratio of the projection made in SetUp and
        // the window the driver draws to; otherwise the expected positions shift against the
        // menu's.
        ruvo::Viewport viewport;
        viewport.width = 1280;
        viewport.height = 720;
        return ruvo::projectPoint(point, viewport, projection, view, world);
    }

    // Searches the map's panels alone, not the rest of the menu. A null result can mean a missing
    // container as well as a missing child.
    Control* inContainer(const char* name) {
        ruvo::GUI::Container* container = menu->panelContainer();
        return container ? container->FindChild(name) : nullptr;
    }
    Button* button(const std::string& name) { return dynamic_cast<Button*>(find(name)); }
    // The skin element of a button entry of the game skin.
    SkinElement* buttonLook(const char* skinName) {
        // The result is compared by address with a button's element. Where the look itself is
        // being tested, it is first checked for null, since a missing entry and a missing element
        // would otherwise compare equal.
        SkinControl* entry = menu->getMenuManager().getSkin()->FindSkin(CONTROL_BUTTON, skinName);
        return entry ? entry->GetElement("button-body") : nullptr;
    }
    // Dereferences without a check, because SetUp has already stopped the test if there is no
    // hint.
    grv::Hint& hint() { return *menu->getHoverHint(); }
    // A missing button and a button without a caption both give an empty string, so a comparison
    // with a real caption fails without a crash.
    std::u16string captionOf(const std::string& name) {
        Button* b = button(name);
        return b && b->GetCaption() ? b->GetCaption() : u"";
    }

    // Held by pointer so that TearDown can destroy it at a chosen moment.
    std::unique_ptr<MapMenu> menu;
    ruvo::Matrix4f world, view, projection;
};

// Seven levels in three columns need three rows, and at 50 pixels a cell that makes a grid of 150
// x 150.
TEST_F(MapMenuTest, SevenLevelsInThreeColumnsMakeAThreeByThreeGridBesideTheAnchor) {
    buildGranddad();
    auto* list = dynamic_cast<List*>(inContainer("list-0"));
    auto* panel = dynamic_cast<Panel*>(inContainer("panel_0"));
    auto* giver = dynamic_cast<Button*>(inContainer("button-granddad"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(giver, nullptr);

    const Vector3f anchor = screenOf(kAnchor);
    // Keeps the anchor well inside the 1280-pixel window, so the offsets are measured away from
    // its sides.
    ASSERT_GT(anchor.x, 200.0f);
    ASSERT_LT(anchor.x, 1080.0f);
    const Rect grid = list->GetAbsoluteRect();
    EXPECT_NEAR(grid.right - grid.left, 150.0f, 1e-3f);
    EXPECT_NEAR(grid.bottom - grid.top, 150.0f, 1e-3f);
    // The granddad's grid is centred 130 pixels left of its anchor.
    EXPECT_NEAR((grid.left + grid.right) / 2.0f, anchor.x - 130.0f, 0.01f);
    EXPECT_NEAR((grid.top + grid.bottom) / 2.0f, anchor.y, 0.01f);
    const Rect back = panel->GetAbsoluteRect();
    EXPECT_NEAR(back.right - back.left, 160.0f, 1e-3f);
    EXPECT_NEAR(back.bottom - back.top, 160.0f, 1e-3f);
    // The background is 10 pixels larger than the grid and centred 1.25 pixels further left, so it
    // shows 6.25 pixels on the left of the grid and 3.75 on the right.
    EXPECT_NEAR((back.left + back.right) / 2.0f, anchor.x - 131.25f, 0.01f);
    // The giver's button sits on the anchor and takes no pointer.
    const Rect face = giver->GetAbsoluteRect();
    EXPECT_NEAR((face.left + face.right) / 2.0f, anchor.x, 0.01f);
    EXPECT_NEAR(face.right - face.left, 85.0f, 1e-3f);
    EXPECT_FALSE(giver->IsFocusable());

    // Seven buttons in lid order, numbered from 1, in rows of three; the last row is centred.
    const std::vector<Control*>& items = list->GetContainer()->GetChildren();
    // Fatal, because the loop and the checks after it index the children directly.
    ASSERT_EQ(items.size(), 7u);
    const char* order[] = {"1_warm_welcome", "t_town", "t_done",  "t_silver",
                           "t_gold",         "t_moon", "t_locked"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(std::string(items[i]->GetName()), buttonOf(order[i]));
        // Adding to the character '1' works for single digits, which is enough for seven buttons.
        EXPECT_EQ(captionOf(buttonOf(order[i])), std::u16string(1, char16_t(u'1' + i)));
        const Rect cell = items[i]->GetAbsoluteRect();
        EXPECT_NEAR(cell.right - cell.left, 150.0f * 0.33f, 0.01f);
        EXPECT_NEAR(cell.bottom - cell.top, 150.0f * 0.33f, 0.01f);
        // Integer division gives the row: buttons 0 to 2 are in row 0, 3 to 5 start 49.5 pixels
        // lower, and button 6 starts 99 pixels lower.
        EXPECT_NEAR(cell.top, grid.top + float(i / 3) * 150.0f * 0.33f, 0.01f);
    }
    const Rect last = items[6]->GetAbsoluteRect();
    EXPECT_NEAR((last.left + last.right) / 2.0f, (grid.left + grid.right) / 2.0f, 0.01f);
    // Three cells of 33 percent fill 148.5 of the 150 pixels. The remaining 1.5 are split between
    // the two sides, so the first cell starts 0.75 in.
    EXPECT_NEAR(items[0]->GetAbsoluteRect().left, grid.left + 150.0f * 0.005f, 0.01f);
}

TEST_F(MapMenuTest, EachGiverHasItsColumnsAndOffset) {
    struct Case {
        std::int32_t giver;
        const char* name;
        float columns, dx, dy;
    };
    // dx and dy are pixels from the projected anchor to the grid's centre, with positive dy
    // pointing down. Giver 0 is covered by the test above.
    const Case cases[] = {
        {1, "grandma", 3, 130, 0},   {2, "pet", 5, 175, 0},    {3, "head", 5, -50, 135},
        {4, "confect", 5, -50, 135}, {5, "mayor", 5, 50, 135}, {6, "chef", 5, 70, 135},
        {7, "trader", 3, 0, 110},    {8, "alien", 5, 0, 110},
    };
    // Both levels belong to the granddad. The panel shows the list it is handed, so the same two
    // serve for the other givers, and two levels fit in one row whether there are three or five
    // columns.
    const std::vector<LevelRecord*> two = {&level("t_town"), &level("t_done")};
    const Vector3f anchor = screenOf(kAnchor);
    // The panels pile up in the container during the loop; the giver's number in "list-" and its
    // name in "button-" keep them apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu->buildMapPanel(c.giver, kAnchor.x, kAnchor.y, kAnchor.z, two);
        const std::string list = "list-" + std::to_string(c.giver);
        ASSERT_NE(inContainer(list.c_str()), nullptr);
        ASSERT_NE(inContainer(("button-" + std::string(c.name)).c_str()), nullptr);
        const Rect grid = inContainer(list.c_str())->GetAbsoluteRect();
        // The width follows the number of columns, not of levels: the pet's grid is 250 pixels
        // wide with just two buttons in it.
        EXPECT_NEAR(grid.right - grid.left, c.columns * 50.0f, 1e-3f);
        EXPECT_NEAR(grid.bottom - grid.top, 50.0f, 1e-3f);
        EXPECT_NEAR((grid.left + grid.right) / 2.0f, anchor.x + c.dx, 0.01f);
        EXPECT_NEAR((grid.top + grid.bottom) / 2.0f, anchor.y + c.dy, 0.01f);
    }
    // No levels, or a giver outside the table: nothing is made.
    menu->clearMapPanels();
    frame();
    // Giver 0 is valid but has an empty list, while 9 and -1 lie just outside 0 to 8. None of the
    // three calls may leave a child behind.
    menu->buildMapPanel(0, 0.0f, 0.0f, 0.0f, {});
    menu->buildMapPanel(9, 0.0f, 0.0f, 0.0f, two);
    menu->buildMapPanel(-1, 0.0f, 0.0f, 0.0f, two);
    EXPECT_TRUE(menu->panelContainer()->GetChildren().empty());
}

TEST_F(MapMenuTest, TheLevelButtonsLookByTheirMedalsAndALockedOneSendsNothing) {
    buildGranddad();
    struct Case {
        const char* level;
        const char* look;
        bool enabled;
    };
    // A level that is done but has no medal keeps the look of a new one, so t_town and t_done
    // expect the same element.
    const Case cases[] = {
        {"t_town", "button-map-new", true},       {"t_done", "button-map-new", true},
        {"t_silver", "button-map-silver", true},  {"t_gold", "button-map-gold", true},
        {"t_locked", "button-map-locked", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Button* b = button(buttonOf(c.level));
        ASSERT_NE(b, nullptr);
        ASSERT_NE(buttonLook(c.look), nullptr);
        EXPECT_EQ(b->GetElement(), buttonLook(c.look));
        EXPECT_EQ(b->IsEnabled(), c.enabled);
        EXPECT_TRUE(b->IsVisible());
    }
    // Gold without the silver bit is still gold.
    setFlags("t_gold", kOpen | kDone | kGold);
    // The panel is built again after the change, so that the new buttons are made from the new
    // flags.
    menu->clearMapPanels();
    buildGranddad();
    EXPECT_EQ(button(buttonOf("t_gold"))->GetElement(), buttonLook("button-map-gold"));

    // The click itself succeeds, as the button is on the screen, but being disabled it neither
    // sends a command nor marks help notification 2 as done.
    ASSERT_TRUE(click(buttonOf("t_locked")));
    EXPECT_TRUE(frontEnd.take().empty());
    EXPECT_FALSE(profile().isHelpNotificationDone(2));
}

TEST_F(MapMenuTest, ALevelClickMakesItCurrentAndSendsItsSceneKind) {
    buildGranddad();
    // Checked beforehand, so that the later check proves the click set it.
    ASSERT_FALSE(profile().isHelpNotificationDone(2));
    sound().take();
    ASSERT_TRUE(click(buttonOf("1_warm_welcome")));
    EXPECT_EQ(frontEnd.take(), (std::vector<std::string>{"command 3 0"}));
    EXPECT_EQ(profile().getCurrentLevelIndex(), level("1_warm_welcome").index);
    EXPECT_TRUE(profile().isHelpNotificationDone(2));
    // The press plays the click sound.
    const std::vector<std::string> sounds = sound().take();
    // The press may record several lines, so one match among them is enough. Just the start is
    // compared, because a line can go on after the file name.
    bool clicked = false;
    for (const std::string& line : sounds)
        clicked |= line.rfind("play store/sounds/sfx_click", 0) == 0;
    EXPECT_TRUE(clicked) << ::testing::PrintToString(sounds);

    struct Case {
        const char* level;
        std::int32_t kind;
    };
    // The kind follows the level's scene: scene_town is 0, scene_player_farm 1, scene_village 2
    // and scene_grand_farm 3. The scene of t_moon has no kind, and its click still makes the level
    // current and sends -1.
    const Case cases[] = {
        {"t_town", 0}, {"t_done", 1}, {"t_silver", 2}, {"t_gold", 3}, {"t_moon", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_TRUE(click(buttonOf(c.level)));
        EXPECT_EQ(frontEnd.take(),
                  (std::vector<std::string>{"command " + std::to_string(c.kind) + " 0"}));
        EXPECT_EQ(profile().getCurrentLevelIndex(), level(c.level).index);
    }
}

TEST_F(MapMenuTest, TheButtonsBesideTheMapAndEscapeSendTheirCommands) {
    buildGranddad();
    ASSERT_TRUE(click("farm"));
    EXPECT_EQ(frontEnd.take(), (std::vector<std::string>{"command 11 0"}));
    ASSERT_TRUE(click("exit"));
    EXPECT_EQ(frontEnd.take(), (std::vector<std::string>{"request 4"}));

    // Another key first, to show that the request depends on Escape, key 27, which sends the same
    // request as the "exit" button.
    keyUp(13);
    EXPECT_TRUE(frontEnd.take().empty());
    keyUp(27);
    EXPECT_EQ(frontEnd.take(), (std::vector<std::string>{"request 4"}));

    // The cut-scene buttons are hidden until the developer view.
    EXPECT_FALSE(clickable("button-cheat-cutscene-5"));
    menu->showCheatButtons();
    frame();
    // A button's command is its number plus 30, so 1, 5 and 18 send 31, 35 and 48.
    for (int n : {1, 5, 18}) {
        ASSERT_TRUE(click("button-cheat-cutscene-" + std::to_string(n)));
        EXPECT_EQ(frontEnd.take(),
                  (std::vector<std::string>{"command " + std::to_string(n + 30) + " 0"}));
    }
    // None of the clicks in this test marks the notification; that belongs to the level buttons.
    EXPECT_FALSE(profile().isHelpNotificationDone(2));
}

TEST_F(MapMenuTest, TheDeveloperViewSurvivesARebuildAndOpensEveryLevel) {
    buildGranddad();
    // A resize of the map rebuilds its panels before the developer view is asked for.
    menu->clearMapPanels();
    frame();
    buildGranddad();
    // With a second giver's panel present, the developer view has to reach the buttons of more
    // than one panel.
    menu->buildMapPanel(grv::GIVER_TRADER, 80.0f, 0.0f, 0.0f,
                        profile().getLevelsByGiver(grv::GIVER_TRADER));
    menu->showCheatButtons();
    frame();
    for (int n = 1; n <= MapMenu::kCheatButtonCount; ++n)
        EXPECT_TRUE(clickable("button-cheat-cutscene-" + std::to_string(n))) << n;

    for (const char* name : {"1_warm_welcome", "t_silver", "t_gold", "t_locked", "3_market_day"}) {
        SCOPED_TRACE(name);
        Button* b = button(buttonOf(name));
        ASSERT_NE(b, nullptr);
        // The caption changes from the place in the giver's grid to the level's index in the
        // profile plus one. toWString brings the number to the caption's string type.
        EXPECT_EQ(captionOf(buttonOf(name)),
                  ruvo::toWString(std::to_string(level(name).index + 1)));
        EXPECT_TRUE(b->IsEnabled());
        // Medals and locks disappear from the look: t_silver, t_gold and t_locked are all expected
        // to look new.
        EXPECT_EQ(b->GetElement(), buttonLook("button-map-new"));
    }
    ASSERT_TRUE(click(buttonOf("t_locked")));
    // t_locked is in scene_town, so its click sends kind 0 although its flags are still 0.
    EXPECT_EQ(frontEnd.take(), (std::vector<std::string>{"command 0 0"}));
}

TEST_F(MapMenuTest, HoveringALevelShowsItsNameTimeAndMedal) {
    // Times are in milliseconds and are cut down to whole seconds, not rounded: 65000 shows as
    // 01:05, 187000 as 03:07 and 59999 as 00:59.
    level("t_gold").bestTime = 65000;
    level("t_silver").bestTime = 3 * 60000 + 7000;
    level("t_done").bestTime = 59999;
    buildGranddad();
    EXPECT_FALSE(hint().IsVisible());
    struct Case {
        const char* level;
        const char16_t* name;
        const char16_t* time;
        std::int32_t medal;
    };
    // The mode follows the best result: gold, silver, done without a medal, and not done yet. In
    // the last case the time label still holds 00:00 while the mode is the caption one.
    const Case cases[] = {
        {"t_gold", u"Home, Sweet Home", u"01:05", grv::HINT_MEDAL_GOLD},
        {"t_silver", u"The Mayor's Order", u"03:07", grv::HINT_MEDAL_SILVER},
        {"t_done", u"Market Day", u"00:59", grv::HINT_MEDAL_TIME},
        {"t_town", u"The First Harvest", u"00:00", grv::HINT_MEDAL_CAPTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Moving off first makes each hover start as a fresh entry onto the button.
        leave();
        ASSERT_TRUE(hover(buttonOf(c.level)));
        EXPECT_TRUE(hint().IsVisible());
        EXPECT_EQ(std::u16string(hint().getCaption().GetText()), c.name);
        EXPECT_EQ(std::u16string(hint().getLabel2().GetText()), c.time);
        EXPECT_EQ(hint().getMedalMode(), c.medal);
        // Beside the pointer, away from the board's middle.
        const Rect at = find(buttonOf(c.level))->GetAbsoluteRect();
        // The hint's position is a fraction of the window, so it is multiplied back to pixels. The
        // pointer sits on whole pixels, hence the floor: a button centred at 500.75 is hovered at
        // 500, and the bubble starts at 520.
        EXPECT_NEAR(hint().GetX() * 1280.0f, std::floor((at.left + at.right) / 2.0f) + 20.0f,
                    0.01f);
        EXPECT_NEAR(hint().GetY() * 720.0f, std::floor((at.top + at.bottom) / 2.0f) + 20.0f, 0.01f);
    }
    leave();
    EXPECT_FALSE(hint().IsVisible());

    // "exit": the way back to the globe, in the caption layout.
    ASSERT_TRUE(hover("exit"));
    EXPECT_TRUE(hint().IsVisible());
    EXPECT_EQ(hint().getMedalMode(), grv::HINT_MEDAL_CAPTION);
    EXPECT_EQ(std::u16string(hint().getCaption().GetText()), u"Back to the globe");
    leave();
    EXPECT_FALSE(hint().IsVisible());
    // A locked level says nothing.
    ASSERT_TRUE(hover(buttonOf("t_locked")));
    // The hint was hidden by the leave() before this hover, so the hover itself must not bring it
    // up.
    EXPECT_FALSE(hint().IsVisible());
}

TEST_F(MapMenuTest, TheBubbleFlipsNearTheRightAndBottomEdges) {
    buildGranddad();
    // The hover comes before the measuring, because the bubble's size is read from the content it
    // shows for this level.
    ASSERT_TRUE(hover(buttonOf("t_done")));
    Control* sender = find(buttonOf("t_done"));
    const Rect content = hint().getContentRect();
    const float w = content.right - content.left;
    const float h = content.bottom - content.top;
    ASSERT_GT(w, 0.0f);
    ASSERT_GT(h, 0.0f);
    // The last pointer columns and rows that keep the bubble right of and below the pointer.
    const auto lastX = std::int32_t(std::floor(1280.0f - w - 50.0f));
    // The bubble starts 20 pixels from the pointer but needs 50 beyond its own size. With a height
    // of 100, pointer row 570 still puts it below, from 590 to 690, while row 571 moves it up to
    // start at 451.
    const auto lastY = std::int32_t(std::floor(720.0f - h - 50.0f));
    struct Case {
        std::int32_t x, y;
        bool left, up;
    };
    // The two directions are decided separately: one case crosses just the right limit, one just
    // the lower limit, and the last crosses both.
    const Case cases[] = {
        {100, 100, false, false},      {lastX, lastY, false, false}, {lastX + 1, 100, true, false},
        {100, lastY + 1, false, true}, {1270, 715, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        // The event is sent straight to the menu with made-up coordinates, so the pointer can be
        // placed anywhere while the sender stays the same level button.
        menu->onEvent(sender, GUI_EVENT_MOVE, c.x, c.y, 0);
        EXPECT_TRUE(hint().IsVisible());
        const float left = c.left ? float(c.x) - w - 20.0f : float(c.x) + 20.0f;
        const float top = c.up ? float(c.y) - h - 20.0f : float(c.y) + 20.0f;
        EXPECT_NEAR(hint().GetX(), left / 1280.0f, 1e-5f);
        EXPECT_NEAR(hint().GetY(), top / 720.0f, 1e-5f);
    }
    menu->onEvent(sender, GUI_EVENT_LEAVE, 0, 0, 0);
    EXPECT_FALSE(hint().IsVisible());
}

TEST_F(MapMenuTest, TheGiversFacesFollowTheStoryAndTheAvatar) {
    // The sample list has neither lid 13 nor lid 20.
    EXPECT_EQ(MapMenu::giverIcon(grv::GIVER_GRANDDAD), 501);
    EXPECT_EQ(MapMenu::giverIcon(grv::GIVER_TRADER), 508);
    // Without those two levels the faces are fixed. Givers 1 and 2 share icon 516.
    const std::int32_t plain[] = {501, 516, 516, 504, 505, 506, 507, 508, 509};
    for (std::int32_t giver = 0; giver < MapMenu::kGiverCount; ++giver)
        EXPECT_EQ(MapMenu::giverIcon(giver), plain[giver]) << giver;
    // 0 means that there is no face, here for a giver outside 0 to 8.
    EXPECT_EQ(MapMenu::giverIcon(-1), 0);
    EXPECT_EQ(MapMenu::giverIcon(9), 0);

    addLevels(R"(<levels><level lid="13" name="t_story" giver="head" scene="scene_town"/>
                 <level lid="20" name="t_trade" giver="alien" scene="scene_town"/></levels>)");
    struct Case {
        std::int32_t avatar;
        std::int32_t storyFlags;
        std::int32_t granddad;
    };
    // While lid 13 exists and is not open, the granddad's face is 510 plus the avatar, so avatar 3
    // gives 513. Avatars outside 0 to 5 give 0. Once the level is open, the face is 501 whatever
    // the avatar, as the last case shows with avatar 3.
    const Case cases[] = {
        {0, 0, 510}, {3, 0, 513}, {5, 0, 515}, {6, 0, 0}, {-1, 0, 0}, {3, kOpen, 501},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.avatar);
        profile().setAvatar(c.avatar);
        setFlags("t_story", c.storyFlags);
        EXPECT_EQ(MapMenu::giverIcon(grv::GIVER_GRANDDAD), c.granddad);
    }
    // The trader depends on lid 20 in a similar way: 501 while the flags are 0, and 508 with open
    // and done set or when the level does not exist.
    setFlags("t_trade", 0);
    EXPECT_EQ(MapMenu::giverIcon(grv::GIVER_TRADER), 501);
    setFlags("t_trade", kOpen | kDone);
    EXPECT_EQ(MapMenu::giverIcon(grv::GIVER_TRADER), 508);

    // The button shows the face's cell of the NPC atlas; without a face, no glyph.
    profile().setAvatar(3);
    setFlags("t_story", 0);
    buildGranddad();
    auto* giver = dynamic_cast<Button*>(inContainer("button-granddad"));
    ASSERT_NE(giver, nullptr);
    ASSERT_NE(giver->GetGlyph(), nullptr);
    ASSERT_NE(giver->GetGlyphRegion(), nullptr);
    Rect cell;
    // The region is worked out from the width of the texture the button holds. On a 256-pixel
    // atlas, 513 is column 4, row 2, which runs from 192, 64 to 256, 128.
    ASSERT_TRUE(grv::npcAtlasRegion(513, giver->GetGlyph()->width, cell));
    EXPECT_TRUE(
        guitest::rectIs(*giver->GetGlyphRegion(), cell.left, cell.top, cell.right, cell.bottom));
    // Makes sure the two faces have different cells; otherwise the check above could not tell 513
    // from the plain 501.
    Rect other;
    ASSERT_TRUE(grv::npcAtlasRegion(501, giver->GetGlyph()->width, other));
    EXPECT_FALSE(guitest::rectIs(cell, other.left, other.top, other.right, other.bottom));

    // Avatar 7 has no face, so the rebuilt panel still has the giver's button, but with no glyph
    // region.
    profile().setAvatar(7);
    menu->clearMapPanels();
    buildGranddad();
    // Fetched again, because clearing the panels discarded the button the old pointer referred to.
    giver = dynamic_cast<Button*>(inContainer("button-granddad"));
    ASSERT_NE(giver, nullptr);
    EXPECT_EQ(giver->GetGlyphRegion(), nullptr);
}

TEST_F(MapMenuTest, TheMenuFindsAllItNeedsAndItsMusicLoops) {
    // A second menu, loaded and drawn with a panel of every look, misses nothing.
    testsupport::LogCapture log;
    // Made after the log capture starts, so that messages from loading it are caught too.
    MapMenu other(&frontEnd);
    other.load();
    useScreen(&other, &other.getMenuManager());
    frame();
    other.setMapTransform1(world);
    other.setMapTransform2(view);
    other.setMapTransform3(projection);
    other.buildMapPanel(grv::GIVER_GRANDDAD, kAnchor.x, kAnchor.y, kAnchor.z,
                        profile().getLevelsByGiver(grv::GIVER_GRANDDAD));
    other.showCheatButtons();
    frame();
    EXPECT_EQ(log.text(), "");
    // The driver has to let go of `other` before it is destroyed at the end of the test; TearDown
    // runs later and would otherwise find the driver on a dead menu.
    useScreen(menu.get(), &menu->getMenuManager());

    ruvo::Sound* music = menu->getSounds().getSound("theme1");
    ASSERT_NE(music, nullptr);
    // Empties the sound record, so that the two lines expected below come from the play and stop
    // calls alone.
    sound().take();
    menu->playMusic();
    menu->stopMusic();
    const std::vector<std::string> lines = sound().take();
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("loop store/music/music_home.ogg", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("stop store/music/music_home.ogg", 0), 0u) << lines[1];
}

} // namespace
