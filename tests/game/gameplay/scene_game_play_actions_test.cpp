// The tutorial's actions on a level of the scene harness, each against the click it stands for
// (the same counts and events; the entity clicks without the level's combometer point), the
// shop, combometer, medal, camera and dialog settings, the named arrows by target code, and the
// level's notices with their once-only rules.
#include "world_pass_fixture.h"

#include "game/support/creature_models.h"
#include "game/support/notice_names.h"
#include "gameplay/game_triggers.h"
#include "gui/container.h"
#include "gui/image.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "profile/farm_kinds.h"
#include "script/script.h"
#include "support/test_support.h"
#include "ui/cutscene_menu.h"
#include "ui/game_menu.h"
#include "ui/hint.h"
#include "ui/icon_tables.h"
#include "ui/popup.h"
#include "ui/shop_ui.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"
#include "world/mole.h"
#include "world/shooting.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using grv::SceneGamePlay;
using worldpass::content;
using worldpass::samePoint;

// Returns the level's time channel by reference, so a test can jump the clock by adding to its
// time field instead of running thousands of frames. The notice cooldown test depends on this to
// land on an exact millisecond.
ruvo::TimerChannel& levelClock() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::LEVEL_TIME];
}

// A flying target that counts the clicks it is given.
class CountingTarget : public grv::Entity {
public:
    // The entity type is what makes this a flying target: the class does not derive from
    // grv::Shooting, so clickFlyingTargets has to go by ENTITY_SHOOTING to reach it. The empty
    // update keeps it where it is, and its onClick adds no combometer point of its own.
    CountingTarget() : Entity(grv::ENTITY_SHOOTING) {}
    void update(bool) override {}
    void onClick() override { ++clicks; }
    int clicks = 0;
};

// What a trigger saw when it fired: the status and the car's basket.
class FireWitness : public grv::ITriggerHandler {
public:
    explicit FireWitness(SceneGamePlay& level) : level(level) {}
    void onTrigger(grv::Trigger&) override {
        // Both facts are read inside the callback because the order of steps is what is being
        // tested. Looking after openShop has returned could not tell a basket emptied before the
        // trigger from one emptied after it. One entry is added to both lists per firing, so their
        // length also gives the number of firings.
        statuses.push_back(level.getStatus());
        carEmpty.push_back(
            grv::ProfileManager::getInstance().isCargoEmpty(grv::ProfileManager::kCar));
    }
    std::vector<std::int32_t> statuses;
    std::vector<bool> carEmpty;

private:
    SceneGamePlay& level;
};

class ActionsTest : public worldpass::WorldPassFixture {
protected:
    // Registers the building with the level alone. The profile keeps its own record of slots, so a
    // test that needs the two to agree also calls profile().registerBuilding with the same uid,
    // level and slot. The level owns the object, and the returned reference is good as long as the
    // level keeps it.
    static grv::Building& building(SceneGamePlay& level, std::int32_t uid,
                                   std::int32_t buildingLevel, std::int32_t slot, float x,
                                   float y) {
        grv::Building& made =
            level.registerBuilding(std::make_unique<grv::Building>(uid, buildingLevel, slot));
        made.setPosition(x, y, 0.0f);
        return made;
    }
    // Places a mole that can be hit at once: it is put straight into MOLE_IDLING and made pickable
    // under a fresh pick id, so no frames are needed for it to come up. The reference is taken
    // before the move into critters and stays valid, because moving a unique_ptr does not move the
    // object it owns.
    static grv::Mole& mole(SceneGamePlay& level, std::int32_t kind, float x, float y) {
        auto made = std::make_unique<grv::Mole>(kind);
        grv::Mole& raised = *made;
        raised.model.reset(content().CreateModel("store/models/item_pig.mob"));
        raised.position = {x, y, 0.0f};
        raised.state = grv::MOLE_IDLING;
        raised.setPickable(true, level.nextPickId++);
        level.critters.push_back(std::move(made));
        return raised;
    }
    // Builds an animal in a fixed order: init with the level, then the model, then the script is
    // dropped, so that a script set by either earlier step is gone as well. The position comes
    // last, and the level's creatures list takes ownership.
    static grv::Creature& creature(SceneGamePlay& level, std::int32_t kind, float x, float y) {
        auto made = std::make_unique<grv::Creature>(kind);
        grv::Creature& animal = *made;
        animal.init(&level);
        creaturetest::giveModel(animal, creaturetest::modelOf(kind));
        animal.script.reset(); // no AI changes what the test does
        animal.setPosition(x, y, 0.0f);
        level.creatures.push_back(std::move(made));
        return animal;
    }
    std::int32_t count(std::int32_t uid) { return profile().getItemCount(uid); }
    void setCount(std::int32_t uid, std::int32_t n) { profile().setItemCountPaid(uid, n); }
    // Counts the "nothing" sound since the log was last taken. Taking empties the log, so two
    // calls in a row cover separate stretches of a test, and sounds of other kinds in the same
    // stretch are discarded too. The comparison adds 1 for a match and 0 otherwise.
    std::int32_t nothingSounds() {
        std::int32_t n = 0;
        for (const std::string& line : sound().take())
            n += line == "play store/sounds/sfx_nothing.wav";
        return n;
    }
};

// --- Staged situations and settings --------------------------------------------------------

