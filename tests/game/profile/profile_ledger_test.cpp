// The farm ledger: money with the level's permission, counts and storage room, the goals,
// unlocking, the buildings on their slots and the level scripts' methods.
#include "lua/lua_exceptions.h"
#include "lua/lua_value.h"
#include "profile/farm_kinds.h"
#include "profile/profile_manager.h"
#include "profile_manager_fixture.h"
#include "recording_listener.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

using grv::ProfileManager;
using profiletest::RecordingListener;
using Calls = std::vector<std::string>;

// The base fixture's make() hands out the manager, so pm is a borrowed pointer, set afresh for
// each test. A test that checks notices calls listen() or setListener() itself; the others work on
// the ledger without asking for a level's permission.
class LedgerTest : public profiletest::ProfileManagerTest {
protected:
    // The base set-up runs first, so that make() finds whatever it has prepared.
    void SetUp() override {
        ProfileManagerTest::SetUp();
        pm = &make();
    }
    // A level's listener from here on.
    void listen() { pm->setListener(&listener); }

    ProfileManager* pm = nullptr;
    // It notes the manager's calls as text. take() hands over what has gathered since the last
    // take() and empties the list, so tests also call it just to drop older notices.
    RecordingListener listener;
};

// Permission is asked before the balance is looked at: the first row asks about -15 although just
// 10 is held, and is then refused without a "money" notice. That notice follows a booked change
// and carries the new balance, even when the amount is 0.
TEST_F(LedgerTest, MoneyAsksTheLevelAndRefusesWhatIsNotThere) {
    struct Case {
        std::int32_t held;
        std::int32_t amount;
        bool listening;
        bool allow;
        bool result;
        std::int32_t after;
        Calls calls;
    };
    // The last row starts at max - 1 and adds 5. Plain int32 addition would overflow there, so the
    // expected balance stops at max and the call still succeeds.
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    const Case cases[] = {
        {10, -15, true, true, false, 10, {"allowed -15 4 301"}},
        {10, -10, true, true, true, 0, {"allowed -10 4 301", "money 0"}},
        {10, 5, true, false, false, 10, {"allowed 5 4 301"}}, // a veto refuses a gain too
        {10, 5, false, true, true, 15, {}},                   // allowed without a level
        {10, -11, false, true, false, 10, {}},
        {0, 0, true, true, true, 0, {"allowed 0 4 301", "money 0"}},
        {max - 1, 5, false, true, true, max, {}}, // the sum saturates
    };
    for (const Case& c : cases) {
        // The balance is set with no listener attached, so preparing a row can neither be vetoed
        // nor leave a notice. The result is not asserted, because the second row sets the 10 that
        // is already held.
        pm->setListener(nullptr);
        pm->setItemCountPaid(ProfileManager::kMoneyUid, c.held);
        pm->setListener(c.listening ? &listener : nullptr);
        listener.allow = c.allow;
        // Anything noted earlier is dropped here, so the calls compared below come from addMoney()
        // alone.
        listener.take();
        EXPECT_EQ(pm->addMoney(c.amount, 4, 301), c.result) << c.held << " " << c.amount;
        EXPECT_EQ(pm->getMoney(), c.after) << c.held << " " << c.amount;
        EXPECT_EQ(listener.take(), c.calls) << c.held << " " << c.amount;
    }
}

