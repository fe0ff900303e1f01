// The achievement checker on real game triggers, a profile of its own and a recording level:
// every achievement awarded by its events and missed by a near miss, the per-level counters,
// registration, awarding and the bounds of the counters.
#include "profile/achieve.h"

#include "profile/farm_kinds.h"

#include "gameplay/game_triggers.h"
#include "lua/lua_value.h"
#include "profile/profile_buffer.h"
#include "profile/profile_manager.h"
#include "profile_manager_fixture.h"
#include "recording_listener.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

using grv::Achieve;
using grv::GameTriggers;
using grv::LevelRecord;
using grv::ProfileManager;
using profiletest::RecordingListener;

// One call to GameTriggers::fire kept as data. fire() below passes the three members on in this
// order.
struct Event {
    std::int32_t type;
    std::int32_t param;
    ruvo::Variable value;
};

// Wraps a plain integer in a Variable, so the tables can be written in numbers. Events that carry
// no value get 0.
Event ev(std::int32_t type, std::int32_t param, std::int32_t value = 0) {
    return {type, param, ruvo::Variable(value)};
}

// Lids 1 to 8, lid = index + 1.
const char* const kEightLevels = R"(<levels>
  <level lid="1" name="l1"/><level lid="2" name="l2"/><level lid="3" name="l3"/>
  <level lid="4" name="l4"/><level lid="5" name="l5"/><level lid="6" name="l6"/>
  <level lid="7" name="l7"/><level lid="8" name="l8"/></levels>)";

using grv::TRIGGER_EVENT_ANIMAL_BOUGHT;
using grv::TRIGGER_EVENT_BUILDING_BOUGHT;
using grv::TRIGGER_EVENT_COMBO;
using grv::TRIGGER_EVENT_COUNT;
using grv::TRIGGER_EVENT_ITEM_LOST;
using grv::TRIGGER_EVENT_LEVEL;
using grv::TRIGGER_EVENT_LEVEL_RESULT;
using grv::TRIGGER_EVENT_MOLE;
using grv::TRIGGER_EVENT_MONEY;
using grv::TRIGGER_EVENT_NO_GRASS;
using grv::TRIGGER_EVENT_STORED;
using grv::TRIGGER_EVENT_TARGET_SHOT;
using grv::TRIGGER_EVENT_TRANSPORT;
using grv::TRIGGER_EVENT_TRANSPORT_UPGRADED;
using grv::TRIGGER_EVENT_WORKSHOP;

// Gives times equal events. The count is cast to an unsigned size, so it must not be negative.
std::vector<Event> repeat(const Event& e, int times) {
    return std::vector<Event>(std::size_t(times), e);
}

// The helpers are public: the table's set-up functions use them.
class AchieveTest : public profiletest::ProfileManagerTest {
public:
    // The level list is written before make() builds the manager, so that lids 1 to 8 can be found
    // later by goldOnLids() and by name.
    void SetUp() override {
        ProfileManagerTest::SetUp();
        testsupport::writeFile("store/levels.xml", kEightLevels);
        pm = &make();
        pm->setStorageLevel(4);
    }