TEST_F(ActionsTest, OpenShopEmptiesTheBasketBeforeTheShopShowsAndFiresAtOnce) {
    SceneGamePlay& level = makePlayLevel();
    profile().setTransportLevel(grv::ProfileManager::kCar, 1);
    profile().setTransportLevel(grv::ProfileManager::kPlane, 1);
    profile().registerBuilding(grv::kStorageUid, 1, 10);
    FireWitness witness(level);
    // The trigger asks for id 0 and value 0, which fits the sell shop's event "8 0 i:0" but not
    // the buy shop's "8 1 i:0". That is why the witness ends with a single entry although the loop
    // opens several shops.
    level.addTrigger("tut_sell", grv::TRIGGER_EVENT_TRANSPORT, grv::TRIGGER_OP_EQUAL, 0,
                     ruvo::Variable(std::int32_t(0)));
    level.setTriggerHandler("tut_sell", &witness);
    // Modes 0, 1 and 2 choose the storage, sell and buy shops. Modes 3 and -1 lie just outside
    // that range on either side and must leave the level in play without an event. An event string
    // reads as type, id and value, so "8 1 i:0" is type 8, id 1, value 0.
    const struct {
        std::int32_t mode;
        std::int32_t status;
        std::vector<std::string> fired;
    } rows[] = {
        {0, grv::GAME_STATUS_SHOP_STORAGE, {}},
        {1, grv::GAME_STATUS_SHOP_SELL, {"8 0 i:0"}},
        {2, grv::GAME_STATUS_SHOP_BUY, {"8 1 i:0"}},
        {3, grv::GAME_STATUS_PLAY, {}},
        {-1, grv::GAME_STATUS_PLAY, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        // Every row has to start from play, since the row before may have left a shop status
        // behind. Without this the rows for modes 3 and -1 would still see the buy shop and fail.
        level.resetStatus();
        level.overwriteStatus(grv::GAME_STATUS_PLAY);
        ASSERT_TRUE(profile().addItem(302));
        ASSERT_TRUE(profile().addCargoUnit(grv::ProfileManager::kCar, 302));
        ASSERT_TRUE(profile().addCargoUnit(grv::ProfileManager::kPlane, 308));
        // Filling the storage and the baskets may raise events as well, so they are discarded here
        // and the comparison with row.fired sees just what openShop told.
        events.take();
        level.openShop(row.mode);
        EXPECT_EQ(level.getStatus(), row.status);
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_TRANSPORT), row.fired);
        // Opening a shop empties one basket at most: mode 1 the car's, mode 2 the plane's. For the
        // other modes both comparisons read false == false, which proves that both baskets kept
        // their unit. The two clearCargo calls then stop units from piling up from row to row.
        EXPECT_EQ(profile().isCargoEmpty(grv::ProfileManager::kCar), row.mode == 1);
        EXPECT_EQ(profile().isCargoEmpty(grv::ProfileManager::kPlane), row.mode == 2);
        profile().clearCargo(grv::ProfileManager::kCar);
        profile().clearCargo(grv::ProfileManager::kPlane);
    }
    // The tutorial's trigger heard the sell shop open with the basket already empty.
    EXPECT_EQ(witness.statuses, (std::vector<std::int32_t>{grv::GAME_STATUS_SHOP_SELL}));
    EXPECT_EQ(witness.carEmpty, (std::vector<bool>{true}));

    // The loop ended in play, so the sell status is written directly. Closing leads to a separate
    // closing status and not straight back to play.
    level.overwriteStatus(grv::GAME_STATUS_SHOP_SELL);
    level.closeSellShop();
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_SHOP_SELL_CLOSE);
}

TEST_F(ActionsTest, CombometerAndMedalSettings) {
    SceneGamePlay& level = makePlayLevel();
    // The stored limit is unsigned, so a plain conversion of -3 would give 4294967293, in effect
    // no limit at all. Negative input has to become 0, while 0 and 40 pass unchanged.
    const std::pair<std::int32_t, std::uint32_t> limits[] = {{-3, 0u}, {0, 0u}, {40, 40u}};
    for (const auto& [given, stored] : limits) {
        level.setComboLimit(given);
        EXPECT_EQ(level.comboLimit, stored) << given;
    }
    // Setting the points changes the value and the shown value together, so the display agrees at
    // once and does not have to catch up with the new number.
    level.setComboPoints(12);
    EXPECT_EQ(level.comboValue, 12.0f);
    EXPECT_EQ(level.comboShown, 12.0f);
    level.setComboFrozen(true);
    EXPECT_TRUE(level.comboDecayHold);
    level.setComboFrozen(false);
    EXPECT_FALSE(level.comboDecayHold);

    level.goldTime = 60000;
    level.silverTime = 90000;
    level.extendMedalTimes(5000);
    EXPECT_EQ(level.goldTime, 65000u);
    EXPECT_EQ(level.silverTime, 95000u);
    // A shortening past zero stops at zero rather than wrapping to an endless time.
    level.extendMedalTimes(-70000);
    // The two times are clamped separately: 65000 - 70000 would be -5000 and is held at 0, while
    // 95000 - 70000 leaves 25000. A clamp on gold does not reduce what is taken from silver.
    EXPECT_EQ(level.goldTime, 0u);
    EXPECT_EQ(level.silverTime, 25000u);
}

TEST_F(ActionsTest, TheTutorialHoldKeepsTheCameraFromTheLevelsOwnLock) {
    SceneGamePlay& level = makePlayLevel();
    // The lock starts open, so finding it closed after setTutorialHold proves that the hold itself
    // closed it.
    level.cameraLocked = false;
    level.setTutorialHold(true);
    EXPECT_EQ(level.cameraLockState, 2);
    EXPECT_TRUE(level.cameraLocked);
    level.setCameraLocked(false);
    EXPECT_TRUE(level.cameraLocked) << "the level cannot release the tutorial's hold";
    // Ending the hold also opens the lock. The level's own request to unlock was refused a moment
    // earlier, so the camera is not left locked after the tutorial lets go.
    level.setTutorialHold(false);
    EXPECT_FALSE(level.cameraLocked);
}

TEST_F(ActionsTest, APausedTutorialDialogForgottenByClearDialogPauseStaysAway) {
    for (bool forget : {false, true}) {
        SCOPED_TRACE(forget);
        // Each pass gets a new level, so a dialog status saved in the first pass cannot leak into
        // the second.
        SceneGamePlay& level = makePlayLevel();
        level.setStatus(grv::GAME_STATUS_TUTORIAL_DIALOG);
        level.setStatus(grv::GAME_STATUS_PAUSE);
        if (forget)
            level.clearDialogPause();
        // Pausing over a tutorial dialog saves that the dialog was up, and the next change to play
        // is then turned into a return to the dialog. clearDialogPause drops that record, so the
        // same change really ends in play.
        EXPECT_EQ(level.dialogStatusSaved, !forget);
        level.setStatus(grv::GAME_STATUS_PLAY);
        EXPECT_EQ(level.getStatus(),
                  forget ? grv::GAME_STATUS_PLAY : grv::GAME_STATUS_TUTORIAL_DIALOG);
    }
}