TEST_F(LedgerTest, StorageRoomIsTakenByGoodsAndBearsOnly) {
    pm->setStorageLevel(1);
    EXPECT_EQ(pm->getStorageRoom(), 100);
    // Room is counted as size times count: 49 pieces of size 2 take 98 of the 100.
    ASSERT_TRUE(pm->setItemCountPaid(302, 49)); // size 2
    EXPECT_EQ(pm->getUsedStorage(), 98);
    EXPECT_EQ(pm->getFreeStorage(), 2);

    // With 2 left, size 3 is refused while size 2 fits exactly, so a good may use up the last of
    // the room.
    EXPECT_FALSE(pm->addItem(309)); // size 3
    EXPECT_TRUE(pm->addItem(305));  // size 2
    EXPECT_EQ(pm->getFreeStorage(), 0);
    EXPECT_TRUE(pm->removeItem(305));
    EXPECT_EQ(pm->getFreeStorage(), 2);
    EXPECT_TRUE(pm->addItem(305));
    // Removing what is not held is refused, which keeps the count from falling below zero.
    EXPECT_FALSE(pm->removeItem(309)); // none held

    // Animals other than the bear, buildings and water take no room.
    EXPECT_TRUE(pm->addItem(2));
    EXPECT_TRUE(pm->setItemCountPaid(1, 30));
    EXPECT_TRUE(pm->addItem(111));
    EXPECT_EQ(pm->getUsedStorage(), 100);
    // The store is full at 100, so the bear's 10 has no place until the next line lowers 302.
    EXPECT_FALSE(pm->addItem(grv::kBearUid));   // size 10
    // 40 pieces take 80, and the one 305 still held takes 2, which makes 82. The bear then brings
    // it to 92.
    EXPECT_TRUE(pm->setItemCountPaid(302, 40)); // a lower count frees room
    EXPECT_EQ(pm->getUsedStorage(), 82);
    EXPECT_TRUE(pm->addItem(grv::kBearUid));
    EXPECT_EQ(pm->getUsedStorage(), 92);
    // False here means that nothing changed, not that room was lacking. A caller can't tell the
    // two apart by the result.
    EXPECT_FALSE(pm->setItemCountPaid(302, 40)); // unchanged
}

TEST_F(LedgerTest, ANegativeFreeRoomRefusesRisesButTakesFallsAndWater) {
    pm->setStorageLevel(1);
    ASSERT_TRUE(pm->setItemCountPaid(302, 49));
    // The bonus is added to the level's room: 100 - 10 = 90, and 98 used leaves -8. Goods already
    // stored stay where they are.
    pm->setStorageBonus(-10);
    EXPECT_EQ(pm->getFreeStorage(), -8);
    EXPECT_FALSE(pm->addItem(301));
    EXPECT_FALSE(pm->setItemCountPaid(302, 50));
    // The fall is taken although the store is still overfull afterwards: 48 pieces use 96 of 90,
    // so the free room is -6. A check of the resulting room alone would refuse this and leave the
    // player unable to empty the store.
    EXPECT_TRUE(pm->setItemCountPaid(302, 48)); // a small fall
    EXPECT_EQ(pm->getFreeStorage(), -6);
    EXPECT_TRUE(pm->addItem(ProfileManager::kWaterUid));
    EXPECT_TRUE(pm->addPaidItem402(3));
    EXPECT_TRUE(pm->setItemCountPaid(ProfileManager::kGrassUid, 9));
    // A good of size 0 needs no room, so even a negative rest must not refuse it. A test for "free
    // room below zero" on its own would.
    EXPECT_TRUE(pm->addItem(306)); // a good of size 0
    // addItem() and addPaidItem402() brought water to 1 + 3 = 4. Setting grass to 9 then replaced
    // that count rather than adding to it.
    EXPECT_EQ(pm->getItemCount(ProfileManager::kWaterUid), 9);
    EXPECT_EQ(pm->getFreeStorage(), -6);
}

