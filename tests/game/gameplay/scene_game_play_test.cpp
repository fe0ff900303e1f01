// The farm level on the scene harness: what construction sets up and tear-down gives back (in
// an order that keeps shared content alive while its users go), the field's registration of
// buildings and items with their pick ids and events, the field bounds and random points, the
// draw order, focus, the camera lock, the id mappings, the menu's callbacks (control events,
// action locks, leaving) and the profile's listener.
#include "game/support/entity_farewell.h"
#include "game/support/scene_harness.h"

#include "core/random.h"
#include "core/timer.h"
#include "gameplay/scene_game_play.h"
#include "graphics/camera.h"
#include "gui/window.h"
#include "profile/achieve.h"
#include "resource/locale_manager.h"
#include "resource/mo_emitter.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "script/script.h"
#include "system/system.h"
#include "ui/game_menu.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

using grv::SceneGamePlay;

ruvo::ContentManager& content() {
    return ruvo::ContentManager::getInstance();
}

// The level's own clock, which stands still while the level is paused. The elapsed time and the
// time of the last bear are read from it.
ruvo::TimerChannel& levelClock() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::LEVEL_TIME];
}

using scenetest::Farewell;

// The status a trigger's handler sees when its event arrives.
class StatusWitness : public grv::ITriggerHandler {
public:
    // The witness keeps a reference and asks the level itself, since the event does not carry the
    // status.
    explicit StatusWitness(grv::GameController& level) : level(level) {}
    void onTrigger(grv::Trigger&) override { seen.push_back(level.getStatus()); }

    // One status for each event heard, in the order they arrived.
    std::vector<std::int32_t> seen;

private:
    grv::GameController& level;
};

class SceneGamePlayTest : public scenetest::SceneHarness {
protected:
    // The event log is attached as soon as the level is made, so the tests see the events of
    // everything they add afterwards, but none from the construction itself.
    SceneGamePlay& makeLevel(std::int32_t location = 1) {
        SceneGamePlay& level = makeScene<SceneGamePlay>(location);
        events.watch(level);
        return level;
    }

    // A creature showing a model at a point.
    static std::unique_ptr<grv::Creature> creatureAt(std::int32_t kind, float x, float y) {
        // The creature owns its model instance, which comes from the current content scope. It
        // therefore has to be deleted before that scope is closed. The same model serves for any
        // kind, as the tests do not look at it.
        auto creature = std::make_unique<grv::Creature>(kind);
        creature->model.reset(content().CreateModel("store/models/chicken.mob"));
        creature->setPosition(x, y, 0.0f);
        return creature;
    }

    // A watcher of the entity that writes name to gone when it is deleted; it lives as long
    // as the fixture, so longer than any scene.
    void watch(grv::Entity& entity, const std::string& name) {
        // The entity keeps the watcher's address, so the watchers live in a list: adding another
        // does not move those already there, as a growing vector would.
        farewells.emplace_back(gone, name);
        entity.addRelatedObject(&farewells.back());
    }

    // Returns the creatures' index fields in list order. The drawing test sets these by hand as
    // labels, so the result shows the order after sorting.
    static std::vector<std::int32_t> kindsOf(const SceneGamePlay& level) {
        std::vector<std::int32_t> kinds;
        for (const auto& creature : level.creatures)
            kinds.push_back(creature->index);
        return kinds;
    }

    // The names in the order of deletion. It is declared before the watchers that write to it, so
    // it is destroyed after them.
    std::vector<std::string> gone;
    std::list<Farewell> farewells;
};

