// The profile manager: construction over a small store, the level-state reset, the per-frame
// water and money displays, camera memory, the current level and the bounded getters.
#include "profile/profile_manager.h"

#include "core/timer.h"
#include "profile_manager_fixture.h"
#include "resource/locale_manager.h"
#include "support/test_support.h"
#include "system/system.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using grv::ProfileManager;
using profiletest::ProfileManagerTest;

TEST_F(ProfileManagerTest, ConstructionReadsTheLevelListAndSetsTheDefaults) {
    // A leftover suffix, so the empty one expected further down can only come from the
    // construction.
    ruvo::LocaleManager::getInstance().genderSuffix = "female";
    ProfileManager& pm = make();

    ASSERT_EQ(pm.getLevels().size(), 3u);
    // A level that requires nothing starts with flags 1, and one that requires another starts with
    // 0.
    EXPECT_EQ(pm.getLevels().at("c_one")->flags, 1);
    EXPECT_EQ(pm.getLevels().at("b_two")->flags, 0);
    // The list writes time as minutes and seconds: "3.15" is 3 * 60 + 15 = 195 seconds, kept as
    // 195000 ms.
    EXPECT_EQ(pm.getLevels().at("a_three")->timeLimit, 195000);

    EXPECT_EQ(pm.getCurrentProfile(), nullptr);
    EXPECT_EQ(pm.getProfileCount(), 0u);
    EXPECT_FALSE(pm.isProfileLoaded());
    // Index -1 and a null level together stand for no level chosen.
    EXPECT_EQ(pm.getCurrentLevelIndex(), -1);
    EXPECT_EQ(pm.getCurrentLevel(), nullptr);
    EXPECT_EQ(pm.getListener(), nullptr);
    EXPECT_TRUE(pm.getFullscreen());
    EXPECT_FALSE(pm.getFrontEndNotice());
    EXPECT_FALSE(pm.isCameraSaved());
    EXPECT_FLOAT_EQ(pm.getComboRate(), 2.0f);
    EXPECT_EQ(pm.getLaunchCount(), 0);
    EXPECT_EQ(pm.getAvatar(), 2);
    EXPECT_FALSE(pm.isFemaleAvatar());
    EXPECT_EQ(ruvo::LocaleManager::getInstance().genderSuffix, "");
    EXPECT_EQ(pm.getStorageBonus(), 0);

    // Starts at zero, so each -1 must have been written by the getter.
    std::int32_t benchmark[7] = {};
    pm.getDeviceBenchmark(benchmark);
    for (std::int32_t value : benchmark)
        EXPECT_EQ(value, -1);

    // The default sizes, and nothing else takes room.
    const std::vector<std::pair<std::int32_t, std::int32_t>> sizes = {
        {1, 4},   {2, 20},  {3, 8},   {4, 10},  {5, 10},  {6, 4},   {7, 10},  {301, 1},
        {302, 2}, {303, 4}, {304, 4}, {305, 2}, {306, 0}, {307, 2}, {308, 5}, {309, 3},
        {310, 3}, {311, 1}, {312, 3}, {313, 2}, {314, 2}, {315, 2}, {316, 4}, {317, 3},
        {318, 5}, {319, 3}, {320, 3}, {321, 3}, {322, 1}, {323, 4}, {324, 3}, {325, 3},
    };
    // The sum runs over the whole uid range and is compared with the sum of the table, so room
    // given to a uid that the table lacks shows up as a difference.
    std::int32_t total = 0;
    for (std::int32_t uid = 0; uid < ProfileManager::kUidCount; ++uid)
        total += pm.getItemSize(uid);
    std::int32_t expected = 0;
    for (auto [uid, size] : sizes) {
        EXPECT_EQ(pm.getItemSize(uid), size) << uid;
        expected += size;
    }
    EXPECT_EQ(total, expected);
}

