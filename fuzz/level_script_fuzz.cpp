// Fuzz target of level scripts: the bytes as "store/scripts/levels/<name>.lua" run by a farm
// level as its loading runs it (the game's script globals, the text, "onInit", the goals and
// boards), then the collection effects and a few combometer rises on what the script set up,
// a few frames of play drawn on the recording device (the level's update, its world pass with
// what the script placed, and its HUD), and the level's tear-down. The script's state is fenced
// in (script_fence.h); the instruction budget is small, since every call of a level method may
// build an entity.
#include "core/timer.h"
#include "draw_harness.h"
#include "fuzz_support.h"
#include "gameplay/game_status.h"
#include "gameplay/scene_game_play.h"
#include "gui/font.h"
#include "gui/skin.h"
#include "profile/profile_manager.h"
#include "resource/resource_manager.h"
#include "script/script.h"
#include "script_fence.h"

namespace {

constexpr int kMaxInstructions = 50000;
constexpr int kFrames = 3;
constexpr std::uint32_t kFrameMs = 20;

// The clock a frame of the game's loop moves, on a fixed step: the runs stay reproducible.
void stepClock() {
    for (ruvo::TimerChannel& channel : ruvo::Timer::getInstance().channels) {
        channel.time += kFrameMs;
        channel.delta = kFrameMs;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::DrawHarness& harness = fuzzsupport::DrawHarness::get(1024, 768);
    // As the application does at start-up: the game skin is loaded in the main scope before
    // any level. A skin stays for the process, but its fonts and atlases belong to the scope
    // that first loaded it, so a skin first met inside a level would outlive them.
    // The start-up's menu manager makes the GUI the skin and font loader before that.
    static const bool skinned = [] {
        ruvo::GUI::registerSkinContent();
        ruvo::GUI::registerFontContent();
        fuzzsupport::gameScreen(1024, 768);
        ruvo::ContentManager::getInstance().LoadSkin("store/gui/grv.moss");
        return true;
    }();
    (void)skinned;
    grv::ProfileManager& profile = grv::ProfileManager::getInstance();
    profile.resetLevelState();
    ruvo::Script* script =
        scriptfence::fencedScript(data, size, "store/scripts/levels/fuzz.lua", kMaxInstructions);
    if (!script)
        return 0;
    {
        grv::SceneGamePlay level(nullptr, 1);
        level.levelIndex = 2;
        level.runLevelScript(script);
        level.applyCollectionEffects();
        for (float points : {10.0f, 95.0f, 1e30f})
            level.addComboPoints(points);
        // After the script, as the level's loading does it: the camera and the lights. The
        // scenery is what the script placed.
        level.SceneGame::load();
        level.setStatus(grv::GAME_STATUS_PLAY);
        level.cameraLocked = true;
        for (int i = 0; i < kFrames; ++i) {
            stepClock();
            harness.frame([&] { level.frame(); });
        }
    }
    if (profile.getListener())
        std::abort(); // the level let go of the profile
    return 0;
}