TEST_F(SceneGamePlayTest, ConstructionOpensTheLevelsScopeAndListensToTheProfile) {
    // An unusual time is set before the level is made, so that finding it in lastBearTime shows
    // the constructor reading the clock rather than starting at zero.
    levelClock().time = 43210;
    EXPECT_EQ(content().getCurrentScope(), "scene harness");
    SceneGamePlay& level = makeLevel(2);

    EXPECT_EQ(content().getCurrentScope(), "SceneGamePlay");
    // The level has several base classes, and a pointer to one of them need not hold the address
    // of the whole object. The cast picks the base that the profile keeps.
    EXPECT_EQ(profile().getListener(), static_cast<grv::IGameHandler*>(&level));
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TO_OPEN);
    EXPECT_EQ(level.location, 2);
    EXPECT_EQ(level.lastBearTime, 43210u);
    EXPECT_TRUE(level.driftEnabled);
    ASSERT_NE(level.gameMenu, nullptr);
    // The menu hides its transport path as it loads.
    EXPECT_EQ(level.gameMenu->getCalls(),
              (std::vector<std::string>{"load()", "setTransportPath(-2)"}));
    // The menu knows the level through two interfaces, as the controller of its statuses and as
    // the receiver of its callbacks. Both have to lead to this same object.
    EXPECT_EQ(level.gameMenu->controller, static_cast<grv::GameController*>(&level));
    EXPECT_EQ(level.gameMenu->gameUI, static_cast<grv::IGameUICallback*>(&level));
    ASSERT_NE(level.achieve, nullptr);
    for (const auto& stopwatch : level.stopwatches) {
        ASSERT_NE(stopwatch, nullptr);
        // Each stopwatch steps by a thirtieth of a second.
        EXPECT_FLOAT_EQ(stopwatch->step, 1.0f / 30.0f);
    }
    // The tutorial stands ready with every lock open, and its owner is the level.
    EXPECT_EQ(level.owner, static_cast<grv::ITutorial*>(&level));
    EXPECT_FALSE(level.isTutorialActive());
    EXPECT_EQ(level.step, 0);

    // Ids for picking start at 3. An entity that cannot be picked, such as grass, keeps 0.
    EXPECT_EQ(level.nextPickId, 3);
    EXPECT_EQ(level.grassCount, 0);
    EXPECT_EQ(level.creatureCounter, 0);
    EXPECT_EQ(level.fieldMarginX, 2);
    EXPECT_EQ(level.fieldMarginTop, 2);
    EXPECT_FLOAT_EQ(level.moleChance, 0.3f);
    EXPECT_FLOAT_EQ(level.bearChance, 0.1f);
    EXPECT_TRUE(level.molesEnabled);
    EXPECT_TRUE(level.bearsEnabled);
    EXPECT_TRUE(level.aiTickEnabled);
    // The same 3 and 3 that a restart has to bring back.
    EXPECT_EQ(level.tripState, (std::array<std::int32_t, 2>{3, 3}));
    EXPECT_EQ(level.cameraLockState, 0);
    EXPECT_EQ(level.comboLimit, 0u);
    EXPECT_TRUE(level.creatures.empty() && level.buildings.empty() && level.items.empty() &&
                level.critters.empty() && level.ownedEntities.empty());

    // Tear-down undoes the constructor's two outside effects: the profile loses its listener and
    // the scope that was current before becomes current again.
    destroyScene();
    EXPECT_EQ(profile().getListener(), nullptr);
    EXPECT_EQ(content().getCurrentScope(), "scene harness");
}

// Everything the level holds is deleted before its scope frees the models, animations and
// sounds they were made from (the sanitizers see any use of what the scope freed).
TEST_F(SceneGamePlayTest, DeletingALevelFreesItsEntitiesBeforeItsContent) {
    SceneGamePlay& level = makeLevel();
    // The qualified call runs the base class's load and passes over the level's own, so the lists
    // hold just what the test puts there.
    level.SceneGame::load(); // the camera and the lights only
    // The building is added first and the owned dog last. The order expected after the deletion
    // differs, so it shows the level's order of tear-down and not the order of adding.
    watch(level.registerBuilding(std::make_unique<grv::Building>(101, 1, 11)), "building");
    auto product = grv::Item::create(301);
    ASSERT_NE(product, nullptr);
    watch(level.addItemToField(std::move(product)), "item");
    watch(level.addItemToField(grv::Item::create(grv::kGrassUid)), "grass");
    level.creatures.push_back(creatureAt(grv::CREATURE_COW, 0.0f, 0.0f));
    watch(*level.creatures.back(), "creature");
    level.critters.push_back(std::make_unique<grv::Creature>(grv::CREATURE_BEAR));
    watch(*level.critters.back(), "critter");
    // ownedEntities is a list apart from creatures and critters, and the level has to empty it as
    // well.
    level.ownedEntities.push_back(std::make_unique<grv::Creature>(grv::CREATURE_DOG));
    watch(*level.ownedEntities.back(), "owned");

    // The location's instances and an emitter on a tag of the location model.
    level.locationModel = content().CreateModel("store/models/chicken.mob");
    // These instances are owned by the level, while their content belongs to the scope, so they
    // too have to go before the scope closes.
    level.vane.reset(content().CreateModel("store/models/item_cow.mob"));
    level.envTrees[0].reset(content().CreateModel("store/models/item_pig.mob"));
    level.transportStart[1].reset(content().CreateModel("store/models/item_sheep.mob"));
    // The emitter is made with new and handed to the level's map. The test does not delete it, so
    // that falls to the level. It hangs on the location model and must not be used after that is
    // freed.
    auto* root = new ruvo::MOEmitter(level.locationModel, "root");
    root->setParticlesEffectName("magic_light");
    root->setEnabled(true);
    level.emitters["root"] = root;
    level.levelScript.reset(content().LoadScript("store/scripts/prices.lua"));

    // A playing sound of the level's bank.
    ASSERT_TRUE(level.sounds.LoadSound("store/sounds/sfx_nothing.wav", "sfx_nothing", true));
    level.sounds.getSound("sfx_nothing")->play();
    // Asserted while the level is alive, so that not finding the sound after the deletion means it
    // was freed and not that it was never there.
    ASSERT_NE(sound().find("store/sounds/sfx_nothing.wav"), nullptr);
    // Drops the play call, so the log read after the deletion begins with the tear-down.
    sound().take();
    ASSERT_TRUE(
        content().hasObject(ruvo::CONTENT_MODEL, ruvo::stripExtension("store/models/well_1.mob")));

    destroyScene();
    // Items go first in the order they were added, then buildings, creatures, owned entities and
    // critters.
    EXPECT_EQ(gone, (std::vector<std::string>{"item", "grass", "building", "creature", "owned",
                                              "critter"}));
    EXPECT_EQ(profile().getListener(), nullptr);
    const std::vector<std::string> stopped = sound().take();
    ASSERT_FALSE(stopped.empty());
    // The sounds have to fall silent before the scope frees them, or one could still be playing
    // from freed content.
    EXPECT_EQ(stopped.front(), "stopAll");
    EXPECT_EQ(sound().find("store/sounds/sfx_nothing.wav"), nullptr) << "freed with the scope";
    EXPECT_FALSE(
        content().hasObject(ruvo::CONTENT_MODEL, ruvo::stripExtension("store/models/well_1.mob")));
    EXPECT_EQ(content().getCurrentScope(), "scene harness");
}