TEST_F(ActionsTest, TheDialogActionsGoThroughTheHud) {
    SceneGamePlay& level = makePlayLevel();
    grv::GameMenu& menu = *level.gameMenu;
    // Discards the calls the HUD logged while the level was being built, because the list below is
    // compared whole and in order.
    menu.takeCalls();
    level.showTutorialDialog(true);
    level.showTutorialText("$tutorial_1_1", true);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TUTORIAL_DIALOG);
    // The second argument chooses between the freezing and the non-freezing dialog status.
    // Changing it while the dialog is open switches the status in place: the expected calls show
    // no second opening and no extra hiding of hints between the two texts.
    level.showTutorialText("$tutorial_1_2", false);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ);
    EXPECT_FALSE(level.takeTutorialNext());
    EXPECT_FALSE(level.takeSkipConfirmed());
    // Closing goes back to play although the dialog passed through two statuses. What is restored
    // is the status from before the dialog opened, not the one held just before the last text.
    level.showTutorialDialog(false);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY) << "the status before the dialog";
    // Opening and closing each hide the hover bubble and the delayed hint.
    EXPECT_EQ(menu.takeCalls(), (std::vector<std::string>{
                                    "showTutorialDialog(true)",
                                    "resetHoverHint()",
                                    "hideDelayedHint()",
                                    "showTutorialText($tutorial_1_1, true)",
                                    "showTutorialText($tutorial_1_2, false)",
                                    "takeTutorialNext()",
                                    "takeSkipConfirmed()",
                                    "showTutorialDialog(false)",
                                    "resetHoverHint()",
                                    "hideDelayedHint()",
                                }));

    // The flag goes to the dialog as it is: true hides the close button.
    ruvo::GUI::Window* cutscene = menu.getDialog().getMenuManager().getWindow("cutscene");
    ASSERT_NE(cutscene, nullptr);
    auto* popup =
        dynamic_cast<grv::Popup*>(cutscene->GetContainer()->FindChild("cutscene-windows"));
    // The cast gives null both when the child is not found and when it is of another type, so this
    // one check covers both before popup is used.
    ASSERT_NE(popup, nullptr);
    {
        level.enableDialogInput(true);
        EXPECT_FALSE(popup->isCloseButtonShown());
        level.enableDialogInput(false);
        EXPECT_TRUE(popup->isCloseButtonShown());
    }

    // Selecting a product and adding zero units to the car together leave a single refresh in the
    // log, for product 302.
    level.selectShopItem(302);
    level.addToBasket(grv::ProfileManager::kCar, 302, 0);
    EXPECT_EQ(menu.takeCalls(), (std::vector<std::string>{"refreshShop(302)"}));
    level.showTutorialHint("tut_hint", "$tutorial_3_3", 301);
    // Queued and shown notices are separate lists. The hint's bubble waits in the queue, and an
    // arrow would have appeared in the shown list, which stays empty here.
    EXPECT_EQ(scenetest::queuedNotices(menu), (std::vector<std::string>{"tut_hint"}));
    EXPECT_TRUE(scenetest::shownNotices(menu).empty()) << "a hint without arrow";
}

TEST_F(ActionsTest, StagedCrittersJoinTheField) {
    SceneGamePlay& level = makePlayLevel(1);
    level.showOwlPath();
    level.spawnFlyingTarget();
    ASSERT_EQ(level.critters.size(), 2u);
    // Critters are appended in the order they are made, so the owl is at the front and the
    // ashberry at the back. The casts also prove that both are real grv::Shooting objects.
    const auto* owl = dynamic_cast<grv::Shooting*>(level.critters.front().get());
    const auto* ashberry = dynamic_cast<grv::Shooting*>(level.critters.back().get());
    ASSERT_NE(owl, nullptr);
    ASSERT_NE(ashberry, nullptr);
    EXPECT_EQ(owl->kind, 8);
    EXPECT_EQ(owl->pathName, "game_grand_farm_owl_path");
    EXPECT_EQ(owl->landing, 1);
    EXPECT_TRUE(samePoint(owl->landingStart, {1400.0f, 489.0f, 230.0f}));
    EXPECT_EQ(ashberry->kind, 3);
    EXPECT_TRUE(samePoint(ashberry->position, {843.0f, 230.0f, 160.0f}));
    // Pick ids must differ, since two critters sharing one could not be told apart when the
    // pointer hits either of them.
    EXPECT_NE(owl->getPickId(), ashberry->getPickId());
    EXPECT_TRUE(owl->pickable);

    // The town has no owl path.
    destroyScene();
    // The first scene is gone by now, so level, owl and ashberry must not be used from here on.
    // Farm 0 is the town, and there showOwlPath has to return without adding a critter.
    SceneGamePlay& town = makePlayLevel(0);
    town.showOwlPath();
    EXPECT_TRUE(town.critters.empty());
    town.spawnBear();
    ASSERT_EQ(town.creatures.size(), 1u);
    EXPECT_TRUE(town.creatures[0]->isBear());
}

TEST_F(ActionsTest, TheTutorialMoleTakesTheDroppedProductNotGrass) {
    SceneGamePlay& level = makePlayLevel();
    grv::Item& tuft = level.addItemToField(grv::Item::create(grv::kGrassUid));
    tuft.setPosition(50.0f, 50.0f, 0.0f);
    events.take();
    // Grass alone: no mole.
    level.dropProductAndSendMole(grv::CREATURE_CHICKEN, 2);
    // With no chicken on the field no product is dropped, and the tuft lying in items must not be
    // taken in its place. A mole without a product has nothing to fetch, so none is sent.
    EXPECT_TRUE(level.critters.empty());

    // The drop needs a living animal of the kind asked for, so from here the same call that did
    // nothing before succeeds.
    creature(level, grv::CREATURE_CHICKEN, -100.0f, 0.0f);
    level.dropProductOfKind(200); // no creature kind: nothing
    EXPECT_EQ(level.items.size(), 1u);
    level.dropProductAndSendMole(grv::CREATURE_CHICKEN, 2);
    ASSERT_EQ(level.items.size(), 2u);
    ASSERT_EQ(level.critters.size(), 1u);
    auto* sent = dynamic_cast<grv::Mole*>(level.critters.front().get());
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->kind, 2);
    // The tuft is items[0] and the freshly dropped product was appended as items[1]. Comparing the
    // pointers proves that the mole is bound to the product and not merely to the first item it
    // could find.
    EXPECT_EQ(sent->product, level.items[1].get());
    EXPECT_EQ(sent->escapeTime, 0u);
    EXPECT_TRUE(sent->pickable);
    // A staged mole is kept out of the level's own bookkeeping: the spawn count stays at 0 and no
    // mole event is told, so goals or triggers that watch those are not moved by the tutorial.
    EXPECT_EQ(level.molesSpawned, 0);
    EXPECT_TRUE(events.ofType(grv::TRIGGER_EVENT_MOLE).empty());
}

