// The farm level's answers to the profile on the scene harness: the events it fires, what it
// puts on the field and takes off it, the HUD's updates, the tutorial's say over payments, and
// the start and end of a trip as the profile's own operations call them.
#include "game/support/notice_names.h"
#include "game/support/scene_harness.h"

#include "core/quaternion.h"
#include "gameplay/scene_game_play.h"
#include "profile/farm_kinds.h"
#include "resource/mo_mesh.h"
#include "ui/game_menu.h"
#include "world/creature.h"
#include "world/item.h"

#include <algorithm>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using grv::IGameHandler;
using grv::SceneGamePlay;

// Returns the channel by reference, so a test can add to its time and make a trip run out at once
// instead of waiting for real frames.
ruvo::TimerChannel& gameClock() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME];
}

// A level whose tutorial answers every payment with `answer` and notes what it was asked.
class GatedLevel : public SceneGamePlay {
public:
    using SceneGamePlay::SceneGamePlay;
    // Each question is noted before the answer is given, so refused payments are listed too. An
    // entry is the action kind, a space and the target, as in "1 111".
    bool allowsMoneyAction(std::int32_t actionKind, std::int32_t target) override {
        asked.push_back(std::to_string(actionKind) + " " + std::to_string(target));
        return answer;
    }
    // Starts as a refusal, so a payment that reaches the tutorial fails until the test sets this
    // to true.
    bool answer = false;
    std::vector<std::string> asked;
};

// Shared setup for the tests below. Some go through the profile's own operations and some call the
// level's handlers directly; the results are read from the recorded events, HUD calls and sounds.
class SceneGamePlayListenerTest : public scenetest::SceneHarness {
protected:
    // A loaded level with the car and the plane at level 1 and a storage of level 1.
    template <class Level = SceneGamePlay> Level& makeLevel() {
        Level& level = makeScene<Level>(1);
        // Watching starts before the load, so the load's own events land in the recorder and are
        // dropped by the take() further down.
        events.watch(level);
        level.load();
        profile().setTransportLevel(grv::ProfileManager::kCar, 1);
        profile().setTransportLevel(grv::ProfileManager::kPlane, 1);
        profile().setStorageLevel(1);
        // The models follow the transport levels held by the profile, so this must come after both
        // setTransportLevel calls. With a level still at 0 there would be no model for that
        // transport, and the departure test needs both.
        level.loadTransportModels();
        level.setStatus(grv::GAME_STATUS_TO_BEGIN);
        level.setStatus(grv::GAME_STATUS_PLAY);
        // Taking a record also empties it. The three recorders are drained here so that each test
        // sees only what it caused itself, not the load or the status changes.
        events.take();
        level.gameMenu->takeCalls();
        sound().take();
        return level;
    }

    // The index of the first event line equal to line; -1 when there is none.
    static int indexOf(const std::vector<std::string>& lines, const std::string& line) {
        auto found = std::find(lines.begin(), lines.end(), line);
        // The index is what lets a test compare the order of two events. A first line gives 0, so
        // only -1 means absent, and callers must check for that before comparing.
        return found == lines.end() ? -1 : int(found - lines.begin());
    }

    // A removed creature can still be in the list with its mark set, so the size of the list would
    // count too many; the mark has to be checked as well.
    static int livingOfKind(const SceneGamePlay& level, std::int32_t kind) {
        return int(
            std::count_if(level.creatures.begin(), level.creatures.end(),
                          [kind](const auto& c) { return c->kind == kind && !c->isRemoved(); }));
    }
};

TEST_F(SceneGamePlayListenerTest, ARewardFiresItsComboBeforeTheMoney) {
    SceneGamePlay& level = makeLevel();
    // The starting sum is read rather than assumed, because the money event carries the new total
    // and not the amount paid.
    const std::int32_t before = profile().getMoney();
    ASSERT_TRUE(profile().addMoney(12, IGameHandler::ACTION_REWARD, 0));
    // A line is the event type, its id and its value. The reward of 12 gives type 3 with the
    // amount as value, then type 12 with the total before + 12 as id.
    EXPECT_EQ(events.take(),
              (std::vector<std::string>{"3 1 i:12", "12 " + std::to_string(before + 12) + " i:0"}));
    // Any other payment fires only the money.
    ASSERT_TRUE(profile().addMoney(-2, IGameHandler::ACTION_WATER_PAID, 0));
    EXPECT_EQ(events.take(),
              (std::vector<std::string>{"12 " + std::to_string(before + 10) + " i:0"}));
    // Asks the level directly, with no payment made: without a running tutorial the answer is yes.
    EXPECT_TRUE(level.isActionAllowed(5, IGameHandler::ACTION_ANIMAL_BOUGHT, 1));
}

