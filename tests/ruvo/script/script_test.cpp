// The script object and its state: independent states per load, the module searcher and its two
// folders, running the text with failures logged, the NUL cut, the state's set-up, what closing
// the state releases, and the state that cannot be made.
#include "script_fixture.h"

#include "lua/diluculum.h"
#include "resource/resource_manager.h"

using Diluculum::LuaValue;
using ruvo::Script;
using scripttest::entriesOf;
using scripttest::ScriptTest;

namespace {

// A class whose objects count their destructions, to see what closing a state releases.
struct Tracked {
    // One counter serves the objects of all states, and it is not set back. A test has to read it
    // first and compare the difference.
    static inline int destroyed = 0;
    ~Tracked() { ++destroyed; }
};

// What ScriptClass needs to know of a class: the object type, the name scripts see and the
// methods. addMethods leaves the map as it is, so the Tracked.new() used below comes from
// ScriptClass itself.
struct TrackedBinding {
    using Object = Tracked;
    static constexpr const char* className = "Tracked";
    static void addMethods(Diluculum::LuaValueMap&) {}
};
using TrackedClass = Diluculum::ScriptClass<TrackedBinding>;

// Compiles the source in a state of its own without running it, then dumps the function that
// luaL_loadstring left on top of the stack. The bytes are copied into the string, so they outlive
// the state. The source has to compile: the result of the load is not looked at.
std::string byteCodeOf(const std::string& source) {
    Diluculum::LuaState lua;
    lua_State* state = lua.getLuaState();
    luaL_loadstring(state, source.c_str());
    std::string code;
    lua_dump(
        state,
        [](lua_State*, const void* bytes, size_t size, void* target) {
            // lua_dump hands over the chunk in pieces, so each is appended. The size goes along
            // because the bytes may hold NULs, and returning 0 tells lua_dump to go on.
            static_cast<std::string*>(target)->append(static_cast<const char*>(bytes), size);
            return 0;
        },
        &code);
    return code;
}

// A state factory that fails the way Lua's own does when memory runs out: it returns null.
lua_State* noState() {
    return nullptr;
}

} // namespace

