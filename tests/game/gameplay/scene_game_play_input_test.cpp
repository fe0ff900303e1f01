// The farm level's input on the recording device, with clicks through real picks (the pointer
// moves to where the camera shows a world point, a frame picks, then the button goes down and
// up): the pick order, the HUD's hold on the pointer, the figures, sweeping and clicking
// products, planting grass on the field's bounds, the storage, the well and the workshops'
// answers, the Escape table, F1, the tutorial-dialog statuses, the hover hints and a level of
// the sample store played by clicks.
#include "world_pass_fixture.h"

#include "core/string_utils.h"
#include "game/support/creature_models.h"
#include "game/support/hud_driver.h"
#include "game/support/notice_names.h"
#include "gameplay/game_triggers.h"
#include "gui/control.h"
#include "gui/label.h"
#include "gui/menu_manager.h"
#include "profile/farm_kinds.h"
#include "resource/locale_manager.h"
#include "resource/mo_material.h"
#include "support/test_support.h"
#include "ui/board_tables.h"
#include "ui/collections.h"
#include "ui/game_menu.h"
#include "ui/hint.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"
#include "world/mole.h"
#include "world/shooting.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using grv::SceneGamePlay;
using worldpass::content;
using worldpass::samePoint;

// Key codes as key() takes them: 27 is Escape and 112 is F1 in the Windows virtual-key numbering.
constexpr std::uint16_t kEscape = 27;
constexpr std::uint16_t kF1 = 112;
// A point of the field with nothing on it.
const ruvo::Vector3f kEmptyGround{-300.0f, 200.0f, 0.0f};

// Narrows a label's text to std::string, the form localised() returns, so the hint tests can
// compare the two directly.
std::string text(const ruvo::GUI::Label& label) {
    return ruvo::toString(label.GetText());
}

// The helpers put entities straight into the level's own containers and leave the pointer and
// frames to the HUD driver below this class. A building made here stands on the field; the tests
// that need its stock, capacity or upgrade level in the profile register it there as well.
class InputTest : public scenetest::HudDriverOn<worldpass::WorldPassFixture> {
protected:
    // The level owns the building and the caller gets a reference into it, so a test that calls
    // clearEntities() has to make a new building afterwards instead of keeping the old reference.
    static grv::Building& building(SceneGamePlay& level, std::int32_t uid,
                                   std::int32_t buildingLevel, float x, float y) {
        grv::Building& made =
            level.registerBuilding(std::make_unique<grv::Building>(uid, buildingLevel, 1));
        made.setPosition(x, y, 0.0f);
        return made;
    }
    // Skips the level's own spawning: the bear is appended, given a model and made pickable by
    // hand. Its pick id comes from the level's counter, so it cannot equal the id of another
    // entity numbered from there, and a test can tell from hoveredId which one was hit.
    static grv::Creature& bear(SceneGamePlay& level, float x, float y) {
        level.creatures.push_back(std::make_unique<grv::Creature>(grv::CREATURE_BEAR));
        grv::Creature& made = *level.creatures.back();
        creaturetest::giveModel(made, creaturetest::modelOf(grv::CREATURE_BEAR));
        made.setPosition(x, y, 0.0f);
        made.setPickable(true, level.nextPickId++);
        return made;
    }
    // The pointer over a world point, one frame drawn: what the level picks there.
    std::int32_t pickAt(SceneGamePlay& level, const ruvo::Vector3f& point) {
        // The world point is projected with the camera as it stands now, before the frame runs. A
        // camera that drifts between the projection and the pick would put the pointer beside the
        // target. The pointer stays at this place afterwards, so later frames go on picking there.
        const ruvo::Vector3f at = screenPoint(point);
        move(std::int32_t(std::lround(at.x)), std::int32_t(std::lround(at.y)));
        frame();
        return level.hoveredId;
    }
    // The centre of a building's pick sphere: where a click on it aims.
    static ruvo::Vector3f centreOf(grv::Building& made) {
        // The first collected shape counts as the sphere to aim at. A building that offers no
        // shape falls back to its position on the ground, so the caller still gets a usable point.
        std::vector<grv::PickShape> shapes;
        made.collectPickShapes(shapes);
        return shapes.empty() ? made.getPosition()
                              : ruvo::Vector3f{shapes[0].x, shapes[0].y, shapes[0].z};
    }
    void setWater(std::int32_t count) {
        // Writes the count directly, so a test can start from an exact amount of water. Tests that
        // check events empty the recorder after this call, which keeps the setup out of what they
        // compare.
        profile().setItemCountPaid(grv::ProfileManager::kWaterUid, count);
    }
    std::int32_t water() { return profile().getItemCount(grv::ProfileManager::kWaterUid); }
};

// --- The pick ------------------------------------------------------------------------------

TEST_F(InputTest, BearGatheredFirstWinsOverANearerBuilding) {
    // Two pickables share one ray, the storage nearer to the camera and the bear behind it. The
    // bear's id must still come out, which shows that the order of gathering decides here and not
    // the distance.
    SceneGamePlay& level = makePlayLevel();
    grv::Building& storage = building(level, grv::kStorageUid, 1, 0.0f, -150.0f);
    // The bear stands behind the storage on the ray through the storage's sphere.
    const ruvo::Vector3f through = centreOf(storage);
    const ruvo::Vector3f camera = level.camera->getPosition();
    // The unit vector from the camera to the sphere's centre, stretched to 150, carries the point
    // on along the same ray. The pointer over the storage's centre is therefore also over the
    // bear.
    const ruvo::Vector3f behind = through + (through - camera).normalized() * 150.0f;
    grv::Creature& standing = bear(level, behind.x, behind.y);
    // bear() sets the height to 0, but the point on the ray has a height of its own. The model
    // gets the whole point, z included, or the ray could pass the bear by.
    standing.model->transform.setTranslation(behind);

    EXPECT_EQ(pickAt(level, through), standing.getPickId());
    // With the bear far off the ray, the same pointer has to find the storage. Without this step
    // the first expectation would also pass if the ray missed the storage altogether.
    standing.setPosition(2000.0f, 2000.0f, 0.0f);
    EXPECT_EQ(pickAt(level, through), storage.getPickId()) << "the ray meets the storage too";
    EXPECT_EQ(pickAt(level, kEmptyGround), grv::kPickNothing);
}

