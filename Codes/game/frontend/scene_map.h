// grv::SceneMap: the world map the front end opens behind the clouds. This first form stands in
// for the map scene: it takes its scene id when it loads, opens into play on its first frame and
// asks for the clouds back to the planet menu on Escape.
#pragma once

#include "gameplay/scene_game.h"

#include <cstdint>

namespace grv {

class SceneMap : public SceneGame {
public:
    static constexpr std::int32_t kSceneId = 28;
    static constexpr std::uint16_t kKeyEscape = 27;

    // owner is the front end; kept, not owned.
    explicit SceneMap(ISceneMessage* owner);

    // The camera and the light; the scene id becomes the map's.
    void load() override;
    void update() override;
    // Escape queues the clouds towards the planet menu.
    void onKeyDown(ruvo::KeyEvent key) override;
};

} // namespace grv
