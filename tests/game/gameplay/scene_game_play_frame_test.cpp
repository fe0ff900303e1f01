// The farm level's per-frame work on the scene harness: the storage bonus, the special
// products, moles and flying targets leaving the field, the hammer cursor, timed drops, the
// combometer's decay, the stuck player's rescue and the timer event.
#include "scene_game_play_step_fixture.h"

namespace {

using namespace steptest;

// --- The storage bonus and the special products ---------------------------------------------

TEST_F(SceneGamePlayStepTest, TheStorageBonusSettlesBelowOneAndIsBoundedAbove) {
    SceneGamePlay& level = makeLevel();
    profile().setStorageLevel(1);
    const std::int32_t room = profile().getStorageRoom();
    ASSERT_EQ(room, 100);

    // Half: the bonus climbs towards the room, so the storage nearly doubles (truncation
    // keeps it one short).
    level.globalEvents["BONUS_CERBER"] = 0.5f;
    // Reading the steps as half of room plus bonus, truncated, the bonus runs 50, 75, 87, 93, 96,
    // 98, 99 and then stays, since (100 + 99) / 2 truncates to 99. Twenty frames leave ample
    // margin, and the extra frame below shows that the value has settled and is not still
    // climbing.
    frames(20);
    EXPECT_EQ(profile().getStorageBonus(), room - 1);
    frame();
    EXPECT_EQ(profile().getStorageBonus(), room - 1);

    // Two: it grows every step until room and bonus fill the int32 range, and stays there.
    level.globalEvents["BONUS_CERBER"] = 2.0f;
    // A bonus that at least doubles per step from 99 needs about 25 steps to pass the int32 range,
    // so 40 frames reach the bound and then run on against it.
    frames(40);
    EXPECT_EQ(profile().getStorageBonus(), INT32_MAX - room);
    // Free storage is room plus bonus less what is used. The bound on the bonus lets that sum
    // reach INT32_MAX exactly without wrapping to a negative number.
    EXPECT_EQ(profile().getFreeStorage(), INT32_MAX - profile().getUsedStorage());

    // Not a number reads as none.
    level.globalEvents["BONUS_CERBER"] = std::numeric_limits<float>::quiet_NaN();
    // The bonus stands at its upper bound when the NaN comes in, so one frame has to take it from
    // there to zero, not merely leave a zero alone.
    frame();
    EXPECT_EQ(profile().getStorageBonus(), 0);

    // Without the entry the bonus is gone.
    level.globalEvents["BONUS_CERBER"] = 0.5f;
    // These frames build a bonus up again, so that the zero after the erase comes from the missing
    // entry and not from the NaN before it.
    frames(3);
    level.globalEvents.erase("BONUS_CERBER");
    frame();
    EXPECT_EQ(profile().getStorageBonus(), 0);
}

// Calls updateBonusEffects() directly, without frames, so every call is one step of the boost
// clock. 328 starts the boost; 8 serves as a product that starts nothing and just lets time pass.
TEST_F(SceneGamePlayStepTest, TheBoostProductSpeedsEveryBuildingUpForThirtySeconds) {
    SceneGamePlay& level = makeLevel();
    grv::Building& well = level.registerBuilding(std::make_unique<grv::Building>(101, 1, 11));
    grv::Building& slot = level.registerBuilding(std::make_unique<grv::Building>(110, 1, 1));
    // Odd on purpose: halving truncates 5001 to 2500, and the end of the boost doubles that to
    // 5000, so the odd unit is lost. The even 8000 of the other building comes back exactly.
    well.productionTime = 5001;
    slot.productionTime = 8000;
    level.updateBonusEffects(328);
    EXPECT_FLOAT_EQ(level.boostTime, 30.0f - 0.02f);
    EXPECT_EQ(well.productionTime, 2500u);
    EXPECT_EQ(slot.productionTime, 4000u);
    EXPECT_EQ(well.fast, 1);
    level.updateBonusEffects(8); // boosted once only
    EXPECT_EQ(well.productionTime, 2500u);

    // A slow frame counts as 0.05 s.
    owner().setFixedFps(10.0f);
    // At 10 frames a second a step would be 0.1 s, but it is capped: 0.04 - 0.05 gives -0.01. The
    // boost outlives the call that takes its time below zero; the following call restores the
    // buildings and sets the time to 0.
    level.boostTime = 0.04f;
    level.updateBonusEffects(8);
    EXPECT_FLOAT_EQ(level.boostTime, -0.01f);
    EXPECT_EQ(well.productionTime, 2500u);
    level.updateBonusEffects(8);
    EXPECT_EQ(level.boostTime, 0.0f);
    EXPECT_EQ(well.productionTime, 5000u);
    EXPECT_EQ(slot.productionTime, 8000u);
    EXPECT_EQ(well.fast, 0);
    // With the time at exactly 0 the boost is over, and a further call must not double the
    // production times a second time.
    level.updateBonusEffects(8);
    EXPECT_EQ(well.productionTime, 5000u);
}

TEST_F(SceneGamePlayStepTest, TheComboProductStreamsUntilTheNextReward) {
    SceneGamePlay& level = makeLevel();
    // Left over from an earlier reward. Starting the stream has to clear it, or the next update
    // would take it for a new reward and end the stream at once.
    level.comboRewardFlag = true;
    level.updateBonusEffects(327);
    EXPECT_TRUE(level.comboStream);
    EXPECT_FALSE(level.comboRewardFlag);
    level.updateBonusEffects(8);
    EXPECT_TRUE(level.comboStream);
    level.comboRewardFlag = true; // a reward was paid
    level.updateBonusEffects(8);
    EXPECT_FALSE(level.comboStream);
    EXPECT_FALSE(level.comboRewardFlag);
}

// Works on bare creatures without models, so it checks which kinds get the order to drop and not
// the clips or the products that follow.
TEST_F(SceneGamePlayStepTest, TheDropProductMakesTheLayingAnimalsDrop) {
    SceneGamePlay& level = makeLevel();
    for (std::int32_t kind = 1; kind <= 7; ++kind)
        level.creatures.push_back(std::make_unique<grv::Creature>(kind));
    level.creatures.push_back(std::make_unique<grv::Creature>(grv::CREATURE_SHEEP));
    level.creatures.back()->sleeping = 1;
    level.updateBonusEffects(326);
    // The request is raised and used up within the same call, so it does not carry over and make
    // the animals drop again in a later step.
    EXPECT_FALSE(level.dropRequest);
    std::vector<std::int32_t> actions;
    for (const auto& creature : level.creatures)
        actions.push_back(creature->action);
    // In list order: kinds 1, 2, 4 and 7 get the waking drop, 10, while 3, 5 and 6 keep action 0.
    // The sleeping sheep at the end gets 15, the drop that leaves it asleep.
    EXPECT_EQ(actions, (std::vector<std::int32_t>{10, 10, 0, 10, 0, 0, 10, 15}));
}

// --- Moles and flying targets ---------------------------------------------------------------

TEST_F(SceneGamePlayStepTest, ABeatenMolePaysByItsKindAndLetsItsProductGo) {
    struct Row {
        std::int32_t kind;
        std::int32_t reward;
        const char* text;
    };
    for (const Row& row : {Row{0, 20, "+20"}, Row{1, 35, "+35"}, Row{2, 50, "+50"}}) {
        SceneGamePlay& level = makeLevel();
        level.setStatus(grv::GAME_STATUS_PLAY);
        level.molesSpawned = 3;
        grv::Item* product = nullptr;
        grv::Mole& mole = moleWithProduct(level, row.kind, grv::MOLE_BEATEN, product);
        // Moves the product away from where it lay, as carrying would. Without this the position
        // check at the end would pass even if nothing were put back.
        product->setPosition(140.0f, 60.0f, 0.0f); // carried
        mole.markRemoved();
        const std::int32_t money = profile().getMoney();
        // Empties the recorded HUD lines, as the next line does for the events, so that the exact
        // comparisons below see this one frame.
        hud(level);
        events.take();
        frame();
        EXPECT_EQ(profile().getMoney(), money + row.reward);
        EXPECT_EQ(hud(level),
                  (std::vector<std::string>{std::string("flyMessage(80 50 0, ") + row.text + ")"}));
        // The first event tells how the mole went, 2 for beaten against 3 for escaped; the second
        // carries molesSpawned, here the 3 set above.
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_MOLE),
                  (std::vector<std::string>{"4 2 i:0", "4 0 u:3"}));
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_TARGET_SHOT), (std::vector<std::string>{}));
        EXPECT_TRUE(level.critters.empty());
        // Put back where it lay, and free.
        EXPECT_EQ(product->carrier, nullptr);
        EXPECT_FALSE(product->isCarried());
        EXPECT_FLOAT_EQ(product->getPosition().x, 100.0f);
        EXPECT_EQ(product->getState(), grv::ITEM_LYING);
    }
}