    // A level in which only the achievements listed are still to be earned.
    void startLevel(const std::vector<std::int32_t>& unearned) {
        // Detached so that the awards made here set flags without being recorded. Flags are only
        // added, never cleared: a test that wants an earned achievement open again must call
        // resetGameProgress() first.
        pm->setListener(nullptr);
        for (std::int32_t n = 0; n < ProfileManager::kAchievementCount; ++n)
            if (std::find(unearned.begin(), unearned.end(), n) == unearned.end())
                pm->awardAchievement(n);
        newLevel();
    }
    // Replaces the trigger table and the checker but keeps the profile, so earned flags and
    // statistics carry over while the checker's own counters start afresh. Registration looks at
    // the earned flags at this moment, so anything awarded later shows in the table only after
    // another registration.
    void newLevel() {
        triggers = std::make_unique<GameTriggers>();
        achieve = std::make_unique<Achieve>(*triggers, *pm);
        achieve->registerAchievementTriggers();
        pm->setListener(&listener);
        // Throws away whatever has been recorded so far, so the level starts with an empty record.
        listener.take();
    }
    // The achievements the level was told of, in order.
    std::vector<std::int32_t> fire(const std::vector<Event>& events) {
        // Set-up code runs between startLevel() and here and may have been recorded. Dropping it
        // leaves only what these events cause.
        listener.take();
        for (const Event& e : events)
            triggers->fire(e.type, e.param, e.value);
        // rfind with position 0 is a prefix test, and 12 is the length of "achievement " with its
        // space, so "achievement 23" gives 23. Other calls to the listener are skipped.
        std::vector<std::int32_t> told;
        for (const std::string& call : listener.take())
            if (call.rfind("achievement ", 0) == 0)
                told.push_back(std::stoi(call.substr(12)));
        // The result is ascending by number, not by time of award, so expected lists must be
        // ascending too, as in {3, 23}. Duplicates stay in, so an achievement told twice makes the
        // comparison fail.
        std::sort(told.begin(), told.end());
        return told;
    }
    // Sets a count directly, without firing a trigger event. The second half of the assertion
    // accepts a refusal when the count is already right, as may happen when sendCar() asks for 0
    // bears. The listener is attached on return whatever it was before.
    void hold(std::int32_t uid, std::int32_t count) {
        pm->setListener(nullptr);
        ASSERT_TRUE(pm->setItemCountPaid(uid, count) || pm->getItemCount(uid) == count) << uid;
        pm->setListener(&listener);
    }
    // A full storage: room 100 taken by one good.
    void fillStorage() {
        // The storage stays at level 1 afterwards, so code that reuses the profile has to raise it
        // again, as the table loop does.
        pm->setStorageLevel(1);
        hold(301, 100);
        ASSERT_EQ(pm->getFreeStorage(), 0);
    }
    // Every slot achievement 15 looks at carries a top-level building, but belowTop (if any)
    // one at level 3.
    void buildHighTech(std::int32_t belowTop = 0) {
        // A building's uid is 100 + 5 * slot + level. Slot 3 at level 4 is 100 + 15 + 4 = 119, and
        // slot 10 as belowTop is 100 + 50 + 3 = 153. The default 0 matches no slot, so all are at
        // the top.
        for (std::int32_t slot : {1, 2, 3, 4, 5, 6, 10, 11})
            pm->setSlotUid(slot, 100 + 5 * slot + (slot == belowTop ? 3 : 4));
    }
    // Both ends are included and must be lids from the level list, since the result of the lookup
    // is used unchecked. The flags are or-ed in, which keeps the others.
    void goldOnLids(std::int32_t first, std::int32_t last) {
        for (std::int32_t lid = first; lid <= last; ++lid)
            pm->findLevelByLid(lid)->flags |= LevelRecord::FLAG_GOLD | LevelRecord::FLAG_DONE;
    }
    // Every collection item at count.
    void collectEverything(std::uint8_t count) {
        // Changes the collection by way of the saved form: write the payload, patch the bytes,
        // read it back. The offset holds for an unnamed profile only, and it must follow any
        // change to the payload's layout.
        grv::ProfileBuffer buffer;
        pm->writePayload(buffer);
        std::vector<std::uint8_t> bytes(buffer.getData(), buffer.getData() + buffer.getPosition());
        // The payload of an unnamed profile: the collection block follows these items.
        const std::size_t items = 2 + 4 + 4 + 1 + 1 + 4 + 28 + 12 + 12 + 4 + 4 + 4 + 1 + 4;
        // The items add up to 85, so the patch ends at offset 171. A shorter payload stops the
        // helper here, before anything is overwritten.
        ASSERT_GE(bytes.size(), items + 86);
        // The block's first byte, at offset 85, is left as it is. The 85 bytes after it, offsets
        // 86 to 170, all get count.
        std::fill(bytes.begin() + std::ptrdiff_t(items) + 1,
                  bytes.begin() + std::ptrdiff_t(items) + 86, count);
        grv::ProfileBuffer in;
        in.write(bytes.data(), std::int32_t(bytes.size()));
        // Writing leaves the position at the end, so it has to go back to the start before the
        // payload is read.
        in.rewind();
        pm->readPayload(in);
    }
    // The car at level 1 (capacity 40) loaded with units of a size-2 good, then sent.
    void sendCar(std::int32_t units, std::int32_t bears = 0) {
        // At size 2, 20 units fill the capacity of 40, 19 leave two places empty and 10 fill half.
        // The goods and bears are put in stock first and then loaded one at a time. Only the
        // dispatch is asserted, not each loading step.
        pm->setTransportLevel(1, 1);
        hold(302, units);
        hold(grv::kBearUid, bears);
        for (int i = 0; i < bears; ++i)
            pm->addCargoUnit(1, grv::kBearUid);
        for (int i = 0; i < units; ++i)
            pm->addCargoUnit(1, 302);
        ASSERT_TRUE(pm->dispatchTransport(1));
    }

    // Set in SetUp() from the reference make() returns. The test does not own it.
    ProfileManager* pm = nullptr;
    RecordingListener listener;
    // Declared before achieve, which is built with a reference to it. Members are destroyed in
    // reverse order, so the checker goes first.
    std::unique_ptr<GameTriggers> triggers;
    std::unique_ptr<Achieve> achieve;
};

// One case of the table: which achievements are open, how the profile is prepared, what is fired
// and what must be told.
struct Row {
    const char* what;
    std::vector<std::int32_t> unearned;
    // May be null when the fresh level needs no preparation. It gets the fixture as an argument
    // because the rows are built before any of them runs.
    std::function<void(AchieveTest&)> setup;
    std::vector<Event> events;
    // Ascending, as fire() returns it, and empty for a near miss. Numbers listed here also count
    // as covered at the end of the test.
    std::vector<std::int32_t> told;
};

class AchieveTableTest : public AchieveTest {
protected:
    // The set-up comes after startLevel(), so it works on a level whose triggers are already
    // registered, and fire() then drops anything it had recorded.
    void run(const Row& row) {
        startLevel(row.unearned);
        if (row.setup)
            row.setup(*this);
        EXPECT_EQ(fire(row.events), row.told) << row.what;
    }
};

