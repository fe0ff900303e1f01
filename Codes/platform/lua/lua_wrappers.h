// Function wrappers: plain native functions made callable from Lua, and the error they raise.
//
// A native function takes the call's arguments as a LuaValueList and gives its results as one:
//
//   Diluculum::LuaValueList luaHello(const Diluculum::LuaValueList& arguments);
//   Diluculum::LuaValueList luaLoad(lua_State* state, const Diluculum::LuaValueList& arguments);
//
//   lua["hello"] = Diluculum::LuaValue(&Diluculum::functionWrapper<&luaHello>);
//
// The wrapper converts the arguments 1 to n, calls the function (the second form also gets the
// calling state, and may push onto its stack: what it leaves there is not returned), pushes
// every result in order and returns their number. The arguments stay on the stack until the
// function returns, so nothing they refer to can be collected during the call.
//
// An exception leaving the function becomes the Lua error "Error found when calling '" + name +
// "': " + text, where name is the name Lua knows for the called value ("f" after
// local f = hello; "?" when there is none, as through pcall) and text is a LuaError's or other
// standard exception's own text, or "Unknown exception caught by wrapper.". No C++ exception
// ever crosses a LuaJIT frame.
#pragma once

#include "lua/lua_utils.h"

#include <exception>
#include <type_traits>

namespace Diluculum {

// Raises the Lua error "Error found when calling '<name>': <text>" in the running C function and
// never returns. Call it only where no C++ object with a destructor is alive between the call
// and the Lua frame (keep the text on the Lua stack, as lua_tostring of a pushed string).
[[noreturn]] void raiseWrapperError(lua_State* state, const char* text);

using PlainFunction = LuaValueList (*)(const LuaValueList& arguments);
using StateFunction = LuaValueList (*)(lua_State* state, const LuaValueList& arguments);

namespace detail {

constexpr const char* kUnknownException = "Unknown exception caught by wrapper.";

// Runs body, which gives the number of values it pushed. When an exception leaves it, its text is
// pushed instead and -1 given, so the caller raises the error once every C++ object of the call
// is gone. Standard exceptions other than LuaError give their own text only when standardText is
// set. LuaJIT's own errors pass through untouched.
template <class Body> int pushingErrorText(lua_State* state, bool standardText, Body&& body) {
    try {
        return body();
    } catch (const LuaError& error) {
        lua_pushstring(state, error.what());
    } catch (const std::exception& error) {
        lua_pushstring(state, standardText ? error.what() : kUnknownException);
    } catch (...) {
        if (handlingLuaError())
            throw;
        lua_pushstring(state, kUnknownException);
    }
    return -1;
}

int callFunction(lua_State* state, PlainFunction function);
int callStateFunction(lua_State* state, StateFunction function);

} // namespace detail

template <auto Function> int functionWrapper(lua_State* state) {
    if constexpr (std::is_convertible_v<decltype(Function), PlainFunction>) {
        return detail::callFunction(state, Function);
    } else {
        static_assert(std::is_convertible_v<decltype(Function), StateFunction>,
                      "a wrapped function takes (const LuaValueList&) or "
                      "(lua_State*, const LuaValueList&) and gives a LuaValueList");
        return detail::callStateFunction(state, Function);
    }
}

} // namespace Diluculum