// For each uid and bonus, the answer of canAddItem() is compared with what addItem() then does
// from the same state. The two must be changed together, or a caller that asks first would be told
// something the booking does not honour.
TEST_F(LedgerTest, CanAddItemAnswersWhatAddItemWouldAndBooksNothing) {
    listen();
    pm->setStorageLevel(1);
    ASSERT_TRUE(pm->setItemCountPaid(302, 46));                                       // 8 free
    // The count of 306 stands at the largest int32, and its size of 0 gives no reason to refuse.
    // So the two calls must also agree where a count has no room to rise.
    ASSERT_TRUE(pm->setItemCountPaid(306, std::numeric_limits<std::int32_t>::max())); // size 0
    const std::int32_t uids[] = {
        grv::kBearUid, 301, 309, 306, 2, ProfileManager::kGrassUid, ProfileManager::kWaterUid,
        303,           0,   -4,  9999};
    // 46 pieces of size 2 leave 8 of 100. The bonuses turn that into 8, 10 and -12 free: the bear
    // doesn't fit, just fits, and then the store is overfull.
    for (const std::int32_t bonus : {0, 2, -20}) {
        pm->setStorageBonus(bonus);
        for (const std::int32_t uid : uids) {
            const std::int32_t used = pm->getUsedStorage();
            const std::int32_t count = pm->getItemCount(uid);
            const std::int32_t collected = pm->getCollectedCount(uid);
            // The recorder is emptied right before the question, so a notice found after it can
            // come from canAddItem() alone.
            listener.take();
            const bool can = pm->canAddItem(uid);
            EXPECT_EQ(listener.take(), Calls{}) << uid;
            EXPECT_EQ(pm->getUsedStorage(), used) << uid;
            EXPECT_EQ(pm->getItemCount(uid), count) << uid;
            EXPECT_EQ(pm->getCollectedCount(uid), collected) << uid;
            EXPECT_EQ(pm->addItem(uid), can) << uid << " bonus " << bonus;
            if (can) {
                // Taking the item out again gives the next uid the same room. The collected count
                // does not go back with it, which is why it is read anew in each round.
                ASSERT_TRUE(pm->removeItem(uid)) << uid;
            }
        }
    }
    pm->setStorageBonus(2);
    EXPECT_TRUE(pm->canAddItem(grv::kBearUid)); // 10 fits in 10
    pm->setStorageBonus(1);
    EXPECT_FALSE(pm->canAddItem(grv::kBearUid));
}

// The order of telling and booking differs between the operations, and a level that reads the
// profile inside a notice depends on it. The hook writes down the used room and the state of the
// goals at that very moment, so swapping two steps in the ledger shows up here even if the final
// state is the same.
TEST_F(LedgerTest, GrassIsBookedAsWaterAndEveryOperationTellsItsOwnOrder) {
    listen();
    // The level reads the profile inside each notice: what it sees there is the order.
    std::vector<std::string> seen;
    listener.hook = [&](const std::string& call) {
        // rfind() with position 0 looks for the word at the start of the text alone, so calls of
        // other kinds are passed over.
        if (call.rfind("count", 0) == 0)
            seen.push_back(call + " used " + std::to_string(pm->getUsedStorage()) + " met " +
                           std::to_string(pm->areGoalsMet()));
    };
    pm->setStorageLevel(1);
    pm->addGoal(301, 1);
    pm->addGoal(ProfileManager::kWaterUid, 2);

    // Setting a count is not a gain: water stands at 5 while the goal of 2 collected is still at
    // 0.
    EXPECT_TRUE(pm->setItemCountPaid(ProfileManager::kGrassUid, 5));
    EXPECT_EQ(pm->getItemCount(ProfileManager::kGrassUid), 0);
    EXPECT_EQ(pm->getItemCount(ProfileManager::kWaterUid), 5);
    EXPECT_TRUE(pm->addItem(ProfileManager::kGrassUid)); // collected water: 1
    EXPECT_TRUE(pm->addPaidItem402(1));                  // collected water: 2
    // The notice already carries the new count 1, yet it reads used 0 and met 0, since the room
    // and the goal are booked after it.
    EXPECT_TRUE(pm->addItem(301));                       // told before booking
    // By now 301 has been booked as collected, so both goals are met. The room for 3 pieces is
    // taken before the notice goes out, hence used 3 and met 1.
    EXPECT_TRUE(pm->setItemCountPaid(301, 3));           // told after booking
    // The notice names the new count 2 but still sees used 3. The room drops to 2 once the call is
    // done, as the last check shows.
    EXPECT_TRUE(pm->removeItem(301));                    // told before freeing
    EXPECT_EQ(seen, (Calls{
                        "count 402 5 used 0 met 0",
                        "count 402 6 used 0 met 0",
                        "count 402 7 used 0 met 0",
                        "count 301 1 used 0 met 0",
                        "count 301 3 used 3 met 1",
                        "count 301 2 used 3 met 1",
                    }));
    EXPECT_EQ(pm->getUsedStorage(), 2);
}