TEST_F(AchieveTableTest, EveryAchievementAndANearMiss) {
    using T = AchieveTest;
    // Level 5 completed. With parameter 2 a level event carries the level number, with parameter 3
    // the time played in milliseconds, so 3600000 is one hour.
    const Event goals = ev(TRIGGER_EVENT_LEVEL, 2, 5);
    // Sets one lifetime statistic directly, so that a long-running total is an event or two from
    // its limit. The returned function captures by value because it is called after this one has
    // returned.
    const auto statistic = [](std::int32_t entry, std::int32_t value) {
        return [=](T& t) { t.pm->getStatistics()[entry] = value; };
    };
    // Most pairs differ in one detail, so a miss shows which condition counts. For achievement 0,
    // entry 3 starts at 98 and each event for a special good adds one, whatever its value: 308 and
    // 322 make 100. With 309 in place of 322 the total stays at 99, although five units of 308
    // were reported.
    const std::vector<Row> rows = {
        {"0 airborne", {0}, statistic(3, 98), {ev(1, 308, 5), ev(1, 322, 1)}, {0}},
        {"0 miss: 309 is no special good",
         {0},
         statistic(3, 98),
         {ev(1, 308, 5), ev(1, 309, 1)},
         {}},
        {"1 all in", {1}, nullptr, {goals}, {1}},
        {"1 miss: a coin left", {1}, [](T& t) { t.pm->luaSetMoneyCount({1}); }, {goals}, {}},
        {"2 banker", {2}, nullptr, {ev(TRIGGER_EVENT_MONEY, 10000)}, {2}},
        {"2 miss", {2}, nullptr, {ev(TRIGGER_EVENT_MONEY, 9999)}, {}},
        {"3 and 23: level 90 clean", {3, 23}, nullptr, {ev(TRIGGER_EVENT_LEVEL, 2, 90)}, {3, 23}},
        {"3 miss: a product spoiled",
         {3, 23},
         nullptr,
         {ev(TRIGGER_EVENT_ITEM_LOST, 0), ev(TRIGGER_EVENT_LEVEL, 2, 90)},
         {23}},
        {"3 miss: a mole carried one off",
         {3},
         nullptr,
         {ev(TRIGGER_EVENT_ITEM_LOST, 1), ev(TRIGGER_EVENT_LEVEL, 2, 90)},
         {}},
        {"4 cat maniac", {4}, nullptr, {goals}, {4}},
        {"4 miss: a product stored by a click",
         {4},
         nullptr,
         {ev(TRIGGER_EVENT_STORED, 0), goals},
         {}},
        {"5 the tenth chicken",
         {5},
         nullptr,
         repeat(ev(TRIGGER_EVENT_ANIMAL_BOUGHT, 1, 1), 10),
         {5}},
        {"5 miss: nine chickens and nine cows",
         {5},
         nullptr,
         [] {
             // Eighteen animals are bought, yet no kind reaches ten, which shows that kinds are
             // counted apart.
             std::vector<Event> e = repeat(ev(TRIGGER_EVENT_ANIMAL_BOUGHT, 1, 1), 9);
             for (int i = 0; i < 9; ++i)
                 e.push_back(ev(TRIGGER_EVENT_ANIMAL_BOUGHT, 2, 1));
             return e;
         }(),
         {}},
        {"5 the tenth sheep", {5}, nullptr, repeat(ev(TRIGGER_EVENT_ANIMAL_BOUGHT, 7, 1), 10), {5}},
        {"6 entrepreneur", {6}, nullptr, {ev(TRIGGER_EVENT_LEVEL, 2, 81)}, {6}},
        {"6 miss", {6}, nullptr, {ev(TRIGGER_EVENT_LEVEL, 2, 80)}, {}},
        {"19 one hour", {7, 19}, nullptr, {ev(TRIGGER_EVENT_LEVEL, 3, 3600000)}, {19}},
        {"19 miss", {7, 19}, nullptr, {ev(TRIGGER_EVENT_LEVEL, 3, 3599999)}, {}},
        {"7 twelve hours",
         {7},
         statistic(2, 43200000 - 1000),
         {ev(TRIGGER_EVENT_LEVEL, 3, 1000)},
         {7}},
        {"7 miss", {7}, statistic(2, 43200000 - 1001), {ev(TRIGGER_EVENT_LEVEL, 3, 1000)}, {}},
        {"8 the thirtieth full storage",
         {8},
         [](T& t) {
             // One report of a full storage takes entry 22 from 29 to the thirty that are needed.
             t.pm->getStatistics()[22] = 29;
             t.fillStorage();
         },
         {ev(1, 301, 100)},
         {8}},
        {"8 miss: full twice without room between",
         {8},
         [](T& t) {
             // Three reports arrive while the storage stays full and count once, giving 29.
             // Counted singly they would give 31 and award the achievement.
             t.pm->getStatistics()[22] = 28;
             t.fillStorage();
         },
         {ev(1, 301, 100), ev(1, 302, 1), ev(1, 325, 1)},
         {}},
        {"9 fields of gold", {9}, [](T& t) { t.goldOnLids(1, 8); }, {goals}, {9}},
        {"9 miss: lid 8 not gold", {9}, [](T& t) { t.goldOnLids(1, 7); }, {goals}, {}},
        {"10 golden child",
         {10},
         [](T& t) { t.goldOnLids(1, 7); },
         {ev(TRIGGER_EVENT_LEVEL, 2, 3)},
         {10}},
        {"10 miss: lid 7 not gold",
         {10},
         [](T& t) { t.goldOnLids(1, 6); },
         {ev(TRIGGER_EVENT_LEVEL, 2, 3)},
         {}},
        {"10 miss: level 8 completed",
         {10},
         [](T& t) { t.goldOnLids(1, 7); },
         {ev(TRIGGER_EVENT_LEVEL, 2, 8)},
         {}},
        {"11 golden pot",
         {11},
         nullptr,
         {ev(TRIGGER_EVENT_COMBO, 1, 300), ev(TRIGGER_EVENT_COMBO, 1, 200)},
         {11}},
        {"11 miss: points are no money",
         {11},
         nullptr,
         {ev(TRIGGER_EVENT_COMBO, 1, 300), ev(TRIGGER_EVENT_COMBO, 0, 500)},
         {}},
        {"12 hard choices", {12}, nullptr, {ev(TRIGGER_EVENT_BUILDING_BOUGHT, 1, 121)}, {12}},
        {"12 miss", {12}, nullptr, {ev(TRIGGER_EVENT_BUILDING_BOUGHT, 0, 121)}, {}},
        {"13 hectically busy",
         {13},
         [](T& t) { t.hold(6, 1); },
         {ev(TRIGGER_EVENT_ITEM_LOST, 1)},
         {13}},
        {"13 miss: no cat, then a full storage",
         {13},
         [](T& t) { t.fillStorage(); },
         {ev(TRIGGER_EVENT_ITEM_LOST, 0), ev(TRIGGER_EVENT_ITEM_LOST, 1)},
         {}},
        {"13 miss: a cat held, but the storage full",
         {13},
         [](T& t) {
             // With a cat and room the loss awards 13, as two rows above. Here only the room is
             // missing, so the cat alone is not enough.
             t.hold(6, 1);
             t.fillStorage();
         },
         {ev(TRIGGER_EVENT_ITEM_LOST, 0), ev(TRIGGER_EVENT_ITEM_LOST, 1)},
         {}},
        {"14 here we go again",
         {14},
         [](T& t) {
             // The current level has to be set before its play count can be changed. The count is
             // taken from this level, l2, and not from the level number 5 in the event.
             t.pm->setCurrentLevelByName("l2");
             t.pm->getCurrentLevel()->playCount = 5;
         },
         {goals},
         {14}},
        {"14 miss: the sixth play",
         {14},
         [](T& t) {
             t.pm->setCurrentLevelByName("l2");
             t.pm->getCurrentLevel()->playCount = 6;
         },
         {goals},
         {}},
        {"15 hi-tech",
         {15},
         [](T& t) {
             t.buildHighTech();
             t.pm->setTransportLevel(1, 4);
         },
         {ev(TRIGGER_EVENT_TRANSPORT_UPGRADED, 0)},
         {15}},
        {"15 miss: slot 10 at level 3",
         {15},
         [](T& t) { t.buildHighTech(10); },
         {ev(TRIGGER_EVENT_BUILDING_BOUGHT, 0, 114), ev(TRIGGER_EVENT_TRANSPORT_UPGRADED, 0)},
         {}},
        {"15 miss: slot 11 at level 3",
         {15},
         [](T& t) { t.buildHighTech(11); },
         {ev(TRIGGER_EVENT_BUILDING_BOUGHT, 0, 114), ev(TRIGGER_EVENT_TRANSPORT_UPGRADED, 0)},
         {}},
        {"15 miss: the plane at level 3",
         {15},
         [](T& t) {
             t.buildHighTech();
             t.pm->setTransportLevel(2, 3);
         },
         {ev(TRIGGER_EVENT_TRANSPORT_UPGRADED, 0)},
         {}},
        {"16 human's best friends",
         {16},
         [](T& t) {
             // Three of each are enough. The row below has two of uid 6 and misses.
             t.hold(3, 3);
             t.hold(6, 3);
         },
         {ev(1, 6, 3)},
         {16}},
        {"16 miss: two cats",
         {16},
         [](T& t) {
             t.hold(3, 3);
             t.hold(6, 2);
         },
         {ev(1, 3, 3), ev(1, 6, 2)},
         {}},
        {"17 industrious", {17}, nullptr, repeat(ev(TRIGGER_EVENT_WORKSHOP, 114, 4), 5), {17}},
        {"17 miss", {17}, nullptr, repeat(ev(TRIGGER_EVENT_WORKSHOP, 114, 4), 4), {}},
        {"18 iron curtain",
         {18},
         [](T& t) {
             // The items have to come in through addItem, because gains are what counts. The miss
             // below holds nine set directly and earns nothing.
             for (int i = 0; i < 5; ++i)
                 t.pm->addItem(3);
         },
         {ev(1, 3, 5)},
         {18}},
        {"18 miss: held, not gained", {18}, [](T& t) { t.hold(3, 9); }, {ev(1, 3, 9)}, {}},
        {"20 light finish", {20}, [](T& t) { t.hold(grv::kBearUid, 2); }, {goals}, {20}},
        {"20 miss: a sheep", {20}, [](T& t) { t.hold(7, 1); }, {goals}, {}},
        {"21 livestock life",
         {21},
         [](T& t) {
             // Five of each of these six uids are needed. One event for uid 3 is enough to award
             // it, so the other counts are read from the profile.
             for (std::int32_t uid : {1, 2, 3, 4, 6, 7})
                 t.hold(uid, 5);
         },
         {ev(1, 3, 5)},
         {21}},
        {"21 miss: four pigs",
         {21},
         [](T& t) {
             // Only uid 4 is short, at four. Events for both 3 and 4 are fired, so neither a
             // complete kind nor the short one may award.
             for (std::int32_t uid : {1, 2, 3, 4, 6, 7})
                 t.hold(uid, uid == 4 ? 4 : 5);
         },
         {ev(1, 3, 5), ev(1, 4, 4)},
         {}},
        {"22 mass collector",
         {22},
         [](T& t) { t.collectEverything(1); },
         {ev(TRIGGER_EVENT_LEVEL_RESULT, 0)},
         {22}},
        {"22 miss",
         {22},
         [](T& t) { t.collectEverything(0); },
         {ev(TRIGGER_EVENT_LEVEL_RESULT, 0), ev(TRIGGER_EVENT_LEVEL_RESULT, 0)},
         {}},
        {"23 master farmer", {23}, nullptr, {ev(TRIGGER_EVENT_LEVEL, 2, 90)}, {23}},
        {"23 miss", {23}, nullptr, {ev(TRIGGER_EVENT_LEVEL, 2, 89)}, {}},
        {"24 no gas wasted",
         {24},
         [](T& t) { t.sendCar(20); },
         {ev(TRIGGER_EVENT_TRANSPORT, 8), goals},
         {24}},
        {"24 miss: the car came back part empty",
         {24},
         [](T& t) { t.sendCar(19); },
         {ev(TRIGGER_EVENT_TRANSPORT, 8), goals},
         {}},
        {"24 miss: the car never left",
         {24},
         [](T& t) { t.pm->setTransportLevel(1, 1); },
         {goals},
         {}},
        {"25 Noah's ark",
         {25},
         [](T& t) {
             for (std::int32_t uid : {1, 2, 3, 4, 6, 7})
                 t.hold(uid, 1);
         },
         {ev(1, 7, 1)},
         {25}},
        {"25 miss: no sheep",
         {25},
         [](T& t) {
             for (std::int32_t uid : {1, 2, 3, 4, 6})
                 t.hold(uid, 1);
         },
         {ev(1, 6, 1)},
         {}},
        {"26 overproduction",
         {26},
         [](T& t) { t.fillStorage(); },
         repeat(ev(TRIGGER_EVENT_ITEM_LOST, 0), 30),
         {26}},
        {"26 miss: 29 losses while full",
         {26},
         [](T& t) { t.fillStorage(); },
         repeat(ev(TRIGGER_EVENT_ITEM_LOST, 1), 29),
         {}},
        {"26 miss: room in the storage",
         {26},
         nullptr,
         repeat(ev(TRIGGER_EVENT_ITEM_LOST, 1), 30),
         {}},
        {"27 serious business",
         {27},
         [](T& t) { t.sendCar(20); },
         {ev(TRIGGER_EVENT_TRANSPORT, 4)},
         {27}},
        {"27 miss", {27}, [](T& t) { t.sendCar(10); }, {ev(TRIGGER_EVENT_TRANSPORT, 4)}, {}},
        {"28 sold out", {28}, nullptr, {goals}, {28}},
        {"28 miss: one egg in the storage", {28}, [](T& t) { t.hold(301, 1); }, {goals}, {}},
        {"29 stop hammer time", {29}, statistic(1, 49), {ev(TRIGGER_EVENT_MOLE, 2)}, {29}},
        {"29 miss: a mole only hit", {29}, statistic(1, 49), {ev(TRIGGER_EVENT_MOLE, 1)}, {}},
        {"30 super shooter",
         {30},
         nullptr,
         [] {
             // These nine targets are all that is needed: 19, 20, 21 and 25 are left out and the
             // achievement is still awarded.
             std::vector<Event> e;
             for (std::int32_t p : {13, 14, 15, 16, 17, 18, 22, 23, 24})
                 e.push_back(ev(TRIGGER_EVENT_TARGET_SHOT, p));
             return e;
         }(),
         {30}},
        {"30 miss: 24 never shot",
         {30},
         nullptr,
         [] {
             // Twelve different targets are shot, more than the nine above, but 24 is not among
             // them. Which targets were shot matters, not how many.
             std::vector<Event> e;
             for (std::int32_t p : {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25})
                 e.push_back(ev(TRIGGER_EVENT_TARGET_SHOT, p));
             return e;
         }(),
         {}},
        {"31 unstoppable progress",
         {31},
         nullptr,
         {ev(TRIGGER_EVENT_BUILDING_BOUGHT, 2, 111), ev(TRIGGER_EVENT_BUILDING_BOUGHT, 0, 112),
          ev(TRIGGER_EVENT_BUILDING_BOUGHT, 0, 113), ev(TRIGGER_EVENT_BUILDING_BOUGHT, 0, 114)},
         {31}},
        {"31 miss: another family's upgrade",
         {31},
         nullptr,
         {ev(TRIGGER_EVENT_BUILDING_BOUGHT, 2, 111), ev(TRIGGER_EVENT_BUILDING_BOUGHT, 0, 112),
          ev(TRIGGER_EVENT_BUILDING_BOUGHT, 0, 113), ev(TRIGGER_EVENT_BUILDING_BOUGHT, 0, 119)},
         {}},
        {"32 well well used", {32}, nullptr, {ev(TRIGGER_EVENT_LEVEL, 2, 91)}, {32}},
        {"32 miss: an animal found no grass",
         {32},
         nullptr,
         {ev(TRIGGER_EVENT_NO_GRASS, 0), ev(TRIGGER_EVENT_LEVEL, 2, 91)},
         {}},
        {"32 miss: before level 90", {32}, nullptr, {ev(TRIGGER_EVENT_LEVEL, 2, 89)}, {}},
        {"33 zoo's best friend",
         {33},
         [](T& t) {
             // The two bears sent bring entry 0 from 13 to 15, which is enough. The row below
             // sends one and stops at 14.
             t.pm->getStatistics()[0] = 13;
             t.sendCar(10, 2);
         },
         {ev(TRIGGER_EVENT_TRANSPORT, 8)},
         {33}},
        {"33 miss: one bear short",
         {33},
         [](T& t) {
             t.pm->getStatistics()[0] = 13;
             t.sendCar(10, 1);
         },
         {ev(TRIGGER_EVENT_TRANSPORT, 8)},
         {}},
    };
    // Makes sure that a newly added achievement cannot go without an awarding row.
    std::vector<bool> covered(ProfileManager::kAchievementCount, false);
    for (const Row& row : rows) {
        // All rows share one profile, so each starts by undoing the last one: the level's state,
        // the storage level that fillStorage() lowered to 1, and the earned flags, which
        // startLevel() can only add to.
        pm->resetLevelState();
        pm->setStorageLevel(4);
        pm->resetGameProgress();
        run(row);
        for (std::int32_t n : row.told)
            covered[std::size_t(n)] = true;
    }
    for (std::int32_t n = 0; n < ProfileManager::kAchievementCount; ++n)
        EXPECT_TRUE(covered[std::size_t(n)]) << "achievement " << n << " has no awarding row";
}

