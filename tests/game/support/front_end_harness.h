// The front-end harness: the game's front end (grv::UserMenuManager) on the scene harness and
// its screen driver, run as the application runs it. Any test folder includes it as
// "game/support/front_end_harness.h".
//
//     class MyFrontEnd : public scenetest::FrontEndHarness {};
//     TEST_F(MyFrontEnd, Something) {
//         ASSERT_NO_FATAL_FAILURE(reachMainMenu());                       // splash, loading
//         front->setRequest(grv::FRONTEND_REQUEST_PLANET_MENU);
//         frame();
//         EXPECT_TRUE(log.has("planet enter"));
//         click("planet_menu-button");                                    // the driver's
//     }
//
// What it adds to the scene harness (whose clock, renderer, sound and profile it stands on) and
// the screen driver (screen_driver.h: find, click, hover, keyUp, activeWindow):
// - the front end (front), made in SetUp (makeFrontEnd makes a new one), installed with
//   grv::startup::setFrontEnd and driven by the application's own key, pointer and resize
//   callbacks; its draw callback does what the application's does (the loading step, then
//   process) and writes down getScreenState() after each of the two, in nested frames too
//   (states, stateChanges()). The driver works on the front end's GUI manager, its input going
//   through the device's events; the front end draws its GUI itself;
// - a recording factory: the front end's GUI manager, planet, screens and dialog write what
//   they are asked into log ("gui down 10 20 1", "planet update", "main_menu show",
//   "help-animals show 1", "dialog text $description_25 1", "probe event 11 65", "planet made",
//   "gui load store/gui/main_menu.ui main_menu"); each screen gets a window of its name in the
//   GUI manager, the whole window size, with a button "<window>-button" over its left half
//   (its layout is not read); addTestWindow adds more ("probe" in the routing tests); the game
//   scenes the front end makes are the game's own under LoggedScene's lines ("brief 8 load 8 0",
//   "map frame", "level 1 deleted"), a level a stand-in unless realLevels is set;
// - TestFrontEnd's seams: enter(state) puts the front end into a state at once, putScene gives
//   it a game scene (RecordingScene writes "scene ..." lines), setDialogShown and setAnyInput
//   set those two flags, setStoryIds the cut-scene and follow-up ids, useClouds the clouds of
//   the map transition, logoFrames holds the logos each outer frame drew ("picture opacity"),
//   drawLogos switches the real drawing off;
// - the sleeps of the main thread (the splash's 5 ms), kept in sleeps instead of slept;
// - the renderer's hardware tests kept short and their times fixed (a standing performance
//   counter, one GPU-test frame a run), so the benchmark of a new profile's start is quick;
// - followLoading(), after which log also holds the progress, the hardware tests and the
//   content requests of the front end's loading ("progress 10", "test gpu",
//   "content LoadModel store/models/hare");
// - reachMainMenu() (the splash without logos, then the loading steps with each fade in one
//   frame, to state 8);
//   findInWindows(name) through every window of the GUI manager, pendingWindow(),
//   showWindow(name) at once, resize(width, height) through the device's event;
// - passes: every process, nested ones included, with its depth, the request pending as it
//   began and whether the front end's own save rule saved in it (TestFrontEnd::onSave hears
//   each such save);
// - makeFrontEnd(factory) on a factory of the test's own (null: the game's own), and
//   picture() for the GL form (a derived fixture sets gl in its constructor): one frame and
//   the back buffer it leaves.
// Its teardown ends the front end before the driver's and the scene harness's.
#pragma once

#include "screen_driver.h"

#include "frontend/game_scene.h"
#include "frontend/main_menu_screen.h"
#include "frontend/planet_menu_screen.h"
#include "frontend/scene_game_brief.h"
#include "frontend/scene_map.h"
#include "frontend/user_menu_manager.h"
#include "gameplay/scene_game.h"
#include "gameplay/scene_game_play.h"
#include "gui/container.h"
#include "gui/control_factory.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "main/application.h"
#include "resource/data.h"
#include "ui/brief_menu.h"
#include "ui/cutscene_menu.h"
#include "ui/game_controls.h"
#include "ui/help_achieve.h"
#include "ui/help_animals.h"
#include "ui/options_menu.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace scenetest {

