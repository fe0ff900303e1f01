// The combometer (its tiers, limit, doubling, sound and event) and the collection effects a
// level applies, on the scene harness.
#include "game/gameplay/level_script_fixture.h"

#include "core/timer.h"
#include "gameplay/game_triggers.h"
#include "ui/game_menu.h"
#include "world/building.h"
#include "world/creature.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// A level from the third on, at a combo rate of 1.
class ComboTest : public leveltest::LevelScriptTest {
protected:
    void SetUp() override {
        LevelScriptTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so this check stops here
        // before level, which may not be set, is used.
        if (HasFatalFailure())
            return;
        // Indices count from zero, so 2 is the third level; at 0 and 1 addComboPoints neither
        // raises the bar nor pays.
        level->levelIndex = 2;
        profile().setComboRate(1.0f);
    }

    // The money a rise paid, and what it answered.
    struct Rise {
        // False does not mean unpaid: the rise that fills the bar pays 500 and still answers
        // false.
        bool result;
        std::int32_t paid;
    };
    // The pay is the change in the profile's balance across the one call, because addComboPoints
    // itself returns only a bool.
    Rise rise(float points) {
        const std::int32_t before = profile().getMoney();
        const bool result = level->addComboPoints(points);
        return {result, profile().getMoney() - before};
    }

    // Makes effects active as the collections screen does.
    void activate(std::initializer_list<std::int32_t> effects) {
        // Effects go into slots 0, 1, 2 in list order. Slots past the end of a shorter list are
        // not touched here, so a later call with fewer effects does not clear them.
        std::int32_t slot = 0;
        for (std::int32_t effect : effects)
            profile().setChosenEffect(slot++, effect);
        profile().applyCollectionEffects();
    }
};

TEST_F(ComboTest, RisesOfTenPayEachTierOnceAndTheFullBarEmptiesIt) {
    // The bar stands at 10, 20, 30 and so on after each entry. The rises to 20, 40, 60, 80 and 100
    // pay 20, 50, 100, 300 and 500; those between pay nothing.
    const Rise expected[] = {{false, 0},  {true, 20}, {false, 0},  {true, 50}, {false, 0},
                             {true, 100}, {false, 0}, {true, 300}, {false, 0}, {false, 500}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Rise got = rise(10.0f);
        EXPECT_EQ(got.result, expected[i].result) << "rise " << i + 1;
        EXPECT_EQ(got.paid, expected[i].paid) << "rise " << i + 1;
    }
    EXPECT_EQ(level->comboValue, 0.0f);
    EXPECT_EQ(level->comboShown, 0.0f);
    EXPECT_EQ(level->comboReward, 0.0f);
    // The flag outlives the reset that takes the value, the shown value and the reward back to
    // zero.
    EXPECT_TRUE(level->comboRewardFlag);
    // A fresh start: the next 20 pays the first tier again.
    EXPECT_EQ(rise(20.0f).paid, 20);
}

// 95 passes the first four tiers at once, yet one call pays at most one tier. The half-point rises
// to 95.5, 96 and 96.5 then collect the tiers still owed, one each.
TEST_F(ComboTest, OneLargeRisePaysOneTier) {
    const Rise big = rise(95.0f);
    EXPECT_TRUE(big.result);
    EXPECT_EQ(big.paid, 20);
    EXPECT_EQ(level->comboValue, 95.0f);
    EXPECT_EQ(rise(0.5f).paid, 50);
    EXPECT_EQ(rise(0.5f).paid, 100);
    EXPECT_EQ(rise(0.5f).paid, 300);
    const Rise full = rise(3.5f); // 100
    EXPECT_FALSE(full.result);
    EXPECT_EQ(full.paid, 500);
}

