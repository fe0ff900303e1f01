// The front end's per-frame step: the pending request, the save rule, the frame of the current
// state and the dialog over it.
#include "frontend/user_menu_manager.h"

#include "core/timer.h"
#include "frontend/game_scene.h"
#include "frontend/main_menu_screen.h"
#include "gameplay/scene_game.h"
#include "gui/menu_manager.h"
#include "profile/profile_manager.h"
#include "sound/sound.h"
#include "ui/cutscene_menu.h"
#include "ui/help_achieve.h"
#include "ui/help_animals.h"

namespace grv {

namespace {

// Each frame carries out the queued request, saves the profile if something changed, steps the
// current state and draws the dialog last. Requests are one-shot codes that set the state, the
// menu and the music; the state persists and decides what later frames update and render. Codes
// not handled here go on to the scene requests.
constexpr const char* kMenuTheme = "menu_theme1";

} // namespace

void UserMenuManager::process() {
    carryOutRequest(pendingRequest);
    // A handler that builds a scene queues request 0 first; the loading frames rendered while it
    // builds carry that one out and save there, so the pending field reads 14 again here.
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    // Compared with the mode seen by the previous pass, so a switch to or from fullscreen saves
    // once even when no request is pending.
    if (pendingRequest != FRONTEND_REQUEST_NONE || device.isFullscreen() != lastFullscreen)
        saveProfileByRule();
    pendingRequest = FRONTEND_REQUEST_NONE;
    lastFullscreen = device.isFullscreen();

    // False means the game-scene step has just replaced or dropped its scene, so the rest of this
    // frame, the dialog included, is skipped.
    if (!stepState())
        return;

    if (dialogShown && dialog) {
        dialog->render();
        // The dialog can close during its own render; copying its window state back stops the
        // rendering from the next frame on.
        dialogShown = dialog->isWindowShown();
    }
}

void UserMenuManager::saveProfileByRule() {
    ProfileManager::getInstance().saveProfile();
}

// The code is taken by value, so the handler keeps its own request even if the pending field is
// overwritten while it runs.
void UserMenuManager::carryOutRequest(std::int32_t request) {
    switch (request) {
    case FRONTEND_REQUEST_LOADING:
        playMenuTheme();
        state = FRONTEND_STATE_LOADING;
        showLevelPicture();
        break;
    case FRONTEND_REQUEST_MAIN_MENU:
        state = FRONTEND_STATE_MAIN_MENU;
        switchMenu("main_menu");
        playMenuTheme();
        if (ProfileManager::getInstance().takeBrokenProfileFlag() && mainMenu)
            mainMenu->showConfirmation(8);
        // Opens the options on top of the main menu switch, while the state stays the main menu.
        // Clearing the flag makes this happen once.
        if (returnToOptions) {
            switchMenu("options");
            returnToOptions = false;
        }
        break;
    case FRONTEND_REQUEST_PLANET_MENU:
        restartGameTime();
        if (planet)
            planet->onEnter();
        state = FRONTEND_STATE_PLANET_MENU;
        switchMenu("planet_menu");
        playMenuTheme();
        break;
    case FRONTEND_REQUEST_OPTIONS:
        restartGameTime();
        state = FRONTEND_STATE_OPTIONS;
        switchMenu("options");
        playMenuTheme();
        break;
    case FRONTEND_REQUEST_LOADING_TO_MENU:
    case FRONTEND_REQUEST_LOADING_WAIT_KEY:
    case FRONTEND_REQUEST_LOADING_DONE:
    case FRONTEND_REQUEST_LOADING_FIRST:
        state = request == FRONTEND_REQUEST_LOADING_TO_MENU    ? FRONTEND_STATE_LOADING_TO_MENU
                : request == FRONTEND_REQUEST_LOADING_WAIT_KEY ? FRONTEND_STATE_SCENE_LOADED_WAIT
                : request == FRONTEND_REQUEST_LOADING_DONE     ? FRONTEND_STATE_SCENE_LOADED
                                                               : FRONTEND_STATE_LOADING_FADE_IN;
        showLoadingWindowFor(request);
        break;
    case FRONTEND_REQUEST_HELP_ANIMALS:
    case FRONTEND_REQUEST_HELP_ACHIEVE: {
        const bool animals = request == FRONTEND_REQUEST_HELP_ANIMALS;
        restartGameTime();
        state = animals ? FRONTEND_STATE_HELP_ANIMALS : FRONTEND_STATE_HELP_ACHIEVE;
        if (animals && helpAnimals)
            helpAnimals->show(true);
        if (!animals && helpAchieve)
            helpAchieve->show(true);
        switchMenu(animals ? "help-animals" : "help-achieve");
        playMenuTheme();
        showFirstTimeHint(animals ? kAnimalsHintFlag : kAchieveHintFlag,
                          animals ? kAnimalsHintText : kAchieveHintText);
        break;
    }
    default:
        // The requests that open or replace a game scene; 14 is none, and 1 and codes outside
        // the table do nothing.
        carryOutSceneRequest(request);
        break;
    }
}

// Returns false only when the game-scene step does; every other state, unknown ones included,
// returns true.
bool UserMenuManager::stepState() {
    switch (state) {
    case FRONTEND_STATE_SPLASH:
        updateSplash();
        break;
    case FRONTEND_STATE_LOADING:
    case FRONTEND_STATE_WAIT_KEY:
    case FRONTEND_STATE_LOADING_FADE_IN:
        gui->render();
        break;
    case FRONTEND_STATE_SCENE_LOADED_WAIT:
    case FRONTEND_STATE_SCENE_LOADED:
    case FRONTEND_STATE_LOADING_FADE_OUT:
        stepStoryScene();
        break;
    case FRONTEND_STATE_LOADING_TO_MENU:
    case FRONTEND_STATE_MAIN_MENU:
    case FRONTEND_STATE_OPTIONS:
    case FRONTEND_STATE_HELP_ANIMALS:
    case FRONTEND_STATE_HELP_ACHIEVE:
        if (planet)
            planet->update();
        gui->render();
        break;
    case FRONTEND_STATE_PLANET_MENU:
        if (planet)
            planet->update();
        // A busy planet hides the menu for the frame. Without a planet the menu is still rendered.
        if (!planet || !planet->isBusy())
            gui->render();
        break;
    case FRONTEND_STATE_GAME_SCENE:
        return stepGameScene();
    case FRONTEND_STATE_CLOUDS_CLOSING:
        stepCloudsClosing();
        break;
    case FRONTEND_STATE_CLOUDS_OPENING:
        stepCloudsOpening();
        break;
    default:
        break;
    }
    return true;
}

void UserMenuManager::playMenuTheme() {
    ruvo::Sound* theme = sounds.getSound(kMenuTheme);
    // Several requests ask for the theme in turn; the check lets it play on between menus instead
    // of starting over.
    if (theme && !theme->isPlaying())
        theme->playLooped();
}

void UserMenuManager::stopMenuTheme() {
    if (ruvo::Sound* theme = sounds.getSound(kMenuTheme))
        theme->stop();
}

void UserMenuManager::showFirstTimeHint(std::int32_t flag, const char16_t* text) {
    ProfileManager& profile = ProfileManager::getInstance();
    // The hint waits for a dialog to show it in.
    if (!dialog || profile.getHintsOff() || profile.isHelpNotificationDone(flag))
        return;
    dialog->showHelperText(text, true);
    dialog->showDialog(true);
    dialog->setWindowLocked(true);
    // Marking the hint as shown makes later calls with this flag return early. That matters
    // because the game-scene step repeats the call for each frame in which the scene reports a
    // help status. When there is no dialog the mark is not set, so the hint can still appear
    // later.
    profile.markHelpShown(flag);
    dialogShown = true;
}

} // namespace grv