TEST_F(ProfileManagerTest, ThePriceTableGivesUidsOneTo327) {
    // The capture has to exist before make(), because the constructor is what runs the price
    // script.
    testsupport::LogCapture log;
    ProfileManager& pm = make();
    for (std::int32_t uid = 1; uid <= 327; ++uid) {
        if (uid != 303 && uid != 304) {
            ASSERT_EQ(pm.getPrice(uid), uid);
        }
    }
    EXPECT_EQ(pm.getPrice(303), 10); // truncated towards zero
    EXPECT_EQ(pm.getPrice(304), -7);
    // Uids 0 and 328 lie just outside the 1 to 327 that the script fills, so they keep a price of
    // zero, and nothing is logged for them.
    EXPECT_EQ(pm.getPrice(0), 0);
    EXPECT_EQ(pm.getPrice(328), 0);
    EXPECT_EQ(log.text(), "");
}

TEST_F(ProfileManagerTest, PricesBeyondTheInt32RangeSaturate) {
    // Replaces the script from SetUp before make() reads it. The numbers lie on both sides of the
    // int32 limits, with NaN (0/0) and infinity (1/0) added.
    testsupport::writeFile("store/scripts/prices.lua",
                           "prices = {}\nfor i = 1, 327 do prices[i] = i end\n"
                           "prices[1] = 3e9 prices[2] = -3e9 prices[3] = 0/0\n"
                           "prices[4] = 2147483647.9 prices[5] = -2147483648.9\n"
                           "prices[6] = 1/0 prices[7] = 2147483646.9");
    ProfileManager& pm = make();
    EXPECT_EQ(pm.getPrice(1), INT32_MAX);
    EXPECT_EQ(pm.getPrice(2), INT32_MIN);
    EXPECT_EQ(pm.getPrice(3), 0);
    // 2147483647.9 would also truncate to INT32_MAX, so the fraction alone does not push it out of
    // range.
    EXPECT_EQ(pm.getPrice(4), INT32_MAX);
    EXPECT_EQ(pm.getPrice(5), INT32_MIN);
    EXPECT_EQ(pm.getPrice(6), INT32_MAX);
    // One below the limit is still truncated normally, which shows that the clamp does not start
    // too early.
    EXPECT_EQ(pm.getPrice(7), 2147483646);
    EXPECT_EQ(pm.getPrice(8), 8);
}

TEST_F(ProfileManagerTest, ABrokenPriceTableLeavesPricesZeroAndNeverThrows) {
    struct Case {
        const char* script; // null: no file
        const char* logged; // the one entry expected
        // Uid 7 stands for the ordinary entries and uid 8 for the one that the first case spoils.
        std::int32_t price7;
        std::int32_t price8;
    };
    // A single bad entry costs only its own price. A script that throws, or a table that cannot be
    // read as a whole, leaves both prices at zero, even where the loop had filled all 327 before
    // the error. In the shared case only 25 tables exist, but each of the 24 rounds doubles the
    // paths to them, so a plain copy would make 2^24, about 16.8 million, innermost tables.
    const Case cases[] = {
        {"prices = {}\nfor i = 1, 327 do prices[i] = 5 end\nprices[8] = 'eight'",
         "ProfileManager::ProfileManager() Price 8 is not a number", 5, 0},
        {"cost = {1, 2, 3}", "ProfileManager::ProfileManager() The price table 'prices' is missing",
         0, 0},
        {"prices = 12", "ProfileManager::ProfileManager() The price table 'prices' is missing", 0,
         0},
        {"prices = {}\nfor i = 1, 327 do prices[i] = 3 end\nerror('broken')",
         "Script::Execute() Script throw exception:", 0, 0},
        {"prices = {1, 2, 3, 4, 5, 6, 7, 8 +", "Script::Execute() Script throw exception:", 0, 0},
        {"prices = {}\nfor i = 1, 327 do prices[i] = 1 end\nprices.self = prices",
         "ProfileManager::ProfileManager() The price table could not be read:", 0, 0},
        // Shared sub-tables that would take minutes to copy are refused at once.
        {"prices = {}\nfor i = 1, 327 do prices[i] = 1 end\n"
         "local d = {} for i = 1, 24 do d = {d, d} end prices.extra = d",
         "ProfileManager::ProfileManager() The price table could not be read: More than 100000 "
         "table entries",
         0, 0},
        {nullptr, "Can't locate resource 'store/scripts/prices.'", 0, 0},
    };
    for (const Case& c : cases) {
        // Clears the script of SetUp or of the previous case, so the case with a null script
        // really finds no file.
        std::filesystem::remove("store/scripts/prices.lua");
        if (c.script)
            testsupport::writeFile("store/scripts/prices.lua", c.script);
        // A new capture for each case keeps the counts below from including entries of earlier
        // cases.
        testsupport::LogCapture log;
        ProfileManager& pm = make();
        const std::string what = c.script ? c.script : "(no file)";
        EXPECT_EQ(log.count(c.logged), 1) << what << "\n" << log.text();
        // Counts the opening of log entries of whatever text, so a second, unexpected message
        // fails the case too.
        EXPECT_EQ(log.count("<li"), 1) << what << "\n" << log.text();
        EXPECT_EQ(pm.getPrice(7), c.price7) << what;
        EXPECT_EQ(pm.getPrice(8), c.price8) << what;
        EXPECT_EQ(pm.getLevels().size(), 3u) << what; // the rest of the construction ran
    }
}

