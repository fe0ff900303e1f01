// The fence around a fuzzed script's state, shared by the targets that run script files: a
// memory budget, an instruction budget (counted by a hook, which compiled code never calls, so
// the JIT is off), and no way out of the process (os, io, debug, ffi, C modules, LuaJIT's own
// path). load and loadstring go too: LuaJIT does not check precompiled chunks, so a forged one
// handed to them could break the state by design. For the same reason a file that is itself a
// precompiled chunk (it starts with ESC) is not run: precompiled chunks are trusted.
//
//   ruvo::Script* script = scriptfence::fencedScript(data, size, "store/scripts/x.lua", 50000);
//   if (!script) return 0;                         // precompiled, or no state
//   script->Execute();
//   scriptfence::restartCount();                   // before each further call into the state
#pragma once

#include "fuzz_support.h"
#include "script/script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <lauxlib.h>
#include <lua.h>
#include <luajit.h>

namespace scriptfence {

constexpr std::size_t kMemoryLimit = 64u << 20;
constexpr int kHookInterval = 1000;

struct Budget {
    std::size_t used = 0;
    int hooks = 0;
    int maxHooks = 0;
};

inline Budget& budget() {
    static Budget value;
    return value;
}

inline void* limitedAlloc(void*, void* block, std::size_t oldSize, std::size_t newSize) {
    Budget& b = budget();
    if (newSize == 0) {
        std::free(block);
        b.used -= oldSize;
        return nullptr;
    }
    if (b.used - oldSize + newSize > kMemoryLimit)
        return nullptr;
    void* grown = std::realloc(block, newSize);
    if (grown)
        b.used = b.used - oldSize + newSize;
    return grown;
}

inline lua_State* limitedState() {
    return lua_newstate(limitedAlloc, nullptr);
}

inline void countHook(lua_State* state, lua_Debug*) {
    if (++budget().hooks > budget().maxHooks)
        luaL_error(state, "instruction budget spent");
}

inline bool isPrecompiled(const std::uint8_t* data, std::size_t size) {
    return size > 0 && data[0] == 0x1B;
}

inline void restartCount() {
    budget().hooks = 0;
}

// Takes the dangerous libraries away and starts counting instructions, maxInstructions in all
// for each run or call (rounded to the hook interval).
inline void fence(lua_State* state, int maxInstructions) {
    static const char* const removed =
        "os = nil io = nil debug = nil load = nil loadstring = nil loadfile = nil dofile = nil "
        "package.loadlib = nil package.preload.ffi = nil package.loaded.ffi = nil "
        "package.path = '' package.cpath = '' table.remove(package.loaders, 4) "
        "table.remove(package.loaders, 3) table.remove(package.loaders, 2)";
    luaL_dostring(state, removed);
    lua_settop(state, 0);
    luaJIT_setmode(state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    budget().maxHooks = maxInstructions / kHookInterval;
    restartCount();
    lua_sethook(state, countHook, LUA_MASKCOUNT, kHookInterval);
}

// The bytes as a script file named name, in a fenced state of its own, not yet run; null for a
// precompiled chunk or when no state can be made.
inline ruvo::Script* fencedScript(const std::uint8_t* data, std::size_t size, const char* name,
                                  int maxInstructions) {
    static const bool limited = (ruvo::Script::setStateFactory(limitedState), true);
    (void)limited;
    if (isPrecompiled(data, size))
        return nullptr;
    fuzzsupport::Resource resource = fuzzsupport::memoryResource(data, size, name);
    ruvo::Script* script = ruvo::Script::CreateFromResource(*resource);
    if (script)
        fence(script->getLuaState(), maxInstructions);
    return script;
}

} // namespace scriptfence