TEST_F(AchieveTest, RegistrationFollowsTheEarnedFlags) {
    startLevel({});
    EXPECT_EQ(triggers->size(), 0u); // earned achievements cost nothing
    // Clears the flags, after which newLevel() registers for every achievement. The total of 91
    // has to be updated whenever a trigger is added or removed.
    pm->resetGameProgress();
    newLevel();
    EXPECT_EQ(triggers->size(), 91u);
    struct Expected {
        const char* name;
        std::int32_t type, op, param, value;
    };
    // A sample of the 91. The names are lookup keys and must be spelled exactly as registered, odd
    // spellings included.
    const Expected expected[] = {
        {"achieve_airborne_paint", 1, 5, 320, 0},        {"achieve_babyboom_sheep", 21, 5, 7, 0},
        {"achieve_babyboom_cat", 21, 5, 6, 0},           {"achieve_banker", 12, 5, 10000, 0},
        {"achieve_catcherinthesand1", 11, 0, 2, 90},     {"achieve_entrepneur", 11, 0, 2, 81},
        {"achieve_fastandfull5", 1, 5, 305, 0},          {"achieve_fastandfull6", 1, 5, 307, 0},
        {"achieve_fastandfull24", 1, 5, 325, 0},         {"achieve_goldenchild7", 11, 0, 2, 7},
        {"achieve_humansbestfriens2", 1, 3, 6, 0},       {"achieve_industrious", 20, 6, 0, 0},
        {"achieve_livestocklife4", 1, 3, 7, 0},          {"achieve_noahsark2", 1, 5, 4, 0},
        {"achieve_seriousbuisness", 8, 5, 4, 0},         {"achieve_timer", 11, 5, 3, 0},
        {"achieve_wellwellused_complete", 11, 5, 2, 90}, {"achieve_zoobestfriend", 8, 0, 8, 0},
    };
    for (const Expected& e : expected) {
        const grv::Trigger* trigger = triggers->findTrigger(e.name);
        ASSERT_NE(trigger, nullptr) << e.name;
        EXPECT_EQ(trigger->eventType, e.type) << e.name;
        EXPECT_EQ(trigger->op, e.op) << e.name;
        EXPECT_EQ(trigger->param, e.param) << e.name;
        EXPECT_EQ(trigger->value.getType(), ruvo::Variable::INT) << e.name;
        EXPECT_EQ(trigger->value.getInt(), e.value) << e.name;
        // The handler has to be the checker of the current level, not one that an earlier
        // newLevel() has replaced.
        EXPECT_EQ(trigger->handler, achieve.get()) << e.name;
    }
    // The timer trigger stays while either of its two achievements is unearned.
    for (auto [earned, timer] : {std::pair{7, true}, std::pair{19, false}}) {
        // The passes build on each other. After the first, 7 is earned and 19 still needs the
        // timer; after the second both are earned and it goes. newLevel() attaches the listener
        // again, so it is detached on each pass.
        pm->setListener(nullptr);
        pm->awardAchievement(earned);
        newLevel();
        EXPECT_EQ(triggers->findTrigger("achieve_timer") != nullptr, timer) << earned;
    }
}

