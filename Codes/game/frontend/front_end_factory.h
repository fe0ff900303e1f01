// grv::FrontEndFactory: where the front end gets its GUI manager, its planet and its screens.
// The front end owns what it is given and loads the screens' layouts itself; a screen's maker
// may give nothing, and the front end then goes on without that screen. Tests give the front end
// a factory of their own that records what the front end does with each piece.
#pragma once

#include <cstdint>
#include <memory>

namespace ruvo::GUI {
class MenuManager;
}

namespace grv {

class CutsceneMenu;
class HelpAchieve;
class HelpAnimals;
class IGameScene;
class IHelpAchieveController;
class IHelpAnimalsController;
class IMainMenu;
class IOptionsController;
class MainMenuScreen;
class OptionsMenu;
class PlanetMenuScreen;
class SceneGame;
class ISceneMessage;

class FrontEndFactory {
public:
    virtual ~FrontEndFactory() = default;

    // The front end's GUI manager for a window of that size.
    virtual std::unique_ptr<ruvo::GUI::MenuManager> makeMenuManager(std::int32_t width,
                                                                    std::int32_t height);

    // The planet behind the menus (not yet loaded).
    virtual std::unique_ptr<IGameScene> makePlanet(IMainMenu& owner);
    // The screens (not yet loaded), owned by the front end and handling the windows of its GUI
    // manager gui.
    virtual std::unique_ptr<MainMenuScreen> makeMainMenu(IMainMenu& owner,
                                                         ruvo::GUI::MenuManager& gui);
    virtual std::unique_ptr<PlanetMenuScreen> makePlanetMenu(IMainMenu& owner,
                                                             ruvo::GUI::MenuManager& gui);
    virtual std::unique_ptr<OptionsMenu> makeOptions(IOptionsController& owner,
                                                     ruvo::GUI::MenuManager& gui);
    virtual std::unique_ptr<HelpAchieve> makeHelpAchieve(IHelpAchieveController& owner,
                                                         ruvo::GUI::MenuManager& gui);
    virtual std::unique_ptr<HelpAnimals> makeHelpAnimals(IHelpAnimalsController& owner,
                                                         ruvo::GUI::MenuManager& gui);
    // The front end's own dialog (first-time hints), with its own GUI manager; no owner.
    virtual std::unique_ptr<CutsceneMenu> makeDialog();

    // The game scenes, not yet loaded: a story scene (a hub, cut-scene or the credits by id),
    // the world map, and the farm level at a location 0 to 3.
    virtual std::unique_ptr<SceneGame> makeStoryScene(ISceneMessage& owner, std::int32_t id);
    virtual std::unique_ptr<SceneGame> makeWorldMap(ISceneMessage& owner);
    virtual std::unique_ptr<SceneGame> makeLevel(ISceneMessage& owner, std::int32_t location);
};

} // namespace grv
