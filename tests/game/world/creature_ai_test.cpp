// The AI bridge: when the four script functions are called, with what, and what a failing call
// costs the creature; and the sample AI script of the store driving the animals.
#include "creature_field.h"

#include "gameplay/game_status.h"
#include "script/script.h"
#include "support/test_support.h"
#include "world/item.h"

#include <string>

namespace {

using creaturetest::CreatureField;
using grv::Creature;

// An AI that writes every call into the global "calls" (init, process, tick with its time and
// calm flag, click with its time).
constexpr const char* kRecordingAI = R"(
calls = {}
local function note(text) calls[#calls + 1] = text end
function init(c) note('init ' .. c:getType() .. ' ' .. type(Scene) .. ' ' .. type(Profile)) end
function process(c) note('process') end
function tick(c, ms, calm) note('tick ' .. ms .. ' ' .. tostring(calm)) end
function click(c, ms) note('click ' .. ms) end
)";

// Runs the bridge with a script that only records. Tests step the world, then compare the recorded
// text, so one exact string checks which functions ran, in what order and with what arguments.
class CreatureAITest : public CreatureField {
protected:
    void SetUp() override {
        CreatureField::SetUp();
        aiText = kRecordingAI;
    }

    // The calls so far, joined with ", ", and forgotten.
    static std::string takeCalls(Creature& creature) {
        // One chunk joins and empties, so the next take sees only newer calls. Replacing the table
        // is fine because note() looks up the global "calls" anew each time. With nothing recorded
        // the result is "".
        creature.script->doString("joined = table.concat(calls, ', ') calls = {}");
        return (*creature.script)["joined"].value().asString();
    }
    // The number of entries in the calls so far that start with prefix.
    static int countCalls(Creature& creature, const std::string& prefix) {
        // The prefix is pasted into Lua source between single quotes, so it must hold no quote or
        // backslash. For "tick" the test becomes c:sub(1, 4) == 'tick'. Unlike takeCalls() this
        // leaves the calls in place, so a loop can poll it.
        creature.script->doString("n = 0 for _, c in ipairs(calls) do if c:sub(1, " +
                                  std::to_string(prefix.size()) + ") == '" + prefix +
                                  "' then n = n + 1 end end");
        return int((*creature.script)["n"].value().asNumber());
    }
    // A creature whose AI is text.
    Creature& addRunning(const std::string& text, std::int32_t kind = grv::CREATURE_COW) {
        // The text has to be set before add(), which already runs init. It stays set for creatures
        // added later in the same test.
        aiText = text;
        return add(kind);
    }
};

TEST_F(CreatureAITest, InitRunsTheTextOnceWithTheGameGlobalsThenCallsInit) {
    testsupport::LogCapture log;
    Creature& creature = add(grv::CREATURE_PIG);
    ASSERT_NE(creature.script, nullptr);
    EXPECT_TRUE(creature.script->executed);
    // The whole text is compared, so a second init, or a process or tick during add(), would fail
    // here too. 4 is the pig's type number.
    EXPECT_EQ(takeCalls(creature), "init 4 userdata userdata");
    EXPECT_EQ(log.count("Creature::init() AI initialization\n"), 1);
    EXPECT_EQ(log.count("throw exception"), 0) << log.text();
}

TEST_F(CreatureAITest, AFailedStartLeavesTheCreatureWithoutAScriptAndClicksOnlyAddTheEvent) {
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"function init(c) error('no init today') end", "no init today"},
        {"function process(c) end", "attempt to call a nil value"}, // no "init" at all
        {"function init(c) c:setSpeed() end",
         "Creature::luaSetSpeed() Exactly one parameter was expected."},
    };
    // The creatures of earlier rounds stay in the world, but each round has its own log capture,
    // so the count of 1 belongs to this creature alone.
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        Creature& creature = addRunning(c.text);
        EXPECT_EQ(creature.script, nullptr) << c.text;
        EXPECT_EQ(log.count("Creature::init() AI script throw exception: "), 1) << c.text;
        EXPECT_TRUE(log.contains(c.why)) << log.text();
        EXPECT_NE(creature.heartBlowModel, nullptr); // the effects load all the same
        // With a null script there is no function to call; the click must still get through and
        // leave its event behind.
        creature.onClick();
        EXPECT_EQ(creature.events.count("click"), 1u);
        EXPECT_FALSE(creature.isRemoved());
    }
}

