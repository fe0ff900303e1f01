// grv::UserMenuManager: the game's front end, made once by the application's initialisation
// callback. It owns the front end's GUI manager, the planet behind the menus, the menu screens,
// its dialog and at most one game scene (a story scene, the world map or a level). Everything
// that changes the screen goes through two numbers: the pending request (FrontEndRequest), which
// menus and scenes queue and the per-frame step carries out at the start of the next frame, and
// the screen state (FrontEndState), which says what each frame updates, draws and hands input to.
// The profile is saved after every frame that carried out a request and after a change of the
// full-screen flag.
//
// The splash logos play first (state 0); the loading window then fades in while the front end
// is built, fades out over the planet, and the main menu opens (state 8).
//
// Building a scene re-enters the frame: setLoadingProgress renders whole frames, whose draw
// callback runs updateLoadingWindow and process again.
//
// Construction, destruction and the interfaces are in user_menu_manager.cpp; the per-frame step
// with its requests and states in user_menu_manager_process.cpp; the input, the resize and the
// activity notices in user_menu_manager_input.cpp; the splash in user_menu_manager_splash.cpp;
// the loading window with its fades and pictures in user_menu_manager_loading.cpp; the building
// of the front end and the benchmark in user_menu_manager_create.cpp; its preload lists in
// user_menu_manager_preload.cpp; opening, replacing and ending the game scenes in
// user_menu_manager_scenes.cpp; the cloud transition to and from the world map in
// user_menu_manager_clouds.cpp.
#pragma once

#include "core/device_manager.h"
#include "core/listener.h"
#include "frontend/front_end_codes.h"
#include "frontend/front_end_factory.h"
#include "frontend/main_menu.h"
#include "frontend/splash_logo.h"
#include "sound/sound_bank.h"
#include "ui/help_achieve_controller.h"
#include "ui/help_animals_controller.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ruvo {
class MOModel;
class Sound;
namespace GUI {
class MenuHandler;
class MenuManager;
} // namespace GUI
} // namespace ruvo