// --- The player's actions against the player's clicks --------------------------------------

TEST_F(ActionsTest, CollectingAKindIsClickingEachReachableItemOnce) {
    SceneGamePlay& level = makePlayLevel();
    profile().registerBuilding(grv::kStorageUid, 1, 10);
    building(level, grv::kStorageUid, 1, 10, 0.0f, 400.0f);
    grv::Item& clicked = product(level, 301, -200.0f, 0.0f);
    events.take();
    // One real click comes first and serves as the measure. Its events and its combometer gain are
    // recorded, and the direct call below is held against them.
    clickWorld(clicked.getPosition());
    const std::vector<std::string> click = fieldEvents();
    ASSERT_EQ(click, (std::vector<std::string>{"1 301 i:1", "18 0 i:0", "1 301 i:1"}));
    // The gain of a click is measured rather than written as a number, so the test keeps its
    // meaning when the points per click are changed.
    const float comboPerClick = level.comboValue;
    ASSERT_GT(comboPerClick, 0.0f);

    grv::Item& first = product(level, 301, 0.0f, 0.0f);
    grv::Item& second = product(level, 301, 200.0f, 0.0f);
    grv::Item& carried = product(level, 301, 300.0f, 0.0f);
    grv::Item& milk = product(level, 302, 100.0f, 0.0f);
    grv::Mole& thief = mole(level, 0, 300.0f, 0.0f);
    // The carried egg has the right kind but is in a mole's grip. The milk lies free but has the
    // wrong kind. Between them they check both conditions for being collected.
    thief.grabItem(&carried);
    events.take();
    level.collectItemsOfKind(301);
    EXPECT_EQ(first.getState(), grv::ITEM_TAKEN);
    EXPECT_EQ(second.getState(), grv::ITEM_TAKEN);
    EXPECT_NE(carried.getState(), grv::ITEM_TAKEN) << "a carried product is out of reach";
    EXPECT_EQ(milk.getState(), grv::ITEM_LYING);
    EXPECT_EQ(count(301), 3);
    // This is the event pattern of the click repeated for two eggs, with the count going from 1 to
    // 2 and then to 3. Each egg's three events are complete before the next egg begins, so a
    // trigger sees the same order as with clicks.
    EXPECT_EQ(fieldEvents(), (std::vector<std::string>{"1 301 i:2", "18 0 i:0", "1 301 i:2",
                                                       "1 301 i:3", "18 0 i:0", "1 301 i:3"}));
    // One click and two collected eggs make three equal gains. The tolerance allows for the
    // rounding of summed floats.
    EXPECT_NEAR(level.comboValue, 3.0f * comboPerClick, 1e-4f);
    // The taken ones are never counted twice.
    level.collectItemsOfKind(301);
    EXPECT_EQ(count(301), 3);
    EXPECT_TRUE(fieldEvents().empty());
}

TEST_F(ActionsTest, PlantingAtRandomIsPlantingByClicksInsideTheField) {
    SceneGamePlay& level = makePlayLevel();
    profile().registerBuilding(grv::kWellUid, 1, 11);
    setCount(grv::ProfileManager::kWaterUid, 5);
    events.take();
    // Zero and negative counts must plant nothing. Both run before the real planting, so a mistake
    // would show up in grassCount at once.
    level.plantGrassAtRandom(0);
    level.plantGrassAtRandom(-2);
    EXPECT_EQ(level.grassCount, 0);
    level.plantGrassAtRandom(3);
    // Each planting costs one water and lays four tufts: three plantings give 12 tufts and take
    // the water from 5 to 2. The events below tell each new water count twice, as 4, 3 and 2.
    EXPECT_EQ(level.grassCount, 12);
    EXPECT_EQ(count(grv::ProfileManager::kWaterUid), 2);
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_COUNT),
              (std::vector<std::string>{"1 402 i:4", "1 402 i:4", "1 402 i:3", "1 402 i:3",
                                        "1 402 i:2", "1 402 i:2"}));
    // The spots are random, so only their limits can be checked. The chosen point lies inside the
    // field, but its tufts are spread around it, hence the margin of kGrassCircle on all sides.
    // The y axis points up here, so bottom is the smaller bound and top the larger.
    const ruvo::Rect bounds = level.getFieldBounds();
    for (const auto& item : level.items) {
        const ruvo::Vector3f at = item->getPosition();
        EXPECT_GE(at.x, bounds.left - SceneGamePlay::kGrassCircle);
        EXPECT_LE(at.x, bounds.right + SceneGamePlay::kGrassCircle);
        EXPECT_GE(at.y, bounds.bottom - SceneGamePlay::kGrassCircle);
        EXPECT_LE(at.y, bounds.top + SceneGamePlay::kGrassCircle);
    }
}