// The counterpart of the beaten mole: no money even for the kind worth 50, and the product leaves
// the field with the mole instead of being freed.
TEST_F(SceneGamePlayStepTest, AnEscapingMoleTakesItsProductQuietly) {
    SceneGamePlay& level = makeLevel();
    level.setStatus(grv::GAME_STATUS_PLAY);
    grv::Item* product = nullptr;
    grv::Mole& mole = moleWithProduct(level, 2, grv::MOLE_ESCAPED, product);
    mole.markRemoved();
    // One without a product leaves without one.
    auto empty = std::make_unique<grv::Mole>(0);
    // Its state is left as constructed, and it still reports 3 like the escaped one: a removed
    // mole that was not beaten counts as gone by itself.
    empty->markRemoved();
    level.critters.push_back(std::move(empty));
    const std::int32_t money = profile().getMoney();
    events.take();
    frame();
    EXPECT_EQ(profile().getMoney(), money);
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_MOLE),
              (std::vector<std::string>{"4 3 i:0", "4 0 u:0", "4 3 i:0", "4 0 u:0"}));
    EXPECT_TRUE(level.critters.empty());
    // The product is marked for removal in this frame but not yet deleted, which is why the
    // pointer can still be read here.
    EXPECT_EQ(product->getRemovalReason(), grv::ITEM_REMOVAL_MOLE);
    EXPECT_EQ(product->quiet, 1);
    EXPECT_FLOAT_EQ(product->target.x, 100.0f);
    EXPECT_FLOAT_EQ(product->target.y, 50.0f);
    EXPECT_EQ(product->carrier, nullptr); // the mole is gone
}

