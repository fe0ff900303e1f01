// ruvo::Script: a piece of loadable content that owns one LuaJIT state of its own, keeps the
// script's source text and remembers whether that text has run. Every script from the content
// manager (ContentManager::LoadScript) is new, with a new state in which the engine's globals
// and the class Vector3f are installed and the text is stored but not yet run.
//
// Calling order of every owner:
//   Script* script = ContentManager::getInstance().LoadScript("store/scripts/x.lua");
//   if (!script) ...                      // no state could be made (logged)
//   if (!script->executed) {
//       ...install the owner's own globals through (*script)["name"]...
//       script->Execute();                // failures are logged, executed stays false
//   }
//   (*script)["f"]({...});                // the kit's state interface; throws LuaError
//   delete script;                        // closes the state
//
// The state: LuaJIT's standard libraries opened once, the JIT on, and the engine's module
// searcher after LuaJIT's four in package.loaders: require "m" finds "m.lua" on LuaJIT's own
// path (the working folder first), then "store/script/m.lua" through the content manager.
//
// Also here: the process-wide script registry, which is never filled (a script stored there
// would dangle once its owner deleted it).
#pragma once

#include "lua/lua_state.h"
#include "resource/content.h"

#include <map>
#include <string>

namespace ruvo {

class ResourceData;

class Script : public Diluculum::LuaState, public IContent {
public:
    // A new state as described above, with an empty stack, owned by the caller; null (logged)
    // when none can be made.
    static lua_State* newLuaState();
    // The engine's module searcher: the module name in, the compiled chunk (or a text saying
    // why not) out.
    static int requireLoader(lua_State* state);
    // Installs LOGINFO, LOGWARN, LOGERROR, ruvoReqire, printf, print, getLocaleString and the
    // class Vector3f, in that order.
    static void registerGlobals(lua_State* state);

    // A new script named after the resource, with a new state and the resource's text (up to
    // its first NUL byte; empty without data). Null when no state can be made. The resource
    // stays the caller's.
    static Script* CreateFromResource(ResourceData& resource);

    // Takes over state (which must not be null) and installs the engine's globals in it.
    Script(const char* name, lua_State* state);
    ~Script() override;

    // Replaces the stored text with a copy of text (null clears it).
    void setText(const char* text);
    const std::string& getText() const { return text; }
    // The name of the resource the script was made from; the content's own name stays empty.
    const std::string& getResourceName() const { return resourceName; }

    // Runs the stored text as one chunk named "line". Every failure is logged at the
    // FATAL_ERROR level ("Script::Execute() Script throw exception: %s\n"); executed becomes
    // true only after a run without error. What the chunk did before an error stays.
    void Execute();

    // Tests stand in for luaL_newstate with this (null puts luaL_newstate back).
    using StateFactory = lua_State* (*)();
    static void setStateFactory(StateFactory factory);

    bool executed = false;

private:
    std::string resourceName;
    std::string text;
};

// The process-wide map from script names to scripts; nothing is ever stored in it.
class ScriptRegistry {
public:
    static ScriptRegistry& getInstance();

    std::map<std::string, Script*> scripts;
};

} // namespace ruvo
