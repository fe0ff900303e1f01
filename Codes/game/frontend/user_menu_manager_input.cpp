// The front end's input by state (the dialog, when shown, before everything), the window's
// resize and the activity notices.
#include "frontend/user_menu_manager.h"

#include "core/timer.h"
#include "frontend/game_scene.h"
#include "frontend/main_menu_screen.h"
#include "frontend/planet_menu_screen.h"
#include "gameplay/scene_game.h"
#include "gui/menu_manager.h"
#include "ui/cutscene_menu.h"
#include "ui/help_achieve.h"
#include "ui/help_animals.h"

namespace grv {

namespace {

// The loading states, in which pointer presses and releases go nowhere.
bool isLoading(std::int32_t state) {
    // The test is a range, so it depends on the order of the enumerators: a state added between
    // these two would lose pointer presses and releases as well.
    return state >= FRONTEND_STATE_LOADING && state <= FRONTEND_STATE_SCENE_LOADED;
}

// Compared with the scene's location in onResize, to tell the scene that is made anew from those
// that take the new size in place.
constexpr std::int32_t kWorldMapId = 28;

} // namespace

// Moves go to one owner, the dialog or the running scene, and otherwise to the menu and the planet
// together. A shown dialog or a scene state swallows the move even when its object is null.
void UserMenuManager::onPointerMove(std::int32_t x, std::int32_t y) {
    if (dialogShown) {
        if (dialog)
            dialog->onPointerMove(x, y);
        return;
    }
    if (state == FRONTEND_STATE_GAME_SCENE) {
        if (gameScene)
            gameScene->onPointerMove(x, y);
        return;
    }
    // While the planet is dragged, the menu under the pointer does not light up.
    if (!planetDrag)
        gui->onPointerMove(x, y);
    // This stays outside the drag test above, so the planet keeps receiving moves during a drag.
    // The main menu passes moves too, though presses there never reach the planet.
    if ((state == FRONTEND_STATE_MAIN_MENU || state == FRONTEND_STATE_PLANET_MENU) && planet)
        planet->onPointerMove(x, y);
}

void UserMenuManager::onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) {
    if (dialogShown) {
        if (dialog)
            dialog->onPointerDown(x, y, button);
        return;
    }
    if (isLoading(state))
        return;
    // A press skips the logo showing (or, during the grey ramp, one still to come).
    if (state == FRONTEND_STATE_SPLASH && currentLogo < logos.size())
        ++currentLogo;
    // Presses and releases already reach the scene while the clouds open; moves wait for the game
    // scene state.
    if (state == FRONTEND_STATE_GAME_SCENE || state == FRONTEND_STATE_CLOUDS_OPENING) {
        if (gameScene)
            gameScene->onPointerDown(x, y, button);
        return;
    }
    gui->onPointerDown(x, y, button);
    if (state == FRONTEND_STATE_MAIN_MENU || state == FRONTEND_STATE_OPTIONS)
        return;
    // A press on a control ends here, so the planet behind it does not start a drag.
    if (gui->isPointerOverGUI())
        return;
    if (state == FRONTEND_STATE_PLANET_MENU && planet) {
        planet->onPointerDown(x, y, button);
        planetDrag = true;
    }
}

void UserMenuManager::onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) {
    // Set before any return, so a release counts even when the tests below drop it. The loading
    // window's wait for a key ends on this flag.
    anyInput = true;
    if (isLoading(state))
        return;
    if (dialogShown) {
        if (dialog) {
            dialog->onPointerUp(x, y, button);
            if (dialog->takeNextPressed())
                dialog->showDialog(false);
        }
        return;
    }
    if (state == FRONTEND_STATE_GAME_SCENE || state == FRONTEND_STATE_CLOUDS_OPENING) {
        if (gameScene)
            gameScene->onPointerUp(x, y, button);
        return;
    }
    gui->onPointerUp(x, y, button);
    if (gui->isPointerOverGUI())
        return;
    if (state == FRONTEND_STATE_PLANET_MENU && planet) {
        planet->onPointerUp(x, y, button);
        planetDrag = false;
    }
}