TEST_F(InputTest, PointerOverTheHudPicksAndLightsNothing) {
    SceneGamePlay& level = makePlayLevel();
    grv::Item& egg = product(level, 301, 100.0f, 0.0f);
    EXPECT_EQ(pickAt(level, egg.getPosition()), egg.getPickId());
    // The glow follows the pick by a frame: one frame stores the id under the pointer, the next
    // one lights the item that has it.
    frame();
    EXPECT_TRUE(egg.hovered);

    // A HUD button over the egg takes the pointer: the field neither lights nor collects it.
    ruvo::GUI::Control* button = level.gameMenu->findHudControl("buy-chicken");
    ASSERT_NE(button, nullptr);
    // The rectangle is in fractions of the window, so 0 to 1 both ways stretches the button over
    // the whole window. Wherever the egg is projected, the pointer there is also over the button.
    button->SetRect(0.0f, 0.0f, 1.0f, 1.0f);
    level.gameMenu->render(); // the HUD's manager takes its window
    move(1, 1);               // the pointer comes over the button
    EXPECT_EQ(pickAt(level, egg.getPosition()), grv::kPickNothing);
    // While the HUD holds the pointer, the level keeps -1 as its coordinates. That is no point of
    // the window, so there is nothing for a field pick to start from.
    EXPECT_EQ(level.fieldPointerX, -1);
    EXPECT_EQ(level.pointerY, -1);
    frame();
    EXPECT_FALSE(egg.hovered);
    // The button goes down and up at the egg's own place, where a free pointer would collect it.
    // An egg that is still there shows that the HUD kept the click as well as the hover.
    clickWorld(egg.getPosition());
    frame();
    EXPECT_FALSE(egg.isRemoved()) << "the click was the button's";
}

TEST_F(InputTest, FiguresArePickableExceptOnLevelIndicesSevenToEleven) {
    SceneGamePlay& level = makePlayLevel();
    // The figure walks on its host's tag; it stands out of sight without one.
    level.animNpcModels[0] = model("store/models/item_pig.mob", {{"process", 20}});
    addTag(*level.animNpcModels[0], "tag_npc_1", 200.0f, -100.0f, 0.0f);
    level.npcModels[0] = sharedModel("store/models/item_cow.mob", {{"walk", 2}});
    // Level names count from 1 and indices from 0, so "7_chefs_special" has index 6 and is the
    // last row with a pickable figure, and "8_village_fair" has index 7 and is the first without.
    // The two rows on either side of the change pin the lower limit.
    const struct {
        const char* name;
        std::int32_t index;
        std::int32_t picked;
    } rows[] = {{"6_sweet_tooth", 5, grv::kPickCar},
                {"7_chefs_special", 6, grv::kPickCar},
                {"8_village_fair", 7, grv::kPickNothing}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(profile().setCurrentLevelByName(row.name), row.index);
        // The profile and the running level each hold the current index. The level is not loaded
        // again between rows, so its own copy has to be set too.
        level.levelIndex = row.index;
        frame();
        EXPECT_EQ(pickAt(level, {200.0f, -100.0f, 20.0f}), row.picked);
    }
}

// --- Products and grass --------------------------------------------------------------------

TEST_F(InputTest, SweepCollectsProductsButNotSpecialOnesAndPlantsNoGrassAfter) {
    SceneGamePlay& level = makePlayLevel();
    // The sweep needs the storage twice: in the profile, for room to count the egg, and on the
    // field, as the place the taken egg heads for.
    profile().registerBuilding(grv::kStorageUid, 1, 10);
    setWater(3);
    grv::Building& storage = building(level, grv::kStorageUid, 1, 0.0f, 400.0f);
    grv::Item& egg = product(level, 301, -150.0f, 0.0f);
    grv::Item& special = product(level, 327, 150.0f, 0.0f);
    // Emptying both recorders here leaves only what the sweep itself causes, so the lists below
    // can be compared whole and in order.
    sound().take();
    events.take();

    ASSERT_EQ(pickAt(level, egg.getPosition()), egg.getPickId());
    const ruvo::Vector3f eggAt = screenPoint(egg.getPosition());
    // No frame runs between the press and the move, so the level still has the egg's id from the
    // pick above. The move goes to the same pixel: it is the held button together with a move that
    // collects, not the distance covered.
    press(std::int32_t(eggAt.x), std::int32_t(eggAt.y));
    move(std::int32_t(eggAt.x), std::int32_t(eggAt.y)); // the sweep
    EXPECT_EQ(egg.getState(), grv::ITEM_TAKEN);
    EXPECT_TRUE(samePoint(egg.target, storage.getPosition()));
    EXPECT_EQ(profile().getItemCount(301), 1);
    EXPECT_TRUE(level.dragCollected);
    EXPECT_EQ(level.collectedCount, 1);
    // The profile reports the count as it stores it, then the click counts it too.
    EXPECT_EQ(fieldEvents(), (std::vector<std::string>{"1 301 i:1", "18 0 i:0", "1 301 i:1"}));
    EXPECT_GT(level.comboValue, 0.0f);
    EXPECT_EQ(sound().take(), (std::vector<std::string>{"play store/sounds/sfx_click.wav"}));

    // Over the special product the sweep passes it by.
    ASSERT_EQ(pickAt(level, special.getPosition()), special.getPickId());
    const ruvo::Vector3f specialAt = screenPoint(special.getPosition());
    // The button is still down from the egg, so this move belongs to the same sweep. The special
    // product is under the pointer and picked, yet it stays lying; it takes a click of its own,
    // further below.
    move(std::int32_t(specialAt.x), std::int32_t(specialAt.y));
    EXPECT_EQ(special.getState(), grv::ITEM_LYING);

    // Let go over empty ground: no grass after a sweep.
    ASSERT_EQ(pickAt(level, kEmptyGround), grv::kPickNothing);
    const ruvo::Vector3f emptyAt = screenPoint(kEmptyGround);
    release(std::int32_t(emptyAt.x), std::int32_t(emptyAt.y));
    EXPECT_EQ(level.grassCount, 0);
    EXPECT_EQ(water(), 3);
    EXPECT_FALSE(level.buttonHeld);
    // The release ends the sweep and sets its count back to 0, so the next press starts a new one.
    EXPECT_EQ(level.collectedCount, 0);

    // A click takes it where it lies and starts its effect.
    events.take();
    clickWorld(special.getPosition());
    EXPECT_EQ(special.getState(), grv::ITEM_TAKEN);
    // An ordinary product is sent to the storage, as the egg was. A special one has its own
    // position as its target and so is used up on the spot.
    EXPECT_TRUE(samePoint(special.target, special.getPosition()));
    EXPECT_EQ(profile().getItemCount(327), 1);
    EXPECT_TRUE(level.comboStream) << "the sweater's effect started";
    EXPECT_EQ(fieldEvents(), (std::vector<std::string>{"1 327 i:1", "1 327 i:1"}));
}

