// Values: conversions both ways for every kind, the refusals and their texts, accessors and the
// int32 rule. Every conversion leaves the stack as it found it, also when it throws.
#include "lua_fixture.h"

#include <cmath>
#include <limits>

using Diluculum::LuaUserData;
using Diluculum::LuaValue;
using Diluculum::LuaValueMap;
using luatest::LuaTest;

namespace {

// Moves values between Lua stack slots and LuaValue in both directions and compares the results,
// the texts of refusals and the stack height before and after. Reading goes through ToLuaValue, or
// through ToLuaValueList where several slots share one budget of entries. Writing goes through
// PushLuaValue or an assignment to a global, after which a script usually checks what arrived. The
// helper functions only supply data for the cases, and the int32 rules are tested without any Lua
// state.
int twice(lua_State* state) {
    lua_pushnumber(state, 2 * lua_tonumber(state, 1));
    return 1;
}

// Serves as a C function that depends on an upvalue. It is only pushed as a closure, never called,
// to show that such a function is refused.
int counterUpvalue(lua_State* state) {
    lua_pushvalue(state, lua_upvalueindex(1));
    return 1;
}

// Keys are LuaValues as well, so table({{1, 10}, {"k", table({})}}) mixes a number key and a
// string key and nests a table. Empty braces give an empty table.
LuaValue table(std::initializer_list<std::pair<const LuaValue, LuaValue>> entries) {
    return LuaValue(LuaValueMap(entries));
}

} // namespace

class LuaValueTest : public LuaTest {};

TEST_F(LuaValueTest, LuaSlotsBecomeValues) {
    struct Case {
        const char* code;
        LuaValue expected;
    };
    // The doubled backslash leaves the escape to Lua's parser, which then builds the three bytes
    // a, NUL, b. 2^53 is 9007199254740992, up to which a double holds every whole number exactly.
    const Case cases[] = {
        {"return nil", LuaValue()},
        {"return true", LuaValue(true)},
        {"return false", LuaValue(false)},
        {"return 1.5", LuaValue(1.5)},
        {"return -0", LuaValue(0)},
        {"return 2^53", LuaValue(9007199254740992.0)},
        {"return 'a\\0b'", LuaValue(std::string("a\0b", 3))},
        {"return ''", LuaValue("")},
        {"return {}", table({})},
        {"return {10, 'x', k = {true, n = {}}}",
         table({{1, 10}, {2, "x"}, {"k", table({{1, true}, {"n", table({})}})}})},
        // One sub-table reached twice is no cycle: it converts twice.
        {"local s = {1} return {a = s, b = s}",
         table({{"a", table({{1, 1}})}, {"b", table({{1, 1}})}})},
        // Tables are read raw: no metamethod runs.
        {"return setmetatable({1}, {__index = function() error('ran') end, __pairs = error})",
         table({{1, 1}})},
    };
    for (const Case& c : cases) {
        int top = lua_gettop(state());
        EXPECT_EQ(valueOf(c.code), c.expected) << c.code;
        EXPECT_EQ(lua_gettop(state()), top);
    }
}

TEST_F(LuaValueTest, ValuesBecomeLuaSlots) {
    struct Case {
        LuaValue value;
        const char* check; // Lua code over the global v that must hold
    };
    const Case cases[] = {
        {LuaValue(), "v == nil"},
        {LuaValue(true), "v == true"},
        {LuaValue(-2.25), "v == -2.25"},
        {LuaValue(std::string("a\0b", 3)), "v == 'a\\0b' and #v == 3"},
        {table({{1, "one"}, {"t", table({{"deep", true}})}}), "v[1] == 'one' and v.t.deep == true"},
        {LuaValue(&twice), "v(21) == 42"},
    };
    for (const Case& c : cases) {
        int top = lua_gettop(state());
        // Exactly one slot is added, also for nil and for nested tables; lua_setglobal then pops
        // it, so the next case starts from the same height.
        Diluculum::PushLuaValue(state(), c.value);
        EXPECT_EQ(lua_gettop(state()), top + 1);
        lua_setglobal(state(), "v");
        run(std::string("assert(") + c.check + ")");
        // Reading the global back must give an equal value. For nil the assignment leaves v
        // absent, which reads as nil again.
        EXPECT_EQ(valueOf("return v"), c.value);
    }
}

