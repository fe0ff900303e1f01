// Game triggers: keys, re-arming, the four dispatch rules, comparisons, prefixes, and handlers
// that change the trigger set while an event is being dispatched.
#include "gameplay/game_triggers.h"

#include "core/murmur_hash.h"
#include "core/timer.h"
#include "support/test_support.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace grv;
using ruvo::Timer;
using ruvo::Variable;

// Checks GameTriggers by adding triggers under a name, giving them handlers, firing events, and
// then looking at which handlers ran and what each trigger recorded. The fixture holds one trigger
// set and sets the shared game clock by hand, so timer results do not depend on real time. Handler
// notes the name it was called for and then runs an action supplied by the test, which is how
// triggers get removed, added or fired in the middle of a dispatch. Where visiting order matters,
// tests work it out from the name's hash read as a signed integer, so a hash with its top bit set
// comes before a small one.
std::int32_t keyOf(const std::string& name) {
    return static_cast<std::int32_t>(ruvo::murmurHash(name));
}

// A handler that runs a test's action and remembers whom it was called for.
class Handler : public ITriggerHandler {
public:
    // The action is optional. Calling an empty std::function throws, so onTrigger tests it first.
    explicit Handler(std::function<void(Trigger&)> act = {}) : action(std::move(act)) {}
    void onTrigger(Trigger& trigger) override {
        // The name is copied before the action runs, because the action may remove this trigger or
        // clear the whole set.
        calls.push_back(trigger.name);
        if (action)
            action(trigger);
    }
    std::vector<std::string> calls;
    std::function<void(Trigger&)> action;
};

class GameTriggersTest : public ::testing::Test {
protected:
    // The clock belongs to a singleton that outlives each test, so a time left by an earlier test
    // would otherwise become the start time of this one's timers.
    void SetUp() override { setGameTime(0); }
    void setGameTime(std::uint32_t ms) {
        Timer::getInstance().channels[Timer::GAME_TIME].time = ms;
    }

    // The trigger has to be added first, since setTriggerHandler finds it by name and returns
    // false for an unknown one. That result is dropped here, so a failed lookup would show up only
    // as a handler that is not called. The handlers are locals of the test bodies and are
    // destroyed before the fixture's set, so nothing may be fired once a body has ended.
    Trigger* add(const std::string& name, int type, int op, int param, const Variable& value,
                 ITriggerHandler* handler) {
        Trigger* trigger = triggers.addTrigger(name, type, op, param, value);
        triggers.setTriggerHandler(name, handler);
        return trigger;
    }

    // Names ordered by their signed hash, as events visit them.
    static std::vector<std::string> inKeyOrder(std::vector<std::string> names) {
        // Comparing the raw unsigned hashes would give another order: 0x80000000 is above 1 when
        // unsigned but below it when signed.
        std::sort(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return keyOf(a) < keyOf(b); });
        return names;
    }

    GameTriggers triggers;
};

TEST_F(GameTriggersTest, TriggersAreKeyedByTheirNamesHashAndReAddingReArms) {
    Trigger* first = triggers.addTrigger("tut1_buy", TRIGGER_EVENT_COUNT, TRIGGER_OP_EQUAL, 5,
                                         Variable(std::int32_t{3}));
    EXPECT_EQ(first->hash, ruvo::murmurHash("tut1_buy"));
    EXPECT_FALSE(first->fired);
    EXPECT_EQ(first->handler, nullptr);
    EXPECT_EQ(first->firedValue.getType(), Variable::EMPTY);
    // Set by hand so that the second add has something to reset.
    first->fired = true;
    // Every argument differs from the first call, yet only the fired flag changes: the trigger
    // keeps its type, operation, parameter 5 and value 3. Adding an existing name therefore
    // re-arms it but cannot redefine it; for that it must be removed first.
    Trigger* again = triggers.addTrigger("tut1_buy", TRIGGER_EVENT_MONEY, TRIGGER_OP_LESS, 9,
                                         Variable(std::int32_t{7}));
    // The same record comes back, so pointers kept from the first add stay valid.
    EXPECT_EQ(again, first);
    EXPECT_FALSE(again->fired);
    EXPECT_EQ(again->eventType, TRIGGER_EVENT_COUNT);
    EXPECT_EQ(again->op, TRIGGER_OP_EQUAL);
    EXPECT_EQ(again->param, 5);
    EXPECT_EQ(again->value.getInt(), 3);
    EXPECT_EQ(triggers.size(), 1u);

    EXPECT_EQ(triggers.findTrigger("tut1_buy"), first);
    EXPECT_EQ(triggers.findTrigger("other"), nullptr);
    Handler handler;
    EXPECT_FALSE(triggers.setTriggerHandler("other", &handler));
    // After this call the pointer in first must not be used. The second removal returns false
    // because the name is gone.
    EXPECT_TRUE(triggers.removeTrigger("tut1_buy"));
    EXPECT_FALSE(triggers.removeTrigger("tut1_buy"));
}