// What the front end's pieces were asked, one line each, in order.
struct FrontEndLog {
    void add(const std::string& line) { lines.push_back(line); }
    // The lines so far, forgotten.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    // The lines beginning with prefix.
    std::vector<std::string> with(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : lines)
            if (line.compare(0, prefix.size(), prefix) == 0)
                out.push_back(line);
        return out;
    }
    bool has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    void clear() { lines.clear(); }

    std::vector<std::string> lines;
};

inline std::string joined(std::initializer_list<std::int32_t> values) {
    std::string out;
    for (std::int32_t value : values)
        out += (out.empty() ? "" : " ") + std::to_string(value);
    return out;
}

// A full-size window of that name with a button "<name>-button" over its left half, handled by
// handler (not owned), registered in gui. The button takes the skin's "default" button entry:
// make it once the front end has loaded the game skin (a skinned control without its skin
// hides itself).
inline ruvo::GUI::Window* addTestWindow(ruvo::GUI::MenuManager& gui, const std::string& name,
                                        ruvo::GUI::MenuHandler* handler) {
    const std::string text =
        "<ui version=\"0.1\"><widget class=\"RUVOWindow\" name=\"" + name +
        "\"><property><rect><x>0</x><y>0</y><width>1</width><height>1</height></rect>"
        "<visible>true</visible></property><item><widget class=\"RUVOButton\" name=\"" +
        name +
        "-button\"><property><rect><x>0</x><y>0</y><width>0.5</width><height>1</height></rect>"
        "<skin>default</skin><visible>true</visible></property></widget></item></widget></ui>";
    char* bytes = new char[text.size()];
    std::memcpy(bytes, text.data(), text.size());
    ruvo::ResourceData* resource = new ruvo::ResourceData(("store/gui/" + name + ".ui").c_str(),
                                                          bytes, std::int32_t(text.size()), 0);
    ruvo::GUI::Window* window = gui.loadScheme(*resource, handler, &gui);
    ruvo::deleteResourceData(resource);
    if (window)
        gui.registerWindow(name, "", window);
    return window;
}

// What the recording screens share: the log and the name their lines begin with.
struct LoggedHandler {
    LoggedHandler(FrontEndLog& log, std::string name) : log(log), name(std::move(name)) {}
    virtual ~LoggedHandler() = default;

    FrontEndLog& log;
    std::string name;
};

class RecordingMenuManager : public ruvo::GUI::MenuManager {
public:
    RecordingMenuManager(FrontEndLog& log, std::int32_t width, std::int32_t height)
        : MenuManager(&ruvo::DeviceManager::getInstance(), width, height), log(log) {}
    ~RecordingMenuManager() override { log.add("gui deleted"); }

    // "gui load <file> <handler>" (the recording screen's name, "-" for none, "other" for a
    // handler of the front end's own). A recording screen's window is the one its maker gave
    // it, so its layout is not read.
    void loadMenu(const std::string& file, ruvo::GUI::MenuHandler* handler) override {
        auto* logged = dynamic_cast<LoggedHandler*>(handler);
        log.add("gui load " + file + " " + (logged ? logged->name : handler ? "other" : "-"));
        if (!logged)
            MenuManager::loadMenu(file, handler);
    }

    void onPointerMove(std::int32_t x, std::int32_t y) override {
        log.add("gui move " + joined({x, y}));
        MenuManager::onPointerMove(x, y);
    }
    void onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override {
        log.add("gui up " + joined({x, y, button}));
        MenuManager::onPointerUp(x, y, button);
    }
    void onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override {
        log.add("gui down " + joined({x, y, button}));
        MenuManager::onPointerDown(x, y, button);
    }

    FrontEndLog& log;
};

class RecordingPlanet : public grv::IGameScene {
public:
    explicit RecordingPlanet(FrontEndLog& log) : log(log) {}
    ~RecordingPlanet() override { log.add("planet deleted"); }

