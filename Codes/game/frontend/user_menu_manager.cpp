// The front end: construction and destruction, and the interfaces its menus and scenes reach it
// through.
#include "frontend/user_menu_manager.h"

#include "core/timer.h"
#include "frontend/game_scene.h"
#include "frontend/loading_screen.h"
#include "frontend/main_menu_screen.h"
#include "frontend/planet_menu_screen.h"
#include "gameplay/scene_game.h"
#include "gui/container.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "ui/cutscene_menu.h"
#include "ui/help_achieve.h"
#include "ui/help_animals.h"
#include "ui/options_menu.h"

namespace grv {

namespace {

// Menu commands and the requests they queue; commands 31 to 48 are the stories (request =
// command - 7).
struct CommandRequest {
    std::int32_t command;
    std::int32_t request;
};
// Searched by command, so order is free. The play commands don't map in sequence (1 gives PLAY_2,
// 3 gives PLAY_1), so arithmetic can't replace the rows.
constexpr CommandRequest kCommandRequests[] = {
    {0, FRONTEND_REQUEST_PLAY_0},
    {1, FRONTEND_REQUEST_PLAY_2},
    {2, FRONTEND_REQUEST_PLAY_3},
    {3, FRONTEND_REQUEST_PLAY_1},
    {10, FRONTEND_REQUEST_TOWN},
    {11, FRONTEND_REQUEST_PLAYER_FARM},
    {12, FRONTEND_REQUEST_VILLAGE},
    {13, FRONTEND_REQUEST_GRAND_FARM},
    {16, FRONTEND_REQUEST_PLAYER_FARM_AT_ONCE},
    {30, FRONTEND_REQUEST_CLOUDS_TO_MAP},
    {49, FRONTEND_REQUEST_CREDITS},
};
// Both ends are inclusive: command 31 queues request 24 and command 48 queues request 41. Command
// 49 is outside the range and takes its request from the table.
constexpr std::int32_t kFirstStoryCommand = 31;
constexpr std::int32_t kLastStoryCommand = 48;
constexpr std::int32_t kStoryCommandOffset = 7;

} // namespace

UserMenuManager::UserMenuManager(std::unique_ptr<FrontEndFactory> factory_)
    : factory(factory_ ? std::move(factory_) : std::make_unique<FrontEndFactory>()) {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    ProfileManager::getInstance().loadProfile();
    gui = factory->makeMenuManager(device.getWidth(), device.getHeight());
    // A supplied factory may return null; the base factory then makes the manager, since
    // switchMenu and findOptionsControl use gui without a null check.
    if (!gui)
        gui = FrontEndFactory().makeMenuManager(device.getWidth(), device.getHeight());
    logos = readLogoList();
    lastFullscreen = device.isFullscreen();
}

UserMenuManager::~UserMenuManager() {
    // The screens' windows live in the GUI manager, which goes last; they must not call on a
    // screen that has gone.
    destroyGameScene();
    // Any of these may still be null, because the screens are made only after the splash;
    // releaseHandler ignores a null handler.
    ruvo::GUI::MenuHandler* screens[] = {mainMenu.get(),     planetMenu.get(),  options.get(),
                                         helpAchieve.get(),  helpAnimals.get(), dialog.get(),
                                         loadingScreen.get()};
    // Every screen is detached before the first one is destroyed, so no window can reach a screen
    // while its neighbours are going away.
    for (ruvo::GUI::MenuHandler* screen : screens)
        releaseHandler(screen);
    mainMenu.reset();
    planetMenu.reset();
    options.reset();
    helpAchieve.reset();
    helpAnimals.reset();
    dialog.reset();
    loadingScreen.reset();
    if (planet)
        planet->onDeactivate();
    planet.reset();
    gui.reset();
}

// Compares handlers by address and clears only the matching containers; the windows themselves
// stay in the manager. It needs gui alive, so it must run before gui.reset().
void UserMenuManager::releaseHandler(ruvo::GUI::MenuHandler* handler) {
    if (!handler || !gui)
        return;
    for (const auto& [name, entry] : gui->getEntries()) {
        ruvo::GUI::Container* container = entry.window ? entry.window->GetContainer() : nullptr;
        if (container && container->GetHandler() == handler)
            container->SetHandler(nullptr);
    }
}

void UserMenuManager::returnToMainMenu() {
    setRequest(FRONTEND_REQUEST_MAIN_MENU);
}

// The early return also leaves returnToOptions untouched, so a credits request dropped during the
// closing clouds has no effect at all. An accepted one sets the flag, and later requests don't
// clear it here.
void UserMenuManager::setRequest(std::int32_t request) {
    if (state == FRONTEND_STATE_CLOUDS_CLOSING)
        return;
    pendingRequest = request;
    if (request == FRONTEND_REQUEST_CREDITS)
        returnToOptions = true;
}

// Stories are tested first, then the table; a command found in neither queues nothing and leaves
// the pending request as it was. The second argument is ignored.
void UserMenuManager::onMenuCommand(std::int32_t command, std::int32_t) {
    if (command >= kFirstStoryCommand && command <= kLastStoryCommand) {
        setRequest(command - kStoryCommandOffset);
        return;
    }
    for (const CommandRequest& entry : kCommandRequests) {
        if (entry.command == command) {
            setRequest(entry.request);
            return;
        }
    }
}

void UserMenuManager::closeOptions() {
    returnToMainMenu();
}

// Same result as closeOptions: accepting only queues the main menu, and no option is applied or
// stored here.
void UserMenuManager::acceptOptions() {
    returnToMainMenu();
}

ruvo::GUI::Control* UserMenuManager::findOptionsControl(const char* name) {
    const ruvo::GUI::Scheme::Entry* entry = gui->findEntry("options");
    if (!entry || !entry->window || !name)
        return nullptr;
    return entry->window->GetContainer()->FindChild(name);
}

// The request waits for the next frame, while the window switch goes to the GUI directly. The
// switch is therefore still asked for when setRequest drops the request.
void UserMenuManager::closeHelpAchieve() {
    setRequest(FRONTEND_REQUEST_PLANET_MENU);
    switchMenu("planet_menu");
}

void UserMenuManager::closeHelpAnimals() {
    setRequest(FRONTEND_REQUEST_PLANET_MENU);
    switchMenu("planet_menu");
}

void UserMenuManager::switchMenu(const char* window) {
    gui->switchMenu(window);
}

// Harmless when there is no scene, so the destructor calls it unconditionally.
void UserMenuManager::destroyGameScene() {
    gameScene.reset();
}

void UserMenuManager::restartGameTime() {
    ruvo::Timer::getInstance().start(ruvo::Timer::GAME_TIME);
}

} // namespace grv
