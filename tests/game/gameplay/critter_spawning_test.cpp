// Bears, moles and flying targets coming onto a loaded level by chance and by time: the chance
// rule, the bear clock, the mole check of every product with its kinds, counters and events,
// the tutorial's mole, the timed targets and the fruit on the location's trees.
#include "game/gameplay/scene_game_play_step_fixture.h"

#include "gameplay/env_tree_tag.h"
#include "profile/farm_kinds.h"
#include "resource/mo_mesh.h"

#include <map>
#include <set>

namespace steptest {
namespace {

using grv::Shooting;

// Drives the spawning checks of a level by hand: a test moves the level clock, calls a step such
// as stepBearSpawning or stepTimedTargets, or puts a product on the field, and then reads what
// joined creatures or critters. The helper playing() switches the chance sources off first, so a
// test turns on the one it studies. The level clock, the profile and the random seed are shared
// state that a test sets before it steps. Some tests also run whole frames, to show that the game
// step makes the same checks.
class CritterSpawningTest : public SceneGamePlayStepTest {
protected:
    // Gives a level in play with the bear chance at zero and no moles left. Level index 0 keeps
    // timed targets away as well, since they do not come at indexes 0 and 1.
    SceneGamePlay& playing() {
        SceneGamePlay& level = makeLevel();
        level.setStatus(grv::GAME_STATUS_PLAY);
        // Only what a test asks for comes.
        level.bearChance = 0.0f;
        level.molesLeft = {0, 0, 0};
        // Starting the target clock at the present keeps time already on the level clock from
        // counting as waiting time.
        level.lastTargetTime = levelClock().time;
        profile().setCurrentLevelIndex(0);
        return level;
    }
    // The type check is what makes the downcast valid. The level still owns the critters, so these
    // pointers die when a test pops or clears the list; fetch them again after such a change.
    static std::vector<Shooting*> targets(SceneGamePlay& level) {
        std::vector<Shooting*> out;
        for (const auto& critter : level.critters)
            if (critter->getType() == grv::ENTITY_SHOOTING)
                out.push_back(static_cast<Shooting*>(critter.get()));
        return out;
    }
    static std::vector<grv::Mole*> moles(SceneGamePlay& level) {
        std::vector<grv::Mole*> out;
        for (const auto& critter : level.critters)
            if (critter->getType() == grv::ENTITY_MOLE)
                out.push_back(static_cast<grv::Mole*>(critter.get()));
        return out;
    }
    // Counts by asking the creatures themselves, so the result can be held against the level's own
    // counter, bearsOnField.
    static std::int32_t bears(SceneGamePlay& level) {
        return std::int32_t(std::count_if(level.creatures.begin(), level.creatures.end(),
                                          [](const auto& c) { return c->isBear(); }));
    }
    // The level takes ownership and hands back a reference. Adding the item is also what runs the
    // mole check, so with the mole chance at 1 this call can add a critter too.
    static grv::Item& product(SceneGamePlay& level, std::int32_t uid = 301) {
        std::unique_ptr<grv::Item> item = grv::Item::create(uid);
        EXPECT_NE(item, nullptr);
        return level.addItemToField(std::move(item));
    }
};

TEST_F(CritterSpawningTest, TheChanceRule) {
    struct Row {
        float chance;
        int lowest; // passes out of 6000
        int highest;
    };
    // The draw's upper bound follows ten times one minus the chance. For 0.5 that is 5, so six
    // values of which one passes, about 1000 of 6000; 0.9 gives 1, so about 3000. At 0.91 and 0.95
    // the bound falls below 1 and nothing passes, although the chance is higher.
    const Row rows[] = {
        {1.0f, 6000, 6000}, {1.5f, 6000, 6000}, {0.0f, 0, 0},       {-0.5f, 0, 0},
        {0.95f, 0, 0},      {0.91f, 0, 0},      {0.9f, 2700, 3300}, // 0 to 1
        {0.5f, 850, 1150},                                          // 0 to 5: one in six
        {0.1f, 480, 720},                                           // 0 to 9: one in ten
    };
    // A fixed seed makes the counts repeat from run to run; the ranges leave room for a different
    // sequence.
    reseed(11);
    for (const Row& row : rows) {
        int passes = 0;
        for (int i = 0; i < 6000; ++i)
            passes += SceneGamePlay::passesChance(row.chance) ? 1 : 0;
        EXPECT_GE(passes, row.lowest) << row.chance;
        EXPECT_LE(passes, row.highest) << row.chance;
    }
}

TEST_F(CritterSpawningTest, WithChanceOneABearComesEveryFiveSecondsAndWithZeroNone) {
    SceneGamePlay& level = playing();
    ASSERT_TRUE(profile().unlockEntity(grv::kBearUid));
    // Chance 0: nothing, and the clock is left where it was.
    const std::uint32_t kept = level.lastBearTime;
    // Ten seconds are two full bear intervals, so a bear would have been due twice.
    for (int i = 0; i < 500; ++i) { // 10 s
        levelClock().time += 20;
        level.stepBearSpawning();
    }
    EXPECT_EQ(bears(level), 0);
    EXPECT_EQ(level.lastBearTime, kept);

    level.bearChance = 1.0f;
    // The ten idle seconds left the bear clock behind. Without this restart the first bear would
    // come on the first step, and five would fit in the run instead of four.
    level.lastBearTime = levelClock().time;
    std::vector<std::uint32_t> arrivals;
    // 1050 steps of 20 ms make 21000 ms, so bears are due at 5000, 10000, 15000 and 20000, with
    // one second to spare.
    for (int i = 0; i < 1050; ++i) { // 21 s
        const std::int32_t before = bears(level);
        levelClock().time += 20;
        level.stepBearSpawning();
        if (bears(level) > before)
            arrivals.push_back(levelClock().time);
    }
    ASSERT_EQ(arrivals.size(), 4u);
    for (std::size_t i = 1; i < arrivals.size(); ++i)
        EXPECT_EQ(arrivals[i] - arrivals[i - 1], 5000u);
    EXPECT_EQ(level.bearsOnField, 4);
    // The clock restarts whether a bear came or not.
    level.bearChance = 0.5f;
    // One jump of a whole interval makes the check due. At 0.5 the draw may fail, so the clock is
    // tested and not the number of bears.
    levelClock().time += 5000;
    level.stepBearSpawning();
    EXPECT_EQ(level.lastBearTime, levelClock().time);
    // The game step runs the check.
    level.bearChance = 1.0f;
    // Setting the bear clock back by a full interval makes a bear due in the very next frame.
    level.lastBearTime = levelClock().time - 5000;
    const std::int32_t before = bears(level);
    frame();
    EXPECT_EQ(bears(level), before + 1);
    EXPECT_EQ(level.lastBearTime, levelClock().time);
}

TEST_F(CritterSpawningTest, BearsNeedTheUnlockTheSwitchAndNoEffectSix) {
    struct Row {
        const char* name;
        bool unlocked;
        bool enabled;
        bool effectSix;
    };
    // Each row breaks one condition and leaves the other two met. The locked row stands first,
    // before any row has unlocked the bear.
    const Row rows[] = {
        {"locked", false, true, false},
        {"switched off", true, false, false},
        {"effect 6", true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SceneGamePlay& level = playing();
        if (row.unlocked) {
            ASSERT_TRUE(profile().unlockEntity(grv::kBearUid));
        }
        if (row.effectSix) {
            profile().setChosenEffect(0, 6);
            profile().applyCollectionEffects();
            ASSERT_TRUE(profile().isCollectionEffectActive(6));
        }
        level.bearsEnabled = row.enabled;
        level.bearChance = 1.0f;
        const std::uint32_t kept = level.lastBearTime;
        for (int i = 0; i < 3; ++i) {
            // 6000 ms is more than the five-second interval, so the time condition holds at each
            // of the three checks.
            levelClock().time += 6000;
            level.stepBearSpawning();
        }
        EXPECT_EQ(bears(level), 0);
        // A forbidden bear leaves its clock alone, unlike a failed draw, which restarts it.
        EXPECT_EQ(level.lastBearTime, kept);
        // The effect is set in the profile and not in the level, so it is taken back here before
        // the next row.
        profile().setChosenEffect(0, 0);
        profile().applyCollectionEffects();
        destroyScene();
    }
}

TEST_F(CritterSpawningTest, AMoleOfAKindWithMolesLeftGrabsTheNewProduct) {
    SceneGamePlay& level = playing();
    level.moleChance = 1.0f;
    // Kind 1 is the one kind with moles left, so the draw has a single possible outcome.
    level.molesLeft = {0, 2, 0};
    // Empties the event record, so that the lines compared below come from the first product
    // alone.
    events.take();
    grv::Item& first = product(level);
    std::vector<grv::Mole*> came = moles(level);
    ASSERT_EQ(came.size(), 1u);
    EXPECT_EQ(came[0]->kind, 1);
    EXPECT_EQ(came[0]->product, &first);
    // The mole is numbered straight after its product, so the product has its pick id before the
    // mole is made.
    EXPECT_EQ(came[0]->getPickId(), first.getPickId() + 1);
    EXPECT_EQ(came[0]->pickable, 1);
    EXPECT_EQ(level.lastMoleTime, levelClock().time);
    // A line reads type, parameter, value. Type 4 is the mole event, and its parameter is 1 here
    // and 2 for the second mole. It comes before the line for uid 301, so the mole is announced
    // ahead of the product it grabs.
    EXPECT_EQ(events.take(), (std::vector<std::string>{"2 10 i:1", "4 1 i:0", "2 301 i:1"}));
    product(level);
    EXPECT_EQ(moles(level).size(), 2u);
    EXPECT_EQ(moles(level)[1]->kind, 1);
    // Each mole uses up one of its kind: 2 falls to 0 over the two products, while both counters
    // below rise to 2.
    EXPECT_EQ(level.molesLeft, (std::array<std::int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(level.molesOnField, 2);
    EXPECT_EQ(level.molesSpawned, 2);
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_MOLE), (std::vector<std::string>{"4 2 i:0"}));
    // None left: the third product stays alone.
    product(level);
    EXPECT_EQ(moles(level).size(), 2u);
    // Grass never calls a mole.
    level.molesLeft = {3, 0, 0};
    product(level, 401);
    EXPECT_EQ(moles(level).size(), 2u);
}

TEST_F(CritterSpawningTest, TheKindIsDrawnAmongThoseLeftAndTheChanceCounts) {
    SceneGamePlay& level = playing();
    level.moleChance = 1.0f;
    // A hundred of each kind outlasts the hundred products below, so neither kind can run out and
    // skew the draw.
    level.molesLeft = {100, 0, 100};
    reseed(3);
    std::map<std::int32_t, int> kinds;
    for (int i = 0; i < 100; ++i) {
        product(level);
        // At chance 1 each product brings a mole, so the last critter of that type is the one just
        // made.
        ++kinds[moles(level).back()->kind];
    }
    // The size is checked before kinds is indexed, because indexing a map adds a missing key.
    EXPECT_EQ(kinds.size(), 2u);
    EXPECT_GT(kinds[0], 25);
    EXPECT_GT(kinds[2], 25);
    // An ordinary chance: about one product in eight calls a mole at 0.3.
    level.moleChance = 0.3f;
    const std::size_t before = moles(level).size();
    for (int i = 0; i < 400; ++i)
        product(level);
    const std::size_t came = moles(level).size() - before;
    // One in eight of 400 products is about 50, and the 100 moles still left are enough for that.
    EXPECT_GT(came, 25u);
    EXPECT_LT(came, 80u);
}

TEST_F(CritterSpawningTest, NoMoleComesDuringTheTutorialOrUnderEffectSix) {
    SceneGamePlay& level = playing();
    level.moleChance = 1.0f;
    level.molesLeft = {5, 5, 5};
    // The active flag stands for a running tutorial. The blocks below set one obstacle at a time
    // and clear it before the next.
    level.active = true;
    product(level);
    EXPECT_TRUE(moles(level).empty());
    level.active = false;
    profile().setChosenEffect(0, 6);
    profile().applyCollectionEffects();
    product(level);
    EXPECT_TRUE(moles(level).empty());
    profile().setChosenEffect(0, 0);
    profile().applyCollectionEffects();
    level.molesEnabled = false;
    product(level);
    EXPECT_TRUE(moles(level).empty());
    level.molesEnabled = true;
    product(level);
    // With the obstacles gone the same setup brings a mole, which shows that the empty results
    // came from them. The counter stays at 1, so refused products were not counted.
    EXPECT_EQ(moles(level).size(), 1u);
    EXPECT_EQ(level.molesSpawned, 1);
}

TEST_F(CritterSpawningTest, TheTutorialMoleTakesAProductNotGrass) {
    SceneGamePlay& level = playing();
    level.active = true;
    EXPECT_FALSE(level.sendTutorialMole(1)) << "an empty field";
    product(level, 401);
    EXPECT_FALSE(level.sendTutorialMole(1)) << "grass only";
    grv::Item& taken = product(level);
    // A consumed product must be passed over, which leaves the one added next as the only choice.
    taken.consume(grv::ITEM_REMOVAL_COLLECTED, false);
    grv::Item& lying = product(level, 302);
    events.take();
    const std::int32_t nextId = level.nextPickId;
    ASSERT_TRUE(level.sendTutorialMole(2));
    std::vector<grv::Mole*> came = moles(level);
    ASSERT_EQ(came.size(), 1u);
    EXPECT_EQ(came[0]->kind, 2);
    EXPECT_EQ(came[0]->product, &lying);
    EXPECT_EQ(came[0]->escapeTime, 0u);
    // The mole takes one fresh pick id, but unlike a chance mole it moves neither counter and
    // sends no event.
    EXPECT_EQ(came[0]->getPickId(), nextId);
    EXPECT_EQ(level.nextPickId, nextId + 1);
    EXPECT_EQ(level.molesSpawned, 0);
    EXPECT_EQ(level.molesOnField, 0);
    EXPECT_TRUE(events.take().empty());
    // A product another mole holds is not taken twice.
    EXPECT_FALSE(level.sendTutorialMole(0));
}

TEST_F(CritterSpawningTest, TimedTargetsComeFromTheThirdLevelAtMostFourOfTheUsedKinds) {
    SceneGamePlay& level = playing();
    // 20 ms of level clock and one check, as each game step has it.
    auto tick = [&] {
        levelClock().time += 20;
        level.stepTimedTargets();
    };
    for (std::int32_t index : {0, 1}) {
        profile().setCurrentLevelIndex(index);
        // 3000 ticks of 20 ms are 60 s, six times the shortest gap between targets.
        for (int i = 0; i < 3000; ++i) // 60 s
            tick();
        EXPECT_TRUE(targets(level).empty()) << index;
    }

    profile().setCurrentLevelIndex(2);
    std::vector<std::uint32_t> arrivals;
    std::map<std::int32_t, int> kinds;
    for (int i = 0; i < 60000; ++i) { // 20 minutes
        const std::size_t before = level.critters.size();
        tick();
        ASSERT_LE(targets(level).size(), 4u);
        // The tick has just moved the clock, so equal times mean the target clock restarted in
        // this tick. This is recorded apart from the growth of the critter list below.
        if (level.lastTargetTime == levelClock().time)
            arrivals.push_back(levelClock().time);
        if (level.critters.size() > before) {
            const Shooting& made = *static_cast<const Shooting*>(level.critters.back().get());
            ++kinds[made.kind];
            EXPECT_EQ(made.hovered, 1);
            EXPECT_EQ(made.pickable, 1);
            EXPECT_EQ(made.getPickId(), level.nextPickId - 1);
        }
        // Room again: the oldest goes.
        if (targets(level).size() == 4u)
            level.critters.pop_front();
    }
    // Twenty minutes hold at most 120 gaps of ten seconds, so 80 restarts leave room for longer
    // waits.
    ASSERT_GE(arrivals.size(), 80u);
    for (std::size_t i = 1; i < arrivals.size(); ++i)
        ASSERT_GE(arrivals[i] - arrivals[i - 1], 10000u);
    // The draws 5, 6, 7 and 12 are never used; the others all are.
    std::set<std::int32_t> seen;
    for (const auto& [kind, count] : kinds)
        seen.insert(kind);
    EXPECT_EQ(seen, (std::set<std::int32_t>{0, 1, 2, 3, 4, 8, 9, 10, 11}));
}

TEST_F(CritterSpawningTest, FourTargetsOnTheFieldHoldTheSpawnerBack) {
    SceneGamePlay& level = playing();
    profile().setCurrentLevelIndex(4);
    // Ticks until four targets are out or the given number of ticks is used up, so a spawner that
    // is held back cannot hang the test.
    auto tickUntilFour = [&](int most) {
        for (int i = 0; i < most && targets(level).size() < 4u; ++i) {
            levelClock().time += 20;
            level.stepTimedTargets();
        }
    };
    for (int i = 0; i < 4; ++i)
        level.addFlyingTarget(std::make_unique<Shooting>(grv::SHOOTING_FROG));
    for (int i = 0; i < 3000; ++i) {
        levelClock().time += 20;
        level.stepTimedTargets();
    }
    EXPECT_EQ(targets(level).size(), 4u);
    // With one of the four gone there is room, and the spawner must fill it within a minute.
    level.critters.pop_back();
    tickUntilFour(3000);
    EXPECT_EQ(targets(level).size(), 4u);
    // Lock 29 holds it back too.
    level.critters.pop_back();
    level.setLock(29, 1);
    tickUntilFour(3000);
    EXPECT_EQ(targets(level).size(), 3u);
    level.setLock(29, 0);
    // The game step runs the check.
    levelClock().time += 10000;
    // The 10000 ms added above cover the shortest gap, so ordinary frames can bring the fourth
    // target soon.
    ASSERT_GE(runUntil([&] { return targets(level).size() == 4u; }, 100), 0);
}

TEST_F(CritterSpawningTest, NoOwlInTheTown) {
    // Location 0 is asked for directly, since playing() makes the fixture's default level.
    SceneGamePlay& level = makeLevel(0);
    level.setStatus(grv::GAME_STATUS_PLAY);
    profile().setCurrentLevelIndex(3);
    std::set<std::int32_t> kinds;
    for (int i = 0; i < 30000; ++i) {
        levelClock().time += 20;
        level.stepTimedTargets();
        for (Shooting* target : targets(level))
            kinds.insert(target->kind);
        // Clearing the field at each pass keeps the limit of four from holding the spawner back
        // during the ten minutes.
        level.critters.clear();
    }
    EXPECT_EQ(kinds.count(grv::SHOOTING_OWL), 0u);
    // Several kinds must turn up, or the missing owl would prove nothing.
    EXPECT_GE(kinds.size(), 5u);
}

TEST_F(CritterSpawningTest, PickIdsAndOwlPaths) {
    SceneGamePlay& level = playing();
    const std::int32_t id = level.nextPickId;
    EXPECT_EQ(level.addFlyingTarget(std::make_unique<Shooting>(grv::SHOOTING_BIRD)).getPickId(),
              id);
    // The second and third targets land two ids after the one before, yet the counter ends just
    // past the owl, at id + 5. The ids id + 1 and id + 3 belong to none of the three.
    EXPECT_EQ(
        level.addFlyingTarget(std::make_unique<Shooting>(grv::SHOOTING_TUMBLEWEED)).getPickId(),
        id + 2);
    EXPECT_EQ(level
                  .addFlyingTarget(
                      std::make_unique<Shooting>(grv::SHOOTING_OWL, SceneGamePlay::owlPathOf(2)))
                  .getPickId(),
              id + 4);
    EXPECT_EQ(level.nextPickId, id + 5);
    EXPECT_EQ(SceneGamePlay::owlPathOf(0), nullptr);
    EXPECT_STREQ(SceneGamePlay::owlPathOf(1), "game_grand_farm_owl_path");
    EXPECT_STREQ(SceneGamePlay::owlPathOf(2), "game_player_farm_owl_path");
    EXPECT_STREQ(SceneGamePlay::owlPathOf(3), "game_village_owl_path");
    EXPECT_EQ(SceneGamePlay::owlPathOf(4), nullptr);
}

TEST_F(CritterSpawningTest, FruitHangsOnTheNearSideOfItsTree) {
    SceneGamePlay& level = playing();
    ASSERT_GE(level.envTreeTags.size(), 2u);
    std::set<std::string> placesUsed;
    for (int i = 0; i < 60; ++i) {
        std::unique_ptr<Shooting> fruit = level.makeFruit(grv::SHOOTING_APPLE);
        ASSERT_NE(fruit, nullptr);
        EXPECT_EQ(fruit->kind, grv::SHOOTING_APPLE);
        // Its tree tag: the nearest of the location's tree tags but the first.
        ruvo::MOTag* nearest = nullptr;
        float best = 1e9f;
        // Starts at 1 because the first tag bears no fruit. Height is left out of the distance, as
        // the fruit hangs well above its tag.
        for (std::size_t t = 1; t < level.envTreeTags.size(); ++t) {
            const float d = std::hypot(fruit->position.x - level.envTreeTags[t]->position.x,
                                       fruit->position.y - level.envTreeTags[t]->position.y);
            if (d < best) {
                best = d;
                nearest = level.envTreeTags[t];
            }
        }
        ASSERT_NE(nearest, nullptr);
        EXPECT_LT(best, 100.0f);
        EXPECT_NE(nearest, level.envTreeTags[0]);
        placesUsed.insert(nearest->name);
        const ruvo::Vector3f base = nearest->position;
        // A dot product of the fruit's offset with the direction from the tree to the origin. For
        // a tree at (100, 0), fruit at (90, 0) gives -10 * -100 = 1000, the near side; at (110, 0)
        // it gives -1000.
        const float towardsCentre =
            (fruit->position.x - base.x) * -base.x + (fruit->position.y - base.y) * -base.y;
        EXPECT_GE(towardsCentre, 0.0f) << nearest->name;
        EXPECT_GT(fruit->position.z, 50.0f) << "up in the crown";
    }
    // Sixty fruits must reach each tree tag except the first, so the tree is drawn and not fixed.
    EXPECT_EQ(placesUsed.size(), level.envTreeTags.size() - 1);
}

TEST_F(CritterSpawningTest, NoFruitWithoutASecondTreeTagOrAMatchingTree) {
    SceneGamePlay& level = playing();
    // Copies the pointers, so that the level's list can be cut down and put back.
    const std::vector<ruvo::MOTag*> kept = level.envTreeTags;
    level.envTreeTags.resize(1);
    EXPECT_EQ(level.makeFruit(grv::SHOOTING_ASHBERRY), nullptr);
    level.envTreeTags.clear();
    EXPECT_EQ(level.makeFruit(grv::SHOOTING_ASHBERRY), nullptr);
    // A tag whose tree no model's first mesh names, and one that does not read.
    ruvo::MOTag odd;
    // This name reads well, as tree palm and number 1, so the refusal comes from the search for a
    // matching model.
    odd.name = "tag_env_tree_palm_1";
    ruvo::MOTag bad;
    // There is no number after the tree name, so the tag fails at the reading, before any model is
    // looked for.
    bad.name = "tag_env_tree_summer";
    for (ruvo::MOTag* tag : {&odd, &bad}) {
        // The real first tag fills the place that is skipped, which leaves the tag under test as
        // the only one to choose.
        level.envTreeTags = {kept[0], tag};
        EXPECT_EQ(level.makeFruit(grv::SHOOTING_ASHBERRY), nullptr) << tag->name;
    }
    // The two made-up tags are locals of this test, and the level outlives them, so its list must
    // not keep pointing at them.
    level.envTreeTags = kept;
}

} // namespace
} // namespace steptest