TEST_F(GameTriggersTest, ATimerTriggerFiresOnceOnGameTime) {
    setGameTime(1000);
    Handler handler;
    // For a timer the parameter is the delay, and the passed value is replaced by the game time at
    // registration, here 1000.
    Trigger* timer = add("tut_wait", TRIGGER_EVENT_TIMER, TRIGGER_OP_GREATER_EQUAL, 2000,
                         Variable("ignored"), &handler);
    EXPECT_EQ(timer->value.getType(), Variable::UINT);
    EXPECT_EQ(timer->value.getUInt(), 1000u);
    // 2999 - 1000 = 1999, one short of the delay. At 3000 the difference is exactly 2000 and the
    // trigger fires, so the limit is inclusive.
    setGameTime(2999);
    // The event's own parameter and value are 0 and do not decide the outcome; the clock does.
    triggers.fire(TRIGGER_EVENT_TIMER, 0, Variable(std::int32_t{0}));
    EXPECT_TRUE(handler.calls.empty());
    setGameTime(3000);
    triggers.fire(TRIGGER_EVENT_TIMER, 0, Variable(std::int32_t{0}));
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(timer->firedValue.getUInt(), 3000u);
    // 8000 ms have passed and the comparison would still hold, but a fired trigger is skipped
    // until it is re-armed.
    setGameTime(9000);
    triggers.fire(TRIGGER_EVENT_TIMER, 0, Variable(std::int32_t{0}));
    EXPECT_EQ(handler.calls.size(), 1u);

    // Operation 4 fires while no more than the parameter has passed; other operations never.
    Trigger* soon =
        add("soon", TRIGGER_EVENT_TIMER, TRIGGER_OP_LESS_EQUAL, 100, Variable(), &handler);
    Trigger* always =
        add("always", TRIGGER_EVENT_TIMER, TRIGGER_OP_ALWAYS, 0, Variable(), &handler);
    // Both timers were registered at 9000, so exactly 100 ms have passed, the last moment at which
    // the first one can still fire.
    setGameTime(9100);
    triggers.fire(TRIGGER_EVENT_TIMER, 0, Variable(std::int32_t{0}));
    EXPECT_TRUE(soon->fired);
    EXPECT_FALSE(always->fired);
}

TEST_F(GameTriggersTest, AValueRuleTriggerWaitsForItsKindAndCount) {
    Handler handler;
    Trigger* count = add("cnt", TRIGGER_EVENT_COUNT, TRIGGER_OP_GREATER_EQUAL, 5,
                         Variable(std::int32_t{1}), &handler);
    // Each of these three events misses in one respect only: parameter 4 instead of 5, value 0
    // below the required 1, then the wrong event type.
    triggers.fire(TRIGGER_EVENT_COUNT, 4, Variable(std::int32_t{3}));
    triggers.fire(TRIGGER_EVENT_COUNT, 5, Variable(std::int32_t{0}));
    triggers.fire(TRIGGER_EVENT_SPAWN, 5, Variable(std::int32_t{3}));
    EXPECT_TRUE(handler.calls.empty());
    // The event's value is the left operand: 2 >= 1 holds, while 1 >= 2 would not.
    triggers.fire(TRIGGER_EVENT_COUNT, 5, Variable(std::int32_t{2}));
    EXPECT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(count->firedValue.getInt(), 2);
}