TEST_F(LedgerTest, UidsOutsideTheTablesChangeNothing) {
    listen();
    // One uid below zero and two above the tables: each operation must refuse them before using
    // them as an index.
    for (std::int32_t uid : {-1, 518, 1000}) {
        EXPECT_FALSE(pm->setItemCountPaid(uid, 5)) << uid;
        EXPECT_FALSE(pm->addItem(uid)) << uid;
        EXPECT_FALSE(pm->removeItem(uid)) << uid;
        EXPECT_FALSE(pm->unlockEntity(uid)) << uid;
    }
    // Unlike the operations above, addGoal() gives no result to check. The goal may stand in the
    // list, but fillGoals() has to pass over it, and it keeps areGoalsMet() false.
    pm->addGoal(600, 1); // never met, nothing read or written outside
    pm->fillGoals();
    EXPECT_FALSE(pm->areGoalsMet());
    EXPECT_TRUE(listener.take().empty());
}

// Goals for goods follow what was collected, so selling does not set them back. The money goal
// follows the balance until it is reached and then keeps its value.
TEST_F(LedgerTest, GoalsCountWhatWasGainedAndAMoneyGoalStaysMet) {
    pm->setStorageLevel(1);
    pm->addGoal(301, 3);
    pm->addGoal(ProfileManager::kMoneyUid, 100);
    EXPECT_FALSE(pm->areGoalsMet());
    // The held count returns to 0 after each round, while the collected count climbs to 3 and
    // meets the goal.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pm->addItem(301));
        ASSERT_TRUE(pm->removeItem(301)); // sold at once
    }
    // Goals keep the order in which they were added: 0 is the good, 1 the money.
    EXPECT_TRUE(pm->getGoals()[0].reached);
    EXPECT_EQ(pm->getGoals()[0].current, 3);
    EXPECT_FALSE(pm->areGoalsMet());
    ASSERT_TRUE(pm->addMoney(99, 6, 0));
    EXPECT_FALSE(pm->areGoalsMet());
    EXPECT_FALSE(pm->getGoals()[1].reached);
    EXPECT_EQ(pm->getGoals()[1].current, 99);
    ASSERT_TRUE(pm->addMoney(1, 6, 0)); // exactly the target meets it
    EXPECT_TRUE(pm->areGoalsMet());
    EXPECT_TRUE(pm->getGoals()[1].reached);
    EXPECT_EQ(pm->getGoals()[1].current, 100);
    ASSERT_TRUE(pm->addMoney(50, 6, 0));
    EXPECT_EQ(pm->getGoals()[1].current, 100); // no longer followed once met
    // The balance was 99 + 1 + 50 = 150 and falls to 30, well under the target. The goal stays
    // met, so spending can't undo it.
    ASSERT_TRUE(pm->addMoney(-120, 0, 1));
    EXPECT_TRUE(pm->areGoalsMet());
    EXPECT_EQ(pm->getGoals()[1].current, 100);

    // A count set directly is not a gain.
    pm->addGoal(303, 2);
    EXPECT_TRUE(pm->setItemCountPaid(303, 5));
    // Adding an open goal makes the whole set unmet again, although the first two are still
    // reached.
    EXPECT_FALSE(pm->areGoalsMet());
    EXPECT_EQ(pm->getGoals()[2].current, 0);

    // Filling writes the target itself as the count, even downwards: 303 goes from 5 to 2. Money
    // goes from 30 to 100 although its goal had been met before.
    pm->fillGoals();
    EXPECT_TRUE(pm->areGoalsMet());
    EXPECT_EQ(pm->getItemCount(303), 2);
    EXPECT_EQ(pm->getGoals()[2].current, 2);
    EXPECT_EQ(pm->getMoney(), 100);
}

