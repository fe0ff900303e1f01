// grv::SceneGameBrief: the story scene the front end opens for a hub (ids 4 to 7), a cut-scene
// (8 to 27) and the credits (30). This first form stands in for the story hub: it reports its
// loading, opens into play on its first unpaused frame, ends a cut-scene one frame later with
// GAME_STATUS_START_GAME_AFTER_CUT_SCENE and leaves a hub or the credits on Escape with
// GAME_STATUS_EXIT, so the front end's hand-over runs as it will with the real scenes.
#pragma once

#include "gameplay/scene_game.h"

#include <cstdint>

namespace grv {

class SceneGameBrief : public SceneGame {
public:
    static constexpr std::int32_t kCreditsId = 30;
    static constexpr std::uint16_t kKeyEscape = 27;

    // owner is the front end (kept, not owned); id the hub, cut-scene or credits id.
    SceneGameBrief(ISceneMessage* owner, std::int32_t id);

    // The camera and the light, with the progress 0 and 100.
    void load() override;
    void update() override;
    // Escape leaves a hub or the credits.
    void onKeyDown(ruvo::KeyEvent key) override;

    // Ids 8 and above but the credits play a story and end by themselves.
    bool isCutScene() const { return location >= 8 && location != kCreditsId; }
};

} // namespace grv