TEST_F(SceneGamePlayListenerTest, ARunningTutorialHasTheLastWordOnPayments) {
    GatedLevel& level = makeLevel<GatedLevel>();
    // Puts enough money in hand for the 10 and the 30 spent below, so that a refusal can come only
    // from the tutorial's answer.
    ASSERT_TRUE(profile().addMoney(100, IGameHandler::ACTION_REWARD, 0));
    events.take();
    // Not running: the tutorial is not asked.
    EXPECT_TRUE(profile().addMoney(-10, IGameHandler::ACTION_ANIMAL_BOUGHT, 2));
    EXPECT_TRUE(level.asked.empty());

    // Setting the flag directly makes the level count as being in a tutorial, with no tutorial
    // script needed.
    level.active = true;
    const std::int32_t held = profile().getMoney();
    // Drops the money event of the accepted payment of 10; left in the record, it would break the
    // check that a refusal fires nothing.
    events.take();
    EXPECT_FALSE(profile().addMoney(-30, IGameHandler::ACTION_BUILDING_BOUGHT, 111));
    EXPECT_EQ(profile().getMoney(), held);
    EXPECT_TRUE(events.take().empty()) << "no money event for a refused payment";
    // A refused reward still fires its combo: the combo is told before the tutorial answers.
    EXPECT_FALSE(profile().addMoney(20, IGameHandler::ACTION_REWARD, 0));
    EXPECT_EQ(events.take(), (std::vector<std::string>{"3 1 i:20"}));
    EXPECT_EQ(profile().getMoney(), held);
    level.answer = true;
    EXPECT_TRUE(profile().addMoney(-30, IGameHandler::ACTION_BUILDING_BOUGHT, 111));
    EXPECT_EQ(profile().getMoney(), held - 30);
    // Three questions in order: the refused building, the refused reward as kind 6 with target 0,
    // and the building again once the answer is yes. The payment made before the tutorial ran is
    // absent.
    EXPECT_EQ(level.asked, (std::vector<std::string>{"1 111", "6 0", "1 111"}));
}

TEST_F(SceneGamePlayListenerTest, CountsBasketsResultsAndAchievementsReachTheTriggersAndTheHud) {
    SceneGamePlay& level = makeLevel();
    ASSERT_TRUE(profile().addItem(301));
    ASSERT_TRUE(profile().addCargoUnit(grv::ProfileManager::kCar, 301));
    // Adding the item fires the count event of type 1, and loading it into the car fires the
    // basket event of type 9. Loading brings no second count event.
    EXPECT_EQ(events.take(), (std::vector<std::string>{"1 301 i:1", "9 301 i:1"}));

    // The result's number reaches only the HUD; the event fired for it has 0 as both id and value.
    level.onLevelResult(12);
    EXPECT_EQ(events.take(), (std::vector<std::string>{"16 0 i:0"}));
    EXPECT_EQ(level.gameMenu->takeCalls(),
              (std::vector<std::string>{"addResultCollectionItem(12)"}));

    // Goes through the profile, so it also proves that the profile passes the award on to the
    // level. The number becomes the end of the notice's name: 4 gives notify_achieve_4.
    profile().awardAchievement(4);
    EXPECT_EQ(level.achievementsAwarded, 1);
    EXPECT_EQ(level.gameMenu->countCalls("addAchievementResult"), 1);
    EXPECT_EQ(scenetest::queuedNotices(*level.gameMenu),
              (std::vector<std::string>{"notify_achieve_4"}));
}

TEST_F(SceneGamePlayListenerTest, OnlyAnAnimalsUnlockRefreshesTheBuyButtons) {
    SceneGamePlay& level = makeLevel();
    profile().unlockEntity(3);
    EXPECT_EQ(level.gameMenu->takeCalls(), (std::vector<std::string>{"updateBuyButtons()"}));
    // These go straight to the level's handler, so what the profile holds or has already unlocked
    // cannot affect the outcome.
    for (std::int32_t uid : {0, 100, 111, 201, 301, 600})
        level.onEntityUnlocked(uid);
    EXPECT_TRUE(level.gameMenu->takeCalls().empty());
    // Nothing has been taken from the record since the setup, so this covers the animal's unlock
    // as well as the others.
    EXPECT_TRUE(events.take().empty());
}