TEST_F(InputTest, FullStorageShowsItsNoticeAndCountsTheUnchangedCount) {
    SceneGamePlay& level = makePlayLevel();
    profile().registerBuilding(grv::kStorageUid, 1, 10);
    std::int32_t stored = 0;
    // Fills the storage until the profile refuses a unit, so the test does not depend on the
    // capacity at this level. The limit of 1000 ends the loop if a refusal does not come, and the
    // assertion after it then fails.
    while (stored < 1000 && profile().addItem(302))
        ++stored;
    ASSERT_GT(stored, 0);
    ASSERT_LT(stored, 1000);
    grv::Item& milk = product(level, 302, 0.0f, 0.0f);
    events.take();
    sound().take();
    const float combo = level.comboValue;

    clickWorld(milk.getPosition());
    EXPECT_EQ(scenetest::queuedNotices(*level.gameMenu),
              (std::vector<std::string>{"notify_storage_full"}));
    // One event comes here and not two: nothing was stored, so the profile has nothing to report,
    // and the click alone sends the count as it stands. With 40 units stored it would read "1 302
    // i:40".
    EXPECT_EQ(fieldEvents(), (std::vector<std::string>{"1 302 i:" + std::to_string(stored)}));
    EXPECT_EQ(milk.getState(), grv::ITEM_LYING);
    EXPECT_TRUE(sound().take().empty());
    // A refused product earns no combo. The value must be exactly what it was, so the test reads
    // it before the click.
    EXPECT_EQ(level.comboValue, combo);

    // A special product is used where it lies: the full storage does not refuse it.
    grv::Item& egg = product(level, 326, 200.0f, 0.0f);
    clickWorld(egg.getPosition());
    EXPECT_EQ(egg.getState(), grv::ITEM_TAKEN);
    EXPECT_EQ(profile().getItemCount(326), 1);
    EXPECT_EQ(fieldEvents(), (std::vector<std::string>{"1 326 i:1", "1 326 i:1"}));
}

TEST_F(InputTest, GrassGrowsOnTheFieldBoundsAndNotBeyond) {
    SceneGamePlay& level = makePlayLevel();
    profile().registerBuilding(grv::kWellUid, 1, 11);
    const ruvo::Rect bounds = level.getFieldBounds();
    // The bounds are inclusive: two opposite corners are planted, and a point one unit outside on
    // either axis or on both is not. The row below the bottom edge subtracts 1 because y grows
    // from bottom to top.
    const struct {
        ruvo::Vector3f ground;
        bool planted;
    } rows[] = {
        {{bounds.left, bounds.bottom, 0.0f}, true},
        {{bounds.right, bounds.top, 0.0f}, true},
        {{bounds.right + 1.0f, 0.0f, 0.0f}, false},
        {{0.0f, bounds.bottom - 1.0f, 0.0f}, false},
        {{bounds.left - 1.0f, bounds.top + 1.0f, 0.0f}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.ground.x) + " " + std::to_string(row.ground.y));
        // Water is set to 2 for each row, so the count afterwards tells the rows apart: 1 where a
        // unit was spent and 2 where the click was refused.
        setWater(2);
        const std::int32_t grass = level.grassCount;
        events.take();
        // Input arrives between frames: the ground point is the last frame's.
        level.hoveredId = grv::kPickNothing;
        level.pointerGround = row.ground;
        press(10, 10);
        release(10, 10);
        // One click spends one unit of water and adds four tufts, yet the events count the
        // planting as 1 and not as 4.
        EXPECT_EQ(level.grassCount - grass, row.planted ? 4 : 0);
        EXPECT_EQ(water(), row.planted ? 1 : 2);
        EXPECT_EQ(fieldEvents(), row.planted ? std::vector<std::string>({"1 402 i:1", "1 402 i:1"})
                                             : std::vector<std::string>());
    }
    // The two corner rows are the ones that planted, so each tuft on the field has to lie within
    // 80 of one of those corners, and flat on the ground.
    for (const auto& item : level.items) {
        const ruvo::Vector3f at = item->getPosition();
        const bool nearCorner =
            (at - ruvo::Vector3f{bounds.left, bounds.bottom, 0.0f}).length() <= 80.0f ||
            (at - ruvo::Vector3f{bounds.right, bounds.top, 0.0f}).length() <= 80.0f;
        EXPECT_TRUE(nearCorner);
        EXPECT_EQ(at.z, 0.0f);
    }
}

TEST_F(InputTest, PlantingWithoutWaterAndAtThePump) {
    SceneGamePlay& level = makePlayLevel();
    const ruvo::Vector3f ground{0.0f, 0.0f, 0.0f};
    // No water: the well-empty notice.
    profile().registerBuilding(grv::kWellUid, 1, 11);
    setWater(0);
    // plantGrass() is called directly, without a pointer or a press, so this test covers payment
    // and refusal apart from the check of the bounds.
    level.plantGrass(ground);
    EXPECT_EQ(scenetest::queuedNotices(*level.gameMenu),
              (std::vector<std::string>{"notify_well_empty"}));
    EXPECT_EQ(level.grassCount, 0);

    // The pump takes two coins, not water; without them the no-money notice.
    profile().registerBuilding(grv::kWellUid, 4, 11);
    setWater(1);
    profile().setItemCountPaid(grv::ProfileManager::kMoneyUid, 3);
    // The earlier notice is still queued. Without clearing it, the list read after the next
    // refusal would hold both.
    level.gameMenu->clearQueued();
    events.take();
    level.plantGrass(ground);
    EXPECT_EQ(level.grassCount, 4);
    EXPECT_EQ(water(), 1);
    // 3 coins less 2 leave 1, which is too little for a second planting. The next call has to
    // refuse, leave the coin and add no tuft. The unit of water is untouched in both calls.
    EXPECT_EQ(profile().getMoney(), 1);
    // The direct call reports the planting once. In the bounds test, where the planting comes from
    // a click, the same event is seen twice.
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_COUNT), (std::vector<std::string>{"1 402 i:1"}));
    level.plantGrass(ground);
    EXPECT_EQ(scenetest::queuedNotices(*level.gameMenu),
              (std::vector<std::string>{"notify_no_money"}));
    EXPECT_EQ(level.grassCount, 4);
    EXPECT_EQ(profile().getMoney(), 1);
}

// --- Places and buildings ------------------------------------------------------------------

TEST_F(InputTest, StorageOpensTheSellShopOnlyWithTheCarAtHome) {
    SceneGamePlay& level = makePlayLevel();
    grv::Building& storage = building(level, grv::kStorageUid, 1, 0.0f, 0.0f);
    const ruvo::Vector3f at = centreOf(storage);
    for (bool car : {false, true}) {
        SCOPED_TRACE(car);
        // Transport level 0 means no car is owned and 1 means there is one. The building, the
        // click and the event "8 0 i:0" are the same in both rounds; the shop that opens is the
        // difference.
        profile().setTransportLevel(grv::ProfileManager::kCar, car ? 1 : 0);
        // The round before has left a shop open, and the field takes clicks again once the status
        // is back to play.
        level.setStatus(grv::GAME_STATUS_PLAY);
        events.take();
        sound().take();
        clickWorld(at);
        EXPECT_EQ(level.getStatus(),
                  car ? grv::GAME_STATUS_SHOP_SELL : grv::GAME_STATUS_SHOP_STORAGE);
        EXPECT_EQ(fieldEvents(), (std::vector<std::string>{"8 0 i:0"}));
        EXPECT_EQ(sound().take(),
                  (std::vector<std::string>{"play store/sounds/sfx_menu_click.wav"}));
    }
    // Locked: nothing, and nothing else is tried under it.
    level.setStatus(grv::GAME_STATUS_PLAY);
    // A lock value of 1 refuses and 0 allows. The storage still takes the click while it is
    // locked, so the click does not fall through to the ground and plant there.
    level.setActionLock(SceneGamePlay::LOCK_STORAGE, 1);
    clickWorld(at);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);
    EXPECT_TRUE(fieldEvents().empty());
    EXPECT_EQ(level.grassCount, 0);
}

