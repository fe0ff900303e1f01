// The game's front-end factory: the GUI manager, the planet, the menu screens and the dialog.
#include "frontend/front_end_factory.h"

#include "core/device_manager.h"
#include "frontend/main_menu.h"
#include "frontend/main_menu_screen.h"
#include "frontend/planet_menu_screen.h"
#include "frontend/scene_game_brief.h"
#include "frontend/scene_map.h"
#include "frontend/scene_planet.h"
#include "gameplay/scene_game_play.h"
#include "gui/menu_manager.h"
#include "ui/cutscene_menu.h"
#include "ui/help_achieve.h"
#include "ui/help_animals.h"
#include "ui/options_menu.h"

namespace grv {

// Creates the concrete objects behind the front end's GUI manager, menu screens, dialog and game
// scenes. Each maker is virtual and returns a unique_ptr, so a derived factory can replace a
// single piece and the caller becomes the owner of what it gets. Owners and GUI managers are
// passed on as plain pointers, which carry no ownership. The header merely forward-declares the
// product types, so code that destroys one of these pointers needs the full type.
std::unique_ptr<ruvo::GUI::MenuManager> FrontEndFactory::makeMenuManager(std::int32_t width,
                                                                         std::int32_t height) {
    return std::make_unique<ruvo::GUI::MenuManager>(&ruvo::DeviceManager::getInstance(), width,
                                                    height);
}

// The caller sees the planet through IGameScene alone, so deleting it relies on that interface's
// virtual destructor.
std::unique_ptr<IGameScene> FrontEndFactory::makePlanet(IMainMenu& owner) {
    return std::make_unique<ScenePlanet>(&owner);
}

std::unique_ptr<MainMenuScreen> FrontEndFactory::makeMainMenu(IMainMenu& owner,
                                                              ruvo::GUI::MenuManager& gui) {
    return std::make_unique<MainMenuScreen>(&owner, &gui);
}

std::unique_ptr<PlanetMenuScreen> FrontEndFactory::makePlanetMenu(IMainMenu& owner,
                                                                  ruvo::GUI::MenuManager& gui) {
    return std::make_unique<PlanetMenuScreen>(&owner, &gui);
}

// The GUI manager is left unnamed because OptionsMenu takes none; the parameter stays so that the
// signature matches the other screen makers and existing overrides.
std::unique_ptr<OptionsMenu> FrontEndFactory::makeOptions(IOptionsController& owner,
                                                          ruvo::GUI::MenuManager&) {
    // The front end's options play no preview on the music slider.
    return std::make_unique<OptionsMenu>(&owner, false);
}

std::unique_ptr<HelpAchieve> FrontEndFactory::makeHelpAchieve(IHelpAchieveController& owner,
                                                              ruvo::GUI::MenuManager& gui) {
    return std::make_unique<HelpAchieve>(&owner, &gui);
}

std::unique_ptr<HelpAnimals> FrontEndFactory::makeHelpAnimals(IHelpAnimalsController& owner,
                                                              ruvo::GUI::MenuManager& gui) {
    return std::make_unique<HelpAnimals>(&owner, &gui);
}

std::unique_ptr<CutsceneMenu> FrontEndFactory::makeDialog() {
    return std::make_unique<CutsceneMenu>();
}

// The id is handed on unchecked, and one class serves the whole range of story scenes.
std::unique_ptr<SceneGame> FrontEndFactory::makeStoryScene(ISceneMessage& owner, std::int32_t id) {
    return std::make_unique<SceneGameBrief>(&owner, id);
}

std::unique_ptr<SceneGame> FrontEndFactory::makeWorldMap(ISceneMessage& owner) {
    return std::make_unique<SceneMap>(&owner);
}

// The level, like the story scenes and the world map, comes back as a SceneGame, so the caller can
// hold any of the three in the same kind of pointer. The location also goes through unchecked;
// keeping it within 0 to 3 is up to the caller.
std::unique_ptr<SceneGame> FrontEndFactory::makeLevel(ISceneMessage& owner, std::int32_t location) {
    return std::make_unique<SceneGamePlay>(&owner, location);
}

} // namespace grv
