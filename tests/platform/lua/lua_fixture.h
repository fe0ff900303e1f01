// A fresh owned Lua state per test, with helpers that run chunks and give their error texts.
#pragma once

#include "lua/diluculum.h"

#include <gtest/gtest.h>
#include <string>

namespace luatest {

class LuaTest : public ::testing::Test {
protected:
    lua_State* state() const { return lua.getLuaState(); }

    // The text of the error the chunk raises; "" when it runs.
    std::string errorOf(const std::string& code) {
        try {
            lua.doString(code);
            return "";
        } catch (const Diluculum::LuaError& error) {
            return error.what();
        }
    }

    // Runs the chunk, failing the test with its error text.
    void run(const std::string& code) { EXPECT_EQ(errorOf(code), "") << code; }

    // The value a chunk returns, converted in place (the chunk must not fail).
    Diluculum::LuaValue valueOf(const std::string& code) {
        int top = lua_gettop(state());
        if (luaL_dostring(state(), code.c_str()) != 0) {
            ADD_FAILURE() << lua_tostring(state(), -1);
            lua_settop(state(), top);
            return {};
        }
        Diluculum::LuaValue value = Diluculum::ToLuaValue(state(), top + 1);
        lua_settop(state(), top);
        return value;
    }

    Diluculum::LuaState lua;
};

} // namespace luatest