TEST_F(ActionsTest, MoleHitsAreTheClicksHitsAndFiveBeatAnyMole) {
    SceneGamePlay& level = makePlayLevel();
    grv::Mole& clicked = mole(level, 1, 100.0f, 0.0f); // three hits
    const ruvo::Vector3f at{100.0f, 0.0f, 10.0f};
    // The hammer rises over the mole in the frame before the click.
    const ruvo::Vector3f over = screenPoint(at);
    // The pointer position is in whole pixels, so the projected point is rounded and not cut off,
    // which would shift it by up to a pixel.
    move(std::int32_t(std::lround(over.x)), std::int32_t(std::lround(over.y)));
    frame();
    clickWorld(at);
    const std::vector<std::string> click = events.ofType(grv::TRIGGER_EVENT_MOLE);
    ASSERT_EQ(click, (std::vector<std::string>{"4 1 i:0"}));
    ASSERT_EQ(clicked.hitsLeftOfKind(), 2);
    const float comboPerHit = level.comboValue;
    // Clears the click's events, so the comparison below holds just those of the direct hit.
    events.take();

    level.hitRaisedMoles();
    // One call is worth one click: the hits left go from 2 to 1, the same event is told, and the
    // combometer gains the same amount a second time.
    EXPECT_EQ(clicked.hitsLeftOfKind(), 1);
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_MOLE), click);
    EXPECT_EQ(level.hammerState, 2);
    EXPECT_NEAR(level.comboValue, 2.0f * comboPerHit, 1e-4f);

    // The veteran takes five.
    grv::Mole& veteran = mole(level, 2, -200.0f, 0.0f);
    ASSERT_EQ(veteran.hitsLeftOfKind(), 5);
    // The two moles start with different needs, five hits for the veteran and one for the mole
    // already struck. Both end at exactly 0, so hits beyond the last one do not push the count
    // below zero.
    level.beatRaisedMoles();
    EXPECT_EQ(veteran.hitsLeftOfKind(), 0);
    EXPECT_EQ(clicked.hitsLeftOfKind(), 0);
    // The wait is capped at 300 frames, and a negative result means the condition was not met in
    // that time.
    ASSERT_GE(runUntil([&] { return level.critters.empty(); }, 300), 0)
        << "both beaten moles leave the field";
}

TEST_F(ActionsTest, EntityClicksGiveNoComboPointFromTheLevel) {
    SceneGamePlay& level = makePlayLevel();
    auto made = std::make_unique<CountingTarget>();
    CountingTarget& target = *made;
    level.critters.push_back(std::move(made));
    grv::Mole& raised = mole(level, 0, 100.0f, 0.0f);
    level.clickFlyingTargets();
    EXPECT_EQ(target.clicks, 1);
    EXPECT_EQ(raised.hitsLeftOfKind(), 2) << "moles are not flying targets";
    // The call goes straight to the entity's onClick and past the level's own click handling,
    // which is where the combometer point comes from. The counting target gives none itself, so
    // the value stays at exactly 0.
    EXPECT_EQ(level.comboValue, 0.0f);

    // Nine clicks of the box capture a bear; other animals are left alone.
    profile().setStorageLevel(1);
    building(level, grv::kStorageUid, 1, 10, 300.0f, 200.0f);
    grv::Creature& bear = creature(level, grv::CREATURE_BEAR, -300.0f, 0.0f);
    grv::Creature& cow = creature(level, grv::CREATURE_COW, 300.0f, -100.0f);
    frame();
    level.cageAllBears();
    EXPECT_EQ(bear.action, grv::CREATURE_CAPTURED);
    EXPECT_NE(cow.action, grv::CREATURE_CAPTURED);
}

TEST_F(ActionsTest, BuyingAndUpgradingByUidFindTheSlotThatOffersIt) {
    SceneGamePlay& level = makePlayLevel();
    setCount(grv::ProfileManager::kMoneyUid, 5000);
    // Slot 2 offers uid 115. Slot 3 holds 110 but offers it under 111, so a search by the held uid
    // would miss it.
    profile().registerBuilding(115, 1, 2);
    profile().registerBuilding(110, 1, 3); // listed as 111
    grv::Building& dryer = building(level, 115, 1, 2, -200.0f, 0.0f);
    grv::Building& mixer = building(level, 110, 1, 3, 200.0f, 0.0f);
    events.take();

    level.buyBuildingByUid(150); // offered nowhere
    EXPECT_TRUE(events.ofType(grv::TRIGGER_EVENT_BUILDING_BOUGHT).empty());
    level.buyBuildingByUid(111);
    // Buying turns the building on the field from 110 into 111, and the neighbour in slot 2 is
    // untouched, which proves that the right slot was found.
    EXPECT_EQ(mixer.uid, 111);
    EXPECT_EQ(dryer.uid, 115);
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_BUILDING_BOUGHT),
              (std::vector<std::string>{"13 2 i:111"}));
    events.take();
    level.upgradeBuildingByUid(111);
    // The profile moves to 112 at once, while the building on the field reaches level 2 only after
    // its effect. Purchase and upgrade share event type 13 and differ in the second number, 2 for
    // a purchase and 0 for an upgrade.
    EXPECT_EQ(profile().getSlotUid(3), 112);
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_BUILDING_BOUGHT),
              (std::vector<std::string>{"13 0 i:112"}));
    // The upgrade swaps the model once its effect has played.
    ASSERT_GE(runUntil([&] { return mixer.swapPending == 0; }, 300), 0);
    EXPECT_EQ(mixer.level, 2);
}

TEST_F(ActionsTest, ProductionStartsWithoutTheClicksSoundsButItsStartIsTold) {
    SceneGamePlay& level = makePlayLevel();
    profile().registerBuilding(grv::kStorageUid, 1, 10);
    grv::Building& dryer = building(level, 116, 1, 2, 0.0f, 0.0f);
    // With no input in stock the start has to be refused in silence: no production, no notice and
    // no sound. A click may complain to the player, a tutorial action may not.
    setCount(dryer.input1, 0);
    events.take();
    sound().take();
    level.startProductionOfKind(116);
    EXPECT_FALSE(dryer.producing);
    EXPECT_TRUE(scenetest::queuedNotices(*level.gameMenu).empty()) << "no notice either";
    setCount(dryer.input1, 5);
    level.startProductionOfKind(117); // no such building
    EXPECT_FALSE(dryer.producing);
    level.startProductionOfKind(116);
    EXPECT_TRUE(dryer.producing);
    // The start is told as a click's is (a tutorial step waits for it), without its sounds.
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_PRODUCTION), std::vector<std::string>{"17 116 i:1"});
    // The event lists are compared whole and hold one entry each, so the refused start and the
    // call for the absent 117 told nothing either.
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_WORKSHOP), std::vector<std::string>{"20 116 i:1"});
    EXPECT_EQ(nothingSounds(), 0);
    level.refreshProductionTimer(116);
}

