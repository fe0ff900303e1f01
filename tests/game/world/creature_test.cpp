// The creature itself: construction in the level's and the script's form, joining the level
// (index, effects, sounds, the bear's box), dropping products, death, tear-down and the target
// link that a deleted target clears.
#include "creature_field.h"

#include "core/random.h"
#include "lua/lua_exceptions.h"
#include "lua/lua_state.h"
#include "script/script.h"
#include "system/system.h"
#include "world/item.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using creaturetest::CreatureField;
using grv::Creature;

// The sound file a bank name of the creature was loaded from, or "" when none.
std::string soundFile(const Creature& creature, const std::string& name) {
    // getSound can come back null for a name the bank does not hold, and the cast passes that null
    // on. A sound that is not a RecordingSound ends in "" too, so an empty result does not tell
    // the two apart.
    auto* sound = dynamic_cast<scenetest::RecordingSound*>(creature.sounds.getSound(name));
    return sound ? sound->soundName() : "";
}

class CreatureTest : public CreatureField {};

TEST_F(CreatureTest, TheLevelsFormStartsWithTheDocumentedValuesAndAScriptNotRunYet) {
    Creature creature(grv::CREATURE_COW);
    EXPECT_EQ(creature.getType(), grv::ENTITY_CREATURE);
    EXPECT_EQ(creature.kind, grv::CREATURE_COW);
    EXPECT_EQ(creature.action, grv::CREATURE_IDLE);
    EXPECT_EQ(creature.productUid, 518);
    EXPECT_FLOAT_EQ(creature.animSpeed, 1.0f);
    EXPECT_EQ(creature.collisionFilter, 1);
    EXPECT_EQ(creature.handleBonus, 1);
    EXPECT_FLOAT_EQ(creature.walkSpeed, 0.0f);
    EXPECT_EQ(creature.index, 0);
    EXPECT_EQ(creature.model, nullptr);
    EXPECT_EQ(creature.scene, nullptr);
    EXPECT_TRUE(creature.events.empty());
    ASSERT_NE(creature.stopwatch, nullptr);
    EXPECT_FLOAT_EQ(creature.stopwatch->step, 1.0f / 30.0f);
    ASSERT_NE(creature.script, nullptr);
    // Construction loads the script but leaves it unrun. The tests below build on this gap: they
    // replace the text with setText after construction and before init, which starts the AI.
    EXPECT_FALSE(creature.script->executed);
    EXPECT_EQ(creature.script->getResourceName(), "store/scripts/ai/animals.lua");
}

TEST_F(CreatureTest, LookAheadIsOneDrawOfTheGeneratorBetween160And229) {
    std::set<float> seen;
    // Seeding twice with the same number gives the constructor the very draw the test has just
    // read. A draw of 75, for example, must give 160 + 75 % 70 = 165. An earlier draw added to the
    // constructor would shift the sequence and fail here.
    for (unsigned seed = 1; seed <= 400; ++seed) {
        win::srand(seed);
        const int draw = win::rand();
        win::srand(seed);
        Creature creature(grv::CREATURE_CHICKEN);
        EXPECT_EQ(creature.lookAhead, float(160 + draw % 70)) << seed;
        EXPECT_EQ(creature.lookAhead, std::trunc(creature.lookAhead));
        EXPECT_GE(creature.lookAhead, 160.0f);
        EXPECT_LE(creature.lookAhead, 229.0f);
        seen.insert(creature.lookAhead);
    }
    // The set is ordered, so its first and last elements are the smallest and largest values seen.
    // The bounds inside the loop would also accept a narrower range; these two lines demand that
    // 400 seeds reach both ends.
    EXPECT_EQ(*seen.begin(), 160.0f);
    EXPECT_EQ(*seen.rbegin(), 229.0f);
}

TEST_F(CreatureTest, TwoCreaturesOfOneKindHaveLuaStatesOfTheirOwn) {
    Creature first(grv::CREATURE_PIG);
    Creature second(grv::CREATURE_PIG);
    ASSERT_NE(first.script, nullptr);
    ASSERT_NE(second.script, nullptr);
    EXPECT_NE(first.script->getLuaState(), second.script->getLuaState());
    // The name is written as a global of the first state. If both scripts ran in one state, the
    // second would read 7 here instead of nil.
    first.script->doString("hunger = 7");
    EXPECT_EQ((*first.script)["hunger"].value().asNumber(), 7.0);
    EXPECT_EQ((*second.script)["hunger"].value().typeName(), "nil");
}

