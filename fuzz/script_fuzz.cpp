// Fuzz target of scripts: the bytes as a script file made into a ruvo::Script (its own state,
// the engine's globals and Vector3f), run once, then a global function called through the kit.
// The state is fenced in (script_fence.h), so a run stays a run of the loader.
#include "fuzz_support.h"
#include "lua/diluculum.h"
#include "script/script.h"
#include "script_fence.h"

namespace {

constexpr int kMaxInstructions = 20000000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    ruvo::Script* script =
        scriptfence::fencedScript(data, size, "store/scripts/fuzz.lua", kMaxInstructions);
    if (!script)
        return 0;
    script->Execute();
    scriptfence::restartCount();
    try {
        (*script)["update"]({Diluculum::LuaValue(1.0), Diluculum::LuaValue("text")});
    } catch (const Diluculum::LuaError&) {
        // A missing or failing function is the script's own fault, reported to its owner.
    }
    delete script;
    return 0;
}