TEST_F(ComboTest, ARiseFarPastTheFullBarIsShownWithinTheIntRange) {
    EXPECT_EQ(rise(1e30f).paid, 20);
    // Empties the menu's call log, so the count below covers the single stepGame alone.
    level->gameMenu->takeCalls();
    level->stepGame();
    const std::vector<std::string> calls = level->gameMenu->takeCalls();
    // 1e30 does not fit a 32-bit int, and converting it as it is would be undefined, so the menu
    // gets a capped number while comboValue stays uncapped.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "setCombometerValue(2000000000)"), 1);
    EXPECT_EQ(level->comboValue, 1e30f) << "kept until the next rise";
}

// The bar goes 10, 20, 30 and then stays at 30, so the 40 that the second tier needs is out of
// reach and the remaining rises pay nothing.
TEST_F(ComboTest, TheLimitHoldsTheBarSoOnlyTheFirstTierPays) {
    level->comboLimit = 30;
    std::int32_t paid = 0;
    for (int i = 0; i < 10; ++i) {
        paid += rise(10.0f).paid;
        EXPECT_LE(level->comboValue, 30.0f);
    }
    EXPECT_EQ(level->comboValue, 30.0f);
    EXPECT_EQ(paid, 20);
}

TEST_F(ComboTest, RisesFollowTheRateAndEffectFifteenDoublesThem) {
    profile().setComboRate(2.0f);
    // Three points at rate 2 add 6. With the effect active the same three add 12, and 6 + 12 gives
    // 18.
    rise(3.0f);
    EXPECT_EQ(level->comboValue, 6.0f);
    activate({15});
    rise(3.0f);
    EXPECT_EQ(level->comboValue, 18.0f);
}

TEST_F(ComboTest, TheFirstTwoLevelsHaveNoCombometer) {
    events.watch(*level);
    for (std::int32_t index : {0, 1}) {
        level->levelIndex = index;
        const Rise got = rise(50.0f);
        EXPECT_FALSE(got.result);
        EXPECT_EQ(got.paid, 0);
        EXPECT_EQ(level->comboValue, 0.0f);
    }
    EXPECT_TRUE(events.take().empty());
}

// The event carries the bar's new total, not the points added: 10 on top of 12.5 is reported as
// 22.5.
TEST_F(ComboTest, EveryRiseFiresTheComboEventAndStampsTheGameClock) {
    events.watch(*level);
    frames(3);
    rise(12.5f);
    EXPECT_EQ(level->comboTime,
              float(ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].time));
    EXPECT_EQ(level->comboShown, 12.5f);
    rise(10.0f);
    // The second rise pays the first tier, a reward whose money the level is asked about.
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_COMBO),
              (std::vector<std::string>{"3 0 f:12.5", "3 0 f:22.5", "3 1 i:20"}));
}

TEST_F(ComboTest, TheSoundIsNotStartedAgainWhileItPlays) {
    level->sounds.sounds["sfx_combometer_up"] =
        sound().makeSound("sfx_combometer_up", 0, nullptr, 0); // plays 1000 ms
    sound().take();
    // The bar reaches 20 and then 40, so both rises pay a tier, but only the first may start the
    // sound.
    rise(20.0f); // pays
    rise(20.0f); // pays, while the sound still plays
    EXPECT_EQ(sound().take(), (std::vector<std::string>{"play sfx_combometer_up"}));
    frames(60);
    sound().take(); // what the level's opening did meanwhile
    // The bar is at 60 and the third tier pays; the sound has ended by now, so it starts again.
    rise(20.0f);
    EXPECT_EQ(sound().take(), (std::vector<std::string>{"play sfx_combometer_up"}));
    rise(1.0f); // pays nothing, plays nothing
    EXPECT_TRUE(sound().take().empty());
}

// --- Collection effects ----------------------------------------------------------------------

using CollectionEffectsTest = ComboTest;

