// The scene hand-over: the requests that open the hubs, the story scenes, the credits and the
// levels, the story scene held behind the loading window, and the game-scene step, which reads
// the scene's status after every frame and moves on when the scene hands control back.
#include "frontend/user_menu_manager.h"

#include "core/logger.h"
#include "frontend/game_scene.h"
#include "gameplay/scene_game.h"
#include "gui/menu_manager.h"
#include "profile/profile_manager.h"

#include <iterator>

namespace grv {

namespace {

constexpr const char* kFirstLevel = "1_warm_welcome";
constexpr std::int32_t kNoCutScene = -1;
// The last level, won, is followed by two closing stories.
constexpr std::int32_t kLastLevelIndex = 89;
constexpr std::int32_t kClosingStory = 27;
constexpr std::int32_t kClosingStoryFollowUp = 4;
constexpr std::int32_t kEpilogue = 25;
constexpr std::int32_t kEpilogueFollowUp = 5;
// The level whose completion opens the planet menu as the way back.
constexpr std::int32_t kFirstLid = 1;

// The story scene played before a level, by the level's index.
struct LevelStory {
    std::int32_t levelIndex;
    std::int32_t cutScene;
};
constexpr LevelStory kStoriesBeforeLevels[] = {
    {0, 8},   {7, 26},  {12, 13}, {15, 9},  {17, 10}, {19, 11}, {20, 15}, {35, 14}, {49, 16},
    {50, 18}, {65, 17}, {79, 20}, {80, 21}, {87, 22}, {88, 23}, {89, 24}, {91, 25}, {92, 27},
};

// The story scenes 1 to 18 of the story menu.
constexpr std::int32_t kStories[] = {8,  26, 13, 9,  10, 11, 15, 14, 16,
                                     18, 17, 20, 21, 22, 23, 24, 25, 27};

} // namespace

bool UserMenuManager::isLevel(const SceneGame* scene) {
    return scene && scene->location >= 0 && scene->location <= 3;
}

bool UserMenuManager::carryOutSceneRequest(std::int32_t request) {
    switch (request) {
    case FRONTEND_REQUEST_CLOUDS_TO_PLANET:
        restartGameTime();
        startClouds(true);
        return true;
    case FRONTEND_REQUEST_CLOUDS_TO_MAP:
        startClouds(false);
        return true;
    case FRONTEND_REQUEST_TOWN:
        openHub(request, 4);
        return true;
    case FRONTEND_REQUEST_GRAND_FARM:
        openHub(request, 5);
        return true;
    case FRONTEND_REQUEST_PLAYER_FARM:
    case FRONTEND_REQUEST_PLAYER_FARM_AT_ONCE:
        openHub(request, 6);
        return true;
    case FRONTEND_REQUEST_VILLAGE:
        openHub(request, 7);
        return true;
    case FRONTEND_REQUEST_PLAY_0:
    case FRONTEND_REQUEST_PLAY_1:
    case FRONTEND_REQUEST_PLAY_2:
    case FRONTEND_REQUEST_PLAY_3:
        startGamePlay(request - FRONTEND_REQUEST_PLAY_0, false);
        return true;
    case FRONTEND_REQUEST_FIRST_LEVEL:
        startFirstLevel();
        return true;
    case FRONTEND_REQUEST_CREDITS:
        setRequest(FRONTEND_REQUEST_LOADING);
        destroyGameScene();
        followUpId = kFollowUpCredits;
        makeStoryScene(kFollowUpCredits);
        state = FRONTEND_STATE_SCENE_LOADED;
        stopMenuTheme();
        return true;
    default:
        if (request >= FRONTEND_REQUEST_STORY_1 && request <= FRONTEND_REQUEST_STORY_18) {
            openBrief(request - FRONTEND_REQUEST_STORY_1 + 1);
            return true;
        }
        return false;
    }
}

void UserMenuManager::openHub(std::int32_t request, std::int32_t hubId) {
    // The village's loading picture is still chosen by the ids before it.
    const bool idsAfterLoad = request == FRONTEND_REQUEST_VILLAGE;
    setRequest(FRONTEND_REQUEST_LOADING);
    destroyGameScene();
    if (!idsAfterLoad) {
        cutSceneId = kNoCutScene;
        followUpId = hubId;
    }
    makeStoryScene(hubId);
    state = request == FRONTEND_REQUEST_PLAYER_FARM_AT_ONCE ? FRONTEND_STATE_SCENE_LOADED
                                                            : FRONTEND_STATE_SCENE_LOADED_WAIT;
    stopMenuTheme();
    if (idsAfterLoad) {
        cutSceneId = kNoCutScene;
        followUpId = hubId;
    }
}

void UserMenuManager::startGamePlay(std::int32_t location, bool forced) {
    setRequest(FRONTEND_REQUEST_LOADING);
    destroyGameScene();
    if (!forced && playCutSceneBeforeLevel(location))
        return;
    makeLevel(location);
    state = FRONTEND_STATE_GAME_SCENE;
    stopMenuTheme();
}

bool UserMenuManager::playCutSceneBeforeLevel(std::int32_t location) {
    ProfileManager& profile = ProfileManager::getInstance();
    const std::int32_t index = profile.getCurrentLevelIndex();
    const LevelStory* story = nullptr;
    for (const LevelStory& entry : kStoriesBeforeLevels)
        if (entry.levelIndex == index)
            story = &entry;
    if (!story)
        return false;
    const LevelRecord* record = profile.getLevel(index);
    if (!record || !record->isOpen())
        return false;
    cutSceneId = story->cutScene;
    followUpId = location;
    setRequest(FRONTEND_REQUEST_LOADING);
    destroyGameScene();
    makeStoryScene(cutSceneId);
    state = FRONTEND_STATE_SCENE_LOADED_WAIT;
    stopMenuTheme();
    return true;
}

void UserMenuManager::openBrief(std::int32_t story) {
    if (story >= 1 && story <= std::int32_t(std::size(kStories))) {
        cutSceneId = kStories[story - 1];
        followUpId = kFollowUpReplay;
    }
    setRequest(FRONTEND_REQUEST_LOADING);
    destroyGameScene();
    makeStoryScene(cutSceneId);
    state = FRONTEND_STATE_SCENE_LOADED_WAIT;
    stopMenuTheme();
}

void UserMenuManager::startFirstLevel() {
    ProfileManager& profile = ProfileManager::getInstance();
    if (profile.findIndexByName(kFirstLevel) >= 0) {
        profile.setCurrentLevelByName(kFirstLevel);
        onMenuCommand(3, 0);
    } else {
        // Without the level the game would start one with no current level.
        ruvo::Logger::getInstance().warning("UserMenuManager::process() Level '%s' not found\n",
                                            kFirstLevel);
        setRequest(FRONTEND_REQUEST_MAIN_MENU);
    }
    // The pass that carried this request out would drop the one queued now.
    process();
}

void UserMenuManager::makeStoryScene(std::int32_t id) {
    destroyGameScene();
    std::unique_ptr<SceneGame> made = factory->makeStoryScene(*this, id);
    // Loaded before it becomes the game scene: the frames its loading renders leave it alone.
    if (made)
        made->load();
    gameScene = std::move(made);
}

void UserMenuManager::makeWorldMap() {
    destroyGameScene();
    std::unique_ptr<SceneGame> made = factory->makeWorldMap(*this);
    if (made)
        made->load();
    gameScene = std::move(made);
}

void UserMenuManager::makeLevel(std::int32_t location) {
    destroyGameScene();
    std::unique_ptr<SceneGame> made = factory->makeLevel(*this, location);
    if (made)
        made->load();
    gameScene = std::move(made);
}

void UserMenuManager::stepStoryScene() {
    // Between a request and its scene there is only the loading window.
    if (!gameScene) {
        gui->render();
        return;
    }
    const GameStatus remembered = gameScene->getStatus();
    if (!isLevel(gameScene.get()))
        gameScene->setStatus(GAME_STATUS_PAUSE);
    gameScene->frame();
    gui->render();
    if (gameScene)
        gameScene->setStatus(remembered);
}

bool UserMenuManager::stepGameScene() {
    if (!gameScene)
        return true;
    gameScene->frame();
    if (!gameScene)
        return true;
    ProfileManager& profile = ProfileManager::getInstance();
    switch (gameScene->getStatus()) {
    case GAME_STATUS_START_GAME_AFTER_CUT_SCENE:
        // A story scene has ended: what follows it.
        if (gameScene->location == kEpilogue || followUpId == kFollowUpReplay ||
            followUpId == kFollowUpCredits) {
            destroyGameScene();
            setRequest(FRONTEND_REQUEST_PLANET_MENU);
            if (planet)
                planet->resetView();
        } else if (gameScene->location == kClosingStory) {
            setRequest(FRONTEND_REQUEST_LOADING);
            destroyGameScene();
            cutSceneId = kEpilogue;
            followUpId = kEpilogueFollowUp;
            makeStoryScene(kEpilogue);
            state = FRONTEND_STATE_GAME_SCENE;
            stopMenuTheme();
        } else {
            startGamePlay(followUpId, true);
        }
        return false;
    case GAME_STATUS_HELP_ANIMALS:
        showFirstTimeHint(kAnimalsHintFlag, kAnimalsHintText);
        return true;
    case GAME_STATUS_HELP_ACHIEVE:
        showFirstTimeHint(kAchieveHintFlag, kAchieveHintText);
        return true;
    case GAME_STATUS_EXIT: {
        if (returnToOptions) {
            setRequest(FRONTEND_REQUEST_MAIN_MENU);
        } else {
            // A list without the first level counts it as not done.
            const LevelRecord* first = profile.findLevelByLid(kFirstLid);
            setRequest(first && first->isDone() ? FRONTEND_REQUEST_PLANET_MENU
                                                : FRONTEND_REQUEST_MAIN_MENU);
        }
        if (planet)
            planet->resetView();
        if (gameScene->levelFinished && profile.getCurrentLevelIndex() == kLastLevelIndex) {
            cutSceneId = kClosingStory;
            setRequest(FRONTEND_REQUEST_LOADING);
            destroyGameScene();
            followUpId = kClosingStoryFollowUp;
            makeStoryScene(kClosingStory);
            state = FRONTEND_STATE_GAME_SCENE;
            stopMenuTheme();
            return false;
        }
        // The queued request moves the state on in the next frame.
        destroyGameScene();
        return true;
    }
    default:
        return true;
    }
}

} // namespace grv