TEST_F(SceneGamePlayListenerTest, ASpawnPutsACreatureOrAFallingItemOnTheField) {
    SceneGamePlay& level = makeLevel();
    // The sizes are compared with what the loaded level already holds, so the test does not depend
    // on an empty field.
    const std::size_t creatures = level.creatures.size();
    const std::size_t items = level.items.size();
    level.spawnEntity(grv::CREATURE_COW);
    ASSERT_EQ(level.creatures.size(), creatures + 1);
    EXPECT_EQ(level.creatures.back()->kind, grv::CREATURE_COW);
    EXPECT_EQ(level.creatures.back()->getScene(), &level) << "joined the level through addCreature";

    level.spawnEntity(302);
    ASSERT_EQ(level.items.size(), items + 1);
    const grv::Item& egg = *level.items.back();
    EXPECT_EQ(egg.uid, 302);
    const ruvo::Vector3f at = egg.getPosition();
    EXPECT_EQ(egg.getState(), grv::ITEM_FALLING);
    EXPECT_FLOAT_EQ(at.z, grv::Item::kDropHeight) << "falls from above the field";
    const ruvo::Rect bounds = level.getFieldBounds();
    // Taking the smaller and the larger edge keeps the check right whichever way the rectangle's
    // axes run.
    EXPECT_TRUE(at.x >= std::min(bounds.left, bounds.right) &&
                at.x <= std::max(bounds.left, bounds.right));
    EXPECT_TRUE(at.y >= std::min(bounds.bottom, bounds.top) &&
                at.y <= std::max(bounds.bottom, bounds.top));
    // The value is the number of items on the field after the spawn, not the number spawned. Only
    // the last event is compared, as the creature spawned earlier may have left its own.
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_SPAWN).back(),
              "2 302 i:" + std::to_string(level.items.size()));

    // Buildings, transports and uids of no category bring nothing.
    events.take();
    for (std::int32_t uid : {0, 101, 201, 518, -3})
        level.spawnEntity(uid);
    EXPECT_EQ(level.creatures.size(), creatures + 1);
    EXPECT_EQ(level.items.size(), items + 1);
    EXPECT_TRUE(events.take().empty());
}

TEST_F(SceneGamePlayListenerTest, ARemovalTakesTheNewestLivingCreatureOfTheKindButNoBear) {
    SceneGamePlay& level = makeLevel();
    // The list is emptied so that the indexes below are known: sheep at 0, 2 and 3, cows at 1 and
    // 5, the bear at 4.
    level.creatures.clear();
    for (std::int32_t kind : {grv::CREATURE_SHEEP, grv::CREATURE_COW, grv::CREATURE_SHEEP,
                              grv::CREATURE_SHEEP, grv::CREATURE_BEAR, grv::CREATURE_COW})
        level.addCreature(std::make_unique<grv::Creature>(kind));
    level.creatures[3]->markRemoved(); // the newest sheep is already dying

    // The search runs from the newest back. Index 3 is passed over because it is already marked,
    // so index 2 goes now and index 0 on the next call. Creatures are marked and not erased, which
    // keeps the indexes valid.
    level.removeEntity(grv::CREATURE_SHEEP);
    EXPECT_TRUE(level.creatures[2]->isRemoved());
    EXPECT_FALSE(level.creatures[0]->isRemoved());
    level.removeEntity(grv::CREATURE_SHEEP);
    EXPECT_TRUE(level.creatures[0]->isRemoved());
    level.removeEntity(grv::CREATURE_SHEEP); // none left: nothing
    EXPECT_EQ(livingOfKind(level, grv::CREATURE_COW), 2);

    level.removeEntity(grv::CREATURE_BEAR);
    EXPECT_FALSE(level.creatures[4]->isRemoved()) << "a raiding bear stays";
    for (std::int32_t uid : {0, 101, 201, 600})
        level.removeEntity(uid);
    EXPECT_EQ(livingOfKind(level, grv::CREATURE_COW), 2);
    EXPECT_EQ(livingOfKind(level, grv::CREATURE_BEAR), 1);
}