// A level that goes after a newer one took the listener leaves it to that one.
TEST_F(SceneGamePlayTest, AnOlderLevelLeavesANewerLevelsListenerAlone) {
    // Made directly and not through the harness, so that two levels can live at once and the test
    // can delete the older one while the newer one runs.
    auto older = std::make_unique<SceneGamePlay>(&frontEnd, 0);
    SceneGamePlay& newer = makeLevel();
    ASSERT_EQ(profile().getListener(), static_cast<grv::IGameHandler*>(&newer));
    // Tear-down clears the listener just when it is still the level itself. Clearing it regardless
    // would cut the newer level off from the profile.
    older.reset();
    EXPECT_EQ(profile().getListener(), static_cast<grv::IGameHandler*>(&newer));
}

TEST_F(SceneGamePlayTest, ABuildingTakesFourPickIdsAndAnItemOne) {
    SceneGamePlay& level = makeLevel();
    // The well takes ids 3 to 6, the egg 7 and the mixer 8 to 11, so the next free one is 12. The
    // events carry the uid and its count: the water comes first with 5, then the first well, the
    // first egg and the first mixer with 1 each.
    grv::Building& well = level.registerBuilding(std::make_unique<grv::Building>(101, 1, 11));
    EXPECT_EQ(well.pickId, 3);
    EXPECT_EQ(well.pickable, 1);
    EXPECT_EQ(well.scene, &level);
    EXPECT_EQ(level.nextPickId, 7);
    grv::Item& egg = level.addItemToField(grv::Item::create(301));
    EXPECT_EQ(egg.pickId, 7);
    EXPECT_EQ(level.nextPickId, 8);
    grv::Building& mixer = level.registerBuilding(std::make_unique<grv::Building>(110, 1, 1));
    EXPECT_EQ(mixer.pickId, 8);
    EXPECT_EQ(level.nextPickId, 12);
    ASSERT_EQ(level.buildings.size(), 2u);
    // Registering hands back a reference to the very object that was moved in, so the caller can
    // go on using it.
    EXPECT_EQ(level.buildings[0].get(), &well);
    ASSERT_EQ(level.items.size(), 1u);
    EXPECT_EQ(level.items[0].get(), &egg);
    // The well fills the profile's water (402) first.
    EXPECT_EQ(events.take(),
              (std::vector<std::string>{"1 402 i:5", "1 101 i:1", "2 301 i:1", "1 110 i:1"}));
}

// A tuft takes no pick id and is counted; the count does not wrap where a byte would.
TEST_F(SceneGamePlayTest, GrassIsNotPickableAndIsCountedPastAByte) {
    SceneGamePlay& level = makeLevel();
    // 300 tufts take the count past 255, the largest value a byte can hold.
    for (int i = 0; i < 300; ++i) {
        auto tuft = grv::Item::create(grv::kGrassUid);
        ASSERT_NE(tuft, nullptr);
        grv::Item& added = level.addItemToField(std::move(tuft));
        ASSERT_EQ(added.pickId, 0);
        std::vector<grv::PickShape> shapes;
        // Besides having no id, a tuft offers no shape to the picking, so it does not get in the
        // way of what stands behind it.
        added.collectPickShapes(shapes);
        ASSERT_TRUE(shapes.empty());
    }
    EXPECT_EQ(level.grassCount, 300);
    EXPECT_EQ(level.nextPickId, 3);
    const std::vector<std::string> spawns = events.ofType(grv::TRIGGER_EVENT_SPAWN);
    ASSERT_EQ(spawns.size(), 300u);
    // Index 255 is the 256th tuft, the first whose count a byte would have turned into 0.
    EXPECT_EQ(spawns[255], "2 401 i:256");
    EXPECT_EQ(spawns.back(), "2 401 i:300");
    // The first item that can be picked still gets id 3, so the 300 tufts have used up none.
    EXPECT_EQ(level.addItemToField(grv::Item::create(302)).pickId, 3);
}