TEST_F(InputTest, CarPlaceOpensTheSellShopWithItsBasketEmptied) {
    SceneGamePlay& level = makePlayLevel();
    // The model serves as a carrier for the "tag_car" point, which says where the car stands on
    // the field.
    ruvo::MOModel& location =
        *(level.locationModel = content().CreateModel("store/models/item_butter.mob"));
    addTag(location, "tag_car", 300.0f, -100.0f, 0.0f);
    level.carModel = model("store/models/item_cow.mob");
    profile().setTransportLevel(grv::ProfileManager::kCar, 1);
    profile().registerBuilding(grv::kStorageUid, 1, 10);
    // A unit of cargo comes out of the stock, so the storage must be registered and hold the
    // product before the car can be loaded. The assertions make sure the basket really has
    // something in it before the click empties it.
    ASSERT_TRUE(profile().addItem(302));
    ASSERT_TRUE(profile().addCargoUnit(grv::ProfileManager::kCar, 302));
    ASSERT_FALSE(profile().getCargo(grv::ProfileManager::kCar).empty());
    events.take();
    clickWorld({300.0f, -100.0f, 0.0f});
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_SHOP_SELL);
    EXPECT_TRUE(profile().getCargo(grv::ProfileManager::kCar).empty());
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_TRANSPORT), (std::vector<std::string>{"8 0 i:0"}));

    // Without the car the place is no place to pick.
    level.setStatus(grv::GAME_STATUS_PLAY);
    // The profile still has the car at level 1. Taking away the model alone is enough to make the
    // place unpickable.
    level.carModel.reset();
    EXPECT_EQ(pickAt(level, {300.0f, -100.0f, 0.0f}), grv::kPickNothing);
}

TEST_F(InputTest, WellBelowThePumpStartsOnlyWithoutWater) {
    SceneGamePlay& level = makePlayLevel();
    // "started" expects a production event and "combo" a rise of the combo value. The first well
    // starts when it is dry and 15 coins are there; with water left it refuses without a notice.
    // The pump starts with water in stock and with no coins, but it earns no combo.
    const struct {
        std::int32_t wellLevel;
        std::int32_t water;
        std::int32_t money;
        bool started;
        bool combo;
        std::vector<std::string> calls;
    } rows[] = {
        {1, 3, 100, false, false, {}},
        {1, 0, 100, true, true, {}},
        {1, 0, 0, false, false, {"notify_no_money"}}, // a start costs 15 coins
        {4, 1, 0, true, false, {}},                   // the pump starts whatever the water
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.wellLevel) + " " + std::to_string(row.water) + " " +
                     std::to_string(row.money));
        // Each row stands its own well in the same place. The one before has to go first, or the
        // click could reach a well of another level.
        level.clearEntities();
        level.gameMenu->clearQueued();
        profile().registerBuilding(grv::kWellUid, row.wellLevel, 11);
        // A new well fills up.
        grv::Building& well = building(level, grv::kWellUid, row.wellLevel, 0.0f, 0.0f);
        // This has to follow building(), since the new well has just filled up and would overwrite
        // an amount set before it.
        setWater(row.water);
        profile().setItemCountPaid(grv::ProfileManager::kMoneyUid, row.money);
        const float combo = level.comboValue;
        events.take();
        sound().take();
        clickWorld(centreOf(well));
        EXPECT_EQ(level.comboValue > combo, row.combo);
        // The levels of one building have consecutive uids, so level 1 is kWellUid itself and
        // level 4 is kWellUid + 3. The event names the uid of the level, not that of the building.
        const std::int32_t uid = grv::kWellUid + row.wellLevel - 1;
        const std::string production =
            "17 " + std::to_string(uid) + " i:" + std::to_string(grv::boardUpgradeLevel(uid));
        // Paying and filling may send events of their own, so the lines that begin with type 17
        // are picked out. rfind with position 0 matches at the start of the line and nowhere else.
        std::vector<std::string> started;
        for (const std::string& line : fieldEvents())
            if (line.rfind("17 ", 0) == 0)
                started.push_back(line);
        EXPECT_EQ(started,
                  row.started ? std::vector<std::string>{production} : std::vector<std::string>{});
        EXPECT_EQ(scenetest::queuedNotices(*level.gameMenu), row.calls);
        // The notice's own sound, then the refused start's.
        const std::vector<std::string> played = sound().take();
        EXPECT_EQ(std::count(played.begin(), played.end(), "play store/sounds/sfx_nothing.wav"),
                  row.calls.empty() ? 0 : 2);
        EXPECT_EQ(level.grassCount, 0) << "a handled building plants nothing";
    }
}

TEST_F(InputTest, WorkshopStartAnswers) {
    SceneGamePlay& level = makePlayLevel();
    profile().registerBuilding(grv::kStorageUid, 1, 10);
    // The confectionery at level 2 takes two of 307 and two of 308 a cycle.
    grv::Building& confect = building(level, 126, 2, 0.0f, 0.0f);
    ASSERT_EQ(confect.input1, 307);
    ASSERT_EQ(confect.input2, 308);
    const std::string upgrade = std::to_string(grv::boardUpgradeLevel(127));
    // The rows share one building, and their order matters. The fourth starts a cycle that is
    // still running in the fifth, where the stock is the same 2 and 2; the refusal there comes
    // from the running cycle and not from missing products.
    const struct {
        std::int32_t first;
        std::int32_t second;
        std::vector<std::string> calls;
        std::vector<std::string> events;
        std::int32_t layout; // of the bubble
    } rows[] = {
        {0, 0, {"notify_no_ingradient_126"}, {}, 15},
        {0, 2, {"notify_no_ingradient_126"}, {}, 14},
        {2, 0, {"notify_no_ingradient_126"}, {}, 14},
        {2, 2, {}, {"17 127 i:" + upgrade, "20 127 i:" + upgrade}, 0},
        {2, 2, {}, {}, 0}, // the cycle runs: refused without a word
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.first) + " " + std::to_string(row.second));
        profile().setItemCountPaid(307, row.first);
        profile().setItemCountPaid(308, row.second);
        // Both the queue and the notices already on show are cleared, so a bubble found below
        // belongs to this row's click.
        level.gameMenu->clearQueued();
        level.gameMenu->clear();
        events.take();
        sound().take();
        clickWorld(centreOf(confect));
        EXPECT_EQ(scenetest::queuedNotices(*level.gameMenu), row.calls);
        if (!row.calls.empty()) {
            // The bubble shows the missing ones: layout 15 with both, else 14 with the first.
            const grv::NotifyControl* bubble = level.gameMenu->findQueued(row.calls[0]);
            // These are assertions because the lines after them go through the pointers; a missing
            // bubble or hint should fail the test, not crash it.
            ASSERT_NE(bubble, nullptr);
            ASSERT_NE(bubble->getHint(), nullptr);
            EXPECT_EQ(bubble->getHint()->getLayout(), row.layout);
            EXPECT_EQ(bubble->getLinkedName(), row.calls[0] + "_arrow");
        }
        std::vector<std::string> started;
        for (const std::string& line : fieldEvents())
            if (line.rfind("17 ", 0) == 0 || line.rfind("20 ", 0) == 0)
                started.push_back(line);
        EXPECT_EQ(started, row.events);
        const std::vector<std::string> played = sound().take();
        EXPECT_EQ(std::count(played.begin(), played.end(), "play store/sounds/sfx_nothing.wav"),
                  row.calls.empty() ? 0 : 1);
    }
    EXPECT_TRUE(confect.producing);

    // The workshops' lock; the mixer has its own.
    grv::Building& dryer = building(level, 116, 1, -400.0f, 0.0f);
    profile().setItemCountPaid(302, 5);
    level.setActionLock(SceneGamePlay::LOCK_WORKSHOP, 1);
    clickWorld(centreOf(dryer));
    EXPECT_FALSE(dryer.producing);
    grv::Building& mixer = building(level, 111, 1, 400.0f, 0.0f);
    profile().setItemCountPaid(301, 5);
    level.setActionLock(SceneGamePlay::LOCK_MIXER, 1);
    clickWorld(centreOf(mixer));
    EXPECT_FALSE(mixer.producing);
    // The workshops' lock is still on here. The mixer starts once its own lock is lifted, with
    // nothing else changed, which shows both that its own lock had refused it and that the
    // workshops' lock does not reach it.
    level.setActionLock(SceneGamePlay::LOCK_MIXER, 0);
    clickWorld(centreOf(mixer));
    EXPECT_TRUE(mixer.producing);
}

