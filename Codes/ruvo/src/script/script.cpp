// Scripts: making their states, the engine's module searcher, running their text, and the
// script registry.
#include "script/script.h"

#include "core/logger.h"
#include "core/string_utils.h"
#include "lua/lua_wrappers.h"
#include "resource/data.h"
#include "script/script_files.h"

#include <luajit.h>

namespace ruvo {

namespace {

// Builds Lua states, wraps them in Script objects and runs their text. CreateFromResource takes a
// prepared state from newLuaState, lets the constructor install the globals, then stores the text
// for a later Execute. A require in that text can come back through requireLoader. The factory
// below is shared by the whole process and affects only states made after it is set.
Script::StateFactory stateFactory = nullptr;

// Run protected, so a failure here (memory) is a status, not LuaJIT's panic.
int prepareState(lua_State* state) {
    luaL_openlibs(state);
    luaJIT_setmode(state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
    lua_getglobal(state, "package");
    lua_getfield(state, -1, "loaders");
    lua_remove(state, -2);
    // Appending keeps the existing searchers first: with four loaders count is 4 and this one goes
    // to index 5.
    const int count = static_cast<int>(lua_objlen(state, -1));
    lua_pushcfunction(state, Script::requireLoader);
    lua_rawseti(state, -2, count + 1);
    lua_pop(state, 1);
    return 0;
}

void logException(const char* text) {
    Logger::getInstance().error("Script::Execute() Script throw exception: %s\n", text);
}

} // namespace

void Script::setStateFactory(StateFactory factory) {
    stateFactory = factory;
}

lua_State* Script::newLuaState() {
    lua_State* state = stateFactory ? stateFactory() : luaL_newstate();
    // A null state skips the preparation; a failed one is closed here, so both cases reach the log
    // line as null.
    if (state && lua_cpcall(state, prepareState, nullptr) != 0) {
        lua_close(state);
        state = nullptr;
    }
    if (!state)
        Logger::getInstance().error("Script::newLuaState() The Lua state could not be created\n");
    return state;
}

int Script::requireLoader(lua_State* state) {
    const char* name = luaL_checkstring(state, 1);
    // The error, if any, is raised once the C++ scope is left.
    if (Diluculum::detail::pushingErrorText(state, true, [&] {
            pushCompiledFile(state, pathprintf("store/script/%s.lua", name), name);
            return 1;
        }) < 0)
        lua_error(state);
    return 1;
}

Script* Script::CreateFromResource(ResourceData& resource) {
    lua_State* state = newLuaState();
    if (!state)
        return nullptr;
    Script* script = nullptr;
    try {
        script = new Script(resource.getName(), state);
    } catch (const std::exception& error) {
        // A constructor that throws never gets its destructor run, so the state must be closed
        // here.
        lua_close(state);
        Logger::getInstance().error("Script::CreateFromResource() Script throw exception: %s\n",
                                    error.what());
        return nullptr;
    }
    // The text is copied, so the script does not depend on the resource afterwards.
    script->setText(resource.data());
    return script;
}

Script::Script(const char* name, lua_State* state)
    : Diluculum::LuaState(state, false), resourceName(name ? name : "") {
    registerGlobals(state);
}

Script::~Script() {
    lua_close(getLuaState());
}

void Script::setText(const char* value) {
    try {
        text = value ? value : "";
    } catch (const std::exception& error) {
        logException(error.what());
    }
}

void Script::Execute() {
    try {
        doString(text);
        // Reached only when doString does not throw; a failing rerun leaves an earlier true in
        // place.
        executed = true;
    } catch (const std::exception& error) {
        logException(error.what());
    }
}

ScriptRegistry& ScriptRegistry::getInstance() {
    // Allocated once and never deleted, so no destructor runs at process exit.
    static ScriptRegistry* instance = new ScriptRegistry();
    return *instance;
}

} // namespace ruvo