// A loop that asks whether all goals are met would answer yes for an empty list. The empty list
// therefore needs its own answer, also after a recount.
TEST_F(LedgerTest, NoGoalsAreNeverMet) {
    pm->recomputeGoals();
    EXPECT_FALSE(pm->areGoalsMet());
}

// Unlocking a higher step opens the lower ones of its family: 103 opens 101 to 103. Families are
// not cut at round numbers, since 105 opens alone although 104 stands right below it, and 199 goes
// down to 196. In these rows the listener hears of 5 and 99, but not of the buildings, the good
// 303 or uid 0.
TEST_F(LedgerTest, UnlockingOpensFamiliesDownToTheirBase) {
    listen();
    struct Case {
        std::int32_t uid;
        std::vector<std::int32_t> opened;
        Calls calls;
    };
    const Case cases[] = {
        {103, {101, 102, 103}, {}},
        {105, {105}, {}},
        {203, {201, 202, 203}, {}},
        {200, {200}, {}},
        {303, {303}, {}},
        {199, {196, 197, 198, 199}, {}},
        {5, {5}, {"unlocked 5"}},
        {99, {99}, {"unlocked 99"}},
        {0, {0}, {}},
    };
    for (const Case& c : cases) {
        // The reset closes what the previous row opened. Whatever it may tell the listener is
        // dropped by the take() after it.
        pm->resetLevelState();
        listener.take();
        ASSERT_TRUE(pm->unlockEntity(c.uid)) << c.uid;
        std::vector<std::int32_t> opened;
        // Uids 1 to 7, but for 5, are left out of the comparison, so the rows speak for the rest.
        // Uid 5 has to stay in, as one row unlocks it.
        for (std::int32_t uid = 0; uid < ProfileManager::kUidCount; ++uid)
            if (pm->isUnlocked(uid) && !(uid >= 1 && uid <= 7 && uid != 5))
                opened.push_back(uid);
        EXPECT_EQ(opened, c.opened) << c.uid;
        EXPECT_EQ(listener.take(), c.calls) << c.uid;
    }
}

TEST_F(LedgerTest, ProductsValueLeavesOutTwoKindsAndCountsBears) {
    // Prices are the uids, but for 303 (10).
    pm->setStorageLevel(4);
    pm->setItemCountPaid(301, 2);
    pm->setItemCountPaid(303, 3);
    pm->setItemCountPaid(306, 100);
    pm->setItemCountPaid(327, 100);
    pm->setItemCountPaid(grv::kBearUid, 4);
    pm->setItemCountPaid(2, 50); // a cow is no product
    // 602 + 30 + 20 = 652. The hundred pieces each of 306 and 327 add nothing, and neither do the
    // 50 cows. The bear counts at its price of 5, though it is an animal.
    EXPECT_EQ(pm->getProductsValue(), 2 * 301 + 3 * 10 + 4 * 5);
}