TEST_F(SceneGamePlayTest, TheFieldBoundsAreNarrowedByTheMargins) {
    SceneGamePlay& level = makeLevel();
    struct Case {
        std::int32_t marginX, marginTop;
        bool tutorial;
        float left, right, bottom, top;
    };
    // Each unit of margin takes 100 off: left is -600 + 100 * marginX with right as its mirror,
    // and top is 410 - 100 * marginTop. A margin of 2 gives 400 and 210, a top margin of 5 gives
    // -90. The bottom has no margin and rises from -590 to -240 while the tutorial is active.
    const Case cases[] = {
        {2, 2, false, -400.0f, 400.0f, -590.0f, 210.0f},
        {2, 2, true, -400.0f, 400.0f, -240.0f, 210.0f},
        {3, 0, false, -300.0f, 300.0f, -590.0f, 410.0f},
        {0, 5, true, -600.0f, 600.0f, -240.0f, -90.0f},
    };
    for (const Case& c : cases) {
        level.fieldMarginX = c.marginX;
        level.fieldMarginTop = c.marginTop;
        level.active = c.tutorial;
        const ruvo::Rect bounds = level.getFieldBounds();
        EXPECT_FLOAT_EQ(bounds.left, c.left) << c.marginX;
        EXPECT_FLOAT_EQ(bounds.right, c.right) << c.marginX;
        EXPECT_FLOAT_EQ(bounds.bottom, c.bottom) << c.marginTop << " " << c.tutorial;
        EXPECT_FLOAT_EQ(bounds.top, c.top) << c.marginTop;
    }
}

TEST_F(SceneGamePlayTest, RandomFieldPointsDrawXThenYInsideTheBounds) {
    SceneGamePlay& level = makeLevel();
    reseed(7);
    const ruvo::Vector3f first = level.getRandomFieldPoint();
    // The same seed is set again and the two numbers are drawn by hand. They match just when the
    // level draws x before y and nothing else in between.
    reseed(7);
    const float x = randomFloat(400.0f, -400.0f);
    const float y = randomFloat(210.0f, -590.0f);
    EXPECT_FLOAT_EQ(first.x, x);
    EXPECT_FLOAT_EQ(first.y, y);
    EXPECT_EQ(first.z, 0.0f);

    // Margins wider than the field turn the rectangle over; points still fall between its
    // edges, whichever is the larger.
    for (std::int32_t margin : {2, 8}) {
        level.fieldMarginX = margin;
        const ruvo::Rect bounds = level.getFieldBounds();
        const float lowX = std::min(bounds.left, bounds.right);
        const float highX = std::max(bounds.left, bounds.right);
        for (int i = 0; i < 200; ++i) {
            const ruvo::Vector3f p = level.getRandomFieldPoint();
            ASSERT_GE(p.x, lowX) << margin;
            ASSERT_LE(p.x, highX) << margin;
            ASSERT_GE(p.y, bounds.bottom);
            ASSERT_LE(p.y, bounds.top);
        }
    }
}

TEST_F(SceneGamePlayTest, TheCreatureListIsACopyOfThePointers) {
    SceneGamePlay& level = makeLevel();
    level.creatures.push_back(std::make_unique<grv::Creature>(grv::CREATURE_CHICKEN));
    level.creatures.push_back(std::make_unique<grv::Creature>(grv::CREATURE_BEAR));
    // The level keeps the ownership. A caller may change its copy, as the clear below does,
    // without deleting a creature or disturbing the level's list.
    std::vector<grv::Creature*> copy = level.getCreatures();
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0], level.creatures[0].get());
    EXPECT_EQ(copy[1]->getKind(), grv::CREATURE_BEAR);
    EXPECT_EQ(copy[1]->getType(), grv::ENTITY_CREATURE);
    copy.clear();
    EXPECT_EQ(level.creatures.size(), 2u);
}