TEST_F(SceneGamePlayStepTest, ARemovedFlyingTargetFiresTheShotOfItsKind) {
    SceneGamePlay& level = makeLevel();
    level.setStatus(grv::GAME_STATUS_PLAY);
    // Kinds -1 to 13 make fifteen targets, but thirteen shots are expected, so two kinds in this
    // range fire none. The event numbers do not simply follow the kind: 13 sits between 21 and 22.
    for (std::int32_t kind = -1; kind <= 13; ++kind) {
        auto target = std::make_unique<grv::Shooting>(kind);
        target->markRemoved();
        level.critters.push_back(std::move(target));
    }
    events.take();
    frame();
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_TARGET_SHOT),
              (std::vector<std::string>{"5 14 i:0", "5 15 i:0", "5 16 i:0", "5 17 i:0", "5 18 i:0",
                                        "5 19 i:0", "5 20 i:0", "5 21 i:0", "5 13 i:0", "5 22 i:0",
                                        "5 23 i:0", "5 24 i:0", "5 25 i:0"}));
    // The mole event is fired for every critter deleted, flying targets included, hence fifteen of
    // them: one per target, even for those without a shot.
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_MOLE).size(), 15u);
    EXPECT_TRUE(level.critters.empty());
}

TEST_F(SceneGamePlayStepTest, CrittersStepOnlyWhileTheWorldRuns) {
    SceneGamePlay& level = makeLevel();
    auto critter = std::make_unique<CountingCritter>();
    // Taken before the move: the level owns the critter from then on, and the reference stays good
    // because the object itself does not move.
    CountingCritter& counted = *critter;
    level.critters.push_back(std::move(critter));
    level.setStatus(grv::GAME_STATUS_PLAY);
    frames(3);
    EXPECT_EQ(counted.steps, 3);
    level.setStatus(grv::GAME_STATUS_SHOP_BUY);
    frames(2);
    EXPECT_EQ(counted.steps, 3);
}