TEST_F(CreatureTest, TheScriptsFormTakesExactlyOneNumberAndNothingElse) {
    using Diluculum::LuaValueList;
    struct Case {
        const char* name;
        LuaValueList params;
        const char* error; // null: made
    };
    // The count is checked apart from the type, with a message of its own. The string "3" is
    // refused although Lua itself would convert it to a number, so the check looks at the type and
    // not at whether a conversion would work.
    const Case cases[] = {
        {"none", {}, "Creature::Creature() Exactly one parameter was expected."},
        {"two", {1.0, 2.0}, "Creature::Creature() Exactly one parameter was expected."},
        {"a string", {"3"}, "Type mismatch: 'number' was expected but 'string' was found."},
        {"a boolean", {true}, "Type mismatch: 'number' was expected but 'boolean' was found."},
    };
    for (const Case& c : cases) {
        try {
            Creature creature(c.params);
            // Reached only if the constructor returns normally. An exception of another type is
            // not caught here and fails the test through the framework.
            ADD_FAILURE() << c.name << ": made";
        } catch (const Diluculum::LuaError& error) {
            EXPECT_STREQ(error.what(), c.error) << c.name;
        }
    }
    // A whole number is taken as it is, a fraction truncated; no script, no stopwatch and no
    // draw of the generator.
    win::srand(5);
    // The first value after the seed is kept for comparison and the generator is then set back. If
    // either constructor below drew a number, the last line of the test would get a later value of
    // the sequence.
    const int next = win::rand();
    win::srand(5);
    for (double kind : {5.0, 2.9}) {
        Creature creature(LuaValueList{kind});
        // The cast truncates towards zero: 5.0 gives 5 and 2.9 gives 2, not 3.
        EXPECT_EQ(creature.kind, std::int32_t(kind));
        EXPECT_EQ(creature.getType(), grv::ENTITY_CREATURE);
        EXPECT_TRUE(creature.events.empty());
        EXPECT_EQ(creature.script, nullptr);
        EXPECT_EQ(creature.stopwatch, nullptr);
        EXPECT_EQ(creature.heartBlowModel, nullptr);
    }
    EXPECT_EQ(win::rand(), next);
}

TEST_F(CreatureTest, IndicesFollowTheOrderOfJoiningAndKeepCountingPastRemovedCreatures) {
    add(grv::CREATURE_CHICKEN);
    add(grv::CREATURE_COW);
    level->creatures.clear(); // gone, but counted
    // The index comes from the level's counter and not from the place in the list. After the clear
    // this sheep stands at place 0, yet it gets 2, because the chicken and the cow used up 0 and
    // 1.
    Creature& third = add(grv::CREATURE_SHEEP);
    EXPECT_EQ(third.index, 2);
    EXPECT_EQ(level->creatureCounter, 3);
    EXPECT_EQ(third.getScene(), level);
}

TEST_F(CreatureTest, JoiningLoadsTheHeartsArrivalEffectAndTheKindsSounds) {
    struct Case {
        std::int32_t kind;
        const char* arrival;
    };
    const Case cases[] = {
        {grv::CREATURE_CHICKEN, "store/sounds/sfx_chicken.wav"},
        {grv::CREATURE_COW, "store/sounds/sfx_cow_1.wav"},
        {grv::CREATURE_DOG, "store/sounds/sfx_dog_1.wav"},
        {grv::CREATURE_PIG, "store/sounds/sfx_pig_1.wav"},
        {grv::CREATURE_BEAR, "store/sounds/sfx_bear_1.wav"},
        {grv::CREATURE_CAT, "store/sounds/sfx_cat_2.wav"},
        {grv::CREATURE_SHEEP, "store/sounds/sfx_sheep_1.wav"},
    };
    for (const Case& c : cases) {
        // A capture for each round keeps the counts below to one creature; a capture around the
        // loop would add up the entries of the kinds before.
        testsupport::LogCapture log;
        Creature creature(c.kind);
        // This has to come before init, which starts the AI. With a script that loads no model,
        // everything found on the creature afterwards was put there by init itself.
        creature.script->setText(kQuietAI);
        // Values other than zero, so that the zeros expected below prove a reset by init and not
        // just untouched initial values.
        creature.steerClock = 3.0f;
        creature.mapPoint = 2;
        creature.init(level);
        // The AI's start is the one warning.
        EXPECT_EQ(log.count("class=\"warning\""), 1) << c.kind << log.text();
        EXPECT_EQ(log.count("Creature::init() AI initialization\n"), 1) << c.kind;
        EXPECT_EQ(soundFile(creature, "sfx_in"), c.arrival);
        EXPECT_EQ(soundFile(creature, "sfx_fall"),
                  c.kind == grv::CREATURE_BEAR ? "store/sounds/sfx_bear_fall.wav" : "");
        // The bear's four are sfx_in and sfx_fall, checked above, and the sfx_bear_box and
        // sfx_click that the box test looks up. The other kinds have sfx_in alone.
        EXPECT_EQ(creature.sounds.sounds.size(), c.kind == grv::CREATURE_BEAR ? 4u : 1u);
        for (ruvo::MOModel* heart :
             {creature.heartBlowModel.get(), creature.heartSpinModel.get()}) {
            ASSERT_NE(heart, nullptr) << c.kind;
            EXPECT_TRUE(heart->isInstance());
            ASSERT_NE(heart->currentAnimation, nullptr);
            EXPECT_EQ(heart->currentAnimation->animationName, "process");
            EXPECT_EQ(heart->playing, 0); // until the script asks for a heart
            EXPECT_EQ(heart->looping, 0);
        }
        ASSERT_NE(creature.appearModel, nullptr) << c.kind;
        EXPECT_TRUE(creature.appearModel->isInstance());
        EXPECT_TRUE(creature.appearModel->hasAnimation("process"));
        EXPECT_EQ(creature.boxModel != nullptr, c.kind == grv::CREATURE_BEAR);
        EXPECT_EQ(creature.steerClock, 0.0f);
        EXPECT_EQ(creature.mapPoint, 0);
        EXPECT_EQ(creature.model, nullptr); // the script loads it, and this one loads none
    }
}