TEST_F(AchieveTest, AwardsAreToldOnceAndOnlyToALevel) {
    pm->setListener(nullptr);
    pm->awardAchievement(5); // no level: the flag only
    EXPECT_TRUE(pm->isAchievementEarned(5));
    pm->setListener(&listener);
    // Already earned, so it is not told again. Of the four calls only the one for 6 reaches the
    // listener; 34 and -1 lie outside the range 0 to 33.
    pm->awardAchievement(5);
    pm->awardAchievement(6);
    pm->awardAchievement(34); // no such achievement
    pm->awardAchievement(-1);
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"achievement 6"}));
    EXPECT_FALSE(pm->isAchievementEarned(34));

    // Lids 1 to 7 at gold: completing level 3 tells once, a later one tells nothing, and the
    // triggers stay armed until the level ends.
    pm->resetGameProgress();
    startLevel({10});
    goldOnLids(1, 7);
    EXPECT_EQ(fire({ev(TRIGGER_EVENT_LEVEL, 2, 3)}), (std::vector<std::int32_t>{10}));
    // The achievement is earned by now, but its triggers are dropped only at the next
    // registration, so the event for level 5 still reaches the checker and must stay silent.
    EXPECT_NE(triggers->findTrigger("achieve_goldenchild5"), nullptr);
    EXPECT_TRUE(fire({ev(TRIGGER_EVENT_LEVEL, 2, 5)}).empty());
    newLevel();
    EXPECT_EQ(triggers->findTrigger("achieve_goldenchild5"), nullptr);
}