    void load() override { log.add("planet load"); }
    void update() override { log.add("planet update"); }
    void resetView() override { log.add("planet reset"); }
    void onDeactivate() override {
        log.add("planet deactivate");
        IGameScene::onDeactivate();
    }
    void onEnter() override {
        log.add("planet enter");
        if (onEnterAction)
            onEnterAction();
    }
    void onPointerMove(std::int32_t x, std::int32_t y) override {
        log.add("planet move " + joined({x, y}));
    }
    void onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override {
        log.add("planet up " + joined({x, y, button}));
    }
    void onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override {
        log.add("planet down " + joined({x, y, button}));
    }
    void onKeyReleased(std::uint16_t key, std::int32_t modifier, std::uint16_t character) override {
        log.add("planet release " + joined({key, modifier, character}));
    }
    void onKeyPressed(std::uint16_t key, std::int32_t modifier, std::uint16_t character) override {
        log.add("planet press " + joined({key, modifier, character}));
    }
    bool isBusy() override { return busy; }

    FrontEndLog& log;
    bool busy = false;
    // Runs inside onEnter (a planet that loads something as the menu opens).
    std::function<void()> onEnterAction;
};

// A game scene of any id that writes down what the front end asks of it.
class RecordingScene : public grv::SceneGame {
public:
    RecordingScene(grv::ISceneMessage* owner, std::int32_t id, FrontEndLog& log)
        : SceneGame(owner), log(log) {
        location = id;
    }
    ~RecordingScene() override { log.add("scene deleted"); }

    void frame() override { log.add("scene frame"); }
    void onKeyDown(ruvo::KeyEvent key) override {
        log.add("scene release " + joined({key.key, key.modifier, key.character}));
    }
    void onKeyUp(ruvo::KeyEvent key) override {
        log.add("scene press " + joined({key.key, key.modifier, key.character}));
    }
    void onResize(std::int32_t width, std::int32_t height) override {
        log.add("scene resize " + joined({width, height}));
    }
    void onPointerMove(std::int32_t x, std::int32_t y) override {
        log.add("scene move " + joined({x, y}));
    }
    void onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override {
        log.add("scene up " + joined({x, y, button}));
    }
    void onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override {
        log.add("scene down " + joined({x, y, button}));
    }
    void onDeactivate() override { log.add("scene deactivate"); }
    void onActivate() override { log.add("scene activate"); }

    FrontEndLog& log;
};

// A level as the front end sees one: its load reports progress 0 and 100, and its status is
// what the test writes there.
class LevelStandIn : public grv::SceneGame {
public:
    LevelStandIn(grv::ISceneMessage* owner, std::int32_t id) : SceneGame(owner) { location = id; }
    void load() override {
        sceneMessage->setLoadingProgress(0);
        SceneGame::load();
        sceneMessage->setLoadingProgress(100);
    }
};