TEST_F(CreatureTest, AKindOutsideTheTableGetsHeartsButNoSoundAndNoArrivalEffect) {
    // The kinds in use run from 1 to 7. Nine must pass through both construction and init without
    // an exception, and only the parts chosen by kind stay empty.
    Creature creature(9);
    creature.script->setText(kQuietAI);
    creature.init(level);
    EXPECT_TRUE(creature.sounds.sounds.empty());
    EXPECT_EQ(creature.appearModel, nullptr);
    EXPECT_NE(creature.heartBlowModel, nullptr);
    EXPECT_NE(creature.heartSpinModel, nullptr);
    EXPECT_EQ(creature.boxModel, nullptr);
}

TEST_F(CreatureTest, EachBearHasABoxModelOfItsOwnWithTenStagesAt2Point3) {
    Creature& first = add(grv::CREATURE_BEAR);
    Creature& second = add(grv::CREATURE_BEAR);
    ASSERT_NE(first.boxModel, nullptr);
    ASSERT_NE(second.boxModel, nullptr);
    // Separate objects, and not instances of a shared model either, unlike the hearts and the
    // arrival effect. The stage or scale of one bear's box therefore cannot show on another's.
    EXPECT_NE(first.boxModel.get(), second.boxModel.get());
    EXPECT_FALSE(first.boxModel->isInstance());
    EXPECT_EQ(first.boxModel->scale.x, 2.3f);
    EXPECT_EQ(first.boxModel->scale.y, 2.3f);
    EXPECT_EQ(first.boxModel->scale.z, 2.3f);
    // Ten animations in all, together with the ten names looked up below, leave no room for a
    // further one under an unexpected name.
    EXPECT_EQ(first.boxModel->getAnimationCount(), 10);
    for (int stage = 1; stage <= 10; ++stage)
        EXPECT_TRUE(first.boxModel->hasAnimation("stage_" + std::to_string(stage))) << stage;
    EXPECT_EQ(first.boxStage, 0);
    EXPECT_EQ(first.unwindClock, 0.0f);
    EXPECT_EQ(soundFile(first, "sfx_bear_box"), "store/sounds/sfx_bear_box.wav");
    EXPECT_EQ(soundFile(first, "sfx_click"), "store/sounds/sfx_click.wav");
}

TEST_F(CreatureTest, ABearIsPickedByThreeStackedSpheresAndAnyOtherCreatureByOne) {
    for (std::int32_t kind : {1, 2, 3, 4, 5, 6, 7}) {
        Creature& creature = add(kind, 40.0f, -30.0f, 2.0f);
        creature.pickId = 17;
        std::vector<grv::PickShape> shapes;
        creature.collectPickShapes(shapes);
        // The radius is half the model's widest ground extent, and sphere i has its centre i radii
        // above the creature's position. With a radius of 20 and the creature at height 2, a
        // bear's centres lie at 2, 22 and 42, so neighbouring spheres overlap and cover its
        // upright body without gaps.
        const float r = creature.model->getMaxSizeXY() / 2.0f;
        ASSERT_EQ(shapes.size(), kind == grv::CREATURE_BEAR ? 3u : 1u) << kind;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            EXPECT_EQ(shapes[i].radius, r);
            EXPECT_EQ(shapes[i].x, 40.0f);
            EXPECT_EQ(shapes[i].y, -30.0f);
            EXPECT_FLOAT_EQ(shapes[i].z, 2.0f + float(i) * r) << kind << " " << i;
            EXPECT_EQ(shapes[i].id, 17);
        }
    }
}

