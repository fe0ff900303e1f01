// The state wrapper and its variables. Every read, write and call goes through lua_pcall, so a
// script's metamethods can fail without reaching LuaJIT's panic handler.
#include "lua/lua_state.h"

namespace Diluculum {

namespace {

// Stands in for the text when the error value is neither a string nor a number, as after error({})
// in a script.
constexpr const char* kNoInformation =
    "Sorry, there is no additional information about this error.";

// Protected: the keys are the arguments; gives the value they lead to from the globals.
int readPath(lua_State* state) {
    int keys = lua_gettop(state);
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    // Each round replaces the current container with the value found in it, so one slot above the
    // arguments is in use between rounds. For the keys "x", "n" the slot holds the globals, then
    // x, then x.n. lua_gettable honours __index.
    for (int key = 1; key <= keys; ++key) {
        lua_pushvalue(state, key);
        lua_gettable(state, -2);
        lua_remove(state, -2);
    }
    return 1;
}

// Protected: the keys then the value are the arguments; stores the value where they lead.
int writePath(lua_State* state) {
    int count = lua_gettop(state);
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    // Stops before the last key, which is the one to store under. For "x", "n", 5 count is 3, so
    // only "x" is followed; for a plain global count is 2 and the loop does not run.
    for (int key = 1; key < count - 1; ++key) {
        lua_pushvalue(state, key);
        lua_gettable(state, -2);
        lua_remove(state, -2);
    }
    lua_pushvalue(state, count - 1);
    lua_pushvalue(state, count);
    // Honours __newindex. Containers on the way are not created: a missing one is nil, and
    // indexing it raises an error that the caller's lua_pcall catches.
    lua_settable(state, -3);
    return 0;
}

int openLibraries(lua_State* state) {
    luaL_openlibs(state);
    return 0;
}

// Pushes the value the keys lead to (one slot), or throws.
void pushPath(lua_State* state, const LuaValueList& keys) {
    // The function goes below its arguments, as lua_pcall expects; the call replaces them all with
    // one value, or with the error value.
    lua_pushcfunction(state, readPath);
    PushLuaValueList(state, keys);
    int status = lua_pcall(state, static_cast<int>(keys.size()), 1, 0);
    if (status != 0)
        throwLuaError(state, status);
}

} // namespace

[[noreturn]] void throwLuaError(lua_State* state, int status) {
    std::string text = kNoInformation;
    int type = lua_type(state, -1);
    // Checked by type first, because lua_tolstring gives null for other values. It turns a number
    // into a string in its slot, which is harmless as the slot is popped next.
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        size_t length = 0;
        const char* bytes = lua_tolstring(state, -1, &length);
        // Copied before the pop, since Lua may collect the string once it is off the stack. The
        // length keeps embedded zero bytes.
        text.assign(bytes, length);
    }
    lua_pop(state, 1);
    switch (status) {
    case LUA_ERRSYNTAX:
        throw LuaSyntaxError(text);
    case LUA_ERRMEM:
        throw LuaMemoryError(text);
    case LUA_ERRERR:
        throw LuaErrorError(text);
    default:
        throw LuaRunTimeError(text);
    }
}

// ---- LuaVariable -------------------------------------------------------------------------------

LuaVariable::LuaVariable(lua_State* state, const LuaValue& globalName)
    : state(state), keys{globalName} {}

// Only extends a copy of the key list; Lua is not touched until the result is read, assigned or
// called.
LuaVariable LuaVariable::operator[](const LuaValue& key) const {
    LuaVariable indexed = *this;
    indexed.keys.push_back(key);
    return indexed;
}

LuaValue LuaVariable::value() const {
    return detail::keepingStack(state, [&] {
        int top = lua_gettop(state);
        pushPath(state, keys);
        LuaValue result = ToLuaValue(state, -1);
        // keepingStack puts the stack back only when an exception leaves the body, so the normal
        // path has to do it here.
        lua_settop(state, top);
        return result;
    });
}

const LuaVariable& LuaVariable::operator=(const LuaValue& value) const {
    detail::keepingStack(state, [&] {
        lua_pushcfunction(state, writePath);
        PushLuaValueList(state, keys);
        PushLuaValue(state, value);
        // One argument more than the keys: the value to store.
        int status = lua_pcall(state, static_cast<int>(keys.size()) + 1, 0, 0);
        if (status != 0)
            throwLuaError(state, status);
    });
    return *this;
}

// Reads first, then stores through the LuaValue overload, so a failed read writes nothing. A table
// arrives as a new one, not shared between the two variables.
const LuaVariable& LuaVariable::operator=(const LuaVariable& other) const {
    return *this = other.value();
}

LuaValueList LuaVariable::operator()(const LuaValueList& parameters) const {
    return detail::keepingStack(state, [&] {
        int top = lua_gettop(state);
        pushPath(state, keys);
        PushLuaValueList(state, parameters);
        int status = lua_pcall(state, static_cast<int>(parameters.size()), LUA_MULTRET, 0);
        if (status != 0)
            throwLuaError(state, status);
        // The results took the place of the function and its parameters, so they start at top + 1.
        // A function that returns nothing leaves the top at top, which gives an empty list.
        LuaValueList results = ToLuaValueList(state, top + 1, lua_gettop(state));
        lua_settop(state, top);
        return results;
    });
}

// ---- LuaState ----------------------------------------------------------------------------------

LuaState::LuaState() : state(luaL_newstate()), ownsState(true) {
    if (!state)
        throw LuaMemoryError("not enough memory");
    // Opening the libraries allocates; under lua_cpcall a failure comes back as a status rather
    // than as an unprotected error.
    int status = lua_cpcall(state, openLibraries, nullptr);
    if (status != 0) {
        // The destructor does not run for an object whose constructor throws, so the state is
        // closed here.
        lua_close(state);
        throw LuaMemoryError("not enough memory");
    }
}

LuaState::LuaState(lua_State* state, bool ownsState) : state(state), ownsState(ownsState) {}

LuaState::~LuaState() {
    if (ownsState && state)
        lua_close(state);
}

void LuaState::doString(const std::string& code) {
    detail::keepingStack(state, [&] {
        int top = lua_gettop(state);
        // A failed load and a failed run both leave one error value on top, so one check below
        // serves both.
        int status = luaL_loadbuffer(state, code.data(), code.size(), "line");
        if (status == 0)
            status = lua_pcall(state, 0, LUA_MULTRET, 0);
        if (status != 0)
            throwLuaError(state, status);
        lua_settop(state, top);
    });
}

LuaVariable LuaState::operator[](const std::string& globalName) const {
    return LuaVariable(state, LuaValue(globalName));
}

} // namespace Diluculum