TEST_F(LuaValueTest, TablesArePushedAsNewTablesEachTime) {
    LuaValue value = table({{"inner", table({{1, 1}})}});
    Diluculum::PushLuaValue(state(), value);
    lua_setglobal(state(), "a");
    Diluculum::PushLuaValue(state(), value);
    lua_setglobal(state(), "b");
    // In Lua ~= on tables compares identity, so this fails if the two pushes share the outer or
    // the inner table, even with equal contents.
    run("assert(a ~= b and a.inner ~= b.inner and a.inner[1] == b.inner[1])");
}

TEST_F(LuaValueTest, FunctionsKeepTheirPointerOrTheirByteCode) {
    lua_pushcfunction(state(), twice);
    LuaValue native = Diluculum::ToLuaValue(state(), -1);
    lua_pop(state(), 1);
    ASSERT_TRUE(native.asFunction().isCFunction());
    EXPECT_EQ(native.asFunction().getCFunction(), &twice);

    // k is an upvalue with the value 3 in this state, which makes the function depend on something
    // outside its byte code.
    LuaValue script = valueOf("local k = 3 return function(a) return a * k, k end");
    ASSERT_FALSE(script.asFunction().isCFunction());
    EXPECT_FALSE(script.asFunction().getByteCode().empty());

    // The byte code runs in another state; upvalues are not carried along.
    Diluculum::LuaState other;
    other["f"] = script;
    // In the other state k is nil, so a * k raises and pcall returns false. The error text is
    // dropped, because only the first result is assigned.
    other.doString("ok = pcall(f, 2)");
    EXPECT_EQ(lua_gettop(other.getLuaState()), 0);
    EXPECT_EQ(other["ok"].value(), LuaValue(false));
    // This function has no upvalues, so its byte code is enough there and g(41) gives 42.
    other["g"] = valueOf("return function(a) return a + 1 end");
    other.doString("y = g(41)");
    EXPECT_EQ(other["y"].value(), LuaValue(42));
}

TEST_F(LuaValueTest, WhatCannotLeaveItsStateIsRefusedWithItsType) {
    struct Case {
        const char* name;
        void (*push)(lua_State*);
        std::string text;
    };
    auto text = [](const char* number, const char* name) {
        return std::string("Unsupported type found in call to 'ToLuaValue()': ") + number +
               " (typename: '" + name + "')";
    };
    // The type alone does not decide: a plain C function or a script function converts, while the
    // built-in one and the closure with an upvalue are refused under the same type 6. In the last
    // case the text names the thread inside, not the table around it.
    const Case cases[] = {
        {"light userdata", [](lua_State* L) { lua_pushlightuserdata(L, L); },
         text("2", "userdata")},
        {"thread", [](lua_State* L) { lua_newthread(L); }, text("8", "thread")},
        {"built-in function", [](lua_State* L) { luaL_dostring(L, "return math.floor"); },
         text("6", "function")},
        {"C closure",
         [](lua_State* L) {
             // The number becomes the closure's single upvalue: lua_pushcclosure pops it and
             // leaves only the closure to convert.
             lua_pushnumber(L, 1);
             lua_pushcclosure(L, counterUpvalue, 1);
         },
         text("6", "function")},
        {"cdata", [](lua_State* L) { luaL_dostring(L, "return require('ffi').new('int')"); },
         text("10", "cdata")},
        {"inside a table",
         [](lua_State* L) { luaL_dostring(L, "return {ok = 1, {coroutine.create(print)}}"); },
         text("8", "thread")},
    };
    for (const Case& c : cases) {
        c.push(state());
        // Taken after the push, because the refused value itself has to stay in its slot.
        int top = lua_gettop(state());
        try {
            Diluculum::ToLuaValue(state(), -1);
            ADD_FAILURE() << c.name << " converted";
        } catch (const Diluculum::LuaTypeError& error) {
            EXPECT_EQ(error.what(), c.text) << c.name;
        }
        EXPECT_EQ(lua_gettop(state()), top) << c.name;
        // Empties the stack for the next case, and after the last one for the absent slot check,
        // which needs slot 3 to lie above the top.
        lua_settop(state(), 0);
    }

    // An absent slot.
    try {
        Diluculum::ToLuaValue(state(), 3);
        ADD_FAILURE();
    } catch (const Diluculum::LuaTypeError& error) {
        EXPECT_EQ(error.what(), text("-1", "no value"));
    }
}

