// Buildings at work in the level's own frames: the workshops' rules by kind and level, the start
// of a cycle with its answers and input flights, the drops, the well's refill and the pump, the
// time reductions and the double speed, the storage's boxes, the HUD bar and the deferred swap
// of an upgrade.
#include "world_pass_fixture.h"

#include "gui/bars.h"
#include "profile/farm_kinds.h"
#include "profile/profile_manager.h"
#include "world/building.h"
#include "world/item.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using grv::Building;

// Reads the same game-time channel that productionStart is compared with, so the difference gives
// a cycle's age in milliseconds.
std::uint32_t gameMs() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].time;
}

// A level that writes down the no-money notices the pump asks for.
class NoticeLevel : public grv::SceneGamePlay {
public:
    using SceneGamePlay::SceneGamePlay;
    // Only counts the calls and does not run the base version, so a test can tell one notice from
    // a repeated one.
    void showNoMoney() override { ++noMoney; }
    int noMoney = 0;
};

// field() has to run before build() or itemsOf(), because both go through level, which is null
// until then.
class ProductionTest : public worldpass::WorldPassFixture {
protected:
    // Loads a level and puts it straight into play, with the camera locked and a field centred on
    // the origin that is wide enough for all the positions used below.
    NoticeLevel& field() {
        NoticeLevel& made = makeScene<NoticeLevel>(2);
        events.watch(made);
        // The qualified name calls SceneGame's own load directly, without virtual dispatch.
        made.SceneGame::load();
        made.setStatus(grv::GAME_STATUS_PLAY);
        made.cameraLocked = true;
        made.fieldRect = ruvo::Rect{-1000.0f, 800.0f, 1000.0f, -800.0f};
        made.fieldMarginX = 0;
        made.fieldMarginTop = 0;
        profile().setStorageLevel(4); // room for every test's goods
        level = &made;
        return made;
    }
    // The level takes ownership through the unique_ptr, and the test keeps only a reference. The
    // position is set after registration, so anything that reads it must come later.
    Building& build(std::int32_t uid, std::int32_t lvl, std::int32_t slot, float x = 0.0f,
                    float y = 0.0f) {
        Building& b = level->registerBuilding(std::make_unique<Building>(uid, lvl, slot));
        b.setPosition(x, y, 0.0f);
        return b;
    }
    std::int32_t count(std::int32_t uid) { return profile().getItemCount(uid); }
    // Counts the goods lying in the level, whereas count() reads the stock held by the profile. A
    // finished product shows up here first.
    std::int32_t itemsOf(std::int32_t uid) const {
        return std::int32_t(std::count_if(level->items.begin(), level->items.end(),
                                          [uid](const auto& item) { return item->uid == uid; }));
    }
    // Fills the effect slots from 0 in the order given. The tests construct their buildings
    // afterwards, because a new building's time already includes the active effects.
    void activateEffects(std::initializer_list<std::int32_t> effects) {
        std::int32_t slot = 0;
        for (std::int32_t effect : effects)
            profile().setChosenEffect(slot++, effect);
        profile().applyCollectionEffects();
    }

    NoticeLevel* level = nullptr;
};