// The booked uid is the base uid plus the level minus one: 116 at level 2 is booked as 117. The
// slot remembers that uid, while its list of kinds keeps the level-1 uid. Wells and storages also
// set the ledger's own levels.
TEST_F(LedgerTest, RegisteredBuildingsBookTheirKindsOnSlots) {
    listen();
    pm->registerBuilding(grv::kWellUid, 2, 1);
    EXPECT_EQ(pm->getItemCount(102), 1);
    // A level-2 well comes filled with its capacity of 7. The listener hears of the water, but not
    // of the building's own count.
    EXPECT_EQ(pm->getItemCount(ProfileManager::kWaterUid), 7);
    EXPECT_EQ(pm->getWellLevel(), 2);
    EXPECT_EQ(pm->getSlotInitialUid(1), 102);
    EXPECT_EQ(pm->getSlotUid(1), 102);
    EXPECT_EQ(listener.take(), (Calls{"count 402 7"}));

    pm->registerBuilding(grv::kStorageUid, 3, 2);
    EXPECT_EQ(pm->getStorageLevel(), 3);
    EXPECT_EQ(pm->getStorageRoom(), 600);
    EXPECT_EQ(pm->getItemCount(108), 1);

    pm->registerBuilding(110, 1, 3); // an empty slot lists its level-1 kind
    pm->registerBuilding(116, 2, 3);
    const grv::BuildingSlot* slot = pm->getBuildingSlot(3);
    ASSERT_NE(slot, nullptr);
    // The list holds 111 and 116, but the last building was booked as 117. Code that reads the
    // list must not expect the booked uid there.
    EXPECT_EQ(slot->kindCount, 2);
    EXPECT_EQ(slot->kinds[0], 111);
    EXPECT_EQ(slot->kinds[1], 116);
    EXPECT_EQ(pm->getSlotInitialUid(3), 117); // the last one placed
    EXPECT_EQ(pm->getItemCount(110), 1);
    EXPECT_EQ(pm->getItemCount(117), 1);

    // Outside the contract: logged, the count still booked.
    testsupport::LogCapture log;
    // There is no slot 12, so no slot takes the building, but its count still rises.
    pm->registerBuilding(121, 1, 12);
    EXPECT_EQ(pm->getItemCount(121), 1);
    EXPECT_EQ(log.count("ProfileManager::registerBuilding() No building slot 12"), 1);
    // Seventeen entries fit, and the same kind may repeat. The log's count is still 1 afterwards,
    // which is the message about slot 12.
    for (int i = 0; i < 17; ++i)
        pm->registerBuilding(126, 1, 4);
    EXPECT_EQ(log.count("ProfileManager::registerBuilding()"), 1);
    // The eighteenth is not listed, yet the count and the slot's current uid do change. The list
    // and the slot's uid can therefore disagree once a slot is full.
    pm->registerBuilding(131, 1, 4);
    EXPECT_EQ(pm->getBuildingSlot(4)->kindCount, 17);
    EXPECT_EQ(log.count("ProfileManager::registerBuilding() Slot 4 holds 17 kinds already"), 1);
    EXPECT_EQ(pm->getItemCount(131), 1);
    EXPECT_EQ(pm->getSlotUid(4), 131);
}

// Capacity does not keep growing with the level: level 4 holds 1, less than level 1 with its 5.
// Levels outside 1 to 4 give 0, negative ones too, so the table must not be read with an unchecked
// level.
TEST(LedgerKinds, WellCapacityByLevel) {
    const std::int32_t expected[] = {0, 5, 7, 10, 1, 0};
    for (std::int32_t level = 0; level <= 5; ++level)
        EXPECT_EQ(grv::wellCapacity(level), expected[level]) << level;
    EXPECT_EQ(grv::wellCapacity(-1), 0);
}