TEST_F(SceneGamePlayTest, DrawingSortsTheFarthestFirstAndKeepsTiesInOrder) {
    SceneGamePlay& level = makeLevel();
    level.SceneGame::load(); // the camera stands at (0, -600, 700)
    auto add = [&](std::int32_t index, float x, float y) {
        level.creatures.push_back(creatureAt(grv::CREATURE_CHICKEN, x, y));
        level.creatures.back()->index = index;
    };
    // Squared distances from the camera: 1490000 for 4, 940000 for both 1 and 3, and 500000 for 2.
    // That gives the order 4, 1, 3, 2.
    add(1, 300.0f, 0.0f);  // a tie with 3
    add(2, 0.0f, -500.0f); // the nearest
    add(3, -300.0f, 0.0f);
    add(4, 0.0f, 400.0f); // the farthest

    // No camera on the renderer yet: the order stays.
    level.sortForDrawing();
    EXPECT_EQ(kindsOf(level), (std::vector<std::int32_t>{1, 2, 3, 4}));

    renderer->setCamera(level.camera);
    level.sortForDrawing();
    EXPECT_EQ(kindsOf(level), (std::vector<std::int32_t>{4, 1, 3, 2}));
    // With the two equal ones exchanged, sorting keeps the new order. Ties that changed places
    // from frame to frame would make the creatures flicker where they overlap.
    std::swap(level.creatures[1], level.creatures[2]);
    level.sortForDrawing();
    EXPECT_EQ(kindsOf(level), (std::vector<std::int32_t>{4, 3, 1, 2}));

    // Buildings too, by the same rule.
    for (float x : {-250.0f, 250.0f, 0.0f}) {
        // The first two are equally far from the camera and the one at x = 0 is nearest, so the
        // right order is the one they are already in.
        level.buildings.push_back(std::make_unique<grv::Building>(106, 1, 10));
        level.buildings.back()->setPosition(x, 0.0f, 0.0f);
    }
    grv::Building* left = level.buildings[0].get();
    grv::Building* right = level.buildings[1].get();
    grv::Building* middle = level.buildings[2].get();
    level.sortForDrawing();
    EXPECT_EQ(level.buildings[0].get(), left);
    EXPECT_EQ(level.buildings[1].get(), right);
    EXPECT_EQ(level.buildings[2].get(), middle);
    // Taken off again, so that the renderer is not left pointing at the level's camera once the
    // level is gone.
    renderer->setCamera(nullptr);
}

TEST_F(SceneGamePlayTest, LosingTheFocusPausesOnlyWhereItMayPause) {
    SceneGamePlay& level = makeLevel();
    struct Case {
        grv::GameStatus status;
        grv::GameStatus after;
        std::size_t stack;
    };
    // Where a pause is allowed it goes on top, and a stack of 2 keeps the old status to return to.
    // The opening and the goals stay as they are. A level that is already pausing gets no second
    // pause, which would need ending twice.
    const Case cases[] = {
        {grv::GAME_STATUS_PLAY, grv::GAME_STATUS_TO_PAUSE, 2},
        {grv::GAME_STATUS_SHOP_SELL, grv::GAME_STATUS_TO_PAUSE, 2},
        {grv::GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ, grv::GAME_STATUS_TO_PAUSE, 2},
        {grv::GAME_STATUS_GOALS_SCREEN, grv::GAME_STATUS_GOALS_SCREEN, 1},
        {grv::GAME_STATUS_TO_OPEN, grv::GAME_STATUS_TO_OPEN, 1},
        {grv::GAME_STATUS_TO_PAUSE, grv::GAME_STATUS_TO_PAUSE, 1},
        {grv::GAME_STATUS_PAUSE, grv::GAME_STATUS_PAUSE, 1},
    };
    for (const Case& c : cases) {
        level.resetStatus();
        // The status is written in place and not through setStatus, which would put a pause on top
        // of another entry and spoil the stack sizes expected here.
        level.overwriteStatus(c.status);
        level.onDeactivate();
        EXPECT_EQ(level.getStatus(), c.after) << c.status;
        EXPECT_EQ(level.getStatusStack().size(), c.stack) << c.status;
    }
    level.tutorialShopCounter = 4;
    // Coming back does not end the pause; it starts the tutorial's shop counter again from 0.
    level.onActivate();
    EXPECT_EQ(level.tutorialShopCounter, 0);
}

TEST_F(SceneGamePlayTest, TheTutorialsCameraHoldCannotBeReleasedByTheLevel) {
    SceneGamePlay& level = makeLevel();
    level.setCameraLocked(true);
    EXPECT_EQ(level.cameraLockState, 1);
    EXPECT_TRUE(level.cameraLocked);
    // Releasing clears the flag but leaves the state at 1, the mark that the level was the last to
    // lock.
    level.setCameraLocked(false);
    EXPECT_EQ(level.cameraLockState, 1);
    EXPECT_FALSE(level.cameraLocked);

    // State 2 is the tutorial's hold. The level's release must then change neither the state nor
    // the flag, or the camera would move away in the middle of a tutorial step.
    level.cameraLockState = 2;
    level.cameraLocked = true;
    level.setCameraLocked(false);
    EXPECT_EQ(level.cameraLockState, 2);
    EXPECT_TRUE(level.cameraLocked);
    level.cameraLocked = false;
    level.setCameraLocked(true); // locking is always taken, and the level owns the lock again
    EXPECT_EQ(level.cameraLockState, 1);
    EXPECT_TRUE(level.cameraLocked);
}