// The same path is loaded twice, and the caller owns both objects, hence the unique pointers. Two
// runs of the first script count to 2, while the second, in its own state, counts to 1. Loading
// neither runs the text nor lists the script in the registry, and the script has no name of its
// own, only its resource's.
TEST_F(ScriptTest, EveryLoadGivesAScriptWithItsOwnState) {
    file("store/scripts/shared.lua", "count = (count or 0) + 1");
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    std::unique_ptr<Script> first(content.LoadScript("store/scripts/shared.lua"));
    std::unique_ptr<Script> second(content.LoadScript("store/scripts/shared.lua"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->getLuaState(), second->getLuaState());
    EXPECT_FALSE(first->executed);
    EXPECT_EQ(first->getText(), "count = (count or 0) + 1");
    EXPECT_EQ(first->getName(), nullptr);
    first->Execute();
    first->Execute();
    second->Execute();
    EXPECT_EQ((*first)["count"].value(), LuaValue(2));
    EXPECT_EQ((*second)["count"].value(), LuaValue(1));
    EXPECT_TRUE(ruvo::ScriptRegistry::getInstance().scripts.empty());
}

TEST_F(ScriptTest, TheStateHasTheLibrariesTheJitAndTheEngineSearcherLast) {
    auto script = scriptOf("");
    lua_State* state = script->getLuaState();
    // The set-up has to leave the stack empty, since later code relies on indexes counted from the
    // bottom.
    EXPECT_EQ(lua_gettop(state), 0);
    // Lua 5.1 brings four searchers of its own, so a length of five means that exactly one was
    // added. The ffi library is only preloaded: a script has to require it before it can use it.
    script->doString("assert(#package.loaders == 5)\n"
                     "assert(jit.status() == true)\n"
                     "assert(string and table and io and os and math and debug and bit)\n"
                     "assert(package.preload.ffi ~= nil)");
    lua_getglobal(state, "package");
    lua_getfield(state, -1, "loaders");
    // Entry 5 is the last one, so the engine's searcher is asked only after Lua's own have found
    // nothing.
    lua_rawgeti(state, -1, 5);
    EXPECT_EQ(lua_tocfunction(state, -1), &Script::requireLoader);
    lua_settop(state, 0);
}

// Lua's own searcher finds m.lua in the working folder before the engine's is asked. For 'a.b' it
// turns the dot into a folder separator and finds nothing, while the engine's keeps the dot and
// opens a.b.lua in store/script.
TEST_F(ScriptTest, RequireLooksInTheWorkingFolderThenInTheStoresScriptFolder) {
    file("m.lua", "return 'working folder'");
    file("store/script/m.lua", "return 'store'");
    file("store/script/a.b.lua", "return 'dotted'");
    file("store/script/bad.lua", "return = 1");
    // A precompiled chunk holds NUL bytes: it is compiled with the file's whole size.
    file("store/script/compiled.lua", byteCodeOf("return 'compiled'"));

    auto script = scriptOf("m = require('m') d = require('a.b') c = require('compiled')");
    script->Execute();
    ASSERT_TRUE(script->executed);
    EXPECT_EQ((*script)["m"].value(), LuaValue("working folder"));
    EXPECT_EQ((*script)["d"].value(), LuaValue("dotted"));
    EXPECT_EQ((*script)["c"].value(), LuaValue("compiled"));

    std::filesystem::remove("m.lua");
    // A new script is needed here: the first state keeps the loaded module in package.loaded and
    // would answer 'working folder' again without looking for a file.
    auto again = scriptOf("m = require('m')");
    again->Execute();
    EXPECT_EQ((*again)["m"].value(), LuaValue("store"));

    // A module that does not compile reports under its own chunk name.
    testsupport::LogCapture log;
    auto broken = scriptOf("require('bad')");
    broken->Execute();
    EXPECT_FALSE(broken->executed);
    EXPECT_EQ(log.count("Script::Execute() Script throw exception: "), 1);
    EXPECT_TRUE(log.contains("[string \"bad\"]:1:"));
}

// Two entries are expected, in this order. The content manager warns when the engine's searcher
// asks it for the file, and Execute logs the error that require raises after the last searcher has
// failed.
TEST_F(ScriptTest, AMissingModuleIsLoggedByExecute) {
    testsupport::LogCapture log;
    auto script = scriptOf("before = 1 require('nowhere') after = 1");
    script->Execute();
    EXPECT_FALSE(script->executed);
    auto entries = entriesOf(log.text());
    // This has to be an ASSERT, because the lines below index into the entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], std::make_pair(std::string("warning"),
                                         std::string("ContentManager::FindResource() Can't locate "
                                                     "resource 'store/script/nowhere.lua'. "
                                                     "Resource not exists\n")));
    EXPECT_EQ(entries[1].first, "error");
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
    // end of the text is left open, because require lists there what each searcher tried.
    EXPECT_EQ(entries[1].second.rfind("Script::Execute() Script throw exception: [string "
                                      "\"line\"]:1: module 'nowhere' not found:",
                                      0),
              0u);
    EXPECT_NE(entries[1].second.find("Can't load required script"), std::string::npos);
    // What ran before the error stays in the state.
    EXPECT_EQ((*script)["before"].value(), LuaValue(1));
    EXPECT_EQ((*script)["after"].value(), LuaValue());
}

TEST_F(ScriptTest, ASyntaxErrorIsLoggedOncePerExecuteAndExecutedStaysFalse) {
    // The capture starts before the script is made, so the single entry also shows that making a
    // script with a faulty text logs nothing. The error appears only on Execute, and again on each
    // further one.
    testsupport::LogCapture log;
    auto script = scriptOf("x = = 1");
    script->Execute();
    const std::string entry = "Script::Execute() Script throw exception: [string \"line\"]:1: "
                              "unexpected symbol near '='\n";
    EXPECT_EQ(entriesOf(log.text()), (scripttest::Entries{{"error", entry}}));
    EXPECT_FALSE(script->executed);
    script->Execute();
    EXPECT_EQ(log.count(entry), 2);
    EXPECT_FALSE(script->executed);
}