// The level scripts' methods: each row calls one with its arguments and expects either the
// error text or the state it leaves.
TEST_F(LedgerTest, ScriptMethodsCheckCountThenTypesThenRanges) {
    using Diluculum::LuaValue;
    using Diluculum::LuaValueList;
    using Method = LuaValueList (ProfileManager::*)(const LuaValueList&);
    struct Case {
        Method method;
        LuaValueList arguments;
        const char* error; // null: no error
    };
    // The rows keep pointers into this string, so it has to outlive the table.
    const std::string mismatch = "Type mismatch: 'number' was expected but 'string' was found.";
    // Where the order of checks matters, a row breaks two rules at once. Three strings for
    // luaSetItemCount() answer with the count error, and {-1, "b"} answers with the type error.
    // luaSetTransportLevel() goes argument by argument instead: it judges the range of the first
    // before it looks at the second.
    const Case cases[] = {
        {&ProfileManager::luaSetMoneyCount,
         {},
         "ProfileManager::luaSetMoneyCount() One parameteres was expected."},
        {&ProfileManager::luaSetMoneyCount,
         {1, 2},
         "ProfileManager::luaSetMoneyCount() One parameteres was expected."},
        {&ProfileManager::luaSetMoneyCount, {"a"}, mismatch.c_str()},
        {&ProfileManager::luaSetItemCount,
         {301},
         "ProfileManager::luaSetItemCount() Two parameteres was expected."},
        {&ProfileManager::luaSetItemCount,
         {"a", "b", "c"},
         "ProfileManager::luaSetItemCount() Two parameteres was expected."},
        {&ProfileManager::luaSetItemCount, {301, "b"}, mismatch.c_str()},
        {&ProfileManager::luaSetItemCount, {"a", 5}, mismatch.c_str()},
        {&ProfileManager::luaSetItemCount,
         {518, 5},
         "ProfileManager::luaSetItemCount() Unknown uid."},
        {&ProfileManager::luaSetItemCount,
         {-1, 5},
         "ProfileManager::luaSetItemCount() Unknown uid."},
        {&ProfileManager::luaSetItemCount, {-1, "b"}, mismatch.c_str()}, // types before range
        {&ProfileManager::luaAddGoal,
         {301},
         "ProfileManager::luaAddGoal() Two parameteres was expected."},
        {&ProfileManager::luaAddGoal,
         {301, true},
         "Type mismatch: 'number' was expected but 'boolean' was found."},
        {&ProfileManager::luaAddGoal, {518, 1}, "ProfileManager::luaAddGoal() Unknown uid."},
        {&ProfileManager::luaUnlockBuy,
         {},
         "ProfileManager::luaUnlockBuy() One parameteres was expected."},
        {&ProfileManager::luaUnlockBuy, {"x"}, mismatch.c_str()},
        {&ProfileManager::luaUnlockBuy, {518}, "ProfileManager::luaUnlockBuy() Unknown uid."},
        {&ProfileManager::luaUnlockBuy, {-1}, "ProfileManager::luaUnlockBuy() Unknown uid."},
        {&ProfileManager::luaSetTransportLevel,
         {1},
         "ProfileManager::luaSetTransportLevel() One parameteres was expected."},
        {&ProfileManager::luaSetTransportLevel,
         {1, 2, 3},
         "ProfileManager::luaSetTransportLevel() One parameteres was expected."},
        {&ProfileManager::luaSetTransportLevel,
         {3, 1},
         "ProfileManager::luaSetTransportLevel() Unknown transport type."},
        {&ProfileManager::luaSetTransportLevel,
         {-1, 1},
         "ProfileManager::luaSetTransportLevel() Unknown transport type."},
        {&ProfileManager::luaSetTransportLevel,
         {3, "fast"}, // the type is checked first
         "ProfileManager::luaSetTransportLevel() Unknown transport type."},
        {&ProfileManager::luaSetTransportLevel, {1, "fast"}, mismatch.c_str()},
        {&ProfileManager::luaSetTransportLevel, {"car", 1}, mismatch.c_str()},
    };
    listen();
    for (const Case& c : cases) {
        std::string what;
        try {
            ProfileManager& profile = *pm;
            // When the call throws, the check below is skipped and the text is taken in the
            // handler. A call that should throw but returns leaves the text empty and fails the
            // comparison after it.
            const LuaValueList results = (profile.*c.method)(c.arguments);
            EXPECT_TRUE(results.empty());
        } catch (const Diluculum::LuaError& error) {
            what = error.what();
        }
        // A null error is turned into empty text first, because a string can't be compared with or
        // built from a null pointer.
        EXPECT_EQ(what, c.error ? c.error : "");
    }
    // None of the refused calls changed anything.
    EXPECT_EQ(pm->getMoney(), 0);
    EXPECT_TRUE(pm->getGoals().empty());
    EXPECT_EQ(pm->getTransportLevel(1), 0);
    EXPECT_FALSE(pm->isUnlocked(100));
    EXPECT_TRUE(listener.take().empty());
}