// The car selling a captured bear takes it from the storage; the bear on the field stays.
TEST_F(SceneGamePlayListenerTest, SellingAStoredBearLeavesTheFieldsBearAlone) {
    SceneGamePlay& level = makeLevel();
    level.addCreature(std::make_unique<grv::Creature>(grv::CREATURE_BEAR));
    grv::Creature& raider = *level.creatures.back();
    ASSERT_TRUE(profile().addItem(grv::kBearUid));
    ASSERT_TRUE(profile().addCargoUnit(grv::ProfileManager::kCar, grv::kBearUid));
    ASSERT_TRUE(profile().dispatchTransport(grv::ProfileManager::kCar));
    // The stored count is down to 0 once the car has been sent off, while the creature of the same
    // kind on the field keeps its place.
    EXPECT_EQ(profile().getItemCount(grv::kBearUid), 0);
    EXPECT_FALSE(raider.isRemoved());
}

TEST_F(SceneGamePlayListenerTest, ARemovalConsumesTheFirstItemOfTheUid) {
    SceneGamePlay& level = makeLevel();
    level.items.clear();
    for (std::int32_t uid : {301, 302, 301})
        level.addItemToField(grv::Item::create(uid));
    // Items are searched from the oldest, the opposite of creatures: of the two 301s at indexes 0
    // and 2, the one at 0 goes. It stays in the list as taken, with being eaten as the reason.
    level.removeEntity(301);
    EXPECT_EQ(level.items[0]->getState(), grv::ITEM_TAKEN);
    EXPECT_EQ(level.items[0]->getRemovalReason(), grv::ITEM_REMOVAL_EATEN);
    EXPECT_NE(level.items[1]->getState(), grv::ITEM_TAKEN);
    EXPECT_NE(level.items[2]->getState(), grv::ITEM_TAKEN);
    level.removeEntity(303); // none of it
    EXPECT_NE(level.items[1]->getState(), grv::ITEM_TAKEN);
}

// The plane's cargo comes onto the field between its arrival and its return.
TEST_F(SceneGamePlayListenerTest, ThePlaneBringingThreeSheepSpawnsThemBetweenArrivalAndReturn) {
    SceneGamePlay& level = makeLevel();
    ASSERT_TRUE(profile().addMoney(5000, IGameHandler::ACTION_REWARD, 0));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(profile().addCargoUnit(grv::ProfileManager::kPlane, grv::CREATURE_SHEEP));
    ASSERT_TRUE(profile().dispatchTransport(grv::ProfileManager::kPlane));
    // Counted after the dispatch and before the clock moves, so the difference at the end is what
    // the trip brought.
    const int sheep = livingOfKind(level, grv::CREATURE_SHEEP);
    events.take();

    // Moves game time far enough for the trip to be over. The single update that follows then runs
    // the arrival, the unloading and the return, so one record holds them all in order.
    gameClock().time += 60000;
    EXPECT_GE(profile().updateTransport(grv::ProfileManager::kPlane), 1.0f);
    const std::vector<std::string> lines = events.take();
    const int arrived = indexOf(lines, "8 9 i:0");
    const int returned = indexOf(lines, "8 6 i:0");
    ASSERT_GE(arrived, 0);
    ASSERT_GT(returned, arrived);
    int spawned = 0;
    // Looks for count events of uid 7, the sheep, by the start of the line, since the value after
    // it changes with each one. Each must lie strictly between the arrival and the return.
    for (int i = 0; i < int(lines.size()); ++i)
        if (lines[std::size_t(i)].rfind("1 7 ", 0) == 0) {
            EXPECT_TRUE(i > arrived && i < returned) << lines[std::size_t(i)];
            ++spawned;
        }
    EXPECT_GE(spawned, 3);
    EXPECT_EQ(livingOfKind(level, grv::CREATURE_SHEEP), sheep + 3);
    EXPECT_TRUE(profile().getCargo(grv::ProfileManager::kPlane).empty());
    // Index 1 is the plane and index 0 the car. The state is 3 before any trip, 0 after a
    // departure and 2 after a return.
    EXPECT_EQ(level.tripState[1], 2);
}