TEST_F(InputTest, MoleHitsTakeItsHitsWhileTheHammerIsRaised) {
    SceneGamePlay& level = makePlayLevel();
    // The mole is put among the critters by hand in its idling state, with a pick id from the
    // level's counter, so the test need not wait for one to come up.
    auto made = std::make_unique<grv::Mole>(0); // two hits
    grv::Mole& mole = *made;
    mole.model.reset(content().CreateModel("store/models/item_pig.mob"));
    mole.position = {100.0f, 0.0f, 0.0f};
    mole.state = grv::MOLE_IDLING;
    mole.setPickable(true, level.nextPickId++);
    level.critters.push_back(std::move(made));
    const ruvo::Vector3f at{100.0f, 0.0f, 10.0f};
    ASSERT_EQ(pickAt(level, at), mole.getPickId());
    events.take();

    clickWorld(at);
    EXPECT_EQ(mole.hitsLeftOfKind(), 1);
    // State 2 is the blow under way and state 1 the hammer raised again. A hit counts when the
    // blow starts, so the mole has already lost one of its two here.
    EXPECT_EQ(level.hammerState, 2);
    EXPECT_GT(level.comboValue, 0.0f);
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_MOLE), (std::vector<std::string>{"4 1 i:0"}));

    // The striking hammer lands no second blow; once raised again it does, and the blow that
    // beats the mole strikes nothing and says nothing.
    clickWorld(at);
    EXPECT_EQ(mole.hitsLeftOfKind(), 1);
    // Waits up to 30 frames for the hammer to come back up. The result is negative if that does
    // not happen, and the assertion then stops the test before the last blow.
    ASSERT_GE(runUntil([&] { return level.hammerState == 1; }, 30), 0);
    events.take();
    const float combo = level.comboValue;
    clickWorld(at);
    EXPECT_EQ(mole.hitsLeftOfKind(), 0);
    EXPECT_NE(level.hammerState, 2);
    EXPECT_TRUE(events.ofType(grv::TRIGGER_EVENT_MOLE).empty());
    // "Not more" instead of "equal": frames pass during the click, and the combo may drop in them,
    // but the last blow must not add to it.
    EXPECT_LE(level.comboValue, combo);

    // Locked: no hit at all.
    mole.hitsLeft = {2, 3, 5};
    level.setActionLock(SceneGamePlay::LOCK_MOLES, 1);
    frames(2);
    clickWorld(at);
    EXPECT_EQ(mole.hitsLeftOfKind(), 2);
}

TEST_F(InputTest, FlyingTargetClickGivesAComboPointByItsLock) {
    SceneGamePlay& level = makePlayLevel();
    auto made = std::make_unique<grv::Shooting>(3);
    grv::Shooting& target = *made;
    target.position = {-100.0f, 100.0f, 50.0f}; // fruit is picked at its position
    target.setPickable(true, level.nextPickId++);
    level.critters.push_back(std::move(made));
    const ruvo::Vector3f at{-100.0f, 100.0f, 50.0f};
    ASSERT_EQ(pickAt(level, at), target.getPickId());
    clickWorld(at);
    const float combo = level.comboValue;
    EXPECT_GT(combo, 0.0f);
    // The click was used up by the target, so nothing is planted on the ground behind it.
    EXPECT_EQ(level.grassCount, 0);

    level.setActionLock(SceneGamePlay::LOCK_TARGETS, 1);
    frame();
    EXPECT_FALSE(target.hovered) << "a locked target does not glow";
    clickWorld(at);
    // The combo may fall during the frames of the click, so the check is that the locked target
    // added nothing.
    EXPECT_LE(level.comboValue, combo);
}

// --- The camera and the window -------------------------------------------------------------

TEST_F(InputTest, BoardsTakeTheZoomShareAndAResizeLaysThemOut) {
    SceneGamePlay& level = makePlayLevel();
    // The camera stays where it is put (locked); the share falls from 1 at the far preset.
    level.farPosition = {0.0f, -600.0f, 700.0f};
    level.nearPosition = {0.0f, -200.0f, 400.0f};
    const struct {
        ruvo::Vector3f camera;
        float share;
    } rows[] = {
        {{0.0f, -600.0f, 700.0f}, 1.0f},
        {{0.0f, -400.0f, 550.0f}, 0.5f},
        {{0.0f, -200.0f, 400.0f}, 0.0f},
        {{0.0f, 200.0f, 100.0f}, -1.0f}, // past the near preset by the presets' distance
    };
    for (const auto& row : rows) {
        level.camera->setPosition(row.camera);
        frame();
        EXPECT_NEAR(level.gameMenu->getBoardsZoom(), row.share, 1e-5f);
    }
    // The distance between the presets is now 0, which leaves nothing to divide by. The share has
    // to come out as 1, as it does at the far preset.
    level.nearPosition = level.farPosition;
    frame();
    EXPECT_EQ(level.gameMenu->getBoardsZoom(), 1.0f) << "presets in one place";

    // Drops the calls logged by the frames above, so the log read below covers the two resizes.
    level.gameMenu->takeCalls();
    level.levelIndex = 3;
    level.onResize(1024, 768);
    EXPECT_TRUE(scenetest::shownNotices(*level.gameMenu).empty());
    // The running flag is set for the second resize and taken off right after it, so the two
    // resizes differ in whether the tutorial runs.
    level.active = true;
    level.step = 5; // the fourth level's machine shows the pig's button by now
    level.onResize(800, 600);
    level.active = false;
    // The HUD resizes, and the boards are laid out again after each resize.
    const std::vector<std::string> calls = level.gameMenu->takeCalls();
    std::vector<std::string> resizes;
    int layouts = 0;
    for (const std::string& line : calls) {
        if (line.rfind("onResize(", 0) == 0)
            resizes.push_back(line);
        // The comparison gives 0 or 1, so the sum counts the lines that clear the boards, one for
        // each layout.
        layouts += line == "clearBoards()";
    }
    EXPECT_EQ(resizes, (std::vector<std::string>{"onResize(1024, 768)", "onResize(800, 600)"}));
    EXPECT_EQ(layouts, 2);
    // Only the resize while the tutorial runs lays out its arrows again, by the level's machine.
    EXPECT_EQ(scenetest::shownNotices(*level.gameMenu), std::vector<std::string>{"tut4_arrow10"});
}