TEST_F(ProductionTest, EveryWorkshopTakesItsInputsAndMakesItsOutputByLevel) {
    struct Rule {
        // An input2 of 0 marks a workshop that works from a single input.
        std::int32_t kind, input1, input2, output;
        std::uint32_t times[4];
    };
    // The times are in milliseconds, one for each level from 1 to 4, before the division by 1.5
    // made in the check below.
    const Rule rules[] = {
        {111, 301, 0, 302, {20000, 15000, 15000, 10000}},
        {116, 302, 0, 314, {20000, 18000, 16000, 14000}},
        {121, 314, 0, 307, {20000, 18000, 16000, 15000}},
        {126, 307, 308, 312, {22000, 20000, 18000, 16000}},
        {131, 309, 0, 310, {28000, 24000, 22000, 20000}},
        {136, 303, 0, 304, {25000, 22000, 22000, 20000}},
        {141, 304, 0, 315, {26000, 23000, 21000, 20000}},
        {146, 305, 0, 311, {30000, 26000, 22000, 20000}},
        {151, 315, 313, 324, {28000, 24000, 22000, 20000}},
        {156, 310, 0, 316, {28000, 24000, 22000, 20000}},
        {161, 319, 320, 321, {30000, 28000, 26000, 24000}},
        {166, 311, 0, 319, {30000, 26000, 22000, 20000}},
        {171, 321, 322, 323, {30000, 28000, 26000, 24000}},
        {176, 316, 0, 317, {28000, 26000, 24000, 22000}},
        {181, 317, 318, 325, {28000, 26000, 24000, 22000}},
    };
    for (const Rule& rule : rules) {
        for (std::int32_t lvl = 1; lvl <= 4; ++lvl) {
            // The building is a plain local that is never registered, since its rules follow from
            // kind and level alone.
            Building b(rule.kind, lvl, 1);
            SCOPED_TRACE(std::to_string(rule.kind) + " at " + std::to_string(lvl));
            EXPECT_EQ(b.input1, rule.input1);
            EXPECT_EQ(b.input2, rule.input2);
            EXPECT_EQ(b.output, rule.output);
            // The amount per cycle equals the level: a level 3 workshop takes up to 3 of each
            // input and makes up to 3 products.
            EXPECT_EQ(b.inputPerCycle[std::size_t(rule.input1)], lvl);
            if (rule.input2) {
                EXPECT_EQ(b.inputPerCycle[std::size_t(rule.input2)], lvl);
            }
            EXPECT_EQ(b.outputPerCycle[std::size_t(rule.output)], lvl);
            // The cast drops the fraction: 20000 / 1.5 gives 13333, and 28000 / 1.5 gives 18666.
            EXPECT_EQ(b.productionTime, std::uint32_t(float(rule.times[lvl - 1]) / 1.5f));
            EXPECT_EQ(b.cost, 0);
        }
    }
    // The well: 15 coins a start, its capacity at 401; the pump pays by the second.
    const std::uint32_t wellTimes[] = {3333, 2666, 2000};
    // Level 4 is the pump, which has no price per start, so the cost falls to 0 there and no cycle
    // time is checked.
    for (std::int32_t lvl = 1; lvl <= 4; ++lvl) {
        Building well(101, lvl, 11);
        EXPECT_EQ(well.outputPerCycle[401], grv::wellCapacity(lvl));
        EXPECT_EQ(well.cost, lvl < 4 ? 15 : 0);
        if (lvl < 4) {
            EXPECT_EQ(well.productionTime, wellTimes[lvl - 1]);
        }
    }
    Building storage(106, 2, 10);
    EXPECT_EQ(storage.productionTime, 0u);
}

// One unit of 301 is in stock while level 2 could take two, so the cycle runs with min(2, 1) = 1
// unit. The time stays at the full 10000 ms, as it does not shrink with the units.
TEST_F(ProductionTest, AMixerAtLevelTwoTakesWhatThereIsAndDropsAsManyAfterItsTime) {
    field();
    // The storage stands away from the mixer so that the flight's start and end can be told apart.
    Building& storage = build(106, 1, 10, 400.0f, 300.0f);
    Building& mixer = build(111, 2, 1, -200.0f, 100.0f);
    ASSERT_NE(mixer.model, nullptr);
    profile().setItemCountPaid(301, 1);

    ASSERT_EQ(mixer.activate(), Building::ACTIVATE_STARTED);
    EXPECT_EQ(count(301), 0);
    EXPECT_EQ(mixer.cycleUnits, 1);
    EXPECT_TRUE(mixer.producing);
    EXPECT_EQ(mixer.productionTime, 10000u);
    ASSERT_EQ(mixer.flights.size(), 1u);
    const grv::InputFlight& flight = mixer.flights.front();
    EXPECT_EQ(flight.itemUid, 301);
    EXPECT_EQ(flight.startX, storage.getPosition().x);
    EXPECT_EQ(flight.startY, storage.getPosition().y);
    EXPECT_EQ(flight.endX, -200.0f);
    EXPECT_NE(flight.model, nullptr);
    // Clicking it again while it works answers 5.
    EXPECT_EQ(mixer.activate(), Building::ACTIVATE_REFUSED);

    // The flight lasts half a second.
    frames(26);
    EXPECT_TRUE(mixer.flights.empty());

    // The start is kept in a local so that the elapsed time can be measured after the cycle is
    // over.
    const std::uint32_t start = mixer.productionStart;
    // The limit of 600 frames at 20 ms is 12 seconds, enough for the rest of the 10 second cycle
    // but still finite if it never ends.
    ASSERT_GE(runUntil([&] { return !mixer.producing; }, 600), 0);
    EXPECT_GE(gameMs() - start, 10000u);
    // Frames come every 20 ms, so the end may be noticed slightly late; the window allows less
    // than two frames.
    EXPECT_LT(gameMs() - start, 10040u);
    // The end of the cycle only queues the product. The item itself appears in the level during
    // the following frames, which also bring the queue back to 0.
    EXPECT_EQ(mixer.pendingDrops, 1);
    EXPECT_EQ(mixer.dropUid, 302);
    frames(20);
    EXPECT_EQ(itemsOf(302), 1);
    EXPECT_EQ(mixer.pendingDrops, 0);
}