TEST_F(SceneGamePlayStepTest, TheHammerFollowsAHittableMoleUnderThePointerInPlayOnly) {
    SceneGamePlay& level = makeLevel();
    level.defaultCursor = makeCursor();
    level.hammerCursor1 = makeCursor();
    level.hammerCursor2 = makeCursor();
    auto made = std::make_unique<grv::Mole>(1);
    made->pickId = 40;
    grv::Mole& mole = *made;
    level.critters.push_back(std::move(made));
    // This mole has no model, so the frame's own pick finds nothing under the pointer: the
    // test holds the hovered id before every frame, as a pick of the mole would.
    std::int32_t held = grv::kPickNothing;
    // Hides the fixture's frame() for the rest of this test, so the pointer's id is renewed before
    // each step. The call inside must be qualified, since the plain name would mean this lambda.
    const auto frame = [&] {
        level.hoveredId = held;
        scenetest::SceneHarness::frame();
    };
    level.setStatus(grv::GAME_STATUS_PLAY);
    win::SetCursor(level.defaultCursor);

    frame();
    EXPECT_FALSE(level.moleUnderPointer);
    held = 40;
    frame();
    EXPECT_TRUE(level.moleUnderPointer);
    EXPECT_EQ(level.hammerState, 1);
    EXPECT_EQ(win::GetCursor(), level.hammerCursor1);
    // An id no mole carries: leaving the mole has to bring back the default cursor as well as
    // clear the state.
    held = 41;
    frame();
    EXPECT_EQ(level.hammerState, 0);
    EXPECT_EQ(win::GetCursor(), level.defaultCursor);

    // A strike: 100 ms down, 100 ms lifted, then raised.
    held = 40;
    frame();
    level.setHammerCursor(2);
    EXPECT_EQ(win::GetCursor(), level.hammerCursor2);
    // Read right after the strike, so the states below are counted from it. At 20 ms a frame, 20
    // to 80 ms give 2, 100 to 180 ms give 3, and the tenth frame at 200 ms gives 1.
    const std::uint32_t struck = gameClock();
    std::vector<std::int32_t> states;
    while (gameClock() - struck < 200) {
        frame();
        states.push_back(level.hammerState);
    }
    EXPECT_EQ(states, (std::vector<std::int32_t>{2, 2, 2, 2, 3, 3, 3, 3, 3, 1}));
    EXPECT_EQ(win::GetCursor(), level.hammerCursor1);

    // Moles that cannot be hit bring no hammer.
    struct Row {
        const char* what;
        std::function<void()> make;
    };
    // The changes reach the level's mole through a captured reference. hitsLeft has an entry per
    // kind and this mole is of kind 1, so emptying entry 1 alone makes it unhittable.
    const std::vector<Row> rows = {
        {"escaped", [&] { mole.state = grv::MOLE_ESCAPED; }},
        {"beaten to the last hit", [&] { mole.hitsLeft[1] = 0; }},
    };
    for (const Row& row : rows) {
        row.make();
        frame();
        EXPECT_FALSE(level.moleUnderPointer) << row.what;
        EXPECT_EQ(level.hammerState, 0) << row.what;
        // Restores both fields whichever of them the row changed, so that the rows do not depend
        // on each other, and checks that the hammer comes back.
        mole.state = grv::MOLE_IDLING;
        mole.hitsLeft = {2, 3, 5};
        frame();
        EXPECT_EQ(level.hammerState, 1) << row.what;
    }

    // While hitting moles is locked the state moves and the cursor stays.
    held = -1;
    // Puts the hammer away before the lock is set. Otherwise the hammer cursor would already be
    // showing, and the lock could not be seen to hold it back.
    frame();
    level.setLock(11, 1);
    held = 40;
    frame();
    EXPECT_EQ(level.hammerState, 1);
    EXPECT_EQ(win::GetCursor(), level.defaultCursor);
    level.setLock(11, 0);

    // Outside play the hammer stays as it is.
    held = -1;
    level.setStatus(grv::GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ);
    frame();
    EXPECT_EQ(level.hammerState, 1);

    // A removed mole counts no more in the frame it is deleted.
    level.setStatus(grv::GAME_STATUS_PLAY);
    held = 40;
    // The pointer's id still names this mole, but the frame deletes it, so the reference must not
    // be used afterwards; the checks below read the level alone.
    mole.markRemoved();
    frame();
    EXPECT_FALSE(level.moleUnderPointer);
    EXPECT_EQ(level.hammerState, 0);
    EXPECT_TRUE(level.critters.empty());
}