// The story scene as a player in a hurry sees it: every cut-scene is skipped through its skip
// question on its first playing frame, so a story hands over to what follows one frame after it
// opened (the stories themselves are played in the scene's own tests).
class SkippedStory : public grv::SceneGameBrief {
public:
    using SceneGameBrief::SceneGameBrief;
    void update() override {
        if (isCutscene() && getStatus() == grv::GAME_STATUS_PLAY)
            if (grv::BriefMenu* brief = briefMenu()) {
                brief->askSkip();
                const ruvo::GUI::Scheme::Entry* question =
                    brief->getMenuManager().findEntry("confirmation");
                if (ruvo::GUI::Control* ok =
                        question ? findControl(question->window, "button-ok-confirmation")
                                 : nullptr)
                    brief->onEvent(ok, ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
            }
        SceneGameBrief::update();
    }
};

// A scene the front end made through the factory, with a line for each thing the front end
// does with it: "brief 8 load 8 0" (the front end's cut-scene and follow-up ids as the load
// found them), "map frame", "level 1 release 27 0 0", "brief 4 resize 800 600",
// "brief 8 deleted". Under the lines the scene is the game's own.
template <class Scene> class LoggedScene : public Scene {
public:
    template <class... Args>
    LoggedScene(FrontEndLog& log, std::string name, Args&&... args)
        : Scene(std::forward<Args>(args)...), log(log), name(std::move(name)) {}
    ~LoggedScene() override {
        log.add(name + " deleted");
        SceneHarness::noteArrowOfCurrent();
    }

    void load() override {
        auto* front = dynamic_cast<grv::UserMenuManager*>(this->sceneMessage);
        log.add(name + " load " +
                (front ? joined({front->getCutSceneId(), front->getFollowUpId()}) : "-"));
        Scene::load();
    }
    void frame() override {
        log.add(name + " frame");
        Scene::frame();
    }
    void onKeyDown(ruvo::KeyEvent key) override {
        log.add(name + " release " + joined({key.key, key.modifier, key.character}));
        Scene::onKeyDown(key);
    }
    void onResize(std::int32_t width, std::int32_t height) override {
        log.add(name + " resize " + joined({width, height}));
        Scene::onResize(width, height);
    }

    FrontEndLog& log;
    std::string name;
};

// The GUI events of a screen's window, as "<window> event <type> <a>" (a: x, or the key).
template <class Screen> class LoggedScreen : public Screen, public LoggedHandler {
public:
    template <class... Args>
    LoggedScreen(FrontEndLog& log, std::string name, Args&&... args)
        : Screen(std::forward<Args>(args)...), LoggedHandler(log, std::move(name)) {}
    ~LoggedScreen() override { log.add(name + " deleted"); }

    void onShow() override { log.add(name + " show"); }
    void onHide() override { log.add(name + " hide"); }
    void onResize(std::int32_t width, std::int32_t height) override {
        log.add(name + " resize " + joined({width, height}));
    }
    void onUpdate(ruvo::GUI::Container*) override {}
    void onEvent(ruvo::GUI::Control*, std::int32_t type, std::int32_t a, std::int32_t,
                 std::int32_t) override {
        log.add(name + " event " + joined({type, a}));
    }
};

class RecordingProbe : public LoggedScreen<ruvo::GUI::MenuHandler> {
public:
    explicit RecordingProbe(FrontEndLog& log) : LoggedScreen(log, "probe") {}
};

class RecordingMainMenu : public LoggedScreen<grv::MainMenuScreen> {
public:
    RecordingMainMenu(FrontEndLog& log, grv::IMainMenu& owner)
        : LoggedScreen(log, "main_menu", &owner) {}
    void showConfirmation(std::int32_t kind) override {
        log.add("main_menu confirmation " + std::to_string(kind));
    }
};

class RecordingPlanetMenu : public LoggedScreen<grv::PlanetMenuScreen> {
public:
    RecordingPlanetMenu(FrontEndLog& log, grv::IMainMenu& owner)
        : LoggedScreen(log, "planet_menu", &owner) {}
    void hideHelpArrows() override { log.add("planet_menu arrows"); }
};

class RecordingOptions : public LoggedScreen<grv::OptionsMenu> {
public:
    // Made as the front end makes its options: owned by it, no preview on the music slider.
    RecordingOptions(FrontEndLog& log, grv::IOptionsController& owner)
        : LoggedScreen(log, "options", &owner, false) {}
    void hideGameOptions() override { log.add("options hide game"); }

    grv::IOptionsController* getOwner() const { return owner; }
};

template <class Help, class Controller> class RecordingHelp : public LoggedScreen<Help> {
public:
    RecordingHelp(FrontEndLog& log, std::string name, Controller& owner,
                  ruvo::GUI::MenuManager& gui)
        : LoggedScreen<Help>(log, std::move(name), &owner, &gui) {}
    void load() override { this->log.add(this->name + " load"); }
    Controller* getOwner() const { return this->owner; }
    ruvo::GUI::MenuManager* getManager() const { return this->menuManager; }
    void show(bool open) override {
        this->log.add(this->name + " show " + std::to_string(int(open)));
        Help::show(open);
    }
};

class RecordingDialog : public grv::CutsceneMenu {
public:
    explicit RecordingDialog(FrontEndLog& log) : log(log) {}
    ~RecordingDialog() override { log.add("dialog deleted"); }