TEST_F(LuaValueTest, TablesThatContainThemselvesOrNestTooDeepAreRefused) {
    // The first three contain a cycle: a table as its own value, as its own key, and through a
    // second table and a list. The fourth has no cycle but nests 1000 levels, so finding cycles
    // alone would not refuse it.
    const char* chunks[] = {
        "local t = {} t.me = t return t",
        "local t = {} t[t] = 1 return t",
        "local a, b = {}, {} a.b = b b.list = {a} return a",
        "local t = {} for i = 1, 1000 do t = {t} end return t",
    };
    for (const char* code : chunks) {
        ASSERT_EQ(luaL_dostring(state(), code), 0);
        int top = lua_gettop(state());
        EXPECT_THROW(Diluculum::ToLuaValue(state(), -1), Diluculum::LuaTypeError) << code;
        EXPECT_EQ(lua_gettop(state()), top) << code;
        lua_settop(state(), 0);
    }
    // A hundred levels are fine.
    LuaValue deep = valueOf("local t = {} for i = 1, 100 do t = {t} end return t");
    EXPECT_EQ(deep.type(), LUA_TTABLE);
}

// A sub-table reached by two references is converted twice, so d = {d, d} nested n deep costs
// 2^(n+1) entries: one conversion stops at its budget of entries instead.
TEST_F(LuaValueTest, OneConversionVisitsABoundedNumberOfEntries) {
    // The text follows the constant, but the loop counts in the cases are written for 100000.
    // Changing the constant means changing them as well.
    const std::string tooMany = "More than " + std::to_string(Diluculum::kMaxConvertedEntries) +
                                " table entries found in call to 'ToLuaValue()'";
    struct Case {
        const char* code; // returns the value(s) converted as one list
        bool refused;
    };
    // Nesting {d, d} 15 deep gives 2 + 4 + ... + 32768 = 65534 entries, and 24 deep gives
    // 33554430. The limit itself is still allowed: 99999 entries plus the one that holds their
    // table make 100000 and pass, while 100000 plus one are refused. In the same way t, t costs
    // 50000 twice, and {1} adds the entry too many.
    const Case cases[] = {
        {"local d = {} for i = 1, 24 do d = {d, d} end return d", true},
        {"local d = {} for i = 1, 15 do d = {d, d} end return d", false}, // 65534 entries
        {"local t = {} for i = 1, 100000 do t[i] = i end return t", false},
        {"local t = {} for i = 1, 100001 do t[i] = i end return t", true},
        // Nested entries count with their parent's.
        {"local t = {} for i = 1, 99999 do t[i] = i end return {t}", false},
        {"local t = {} for i = 1, 100000 do t[i] = i end return {t}", true},
        // The arguments of one call share the budget.
        {"local t = {} for i = 1, 50000 do t[i] = i end return t, t", false},
        {"local t = {} for i = 1, 50000 do t[i] = i end return t, t, {1}", true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(luaL_dostring(state(), c.code), 0) << c.code;
        // The stack was empty before the chunk, so this is the number of values it returned: 1, 2
        // or 3.
        const int top = lua_gettop(state());
        try {
            const Diluculum::LuaValueList values = Diluculum::ToLuaValueList(state(), 1, top);
            EXPECT_FALSE(c.refused) << c.code;
            EXPECT_EQ(values.size(), std::size_t(top));
        } catch (const Diluculum::LuaTypeError& error) {
            EXPECT_TRUE(c.refused) << c.code;
            EXPECT_EQ(error.what(), tooMany) << c.code;
        }
        EXPECT_EQ(lua_gettop(state()), top) << c.code;
        lua_settop(state(), 0);
    }

    // A table reached twice within the budget is whole both times.
    LuaValue shared = valueOf("local d = {'leaf'} for i = 1, 10 do d = {d, d} end return d");
    // Points into shared and copies nothing, so shared has to outlive the walk.
    const LuaValue* walk = &shared;
    for (int level = 0; level < 10; ++level) {
        ASSERT_EQ(walk->asTable().size(), 2u);
        EXPECT_EQ(walk->asTable().at(LuaValue(1)), walk->asTable().at(LuaValue(2)));
        walk = &walk->asTable().at(LuaValue(2));
    }
    // Ten steps down from the outermost table end at the innermost one, which holds just the
    // string.
    EXPECT_EQ(*walk, table({{1, "leaf"}}));
    // Each conversion has its own budget.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(
            valueOf("local t = {} for i = 1, 100000 do t[i] = i end return t").asTable().size(),
            100000u);
}

TEST_F(LuaValueTest, ForeignUserdataIsCarriedWithoutItsContents) {
    LuaValue handle = valueOf("return io.stdout");
    ASSERT_EQ(handle.type(), LUA_TUSERDATA);
    EXPECT_EQ(handle.asUserData().getKind(), LuaUserData::FOREIGN);
    EXPECT_EQ(handle.asUserData().getObject(), nullptr);
    // Assigning it back creates a new userdata: the type survives, but neither the identity nor
    // the metatable of io.stdout does.
    lua["h"] = handle;
    run("assert(type(h) == 'userdata' and getmetatable(h) == nil and h ~= io.stdout)");
}