// --- Timed drops ----------------------------------------------------------------------------

TEST_F(SceneGamePlayStepTest, TimedDropsComeOnceAfterTheirDelay) {
    SceneGamePlay& level = makeLevel();
    level.setStatus(grv::GAME_STATUS_PLAY);
    // Delays are measured from this clock value, not from when the drop was added, so it has to be
    // set before the frames are counted.
    level.dropClockStart = levelClock().time;
    level.addTimedDrop(100, grv::CREATURE_CHICKEN, 2);
    level.addTimedDrop(200, grv::CREATURE_BEAR, 3);
    level.bearsEnabled = false;
    events.take();
    frames(4); // 80 ms
    EXPECT_TRUE(level.creatures.empty());
    // The fifth frame reaches 100 ms exactly, which shows that a drop is due at its delay and not
    // one frame later.
    frame();
    ASSERT_EQ(level.creatures.size(), 2u);
    EXPECT_EQ(profile().getItemCount(grv::CREATURE_CHICKEN), 2);
    // Each animal is counted by the profile (its count change) and by the field.
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_COUNT),
              (std::vector<std::string>{"1 1 i:1", "1 1 i:1", "1 1 i:2", "1 1 i:2"}));
    EXPECT_TRUE(level.timedDrops[0].done);
    frames(5);
    // Bears not allowed: the record is done without a bear, and stays done.
    EXPECT_TRUE(level.timedDrops[1].done);
    // Allowing bears afterwards must not bring the skipped ones back. Records are flagged done and
    // kept in the list, so both are still there at the end.
    level.bearsEnabled = true;
    frames(3);
    EXPECT_EQ(level.creatures.size(), 2u);
    EXPECT_EQ(level.bearsOnField, 0);
    EXPECT_EQ(level.timedDrops.size(), 2u);
}

TEST_F(SceneGamePlayStepTest, DroppedBearsArePickableAndCountedOnTheField) {
    SceneGamePlay& level = makeLevel();
    level.setStatus(grv::GAME_STATUS_PLAY);
    level.dropClockStart = levelClock().time;
    level.addTimedDrop(0, grv::CREATURE_BEAR, 3);
    // Read before the drop, because each bear then takes the next id in turn; a bear needs one to
    // be picked by the pointer.
    const std::int32_t firstId = level.nextPickId;
    frame();
    ASSERT_EQ(level.creatures.size(), 3u);
    EXPECT_EQ(level.bearsOnField, 3);
    EXPECT_EQ(level.bearsTotal, 3);
    // Bears are counted by the level's own two counters and not as profile items, unlike the
    // chickens of the test above.
    EXPECT_EQ(profile().getItemCount(grv::CREATURE_BEAR), 0);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(level.creatures[i]->getPickId(), firstId + std::int32_t(i));
}