TEST_F(ActionsTest, TheBasketFillsThenTheShopShowsItAndTheCarLeaves) {
    SceneGamePlay& level = makePlayLevel();
    profile().setTransportLevel(grv::ProfileManager::kCar, 1);
    profile().registerBuilding(grv::kStorageUid, 1, 10);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(profile().addItem(302));
    level.openShop(1);
    frames(1);                // the status shows the shop
    level.gameMenu->render(); // and its window opens
    // Drops the calls made while the window opened, so the next check sees just those of the
    // basket.
    level.gameMenu->takeCalls();
    level.addToBasket(grv::ProfileManager::kCar, 302, 5); // the car takes no more than stored
    // Five are asked for and three are stored, so three are loaded. The panel is then refreshed
    // once for the whole load, not once per unit.
    EXPECT_EQ(profile().getCargoCount(grv::ProfileManager::kCar, 302), 3);
    EXPECT_EQ(level.gameMenu->takeCalls(), (std::vector<std::string>{"shop.showPanel()"}));
    // The shop's cargo strip shows the basket, and the tutorial's pick selects the flour.
    ruvo::GUI::Control* strip = grv::findInPopup(level.gameMenu->getHudManager(), "shop",
                                                 "shop_window", "transport_list");
    ASSERT_NE(strip, nullptr);
    ruvo::GUI::Control* cell = strip->GetContainer()->GetChildren().at(0);
    EXPECT_STREQ(cell->GetName(), "transport_item");
    ASSERT_NE(grv::ShopUI::cellValueOf(cell), nullptr);
    EXPECT_EQ(grv::ShopUI::cellValueOf(cell)->uid, 302);
    level.selectShopItem(302);
    EXPECT_EQ(level.gameMenu->shopUI->getSelected(), 302);
    level.dispatchTransport(grv::ProfileManager::kCar);
    EXPECT_EQ(count(302), 0) << "the car took its cargo out of the stock";
    // A dispatched car is away and cannot be used again until it is back.
    EXPECT_FALSE(profile().isTransportAvailable(grv::ProfileManager::kCar));
}

// --- Arrows ---------------------------------------------------------------------------------

// A window of the container, which owns it.
ruvo::GUI::Window& addWindow(ruvo::GUI::Container& container, const char* name) {
    // The raw new hands the window over to the container, so callers must not delete it. Calls can
    // be nested, as the returned window has a container of its own: the item windows sit in a
    // list, the list in "shop_window", and that in "shop".
    auto* made = new ruvo::GUI::Window(name, &container);
    container.AddChild(made);
    return *made;
}

TEST_F(ActionsTest, ArrowAnchorsByTargetCode) {
    SceneGamePlay& level = makePlayLevel();
    // The shop's controls as the arrows look for them, in a bare "shop" window.
    level.gameMenu->getHudManager().loadMenu("store/gui/notify_sample_shop.ui", nullptr);
    ruvo::GUI::Window* shop = level.gameMenu->windowOf(grv::NOTIFY_WINDOW_SHOP);
    ASSERT_NE(shop, nullptr);
    ruvo::GUI::Container& panel = *addWindow(*shop->GetContainer(), "shop_window").GetContainer();
    addWindow(panel, "shop_window-close");
    addWindow(panel, "button_shop_buy");
    addWindow(*addWindow(panel, "shop_list_sell").GetContainer(), "item_302");
    ruvo::GUI::Container& buyList = *addWindow(panel, "shop_list_buy").GetContainer();
    addWindow(buyList, "item_301");
    addWindow(buyList, "item_308");

    // Two boards are added, so codes 1300 and 1301 each find one, while 1302 asks for a third that
    // does not exist.
    level.gameMenu->addBoard(4, 112, 0.0f, 0.0f, 0.0f, 1, 100, false);
    level.gameMenu->addBoard(4, 110, 0.0f, 0.0f, 0.0f, 0, 100, false);
    level.standPositions = {ruvo::Vector3f{400.0f, -300.0f, 0.0f},
                            ruvo::Vector3f{-400.0f, -300.0f, 0.0f}};
    grv::Creature& cow = creature(level, grv::CREATURE_COW, 100.0f, 100.0f);
    grv::Building& mixer = building(level, 111, 1, 3, 200.0f, 0.0f);
    grv::Item& egg = product(level, 301, -100.0f, 0.0f);
    grv::Mole& beginner = mole(level, 0, 0.0f, 100.0f);
    grv::Mole& gone = mole(level, 1, 0.0f, 200.0f);
    // The mole is still in critters but has escaped. Code 11 matches its kind, so the lookup must
    // also check the state and not point at a mole that is no longer there.
    gone.state = grv::MOLE_ESCAPED;
    level.spawnFlyingTarget();
    // The pointer is taken right after the spawn, while the new critter is still the last one.
    // After showOwlPath the back of the list is the owl.
    grv::Entity* ashberry = level.critters.back().get();
    level.showOwlPath();
    grv::Entity* owl = level.critters.back().get();

    // Moles are found by 10 plus their kind: 10 finds kind 0, 11 finds just the escaped one of
    // kind 1, and 12 has none. Buildings go by their base code, so the mixer standing as uid 111
    // is found by 110, while 111 itself is no code and shows nothing.
    const struct {
        std::int32_t code;
        std::int32_t kind; // -1: nothing shown
        grv::Entity* entity;
        // False for the two board codes, which show the text's bubble without an arrow picture.
        bool arrowImage;
    } rows[] = {
        {1010, grv::NOTIFY_SCREEN_ARROW, nullptr, true},
        {1011, grv::NOTIFY_SCREEN_ARROW, nullptr, true},
        {1020, grv::NOTIFY_SCREEN_ARROW, nullptr, true},
        {1021, grv::NOTIFY_SCREEN_ARROW, nullptr, true},
        {1032, grv::NOTIFY_SCREEN_ARROW, nullptr, true},
        {1300, grv::NOTIFY_SCREEN_ARROW, nullptr, false},
        {1301, grv::NOTIFY_SCREEN_ARROW, nullptr, false},
        {1302, -1, nullptr, false}, // no such board
        {1030, grv::NOTIFY_SCREEN_ARROW, nullptr, true},
        {1031, grv::NOTIFY_SCREEN_ARROW, nullptr, true},
        {1040, grv::NOTIFY_SCREEN_ARROW, nullptr, true},
        {1041, grv::NOTIFY_SCREEN_ARROW, nullptr, true},
        {1042, grv::NOTIFY_SCREEN_ARROW, nullptr, true},
        {1000, grv::NOTIFY_POINT_ARROW, nullptr, true},
        {200, grv::NOTIFY_POINT_ARROW, nullptr, true},
        {205, grv::NOTIFY_POINT_ARROW, nullptr, true},
        {10, grv::NOTIFY_ENTITY_ARROW, &beginner, true},
        {11, -1, nullptr, false}, // its only mole escaped
        {12, -1, nullptr, false},
        {13, grv::NOTIFY_ENTITY_ARROW, owl, true},
        {17, grv::NOTIFY_ENTITY_ARROW, ashberry, true},
        {2, grv::NOTIFY_ENTITY_ARROW, &cow, true},
        {1, -1, nullptr, false}, // no chicken
        {110, grv::NOTIFY_ENTITY_ARROW, &mixer, true},
        {115, -1, nullptr, false},
        {111, -1, nullptr, false}, // not a building code
        {301, grv::NOTIFY_ENTITY_ARROW, &egg, true},
        {302, -1, nullptr, false},
        {201, -1, nullptr, false},
        {999, -1, nullptr, false},
        {1012, -1, nullptr, false},
        {1033, -1, nullptr, false},
        {0, -1, nullptr, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        // Each code gets its own name, because showing a name that is already up keeps the earlier
        // arrow and would hide the result of the new code.
        const std::string name = "arrow_" + std::to_string(row.code);
        level.showArrow(name, "$tutorial_2_3", row.code, 330, 150, false);
        const grv::NotifyControl* shown = level.gameMenu->find(name);
        EXPECT_EQ(level.isArrowShown(name), row.kind >= 0);
        if (row.kind < 0)
            continue;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getKind(), row.kind);
        EXPECT_EQ(shown->getEntity(), row.entity);
        EXPECT_EQ(shown->getArrow() != nullptr, row.arrowImage);
        EXPECT_EQ(shown->getHintWidth(), 330);
        EXPECT_EQ(shown->getHintHeight(), 150);
        ASSERT_NE(shown->getHint(), nullptr) << "the text's bubble";
    }
    // The control arrows stand beside their control, the bubbles in layout 11.
    const grv::NotifyControl* timer = level.gameMenu->find("arrow_1021");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getHint()->getLayout(), 11);
    // The bubble of 1021 belongs to window 0, whereas the arrow of 1030 is a child of the shop
    // window itself.
    EXPECT_EQ(timer->getHintWindow()->GetParent(), level.gameMenu->windowOf(0)->GetContainer());
    const grv::NotifyControl* close = level.gameMenu->find("arrow_1030");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getParent(), level.gameMenu->windowOf(grv::NOTIFY_WINDOW_SHOP));
    const grv::NotifyControl* stand = level.gameMenu->find("arrow_205");
    ASSERT_NE(stand, nullptr);
    // This is the second of the two stand positions set above, which shows that code 205 does not
    // simply take the first.
    EXPECT_TRUE(samePoint(stand->getPosition(), {-400.0f, -300.0f, 0.0f}));
}