TEST_F(GameTriggersTest, AControlTriggerFiresOnAClickNotOnEntering) {
    Handler handler;
    add("tut_click", TRIGGER_EVENT_CONTROL, TRIGGER_OP_EQUAL, 0, Variable("buy-chicken"), &handler);
    // The parameter must match as well as the name: 1 is refused even though the control is the
    // right one.
    triggers.fire(TRIGGER_EVENT_CONTROL, 1, Variable("buy-chicken"));
    triggers.fire(TRIGGER_EVENT_CONTROL, 0, Variable("buy-cow"));
    EXPECT_TRUE(handler.calls.empty());
    triggers.fire(TRIGGER_EVENT_CONTROL, 0, Variable("buy-chicken"));
    EXPECT_EQ(handler.calls.size(), 1u);
}

TEST_F(GameTriggersTest, EachRuleStoresItsValues) {
    enum Rule { TIMER, A, B, VALUE, NONE };
    // The expected rule for each type is written out by number, so a type that moves to another
    // rule fails here.
    auto ruleOf = [](int type) {
        switch (type) {
        case 0:
            return TIMER;
        case 3:
        case 16:
        case 20:
            return A;
        case 5:
        case 6:
        case 10:
        case 12:
        case 13:
        case 14:
        case 15:
        case 18:
        case 19:
            return B;
        default:
            // Types up to 21 that are not listed above follow the value rule. 22 and 23 lie past
            // the last type and must fire nothing.
            return type <= 21 ? VALUE : NONE;
        }
    };
    for (int type = 0; type <= 23; ++type) {
        SCOPED_TRACE(type);
        // A new set for each type is needed because the name is reused: adding "t" again to the
        // same set would return the old trigger with its old type.
        GameTriggers set;
        // No handler is attached, so this also shows that a trigger without one is still marked as
        // fired.
        Trigger* trigger =
            set.addTrigger("t", type, TRIGGER_OP_ALWAYS, 3, Variable(std::int32_t{0}));
        // Filled in beforehand to tell a rule that leaves this field alone from one that clears
        // it.
        trigger->firedExtra = Variable("kept");
        // An integer parameter and a float value make it visible which of the two ended up in
        // which field.
        set.fire(type, 3, Variable(2.5f));
        Rule rule = ruleOf(type);
        EXPECT_EQ(trigger->fired, rule == A || rule == B || rule == VALUE);
        switch (rule) {
        // A stores the event's value first and its parameter as the extra; B stores them the other
        // way round.
        case A:
            EXPECT_EQ(trigger->firedValue.getFloat(), 2.5f);
            EXPECT_EQ(trigger->firedExtra.getInt(), 3);
            break;
        case B:
            EXPECT_EQ(trigger->firedValue.getInt(), 3);
            EXPECT_EQ(trigger->firedExtra.getFloat(), 2.5f);
            break;
        case VALUE:
            EXPECT_EQ(trigger->firedValue.getFloat(), 2.5f);
            EXPECT_EQ(trigger->firedExtra.getString(), "kept");
            break;
        // Covers TIMER, which does not accept TRIGGER_OP_ALWAYS, and NONE. Neither may leave a
        // value behind.
        default:
            EXPECT_EQ(trigger->firedValue.getType(), Variable::EMPTY);
        }
        // The value rule matches its parameter exactly; A and B compare it.
        trigger->fired = false;
        // With TRIGGER_OP_ALWAYS the comparison of 4 with 3 passes, whereas an exact match fails.
        // The flag had to be cleared first, or no rule could fire again.
        set.fire(type, 4, Variable(2.5f));
        EXPECT_EQ(trigger->fired, rule == A || rule == B);
    }
}

TEST_F(GameTriggersTest, ParameterRulesCompareTheEventsParameterWithTheTriggers) {
    Handler handler;
    Trigger* money = add("rich", TRIGGER_EVENT_MONEY, TRIGGER_OP_GREATER_EQUAL, 100,
                         Variable(std::int32_t{0}), &handler);
    // 99 >= 100 fails. Had the values been compared instead, 0 >= 0 would already have fired the
    // trigger.
    triggers.fire(TRIGGER_EVENT_MONEY, 99, Variable(std::int32_t{0}));
    EXPECT_FALSE(money->fired);
    triggers.fire(TRIGGER_EVENT_MONEY, 150, Variable(std::int32_t{0}));
    EXPECT_TRUE(money->fired);
    // For this event type the recorded value is the parameter, 150, not the event's value of 0.
    EXPECT_EQ(money->firedValue.getInt(), 150);
}

