// Fuzz target of scripts: the bytes as a script file made into a ruvo::Script (its own state,
// the engine's globals and Vector3f), run once, then a global function called through the kit.
//
// The state is fenced in so a run stays a run of the loader: a memory budget, an instruction
// budget (counted by a hook, which compiled code never calls, so the JIT is off here), and no
// way out of the process (os, io, debug, ffi, C modules, LuaJIT's own path).
// load and loadstring go too: LuaJIT does not check precompiled chunks, so a forged one handed
// to them could break the state by design. For the same reason a file that is itself a
// precompiled chunk (it starts with ESC) is not run: precompiled chunks are trusted.
#include "fuzz_support.h"
#include "lua/diluculum.h"
#include "script/script.h"

#include <cstdlib>
#include <lauxlib.h>
#include <lua.h>
#include <luajit.h>

namespace {

constexpr std::size_t kMemoryLimit = 64u << 20;
constexpr int kHookInterval = 1000;
constexpr int kMaxHooks = 20000; // 20 million instructions

struct Budget {
    std::size_t used = 0;
    int hooks = 0;
};

Budget budget;

void* limitedAlloc(void*, void* block, std::size_t oldSize, std::size_t newSize) {
    if (newSize == 0) {
        std::free(block);
        budget.used -= oldSize;
        return nullptr;
    }
    if (budget.used - oldSize + newSize > kMemoryLimit)
        return nullptr;
    void* grown = std::realloc(block, newSize);
    if (grown)
        budget.used = budget.used - oldSize + newSize;
    return grown;
}

lua_State* limitedState() {
    return lua_newstate(limitedAlloc, nullptr);
}

void countHook(lua_State* state, lua_Debug*) {
    if (++budget.hooks > kMaxHooks)
        luaL_error(state, "instruction budget spent");
}

void fence(lua_State* state) {
    static const char* const removed =
        "os = nil io = nil debug = nil load = nil loadstring = nil loadfile = nil dofile = nil "
        "package.loadlib = nil package.preload.ffi = nil package.loaded.ffi = nil "
        "package.path = '' package.cpath = '' table.remove(package.loaders, 4) "
        "table.remove(package.loaders, 3) table.remove(package.loaders, 2)";
    luaL_dostring(state, removed);
    lua_settop(state, 0);
    luaJIT_setmode(state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    lua_sethook(state, countHook, LUA_MASKCOUNT, kHookInterval);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    static const bool limited = (ruvo::Script::setStateFactory(limitedState), true);
    (void)limited;
    if (size > 0 && data[0] == 0x1B)
        return 0;
    budget.hooks = 0;
    fuzzsupport::Resource resource =
        fuzzsupport::memoryResource(data, size, "store/scripts/fuzz.lua");
    ruvo::Script* script = ruvo::Script::CreateFromResource(*resource);
    if (!script)
        return 0;
    fence(script->getLuaState());
    script->Execute();
    budget.hooks = 0;
    try {
        (*script)["update"]({Diluculum::LuaValue(1.0), Diluculum::LuaValue("text")});
    } catch (const Diluculum::LuaError&) {
        // A missing or failing function is the script's own fault, reported to its owner.
    }
    delete script;
    return 0;
}