TEST_F(LuaValueTest, AccessorsRefuseOtherKinds) {
    struct Case {
        LuaValue value;
        void (*access)(const LuaValue&);
        const char* text;
    };
    // Accessors do not coerce: the string "1" is no number here, although Lua's own arithmetic
    // would accept it. asInteger names 'number' as expected, because integers are no kind of their
    // own.
    const Case cases[] = {
        {LuaValue("1"), [](const LuaValue& v) { v.asNumber(); },
         "Type mismatch: 'number' was expected but 'string' was found."},
        {LuaValue(1), [](const LuaValue& v) { v.asString(); },
         "Type mismatch: 'string' was expected but 'number' was found."},
        {LuaValue(), [](const LuaValue& v) { v.asBoolean(); },
         "Type mismatch: 'boolean' was expected but 'nil' was found."},
        {LuaValue(true), [](const LuaValue& v) { v.asTable(); },
         "Type mismatch: 'table' was expected but 'boolean' was found."},
        {table({}), [](const LuaValue& v) { v.asUserData(); },
         "Type mismatch: 'userdata' was expected but 'table' was found."},
        {LuaValue(&twice), [](const LuaValue& v) { v.asInteger(); },
         "Type mismatch: 'number' was expected but 'function' was found."},
    };
    for (const Case& c : cases) {
        try {
            c.access(c.value);
            ADD_FAILURE() << c.text;
        } catch (const Diluculum::TypeMismatchError& error) {
            EXPECT_EQ(error.what(), std::string(c.text));
        }
    }
    EXPECT_EQ(table({{"k", 5}})["k"], LuaValue(5));
    // A missing key reads as nil instead of throwing.
    EXPECT_EQ(table({{"k", 5}})["missing"], LuaValue());
}

// Both rules truncate towards zero. Outside the int32 range, and for NaN, the kit's rule gives
// the lowest int; the amounts' rule saturates at the nearer limit and gives 0 for NaN.
TEST(LuaInt32Rule, TruncatesTowardsZeroAndHandlesTheRestByEachRule) {
    // Every ordered comparison with NaN is false, so a check for "below the minimum or above the
    // maximum" lets it through. It needs its own case under both rules.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double number;
        std::int32_t kit;
        std::int32_t amount;
    };
    // The range applies to the truncated number: 2147483647.9 still fits as 2147483647, and
    // 2147483648.0 is the first one too large. At the lower end, -2147483648.9 truncates to the
    // minimum and -2147483649.0 lies outside, yet both rules give INT32_MIN for either, so the
    // rules differ only above the range and for NaN.
    const Case cases[] = {
        {3.9, 3, 3},
        {-3.9, -3, -3},
        {-0.5, 0, 0},
        {2147483646.9, 2147483646, 2147483646},
        {2147483647.0, 2147483647, INT32_MAX},
        {2147483647.9, 2147483647, INT32_MAX},
        {2147483648.0, INT32_MIN, INT32_MAX},
        {3e9, INT32_MIN, INT32_MAX},
        {1e300, INT32_MIN, INT32_MAX},
        {inf, INT32_MIN, INT32_MAX},
        {-2147483647.9, -2147483647, -2147483647},
        {-2147483648.0, INT32_MIN, INT32_MIN},
        {-2147483648.9, INT32_MIN, INT32_MIN},
        {-2147483649.0, INT32_MIN, INT32_MIN},
        {-3e9, INT32_MIN, INT32_MIN},
        {-inf, INT32_MIN, INT32_MIN},
        {nan, INT32_MIN, 0},
        {-nan, INT32_MIN, 0},
    };
    for (const Case& c : cases) {
        // Each rule is checked as a free function and through its accessor, so the two forms
        // cannot drift apart.
        EXPECT_EQ(Diluculum::toInt32(c.number), c.kit) << c.number;
        EXPECT_EQ(LuaValue(c.number).asInteger(), c.kit) << c.number;
        EXPECT_EQ(Diluculum::toSaturatedInt32(c.number), c.amount) << c.number;
        EXPECT_EQ(LuaValue(c.number).asSaturatedInteger(), c.amount) << c.number;
    }
    // Saturating deals with the range, not with the type: a string of digits is still refused.
    EXPECT_THROW(LuaValue("5").asSaturatedInteger(), Diluculum::TypeMismatchError);
}