TEST_F(SceneGamePlayStepTest, ANegativeDropCountIsTakenAsNoneWithAWarning) {
    SceneGamePlay& level = makeLevel();
    // Has to exist before the call below, since the warning is logged while the drop is being
    // added and not when it falls due.
    testsupport::LogCapture log;
    level.addTimedDrop(0, grv::CREATURE_COW, -1);
    EXPECT_EQ(log.count("SceneGamePlay::addTimedDrop() A drop of -1 creatures of kind 2 is "
                        "taken as none"),
              1);
    ASSERT_EQ(level.timedDrops.size(), 1u);
    ASSERT_EQ(level.timedDrops[0].count, 0u); // else the frame below would make billions
    level.setStatus(grv::GAME_STATUS_PLAY);
    level.dropClockStart = levelClock().time;
    frame();
    EXPECT_TRUE(level.creatures.empty());
    // A record with no creatures still completes, so it is not tried again in later frames.
    EXPECT_TRUE(level.timedDrops[0].done);
}

TEST_F(SceneGamePlayStepTest, FurtherBearsStandBesideTheFirstByTheLevelsSpacing) {
    // The first at (300, 0): towards the origin is (-1, 0); bear i of 3 turns by i x pi / 5.
    const ruvo::Vector3f first{300.0f, 0.0f, 7.0f};
    for (std::int32_t i = 1; i <= 2; ++i) {
        const ruvo::Vector3f p = SceneGamePlay::besideFirstBear(first, i, 3, 100.0f, 30);
        // The distance is 1.5 x 100 x 2 = 300, with factor 2 for level 30. Bear 1 turns by 36
        // degrees and lands near (57.3, -176.3), bear 2 by 72 degrees near (207.3, -285.3).
        const float angle = float(i) * std::numbers::pi_v<float> / 5.0f;
        EXPECT_NEAR(p.x, 300.0f - 300.0f * std::cos(angle), 1e-3f) << i;
        EXPECT_NEAR(p.y, -300.0f * std::sin(angle), 1e-3f) << i;
        EXPECT_FLOAT_EQ(p.z, 7.0f);
    }
    struct Row {
        std::int32_t level;
        float factor;
    };
    // Pairs of levels on both sides of each step in the factor: 1 to 25, 26 to 50, 51 to 70, 71 to
    // 90. Outside them the factor is 0 and the bear stands on the first one.
    for (const Row& row : {Row{0, 0}, Row{1, 1}, Row{25, 1}, Row{26, 2}, Row{50, 2}, Row{51, 3},
                           Row{70, 3}, Row{71, 4}, Row{90, 4}, Row{91, 0}}) {
        const ruvo::Vector3f p =
            SceneGamePlay::besideFirstBear({0.0f, -200.0f, 0.0f}, 2, 2, 10.0f, row.level);
        // Turned by a half turn from straight up.
        EXPECT_NEAR(p.y, -200.0f + 15.0f * row.factor * std::cos(std::numbers::pi_v<float> / 2),
                    1e-3f)
            << row.level;
        // Bear 2 of 2 turns by 2 x pi / 4, so the cosine vanishes and the whole distance goes into
        // x: level 26 gives -15 x 2 = -30.
        EXPECT_NEAR(p.x, -15.0f * row.factor, 1e-3f) << row.level;
    }
    // At the origin there is no direction to turn: the bear stands on the first.
    const ruvo::Vector3f centre = SceneGamePlay::besideFirstBear({}, 1, 3, 100.0f, 10);
    EXPECT_EQ(centre.x + centre.y, 0.0f);
}

// --- The combometer -------------------------------------------------------------------------