TEST(GameTriggersCompare, TheLeftOperandsTypeChoosesTheComparison) {
    struct Case {
        const char* name;
        int op;
        Variable left;
        Variable right;
        bool holds;
    };
    // Integers and strings are the left operands that can be compared; float and unsigned ones
    // fail even against an equal value. The signed case matters because -1 read as unsigned would
    // be 4294967295 and not less than 0. Operations outside the known range must fail rather than
    // fall through to the one that always holds.
    const Case cases[] = {
        {"int equal", TRIGGER_OP_EQUAL, Variable(std::int32_t{4}), Variable(std::int32_t{4}), true},
        {"int not equal", TRIGGER_OP_NOT_EQUAL, Variable(std::int32_t{4}),
         Variable(std::int32_t{5}), true},
        {"int less, signed", TRIGGER_OP_LESS, Variable(std::int32_t{-1}), Variable(std::int32_t{0}),
         true},
        {"int greater", TRIGGER_OP_GREATER, Variable(std::int32_t{4}), Variable(std::int32_t{4}),
         false},
        {"int less or equal", TRIGGER_OP_LESS_EQUAL, Variable(std::int32_t{4}),
         Variable(std::int32_t{4}), true},
        {"a float right operand is truncated", TRIGGER_OP_EQUAL, Variable(std::int32_t{2}),
         Variable(2.9f), true},
        {"an unsigned right operand is taken as is", TRIGGER_OP_EQUAL, Variable(std::int32_t{7}),
         Variable(std::uint32_t{7}), true},
        {"a string right operand reads as 0", TRIGGER_OP_EQUAL, Variable(std::int32_t{0}),
         Variable("x"), true},
        {"equal strings hold for operation 5", TRIGGER_OP_GREATER_EQUAL, Variable("shop"),
         Variable("shop"), true},
        {"equal strings fail operation 3", TRIGGER_OP_GREATER, Variable("shop"), Variable("shop"),
         false},
        {"strings compare bytewise", TRIGGER_OP_LESS, Variable("abc"), Variable("abd"), true},
        {"a float left operand never holds", TRIGGER_OP_EQUAL, Variable(1.0f), Variable(1.0f),
         false},
        {"an unsigned left operand never holds", TRIGGER_OP_EQUAL, Variable(std::uint32_t{1}),
         Variable(std::uint32_t{1}), false},
        {"operation 6 always holds", TRIGGER_OP_ALWAYS, Variable(1.0f), Variable(), true},
        {"operation 7 never holds", 7, Variable(std::int32_t{1}), Variable(std::int32_t{1}), false},
        {"a negative operation never holds", -1, Variable(std::int32_t{1}),
         Variable(std::int32_t{1}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GameTriggers::compareValues(c.op, c.left, c.right), c.holds);
    }

    // A string left operand with a right one of another type reads it as "" after a complaint.
    testsupport::LogCapture log;
    // "a" > "" holds, as any non-empty string sorts after the empty one.
    EXPECT_TRUE(
        GameTriggers::compareValues(TRIGGER_OP_GREATER, Variable("a"), Variable(std::int32_t{1})));
    EXPECT_TRUE(log.contains("Variable::getString()"));
}

TEST_F(GameTriggersTest, PrefixesCompareOverTheShorterLength) {
    for (const char* name : {"tut1_buy", "tutorial_end", "tu", "t", "help_farm", "xtut"})
        triggers.addTrigger(name, TRIGGER_EVENT_COUNT, TRIGGER_OP_EQUAL, 0, Variable());
    // Only as many characters are compared as the shorter string has, so "tu" and "t" go too,
    // although they do not contain the whole prefix. "xtut" stays because the comparison starts at
    // the first character.
    triggers.removeTriggersByPrefix("tut");
    EXPECT_EQ(triggers.size(), 2u);
    EXPECT_NE(triggers.findTrigger("help_farm"), nullptr);
    EXPECT_NE(triggers.findTrigger("xtut"), nullptr);
    triggers.removeTriggersByPrefix("help");
    EXPECT_EQ(triggers.size(), 1u);
    // With an empty prefix no characters are compared, so every name matches and the set is
    // emptied.
    triggers.removeTriggersByPrefix("");
    EXPECT_EQ(triggers.size(), 0u);
}

TEST_F(GameTriggersTest, EventsVisitTriggersInSignedHashOrder) {
    std::vector<std::string> names = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"};
    Handler handler;
    for (const std::string& name : names)
        add(name, TRIGGER_EVENT_STORED, TRIGGER_OP_ALWAYS, 0, Variable(), &handler);
    std::vector<GameEvent> seen;
    // The observer captures a local by reference but stays installed in the fixture's set, so it
    // must not be called after the test body ends.
    triggers.setFireObserver([&](const GameEvent& e) { seen.push_back(e); });
    triggers.fire(TRIGGER_EVENT_STORED, 0, Variable(std::int32_t{0}));
    EXPECT_EQ(handler.calls, inKeyOrder(names));
    // Fired triggers stay in the set and are skipped.
    triggers.fire(TRIGGER_EVENT_STORED, 0, Variable(std::int32_t{0}));
    EXPECT_EQ(handler.calls.size(), names.size());
    // No trigger uses type 40, yet the observer receives the event unchanged. That makes three
    // events: two stored ones and this one.
    triggers.fire(40, 1, Variable("beyond"));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].type, 40);
    EXPECT_EQ(seen[2].parameter, 1);
    EXPECT_EQ(seen[2].value.getString(), "beyond");
}