    // Under the records the real dialog runs: its layouts, its frames and its state.
    void load() override {
        log.add("dialog load");
        CutsceneMenu::load();
    }
    void render() override {
        log.add("dialog render");
        CutsceneMenu::render();
    }
    void showDialog(bool show) override {
        log.add("dialog show " + std::to_string(int(show)));
        CutsceneMenu::showDialog(show);
    }
    void showHelperText(const std::u16string& value, bool withNext) override {
        log.add("dialog text " + std::string(value.begin(), value.end()) + " " +
                std::to_string(int(withNext)));
        CutsceneMenu::showHelperText(value, withNext);
    }
    void setWindowLocked(bool locked) override {
        log.add("dialog locked " + std::to_string(int(locked)));
        CutsceneMenu::setWindowLocked(locked);
    }
    // The next button counts as pressed once after nextPressedOnce is set.
    bool takeNextPressed() override { return std::exchange(nextPressedOnce, false); }
    bool onPointerMove(std::int32_t x, std::int32_t y) override {
        log.add("dialog move " + joined({x, y}));
        return true;
    }
    bool onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override {
        log.add("dialog up " + joined({x, y, button}));
        return true;
    }
    bool onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override {
        log.add("dialog down " + joined({x, y, button}));
        return true;
    }

    FrontEndLog& log;
    bool nextPressedOnce = false;
};

class RecordingFrontEndFactory : public grv::FrontEndFactory {
public:
    explicit RecordingFrontEndFactory(FrontEndLog& log) : log(log) {}

    std::unique_ptr<ruvo::GUI::MenuManager> makeMenuManager(std::int32_t width,
                                                            std::int32_t height) override {
        return std::make_unique<RecordingMenuManager>(log, width, height);
    }
    std::unique_ptr<grv::IGameScene> makePlanet(grv::IMainMenu&) override {
        log.add("planet made");
        auto made = std::make_unique<RecordingPlanet>(log);
        planet = made.get();
        return made;
    }
    std::unique_ptr<grv::MainMenuScreen> makeMainMenu(grv::IMainMenu& owner,
                                                      ruvo::GUI::MenuManager& gui) override {
        return withWindow(std::make_unique<RecordingMainMenu>(log, owner), gui, mainMenu);
    }
    std::unique_ptr<grv::PlanetMenuScreen> makePlanetMenu(grv::IMainMenu& owner,
                                                          ruvo::GUI::MenuManager& gui) override {
        return withWindow(std::make_unique<RecordingPlanetMenu>(log, owner), gui, planetMenu);
    }
    std::unique_ptr<grv::OptionsMenu> makeOptions(grv::IOptionsController& owner,
                                                  ruvo::GUI::MenuManager& gui) override {
        return withWindow(std::make_unique<RecordingOptions>(log, owner), gui, options);
    }
    std::unique_ptr<grv::HelpAchieve> makeHelpAchieve(grv::IHelpAchieveController& owner,
                                                      ruvo::GUI::MenuManager& gui) override {
        return withWindow(
            std::make_unique<RecordingHelp<grv::HelpAchieve, grv::IHelpAchieveController>>(
                log, "help-achieve", owner, gui),
            gui, helpAchieve);
    }
    std::unique_ptr<grv::HelpAnimals> makeHelpAnimals(grv::IHelpAnimalsController& owner,
                                                      ruvo::GUI::MenuManager& gui) override {
        return withWindow(
            std::make_unique<RecordingHelp<grv::HelpAnimals, grv::IHelpAnimalsController>>(
                log, "help-animals", owner, gui),
            gui, helpAnimals);
    }
    std::unique_ptr<grv::CutsceneMenu> makeDialog() override {
        log.add("dialog made");
        auto made = std::make_unique<RecordingDialog>(log);
        dialog = made.get();
        return made;
    }
    // "brief <id>", "map" and "level <location>" (the real farm level with realLevels).
    std::unique_ptr<grv::SceneGame> makeStoryScene(grv::ISceneMessage& owner,
                                                   std::int32_t id) override {
        return made(std::make_unique<LoggedScene<SkippedStory>>(log, "brief " + std::to_string(id),
                                                                &owner, id));
    }
    std::unique_ptr<grv::SceneGame> makeWorldMap(grv::ISceneMessage& owner) override {
        return made(std::make_unique<LoggedScene<grv::SceneMap>>(log, "map", &owner));
    }
    std::unique_ptr<grv::SceneGame> makeLevel(grv::ISceneMessage& owner,
                                              std::int32_t location) override {
        const std::string name = "level " + std::to_string(location);
        if (realLevels)
            return made(
                std::make_unique<LoggedScene<grv::SceneGamePlay>>(log, name, &owner, location));
        return made(std::make_unique<LoggedScene<LevelStandIn>>(log, name, &owner, location));
    }