TEST_F(AchieveTest, LevelTimeAddsUpOverLevels) {
    startLevel({7, 19});
    // Half an hour. The second half, in another level, completes the hour for 19, so the sum lives
    // in the profile and not in the checker.
    EXPECT_TRUE(fire({ev(TRIGGER_EVENT_LEVEL, 3, 1800000)}).empty());
    newLevel();
    EXPECT_EQ(fire({ev(TRIGGER_EVENT_LEVEL, 3, 1800000)}), (std::vector<std::int32_t>{19}));
    newLevel();
    // Brings the total to one millisecond short of twelve hours. The next level adds that
    // millisecond and reaches the limit exactly.
    EXPECT_EQ(fire({ev(TRIGGER_EVENT_LEVEL, 3, 11 * 3600000 - 1)}), (std::vector<std::int32_t>{}));
    newLevel();
    EXPECT_EQ(fire({ev(TRIGGER_EVENT_LEVEL, 3, 1)}), (std::vector<std::int32_t>{7}));
    EXPECT_EQ(pm->getStatistics()[2], 12 * 3600000);
    newLevel();
    EXPECT_EQ(triggers->findTrigger("achieve_timer"), nullptr);
    // The lifetime sums saturate.
    pm->resetGameProgress();
    // Ten below the largest value, so adding 1000 would overflow. The sum must stop at the maximum
    // and not wrap round to a negative number.
    pm->getStatistics()[2] = std::numeric_limits<std::int32_t>::max() - 10;
    newLevel();
    fire({ev(TRIGGER_EVENT_LEVEL, 3, 1000)});
    EXPECT_EQ(pm->getStatistics()[2], std::numeric_limits<std::int32_t>::max());
}