TEST_F(ProfileManagerTest, AMissingLevelListIsLoggedAndLeavesTheListEmpty) {
    std::filesystem::remove("store/levels.xml");
    testsupport::LogCapture log;
    ProfileManager& pm = make();
    EXPECT_TRUE(pm.getLevels().empty());
    // The failure is reported twice, once by the resource lookup and once by the level database.
    EXPECT_EQ(log.count("LevelsDatabase::updateData() Level Database not opened"), 1);
    EXPECT_EQ(log.count("Can't locate resource 'store/levels.xml'"), 1);
}

TEST_F(ProfileManagerTest, ADamagedLevelListIsLoggedAndTheRestOfTheStartRuns) {
    // The first 150 characters end inside the start tag of the second level. The first level is
    // complete by then, yet it is not kept either.
    testsupport::writeFile("store/levels.xml",
                           std::string(profiletest::kSmallLevelList).substr(0, 150));
    testsupport::LogCapture log;
    ProfileManager& pm = make();
    EXPECT_TRUE(pm.getLevels().empty());
    EXPECT_TRUE(log.contains("store/levels.xml:")) << log.text();
    EXPECT_EQ(pm.getPrice(7), 7); // the price table was still read
}

TEST_F(ProfileManagerTest, ResetLevelStateUnlocksTheAnimalsButTheBear) {
    ProfileManager& pm = make();
    // Values away from zero, so the zeros checked below are the work of the reset.
    pm.setDisplayedMoney(77);
    pm.setDisplayedWater(3.5f);
    pm.setSlotUid(4, 111);
    pm.resetLevelState();
    for (std::int32_t uid = 0; uid < ProfileManager::kUidCount; ++uid) {
        // Of uids 1 to 7 only 5 stays locked, and so does the rest of the range.
        const bool animal = uid >= 1 && uid <= 7 && uid != 5;
        EXPECT_EQ(pm.isUnlocked(uid), animal) << uid;
        EXPECT_EQ(pm.getItemCount(uid), 0);
    }
    EXPECT_EQ(pm.getMoney(), 0);
    EXPECT_EQ(pm.getDisplayedMoney(), 0);
    EXPECT_EQ(pm.getDisplayedWater(), 0.0f);
    EXPECT_EQ(pm.getSlotUid(4), 0);
    EXPECT_TRUE(pm.getGoals().empty());
    // An empty goal list does not count as goals met.
    EXPECT_FALSE(pm.areGoalsMet());
    EXPECT_EQ(pm.getStorageLevel(), 0);
    EXPECT_EQ(pm.getWellLevel(), 0);
}