    FrontEndLog& log;
    bool realLevels = false;
    // What was made, still owned by the front end.
    RecordingPlanet* planet = nullptr;
    grv::MainMenuScreen* mainMenu = nullptr;
    grv::PlanetMenuScreen* planetMenu = nullptr;
    grv::OptionsMenu* options = nullptr;
    grv::HelpAchieve* helpAchieve = nullptr;
    grv::HelpAnimals* helpAnimals = nullptr;
    RecordingDialog* dialog = nullptr;

private:
    template <class Scene> std::unique_ptr<grv::SceneGame> made(std::unique_ptr<Scene> scene) {
        log.add(scene->name + " made");
        return scene;
    }
    template <class Made, class Kept>
    std::unique_ptr<Made> withWindow(std::unique_ptr<Made> screen, ruvo::GUI::MenuManager& gui,
                                     Kept*& kept) {
        log.add(screen->name + " made");
        addTestWindow(gui, screen->name, screen.get());
        kept = screen.get();
        return screen;
    }
};

// The front end with the seams the tests use.
class TestFrontEnd : public grv::UserMenuManager {
public:
    using UserMenuManager::UserMenuManager;

    // Into a state at once, as the front end's own steps put it there.
    void enter(std::int32_t value) { state = value; }
    void putScene(std::unique_ptr<grv::SceneGame> scene) { gameScene = std::move(scene); }
    // As the first-time hints set it, and as the dialog step clears it.
    void setDialogShown(bool value) { dialogShown = value; }
    void setAnyInput(bool value) { anyInput = value; }
    // As the scene hand-over sets them before a scene loads.
    void setStoryIds(std::int32_t cutScene, std::int32_t followUp) {
        cutSceneId = cutScene;
        followUpId = followUp;
    }
    // The clouds of the map transition and their two sounds, as the front end's building
    // loads them (not owned).
    void useClouds(ruvo::MOModel* model, ruvo::Sound* up, ruvo::Sound* down) {
        clouds = model;
        cloudsUpSound = up;
        cloudsDownSound = down;
    }
    float getCloudTimer() const { return cloudTimer; }
    bool getCloudDirection() const { return cloudDirection; }

    // The progress as it is set, before its frame (followLoading's "progress <percent>").
    void setLoadingProgress(std::uint8_t percent) override {
        if (onProgress)
            onProgress(percent);
        UserMenuManager::setLoadingProgress(percent);
    }

