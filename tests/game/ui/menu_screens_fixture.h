// The level's pause, help and options screens on the HUD's own manager over the scene harness
// (the sample store, the recording sound manager, the profile in a temporary user folder).
#pragma once

#include "game/support/scene_harness.h"

#include "gameplay/game_controller.h"
#include "gameplay/game_status.h"
#include "gameplay/game_ui_callback.h"
#include "gui/container.h"
#include "gui/control.h"
#include "gui/menu_manager.h"
#include "gui/scheme.h"
#include "gui/window.h"
#include "ui/game_menu.h"

#include <memory>

namespace menutest {

class Callback : public grv::IGameUICallback {
public:
    void onControlEvent(ruvo::GUI::Control*, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t) override {}
    bool isTutorialActive() override { return false; }
    bool isActionLocked(std::int32_t) override { return false; }
    bool isActionAllowed(std::int32_t) override { return true; }
    void quitLevel() override {}
};

class MenuScreensTest : public scenetest::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        if (HasFatalFailure())
            return;
        controller.resetStatus();
        controller.overwriteStatus(grv::GAME_STATUS_PAUSE);
        menu = std::make_unique<grv::GameMenu>(&controller, &callback);
        menu->load();
    }
    void TearDown() override {
        menu.reset();
        SceneHarness::TearDown();
    }
    // A control of a window's popup, or null.
    ruvo::GUI::Control* control(const char* window, const char* popup, const char* name) {
        const ruvo::GUI::Scheme::Entry* entry = menu->getHudManager().findEntry(window);
        if (!entry || !entry->window)
            return nullptr;
        ruvo::GUI::Control* inner = entry->window->GetContainer()->FindChild(popup);
        return inner && inner->HasContainer() ? inner->GetContainer()->FindChild(name) : nullptr;
    }
    // The window becomes the active one at the next frame, as the level shows it (its
    // handler's onShow runs then).
    void open(const char* window) {
        menu->getHudManager().switchMenu("gameplay");
        menu->render();
        menu->getHudManager().switchMenu(window);
        menu->render();
    }
    grv::GameController controller;
    Callback callback;
    std::unique_ptr<grv::GameMenu> menu;
};

} // namespace menutest
