// The screen driver on a level's HUD: the level's own menu manager is the one driven, the
// pointer goes through the level's pointer operations (so the HUD sees it first, as in the
// game) and the level draws its HUD itself in its frame. Include it as
// "game/support/hud_driver.h".
//
//     class MyLevelTest : public scenetest::HudDriverOn<scenetest::SceneHarness> {};
//     SceneGamePlay& level = ...; level.load(); frame();
//     driveHud(level);
//     click("goals-button-ok");
#pragma once

#include "game/support/screen_driver.h"

#include "gameplay/scene_game_play.h"
#include "ui/game_menu.h"

namespace scenetest {

template <class Harness> class HudDriverOn : public ScreenDriverOn<Harness> {
protected:
    void driveHud(grv::SceneGamePlay& level) {
        this->useScreen(level.gameMenu.get(), &level.gameMenu->getHudManager(),
                        ScreenDriverOn<Harness>::Route::Scene, false);
    }
};

} // namespace scenetest