TEST_F(SceneGamePlayStepTest, TheCombometerDrainsFasterTheHigherItRose) {
    struct Row {
        float shown;
        win::DWORD intervalMs;
    };
    // The interval is 25000 ms divided by the height shown: 500 ms at 50 and 2500 ms at 10.
    for (const Row& row : {Row{50.0f, 500}, Row{10.0f, 2500}}) {
        SceneGamePlay& level = makeLevel();
        level.setStatus(grv::GAME_STATUS_PLAY);
        level.comboValue = level.comboShown = row.shown;
        level.comboTime = float(gameClock());
        // The last 20 ms of each interval as a frame of its own.
        advanceTick(row.intervalMs - 40);
        frame();
        EXPECT_EQ(level.comboValue, row.shown) << row.shown;
        frame();
        EXPECT_EQ(level.comboValue, row.shown - 1.0f) << row.shown;
        // The second interval is as long as the first although the value has dropped, because it
        // follows comboShown and not comboValue: 25000 / 49 would be about 510 ms, and the point
        // would not fall in time.
        advanceTick(row.intervalMs - 40);
        frame();
        EXPECT_EQ(level.comboValue, row.shown - 1.0f) << row.shown;
        frame();
        EXPECT_EQ(level.comboValue, row.shown - 2.0f) << row.shown;
        EXPECT_EQ(lastCombometerLine(level),
                  "setCombometerValue(" + std::to_string(int(row.shown) - 2) + ")");
    }
}

TEST_F(SceneGamePlayStepTest, TheCombometerStandsWhileFrozenOrHeld) {
    SceneGamePlay& level = makeLevel();
    level.comboValue = level.comboShown = 50.0f;
    level.comboTime = float(gameClock());
    level.setStatus(grv::GAME_STATUS_OPTIONS); // game time stands
    advanceTick(1200);
    frames(2);
    EXPECT_EQ(level.comboValue, 50.0f);
    level.setStatus(grv::GAME_STATUS_PLAY);
    level.comboDecayHold = true;
    advanceTick(1200);
    frames(2);
    EXPECT_EQ(level.comboValue, 50.0f);
    level.comboDecayHold = false;
    frame(); // the time held counts now
    // More than two intervals passed during the hold, yet a single point is taken: a frame drains
    // at most one, however late it comes.
    EXPECT_EQ(level.comboValue, 49.0f);
}

TEST_F(SceneGamePlayStepTest, AnEmptyingCombometerForgetsItsRiseAndReward) {
    SceneGamePlay& level = makeLevel();
    level.setStatus(grv::GAME_STATUS_PLAY);
    level.comboValue = 1.5f;
    level.comboShown = 50.0f;
    level.comboReward = 20.0f;
    level.comboTime = float(gameClock());
    // With the frame's own 20 ms this makes the 500 ms interval of height 50, taking 1.5 to 0.5.
    // That is low enough to clear both the height and the reward.
    advanceTick(480);
    frame();
    EXPECT_FLOAT_EQ(level.comboValue, 0.5f);
    EXPECT_EQ(level.comboShown, 0.0f);
    EXPECT_EQ(level.comboReward, 0.0f);
    frame(); // the rest goes at once
    // The value may end below zero and then rests there, as the next 600 ms show, while the HUD is
    // given 0.
    EXPECT_FLOAT_EQ(level.comboValue, -0.5f);
    advanceTick(600);
    frame();
    EXPECT_FLOAT_EQ(level.comboValue, -0.5f);
    EXPECT_EQ(lastCombometerLine(level), "setCombometerValue(0)");
}

// --- The rescue -----------------------------------------------------------------------------

