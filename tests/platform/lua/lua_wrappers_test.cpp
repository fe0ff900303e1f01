// The function wrapper of plain native functions: arguments in, results out, and every failure
// as "Error found when calling '<name>': <text>" under the name Lua knows.
#include "lua_fixture.h"

#include <stdexcept>

using Diluculum::LuaValue;
using Diluculum::LuaValueList;
using luatest::LuaTest;

namespace {

// Calls native functions from scripts through functionWrapper, to check how arguments and results
// cross over and how each kind of C++ exception turns into a Lua error. SetUp stores the wrapped
// functions as globals before each test. One group of cases catches the error inside the script
// and hands its text back through a global; the last test lets the error travel on to the C++
// caller.
LuaValueList echo(const LuaValueList& arguments) {
    return arguments;
}

LuaValueList failKit(const LuaValueList&) {
    // The expected type comes first, the found one second.
    throw Diluculum::TypeMismatchError("string", "number");
}

LuaValueList failStandard(const LuaValueList&) {
    throw std::runtime_error("standard text");
}

LuaValueList failOther(const LuaValueList&) {
    // An int does not derive from std::exception and carries no text, so the wrapper has to report
    // a fixed one.
    throw 42;
}

// Leaves a value on the stack that must not become a result.
LuaValueList leaveValue(lua_State* state, const LuaValueList& arguments) {
    // Only the returned list counts: called with three arguments, the script gets 3 and no second
    // value.
    lua_pushstring(state, "left behind");
    return {static_cast<double>(arguments.size())};
}

} // namespace

class LuaWrapperTest : public LuaTest {
protected:
    void SetUp() override {
        // The function is a template argument, so each wrapper is a separate plain C function that
        // needs no upvalue to find its target.
        lua["echo"] = LuaValue(&Diluculum::functionWrapper<&echo>);
        lua["failKit"] = LuaValue(&Diluculum::functionWrapper<&failKit>);
        lua["failStandard"] = LuaValue(&Diluculum::functionWrapper<&failStandard>);
        lua["failOther"] = LuaValue(&Diluculum::functionWrapper<&failOther>);
        lua["leave"] = LuaValue(&Diluculum::functionWrapper<&leaveValue>);
    }

    // The message a call raises inside the script, through pcall of a wrapping function.
    std::string raised(const std::string& call) {
        // The call sits in a function of its own so that Lua sees a named call. Handing the
        // wrapper directly to pcall would lose the name and give '?'.
        lua.doString("local ok, message = pcall(function() " + call +
                     " end)\n"
                     "result = ok and '(ran)' or message");
        return lua["result"].value().asString();
    }
};

TEST_F(LuaWrapperTest, ArgumentsGoInAndResultsComeOut) {
    // select('#') also counts nils, so echo(nil, nil) must return two values and not an empty
    // list.
    run("local a, b, c, d = echo(1, 'two', {3}, nil)\n"
        "assert(a == 1 and b == 'two' and c[1] == 3 and d == nil)\n"
        "assert(select('#', echo()) == 0)\n"
        "assert(select('#', echo(nil, nil)) == 2)");
    run("local n, extra = leave('a', 'b', 'c')\n"
        "assert(n == 3 and extra == nil)");
    EXPECT_EQ(lua_gettop(state()), 0);
}

TEST_F(LuaWrapperTest, FailuresNameTheCalledFunction) {
    const std::string kit = "Type mismatch: 'string' was expected but 'number' was found.";
    struct Case {
        const char* call;
        std::string message;
    };
    // The name comes from the place of the call, not from the registration: the same wrapper is
    // 'f' through a local and 'm' through a field. Level 0 in error(m, 0) passes the message on
    // without a second position.
    const Case cases[] = {
        {"failKit()", "Error found when calling 'failKit': " + kit},
        {"local f = failKit; f()", "Error found when calling 'f': " + kit},
        {"local t = {m = failKit}; t.m()", "Error found when calling 'm': " + kit},
        {"assert(pcall(failKit) == false); local ok, m = pcall(failKit); error(m, 0)",
         "Error found when calling '?': " + kit},
        {"failStandard()", "Error found when calling 'failStandard': standard text"},
        {"failOther()",
         "Error found when calling 'failOther': Unknown exception caught by wrapper."},
        {"echo(1, coroutine.create(print))",
         "Error found when calling 'echo': Unsupported type found in call to 'ToLuaValue()': 8 "
         "(typename: 'thread')"},
        // A huge argument is refused before the function runs, however it is ignored.
        {"local d = {} for i = 1, 24 do d = {d, d} end echo(1, d)",
         "Error found when calling 'echo': More than 100000 table entries found in call to "
         "'ToLuaValue()'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(raised(c.call), c.message) << c.call;
        EXPECT_EQ(lua_gettop(state()), 0);
    }
}

TEST_F(LuaWrapperTest, AFailingCallReachesTheOwnerAsARunTimeError) {
    try {
        lua.doString("failStandard()");
        ADD_FAILURE();
    } catch (const Diluculum::LuaRunTimeError& error) {
        EXPECT_STREQ(error.what(), "Error found when calling 'failStandard': standard text");
    }
    try {
        lua["failKit"]();
        ADD_FAILURE();
    } catch (const Diluculum::LuaRunTimeError& error) {
        // Called from C++, there is no script expression to take a name from, so only the start of
        // the text is checked. Searching backwards from position 0 can match nowhere but at the
        // start.
        EXPECT_EQ(std::string(error.what()).rfind("Error found when calling '", 0), 0u);
    }
    EXPECT_EQ(lua_gettop(state()), 0);
}
