// Diluculum::LuaState, the wrapper of a raw lua_State, and LuaVariable, a named global of a state
// (optionally indexed further by keys) that can be read, assigned and called.
//
//   Diluculum::LuaState lua(rawState);              // wraps, does not close
//   lua.doString("x = { n = 5 }");                  // one chunk named "line", results dropped
//   double n = lua["x"]["n"].value().asNumber();
//   lua["y"] = Diluculum::LuaValue(2);
//   Diluculum::LuaValueList out = lua["f"]({1, "two"});
//
// Every operation runs protected: a compile error throws LuaSyntaxError, an error while running
// (a script's own metamethods on the globals included) LuaRunTimeError, exhausted memory
// LuaMemoryError and an error inside error handling LuaErrorError, each carrying the error value
// as text (see lua_exceptions.h). Reading through a value that cannot be indexed is a
// LuaRunTimeError with Lua's own message. The stack is left as it was found, also on errors.
#pragma once

#include "lua/lua_utils.h"

#include <string>

namespace Diluculum {

class LuaVariable {
public:
    LuaVariable(lua_State* state, const LuaValue& globalName);
    LuaVariable(const LuaVariable&) = default;

    // The same global, indexed once more by key.
    LuaVariable operator[](const LuaValue& key) const;

    LuaValue value() const;
    // Assigns the value (a table is pushed as a new Lua table).
    const LuaVariable& operator=(const LuaValue& value) const;
    // Assigns the other variable's value: a variable never changes what it names.
    const LuaVariable& operator=(const LuaVariable& other) const;
    // Calls the variable's value with the parameters; gives every result.
    LuaValueList operator()(const LuaValueList& parameters = {}) const;

    lua_State* getState() const { return state; }
    // The global's name first, then each key.
    const LuaValueList& getKeys() const { return keys; }

private:
    lua_State* state;
    LuaValueList keys;
};

class LuaState {
public:
    // A new state with LuaJIT's standard libraries, closed by the destructor. Throws
    // LuaMemoryError when no state can be made.
    LuaState();
    // Wraps state; closes it on destruction only when ownsState.
    explicit LuaState(lua_State* state, bool ownsState = false);
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;
    virtual ~LuaState();

    // Compiles code as one chunk named "line" and runs it with no arguments; results are dropped.
    void doString(const std::string& code);

    LuaVariable operator[](const std::string& globalName) const;

    // Named apart from the content objects' getState, which a script also has.
    lua_State* getLuaState() const { return state; }

private:
    lua_State* state;
    bool ownsState;
};

// Throws the exception of the failed status (LUA_ERRRUN, LUA_ERRSYNTAX, LUA_ERRMEM, LUA_ERRERR)
// with the error value on top of the stack as its text; pops the error value first.
[[noreturn]] void throwLuaError(lua_State* state, int status);

} // namespace Diluculum