TEST_F(CreatureTest, WithoutAScriptTheAIStartIsAFatalEntryAndTheEffectsStillLoad) {
    Creature creature(grv::CREATURE_DOG);
    // Taken away before init, so that the AI start finds nothing to run. The failure is logged and
    // not thrown: init goes on to load the effects, and the creature still gets its index.
    creature.script.reset();
    testsupport::LogCapture log;
    creature.init(level);
    EXPECT_EQ(log.count("Creature::doInitAI() Can't initialize AI. AI Script not loaded\n"), 1);
    EXPECT_NE(creature.heartBlowModel, nullptr);
    EXPECT_NE(creature.appearModel, nullptr);
    EXPECT_EQ(creature.index, 0);
}

TEST_F(CreatureTest, DropsThrowTheProductBackwardsAndAFirstProductTurnsIntoTheRegularOne) {
    struct Case {
        std::int32_t product;
        std::vector<std::int32_t> dropped; // by two drops in a row
        std::int32_t after;
    };
    // A first product is dropped once as itself and then replaces productUid with the regular one.
    // From 326 the first drop gives 326 and the second 301, and 301 stays. A uid that yields no
    // item leaves both the field and productUid as they were.
    const Case cases[] = {
        {8, {}, 8}, // drops nothing, ever
        {326, {326, 301}, 301},
        {327, {327, 305}, 305},
        {328, {328, 303}, 303},
        {301, {301, 301}, 301},
        {518, {}, 518}, // the default: no item has that uid
    };
    for (const Case& c : cases) {
        // The hens of earlier rounds stay in the level, but their products must go, or the list
        // gathered below would hold them as well.
        level->items.clear();
        Creature& hen = add(grv::CREATURE_CHICKEN, 100.0f, -50.0f);
        hen.productUid = c.product;
        hen.dropProduct();
        hen.dropProduct();
        std::vector<std::int32_t> dropped;
        for (const auto& item : level->items)
            dropped.push_back(item->uid);
        EXPECT_EQ(dropped, c.dropped) << c.product;
        EXPECT_EQ(hen.productUid, c.after) << c.product;
    }
    // Thrown from half the model's height along the negated first row of its transform: with
    // the hen turned a quarter about z that row is (0, 1, 0), so the product flies towards -y.
    level->items.clear();
    Creature& hen = add(grv::CREATURE_CHICKEN, 100.0f, -50.0f);
    setYaw(hen.model->transform, 3.14159265f / 2.0f);
    hen.productUid = 301;
    hen.dropProduct();
    ASSERT_EQ(level->items.size(), 1u);
    const grv::Item& egg = *level->items[0];
    EXPECT_EQ(egg.getState(), grv::ITEM_THROWN);
    EXPECT_NEAR(egg.flightPosition.x, 100.0f, 1e-4f);
    EXPECT_NEAR(egg.flightPosition.y, -50.0f, 1e-4f);
    EXPECT_FLOAT_EQ(egg.flightPosition.z, hen.model->getSizeY() / 2.0f);
    // 220 along the ground from that height.
    const float height = egg.flightPosition.z;
    EXPECT_NEAR(egg.direction.x, 0.0f, 1e-5f);
    // The product flies from its height to a ground point 220 away, and direction is that path at
    // unit length. Its y part is therefore 220 over the length of the slanted path: at a height of
    // 20 that would be -220 / 220.9, about -0.996.
    EXPECT_NEAR(egg.direction.y, -220.0f / std::sqrt(220.0f * 220.0f + height * height), 1e-5f);
    EXPECT_NE(egg.getPickId(), 0); // the level took it onto the field
}