TEST_F(ActionsTest, AnArrowShownTwiceKeepsTheFirstAndAllGoWithTheSpotlight) {
    SceneGamePlay& level = makePlayLevel();
    grv::Item& egg = product(level, 301, -100.0f, 0.0f);
    level.showArrow("tut_arrow", nullptr, 1000, 330, 150, false);
    // The repeat asks for another target and adds a text. Had it replaced the first arrow, the
    // checks below would find an entity arrow with a bubble and not a point arrow without one.
    level.showArrow("tut_arrow", "$tutorial_2_3", 301, 330, 150, false);
    ASSERT_EQ(scenetest::shownNotices(*level.gameMenu), (std::vector<std::string>{"tut_arrow"}));
    const grv::NotifyControl* shown = level.gameMenu->find("tut_arrow");
    EXPECT_EQ(shown->getKind(), grv::NOTIFY_POINT_ARROW);
    EXPECT_EQ(shown->getHintWindow(), nullptr) << "no text, no bubble";
    level.showArrow("egg_arrow", nullptr, 301, 330, 150, false);
    EXPECT_EQ(level.gameMenu->find("egg_arrow")->getEntity(), &egg);

    level.hideArrow("tut_arrow");
    // An unknown name is ignored, and the arrow still on screen is not disturbed by it.
    level.hideArrow("no_such_arrow");
    EXPECT_FALSE(level.isArrowShown("tut_arrow"));
    EXPECT_TRUE(level.isArrowShown("egg_arrow"));

    // Only a spotlight that is on fades; one fading goes on as it was.
    const struct {
        std::int32_t state;
        std::int32_t after;
    } spots[] = {{0, 0}, {1, 6}, {3, 6}, {5, 6}, {7, 7}, {8, 8}};
    for (const auto& spot : spots) {
        SCOPED_TRACE(spot.state);
        level.spotState = spot.state;
        // The duration is set to a value other than 1000, so it is visible whether the fade was
        // started. States 1, 3 and 5 go to 6 with 1000, while 0, 7 and 8 keep both their state and
        // the 250.
        level.spotDuration = 250;
        level.fadeSpotlight();
        EXPECT_EQ(level.spotState, spot.after);
        EXPECT_EQ(level.spotDuration, spot.after == 6 ? 1000 : 250);
    }
    // Hiding all arrows starts the same fade, so a tutorial step that clears its arrows does not
    // leave the spotlight on.
    level.spotState = 5;
    level.hideAllArrows();
    EXPECT_EQ(level.spotState, 6);
    EXPECT_TRUE(scenetest::shownNotices(*level.gameMenu).empty());
}

// --- Notices --------------------------------------------------------------------------------