TEST_F(ProfileManagerTest, OutOfRangeUidsAndSlotsReadZero) {
    ProfileManager& pm = make();
    // INT32_MIN is written as a subtraction because 2147483648 does not fit an int; its negation
    // would have a wider type, and the list could not be deduced.
    for (std::int32_t uid : {-1, 518, 100000, -2147483647 - 1}) {
        EXPECT_EQ(pm.getItemCount(uid), 0) << uid;
        EXPECT_EQ(pm.getPrice(uid), 0) << uid;
        EXPECT_EQ(pm.getItemSize(uid), 0) << uid;
        EXPECT_FALSE(pm.isUnlocked(uid)) << uid;
    }
    // Slots count from 1 to 11. The write to a slot outside that range comes first, so the reads
    // also show that it was dropped.
    for (std::int32_t slot : {0, 12, -1}) {
        pm.setSlotUid(slot, 5);
        EXPECT_EQ(pm.getSlotUid(slot), 0) << slot;
        EXPECT_EQ(pm.getSlotInitialUid(slot), 0) << slot;
        EXPECT_EQ(pm.getBuildingSlot(slot), nullptr) << slot;
    }
    pm.setSlotUid(11, 142);
    EXPECT_EQ(pm.getSlotUid(11), 142);
    ASSERT_NE(pm.getBuildingSlot(1), nullptr);
    // A valid slot gives a record even when nothing is built, and its kindCount is then 0.
    EXPECT_EQ(pm.getBuildingSlot(1)->kindCount, 0);
}

TEST_F(ProfileManagerTest, CameraMemoryBenchmarkAndCurrentLevel) {
    ProfileManager& pm = make();
    // These numbers have exact float forms, so the values read back can be compared for equality.
    pm.storeCamera({1, 2, 3}, {4, 5, 6}, 0.25f, -1, 1.5f);
    EXPECT_TRUE(pm.isCameraSaved());
    ruvo::Vector3f position, target;
    float blend = 0, ratio = 0;
    std::int32_t direction = 0;
    pm.restoreCamera(position, target, blend, direction, ratio);
    EXPECT_EQ(position.z, 3.0f);
    EXPECT_EQ(target.x, 4.0f);
    EXPECT_EQ(blend, 0.25f);
    EXPECT_EQ(direction, -1);
    EXPECT_EQ(ratio, 1.5f);

    const std::int32_t values[7] = {10, 20, 30, 40, 50, 60, 70};
    pm.setDeviceBenchmark(values);
    std::int32_t out[7] = {};
    pm.getDeviceBenchmark(out);
    EXPECT_EQ(std::vector<std::int32_t>(out, out + 7),
              std::vector<std::int32_t>(values, values + 7));

    // The call returns the index of the level it selects, counted from 0, while the number and the
    // lid of this level are both 2.
    EXPECT_EQ(pm.setCurrentLevelByName("b_two"), 1);
    EXPECT_EQ(pm.getCurrentLevelIndex(), 1);
    EXPECT_EQ(pm.getCurrentLevelNumber(), 2);
    EXPECT_STREQ(pm.getCurrentLevelName(), "b_two");
    ASSERT_NE(pm.getCurrentLevel(), nullptr);
    EXPECT_EQ(pm.getCurrentLevel()->lid, 2);
    // An unknown name does not keep the earlier choice: b_two is dropped, and the level and its
    // name read null again.
    EXPECT_EQ(pm.setCurrentLevelByName("nowhere"), -1);
    EXPECT_EQ(pm.getCurrentLevel(), nullptr);
    EXPECT_EQ(pm.getCurrentLevelName(), nullptr);
}

TEST_F(ProfileManagerTest, AvatarsChooseTheGenderOfTexts) {
    ProfileManager& pm = make();
    // Codes 0 to 6 reach past both ends of the female range, 3 to 5.
    for (std::int32_t code = 0; code <= 6; ++code) {
        pm.setAvatar(code);
        const bool female = code >= 3 && code <= 5;
        EXPECT_EQ(pm.isFemaleAvatar(), female) << code;
        EXPECT_EQ(ruvo::LocaleManager::getInstance().genderSuffix, female ? "female" : "") << code;
    }
    // Back to the default avatar, since the suffix is held by a singleton that outlives this
    // manager.
    pm.setAvatar(2);
}

