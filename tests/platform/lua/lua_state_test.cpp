// The state wrapper: running chunks, the error family with its texts, globals read, assigned,
// indexed and called, all protected and all leaving the stack as they found it.
#include "lua_fixture.h"

#include <cstdlib>

using Diluculum::LuaValue;
using Diluculum::LuaValueList;
using Diluculum::LuaValueMap;
using luatest::LuaTest;

// Runs scripts and global accesses through the state wrapper and checks which exception class
// comes out, with which text, and that the stack is empty again afterwards. The tests on the
// fixture get a new state each, so a global set in one is unknown to the next. The memory and
// ownership tests build raw states themselves, because they need their own allocator or two
// wrappers over one state. Where an error is expected inside a try block, ADD_FAILURE directly
// after the tested call reports a call that did not throw.
class LuaStateTest : public LuaTest {};

TEST_F(LuaStateTest, ChunkErrorsComeAsTheirClassWithTheErrorValueAsText) {
    struct Case {
        const char* code;
        const char* kind;
        std::string text;
    };
    const Case cases[] = {
        {"x =", "syntax", "[string \"line\"]:1: unexpected symbol near '<eof>'"},
        {"\n\nlocal = 1", "syntax", "[string \"line\"]:3: '<name>' expected near '='"},
        {"error('boom')", "run", "[string \"line\"]:1: boom"},
        {"local t = nil\nreturn t.x", "run",
         "[string \"line\"]:2: attempt to index local 't' (a nil value)"},
        {"error(5, 0)", "run", "5"},
        {"error(2.5, 0)", "run", "2.5"},
        {"error({}, 0)", "run", "Sorry, there is no additional information about this error."},
        {"error(nil)", "run", "Sorry, there is no additional information about this error."},
    };
    for (const Case& c : cases) {
        try {
            lua.doString(c.code);
            ADD_FAILURE() << c.code << " ran";
        } catch (const Diluculum::LuaSyntaxError& error) {
            // The handler that was entered tells the class, so the expected kind is compared
            // inside it. An exception of another class leaves the test and fails it.
            EXPECT_STREQ(c.kind, "syntax") << c.code;
            EXPECT_EQ(error.what(), c.text);
        } catch (const Diluculum::LuaRunTimeError& error) {
            EXPECT_STREQ(c.kind, "run") << c.code;
            EXPECT_EQ(error.what(), c.text);
        }
        // The error value has to be popped too, not only copied into the exception.
        EXPECT_EQ(lua_gettop(state()), 0) << c.code;
    }
}

TEST_F(LuaStateTest, ResultsAreDroppedAndWhatRanStays) {
    lua.doString("a = 1 return 1, 2, 3");
    EXPECT_EQ(lua_gettop(state()), 0);
    EXPECT_THROW(lua.doString("b = 2 error('late')"), Diluculum::LuaRunTimeError);
    // The assignment ran before the error, and a failing chunk is not rolled back.
    EXPECT_EQ(lua["b"].value(), LuaValue(2));
    // The text may hold NULs: it is one chunk of that many bytes.
    lua.doString(std::string("c = 'x\0y'", 9));
    // Both strings need an explicit length, since a literal alone would end at the NUL. The 9
    // bytes are c, space, =, space, quote, x, NUL, y, quote.
    EXPECT_EQ(lua["c"].value(), LuaValue(std::string("x\0y", 3)));
}

TEST_F(LuaStateTest, StatusesMapToTheirErrorClasses) {
    struct Case {
        int status;
        bool (*is)(const Diluculum::LuaError&);
    };
    const Case cases[] = {
        {LUA_ERRRUN,
         [](const Diluculum::LuaError& e) {
             return !!dynamic_cast<const Diluculum::LuaRunTimeError*>(&e);
         }},
        {LUA_ERRSYNTAX,
         [](const Diluculum::LuaError& e) {
             return !!dynamic_cast<const Diluculum::LuaSyntaxError*>(&e);
         }},
        {LUA_ERRMEM,
         [](const Diluculum::LuaError& e) {
             return !!dynamic_cast<const Diluculum::LuaMemoryError*>(&e);
         }},
        {LUA_ERRERR,
         [](const Diluculum::LuaError& e) {
             return !!dynamic_cast<const Diluculum::LuaErrorError*>(&e);
         }},
    };
    for (const Case& c : cases) {
        // The error text is taken from the top of the stack and popped, so each status needs its
        // own string there first.
        lua_pushstring(state(), "text");
        try {
            Diluculum::throwLuaError(state(), c.status);
        } catch (const Diluculum::LuaError& error) {
            EXPECT_TRUE(c.is(error)) << c.status;
            EXPECT_STREQ(error.what(), "text");
        }
        EXPECT_EQ(lua_gettop(state()), 0);
    }
}

namespace {

// An allocator that fails once the state holds more than its limit.
struct Budget {
    size_t used = 0;
    size_t limit = 0;
};

// Follows Lua's allocator contract: a new size of 0 frees the block, and null for any other size
// means failure with the old block still valid.
void* limitedAlloc(void* user, void* block, size_t oldSize, size_t newSize) {
    auto* budget = static_cast<Budget*>(user);
    if (newSize == 0) {
        std::free(block);
        budget->used -= oldSize;
        return nullptr;
    }
    // With 100 bytes in use and a limit of 110, growing a block from 40 to 60 would make 120 and
    // is refused. The old size is part of used, so the subtraction cannot wrap.
    if (budget->used - oldSize + newSize > budget->limit)
        return nullptr;
    void* grown = std::realloc(block, newSize);
    // Counted only on success: after a failed realloc the old block is still held at its old size.
    if (grown)
        budget->used = budget->used - oldSize + newSize;
    return grown;
}

} // namespace