    // The logos each outer frame drew, "picture opacity".
    std::vector<std::vector<std::string>> logoFrames;
    bool drawLogos = true;
    std::function<void(std::uint8_t)> onProgress;
    // Told of every save the front end's own save rule makes, before it is made.
    std::function<void()> onSave;

protected:
    void saveProfileByRule() override {
        if (onSave)
            onSave();
        UserMenuManager::saveProfileByRule();
    }
    void drawLogo(const grv::SplashLogo& logo, std::int32_t opacity) override {
        if (logoFrames.empty())
            logoFrames.emplace_back();
        logoFrames.back().push_back(logo.picture + " " + std::to_string(opacity));
        if (drawLogos)
            UserMenuManager::drawLogo(logo, opacity);
    }
};

// One pass of the front end's process, nested ones included: the nesting depth (0 for a frame
// of the test's own), the request pending as it began (14 for none) and whether the front end's
// own save rule saved in it.
struct FrontEndPass {
    int depth = 0;
    std::int32_t request = grv::FRONTEND_REQUEST_NONE;
    bool saved = false;
};

class FrontEndHarness : public ScreenDriver {
protected:
    void SetUp() override {
        ScreenDriver::SetUp();
        if (HasFatalFailure())
            return;
        // The front end draws its own frame, the splash's clear colour included.
        drawExtra = nullptr;
        // As the game's start does: the dialog's layouts hold popups.
        ruvo::GUI::ControlFactory::instance().registerType("GRVPopup", grv::createPopup);
        active() = this;
        // The content manager's preload thread sleeps through the same call: it still sleeps.
        win::setSleepHook([this, main = std::this_thread::get_id()](win::DWORD ms) {
            if (std::this_thread::get_id() == main)
                sleeps.push_back(std::int32_t(ms));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        });
        owner().addCallback(&drawCallback, ruvo::EVENT_APPLICATION_DRAW, false);
        owner().addCallback(onKeyCallback, ruvo::EVENT_KEY, true);
        owner().addCallback(onPointerMoveCallback, ruvo::EVENT_POINTER_MOVED, true);
        owner().addCallback(onPointerDownCallback, ruvo::EVENT_POINTER_PRESSED, true);
        owner().addCallback(onPointerUpCallback, ruvo::EVENT_POINTER_RELEASED, true);
        owner().addCallback(onResizeCallback, ruvo::EVENT_WINDOW_RESIZED, true);
        // The benchmark runs on every start of a new profile: its GPU test draws one frame a
        // run, on a performance counter that stands still (every test measures 0 ms).
        renderer->setGpuTestFrames(1);
        win::setPerformanceCounterSource([] { return std::int64_t(0); }, 1000000);
        makeFrontEnd();
    }

    void TearDown() override {
        endFrontEnd();
        ruvo::ContentManager::getInstance().setRequestWatch({});
        if (renderer)
            renderer->noteTest = nullptr;
        win::setPerformanceCounterSource({});
        win::setSleepHook({});
        active() = nullptr;
        ScreenDriver::TearDown();
    }

    // A new front end in place of the old one (the profile and the clock stay); with
    // gameFactory, on the game's own factory instead of the recording one.
    void makeFrontEnd(bool gameFactory = false) {
        if (gameFactory) {
            makeFrontEnd(std::unique_ptr<grv::FrontEndFactory>());
            return;
        }
        auto recording = std::make_unique<RecordingFrontEndFactory>(log);
        RecordingFrontEndFactory* kept = recording.get();
        makeFrontEnd(std::move(recording));
        factory = kept;
    }
    // A new front end on a factory of the test's own (null: the game's own).
    void makeFrontEnd(std::unique_ptr<grv::FrontEndFactory> made) {
        endFrontEnd();
        front = std::make_unique<TestFrontEnd>(std::move(made));
        front->onSave = [this] {
            if (!openPasses.empty())
                passes[openPasses.back()].saved = true;
        };
        grv::startup::setFrontEnd(front.get());
        useScreen(nullptr, front->getMenuManager(), Route::Scene, false);
    }
    void endFrontEnd() {
        useScreen(nullptr);
        grv::startup::setFrontEnd(nullptr);
        front.reset();
        factory = nullptr;
    }

    // The splash without logos, the loading window and the front end built behind it, then
    // the main menu; the log, the sounds and the states so far forgotten.
    void reachMainMenu() {
        front->getLogos().clear();
        // Each of the two fades takes one frame: the clock jumps by a whole fade before it.
        const auto fadeWhole = [this] {
            const std::int32_t now = front->getScreenState();
            if (now == grv::FRONTEND_STATE_LOADING_FADE_IN ||
                now == grv::FRONTEND_STATE_LOADING_TO_MENU)
                advanceTick(win::DWORD(grv::UserMenuManager::kLoadingFadeMs));
            return now == grv::FRONTEND_STATE_MAIN_MENU;
        };
        ASSERT_GE(runUntil(fadeWhole, 100), 0);
        frame();
        log.clear();
        sound().take();
        states.clear();
    }
    // From now on log also follows what the front end's loading does, in order: the progress
    // it sets ("progress 25"), the renderer's hardware tests ("test cpu") and every content
    // request of the main thread ("content LoadModel store/models/hare"; the content a request
    // loads in turn, a model's materials, is not written).
    void followLoading() {
        front->onProgress = [this](std::uint8_t percent) {
            log.add("progress " + std::to_string(int(percent)));
        };
        renderer->noteTest = [this](const char* test) { log.add(std::string("test ") + test); };
        ruvo::ContentManager::getInstance().setRequestWatch(
            [this, main = std::this_thread::get_id()](const char* operation,
                                                      const std::string& name) {
                if (std::this_thread::get_id() == main)
                    log.add(std::string("content ") + operation + " " + name);
            });
    }