using ProfileManagerUpdateTest = profiletest::ClockedProfileManagerTest;

// The clock is not advanced here: the water moves by a tenth for each call of update(), whatever
// time has passed.
TEST_F(ProfileManagerUpdateTest, TheWaterDisplayEasesInStepsOfATenth) {
    ProfileManager& pm = make();
    pm.setItemCountPaid(ProfileManager::kWaterUid, 3);
    // From 0 to 3 takes 30 steps, so after 29 the display stands near 2.9, still more than the
    // tolerance away.
    for (int i = 0; i < 29; ++i)
        pm.update();
    EXPECT_GT(std::fabs(pm.getDisplayedWater() - 3.0f), 0.05f);
    pm.update();
    // The tolerance is half a step, because a tenth has no exact float form and the repeated sums
    // gather rounding errors.
    EXPECT_NEAR(pm.getDisplayedWater(), 3.0f, 0.05f);
    for (int i = 0; i < 10; ++i)
        pm.update(); // settled: no more steps
    EXPECT_NEAR(pm.getDisplayedWater(), 3.0f, 0.05f);

    pm.setItemCountPaid(ProfileManager::kWaterUid, 1);
    // Downwards the step is the same: from 3 to 1 is 20 tenths.
    for (int i = 0; i < 20; ++i)
        pm.update();
    EXPECT_NEAR(pm.getDisplayedWater(), 1.0f, 0.05f);
}

// The step depends on the distance still to go, so large changes run fast and the end counts
// singly. At a distance of 12345 it is 10000; the remaining 2345 takes two steps of 1000, three of
// 100, four of 10 and five of 1.
TEST_F(ProfileManagerUpdateTest, TheMoneyFigureStepsEveryFiftyMilliseconds) {
    ProfileManager& pm = make();
    pm.setItemCountPaid(ProfileManager::kMoneyUid, 12345);
    std::vector<std::int32_t> figures;
    // The figure arrives on the 15th step; the last five rounds show that it then rests.
    for (int i = 0; i < 20; ++i) {
        advance(50);
        pm.update();
        pm.update(); // a second frame within the same 50 ms changes nothing
        figures.push_back(pm.getDisplayedMoney());
    }
    const std::vector<std::int32_t> expected = {
        10000, 11000, 12000, 12100, 12200, 12300, 12310, 12320, 12330, 12340,
        12341, 12342, 12343, 12344, 12345, 12345, 12345, 12345, 12345, 12345,
    };
    EXPECT_EQ(figures, expected);

    // Downwards, and nothing before 50 ms have passed.
    pm.setItemCountPaid(ProfileManager::kMoneyUid, 12000);
    advance(49);
    pm.update();
    EXPECT_EQ(pm.getDisplayedMoney(), 12345);
    // This completes 50 ms since the last step. The distance is 345, so the figure falls by 100.
    advance(1);
    pm.update();
    EXPECT_EQ(pm.getDisplayedMoney(), 12245);

    // The step at each boundary of the distance.
    const std::pair<std::int32_t, std::int32_t> steps[] = {
        {10000, 10000}, {9999, 1000}, {1000, 1000}, {999, 100}, {101, 100},
        {100, 10},      {11, 10},     {10, 1},      {1, 1},     {-101, -100},
    };
    for (auto [distance, step] : steps) {
        // With the display at zero, the distance equals the money set on the next line, and the
        // figure after one update is the step itself.
        pm.setDisplayedMoney(0);
        pm.setItemCountPaid(ProfileManager::kMoneyUid, distance);
        advance(50);
        pm.update();
        EXPECT_EQ(pm.getDisplayedMoney(), step) << distance;
    }
}

} // namespace