TEST_F(SceneGamePlayTest, MolesSpawnOnlyWhenEnabledLikelyAndLeft) {
    SceneGamePlay& level = makeLevel();
    struct Case {
        bool enabled;
        float chance;
        std::array<std::int32_t, 3> left;
        bool spawns;
    };
    // Moles need the switch on, a chance above zero and at least one kind with a positive number
    // left. A single 1 in the last place is enough, and -1 counts as none.
    const Case cases[] = {
        {true, 0.3f, {0, 0, 0}, false}, {true, 0.3f, {0, 0, 1}, true},
        {true, 0.3f, {2, 0, 0}, true},  {false, 0.3f, {1, 1, 1}, false},
        {true, 0.0f, {1, 1, 1}, false}, {true, 0.3f, {-1, 0, 0}, false},
    };
    for (const Case& c : cases) {
        level.molesEnabled = c.enabled;
        level.moleChance = c.chance;
        level.molesLeft = c.left;
        EXPECT_EQ(level.canSpawnMoles(), c.spawns)
            << c.enabled << " " << c.chance << " " << c.left[0] << c.left[1] << c.left[2];
    }
}

TEST(SceneGamePlayIds, EntityCategoriesFollowTheUidRanges) {
    // The rows stand at both ends of the ranges: 1 to 99 is category 3, 100 to 199 is 1, 200 to
    // 299 is 2 and 300 to 517 is 4. Anything else, negative uids included, is 0.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 0},   {1, 3},   {99, 3},  {100, 1}, {199, 1}, {200, 2},  {299, 2},
        {300, 4}, {401, 4}, {517, 4}, {518, 0}, {-1, 0},  {1000, 0},
    };
    for (const auto& [uid, category] : cases)
        EXPECT_EQ(SceneGamePlay::entityCategory(uid), category) << uid;
}

TEST(SceneGamePlayIds, BuildingsMakeTheProductOfTheirKindRoundedDownToFive) {
    // These two loops try each kind of a group of five, since the table below takes mostly the
    // first of its groups.
    for (std::int32_t kind = 100; kind <= 104; ++kind)
        EXPECT_EQ(SceneGamePlay::buildingProduct(kind), 401) << kind;
    for (std::int32_t kind = 105; kind <= 109; ++kind)
        EXPECT_EQ(SceneGamePlay::buildingProduct(kind), 0) << kind;
    // The kind is rounded down to a multiple of five and then looked up: 114 becomes 110 and makes
    // 302, while 115 starts the next group with 314. 184 is the last that makes anything; from 185
    // on, and below 100, the product is 0.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {110, 302}, {114, 302}, {115, 314}, {120, 307}, {125, 312}, {130, 309},
        {135, 304}, {140, 315}, {145, 311}, {150, 324}, {155, 316}, {160, 321},
        {165, 319}, {170, 323}, {175, 317}, {180, 325}, {184, 325}, {185, 0},
        {199, 0},   {99, 0},    {0, 0},     {-5, 0},
    };
    for (const auto& [kind, product] : cases)
        EXPECT_EQ(SceneGamePlay::buildingProduct(kind), product) << kind;
}

TEST_F(SceneGamePlayTest, ABuildingsCaptionIsItsLocalisedNameAndLevel) {
    ruvo::LocaleManager& locale = ruvo::LocaleManager::getInstance();
    // The caption is looked up in the locale's texts, so they have to be loaded and a language
    // chosen first.
    locale.Load();
    ASSERT_TRUE(locale.setLanguage("English"));
    EXPECT_EQ(SceneGamePlay::buildingCaption(u"$level_1_warm_welcome", 3), u"A Warm Welcome 3");
    // The leading dollar sign may be left out; the same text is found. A key without a text gives
    // a visible marker with the level still after it, not an empty caption.
    EXPECT_EQ(SceneGamePlay::buildingCaption(u"level_1_warm_welcome", 12), u"A Warm Welcome 12");
    EXPECT_EQ(SceneGamePlay::buildingCaption(u"$no_such_building", 1),
              u"Not_Found:no_such_building 1");
}