// --- A level of the store ------------------------------------------------------------------

TEST_F(InputTest, TheFirstLevelIsPlayedByClicks) {
    // The level is chosen before the scene is made, because loading reads the profile's current
    // level. The scene that the fixture already holds is destroyed first and a new one takes its
    // place.
    ASSERT_EQ(profile().setCurrentLevelByName("1_warm_welcome"), 0);
    destroyScene();
    auto& level = makeScene<SceneGamePlay>(1);
    // The recorder is attached before load(), so events sent while loading are not missed.
    events.watch(level);
    level.load();
    frames(2);
    ASSERT_EQ(level.getStatus(), grv::GAME_STATUS_GOALS_SCREEN);
    // The driver has to be pointed at this level's HUD before it can click a button by name.
    driveHud(level);
    click("goals-button-ok", false);
    frames(3);
    ASSERT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);
    level.cameraLocked = true; // no drift between a click's frame and the next
    grv::Building* storage = level.findStorage();
    ASSERT_NE(storage, nullptr);
    const std::int32_t full = water();
    ASSERT_GT(full, 0) << "the well came full";

    // Grass where nothing stands (the chickens walk about).
    const ruvo::Rect bounds = level.getFieldBounds();
    ruvo::Vector3f ground;
    bool found = false;
    // Tries a grid at 0.2, 0.35, 0.5, 0.65 and 0.8 of the field each way, up to 25 points, and
    // stops at the first where the pick finds nothing. Both conditions check "found", so the inner
    // hit ends the outer loop too and "ground" keeps the free point.
    for (float fx = 0.2f; fx < 0.9f && !found; fx += 0.15f)
        for (float fy = 0.2f; fy < 0.9f && !found; fy += 0.15f) {
            ground = {bounds.left + fx * (bounds.right - bounds.left),
                      bounds.bottom + fy * (bounds.top - bounds.bottom), 0.0f};
            found = pickAt(level, ground) == grv::kPickNothing;
        }
    ASSERT_TRUE(found);
    const std::int32_t grass = level.grassCount;
    clickWorld(ground);
    EXPECT_EQ(level.grassCount, grass + 4);
    EXPECT_EQ(water(), full - 1);

    // An egg into the storage.
    grv::Item& egg = product(level, 301, ground.x, ground.y);
    clickWorld(egg.getPosition());
    EXPECT_EQ(egg.getState(), grv::ITEM_TAKEN);
    EXPECT_EQ(profile().getItemCount(301), 1);

    // The storage's shop: this level has no car.
    clickWorld(centreOf(*storage));
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_SHOP_STORAGE);
}

// --- Keys ----------------------------------------------------------------------------------

TEST_F(InputTest, EscapeByStatus) {
    SceneGamePlay& level = makePlayLevel();
    using S = grv::GameStatus;
    // after: the status once the extra update has stepped the one Escape set (a pause asked
    // for, 8, is a pause, 9; 3 goes into play, 7).
    const struct {
        // With the tutorial running, Escape in the sell shop or in the dialog asks for a pause and
        // leaves the tutorial's own screen flow alone; without it, the same key closes them. Hence
        // these two statuses have a row for each case.
        S status;
        bool tutorial;
        S after;
        const char* menuCall; // null: none of note
        bool arrowsGone;      // the dialog closed and the arrows went
    } rows[] = {
        {grv::GAME_STATUS_TO_BEGIN, false, grv::GAME_STATUS_TO_PLAY, nullptr, false},
        {grv::GAME_STATUS_RESULTS_SCREEN, false, grv::GAME_STATUS_RESULTS_SCREEN, nullptr, false},
        {grv::GAME_STATUS_PAUSE, false, grv::GAME_STATUS_UNPAUSE, nullptr, false},
        {grv::GAME_STATUS_ACHIEVES_SCREEN, false, grv::GAME_STATUS_EXIT, nullptr, false},
        {grv::GAME_STATUS_COLLECTIONS_SCREEN, false, grv::GAME_STATUS_TO_PLAY, nullptr, false},
        {grv::GAME_STATUS_GOALS_SCREEN, false, grv::GAME_STATUS_CONFIRM_GOALS_EXIT, nullptr, false},
        {grv::GAME_STATUS_GOALS_PAUSE, false, grv::GAME_STATUS_PLAY, "showGoals(0)", false},
        {grv::GAME_STATUS_SHOP_SELL, false, grv::GAME_STATUS_PLAY, nullptr, false},
        {grv::GAME_STATUS_SHOP_SELL, true, grv::GAME_STATUS_PAUSE, nullptr, false},
        {grv::GAME_STATUS_SHOP_BUY, false, grv::GAME_STATUS_PLAY, nullptr, false},
        // Hiding the question goes back to the goals popup.
        {grv::GAME_STATUS_CONFIRM_GOALS_EXIT, false, grv::GAME_STATUS_GOALS_SCREEN,
         "showGoalsExitConfirmation(false)", false},
        // Closing the dialog puts back the status it opened over (play).
        {grv::GAME_STATUS_TUTORIAL_DIALOG, false, grv::GAME_STATUS_PLAY,
         "showTutorialDialog(false)", true},
        {grv::GAME_STATUS_TUTORIAL_DIALOG, true, grv::GAME_STATUS_PAUSE, nullptr, false},
        {grv::GAME_STATUS_PLAY, false, grv::GAME_STATUS_PAUSE, nullptr, false},
        {grv::GAME_STATUS_SHOP_STORAGE, false, grv::GAME_STATUS_PAUSE, nullptr, false},
        {grv::GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ, false, grv::GAME_STATUS_PAUSE, nullptr, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.status) + (row.tutorial ? " tutorial" : ""));
        // The reset gives each row the same status underneath, and the overwrite then puts the
        // tested one on top without the checks of a normal change. The dialog's row relies on
        // this: closing it has to lead back to play.
        level.resetStatus();
        level.overwriteStatus(row.status);
        level.active = row.tutorial;
        level.gameMenu->clear();
        // A notice that stands in for nothing but itself: if it is gone after the key, the arrows
        // were cleared.
        level.gameMenu->append(std::make_unique<grv::NotifyControl>(grv::NOTIFY_STILL, "probe"));
        // The slots are opened in each row, whatever its status, so the check below can show that
        // Escape closes them in their own screen and leaves them open elsewhere.
        level.gameMenu->collections->showSlots(true);
        // Drops the calls made while setting up the row, or a call from there could be taken for
        // an answer to the key.
        level.gameMenu->takeCalls();
        key(kEscape);
        EXPECT_EQ(level.getStatus(), row.after);
        // Only the slots' own status closes them.
        EXPECT_EQ(level.gameMenu->collections->getMode(),
                  row.status == grv::GAME_STATUS_COLLECTIONS_SCREEN ? grv::COLLECTIONS_CLOSED
                                                                    : grv::COLLECTIONS_SLOTS);
        // Closes the slots that most rows leave open, so the next row does not begin with them
        // still showing.
        level.gameMenu->collections->showSlots(false);
        const std::vector<std::string> menu = level.gameMenu->takeCalls();
        if (row.menuCall) {
            // The key and the update after it may log other calls too, so the named one just has
            // to be among them.
            EXPECT_NE(std::find(menu.begin(), menu.end(), row.menuCall), menu.end());
        }
        EXPECT_EQ(level.gameMenu->contains("probe"), !row.arrowsGone);
    }
    level.active = false;
}