// A level 3 workshop with 5 units in stock takes 3 and leaves 2, then owes three drops. Each unit
// taken has its own flight.
TEST_F(ProductionTest, ACycleMakesOneProductForEveryUnitTakenOneDropAtATime) {
    field();
    build(106, 1, 10, 400.0f, 300.0f);
    Building& butter = build(141, 3, 1);
    profile().setItemCountPaid(304, 5);
    ASSERT_EQ(butter.activate(), Building::ACTIVATE_STARTED);
    EXPECT_EQ(count(304), 2);
    EXPECT_EQ(butter.flights.size(), 3u);
    // They leave one after the other.
    EXPECT_FLOAT_EQ(butter.flights[1].t, -0.06f);
    // Each flight starts 0.06 further below zero than the one before, which is what spaces them
    // out.
    EXPECT_FLOAT_EQ(butter.flights[2].t, -0.12f);

    // Cuts the running cycle short. The test then runs one frame before it looks at the producing
    // flag and the queued drops.
    ASSERT_TRUE(butter.finishCycle());
    frame();
    EXPECT_FALSE(butter.producing);
    EXPECT_EQ(butter.pendingDrops, 3);
    // No more than one a frame, and 200 ms apart.
    std::vector<std::int32_t> seen;
    // Forty frames are 800 ms, enough for three drops spaced 200 ms apart.
    for (int i = 0; i < 40; ++i) {
        frame();
        seen.push_back(itemsOf(315));
    }
    EXPECT_EQ(seen.back(), 3);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i] - seen[i - 1], 1);
    // The second item comes 11 frames after the first, not 10: at 20 ms a frame the 200 ms have to
    // be exceeded, not just reached.
    EXPECT_EQ(std::find(seen.begin(), seen.end(), 2) - std::find(seen.begin(), seen.end(), 1), 11);
    // With no cycle running there is nothing to finish, and the call answers false.
    EXPECT_FALSE(Building(141, 1, 1).finishCycle());
}

// With two inputs the answer tells which one is missing, or that both are. A refused start must
// leave the stock, the flights and the producing flag as they were.
TEST_F(ProductionTest, MissingInputsAnswerAndTakeNothing) {
    field();
    Building& confect = build(126, 3, 1);
    struct Case {
        std::int32_t first, second, answer;
    };
    const Case cases[] = {{5, 0, Building::ACTIVATE_NO_SECOND},
                          {0, 0, Building::ACTIVATE_NO_INPUTS},
                          {0, 2, Building::ACTIVATE_NO_FIRST}};
    // All cases share one building, so a case that wrongly started a cycle would also spoil the
    // answer of the next one.
    for (const Case& c : cases) {
        profile().setItemCountPaid(307, c.first);
        profile().setItemCountPaid(308, c.second);
        EXPECT_EQ(confect.activate(), c.answer) << c.first << " " << c.second;
        EXPECT_EQ(count(307), c.first);
        EXPECT_EQ(count(308), c.second);
        EXPECT_FALSE(confect.producing);
        EXPECT_TRUE(confect.flights.empty());
    }
    // The lower stock sets the units of both.
    profile().setItemCountPaid(307, 5);
    // Level 3 allows 3 units, but the stocks are 5 and 2, so min(3, 5, 2) = 2 units are taken from
    // each. That leaves 3 and 0, and makes 2 + 2 = 4 flights.
    profile().setItemCountPaid(308, 2);
    EXPECT_EQ(confect.activate(), Building::ACTIVATE_STARTED);
    EXPECT_EQ(count(307), 3);
    EXPECT_EQ(count(308), 0);
    EXPECT_EQ(confect.flights.size(), 4u);

    // A workshop with a single input reports it as the missing first one, not as missing inputs.
    Building& single = build(131, 1, 2);
    EXPECT_EQ(single.activate(), Building::ACTIVATE_NO_FIRST);
    // Kind 135 is not among the workshops in the rules table, and it gets the same answer as a
    // busy building.
    Building& slot = build(135, 1, 3);
    EXPECT_EQ(slot.activate(), Building::ACTIVATE_REFUSED);
}