TEST_F(SceneGamePlayTest, TheWaterDisplayDiffersBeyondFiveHundredths) {
    SceneGamePlay& level = makeLevel();
    ASSERT_TRUE(profile().setItemCountPaid(grv::ProfileManager::kWaterUid, 3));
    // The stock is 3, and the shown value may be off by up to 0.05 either way: 3.04 and 2.96 pass
    // as equal, 3.06 and 2.94 do not. This leaves room for a display that moves towards the stock
    // in small fractions.
    const std::pair<float, bool> cases[] = {
        {3.0f, false}, {3.04f, false}, {2.96f, false}, {3.06f, true}, {2.94f, true}, {0.0f, true},
    };
    for (const auto& [shown, differs] : cases) {
        profile().setDisplayedWater(shown);
        EXPECT_EQ(level.waterDisplayDiffers(), differs) << shown;
    }
}

TEST_F(SceneGamePlayTest, OnlyClicksAndEnteringAControlFireControlEvents) {
    SceneGamePlay& level = makeLevel();
    ruvo::GUI::Window button("buy-chicken", nullptr);
    // A control may have no name. An event about it could not be told from others, so none is
    // fired.
    ruvo::GUI::Window unnamed(nullptr, nullptr);
    // The calls go through the interface, the way the menu makes them.
    grv::IGameUICallback& ui = level;
    // A click is sent with index 0 and entering with index 1, both with the control's name as a
    // string value. The remaining types, those of disabled controls among them, send nothing.
    const std::pair<std::int32_t, std::vector<std::string>> cases[] = {
        {ruvo::GUI::GUI_EVENT_CLICK, {"7 0 s:buy-chicken"}},
        {ruvo::GUI::GUI_EVENT_ENTER, {"7 1 s:buy-chicken"}},
        {ruvo::GUI::GUI_EVENT_PRESS, {}},
        {ruvo::GUI::GUI_EVENT_LEAVE, {}},
        {ruvo::GUI::GUI_EVENT_DISABLED_CLICK, {}},
        {ruvo::GUI::GUI_EVENT_DISABLED_ENTER, {}},
        {ruvo::GUI::GUI_EVENT_KEY_RELEASED, {}},
    };
    for (const auto& [type, fired] : cases) {
        ui.onControlEvent(&button, type, 10, 20, 0);
        EXPECT_EQ(events.take(), fired) << type;
    }
    // Neither a nameless control nor a null one may fire an event, even for a click.
    ui.onControlEvent(&unnamed, ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    ui.onControlEvent(nullptr, ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    EXPECT_TRUE(events.take().empty());

    // A tutorial waiting for the button's click is not fooled by the pointer entering it.
    level.addTrigger("tut_wait_chicken", grv::TRIGGER_EVENT_CONTROL, grv::TRIGGER_OP_EQUAL, 0,
                     ruvo::Variable("buy-chicken"));
    // The trigger waits for index 0 and this event has index 1, so the same name is not enough to
    // fire it.
    ui.onControlEvent(&button, ruvo::GUI::GUI_EVENT_ENTER, 0, 0, 0);
    EXPECT_FALSE(level.findTrigger("tut_wait_chicken")->fired);
    ui.onControlEvent(&button, ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    EXPECT_TRUE(level.findTrigger("tut_wait_chicken")->fired);
}

TEST_F(SceneGamePlayTest, TheMenuReadsTheTutorialsActionLocks) {
    SceneGamePlay& level = makeLevel();
    grv::IGameUICallback& ui = level;
    for (std::int32_t index = 0; index < 30; ++index) {
        // A new level has no action locked, so play without a tutorial is not held back.
        EXPECT_FALSE(ui.isActionLocked(index)) << index;
        EXPECT_TRUE(ui.isActionAllowed(index)) << index;
    }
    level.lockAll();
    // One action is opened after all were locked, as a tutorial step does for the one it waits
    // for. The two questions have to give opposite answers at each index.
    level.setActionLock(5, 0);
    for (std::int32_t index = 0; index < 30; ++index) {
        EXPECT_EQ(ui.isActionLocked(index), index != 5) << index;
        EXPECT_EQ(ui.isActionAllowed(index), index == 5) << index;
    }
    // Beyond the row there is no lock: open.
    for (std::int32_t index : {30, -1, 1000}) {
        EXPECT_FALSE(ui.isActionLocked(index)) << index;
        EXPECT_TRUE(ui.isActionAllowed(index)) << index;
    }
    // The write is dropped, not stored past the end of the row, and the index keeps reading as
    // open.
    level.setActionLock(30, 1); // ignored, with a warning
    EXPECT_TRUE(ui.isActionAllowed(30));

    EXPECT_FALSE(ui.isTutorialActive());
    level.active = true;
    EXPECT_TRUE(ui.isTutorialActive());
}

// Triggers on the leaving event still see the level running; the exit is written on top as
// it is, without the clock rule.
TEST_F(SceneGamePlayTest, QuittingFiresTheElapsedTimeBeforeTheExitStatus) {
    SceneGamePlay& level = makeLevel();
    StatusWitness witness(level);
    // Index 3 of the level event is the leaving. The operator lets the trigger fire whatever
    // elapsed time the event carries.
    level.addTrigger("leave", grv::TRIGGER_EVENT_LEVEL, grv::TRIGGER_OP_ALWAYS, 3,
                     ruvo::Variable(std::int32_t(0)));
    level.setTriggerHandler("leave", &witness);
    level.setStatus(grv::GAME_STATUS_TO_BEGIN);
    level.setStatus(grv::GAME_STATUS_PLAY);
    // Six frames of 20 milliseconds make the 120 that the leaving event carries. The three frames
    // in the pause below add nothing.
    frames(6);
    level.setStatus(grv::GAME_STATUS_TO_PAUSE);
    level.setStatus(grv::GAME_STATUS_PAUSE);
    frames(3); // the level clock stands in the pause
    events.take();

    grv::IGameUICallback& ui = level;
    ui.quitLevel();
    EXPECT_EQ(events.take(), (std::vector<std::string>{"11 3 i:120"}));
    // The handler ran while the pause was still the current status, so the event is sent before
    // the exit is written.
    EXPECT_EQ(witness.seen, (std::vector<std::int32_t>{grv::GAME_STATUS_PAUSE}));
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_EXIT);
    // The exit replaces the top entry and the play below it stays; nothing is pushed or popped.
    EXPECT_EQ(level.getStatusStack().size(), 2u);
    EXPECT_FALSE(levelClock().active) << "no clock rule: the pause's stopped clock stays";
}

TEST_F(SceneGamePlayTest, TheListenerCountsAchievementsAndAllowsPaymentsOutsideTheTutorial) {
    SceneGamePlay& level = makeLevel();
    profile().awardAchievement(4);
    // An achievement already held does not reach the listener again, so 4, 4 and 9 count as 2.
    profile().awardAchievement(4); // heard once
    profile().awardAchievement(9);
    EXPECT_EQ(level.achievementsAwarded, 2);

    ASSERT_TRUE(profile().addMoney(500, grv::IGameHandler::ACTION_REWARD, 0));
    // A negative amount is a payment, which the listener has to allow. With no tutorial active it
    // does, and 500 - 120 leaves 380.
    EXPECT_TRUE(profile().addMoney(-120, grv::IGameHandler::ACTION_ANIMAL_BOUGHT, 1));
    EXPECT_EQ(profile().getMoney(), 380);
    // Removals with nothing of the kind on the field and spawns of no entity kind change
    // nothing and fire nothing.
    events.take();
    // 105 lies in the range of the buildings, which are not spawned this way. The uids 2 and 301
    // are a creature's and an item's, and neither is on the field.
    level.spawnEntity(105);
    level.removeEntity(2);
    level.removeEntity(301);
    EXPECT_TRUE(level.creatures.empty());
    EXPECT_TRUE(level.items.empty());
    EXPECT_TRUE(events.take().empty());
}

// A level made, filled by code, run through its stand-ins and left.
TEST_F(SceneGamePlayTest, ALevelFilledByCodeRunsAndIsLeft) {
    SceneGamePlay& level = makeLevel(3);
    level.SceneGame::load(); // the camera and the lights only
    level.registerBuilding(std::make_unique<grv::Building>(106, 1, 10));
    level.registerBuilding(std::make_unique<grv::Building>(101, 1, 11));
    for (int i = 0; i < 3; ++i) {
        auto tuft = grv::Item::create(grv::kGrassUid);
        // Placed before it is handed over, because the pointer is empty after the move.
        tuft->dropAt(float(i) * 100.0f, 0.0f, 0.0f);
        level.addItemToField(std::move(tuft));
    }
    level.creatures.push_back(creatureAt(grv::CREATURE_CHICKEN, 50.0f, 50.0f));
    // Passing through TO_BEGIN sets the start time that the leaving event is measured from.
    level.setStatus(grv::GAME_STATUS_TO_BEGIN);
    level.setStatus(grv::GAME_STATUS_PLAY);
    frames(10);
    // The menu changes the level's status by itself, at once and without a frame, so the machine
    // and the popup agree from the start.
    level.gameMenu->showGoals(2);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_GOALS_PAUSE);
    level.setStatus(grv::GAME_STATUS_PLAY);
    frames(5);
    level.quitLevel();
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_EXIT);
    // Ten frames and then five at 20 milliseconds each give 300. No frame ran while the goals were
    // shown.
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_LEVEL), (std::vector<std::string>{"11 3 i:300"}));
    // Two buildings take four ids each from 3 on, which leads to 11. The three tufts are counted
    // but take none.
    EXPECT_EQ(level.nextPickId, 11);
    EXPECT_EQ(level.grassCount, 3);
    destroyScene();
    EXPECT_EQ(profile().getListener(), nullptr);
}

} // namespace