TEST_F(AchieveTest, AFullStorageCountsOnceUntilItHasRoomAgain) {
    startLevel({8});
    fillStorage();
    // Thirty reports spread over the goods 301 to 305. Were each one counted, they would reach the
    // thirty of achievement 8.
    std::vector<Event> events;
    for (int i = 0; i < 30; ++i)
        events.push_back(ev(TRIGGER_EVENT_COUNT, 301 + i % 5, 1));
    EXPECT_TRUE(fire(events).empty());
    EXPECT_EQ(pm->getStatistics()[22], 1);
    EXPECT_FALSE(achieve->getStorageHadRoom());
    // One place is free again, but hold() fires no event, so the checker learns of it only from
    // the next count event.
    hold(301, 99); // room again
    fire({ev(TRIGGER_EVENT_COUNT, 302, 1)});
    EXPECT_TRUE(achieve->getStorageHadRoom());
    hold(301, 100);
    // The first report of the refilled storage counts, the second does not: 1 becomes 2.
    fire({ev(TRIGGER_EVENT_COUNT, 303, 1), ev(TRIGGER_EVENT_COUNT, 303, 1)});
    EXPECT_EQ(pm->getStatistics()[22], 2);
    // A new level starts with room assumed.
    newLevel();
    EXPECT_TRUE(achieve->getStorageHadRoom());
    // The storage is still full from before, but the new checker has not seen it so, and the count
    // goes from 2 to 3.
    fire({ev(TRIGGER_EVENT_COUNT, 304, 1)});
    EXPECT_EQ(pm->getStatistics()[22], 3);
}