// No building of kind 106 is registered here, so the flight starts at the workshop's own position.
// The position is off the origin so that a start left at zero would not pass.
TEST_F(ProductionTest, InputsRiseFromTheBuildingItselfWithoutAStorage) {
    field();
    Building& mixer = build(111, 1, 1, 250.0f, -50.0f);
    profile().setItemCountPaid(301, 1);
    ASSERT_EQ(mixer.activate(), Building::ACTIVATE_STARTED);
    ASSERT_EQ(mixer.flights.size(), 1u);
    EXPECT_EQ(mixer.flights[0].startX, 250.0f);
    EXPECT_EQ(mixer.flights[0].startY, -50.0f);
}

// The coins are taken at the start, while the water arrives during the cycle, never more than one
// unit in a frame, and reaches 7 by its end.
TEST_F(ProductionTest, AWellAtLevelTwoCostsFifteenAndFillsSevenUnitsOneAtATime) {
    field();
    Building& well = build(101, 2, 11);
    // Item 402 is the water in stock; 401, used in the rules test, only indexes the well's output
    // per cycle.
    profile().setItemCountPaid(402, 0);
    profile().addMoney(100, grv::IGameHandler::ACTION_REWARD, 0);
    const std::int32_t money = profile().getMoney();

    ASSERT_EQ(well.activate(), Building::ACTIVATE_STARTED);
    EXPECT_EQ(profile().getMoney(), money - 15);
    EXPECT_EQ(well.productionTime, 2666u);
    const std::uint32_t start = well.productionStart;
    std::vector<std::int32_t> water{count(402)};
    // The cycle needs about 134 frames of 20 ms, and the limit of 200 samples keeps a well that
    // never stops from hanging the test.
    while (well.producing && water.size() < 200) {
        frame();
        water.push_back(count(402));
    }
    EXPECT_EQ(water.back(), 7);
    for (std::size_t i = 1; i < water.size(); ++i)
        EXPECT_LE(water[i] - water[i - 1], 1) << "frame " << i;
    EXPECT_GE(gameMs() - start, 2666u);
    EXPECT_LT(gameMs() - start, 2700u);

    // Without the coins it answers 1 and nothing changes.
    profile().addMoney(-profile().getMoney(), grv::IGameHandler::ACTION_REWARD, 0);
    profile().addMoney(10, grv::IGameHandler::ACTION_REWARD, 0);
    EXPECT_EQ(well.activate(), Building::ACTIVATE_NO_MONEY);
    EXPECT_EQ(profile().getMoney(), 10);
    EXPECT_FALSE(well.producing);
}

// Starting with 5 coins, the pump pays 2 at once and 2 more a second later, leaving 1. That is too
// little for a third payment, so it switches itself off and asks for the notice once.
TEST_F(ProductionTest, ThePumpPlantsForTwoCoinsASecondAndStopsWithTheNotice) {
    NoticeLevel& level = field();
    Building& pump = build(101, 4, 11);
    // Empties the purse first, because the exact balances below depend on starting from 5.
    profile().addMoney(-profile().getMoney(), grv::IGameHandler::ACTION_REWARD, 0);
    profile().addMoney(5, grv::IGameHandler::ACTION_REWARD, 0);
    ASSERT_EQ(pump.activate(), Building::ACTIVATE_STARTED);
    EXPECT_TRUE(pump.pumpOn);
    // The pump runs on its own flag and not on a production cycle.
    EXPECT_FALSE(pump.producing);

    frame();
    EXPECT_EQ(profile().getMoney(), 3);
    EXPECT_EQ(level.grassCount, 2);
    // These frames complete the first 50, one second in all, and the next payment is still not
    // due; it falls within the two frames that follow.
    frames(49);
    EXPECT_EQ(profile().getMoney(), 3);
    frames(2);
    EXPECT_EQ(profile().getMoney(), 1);
    EXPECT_EQ(level.grassCount, 4);
    EXPECT_EQ(level.noMoney, 0);
    frames(50);
    EXPECT_FALSE(pump.pumpOn);
    EXPECT_EQ(profile().getMoney(), 1);
    EXPECT_EQ(level.grassCount, 4);
    EXPECT_EQ(level.noMoney, 1);
    // Another second passes without a second notice, because the pump is already off.
    frames(60);
    EXPECT_EQ(level.noMoney, 1);

    // Switched on and off again by clicks.
    profile().addMoney(100, grv::IGameHandler::ACTION_REWARD, 0);
    EXPECT_EQ(pump.activate(), Building::ACTIVATE_STARTED);
    EXPECT_TRUE(pump.pumpOn);
    // Switching off also answers ACTIVATE_STARTED, so the answer alone does not tell which way the
    // pump went.
    EXPECT_EQ(pump.activate(), Building::ACTIVATE_STARTED);
    EXPECT_FALSE(pump.pumpOn);
}