TEST_F(CreatureAITest, ProcessIsAskedOnceMoreThan300GameMsHavePassedAndTheStateIsCollected) {
    Creature& creature = add(grv::CREATURE_COW);
    takeCalls(creature);
    // Each frame is a 20 ms step: the clock is read before the step adds its delta.
    frames(16);
    // Frame n reads (n - 1) * 20 ms. Frame 16 reads exactly 300, which is not more than 300; frame
    // 17 reads 320 and calls.
    EXPECT_EQ(countCalls(creature, "process"), 0);
    frame();
    EXPECT_EQ(countCalls(creature, "process"), 1);
    // The call sets the clock back to 0 and the same step then adds its 20 ms. The second round
    // therefore starts at 20 and needs one frame less: 15 frames reach a reading of 300, the 16th
    // reads 320.
    EXPECT_FLOAT_EQ(creature.idleClock, 20.0f);
    frames(15);
    EXPECT_EQ(countCalls(creature, "process"), 1);
    frame();
    EXPECT_EQ(countCalls(creature, "process"), 2);

    // A full collection after each call: garbage made by the script is gone by the next one.
    creature.script->doString("function process(c) junk = nil for i = 1, 20000 do "
                              "junk = {i} end junk = nil end");
    // Any value above 300 makes the very next frame call the new process.
    creature.idleClock = 400.0f;
    frame();
    // Lua reports this count in kilobytes. If the forced collection below does not lower it, the
    // bridge had already collected after the call.
    const int afterCall = lua_gc(creature.script->getLuaState(), LUA_GCCOUNT, 0);
    lua_gc(creature.script->getLuaState(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(lua_gc(creature.script->getLuaState(), LUA_GCCOUNT, 0), afterCall);
}

// The idle clock runs on during a walk although process is not called. More than 200 steps of 20
// ms are over 4000 ms, far past the 300 needed, so no new wait begins on arrival.
TEST_F(CreatureAITest, ACreatureBackFromALongWalkIsAskedOnItsFirstIdleStep) {
    Creature& creature = add(grv::CREATURE_COW);
    creature.walkSpeed = 100.0f;
    ASSERT_TRUE(creature.setWalkTarget(600.0f, 0.0f, 0.0f));
    takeCalls(creature);
    int walked = 0;
    // The bound of 1000 steps ends the loop if the creature never arrives; the process count below
    // would then fail instead of the test hanging.
    while (creature.action == grv::CREATURE_WALK && walked < 1000) {
        frame();
        ++walked;
    }
    ASSERT_GT(walked, 200); // some 5 seconds on the way
    EXPECT_EQ(countCalls(creature, "process"), 0);
    frame(); // the first idle step
    EXPECT_EQ(countCalls(creature, "process"), 1);
}

TEST_F(CreatureAITest, TickComesOnEverySixthStepWithItsGameTimeAndTheCalmFlag) {
    Creature& creature = add(grv::CREATURE_SHEEP);
    // From here the clock needs over 5000 steps to pass 300, so the exact strings below can hold
    // ticks only.
    creature.idleClock = -100000.0f; // no "process" in the way
    takeCalls(creature);
    frames(5);
    EXPECT_EQ(takeCalls(creature), "");
    frame();
    EXPECT_EQ(takeCalls(creature), "tick 120 true");
    EXPECT_EQ(creature.tickFrames, 0);
    EXPECT_EQ(creature.tickClock, 0);
    // With a tutorial running the animals are not calm; the call comes all the same.
    level->active = true;
    frames(6);
    EXPECT_EQ(takeCalls(creature), "tick 120 false");
}

TEST_F(CreatureAITest, NoTickWhileFallingInAndTheFirstStepAfterLandingHasIt) {
    Creature& creature = add(grv::CREATURE_CHICKEN, 0.0f, 0.0f, 300.0f);
    creature.idleClock = -100000.0f;
    takeCalls(creature);
    int frame = 0;
    float heightBefore = creature.getPosition().z;
    // The height is taken before each step, so after the loop it is the height at which the
    // calling step began. The local counter hides the fixture's frame(), hence this->frame().
    while (countCalls(creature, "tick") == 0 && frame < 500) {
        heightBefore = creature.getPosition().z;
        this->frame();
        ++frame;
    }
    ASSERT_LT(frame, 500);
    // The step that called was the first to start at 20 or below.
    EXPECT_LE(heightBefore, 20.0f);
    // More than six steps went by without a tick, so the call was overdue and being in the air
    // held it back.
    EXPECT_GT(frame, 6);
    // Its time covers the whole fall.
    EXPECT_EQ(takeCalls(creature), "tick " + std::to_string(frame * 20) + " true");
}

TEST_F(CreatureAITest, WhileTheWorldIsFrozenNothingIsCalledAndTheTickClockIsCleared) {
    Creature& creature = add(grv::CREATURE_COW);
    // Leaves the step count at 3 and the tick clock at 60, halfway to a call.
    frames(3);
    takeCalls(creature);
    level->setStatus(grv::GAME_STATUS_TUTORIAL_DIALOG);
    frames(40);
    EXPECT_EQ(takeCalls(creature), "");
    EXPECT_EQ(creature.tickClock, 0);
    level->setStatus(grv::GAME_STATUS_PLAY);
    frames(3);
    // Three steps before the pause and three after it; only the time since counts.
    EXPECT_EQ(takeCalls(creature), "tick 60 true");
}

TEST_F(CreatureAITest, AFailingProcessOrTickRemovesTheCreatureAndAFailingClickIsOnlyLogged) {
    {
        testsupport::LogCapture log;
        Creature& creature = addRunning("function init(c) end "
                                        "function process(c) error('lost my way') end "
                                        "function tick(c) end");
        // Just past the limit of 300, so the next frame calls process.
        creature.idleClock = 301.0f;
        frame();
        EXPECT_TRUE(creature.isRemoved());
        EXPECT_EQ(log.count("Creature::process() AI script throw exception: "), 1);
        EXPECT_TRUE(log.contains("lost my way\n")) << log.text();
    }
    {
        testsupport::LogCapture log;
        Creature& creature = addRunning("function init(c) end function process(c) end "
                                        "function tick(c, ms) c:setAction('run') end");
        creature.idleClock = -100000.0f;
        frames(6);
        EXPECT_TRUE(creature.isRemoved());
        EXPECT_EQ(log.count("Creature::tick() AI script throw exception: Error found when "
                            "calling 'setAction': Type mismatch: 'number' was expected but "
                            "'string' was found.\n"),
                  1)
            << log.text();
        // Both counters are reset only after a tick that returns, so a failed one leaves the six
        // steps and their 6 * 20 ms standing.
        EXPECT_EQ(creature.tickFrames, 6); // not reset
        EXPECT_EQ(creature.tickClock, 120);
    }
    {
        testsupport::LogCapture log;
        Creature& creature = addRunning("function init(c) end function process(c) end "
                                        "function tick(c) end "
                                        "function click(c, ms) c:setAction(3) error('ouch') end");
        creature.action = grv::CREATURE_WALK;
        creature.onClick();
        EXPECT_EQ(log.count("Creature::click() AI script throw exception: "), 1);
        EXPECT_FALSE(creature.isRemoved());
        // Unlike a failed init, a failed click does not cost the creature its script.
        EXPECT_NE(creature.script, nullptr);
        EXPECT_EQ(creature.events.count("click"), 1u);
        // What the script did before the error stays; nothing else changes.
        EXPECT_EQ(creature.action, 3);
    }
}

TEST_F(CreatureAITest, AClickAddsTheEventFirstAndPassesTheGameDelta) {
    // The second click replaces the recording one, as the later definition of a global wins. It
    // must be appended to the same text because note() is local to that chunk.
    Creature& creature = addRunning(std::string(kRecordingAI) +
                                    "function click(c, ms) note('click ' .. ms .. ' ' .. "
                                    "tostring(c:availableEvent('click'))) end");
    // One step gives the game a delta of 20 ms, which the click then passes on. The "true" in the
    // result shows that the event was there before the script ran.
    frame();
    takeCalls(creature);
    creature.onClick();
    EXPECT_EQ(takeCalls(creature), "click 20 true");
}

// ---- The store's own AI --------------------------------------------------------------------

class SampleAITest : public CreatureField {
protected:
    void SetUp() override {
        CreatureField::SetUp();
        aiText.clear(); // the store's text
    }
};

TEST_F(SampleAITest, InitDressesEveryKindWithItsModelClipsSoundsSpeedAndProduct) {
    struct Case {
        std::int32_t kind;
        const char* model;
        std::int32_t product;
    };
    const Case cases[] = {
        {1, "store/models/chicken.mob", 301}, {2, "store/models/cow.mob", 303},
        {3, "store/models/dog.mob", 8},       {4, "store/models/pig.mob", 309},
        {5, "store/models/bear.mob", 8},      {6, "store/models/cat.mob", 8},
        {7, "store/models/sheep.mob", 305},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        Creature& creature = addWearing(c.kind, "");
        // These two are asserts because the lines below use the model; a null one ends the test at
        // that kind.
        ASSERT_NE(creature.script, nullptr) << c.kind;
        ASSERT_NE(creature.model, nullptr) << c.kind;
        EXPECT_EQ(creature.productUid, c.product);
        EXPECT_GT(creature.walkSpeed, 0.0f);
        EXPECT_GT(creature.shadowSize, 10.0f);
        EXPECT_NE(creature.shadowTexture, nullptr);
        for (const char* clip : {"walk", "idle", "eat", "drop", "appearance", "sleep"})
            EXPECT_TRUE(creature.model->hasAnimation(clip)) << c.kind << " " << clip;
        // Compared both ways: the bear must have this clip and the other six kinds must not.
        EXPECT_EQ(creature.model->hasAnimation("fear_2"), c.kind == grv::CREATURE_BEAR);
        EXPECT_NE(creature.sounds.getSound("s1"), nullptr);
        EXPECT_NE(creature.sounds.getSound("s2"), nullptr);
        EXPECT_EQ(log.count("throw exception"), 0) << log.text();
        EXPECT_EQ(log.count("not found"), 0) << log.text();
    }
}

TEST_F(SampleAITest, AChickenWalksToTheGrassEatsItAndLaysAnEgg) {
    testsupport::LogCapture log;
    Creature& chicken = addWearing(grv::CREATURE_CHICKEN, "", -300.0f, 0.0f, 0.0f);
    grv::Item& tuft = level->addItemToField(grv::Item::create(401));
    tuft.setPosition(200.0f, 100.0f, 0.0f);
    bool ate = false, ateNearTuft = false;
    // Counted after the tuft was added, so the egg is the one item expected on top.
    std::size_t itemsBefore = level->items.size();
    int frame = 0;
    // Stops at any change in the number of items, a loss included, or after 1500 steps, which are
    // 30 seconds of game time.
    for (; frame < 1500 && level->items.size() == itemsBefore; ++frame) {
        this->frame();
        // Checked only in the first frame that sees the tuft eaten, before the chicken can move
        // on, so place and action belong to the moment of eating.
        if (!ate && tuft.eaten) {
            ate = true;
            ateNearTuft = chicken.isNear(tuft.getPosition());
            EXPECT_EQ(chicken.action, grv::CREATURE_DROP);
        }
    }
    EXPECT_TRUE(ate);
    EXPECT_TRUE(ateNearTuft);
    // The tuft is still in the list after being eaten, otherwise the count would not be one
    // higher. The assert also guards the back() below.
    ASSERT_EQ(level->items.size(), itemsBefore + 1) << frame;
    EXPECT_EQ(level->items.back()->uid, 301);
    EXPECT_GT(frame, 75); // 1500 ms at the tuft come first
    EXPECT_FALSE(chicken.isRemoved());
    EXPECT_EQ(log.count("throw exception"), 0) << log.text();
}

TEST_F(SampleAITest, AChickenBesideAPigShowsTheHeartsAndDropsAGoldenEggNext) {
    Creature& chicken = addWearing(grv::CREATURE_CHICKEN, "", 0.0f, 0.0f, 0.0f);
    Creature& pig = addWearing(grv::CREATURE_PIG, "", 150.0f, 0.0f, 0.0f);
    chicken.idleClock = -100000.0f; // stands where it is
    pig.idleClock = -100000.0f;
    // Six steps bring exactly one tick, and process is held off, so the pairing has to come from
    // the tick.
    frames(6);
    // Replaces the 301 that init gave the chicken.
    EXPECT_EQ(chicken.productUid, 326);
    ASSERT_NE(chicken.heartSpinModel, nullptr);
    EXPECT_EQ(chicken.heartSpinModel->playing, 1);
    // The hearts are placed at the pig's x, not at the chicken's 0 or halfway at 75.
    EXPECT_EQ(chicken.heartPoint.x, 150.0f);
    EXPECT_EQ(pig.productUid, 309); // a pig has no partner
}

} // namespace