TEST_F(LedgerTest, ScriptMethodsTruncateTowardsZero) {
    using Diluculum::LuaValueList;
    listen();
    pm->setStorageLevel(1);
    pm->luaSetMoneyCount({250.7});
    EXPECT_EQ(pm->getMoney(), 250);
    // Towards zero means -3, where rounding down would give -4. A script may also set a negative
    // balance; it is not held at 0.
    pm->luaSetMoneyCount({-3.9});
    EXPECT_EQ(pm->getMoney(), -3);
    EXPECT_TRUE(listener.take().empty()); // nobody is told of money set by the script

    // The uid is truncated as well as the count: 301.9 is 301.
    pm->luaSetItemCount({301.9, 4.5});
    EXPECT_EQ(pm->getItemCount(301), 4);
    pm->luaSetItemCount({301, 4}); // unchanged: nothing told
    pm->luaAddGoal({302.2, 3.99});
    ASSERT_EQ(pm->getGoals().size(), 1u);
    EXPECT_EQ(pm->getGoals()[0].uid, 302);
    EXPECT_EQ(pm->getGoals()[0].target, 3);
    pm->luaUnlockBuy({3.5});
    // 104 opens its family down to 101 and stops there, so 100 stays closed.
    pm->luaUnlockBuy({104});
    EXPECT_TRUE(pm->isUnlocked(101));
    EXPECT_FALSE(pm->isUnlocked(100));
    // Two notices in all: one for the first count and one for 3. The repeated count, the goal and
    // the opened buildings told nothing.
    EXPECT_EQ(listener.take(), (Calls{"count 301 4", "unlocked 3"}));

    pm->luaSetTransportLevel({2, 3.7});
    EXPECT_EQ(pm->getTransportLevel(2), 3);
    // 258 is 256 + 2, so the low byte leaves 2. Levels above 255 wrap here, unlike the amounts in
    // the next test, which saturate.
    pm->luaSetTransportLevel({1, 258}); // kept as its low byte
    EXPECT_EQ(pm->getTransportLevel(1), 2);
    pm->luaSetTransportLevel({0, 4}); // accepted, read by nothing
    EXPECT_EQ(pm->getTransportLevel(0), 0);
    EXPECT_EQ(pm->getTransportLevel(1), 2);
}

// A script's number beyond the int32 range is the nearest amount there is, never a wrapped one.
TEST_F(LedgerTest, ScriptAmountsSaturateAtTheInt32Limits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double number;
        std::int32_t expected;
    };
    // Converting a double outside the int32 range directly is undefined in C++, so the limits must
    // be tested before the cast. 2147483646.9 truncates to a value still inside the range and must
    // not be pulled up to the limit. NaN fails ordinary comparisons, so it needs a branch of its
    // own, which gives 0.
    const Case cases[] = {
        {3e9, INT32_MAX},  {2147483647.9, INT32_MAX},  {2147483646.9, 2147483646},
        {-3e9, INT32_MIN}, {-2147483648.9, INT32_MIN}, {-2147483647.9, -2147483647},
        {nan, 0},
    };
    pm->setStorageLevel(1);
    for (const Case& c : cases) {
        pm->luaSetMoneyCount({c.number});
        EXPECT_EQ(pm->getMoney(), c.expected) << c.number;
        // Water takes no room, so any count is booked.
        pm->luaSetItemCount({ProfileManager::kWaterUid, c.number});
        EXPECT_EQ(pm->getItemCount(ProfileManager::kWaterUid), c.expected) << c.number;
        pm->luaAddGoal({301, c.number});
        // Each row adds one more goal for the same uid, so the newest is the last in the list.
        EXPECT_EQ(pm->getGoals().back().target, c.expected) << c.number;
    }
    // Saturated money stays saturated as the ledger adds to it.
    pm->luaSetMoneyCount({3e9});
    // At the limit the addition still succeeds and the balance stays put.
    ASSERT_TRUE(pm->addMoney(1, 6, 0));
    EXPECT_EQ(pm->getMoney(), INT32_MAX);
    // Uids keep their range check: a huge uid is unknown, not the last one.
    try {
        // 3e9 becomes the int32 maximum, which lies far beyond the tables, so the range check
        // still refuses it.
        pm->luaSetItemCount({3e9, 1});
        // Reached when no error was thrown; without this line such a silent acceptance would pass
        // the test.
        ADD_FAILURE();
    } catch (const Diluculum::LuaError& error) {
        EXPECT_STREQ(error.what(), "ProfileManager::luaSetItemCount() Unknown uid.");
    }
}

} // namespace