TEST_F(CreatureTest, DeathPlaysOneOfTheTwoCriesUnlessOneIsPlayingAndRemovesTheCreature) {
    // Without the cries: nothing plays, and it is still removed.
    Creature& mute = add(grv::CREATURE_SHEEP);
    // take hands over what was recorded so far and empties the record, so the check further down
    // sees nothing from the sheep's joining.
    sound().take();
    {
        testsupport::LogCapture log;
        // Removal goes through Die, which the log entry and the CREATURE_DEAD action below show.
        // The cows further down call Die directly.
        mute.markRemoved();
        EXPECT_EQ(log.count("Creature::Die\n"), 1);
    }
    EXPECT_EQ(mute.action, grv::CREATURE_DEAD);
    EXPECT_TRUE(mute.isRemoved());
    EXPECT_TRUE(sound().take().empty());

    // With both: randomInt(0, 1) picks, 1 the first and 0 the second.
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        // The cow must exist before the generator is seeded, because its constructor draws
        // lookAhead. Seeded earlier, Die would no longer get the first draw, which is the one the
        // test predicts.
        Creature& cow = add(grv::CREATURE_COW);
        ASSERT_TRUE(cow.sounds.LoadSound("store/sounds/sfx_animal_die_1.wav", "s1"));
        ASSERT_TRUE(cow.sounds.LoadSound("store/sounds/sfx_animal_die_2.wav", "s2"));
        win::srand(seed);
        // This uses up the draw that Die will make, so the seed is set again on the next line. The
        // two must call randomInt with the same bounds to agree.
        const bool first = randomInt(0, 1) == 1;
        win::srand(seed);
        sound().take();
        cow.Die();
        EXPECT_EQ(sound().take(),
                  (std::vector<std::string>{first ? "play store/sounds/sfx_animal_die_1.wav"
                                                  : "play store/sounds/sfx_animal_die_2.wav"}))
            << seed;
        // While that cry lasts, a second death adds none.
        cow.Die();
        EXPECT_TRUE(sound().take().empty());
        // The cries are shared content: the next cow must not find them still playing.
        cow.sounds.stopAll();
        sound().take();
    }
}

TEST_F(CreatureTest, TearDownIsLoggedAndTellsWhoWatchesTheCreature) {
    // Declared before the creature so that it outlives it: the creature keeps a bare pointer to
    // the watcher and calls it while being destroyed.
    struct Watcher : grv::IEntityRelatedObjects {
        void onEntityRemoved() override { told = true; }
        bool told = false;
    } watcher;
    // Outside the inner block, because the entry it waits for is written by the destructor at the
    // end of that block.
    testsupport::LogCapture log;
    {
        Creature creature(grv::CREATURE_CAT);
        creature.init(level);
        creature.addRelatedObject(&watcher);
    }
    EXPECT_TRUE(watcher.told);
    EXPECT_EQ(log.count("Creature::~Creature()\n"), 1);
}

TEST_F(CreatureTest, ADeletedTargetClearsTheLinkAndAnEatingCreatureGoesIdle) {
    Creature& cow = add(grv::CREATURE_COW, 0.0f, 0.0f);
    cow.walkSpeed = 100.0f;
    std::unique_ptr<grv::Item> tuft = grv::Item::create(grv::kGrassUid);
    ASSERT_NE(tuft, nullptr);
    tuft->setPosition(600.0f, 0.0f, 0.0f);
    // Ownership moves to the level and tuft is empty from here on. The returned reference is valid
    // until the level's items are cleared below.
    grv::Item& placed = level->addItemToField(std::move(tuft));
    cow.setTargetEntity(&placed);
    cow.action = grv::CREATURE_EAT;
    // Some frames with the target still in place show that the creature keeps eating by itself, so
    // the later change to idle can be put down to the deletion.
    frames(5);
    EXPECT_EQ(cow.action, grv::CREATURE_EAT);
    EXPECT_EQ(cow.target.x, 600.0f); // walking to the tuft
    level->items.clear();            // the level deletes the tuft
    // The link is cleared during the deletion, before another frame runs. The action follows only
    // when the next update finds no target.
    EXPECT_EQ(cow.getTargetEntity(), nullptr);
    frame();
    EXPECT_EQ(cow.action, grv::CREATURE_IDLE);

    // A creature deleted first leaves nothing on its target's list, even when it is its own.
    Creature& hen = add(grv::CREATURE_CHICKEN, 300.0f, 300.0f);
    Creature& pig = add(grv::CREATURE_PIG, -300.0f, 300.0f);
    hen.setTargetEntity(&pig);
    pig.setTargetEntity(&pig);
    // One entry from the hen and one from the pig, which is registered with itself.
    EXPECT_EQ(pig.getRelatedObjects().size(), 2u);
    // The hen's destructor has to take its entry off the pig's list. If it stayed, the pig's own
    // deletion would later call into a hen that is gone.
    std::erase_if(level->creatures, [&](const auto& c) { return c.get() == &hen; });
    EXPECT_EQ(pig.getRelatedObjects().size(), 1u);
    // Here the pig goes while it is its own target, so its tear-down meets its own entry in the
    // list. No expectation follows: the run has to get through it.
    level->creatures.clear();
}

} // namespace
