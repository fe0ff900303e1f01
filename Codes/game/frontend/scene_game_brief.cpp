// The story scene's first form: loading, opening, the end of a cut-scene and leaving on Escape.
#include "frontend/scene_game_brief.h"

#include "frontend/scene_message.h"

namespace grv {

SceneGameBrief::SceneGameBrief(ISceneMessage* owner, std::int32_t id) : SceneGame(owner) {
    location = id;
}

void SceneGameBrief::load() {
    if (sceneMessage)
        sceneMessage->setLoadingProgress(0);
    SceneGame::load();
    if (sceneMessage)
        sceneMessage->setLoadingProgress(100);
}

void SceneGameBrief::update() {
    // Behind the loading window the front end holds the scene in GAME_STATUS_PAUSE.
    switch (getStatus()) {
    case GAME_STATUS_TO_OPEN:
        setStatus(GAME_STATUS_PLAY);
        break;
    case GAME_STATUS_PLAY:
        if (isCutScene())
            setStatus(GAME_STATUS_START_GAME_AFTER_CUT_SCENE);
        break;
    default:
        break;
    }
}

void SceneGameBrief::onKeyDown(ruvo::KeyEvent key) {
    SceneGame::onKeyDown(key);
    if (key.key == kKeyEscape && !isCutScene())
        setStatus(GAME_STATUS_EXIT);
}

} // namespace grv