TEST_F(CollectionEffectsTest, TheEffectsRunInTheirOrder) {
    grv::Building& mixer = level->registerBuilding(std::make_unique<grv::Building>(111, 1, 1));
    grv::Building& spinner = level->registerBuilding(std::make_unique<grv::Building>(146, 1, 2));
    grv::Building& well = level->registerBuilding(std::make_unique<grv::Building>(101, 1, 11));
    // The free upgrade starts from what the profile holds for the slot, so the well is recorded
    // there as well as placed on the level.
    profile().registerBuilding(101, 1, 11);
    // The uid follows from the kind's first uid and the level: the storage goes from level 2 to 3,
    // and 106 + 3 - 1 is the 108 checked below.
    profile().registerBuilding(106, 2, 10);
    level->goldTime = 180000;
    level->silverTime = 300000;
    events.watch(*level);

    activate({16, 12, 1});
    level->applyCollectionEffects();
    // The free well upgrade is bought for real; the pig comes onto the field.
    EXPECT_EQ(profile().getWellLevel(), 2);
    EXPECT_EQ(profile().getSlotUid(11), 102);
    EXPECT_EQ(well.level, 2);
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_BUILDING_BOUGHT),
              (std::vector<std::string>{"13 0 i:102"}));
    activate({10, 5, 14});
    level->applyCollectionEffects();
    EXPECT_EQ(profile().getStorageLevel(), 3);
    EXPECT_EQ(profile().getStorageRoom(), 600);
    EXPECT_EQ(profile().getSlotUid(10), 108);
    // The craft boost reaches the spinner only.
    EXPECT_TRUE(spinner.craftBoost);
    EXPECT_FALSE(mixer.craftBoost);
    EXPECT_EQ(spinner.productionTime, 20000u - 6000u);
    activate({9, 8, 17});
    level->applyCollectionEffects();
    // The order of the cuts shows in the result: 3999 is 30% of 13333 without its fraction, and
    // 2000 comes off afterwards, leaving 7334. Taking the 2000 first would leave 7934.
    EXPECT_EQ(mixer.productionTime, 13333u - 3999u - 2000u);
    EXPECT_EQ(spinner.productionTime, 14000u - 2000u);

    std::vector<std::int32_t> kinds;
    for (const auto& creature : level->creatures)
        kinds.push_back(creature->kind);
    // Creatures stand in the order they were added, so this list also fixes the order of the
    // effects that bring them.
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{4, 1, 1, 1, 6}));
    EXPECT_EQ(profile().getItemCount(1), 3);
    // Each purchase and each application lays the boards out again.
    EXPECT_EQ(level->gameMenu->countCalls("clearBoards"), 5);
    // Three applications ran, yet gold and silver time each grew by 10000 only once.
    EXPECT_EQ(level->goldTime, 190000u);
    EXPECT_EQ(level->silverTime, 310000u);
}

// Level 4 is the top for both, so the first application buys nothing and lays the boards out once.
// The second runs on the same activation, and its one purchase adds a second layout.
TEST_F(CollectionEffectsTest, TheFreeUpgradesStopAtTheTopLevel) {
    profile().registerBuilding(101, 4, 11);
    profile().registerBuilding(106, 4, 10);
    activate({1, 10});
    level->applyCollectionEffects();
    EXPECT_EQ(level->gameMenu->countCalls("clearBoards"), 1);
    // One below the top still gets its upgrade: the well at 104 becomes the pump.
    profile().registerBuilding(101, 3, 11);
    level->gameMenu->takeCalls();
    level->applyCollectionEffects();
    EXPECT_EQ(profile().getWellLevel(), 4);
    EXPECT_EQ(profile().getSlotUid(11), 104);
    EXPECT_EQ(level->gameMenu->countCalls("clearBoards"), 2);
}

TEST_F(CollectionEffectsTest, WithoutEffectsOnlyTheBoardsAreLaidOut) {
    level->registerBuilding(std::make_unique<grv::Building>(111, 1, 1));
    level->goldTime = 1000;
    level->gameMenu->takeCalls();
    level->applyCollectionEffects();
    EXPECT_EQ(level->gameMenu->countCalls("clearBoards"), 1);
    EXPECT_EQ(level->goldTime, 1000u);
}

} // namespace
