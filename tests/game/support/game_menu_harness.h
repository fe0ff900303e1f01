// The level's HUD menu (grv::GameMenu) on the scene harness without a level: a plain status
// stack as its controller and a level callback of the test's own. Include it as
// "game/support/game_menu_harness.h".
//
//     class MyHudTest : public scenetest::GameMenuHarness<MyCallback> {
//     protected:
//         void SetUp() override {
//             GameMenuHarness::SetUp();
//             if (HasFatalFailure())
//                 return;
//             makeMenu(grv::GAME_STATUS_PLAY);
//         }
//     };
#pragma once

#include "game/support/scene_harness.h"

#include "gameplay/game_controller.h"
#include "gameplay/game_status.h"
#include "ui/game_menu.h"

#include <memory>

namespace scenetest {

template <class Callback> class GameMenuHarness : public SceneHarness {
protected:
    // The status stack reset to status, then the menu made over it and loaded.
    void makeMenu(grv::GameStatus status) {
        controller.resetStatus();
        controller.overwriteStatus(status);
        menu = std::make_unique<grv::GameMenu>(&controller, &callback);
        menu->load();
    }
    // The menu goes before the device and the store it loaded from.
    void TearDown() override {
        menu.reset();
        SceneHarness::TearDown();
    }

    grv::GameController controller;
    Callback callback;
    std::unique_ptr<grv::GameMenu> menu;
};

} // namespace scenetest
