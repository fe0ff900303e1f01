// The loading window: shown when the splash ends, its progress reported by every scene that
// loads, and its steps before each frame. Until the front end is built behind it with its fades,
// each step moves on at once.
#include "frontend/user_menu_manager.h"

#include "core/timer.h"
#include "frontend/game_scene.h"
#include "frontend/loading_screen.h"
#include "frontend/main_menu_screen.h"
#include "frontend/planet_menu_screen.h"
#include "graphics/renderer.h"
#include "gui/bars.h"
#include "gui/container.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "ui/cutscene_menu.h"
#include "ui/help_achieve.h"
#include "ui/help_animals.h"
#include "ui/options_menu.h"

namespace grv {

namespace {

constexpr const char* kLoadingLayout = "store/gui/loading.ui";
constexpr const char* kLoadingWindow = "loading_window";
constexpr const char* kProgressBar = "progressBar";

} // namespace

void UserMenuManager::showLoadingWindow() {
    gui->setGameSkin();
    gui->onApplicationInit();
    // The manager owns the handler; the window only names it.
    if (!loadingScreen) {
        loadingScreen = std::make_unique<LoadingScreen>();
        gui->loadMenu(kLoadingLayout, loadingScreen.get());
    }
    setRequest(FRONTEND_REQUEST_LOADING_FIRST);
    setLoadingProgress(0);
}

void UserMenuManager::setLoadingProgress(std::uint8_t percent) {
    loadingProgress = percent;
    if (const ruvo::GUI::Scheme::Entry* entry = gui->findEntry(kLoadingWindow)) {
        ruvo::GUI::Control* bar =
            entry->window ? entry->window->GetContainer()->FindChild(kProgressBar) : nullptr;
        if (auto* progress = dynamic_cast<ruvo::GUI::ProgressBar*>(bar))
            progress->SetPercent(percent);
    }
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    if (ruvo::Renderer* renderer = device.getRenderer())
        renderer->renderFrame();
    device.processMessages();
}

void UserMenuManager::updateLoadingWindow() {
    switch (state) {
    case FRONTEND_STATE_LOADING_FADE_IN:
        state = FRONTEND_STATE_LOADING;
        createFrontEnd();
        break;
    case FRONTEND_STATE_LOADING_TO_MENU:
        setRequest(FRONTEND_REQUEST_MAIN_MENU);
        break;
    case FRONTEND_STATE_SCENE_LOADED_WAIT:
        // A key pressed while the scene loaded does not skip the wait.
        anyInput = false;
        state = FRONTEND_STATE_WAIT_KEY;
        break;
    case FRONTEND_STATE_SCENE_LOADED:
        anyInput = false;
        loadingFadeStart = ruvo::Timer::getInstance().now();
        state = FRONTEND_STATE_LOADING_FADE_OUT;
        break;
    case FRONTEND_STATE_WAIT_KEY:
        if (anyInput)
            state = FRONTEND_STATE_LOADING_FADE_OUT;
        break;
    case FRONTEND_STATE_LOADING_FADE_OUT:
        state = FRONTEND_STATE_GAME_SCENE;
        break;
    default:
        break;
    }
}

void UserMenuManager::createFrontEnd() {
    planet = factory->makePlanet(*this);
    if (planet)
        planet->load();
    mainMenu = factory->makeMainMenu(*this, *gui);
    planetMenu = factory->makePlanetMenu(*this, *gui);
    options = factory->makeOptions(*this, *gui);
    helpAchieve = factory->makeHelpAchieve(*this, *gui);
    if (helpAchieve)
        helpAchieve->load();
    helpAnimals = factory->makeHelpAnimals(*this, *gui);
    if (helpAnimals)
        helpAnimals->load();
    dialog = factory->makeDialog();
    if (dialog)
        dialog->load();
    setLoadingProgress(100);
    setRequest(FRONTEND_REQUEST_LOADING_TO_MENU);
    // Game time counts from the menus on.
    ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].time = 0;
}

} // namespace grv