namespace grv {

class CutsceneMenu;
class HelpAchieve;
class HelpAnimals;
class IGameScene;
class LoadingScreen;
class MainMenuScreen;
class OptionsMenu;
class PlanetMenuScreen;
class SceneGame;

class UserMenuManager : public ruvo::IListener,
                        public IMainMenu,
                        public IHelpAchieveController,
                        public IHelpAnimalsController,
                        public ruvo::DeviceMessageListener {
public:
    // Virtual-key codes the front end reads.
    static constexpr std::uint16_t kKeyEscape = 27;
    // The profile's help-notification flags that mark the two helps' first-time hints as seen.
    static constexpr std::int32_t kAnimalsHintFlag = 3;
    static constexpr std::int32_t kAchieveHintFlag = 4;
    static constexpr const char16_t* kAnimalsHintText = u"$description_25";
    static constexpr const char16_t* kAchieveHintText = u"$description_22";

    // Enters itself in the device manager's activity list, reloads the current profile, makes
    // the GUI manager for the window size and reads the logo list. Screens and the planet come
    // from factory (the game's own when none is given) once the splash has ended.
    explicit UserMenuManager(std::unique_ptr<FrontEndFactory> factory = {});
    // The game scene, the screens and the dialog first, then the planet (after its
    // onDeactivate), the GUI manager last.
    ~UserMenuManager() override;

    // Per frame, before process: the loading window's steps.
    void updateLoadingWindow();
    // The per-frame step: the pending request, the save, the state's frame, the dialog.
    void process();
    // A new window size for the GUI, then the current menu or scene.
    void onResize(std::int32_t width, std::int32_t height);
    // Every key press and release, by the state.
    void onKey(ruvo::KeyEvent event);

    // IListener: pointer input by the state.
    void onPointerMove(std::int32_t x, std::int32_t y) override;
    void onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override;
    // setRequest(FRONTEND_REQUEST_MAIN_MENU).
    virtual void returnToMainMenu();

    // ISceneMessage.
    // Sets the loading window's progress bar, renders one whole frame and pumps the window
    // messages.
    void setLoadingProgress(std::uint8_t percent) override;
    void onMenuCommand(std::int32_t command, std::int32_t argument) override;
    void openBrief(std::int32_t story) override;
    std::int32_t getScreenState() override { return state; }
    // IScreenManager: dropped while the clouds close; replaces a request not yet carried out.
    void setRequest(std::int32_t request) override;
    // IOptionsController.
    void closeOptions() override;
    void acceptOptions() override;
    ruvo::GUI::Control* findOptionsControl(const char* name) override;
    // IHelpAchieveController, IHelpAnimalsController: back to the planet menu.
    void closeHelpAchieve() override;
    void closeHelpAnimals() override;
    // DeviceMessageListener: 1 and 4 (locked, focus lost) deactivate the game scene and stop
    // game and level time; 2 and 3 restart them unless a level is played, then activate the
    // scene.
    void onDeviceMessage(std::int32_t code) override;

    // The hardware benchmark, a step of createFrontEnd: from the second launch on, the
    // profile's cached choice is applied to the feature table; on every fifth launch (the first
    // included) the renderer's three tests run with this thread pinned to the first processor
    // at time-critical priority, and their choice is applied and cached in the profile. Then a
    // graphics quality of 30 or less raises the profile's weak-device notice, and the progress
    // reads 10.
    void runDeviceBenchmark();
    // The last percent given to setLoadingProgress.
    std::uint8_t getLoadingProgress() const { return loadingProgress; }

    ruvo::GUI::MenuManager* getMenuManager() const { return gui.get(); }
    std::int32_t getPendingRequest() const { return pendingRequest; }
    // The logos as the splash plays them (tests may replace the list before the first frame).
    std::vector<SplashLogo>& getLogos() { return logos; }
    std::uint32_t getCurrentLogo() const { return currentLogo; }
    ruvo::SoundBank& getSounds() { return sounds; }
    IGameScene* getPlanet() const { return planet.get(); }
    SceneGame* getGameScene() const { return gameScene.get(); }
    bool isDialogShown() const { return dialogShown; }
    bool isAnyInput() const { return anyInput; }
    bool isReturnToOptions() const { return returnToOptions; }
    bool isPlanetDrag() const { return planetDrag; }
    std::uint64_t getLoadingFadeStart() const { return loadingFadeStart; }
    // The clouds of the map transition with their "start" and "finish", and its two sounds
    // (shared content; null until the front end is built, or when they could not be loaded).
    ruvo::MOModel* getClouds() const { return clouds; }
    ruvo::Sound* getCloudsUpSound() const { return cloudsUpSound; }
    ruvo::Sound* getCloudsDownSound() const { return cloudsDownSound; }
    std::int32_t getCutSceneId() const { return cutSceneId; }
    std::int32_t getFollowUpId() const { return followUpId; }

    // The loading pictures' folder, and the time a fade of the loading window takes.
    static constexpr const char* kLoadingPictures = "store/textures/ui/loadings/";
    static constexpr float kLoadingFadeMs = 1100.0f;
    // Follow-up ids that are no level or hub: a story replayed from the story menu, and the
    // credits (also the credits' scene id).
    static constexpr std::int32_t kFollowUpReplay = 29;
    static constexpr std::int32_t kFollowUpCredits = 30;

protected:
    // One logo of the splash at an opacity of 0 to 255.
    virtual void drawLogo(const SplashLogo& logo, std::int32_t opacity);
    // The save rule's save of the current profile (tests follow where the rule saves).
    virtual void saveProfileByRule();

    // The per-frame steps.
    void carryOutRequest(std::int32_t request);
    // False when the frame ends before the dialog step (a scene was handed over).
    bool stepState();
    void updateSplash();
    // The loading window after the splash: the game skin, the layout and request 18.
    void showLoadingWindow();
    // Everything the menus need, behind the loading window: the sounds, the benchmark, the
    // preloads, the clouds, the planet, the screens and the dialog; then request 16.
    void createFrontEnd();
    // Shared models, animations and textures that later scenes find cached, with the progress
    // between their groups.
    void preloadModels();
    void preloadEffectModels();
    // Requests 16, 17, 18 and 20: the loading window, faded in (18) or at full opacity.
    void showLoadingWindowFor(std::int32_t request);
    // Request 0: the loading window at full opacity with the picture of what comes next.
    void showLevelPicture();
    // The fade's time, 0 at the loading fade start and 1 a fade later.
    float loadingFadeTime() const;
    void playMenuTheme();
    void stopMenuTheme();
    // Unless hints are off or the help's hint was seen: the dialog shows the text, locked, and
    // the hint is marked seen.
    void showFirstTimeHint(std::int32_t flag, const char16_t* text);
    void restartGameTime();
    void destroyGameScene();
    // Switches the GUI to a window at its next render.
    void switchMenu(const char* window);

    // Scene ids 0 to 3 are the farm levels.
    static bool isLevel(const SceneGame* scene);

    // The scene hand-over. Every step that makes a scene queues the loading request first and
    // destroys the old scene before the new one is made.
    // Requests 4 to 13, 19, 21 and 24 to 42; false for any other request.
    bool carryOutSceneRequest(std::int32_t request);
    // Requests 5, 6, 7 and 21 (hub ids 4, 5, 6, 6); request 8 sets its ids after the load.
    void openHub(std::int32_t request, std::int32_t hubId);
    // The level at location 0 to 3; unless forced, the story that comes before it first.
    void startGamePlay(std::int32_t location, bool forced);
    // The story scene that comes before the current level, when there is one and the level is
    // open; false, changing nothing, otherwise.
    bool playCutSceneBeforeLevel(std::int32_t location);
    // The game scene made and loaded: a story scene by id, the world map, a level.
    void makeStoryScene(std::int32_t id);
    void makeWorldMap();
    void makeLevel(std::int32_t location);
    // Request 19: the first level made current, its command queued and carried out at once.
    void startFirstLevel();
    // States 3, 4 and 6: the scene held paused behind the loading window, then the GUI.
    void stepStoryScene();
    // State 13; false when the scene was handed over and the frame ends.
    bool stepGameScene();

    // The clouds: requests 4 (towardsPlanet) and 13 start them, states 14 and 15 step them.
    void startClouds(bool towardsPlanet);
    void stepCloudsClosing();
    void stepCloudsOpening();
    // The clouds' transform, scale, time and material for the window's size.
    void placeClouds();
    void drawClouds();
    // Plays an animation of the clouds once; one they lack counts as ended at once.
    void playClouds(const char* animation);
    bool cloudsEnded() const;

    std::unique_ptr<FrontEndFactory> factory;
    std::unique_ptr<ruvo::GUI::MenuManager> gui;
    std::unique_ptr<SceneGame> gameScene;
    std::vector<SplashLogo> logos;
    std::uint32_t currentLogo = 0;
    std::int32_t state = FRONTEND_STATE_SPLASH;
    std::unique_ptr<IGameScene> planet;
    std::int32_t pendingRequest = FRONTEND_REQUEST_NONE;
    ruvo::SoundBank sounds;
    ruvo::MOModel* clouds = nullptr;    // shared content
    float cloudTimer = 0.0f;            // seconds
    bool cloudDirection = false;        // true towards the planet menu, false towards the map
    std::int32_t splashFade = 0;        // the grey level of the splash's clear colour
    std::uint64_t loadingFadeStart = 0; // milliseconds since the timer's start tick
    std::int32_t cutSceneId = 31;
    std::int32_t followUpId = 31;
    ruvo::Sound* cloudsUpSound = nullptr; // shared content
    ruvo::Sound* cloudsDownSound = nullptr;
    bool anyInput = false;
    bool returnToOptions = false;
    std::unique_ptr<MainMenuScreen> mainMenu;
    std::unique_ptr<OptionsMenu> options;
    std::unique_ptr<PlanetMenuScreen> planetMenu;
    std::unique_ptr<CutsceneMenu> dialog;
    std::unique_ptr<HelpAchieve> helpAchieve;
    std::unique_ptr<HelpAnimals> helpAnimals;
    bool dialogShown = false;
    bool planetDrag = false;
    bool lastFullscreen = false;
    std::unique_ptr<LoadingScreen> loadingScreen;
    std::uint8_t loadingProgress = 0;
    bool cloudsLackAnimation = false; // the clouds lack the animation last asked for

private:
    // The windows of the GUI manager stop naming handler as theirs.
    void releaseHandler(ruvo::GUI::MenuHandler* handler);
};

} // namespace grv