// A press only goes to the scene or the two menus. Everything else happens on release, in two
// steps: the first switch delivers the key by state, the second gives Escape its meaning in the
// options and the helps.
void UserMenuManager::onKey(ruvo::KeyEvent key) {
    const bool escape = key.key == kKeyEscape;
    if (!key.released) {
        if (state == FRONTEND_STATE_GAME_SCENE) {
            if (gameScene)
                gameScene->onKeyUp(key); // a scene's second key operation takes presses
        } else if (state == FRONTEND_STATE_MAIN_MENU || state == FRONTEND_STATE_PLANET_MENU) {
            gui->onKeyPressed(key);
        }
        return;
    }

    anyInput = true;
    switch (state) {
    case FRONTEND_STATE_CLOUDS_OPENING:
        if (escape)
            setRequest(FRONTEND_REQUEST_PLANET_MENU);
        // The scene gets the same Escape release that has just requested the planet menu.
        [[fallthrough]];
    case FRONTEND_STATE_GAME_SCENE:
        if (gameScene)
            gameScene->onKeyDown(key); // and its first one releases
        break;
    case FRONTEND_STATE_PLANET_MENU:
        // Escape is ignored while the planet is busy; with no planet nothing can be busy, so it
        // goes through. The planet is handed the release below in either case.
        if (escape && !(planet && planet->isBusy())) {
            if (planetMenu)
                planetMenu->hideHelpArrows();
            setRequest(FRONTEND_REQUEST_MAIN_MENU);
        }
        if (planet)
            planet->onKeyReleased(key.key, key.modifier, key.character);
        break;
    case FRONTEND_STATE_MAIN_MENU:
        gui->onKeyReleased(key);
        break;
    default:
        break;
    }
    if (!escape)
        return;
    switch (state) {
    case FRONTEND_STATE_OPTIONS:
        setRequest(FRONTEND_REQUEST_MAIN_MENU);
        break;
    case FRONTEND_STATE_HELP_ANIMALS:
    case FRONTEND_STATE_HELP_ACHIEVE:
        // With a dialog over a help, the first Escape closes only the dialog and the help stays; a
        // second one finds dialogShown false and returns to the planet menu.
        if (dialogShown) {
            if (dialog)
                dialog->showDialog(false);
            dialogShown = false;
            break;
        }
        if (state == FRONTEND_STATE_HELP_ANIMALS && helpAnimals)
            helpAnimals->show(false);
        if (state == FRONTEND_STATE_HELP_ACHIEVE && helpAchieve)
            helpAchieve->show(false);
        // No request is made here, unlike the other ways back, so the window and the state have to
        // be changed together.
        switchMenu("planet_menu");
        state = FRONTEND_STATE_PLANET_MENU;
        break;
    default:
        break;
    }
}

void UserMenuManager::onResize(std::int32_t width, std::int32_t height) {
    // The layouts are reloaded before the current screen or scene adjusts itself; screens of other
    // states are not told of the new size here.
    gui->reloadInterfaces(width, height);
    if (state == FRONTEND_STATE_MAIN_MENU) {
        if (mainMenu)
            mainMenu->onShow();
    } else if (state == FRONTEND_STATE_HELP_ANIMALS) {
        if (helpAnimals)
            helpAnimals->onResize(width, height);
    } else if (state == FRONTEND_STATE_GAME_SCENE && gameScene) {
        // The world map lays itself out for the window as it loads.
        if (gameScene->location == kWorldMapId)
            makeWorldMap();
        else
            gameScene->onResize(width, height);
    }
}

void UserMenuManager::onDeviceMessage(std::int32_t code) {
    ruvo::Timer& timer = ruvo::Timer::getInstance();
    switch (code) {
    case ruvo::ACTIVITY_DESKTOP_LOCKED:
    case ruvo::ACTIVITY_FOCUS_LOST:
        // The scene hears of the loss before the clocks stop, and of the return after they start.
        // Both clocks pause for a level too, but on return it gets only onActivate.
        if (gameScene)
            gameScene->onDeactivate();
        timer.pause(ruvo::Timer::GAME_TIME);
        timer.pause(ruvo::Timer::LEVEL_TIME);
        break;
    case ruvo::ACTIVITY_DESKTOP_UNLOCKED:
    case ruvo::ACTIVITY_FOCUS_GAINED:
        // A level keeps its clocks as its own status machine has them.
        if (!isLevel(gameScene.get())) {
            timer.start(ruvo::Timer::GAME_TIME);
            timer.start(ruvo::Timer::LEVEL_TIME);
        }
        if (gameScene)
            gameScene->onActivate();
        break;
    default:
        break;
    }
}

} // namespace grv
