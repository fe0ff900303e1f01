// The Lua binding kit, over LuaJIT's Lua 5.1 C API: values (lua_value.h), conversions and object
// blocks (lua_utils.h), the state wrapper (lua_state.h), function wrappers (lua_wrappers.h) and
// the class frame (lua_class.h, which shows how a native class is bound).
#pragma once

#include "lua/lua_class.h"
#include "lua/lua_exceptions.h"
#include "lua/lua_state.h"
#include "lua/lua_utils.h"
#include "lua/lua_value.h"
#include "lua/lua_wrappers.h"
