// The world map's first form: its id, its opening and Escape back to the planet.
#include "frontend/scene_map.h"

#include "frontend/front_end_codes.h"

namespace grv {

SceneMap::SceneMap(ISceneMessage* owner) : SceneGame(owner) {}

void SceneMap::load() {
    SceneGame::load();
    location = kSceneId;
}

void SceneMap::update() {
    if (getStatus() == GAME_STATUS_TO_OPEN)
        setStatus(GAME_STATUS_PLAY);
}

void SceneMap::onKeyDown(ruvo::KeyEvent key) {
    SceneGame::onKeyDown(key);
    if (key.key == kKeyEscape)
        requestFrontEnd(FRONTEND_REQUEST_CLOUDS_TO_PLANET);
}

} // namespace grv