TEST_F(GameTriggersTest, AnEmptySetIgnoresEventsButTheObserverSeesThem) {
    std::vector<GameEvent> seen;
    triggers.setFireObserver([&](const GameEvent& e) { seen.push_back(e); });
    triggers.fire(TRIGGER_EVENT_LEVEL, 0, Variable(std::int32_t{1}));
    // The observer is told once per fire call, not once per trigger, so it does not depend on
    // anything being registered.
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(triggers.size(), 0u);
}

// Two names whose signed hashes are in the given order.
std::pair<std::string, std::string> lowHigh(const std::string& a, const std::string& b) {
    // Lets the tests choose which trigger is visited first without fixing which name hashes lower.
    // The two hashes must differ, as equal ones would share a single key.
    return keyOf(a) < keyOf(b) ? std::make_pair(a, b) : std::make_pair(b, a);
}

TEST_F(GameTriggersTest, AHandlerRemovingALaterTriggerStopsItFiring) {
    auto [low, high] = lowHigh("ach_first", "ach_second");
    Handler later;
    // The remover sits under the lower key and so runs first. In the opposite order the other
    // trigger would have fired before it could be removed.
    Handler remover([&](Trigger&) { triggers.removeTrigger(high); });
    add(low, TRIGGER_EVENT_STORED, TRIGGER_OP_ALWAYS, 0, Variable(), &remover);
    add(high, TRIGGER_EVENT_STORED, TRIGGER_OP_ALWAYS, 0, Variable(), &later);
    triggers.fire(TRIGGER_EVENT_STORED, 0, Variable(std::int32_t{0}));
    EXPECT_EQ(remover.calls.size(), 1u);
    EXPECT_TRUE(later.calls.empty());
    // The remover's own trigger has fired but is still in the set.
    EXPECT_EQ(triggers.size(), 1u);
}

TEST_F(GameTriggersTest, AHandlerAddingALaterTriggerHasItVisited) {
    auto [low, high] = lowHigh("tut_step", "tut_next");
    Handler added;
    // The new trigger gets a key above the one being visited, so the running dispatch still
    // reaches it. This says nothing about a trigger added under a lower key.
    Handler adder([&](Trigger&) {
        add(high, TRIGGER_EVENT_STORED, TRIGGER_OP_ALWAYS, 0, Variable(), &added);
    });
    add(low, TRIGGER_EVENT_STORED, TRIGGER_OP_ALWAYS, 0, Variable(), &adder);
    triggers.fire(TRIGGER_EVENT_STORED, 0, Variable(std::int32_t{0}));
    EXPECT_EQ(added.calls, std::vector<std::string>{high});
}