// The percentage comes off before the fixed bonus: 30 % of 18666 is 5599 after truncation, leaving
// 13067, and then 2000 more gives 11067. In the other order the result would be 11667.
TEST_F(ProductionTest, TheReductionsApplyOnceInTheirOrder) {
    field();
    activateEffects({8, 9});
    Building butcher(131, 1, 1);
    EXPECT_EQ(butcher.productionTime, 18666u - 5599u - 2000u);
    EXPECT_TRUE(butcher.foodBoost && butcher.timeBonus);
    EXPECT_FALSE(butcher.craftBoost);
    // The level applies the effects again at its opening: nothing more comes off.
    butcher.applyFoodBoost();
    // The flags checked above record what has been applied, and the unchanged time shows that a
    // second call takes nothing off.
    butcher.applyTimeBonus();
    EXPECT_EQ(butcher.productionTime, 11067u);

    activateEffects({5});
    Building spinner(146, 1, 1);
    EXPECT_EQ(spinner.productionTime, 20000u - 6000u);
    Building mixerFood(111, 2, 1);
    EXPECT_EQ(mixerFood.productionTime, 10000u); // not a craft

    // A time below the bonus ends at once.
    activateEffects({9});
    Building storage(106, 1, 10);
    // The time is unsigned, so taking 2000 from 0 without a floor would wrap round to a huge
    // value.
    EXPECT_EQ(storage.productionTime, 0u);
}

// Both calls act only on a change of state, so repeating either one leaves the time alone. Halving
// is done in whole milliseconds: 13333 becomes 6666, and doubling that gives 13332.
TEST_F(ProductionTest, DoubleSpeedHalvesTheTimeOnceAndSlowingDownRestoresIt) {
    field();
    Building& dryer = build(116, 1, 1);
    EXPECT_EQ(dryer.productionTime, 13333u);
    dryer.speedUp();
    dryer.speedUp();
    EXPECT_EQ(dryer.productionTime, 6666u);
    // A re-dressing while fast halves the new time too.
    dryer.setup(116, 1);
    // setup() brings back the full 13333 for the level, and the speed still in force halves it
    // again.
    EXPECT_EQ(dryer.productionTime, 6666u);
    dryer.slowDown();
    EXPECT_EQ(dryer.productionTime, 13332u);
    dryer.slowDown();
    EXPECT_EQ(dryer.productionTime, 13332u);
}

// The time is adjusted during the frame, so each change of the tutorial flag needs one frame to
// show. The last part checks that this adjustment does not overwrite the halved time of a sped-up
// mixer.
TEST_F(ProductionTest, TheTutorialsMixerWorksInFourSeconds) {
    field();
    Building& mixer = build(111, 1, 1);
    profile().setTutorialRunning(true);
    frame();
    EXPECT_EQ(mixer.productionTime, 4000u);
    profile().setTutorialRunning(false);
    frame();
    EXPECT_EQ(mixer.productionTime, 13333u);
    mixer.speedUp();
    frame();
    EXPECT_EQ(mixer.productionTime, 6666u);
}