TEST_F(SceneGamePlayListenerTest, ADepartureStartsThePathTheStripAndTheSound) {
    SceneGamePlay& level = makeLevel();
    ASSERT_NE(level.carModel, nullptr);
    ASSERT_NE(level.planeModel, nullptr);
    ASSERT_NE(level.sounds.getSound("truck"), nullptr);
    // Both times start away from zero, so the car's reset to 0 shows and the plane's 3 proves that
    // its strip was left alone.
    level.stripTimes = {2.0f, 3.0f};

    level.onTransportDeparted(grv::ProfileManager::kCar);
    EXPECT_EQ(level.tripState[0], 0);
    EXPECT_TRUE(level.dealDone);
    EXPECT_TRUE(level.stripShown[0]);
    EXPECT_FALSE(level.stripShown[1]);
    // The tags are compared as pointers: the level must hold the very tag of its strip model and
    // of its start path, not an equal copy.
    EXPECT_EQ(level.stripTags[0], level.transportCar->getTag("tag_car"));
    EXPECT_EQ(level.vehicleTags[0], level.transportStart[0]->getTag("tag_car"));
    EXPECT_TRUE(level.transportStart[0]->playing);
    EXPECT_EQ(level.transportCar->currentAnimation->getAnimationName(), "transport");
    EXPECT_TRUE(level.transportCar->playing);
    EXPECT_FLOAT_EQ(level.stripTimes[0], 0.0f);
    EXPECT_FLOAT_EQ(level.stripTimes[1], 3.0f);
    EXPECT_EQ(level.gameMenu->takeCalls(), (std::vector<std::string>{"setTransportPath(1)"}));
    EXPECT_EQ(sound().take().size(), 1u) << "the truck";

    // Cleared so that the plane's departure has to set it again by itself.
    level.dealDone = false;
    level.sounds.sounds.erase("plane"); // a missing sound plays nothing
    level.onTransportDeparted(grv::ProfileManager::kPlane);
    EXPECT_EQ(level.tripState[1], 0);
    EXPECT_TRUE(level.dealDone);
    EXPECT_EQ(level.stripTags[1], level.transportPlane->getTag("tag_plane"));
    EXPECT_EQ(level.vehicleTags[1], level.transportStart[1]->getTag("tag_plane"));
    // The plane is turned by minus a quarter turn about the z axis. The comparison allows for
    // rounding in the quaternion.
    EXPECT_TRUE(ruvo::Quaternionf::nearlyEquals(
        level.planeHeading, quaternionFromEuler(0.0f, 0.0f, -std::numbers::pi_v<float> / 2.0f)));
    EXPECT_TRUE(level.gameMenu->takeCalls().empty()) << "the HUD's path is the car's";
    EXPECT_TRUE(sound().take().empty());
    // Covers both departures: neither fires an event, unlike the return and the arrivals below.
    EXPECT_TRUE(events.take().empty());

    // The return: the finish path, the strip, and the event.
    level.onTransportReturned(grv::ProfileManager::kCar);
    EXPECT_EQ(level.tripState[0], 2);
    EXPECT_TRUE(level.transportFinish[0]->playing);
    // The HUD gets 1 when the car leaves and -1 when it comes back.
    EXPECT_EQ(level.gameMenu->takeCalls(), (std::vector<std::string>{"setTransportPath(-1)"}));
    EXPECT_EQ(events.take(), (std::vector<std::string>{"8 6 i:0"}));
    level.onTransportArrived(grv::ProfileManager::kCar);
    level.onTransportArrived(grv::ProfileManager::kPlane);
    EXPECT_EQ(events.take(), (std::vector<std::string>{"8 8 i:0", "8 9 i:0"}));
}

TEST_F(SceneGamePlayListenerTest, AnyOtherTransportNumberDoesNothing) {
    SceneGamePlay& level = makeLevel();
    // The car is 1 and the plane 2, so these are the numbers just outside the range and a negative
    // one. The level's arrays have two entries, and such a number must not be used to index them.
    for (std::int32_t t : {0, 3, -1}) {
        level.onTransportDeparted(t);
        level.onTransportReturned(t);
        level.onTransportArrived(t);
    }
    // The whole arrays are compared with their values from before any trip, so a write to either
    // entry would show.
    EXPECT_EQ(level.tripState, (std::array<std::int32_t, 2>{3, 3}));
    EXPECT_EQ(level.stripShown, (std::array<bool, 2>{false, false}));
    EXPECT_FALSE(level.dealDone);
    EXPECT_TRUE(events.take().empty());
    EXPECT_TRUE(level.gameMenu->takeCalls().empty());
    EXPECT_TRUE(sound().take().empty());
}

} // namespace
