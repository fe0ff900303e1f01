// The level's pause, help and options screens on the HUD's own manager over the scene harness
// (the sample store, the recording sound manager, the profile in a temporary user folder).
#pragma once

#include "game/support/game_menu_harness.h"

#include "gameplay/game_status.h"
#include "gameplay/game_ui_callback.h"
#include "gui/container.h"
#include "gui/control.h"
#include "gui/menu_manager.h"
#include "gui/scheme.h"
#include "gui/window.h"
#include "ui/game_menu.h"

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

class MenuScreensTest : public scenetest::GameMenuHarness<Callback> {
protected:
    void SetUp() override {
        GameMenuHarness::SetUp();
        if (HasFatalFailure())
            return;
        makeMenu(grv::GAME_STATUS_PAUSE);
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
};

} // namespace menutest
