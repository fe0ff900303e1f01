// A farm level on the scene harness with a script state of its own that holds the game's
// script globals for that level and the harness's profile, as a level script's state does
// right before its text runs. Lua chunks run in that state; raised() gives the error a chunk
// raises, valueOf() what an expression evaluates to.
#pragma once

#include "bindings/script_globals.h"
#include "game/support/scene_harness.h"
#include "gameplay/scene_game_play.h"
#include "lua/diluculum.h"
#include "script/script.h"

#include <memory>
#include <string>

namespace leveltest {

class LevelScriptTest : public scenetest::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        if (HasFatalFailure())
            return;
        level = &makeScene<grv::SceneGamePlay>(1);
        script = makeScriptState();
    }

    void TearDown() override {
        // What the state's own blocks own (bare levels, managers) goes while the harness lives.
        script.reset();
        SceneHarness::TearDown();
    }

    // A fresh state with the engine's globals and then the game's, for the level.
    std::unique_ptr<ruvo::Script> makeScriptState() {
        auto made = std::make_unique<ruvo::Script>("level test", ruvo::Script::newLuaState());
        grv::registerLevelScriptGlobals(*made, *level, profile());
        return made;
    }

    // The message of the error the code raises (run inside a function), or "(ran)".
    std::string raised(const std::string& code) {
        script->doString("local ok, message = pcall(function() " + code +
                         " end)\n"
                         "result = ok and '(ran)' or message");
        return (*script)["result"].value().asString();
    }
    void run(const std::string& code) { EXPECT_EQ(raised(code), "(ran)") << code; }
    // The value of one expression.
    Diluculum::LuaValue valueOf(const std::string& expression) {
        script->doString("result = " + expression);
        return (*script)["result"].value();
    }

    // "Error found when calling '<name>': <text>", as the wrapper words every failure.
    static std::string failure(const std::string& name, const std::string& text) {
        return "Error found when calling '" + name + "': " + text;
    }
    static std::string mismatch(const std::string& expected, const std::string& found) {
        return "Type mismatch: '" + expected + "' was expected but '" + found + "' was found.";
    }

    grv::SceneGamePlay* level = nullptr;
    std::unique_ptr<ruvo::Script> script;
};

} // namespace leveltest