TEST_F(InputTest, F1TogglesTheCheatPanelOnlyWithTheDeveloperMarker) {
    SceneGamePlay& level = makePlayLevel();
    testsupport::TempFolder folder("grv-input-marker");
    // Points the marker lookup at an empty temporary folder, so a marker that happens to exist on
    // the machine cannot change the result.
    ruvo::GUI::setDeveloperMarkerFolder(folder.path());
    // The round without the marker comes first, because the file made in the second round is not
    // removed within the loop. An empty file is enough: it is its presence that counts.
    for (bool marker : {false, true}) {
        SCOPED_TRACE(marker);
        if (marker)
            std::ofstream(ruvo::GUI::developerMarkerPath()) << "";
        const bool fog = level.renderSwitches[grv::RENDER_FOG];
        level.gameMenu->takeCalls();
        key(kF1);
        EXPECT_EQ(level.gameMenu->countCalls("toggleCheatPanel"), marker ? 1 : 0);
        EXPECT_NE(level.renderSwitches[grv::RENDER_FOG], fog) << "the base switches the fog";
    }
    // The folder is a setting of the GUI and not of the level, so it outlives this test and must
    // not go on pointing at the temporary folder.
    ruvo::GUI::setDeveloperMarkerFolder("");
}

// --- Statuses ------------------------------------------------------------------------------

TEST_F(InputTest, ClickInTheNonFreezingDialogActsAsInPlayAndInTheDialogOnlyZooms) {
    SceneGamePlay& level = makePlayLevel();
    grv::Building& storage = building(level, grv::kStorageUid, 1, 0.0f, 0.0f);
    const ruvo::Vector3f at = centreOf(storage);

    // There is no car in this level, so the click has to open the storage's own shop, the same as
    // it would in play.
    level.setStatus(grv::GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ);
    ASSERT_EQ(level.getStatus(), grv::GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ);
    clickWorld(at);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_SHOP_STORAGE);

    // The dialog holds every pointer event; the wheel still zooms.
    level.resetStatus();
    // Set over the reset status, which clears the shop opened above. The click on the same storage
    // must now leave both the status and the event list as they are.
    level.overwriteStatus(grv::GAME_STATUS_TUTORIAL_DIALOG);
    events.take();
    clickWorld(at);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TUTORIAL_DIALOG);
    EXPECT_TRUE(fieldEvents().empty());
    // Starts from 1 so the wheel has something to change: a value of 0 afterwards shows that the
    // event got through to the zoom although the dialog was open.
    level.zoomDirection = 1;
    wheel(ruvo::BUTTON_WHEEL_FORWARD);
    EXPECT_EQ(level.zoomDirection, 0);

    // In a status that admits no field input, nothing.
    level.resetStatus();
    level.overwriteStatus(grv::GAME_STATUS_SHOP_BUY);
    clickWorld(at);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_SHOP_BUY);
}

TEST_F(InputTest, FigureClickRestsItAndPlaysItsEffectInEveryAdmittedStatus) {
    const ruvo::Vector3f kFigureAt{-500.0f, -100.0f, 20.0f};
    // The second figure, at index 1, stands on "tag_npc_2". It is aimed at 20 above the tag, since
    // the figure rises from the ground point where the tag lies.
    SceneGamePlay& level = makePlayLevel();
    level.animNpcModels[1] = model("store/models/item_pig.mob", {{"process", 20}});
    // Left of the confirmation's popup, which the HUD shows over the middle in status 34.
    addTag(*level.animNpcModels[1], "tag_npc_2", kFigureAt.x, kFigureAt.y, 0.0f);
    level.npcModels[1] = sharedModel("store/models/item_cow.mob", {{"walk", 2}});
    level.npcClickEffects[1] = model("store/models/item_sheep.mob", {{"process", 2}});
    for (grv::GameStatus status : {grv::GAME_STATUS_PLAY, grv::GAME_STATUS_CONFIRM_EXIT}) {
        SCOPED_TRACE(status);
        level.resetStatus();
        level.overwriteStatus(status);
        // The timer and the effect are cleared for each status, or the second round could pass on
        // what the first click left behind.
        level.npcRestTimers[1] = 0.0f;
        level.npcClickEffects[1]->playing = 0;
        sound().take();
        ASSERT_EQ(pickAt(level, kFigureAt), grv::kPickPlane);
        const ruvo::Vector3f p = screenPoint(kFigureAt);
        press(std::int32_t(p.x), std::int32_t(p.y));
        release(std::int32_t(p.x), std::int32_t(p.y));
        // The press and release go in without a frame after them, so the timer is read before it
        // starts to run down and has its full 2.0.
        EXPECT_EQ(level.npcRestTimers[1], 2.0f);
        EXPECT_TRUE(level.npcClickEffects[1]->playing);
        EXPECT_EQ(sound().take(), (std::vector<std::string>{"play store/sounds/sfx_click.wav"}));
    }
}

// --- Hover hints ---------------------------------------------------------------------------

class HoverHintTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // The strings must be loaded before a language can be chosen. The tests compare with the
        // same table by key, so a change of wording does not break them.
        ruvo::LocaleManager::getInstance().Load();
        ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage("English"));
    }
    static std::string localised(const char* key) {
        return ruvo::toString(ruvo::LocaleManager::getInstance().getStringW(key));
    }
    // The pointer rests over a world point until the hint shows (or 100 frames pass).
    grv::Hint& restOn(SceneGamePlay& level, const ruvo::Vector3f& point) {
        // pickAt() runs one frame that stores the new id. The hint needs the pointer to rest for a
        // while before it shows, so more frames follow. What comes back is the menu's own hint,
        // used again by the next call, so read it before resting elsewhere; after 100 frames it
        // may still be hidden, and the caller has to check.
        pickAt(level, point);
        frame(); // the hover sees the new id: the last hint goes
        grv::Hint& hint = *level.gameMenu->hoverHint;
        for (int i = 0; i < 100 && !hint.IsVisible(); ++i)
            frame();
        return hint;
    }
    // The ground point the pointer at window point (x, y) shows.
    ruvo::Vector3f groundUnder(float x, float y) {
        ruvo::Vector3f nearPoint, farPoint;
        // Depth 0 is the near plane and depth 1 the far one, so the two points span the ray
        // through the pixel. The ground is z = 0: with the near point at height 600 and the far
        // one at -400, t is 600 / 1000 = 0.6 of the way. The ray must not run level with the
        // ground, or the divisor is 0.
        renderer->unprojectPoint(nearPoint, {x, y, 0.0f});
        renderer->unprojectPoint(farPoint, {x, y, 1.0f});
        const float t = nearPoint.z / (nearPoint.z - farPoint.z);
        return nearPoint + (farPoint - nearPoint) * t;
    }
};

TEST_F(HoverHintTest, CarPlaceSpecialProductWellsAndWorkshopHints) {
    SceneGamePlay& level = makePlayLevel();
    ruvo::MOModel& location =
        *(level.locationModel = content().CreateModel("store/models/item_butter.mob"));
    addTag(location, "tag_car", 300.0f, -100.0f, 0.0f);
    level.carModel = model("store/models/item_cow.mob");

    grv::Hint& car = restOn(level, {300.0f, -100.0f, 0.0f});
    ASSERT_TRUE(car.IsVisible());
    EXPECT_EQ(car.getLayout(), grv::HINT_TEXT);
    EXPECT_EQ(text(car.getCaption()), localised("trans_car"));
    EXPECT_EQ(text(car.getLabel2()), localised("car_hint"));
    EXPECT_TRUE(level.carPlaceHovered);

    grv::Item& nut = product(level, 328, -300.0f, 100.0f);
    grv::Hint& special = restOn(level, nut.getPosition());
    ASSERT_TRUE(special.IsVisible());
    EXPECT_EQ(special.getLayout(), grv::HINT_TEXT);
    EXPECT_EQ(text(special.getCaption()), localised("nut_paste_hint_caption"));
    EXPECT_EQ(text(special.getLabel2()), localised("nut_paste_hint"));
    // Moving on to the product has to take the car place's hover away, not just change the hint's
    // text.
    EXPECT_FALSE(level.carPlaceHovered);

    for (std::int32_t wellLevel : {1, 4}) {
        SCOPED_TRACE(wellLevel);
        // Clears the product or the well left from before, so the hint can belong to the new well
        // alone.
        level.clearEntities();
        grv::Building& well = building(level, grv::kWellUid, wellLevel, 0.0f, 300.0f);
        grv::Hint& hint = restOn(level, centreOf(well));
        ASSERT_TRUE(hint.IsVisible());
        EXPECT_EQ(hint.getLayout(), wellLevel == 4 ? grv::HINT_WELL_TOP : grv::HINT_WELL);
        EXPECT_EQ(text(hint.getCaption()),
                  ruvo::toString(SceneGamePlay::buildingCaption(well.nameKey, wellLevel)));
        if (wellLevel == 4) {
            EXPECT_EQ(text(hint.getLabel2()), localised("well_4_description"));
        }
    }

    level.clearEntities();
    grv::Building& bakery = building(level, 121, 1, 0.0f, 300.0f);
    // The recipe and the time are set by hand, so the expected text does not hang on the game's
    // tables: 65000 milliseconds are 65 seconds, shown as "01:05".
    bakery.input1 = 303;
    bakery.output = 311;
    bakery.productionTime = 65000;
    grv::Hint& workshop = restOn(level, centreOf(bakery));
    ASSERT_TRUE(workshop.IsVisible());
    EXPECT_EQ(workshop.getLayout(), grv::HINT_PRODUCTION);
    EXPECT_EQ(text(workshop.getLabel2()), "01:05");
    EXPECT_EQ(text(workshop.getCaption()),
              ruvo::toString(SceneGamePlay::buildingCaption(bakery.nameKey, 1)));
    // Right of and below the pointer, in window fractions.
    EXPECT_FLOAT_EQ(workshop.GetX(), (float(level.fieldPointerX) + 30.0f) / float(width));
    EXPECT_FLOAT_EQ(workshop.GetY(), (float(level.fieldPointerY) + 30.0f) / float(height));
}

TEST_F(HoverHintTest, HintNearTheWindowsCornerGoesToTheOtherSide) {
    SceneGamePlay& level = makePlayLevel();
    // A frame is drawn first, so the unprojection below works with the level's camera.
    frame();
    // 40 pixels from the right and bottom edges, the usual offset of 30 leaves 10 pixels for the
    // hint, too few for it to fit on either axis.
    const ruvo::Vector3f ground = groundUnder(float(width - 40), float(height - 40));
    grv::Building& bakery = building(level, 121, 1, ground.x, ground.y);
    grv::Hint& hint = restOn(level, ground);
    ASSERT_EQ(level.hoveredId, bakery.getPickId());
    ASSERT_TRUE(hint.IsVisible());
    const float right = (float(level.fieldPointerX) + 30.0f) / float(width);
    const float below = (float(level.fieldPointerY) + 30.0f) / float(height);
    ASSERT_GT(right + hint.GetWidth(), 1.0f);
    ASSERT_GT(below + hint.GetHeight(), 1.0f);
    // The hint moves back by its whole size from the offset place. In a window 1000 wide the
    // pointer is at 960 and the offset place at 0.99; a hint 0.2 wide then spans 0.79 to 0.99 and
    // stays inside.
    EXPECT_FLOAT_EQ(hint.GetX(), right - hint.GetWidth());
    EXPECT_FLOAT_EQ(hint.GetY(), below - hint.GetHeight());
}

TEST_F(HoverHintTest, NoHintOrGlowWhileTheTutorialRunsOrALockRefuses) {
    SceneGamePlay& level = makePlayLevel();
    grv::Building& well = building(level, grv::kWellUid, 1, 0.0f, 300.0f);
    const ruvo::Vector3f at = centreOf(well);
    level.setActionLock(SceneGamePlay::LOCK_WELL, 1);
    // With the lock on, the wait runs through its 100 frames without a hint, far longer than a
    // hover would need.
    grv::Hint& locked = restOn(level, at);
    EXPECT_FALSE(locked.IsVisible());
    EXPECT_FALSE(well.hovered);

    level.setActionLock(SceneGamePlay::LOCK_WELL, 0);
    level.levelIndex = 4; // no step machine to close the locks: the running flag alone
    level.active = true;
    level.gameMenu->takeCalls();
    frames(60);
    EXPECT_FALSE(level.gameMenu->hoverHint->IsVisible());
    EXPECT_EQ(level.gameMenu->countCalls("enableHoverHint"), 0);
    level.active = false;
    frame();
    // The pointer has not moved since restOn(), so the glow that comes back within a frame shows
    // that it was over the well all along and that the running tutorial alone held it back.
    EXPECT_TRUE(well.hovered);
}

} // namespace