TEST_F(AchieveTest, TheWorkshopStreakFollowsOneFamily) {
    startLevel({17});
    // -1 means that no family is tracked yet.
    EXPECT_EQ(achieve->getTrackedFamily(), -1);
    fire(repeat(ev(TRIGGER_EVENT_WORKSHOP, 114, 4), 3));
    // A family is the uid less 100 and less the level: 114 at level 4 gives 10, and so does 113 at
    // level 3. 119 at level 4 gives 15.
    EXPECT_EQ(achieve->getTrackedFamily(), 10);
    EXPECT_EQ(achieve->getFamilyStreak(10), 3);
    // A workshop below its top level breaks the tracked streak.
    fire({ev(TRIGGER_EVENT_WORKSHOP, 113, 3)});
    EXPECT_EQ(achieve->getFamilyStreak(10), 0);
    // Four again, one short of the award, so that the break by 119 is what keeps the streak from
    // being completed.
    fire(repeat(ev(TRIGGER_EVENT_WORKSHOP, 114, 4), 4));
    // Another family's top workshop breaks it too and counts for itself; the tracked family
    // never changes.
    fire({ev(TRIGGER_EVENT_WORKSHOP, 119, 4)});
    EXPECT_EQ(achieve->getTrackedFamily(), 10);
    EXPECT_EQ(achieve->getFamilyStreak(10), 0);
    EXPECT_EQ(achieve->getFamilyStreak(15), 1);
    // The streak began again at 0, so four more do not award. The fifth in a row, fired next,
    // does.
    EXPECT_TRUE(fire(repeat(ev(TRIGGER_EVENT_WORKSHOP, 114, 4), 4)).empty());
    EXPECT_EQ(fire({ev(TRIGGER_EVENT_WORKSHOP, 114, 4)}), (std::vector<std::int32_t>{17}));
    newLevel();
    EXPECT_EQ(triggers->findTrigger("achieve_industrious"), nullptr);
}

TEST_F(AchieveTest, UntrackedFamiliesAndTheFifthTopProductionOfAnother) {
    startLevel({17});
    // Family 20, below its top level. Such a production does not make a family the tracked one.
    fire({ev(TRIGGER_EVENT_WORKSHOP, 123, 3)}); // nothing tracked yet: nothing to break
    EXPECT_EQ(achieve->getTrackedFamily(), -1);
    fire(repeat(ev(TRIGGER_EVENT_WORKSHOP, 184, 4), 2));
    EXPECT_EQ(achieve->getTrackedFamily(), 80);
    // The tracked family's streak is broken by each production of another; that other's own
    // streak still reaches five.
    EXPECT_EQ(fire(repeat(ev(TRIGGER_EVENT_WORKSHOP, 129, 4), 5)), (std::vector<std::int32_t>{17}));
    // 129 belongs to family 25. Its five productions earned the award while the two counted for
    // family 80 were lost.
    EXPECT_EQ(achieve->getFamilyStreak(80), 0);
}

TEST_F(AchieveTest, NumbersFromEventsOutsideTheCountersAreIgnored) {
    // These three achievements count by a number taken from the event, a building uid or a target,
    // so they are the ones that must cope with numbers out of range.
    startLevel({17, 30, 31});
    // Building uids outside 100 to 184 and target parameters outside 13 to 25.
    EXPECT_TRUE(
        fire({ev(TRIGGER_EVENT_BUILDING_BOUGHT, 2, 250), ev(TRIGGER_EVENT_BUILDING_BOUGHT, 0, 99),
              ev(TRIGGER_EVENT_BUILDING_BOUGHT, 0, -5), ev(TRIGGER_EVENT_WORKSHOP, 194, 4),
              ev(TRIGGER_EVENT_WORKSHOP, 99, 4), ev(TRIGGER_EVENT_WORKSHOP, -1, 4),
              ev(TRIGGER_EVENT_TARGET_SHOT, 26), ev(TRIGGER_EVENT_TARGET_SHOT, 5),
              ev(TRIGGER_EVENT_TARGET_SHOT, 2000000)})
            .empty());
    EXPECT_EQ(achieve->getTrackedFamily(), -1);
    // Every trigger was re-armed and still works.
    for (const char* name :
         {"achieve_unstoppableprogress_build", "achieve_unstoppableprogress_update",
          "achieve_industrious", "achieve_supershooter"})
        EXPECT_FALSE(triggers->findTrigger(name)->fired) << name;
    // 104 gives family 0, the lowest there is, which must count like any other and not be taken
    // for "none tracked".
    EXPECT_EQ(fire(repeat(ev(TRIGGER_EVENT_WORKSHOP, 104, 4), 5)), (std::vector<std::int32_t>{17}));
}

TEST_F(AchieveTest, RegisteringStartsTheCountersAnew) {
    startLevel({11, 26, 31});
    fire({ev(TRIGGER_EVENT_COMBO, 1, 300)});
    fillStorage();
    fire(repeat(ev(TRIGGER_EVENT_ITEM_LOST, 0), 10));
    EXPECT_EQ(achieve->getComboMoney(), 300);
    EXPECT_EQ(achieve->getLostWhileFull(), 10);
    // The same checker registers again on the same trigger table. newLevel() would build a new one
    // and could not show that registering itself clears the counters.
    achieve->registerAchievementTriggers(); // a restart of the level
    EXPECT_EQ(achieve->getComboMoney(), 0);
    EXPECT_EQ(achieve->getLostWhileFull(), 0);
    // 300 alone is short of the 500 that awards achievement 11. Had the earlier 300 been kept, the
    // sum would be 600 and it would be told.
    EXPECT_TRUE(fire({ev(TRIGGER_EVENT_COMBO, 1, 300)}).empty());
}

} // namespace