TEST_F(SceneGamePlayStepTest, AStuckPlayerGetsWaterOrCoinsAfterSevenSeconds) {
    struct Row {
        std::int32_t well;
        std::int32_t money;
        std::int32_t water; // after the rescue
        std::int32_t moneyAfter;
    };
    for (const Row& row : {Row{0, 10, 1, 10}, Row{1, 10, 1, 10}, Row{2, 10, 1, 10},
                           Row{3, 10, 2, 10}, Row{4, 1, 0, 2}, Row{4, 5, 0, 5}}) {
        SceneGamePlay& level = makeLevel();
        profile().setWellLevel(row.well);
        profile().setItemCountPaid(grv::ProfileManager::kWaterUid, 0);
        // addMoney() takes a difference, so the money held is subtracted to land on exactly the
        // row's amount.
        profile().addMoney(row.money - profile().getMoney(), grv::IGameHandler::ACTION_REWARD, 0);
        level.setStatus(grv::GAME_STATUS_PLAY);
        frame();
        ASSERT_TRUE(level.rescueArmed) << row.well;
        const std::uint32_t armed = levelClock().time;
        // 6960 ms and the frame's 20 make 6980, just short of the seven seconds. The frame after
        // that reaches 7000 and must bring the rescue, so both sides of the limit are checked.
        advanceTick(6960);
        frame();
        ASSERT_EQ(levelClock().time - armed, 6980u);
        EXPECT_EQ(profile().getItemCount(grv::ProfileManager::kWaterUid), 0) << row.well;
        frame();
        EXPECT_EQ(profile().getItemCount(grv::ProfileManager::kWaterUid), row.water) << row.well;
        EXPECT_EQ(profile().getMoney(), row.moneyAfter) << row.well;
    }
}

// Each row starts from the same stuck state, no water, 10 coins and no car, and changes one thing.
// A single frame is enough, because arming happens in the first step that finds the player stuck.
TEST_F(SceneGamePlayStepTest, TheRescueWaitsOnlyForAPlayerWithNoWayOn) {
    struct Row {
        const char* what;
        std::function<void(SceneGamePlay&)> make;
        bool armed;
    };
    const std::vector<Row> rows = {
        {"stuck", [](SceneGamePlay&) {}, true},
        {"money to plant",
         [this](SceneGamePlay&) { profile().addMoney(5, grv::IGameHandler::ACTION_REWARD, 0); },
         false},
        {"grass on the field", [](SceneGamePlay& level) { level.grassCount = 1; }, false},
        {"water left",
         [this](SceneGamePlay&) { profile().setItemCountPaid(grv::ProfileManager::kWaterUid, 1); },
         false},
        {"a car with nothing to sell",
         [this](SceneGamePlay&) { profile().setTransportLevel(grv::ProfileManager::kCar, 1); },
         true},
    };
    for (const Row& row : rows) {
        SceneGamePlay& level = makeLevel();
        profile().setTransportLevel(grv::ProfileManager::kCar, 0);
        profile().setItemCountPaid(grv::ProfileManager::kWaterUid, 0);
        profile().addMoney(10 - profile().getMoney(), grv::IGameHandler::ACTION_REWARD, 0);
        // Comes after the common setup, which would otherwise overwrite the row's change to water,
        // money or car.
        row.make(level);
        level.setStatus(grv::GAME_STATUS_PLAY);
        frame();
        EXPECT_EQ(level.rescueArmed, row.armed) << row.what;
    }
}

// --- The frame ------------------------------------------------------------------------------

TEST_F(SceneGamePlayStepTest, TheTimerEventFiresOncePerStepInEveryStatusButARestart) {
    SceneGamePlay& level = makeLevel();
    std::vector<grv::GameStatus> seen;
    for (const grv::GameStatus status : {grv::GAME_STATUS_PLAY, grv::GAME_STATUS_PAUSE,
                                         grv::GAME_STATUS_TUTORIAL_DIALOG, grv::GAME_STATUS_EXIT}) {
        level.resetStatus();
        level.setStatus(status);
        // Drops what the status change itself may have fired, leaving the events of the one frame
        // to be counted.
        events.take();
        frame();
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_TIMER).size(), 1u) << status;
    }
    // A running tutorial machine steps the game itself, once.
    level.active = true;
    level.levelIndex = 6;
    level.resetStatus();
    level.setStatus(grv::GAME_STATUS_PLAY);
    events.take();
    frame();
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_TIMER).size(), 1u);
}

} // namespace