TEST_F(ScriptTest, TheTextEndsAtItsFirstNulAndResultsAreDropped) {
    // The length of 40 is needed to get past the NUL: 17 characters of code, the NUL itself and
    // the 22 characters of the error call. Without it the string would already end at the NUL and
    // the test would show nothing.
    auto script = scriptOf(std::string("x = 1 return 1, 2\0error('after the NUL')", 40));
    EXPECT_EQ(script->getText(), "x = 1 return 1, 2");
    testsupport::LogCapture log;
    script->Execute();
    EXPECT_TRUE(script->executed);
    EXPECT_EQ(log.text(), "");
    // The chunk returns two values. They must not stay on the stack, or each run would leave it
    // two deeper.
    EXPECT_EQ(lua_gettop(script->getLuaState()), 0);
    EXPECT_EQ((*script)["x"].value(), LuaValue(1));

    // Running again is the owner's choice; executed stays true.
    script->setText("error('second run')");
    script->Execute();
    EXPECT_TRUE(script->executed);
}

// A resource made from a name alone carries no data. The script made from it has an empty text but
// keeps the resource name, and an empty chunk is valid Lua, so it runs without an error.
TEST_F(ScriptTest, AResourceWithoutDataGivesAnEmptyScriptThatRuns) {
    ruvo::ResourceData nameOnly("store/scripts/missing.lua");
    std::unique_ptr<Script> script(Script::CreateFromResource(nameOnly));
    ASSERT_TRUE(script);
    EXPECT_EQ(script->getText(), "");
    EXPECT_EQ(script->getResourceName(), "store/scripts/missing.lua");
    script->Execute();
    EXPECT_TRUE(script->executed);
}

// Script has two bases, and a delete through either must reach its full destructor, which needs a
// virtual destructor in both. The loop runs once for each base.
TEST_F(ScriptTest, DeletingThroughEitherBaseClosesTheStateAndReleasesItsObjects) {
    for (int base = 0; base < 2; ++base) {
        // The test deletes the script itself, so it takes the pointer out of the unique pointer.
        Script* script = scriptOf("").release();
        TrackedClass::registerClass((*script)["Tracked"]);
        // One Tracked object is held by a global and the other by nothing. Closing the state has
        // to release both, which is why the counter must rise by exactly two. The vectors do the
        // same for an engine class but are not counted.
        script->doString("kept = Tracked.new() Tracked.new()\n"
                         "v = Vector3f.new() Vector3f.new():setX(1)");
        int before = Tracked::destroyed;
        if (base == 0)
            delete static_cast<ruvo::IContent*>(script);
        else
            delete static_cast<Diluculum::LuaState*>(script);
        EXPECT_EQ(Tracked::destroyed, before + 2) << base;
    }
}

TEST_F(ScriptTest, WithoutAStateThereIsNoScript) {
    file("store/scripts/any.lua", "x = 1");
    // The factory is set for the class, not for one script, so it applies to whatever is loaded
    // until it is put back.
    Script::setStateFactory(&noState);
    testsupport::LogCapture log;
    Script* script = ruvo::ContentManager::getInstance().LoadScript("store/scripts/any.lua");
    // Put back right after the load and before the expectations, so that a failed one cannot leave
    // later tests without states. Null selects the normal factory again, as the last load of the
    // test shows.
    Script::setStateFactory(nullptr);
    EXPECT_EQ(script, nullptr);
    EXPECT_EQ(entriesOf(log.text()),
              (scripttest::Entries{
                  {"error", "Script::newLuaState() The Lua state could not be created\n"}}));
    std::unique_ptr<Script> later(
        ruvo::ContentManager::getInstance().LoadScript("store/scripts/any.lua"));
    EXPECT_TRUE(later);
}
