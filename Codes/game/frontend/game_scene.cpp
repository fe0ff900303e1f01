// The planet scene interface's defaults.
#include "frontend/game_scene.h"

namespace grv {

// Gives the planet scene's optional operations empty bodies, so that a scene overrides just those
// it needs; onDeactivate still unregisters the scene's callbacks, and isBusy answers false, which
// leaves the planet menu drawn and open to Escape.
void IGameScene::onPointerMove(std::int32_t, std::int32_t) {}
void IGameScene::onPointerUp(std::int32_t, std::int32_t, std::int32_t) {}
void IGameScene::onPointerDown(std::int32_t, std::int32_t, std::int32_t) {}
void IGameScene::onActivate() {}
void IGameScene::resetView() {}

void IGameScene::onDeactivate() {
    unregisterAll();
}

void IGameScene::onEnter() {}
void IGameScene::onKeyReleased(std::uint16_t, std::int32_t, std::uint16_t) {}
void IGameScene::onKeyPressed(std::uint16_t, std::int32_t, std::uint16_t) {}
void IGameScene::onCommand(std::int32_t, std::int32_t) {}

bool IGameScene::isBusy() {
    return false;
}

} // namespace grv