TEST_F(ActionsTest, NoMoneyAndStorageNoticesShowOnceAndRestartTheirTime) {
    SceneGamePlay& level = makePlayLevel();
    profile().registerBuilding(grv::kStorageUid, 1, 10);
    grv::Building& storage = building(level, grv::kStorageUid, 1, 10, 0.0f, 300.0f);
    sound().take();
    level.showNotice(SceneGamePlay::NOTICE_NO_MONEY);
    level.showNotice(SceneGamePlay::NOTICE_STORAGE_FULL);
    level.showNotice(7); // no such notice
    EXPECT_EQ(nothingSounds(), 1) << "the no-money notice's";
    // Each notice has two parts. The bubble waits in the queue under the plain name, and its arrow
    // is shown at once under the same name with "_arrow" added.
    EXPECT_EQ(scenetest::queuedNotices(*level.gameMenu),
              (std::vector<std::string>{"notify_no_money", "notify_storage_full"}));
    EXPECT_EQ(scenetest::shownNotices(*level.gameMenu),
              (std::vector<std::string>{"notify_no_money_arrow", "notify_storage_full_arrow"}));
    // The icons: the money, and the storage at its level.
    EXPECT_EQ(level.gameMenu->findQueued("notify_no_money")->getHint()->getIcon(1)->GetTexture(),
              grv::getEntityIcon(400));
    EXPECT_EQ(
        level.gameMenu->findQueued("notify_storage_full")->getHint()->getIcon(1)->GetTexture(),
        grv::getEntityIcon(106));
    EXPECT_EQ(level.gameMenu->find("notify_storage_full_arrow")->getEntity(), &storage);

    // Again while queued: the time starts again, nothing new is made.
    grv::NotifyControl* money = level.gameMenu->findQueued("notify_no_money");
    // The remaining time is cut to 10 so that a restart can be seen. The pointer stays usable
    // afterwards, because the repeat prolongs the existing control and does not build another.
    money->setLifetime(10);
    level.showNotice(SceneGamePlay::NOTICE_NO_MONEY);
    level.showNotice(SceneGamePlay::NOTICE_STORAGE_FULL);
    EXPECT_EQ(money->getLifetime(), grv::NotifyControl::kProlongedLifetime);
    EXPECT_EQ(scenetest::queuedNotices(*level.gameMenu).size(), 2u);
    EXPECT_EQ(scenetest::shownNotices(*level.gameMenu).size(), 2u);
    // The sound is played again even though no new notice is made, so the player still gets an
    // answer to a repeated attempt.
    EXPECT_EQ(nothingSounds(), 1);

    // Buying without money shows it through the same notice.
    level.gameMenu->clearQueued();
    // Both lists have to be emptied. With the old notice still queued the purchase would merely
    // prolong it, and its appearance would prove nothing.
    level.gameMenu->clear();
    setCount(grv::ProfileManager::kMoneyUid, 0);
    level.buyAnimal(grv::CREATURE_COW);
    EXPECT_EQ(scenetest::queuedNotices(*level.gameMenu),
              (std::vector<std::string>{"notify_no_money"}));
    EXPECT_EQ(nothingSounds(), 1);

    // Missing ingredients and achievements.
    level.gameMenu->clearQueued();
    grv::Building& mixer = building(level, 111, 1, 3, 200.0f, 0.0f);
    level.showMissingInputNotice(mixer, 302, 0);
    level.showMissingInputNotice(mixer, 302, 0);
    level.showAchievementNotice(4);
    level.showAchievementNotice(4);
    // The names carry the building's uid and the achievement's number, not the missing product
    // 302. A repeat is recognised by that name, so the four calls leave two notices.
    EXPECT_EQ(scenetest::queuedNotices(*level.gameMenu),
              (std::vector<std::string>{"notify_no_ingradient_111", "notify_achieve_4"}));
}

TEST_F(ActionsTest, TwoEmptyWellClicksWithinTenSecondsShowOneNotice) {
    SceneGamePlay& level = makePlayLevel();
    profile().registerBuilding(grv::kWellUid, 1, 11);
    grv::Building& well = building(level, grv::kWellUid, 1, 11, 0.0f, -300.0f);
    setCount(grv::ProfileManager::kWaterUid, 0);
    // The water count and the displayed water are separate values, and the notice needs both at
    // zero, so both are set.
    profile().setDisplayedWater(0.0f);
    const ruvo::Vector3f ground{-300.0f, 200.0f, 0.0f};
    sound().take();

    // The hovered id and the ground point are set by hand, so the click counts as one on bare
    // ground at that point whatever lies under pixel 10, 10.
    level.hoveredId = grv::kPickNothing;
    level.pointerGround = ground;
    press(10, 10);
    release(10, 10);
    EXPECT_EQ(scenetest::queuedNotices(*level.gameMenu),
              (std::vector<std::string>{"notify_well_empty"}));
    const grv::NotifyControl* arrow = level.gameMenu->find("notify_well_empty_arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getEntity(), &well);
    EXPECT_EQ(arrow->getHintWidth(), 330);
    EXPECT_EQ(nothingSounds(), 1);

    // The bubble gone, a second click within ten seconds still shows nothing but the sound.
    level.gameMenu->clearQueued();
    level.gameMenu->clear();
    // Exactly 10000 ms still counts as within the ten seconds.
    levelClock().time += 10000;
    level.plantGrass(ground);
    EXPECT_TRUE(scenetest::queuedNotices(*level.gameMenu).empty());
    EXPECT_EQ(nothingSounds(), 1);
    // One more millisecond makes 10001 since the first notice, and the next one appears. This also
    // proves that the suppressed click did not restart the wait, or just 1 ms would have passed.
    levelClock().time += 1;
    level.plantGrass(ground);
    EXPECT_EQ(scenetest::queuedNotices(*level.gameMenu),
              (std::vector<std::string>{"notify_well_empty"}));

    // While the water display still runs down nothing shows, nor is the time taken.
    level.gameMenu->clearQueued();
    // Twenty seconds is well past the wait, so when nothing shows below, the running display is
    // the reason and not the clock.
    levelClock().time += 20000;
    profile().setDisplayedWater(0.5f);
    level.plantGrass(ground);
    EXPECT_TRUE(scenetest::queuedNotices(*level.gameMenu).empty());
    // The clock is not moved between the two clicks. The notice appears at once, which is possible
    // only if the click made during the run-down left the stored time alone.
    profile().setDisplayedWater(0.0f);
    level.plantGrass(ground);
    EXPECT_EQ(scenetest::queuedNotices(*level.gameMenu),
              (std::vector<std::string>{"notify_well_empty"}));
}

} // namespace