TEST(LuaStateMemory, ExhaustedMemoryIsALuaMemoryError) {
    // Declared before the wrapper, so it is destroyed after it: closing the state still calls the
    // allocator with this budget. The limit is 4 MiB.
    Budget budget{0, 4 << 20};
    lua_State* raw = lua_newstate(limitedAlloc, &budget);
    ASSERT_NE(raw, nullptr);
    Diluculum::LuaState lua(raw, true);
    try {
        // A hundred million array entries cannot fit into 4 MiB, so growing the table fails
        // partway.
        lua.doString("local t = {} for i = 1, 1e8 do t[i] = i end");
        ADD_FAILURE() << "ran";
    } catch (const Diluculum::LuaMemoryError& error) {
        EXPECT_STREQ(error.what(), "not enough memory");
    }
    EXPECT_EQ(lua_gettop(raw), 0);
}

TEST_F(LuaStateTest, VariablesAreReadAssignedIndexedAndCalled) {
    lua.doString("x = { n = 5, list = { 'a', 'b' } }\n"
                 "function add(a, b) return a + b, 'sum' end\n"
                 "function none() end");
    EXPECT_EQ(lua["x"]["n"].value(), LuaValue(5));
    EXPECT_EQ(lua["x"]["list"][2].value(), LuaValue("b"));
    EXPECT_EQ(lua["x"]["missing"].value(), LuaValue());
    EXPECT_EQ(lua["nothing"].value(), LuaValue());

    lua["y"] = LuaValue(LuaValueMap{{"k", 1}});
    lua["y"]["k"] = LuaValue(2);
    // The right side is itself a variable, so its current value, 2, is read and stored under z.
    lua["z"] = lua["y"]["k"];
    lua.doString("assert(y.k == 2 and z == 2)");

    // A call collects all results, here the sum and the string; a function that returns nothing
    // gives an empty list, not a list holding nil.
    EXPECT_EQ(lua["add"]({1, 2}), (LuaValueList{3, "sum"}));
    EXPECT_EQ(lua["none"](), LuaValueList());
    EXPECT_EQ(lua_gettop(state()), 0);
}

TEST_F(LuaStateTest, VariableFailuresAreRunTimeErrorsAndKeepTheStack) {
    lua.doString("function fail(text) error(text, 0) end\n"
                 "function many() return coroutine.create(print) end\n"
                 "t = {}");
    struct Case {
        const char* name;
        void (*operation)(Diluculum::LuaState&);
        std::string text;
    };
    // Reading the global "missing" is no error and gives nil. The failure comes from the next
    // step, which indexes, assigns into or calls that nil.
    const Case cases[] = {
        {"index nil", [](Diluculum::LuaState& l) { l["missing"]["k"].value(); },
         "attempt to index a nil value"},
        {"assign through nil", [](Diluculum::LuaState& l) { l["missing"]["k"] = LuaValue(1); },
         "attempt to index a nil value"},
        {"call nil", [](Diluculum::LuaState& l) { l["missing"]({1}); },
         "attempt to call a nil value"},
        {"call raising", [](Diluculum::LuaState& l) { l["fail"]({"no"}); }, "no"},
        {"call raising a table",
         [](Diluculum::LuaState& l) { l["fail"]({LuaValue(LuaValueMap{})}); },
         "Sorry, there is no additional information about this error."},
    };
    for (const Case& c : cases) {
        try {
            c.operation(lua);
            ADD_FAILURE() << c.name;
        } catch (const Diluculum::LuaRunTimeError& error) {
            EXPECT_EQ(error.what(), c.text) << c.name;
        }
        EXPECT_EQ(lua_gettop(state()), 0) << c.name;
    }
    // A result the kit cannot carry is its type error, after the call.
    EXPECT_THROW(lua["many"](), Diluculum::LuaTypeError);
    EXPECT_EQ(lua_gettop(state()), 0);
}

TEST_F(LuaStateTest, ScriptMetamethodsOnTheGlobalsRunProtected) {
    // These handlers run only for absent keys, so the names used below must not have been set
    // before.
    lua.doString("setmetatable(_G, {\n"
                 "  __index = function(t, k) error('no global ' .. k, 0) end,\n"
                 "  __newindex = function(t, k, v) error('no new global ' .. k, 0) end })");
    try {
        lua["undefined"].value();
        ADD_FAILURE();
    } catch (const Diluculum::LuaRunTimeError& error) {
        EXPECT_STREQ(error.what(), "no global undefined");
    }
    try {
        lua["fresh"] = LuaValue(1);
        ADD_FAILURE();
    } catch (const Diluculum::LuaRunTimeError& error) {
        EXPECT_STREQ(error.what(), "no new global fresh");
    }
    try {
        // The lookup raises before there is anything to call, so the text comes from __index and
        // is not "attempt to call a nil value".
        lua["undefined"]();
        ADD_FAILURE();
    } catch (const Diluculum::LuaRunTimeError& error) {
        EXPECT_STREQ(error.what(), "no global undefined");
    }
    EXPECT_EQ(lua_gettop(state()), 0);
}

TEST(LuaStateOwnership, AWrapperClosesOnlyAStateItOwns) {
    lua_State* raw = luaL_newstate();
    {
        // Without the second argument the wrapper only borrows. If it closed the state here, the
        // owner below would work on freed memory.
        Diluculum::LuaState borrowed(raw);
        borrowed.doString("kept = 1");
    }
    // Still open: the borrowing wrapper left it alone.
    Diluculum::LuaState owner(raw, true);
    EXPECT_EQ(owner["kept"].value(), LuaValue(1));
}