    // The window the GUI manager shows at its next render ("" for none).
    std::string pendingWindow() {
        auto* next = dynamic_cast<ruvo::GUI::WindowContainer*>(gui().getPending());
        const char* name = next && next->GetWindow() ? next->GetWindow()->GetName() : nullptr;
        return name ? name : "";
    }

    // Frames until the front end is in that state (tested before each frame).
    int runUntilState(std::int32_t wanted, int most) {
        return runUntil([&] { return front->getScreenState() == wanted; }, most);
    }
    // The states written down, each run of one state once.
    std::vector<std::int32_t> stateChanges() const {
        std::vector<std::int32_t> out;
        for (std::int32_t value : states)
            if (out.empty() || out.back() != value)
                out.push_back(value);
        return out;
    }

    ruvo::GUI::MenuManager& gui() { return *front->getMenuManager(); }
    // A window of the front end's GUI manager by its name, or a control in any of them.
    ruvo::GUI::Control* findInWindows(const std::string& name) {
        for (const auto& [windowName, entry] : gui().getEntries()) {
            if (!entry.window)
                continue;
            if (windowName == name)
                return entry.window;
            if (ruvo::GUI::Control* found = scenetest::findControl(entry.window, name))
                return found;
        }
        return nullptr;
    }
    // The GUI manager shows window now (its switch otherwise waits for the next render).
    void showWindow(const std::string& window) {
        gui().switchMenu(window);
        gui().render();
    }
    void resize(std::int32_t newWidth, std::int32_t newHeight) {
        owner().dispatchResize(newWidth, newHeight);
    }

    FrontEndLog log;
    RecordingFrontEndFactory* factory = nullptr; // the front end's; null on the game's own
    std::unique_ptr<TestFrontEnd> front;
    // One whole frame, and the picture it leaves in the back buffer (GL form only: a derived
    // fixture sets gl in its constructor).
    d3d9test::Image picture() {
        capture = true;
        frame();
        capture = false;
        return captured;
    }

    // getScreenState() after every loading step and every process, nested frames included.
    std::vector<std::int32_t> states;
    // Every process, nested ones included, in the order they began.
    using Pass = FrontEndPass;
    std::vector<Pass> passes;
    std::vector<std::int32_t> sleeps;

private:
    static FrontEndHarness*& active() {
        static FrontEndHarness* harness = nullptr;
        return harness;
    }
    // What the application's draw callback does, with the state written down after each step.
    static void drawCallback() {
        FrontEndHarness* h = active();
        if (!h || !h->front)
            return;
        if (h->depth++ == 0)
            h->front->logoFrames.emplace_back();
        h->front->updateLoadingWindow();
        h->states.push_back(h->front->getScreenState());
        h->openPasses.push_back(h->passes.size());
        h->passes.push_back({h->depth - 1, h->front->getPendingRequest(), false});
        h->front->process();
        h->openPasses.pop_back();
        h->states.push_back(h->front->getScreenState());
        if (h->depth == 1 && h->capture && h->renderer) {
            // What the frame would flush after its draw callback, drawn now.
            h->renderer->flush();
            h->captured = d3d9test::readRenderTarget(h->renderer->getDevice());
        }
        --h->depth;
    }

    int depth = 0;
    std::vector<std::size_t> openPasses; // passes whose process runs, innermost last
    bool capture = false;
    d3d9test::Image captured;
};

} // namespace scenetest