// The results fit a rounded-down share of 4 boxes at level 1 and of 8 at levels 2 and 4: 0.99 of 8
// is 7.92, which shows 7. When anything is stored at least one box shows, even at a fill of 0.001.
TEST_F(ProductionTest, StorageBoxesFollowTheFill) {
    struct Case {
        std::int32_t level;
        float fill;
        bool any;
        std::int32_t boxes;
    };
    const Case cases[] = {{1, 0.5f, true, 2},    {1, 0.001f, true, 1}, {1, 0.0f, false, 0},
                          {1, 0.2499f, true, 1}, {1, 1.0f, true, 4},   {2, 0.5f, true, 4},
                          {3, 0.125f, true, 1},  {4, 0.99f, true, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(Building::storageBoxesShown(c.level, c.fill, c.any), c.boxes)
            << c.level << " " << c.fill;
}

// The bar means something different for each kind: used room for the storage, displayed water for
// the well and elapsed time for a workshop.
TEST_F(ProductionTest, TheProgressBarsPercentByKind) {
    field();
    ruvo::GUI::ProgressBar bar("bar", nullptr);
    Building& storage = build(106, 1, 10);
    storage.setProgressBar(&bar);
    profile().setStorageLevel(1);
    profile().setItemCountPaid(301, 0);
    // A sliver as soon as anything is stored: fill 0.01 shows 4 %.
    ASSERT_TRUE(profile().addItem(301));
    const float used = float(profile().getUsedStorage()) / float(profile().getStorageRoom());
    // Guards the setup: the real fill must be tiny, or the 4 % below would not come from the
    // sliver shown for a nearly empty storage.
    ASSERT_LT(used, 0.044f);
    storage.refreshProgressBar();
    EXPECT_EQ(bar.GetPercent(), 4);

    Building& well = build(101, 1, 11);
    ruvo::GUI::ProgressBar wellBar("well", nullptr);
    well.setProgressBar(&wellBar);
    // Half of the level 1 well's 5 units, hence 50 %.
    profile().setDisplayedWater(2.5f);
    well.refreshProgressBar();
    EXPECT_EQ(wellBar.GetPercent(), 50);
    // Floats just below 5 are about 0.0000005 apart, so this literal is stored as exactly 5.
    profile().setDisplayedWater(4.9999999f);
    well.refreshProgressBar();
    EXPECT_EQ(wellBar.GetPercent(), 100);

    Building& mixer = build(111, 1, 1);
    ruvo::GUI::ProgressBar mixerBar("progress", nullptr);
    mixer.setProgressBar(&mixerBar);
    mixer.refreshProgressBar();
    // An idle workshop hides its bar; it shows again once a cycle runs.
    EXPECT_FALSE(mixerBar.IsVisible());
    profile().setItemCountPaid(301, 1);
    ASSERT_EQ(mixer.activate(), Building::ACTIVATE_STARTED);
    frames(50); // a second of 13.333
    mixer.refreshProgressBar();
    EXPECT_TRUE(mixerBar.IsVisible());
    // 1000 of 13333 ms is 7.5 %, and the fraction is dropped.
    EXPECT_EQ(mixerBar.GetPercent(), 7);
}

// setup() with a new level only marks the swap as pending, and the old model stays until the
// effect has played far enough to cover the change.
TEST_F(ProductionTest, AnUpgradeSwapsTheModelPastTheEffectsFrameThirty) {
    field();
    Building& dryer = build(116, 1, 1, 120.0f, 40.0f);
    ASSERT_NE(dryer.upgradeEffect, nullptr);
    const ruvo::MOModel* before = dryer.model->prototype;
    dryer.setup(116, 2);
    ASSERT_TRUE(dryer.swapPending);
    // Stays at -1 if the swap never happens within the 200 frames, which the assertion after the
    // loop catches.
    int swappedAt = -1;
    for (int i = 0; i < 200 && swappedAt < 0; ++i) {
        frame();
        if (!dryer.swapPending)
            swappedAt = i;
    }
    ASSERT_GE(swappedAt, 0);
    EXPECT_NE(dryer.model->prototype, before);
    EXPECT_EQ(dryer.getPosition().x, 120.0f);
    EXPECT_EQ(dryer.level, 2);
    // The frame number is compared only while the effect still plays, since it need not hold the
    // swap's frame once the effect has ended.
    if (dryer.upgradeEffect->playing) {
        EXPECT_GT(dryer.upgradeEffect->frameA, 30);
    }
    EXPECT_EQ(dryer.upgradeEffect->scale.x, 3.0f);
}

} // namespace
