// The AI bridge: the four calls the game makes into the creature's own copy of the AI script
// ("init", "process", "tick", "click") and what a failing call costs the creature.
#include "world/creature.h"

#include "bindings/creature_class.h"
#include "bindings/script_globals.h"
#include "core/logger.h"
#include "core/timer.h"
#include "gameplay/scene_game_play.h"
#include "profile/profile_manager.h"
#include "script/script.h"

#include <exception>

namespace grv {

namespace {

constexpr float kProcessIntervalMs = 300.0f;
constexpr std::int32_t kTickFrames = 5; // "tick" once more steps than this have run

ruvo::Logger& logger() {
    return ruvo::Logger::getInstance();
}

std::int32_t gameDeltaMs() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].delta;
}

// Runs call; an exception leaving it is logged with format (one %s for its text) and gives
// false.
template <class Call> bool guardedCall(const char* format, Call&& call) {
    try {
        call();
        return true;
    } catch (const std::exception& error) {
        logger().error(format, error.what());
    } catch (...) {
        logger().error(format, "Unknown exception");
    }
    return false;
}

} // namespace

void Creature::doInitAI() {
    if (!script) {
        logger().error("Creature::doInitAI() Can't initialize AI. AI Script not loaded\n");
        return;
    }
    logger().warning("Creature::init() AI initialization\n");
    const bool started = guardedCall("Creature::init() AI script throw exception: %s\n", [&] {
        // The text runs once; a failure inside it is logged by Execute and the call below
        // still goes ahead (and fails when the text never defined "init").
        if (!script->executed) {
            if (scene)
                registerLevelScriptGlobals(*script, *scene, ProfileManager::getInstance());
            script->Execute();
        }
        (*script)["init"]({CreatureClass::byReference(this)});
    });
    if (!started)
        script.reset(); // no further call is ever made
}

void Creature::aiProcess() {
    if (removed || !script || idleClock <= kProcessIntervalMs)
        return;
    idleClock = 0.0f;
    const bool done = guardedCall("Creature::process() AI script throw exception: %s\n", [&] {
        (*script)["process"]({CreatureClass::byReference(this)});
        // Bounds the state's memory between two calls.
        lua_gc(script->getLuaState(), LUA_GCCOLLECT, 0);
    });
    if (!done)
        removed = 1; // the level deletes it at its next pass
}

void Creature::aiTick(std::int32_t stepCode) {
    if (removed || !script || tickFrames <= kTickFrames || stepCode == CREATURE_FALLING)
        return;
    const bool calm = !(scene && scene->isTutorialActive());
    const bool done = guardedCall("Creature::tick() AI script throw exception: %s\n", [&] {
        (*script)["tick"]({CreatureClass::byReference(this), tickClock, calm});
    });
    if (!done) {
        removed = 1; // the counters stay as they were
        return;
    }
    tickClock = 0;
    tickFrames = 0;
}

void Creature::onClick() {
    events.emplace("click", "click");
    if (isBear() && !boxClick())
        return;
    if (!script)
        return;
    guardedCall("Creature::click() AI script throw exception: %s\n", [&] {
        (*script)["click"]({CreatureClass::byReference(this), gameDeltaMs()});
    });
}

} // namespace grv