TEST_F(GameTriggersTest, AHandlerMayClearOrRemoveEverythingIncludingItsOwnTrigger) {
    std::vector<std::string> names = {"n1", "n2", "n3", "n4", "n5"};
    std::vector<std::string> order = inKeyOrder(names);
    Handler others;
    std::string readBack;
    Handler clearer([&](Trigger& own) {
        // The clearer is second in key order: the first trigger has already fired, and the
        // remaining three must not be visited after this.
        triggers.clearTriggers();
        readBack = own.name; // the record outlives the dispatch it was fired in
    });
    for (const std::string& name : order)
        add(name, TRIGGER_EVENT_STORED, TRIGGER_OP_ALWAYS, 0, Variable(),
            name == order[1] ? static_cast<ITriggerHandler*>(&clearer) : &others);
    triggers.fire(TRIGGER_EVENT_STORED, 0, Variable(std::int32_t{0}));
    EXPECT_EQ(others.calls, std::vector<std::string>{order[0]});
    EXPECT_EQ(readBack, order[1]);
    EXPECT_EQ(triggers.size(), 0u);

    // The name passed in belongs to the very record being removed, which is another reason the
    // record has to stay alive until the dispatch is over.
    Handler selfRemover([&](Trigger& own) { triggers.removeTrigger(own.name); });
    add("solo", TRIGGER_EVENT_STORED, TRIGGER_OP_ALWAYS, 0, Variable(), &selfRemover);
    add("solo2", TRIGGER_EVENT_STORED, TRIGGER_OP_ALWAYS, 0, Variable(), &selfRemover);
    triggers.fire(TRIGGER_EVENT_STORED, 0, Variable(std::int32_t{0}));
    // Removing the trigger being visited must not make the dispatch lose its place, so the second
    // one is still called.
    EXPECT_EQ(selfRemover.calls.size(), 2u);
    EXPECT_EQ(triggers.size(), 0u);
}

TEST_F(GameTriggersTest, AHandlerMayFireANestedEvent) {
    std::vector<GameEvent> seen;
    triggers.setFireObserver([&](const GameEvent& e) { seen.push_back(e); });
    Handler inner([&](Trigger& own) { triggers.removeTrigger(own.name); });
    // Runs a whole second dispatch inside the first and then empties the set, so the outer
    // dispatch resumes with nothing left to visit.
    Handler outer([&](Trigger&) {
        triggers.fire(TRIGGER_EVENT_MONEY, 10, Variable(std::int32_t{0}));
        triggers.removeTriggersByPrefix("");
    });
    add("outer", TRIGGER_EVENT_STORED, TRIGGER_OP_ALWAYS, 0, Variable(), &outer);
    add("inner", TRIGGER_EVENT_MONEY, TRIGGER_OP_EQUAL, 10, Variable(), &inner);
    // Shares its handler with "outer", so whichever of the two has the lower key does the work and
    // the other is removed before its turn. The expected single call thus holds for either hash
    // order.
    add("late", TRIGGER_EVENT_STORED, TRIGGER_OP_ALWAYS, 0, Variable(), &outer);
    triggers.fire(TRIGGER_EVENT_STORED, 0, Variable(std::int32_t{0}));
    EXPECT_EQ(inner.calls, std::vector<std::string>{"inner"});
    EXPECT_EQ(outer.calls.size(), 1u);
    ASSERT_EQ(seen.size(), 2u);
    // The outer event is seen first, which means the observer is told before the handlers run;
    // otherwise the nested event would come first.
    EXPECT_EQ(seen[0].type, TRIGGER_EVENT_STORED);
    EXPECT_EQ(seen[1].type, TRIGGER_EVENT_MONEY);
    EXPECT_EQ(triggers.size(), 0u);
}

TEST_F(GameTriggersTest, AHandlerReArmingItsTriggerFiresAgainOnTheNextEvent) {
    Handler rearm([](Trigger& own) {
        // This works only because the flag is set before the handler is called. Were it set
        // afterwards, it would overwrite this and the second event would be skipped.
        own.fired = false;
        own.firedValue.clear();
    });
    add("tut7_close_arrow", TRIGGER_EVENT_CONTROL, TRIGGER_OP_EQUAL, 0, Variable("close"), &rearm);
    triggers.fire(TRIGGER_EVENT_CONTROL, 0, Variable("close"));
    triggers.fire(TRIGGER_EVENT_CONTROL, 0, Variable("close"));
    // Two events give two calls, so re-arming during a dispatch does not make the trigger fire
    // again for the same event.
    EXPECT_EQ(rearm.calls.size(), 2u);
}

} // namespace
