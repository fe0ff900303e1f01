// The front end's scene hand-over: the requests that open hubs, stories, the credits and levels,
// the story that comes before a level, the first level, the story scene held behind the loading
// window and the game-scene step that follows a scene's status.
#include "game/support/front_end_harness.h"
#include "game/support/level_list.h"

#include "lua/lua_value.h"
#include "profile/levels_database.h"
#include "profile/profile_manager.h"
#include "sound/sound.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using grv::GameStatus;

class SceneHandOver : public scenetest::FrontEndHarness {
protected:
    void SetUp() override {
        FrontEndHarness::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(reachMainMenu());
        theme = front->getSounds().getSound("menu_theme1");
        ASSERT_NE(theme, nullptr);
        profile().setHintsOff(true);
        toPlanetMenu();
    }

    // Back to the planet menu with no game scene, the log cleared.
    void noScene() {
        front->putScene(nullptr);
        toPlanetMenu();
    }
    void toPlanetMenu() {
        front->enter(grv::FRONTEND_STATE_PLANET_MENU); // the clouds would drop the request
        front->setRequest(grv::FRONTEND_REQUEST_PLANET_MENU);
        frame();
        log.clear();
        states.clear();
    }

    // The lines of the scenes the front end made, without their frames, and the planet's
    // reset and entry.
    std::vector<std::string> sceneLines() const {
        std::vector<std::string> out;
        for (const std::string& line : log.lines) {
            const bool scene = line.rfind("brief ", 0) == 0 || line.rfind("map", 0) == 0 ||
                               line.rfind("level ", 0) == 0 || line.rfind("scene ", 0) == 0 ||
                               line == "planet reset" || line == "planet enter";
            if (scene && line.find(" frame") == std::string::npos)
                out.push_back(line);
        }
        return out;
    }
    int count(const std::string& line) const {
        return int(std::count(log.lines.begin(), log.lines.end(), line));
    }

    // The level list grown to index last, the new levels closed.
    void growLevelList(std::int32_t last) {
        std::string xml = "<levels>";
        for (std::int32_t i = profile().getNextIndex(); i <= last; ++i)
            xml += "<level lid=\"" + std::to_string(100 + i) + "\" name=\"z_level_" +
                   std::to_string(i) + "\"/>";
        xml += "</levels>";
        EXPECT_TRUE(scenetest::addLevels(profile(), xml));
        ASSERT_NE(profile().getLevel(last), nullptr);
    }
    // The current level, open (or not).
    void playLevel(std::int32_t index, bool open) {
        profile().setCurrentLevelIndex(index);
        if (grv::LevelRecord* record = profile().getLevel(index))
            record->flags = open ? grv::LevelRecord::FLAG_OPEN : 0;
    }

    // A story scene the front end made (its lines included), in state 13 with that status.
    grv::SceneGame* putStory(std::int32_t id, std::int32_t cutScene, std::int32_t followUp,
                             GameStatus status) {
        std::unique_ptr<grv::SceneGame> scene = factory->makeStoryScene(*front, id);
        scene->load();
        front->putScene(std::move(scene));
        front->getGameScene()->overwriteStatus(status);
        front->setStoryIds(cutScene, followUp);
        front->enter(grv::FRONTEND_STATE_GAME_SCENE);
        return front->getGameScene();
    }
    // From a story scene's loading to its play (the press-a-key wait answered).
    void waitForGameScene() {
        const auto answered = [this] {
            if (front->getScreenState() == grv::FRONTEND_STATE_WAIT_KEY)
                front->setAnyInput(true);
            return front->getScreenState() == grv::FRONTEND_STATE_GAME_SCENE;
        };
        ASSERT_GE(runUntil(answered, 300), 0);
    }
    // The front end's dialog open over everything.
    void showDialog() {
        factory->dialog->showDialog(true);
        front->setDialogShown(true);
    }
    void hideDialog() {
        factory->dialog->showDialog(false);
        front->setDialogShown(false);
    }
    // The frames the last outer frame rendered inside it.
    int nestedFrames() const { return int(states.size() / 2) - 1; }

    ruvo::Sound* theme = nullptr;
};

TEST_F(SceneHandOver, EachSceneRequestAsItIsCarriedOut) {
    struct Case {
        std::int32_t request;
        std::vector<std::string> lines;
        std::vector<std::int32_t> states; // each state once, nested frames included
        std::int32_t cutScene, followUp;  // after the frame
    };
    // Before each: an old scene, the ids 12 and 3, a level that plays no story.
    const Case cases[] = {
        {5, {"scene deleted", "brief 4 made", "brief 4 load -1 4"}, {9, 1, 3}, -1, 4},
        {6, {"scene deleted", "brief 5 made", "brief 5 load -1 5"}, {9, 1, 3}, -1, 5},
        {7, {"scene deleted", "brief 6 made", "brief 6 load -1 6"}, {9, 1, 3}, -1, 6},
        // The village's loading still sees the ids before it.
        {8, {"scene deleted", "brief 7 made", "brief 7 load 12 3"}, {9, 1, 3}, -1, 7},
        {21, {"scene deleted", "brief 6 made", "brief 6 load -1 6"}, {9, 1, 4}, -1, 6},
        {9, {"scene deleted", "level 0 made", "level 0 load 12 3"}, {9, 1, 13}, 12, 3},
        {10, {"scene deleted", "level 1 made", "level 1 load 12 3"}, {9, 1, 13}, 12, 3},
        {11, {"scene deleted", "level 2 made", "level 2 load 12 3"}, {9, 1, 13}, 12, 3},
        {12, {"scene deleted", "level 3 made", "level 3 load 12 3"}, {9, 1, 13}, 12, 3},
        {24, {"scene deleted", "brief 8 made", "brief 8 load 8 29"}, {9, 1, 3}, 8, 29},
        {42, {"scene deleted", "brief 30 made", "brief 30 load 12 30"}, {9, 1, 4}, 12, 30},
        // The clouds: the map made behind them at once, or the old scene kept until they open.
        {13, {"scene deleted", "map made", "map load 12 3"}, {9, 14}, 12, 3},
        {4, {}, {9, 14}, 12, 3},
    };
    playLevel(1, true);
    for (const Case& c : cases) {
        SCOPED_TRACE("request " + std::to_string(c.request));
        front->putScene(std::make_unique<scenetest::RecordingScene>(front.get(), 40, log));
        front->setStoryIds(12, 3);
        theme->playLooped();
        log.clear();
        states.clear();

        front->setRequest(c.request);
        frame();

        EXPECT_EQ(sceneLines(), c.lines);
        EXPECT_EQ(stateChanges(), c.states);
        EXPECT_EQ(front->getCutSceneId(), c.cutScene);
        EXPECT_EQ(front->getFollowUpId(), c.followUp);
        EXPECT_FALSE(theme->isPlaying());
        // The loading request the handler queued was carried out inside it.
        EXPECT_EQ(front->getPendingRequest(), grv::FRONTEND_REQUEST_NONE);
        const bool made = c.request != 4;
        ASSERT_NE(front->getGameScene(), nullptr);
        EXPECT_EQ(front->getGameScene()->location == 40, !made);
        noScene();
    }
}

TEST_F(SceneHandOver, TheStoryBeforeALevelIsPlayedForTheTabledOpenLevels) {
    struct Story {
        std::int32_t levelIndex;
        std::int32_t cutScene;
    };
    const Story stories[] = {
        {0, 8},   {7, 26},  {12, 13}, {15, 9},  {17, 10}, {19, 11}, {20, 15}, {35, 14}, {49, 16},
        {50, 18}, {65, 17}, {79, 20}, {80, 21}, {87, 22}, {88, 23}, {89, 24}, {91, 25}, {92, 27},
    };
    ASSERT_NO_FATAL_FAILURE(growLevelList(93));
    for (const Story& s : stories) {
        SCOPED_TRACE("level index " + std::to_string(s.levelIndex));
        playLevel(s.levelIndex, true);
        front->setRequest(grv::FRONTEND_REQUEST_PLAY_2);
        frame();
        const std::string brief = "brief " + std::to_string(s.cutScene);
        EXPECT_EQ(sceneLines(),
                  (std::vector<std::string>{brief + " made",
                                            brief + " load " + std::to_string(s.cutScene) + " 2"}));
        EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_SCENE_LOADED_WAIT);
        EXPECT_EQ(front->getFollowUpId(), 2);
        noScene();
    }
    // Another index, a closed level of the table, and indices the list lacks: the level itself.
    const std::int32_t levels[][2] = {{1, 1}, {0, 0}, {93, 1}, {500, 1}, {-1, 1}};
    for (const auto& [index, open] : levels) {
        SCOPED_TRACE("level index " + std::to_string(index) + (open ? " open" : " closed"));
        playLevel(index, open != 0);
        front->setStoryIds(12, 3);
        front->setRequest(grv::FRONTEND_REQUEST_PLAY_2);
        frame();
        EXPECT_EQ(sceneLines(), (std::vector<std::string>{"level 2 made", "level 2 load 12 3"}));
        EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_GAME_SCENE);
        EXPECT_EQ(front->getCutSceneId(), 12);
        EXPECT_EQ(front->getFollowUpId(), 3);
        noScene();
    }
}

TEST_F(SceneHandOver, TheStoriesOfTheStoryMenu) {
    const std::int32_t stories[] = {8,  26, 13, 9,  10, 11, 15, 14, 16,
                                    18, 17, 20, 21, 22, 23, 24, 25, 27};
    for (std::int32_t story = 1; story <= 18; ++story) {
        SCOPED_TRACE("story " + std::to_string(story));
        const std::string brief = "brief " + std::to_string(stories[story - 1]);
        front->setRequest(grv::FRONTEND_REQUEST_STORY_1 + story - 1);
        frame();
        EXPECT_EQ(
            sceneLines(),
            (std::vector<std::string>{
                brief + " made", brief + " load " + std::to_string(stories[story - 1]) + " 29"}));
        EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_SCENE_LOADED_WAIT);
        noScene();
    }
    // Any other number plays the story last chosen again, after the same thing.
    for (std::int32_t story : {0, 19, -1}) {
        SCOPED_TRACE("story " + std::to_string(story));
        front->setStoryIds(13, 2);
        front->openBrief(story);
        EXPECT_EQ(sceneLines(), (std::vector<std::string>{"brief 13 made", "brief 13 load 13 2"}));
        EXPECT_EQ(front->getCutSceneId(), 13);
        EXPECT_EQ(front->getFollowUpId(), 2);
        EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_SCENE_LOADED_WAIT);
        noScene();
    }
}

TEST_F(SceneHandOver, TheFirstLevelStepsTheStateTwiceInItsFrame) {
    // The first level is open: its story comes first, its scene stepped by both passes.
    front->setRequest(grv::FRONTEND_REQUEST_FIRST_LEVEL);
    frame();
    EXPECT_EQ(profile().getCurrentLevelIndex(), profile().findIndexByName("1_warm_welcome"));
    EXPECT_EQ(sceneLines(), (std::vector<std::string>{"brief 8 made", "brief 8 load 8 1"}));
    EXPECT_EQ(count("brief 8 frame"), 2);
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_SCENE_LOADED_WAIT);
    noScene();

    // Closed, it is played at once: two level frames.
    profile().getLevel(profile().findIndexByName("1_warm_welcome"))->flags = 0;
    front->setRequest(grv::FRONTEND_REQUEST_FIRST_LEVEL);
    frame();
    EXPECT_EQ(sceneLines(), (std::vector<std::string>{"level 1 made", "level 1 load 8 1"}));
    EXPECT_EQ(count("level 1 frame"), 2);
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_GAME_SCENE);
}

TEST_F(SceneHandOver, WithoutTheFirstLevelTheMainMenuComesBack) {
    grv::ProfileManager empty{Diluculum::LuaValueList{}};
    grv::ProfileManager::setInstanceOverride(&empty);
    testsupport::LogCapture capture;
    front->setRequest(grv::FRONTEND_REQUEST_FIRST_LEVEL);
    frame();
    EXPECT_EQ(capture.count("UserMenuManager::process() Level '1_warm_welcome' not found"), 1);
    EXPECT_EQ(front->getPendingRequest(), grv::FRONTEND_REQUEST_NONE);
    frame();
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_MAIN_MENU);
    EXPECT_EQ(front->getGameScene(), nullptr);
    EXPECT_TRUE(sceneLines().empty());
    grv::ProfileManager::setInstanceOverride(&profile());
}

// A story scene that writes down its status and the game clock as each frame finds them.
class StatusProbe : public grv::SceneGameBrief {
public:
    using SceneGameBrief::SceneGameBrief;
    void frame() override {
        seen.push_back(std::to_string(getStatus()) +
                       (ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].active
                            ? " running"
                            : " stopped"));
        SceneGameBrief::frame();
    }
    std::vector<std::string> seen;
};

TEST_F(SceneHandOver, AStorySceneStandsPausedBehindTheLoadingWindow) {
    const ruvo::TimerChannel& gameTime =
        ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME];
    // From either loaded state the scene is drawn in state 6 on the way to 13.
    for (const std::int32_t state : {3, 4}) {
        SCOPED_TRACE("state " + std::to_string(state));
        auto made = std::make_unique<StatusProbe>(front.get(), 4);
        made->load();
        StatusProbe* hub = made.get();
        front->putScene(std::move(made));
        front->enter(state);
        states.clear();
        ASSERT_NO_FATAL_FAILURE(waitForGameScene());
        // Each frame behind the window paused, its own status and the clock back after it; the
        // first frame of state 13 opens it.
        ASSERT_GE(hub->seen.size(), 2u);
        EXPECT_EQ(hub->seen.back(), "1 running");
        hub->seen.pop_back();
        for (const std::string& seen : hub->seen)
            EXPECT_EQ(seen, "9 stopped");
        EXPECT_EQ(hub->getStatus(), grv::GAME_STATUS_PLAY);
        EXPECT_TRUE(gameTime.active);
        EXPECT_EQ(stateChanges().back(), grv::FRONTEND_STATE_GAME_SCENE);
        noScene();
    }

    // A level behind the window is not paused.
    front->putScene(std::make_unique<scenetest::LevelStandIn>(front.get(), 2));
    front->getGameScene()->overwriteStatus(grv::GAME_STATUS_PLAY);
    front->enter(grv::FRONTEND_STATE_SCENE_LOADED);
    frame();
    EXPECT_EQ(front->getGameScene()->getStatusStack().size(), 1u);
    EXPECT_EQ(front->getGameScene()->getStatus(), grv::GAME_STATUS_PLAY);

    // Without a scene only the loading window is drawn.
    front->putScene(nullptr);
    front->enter(grv::FRONTEND_STATE_LOADING_FADE_OUT);
    log.clear();
    frame();
    EXPECT_TRUE(sceneLines().empty());
}

TEST_F(SceneHandOver, TheStatusOfAStorySceneThatHasEnded) {
    struct Case {
        std::int32_t scene, followUp;
        std::vector<std::string> lines;
        std::int32_t request; // queued for the next frame
        std::int32_t cutScene, followUpAfter;
    };
    const Case cases[] = {
        // A story before a level: that level, forced (its own story is not played again).
        {8, 0, {"brief 8 deleted", "level 0 made", "level 0 load 8 0"}, 14, 8, 0},
        {8, 1, {"brief 8 deleted", "level 1 made", "level 1 load 8 1"}, 14, 8, 1},
        {24, 3, {"brief 24 deleted", "level 3 made", "level 3 load 8 3"}, 14, 8, 3},
        // A replayed story, the credits' follow-up and the epilogue: back to the planet menu.
        {8, 29, {"brief 8 deleted", "planet reset"}, 3, 8, 29},
        {8, 30, {"brief 8 deleted", "planet reset"}, 3, 8, 30},
        {25, 5, {"brief 25 deleted", "planet reset"}, 3, 8, 5},
        {25, 1, {"brief 25 deleted", "planet reset"}, 3, 8, 1},
        // The closing story of the last level: the epilogue after it.
        {27, 4, {"brief 27 deleted", "brief 25 made", "brief 25 load 25 5"}, 14, 25, 5},
        {27, 29, {"brief 27 deleted", "planet reset"}, 3, 8, 29},
    };
    playLevel(0, true);
    profile().setHintsOff(false);
    for (const Case& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.scene) + " follow-up " +
                     std::to_string(c.followUp));
        putStory(c.scene, 8, c.followUp, grv::GAME_STATUS_START_GAME_AFTER_CUT_SCENE);
        // The frame ends before the dialog step.
        showDialog();
        log.clear();
        states.clear();
        frame();
        EXPECT_EQ(sceneLines(), c.lines);
        EXPECT_EQ(front->getPendingRequest(), c.request);
        EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_GAME_SCENE);
        EXPECT_EQ(front->getCutSceneId(), c.cutScene);
        EXPECT_EQ(front->getFollowUpId(), c.followUpAfter);
        EXPECT_EQ(count("dialog render"), nestedFrames());
        hideDialog();
        noScene();
    }
}

TEST_F(SceneHandOver, LeavingASceneGoesToTheMenuTheFirstLevelAllows) {
    grv::LevelRecord* first = profile().findLevelByLid(1);
    ASSERT_NE(first, nullptr);
    struct Case {
        const char* what;
        std::int32_t firstFlags; // -1: no level has lid 1
        bool credits;            // the return-to-options flag
        std::int32_t request;
    };
    const Case cases[] = {
        {"first level not done", grv::LevelRecord::FLAG_OPEN, false, 2},
        {"first level done", grv::LevelRecord::FLAG_OPEN | grv::LevelRecord::FLAG_DONE, false, 3},
        {"no first level", -1, false, 2},
        {"the credits", grv::LevelRecord::FLAG_OPEN | grv::LevelRecord::FLAG_DONE, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        first->lid = c.firstFlags < 0 ? 999 : 1;
        first->flags = c.firstFlags < 0 ? grv::LevelRecord::FLAG_DONE : c.firstFlags;
        if (c.credits) {
            front->setRequest(grv::FRONTEND_REQUEST_CREDITS);
            frame();
        } else {
            front->setRequest(grv::FRONTEND_REQUEST_TOWN);
            frame();
        }
        ASSERT_NO_FATAL_FAILURE(waitForGameScene());
        log.clear();
        key(27); // a hub and the credits leave on Escape
        frame();
        EXPECT_EQ(sceneLines(),
                  (std::vector<std::string>{
                      c.credits ? "brief 30 release 27 0 0" : "brief 4 release 27 0 0",
                      "planet reset", c.credits ? "brief 30 deleted" : "brief 4 deleted"}));
        EXPECT_EQ(front->getGameScene(), nullptr);
        EXPECT_EQ(front->getPendingRequest(), c.request);
        EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_GAME_SCENE);
        frame();
        EXPECT_EQ(front->getScreenState(),
                  c.request == 3 ? grv::FRONTEND_STATE_PLANET_MENU : grv::FRONTEND_STATE_MAIN_MENU);
        // From the credits the main menu goes on to the options.
        EXPECT_EQ(activeWindow(), c.request == 3 ? "planet_menu"
                                  : c.credits    ? "options"
                                                 : "main_menu");
        EXPECT_FALSE(front->isReturnToOptions());
        toPlanetMenu();
    }
    first->lid = 1;
}

TEST_F(SceneHandOver, TheLastLevelWonPlaysTheClosingStoriesThenThePlanetMenu) {
    ASSERT_NO_FATAL_FAILURE(growLevelList(90));
    playLevel(89, true);
    front->putScene(std::make_unique<scenetest::LevelStandIn>(front.get(), 3));
    front->getGameScene()->load();
    front->getGameScene()->levelFinished = true;
    front->getGameScene()->overwriteStatus(grv::GAME_STATUS_EXIT);
    front->enter(grv::FRONTEND_STATE_GAME_SCENE);
    showDialog();
    log.clear();
    states.clear();
    frame();
    EXPECT_EQ(sceneLines(),
              (std::vector<std::string>{"planet reset", "brief 27 made", "brief 27 load 27 4"}));
    EXPECT_EQ(stateChanges(), (std::vector<std::int32_t>{13, 1, 13}));
    EXPECT_EQ(count("dialog render"), nestedFrames()); // the frame ends with the new scene
    hideDialog();

    // 27 opens and ends; 25 follows with the grand farm after it, then the planet menu.
    log.clear();
    states.clear();
    ASSERT_GE(runUntilState(grv::FRONTEND_STATE_PLANET_MENU, 20), 0);
    EXPECT_EQ(sceneLines(),
              (std::vector<std::string>{"brief 27 deleted", "brief 25 made", "brief 25 load 25 5",
                                        "brief 25 deleted", "planet reset", "planet enter"}));
    EXPECT_EQ(stateChanges(), (std::vector<std::int32_t>{13, 1, 13, 9}));
    EXPECT_EQ(front->getGameScene(), nullptr);

    // Not won, or won at another index: the scene is left as any other.
    for (const auto& [index, won] : {std::pair{89, false}, std::pair{88, true}}) {
        SCOPED_TRACE("index " + std::to_string(index) + (won ? " won" : ""));
        playLevel(index, true);
        front->putScene(std::make_unique<scenetest::LevelStandIn>(front.get(), 3));
        front->getGameScene()->load();
        front->getGameScene()->levelFinished = won;
        front->getGameScene()->overwriteStatus(grv::GAME_STATUS_EXIT);
        front->enter(grv::FRONTEND_STATE_GAME_SCENE);
        log.clear();
        frame();
        EXPECT_EQ(sceneLines(), (std::vector<std::string>{"planet reset"}));
        EXPECT_EQ(front->getGameScene(), nullptr);
        EXPECT_EQ(front->getPendingRequest(), grv::FRONTEND_REQUEST_MAIN_MENU);
        toPlanetMenu();
    }
}

TEST_F(SceneHandOver, TheHelpsOfALevelShowTheirFirstTimeHints) {
    profile().setHintsOff(false);
    const std::pair<GameStatus, const char*> helps[] = {
        {grv::GAME_STATUS_HELP_ANIMALS, "dialog text $description_25 1"},
        {grv::GAME_STATUS_HELP_ACHIEVE, "dialog text $description_22 1"},
    };
    for (const auto& [status, text] : helps) {
        SCOPED_TRACE(text);
        front->putScene(std::make_unique<scenetest::LevelStandIn>(front.get(), 0));
        front->getGameScene()->load();
        front->getGameScene()->overwriteStatus(status);
        front->enter(grv::FRONTEND_STATE_GAME_SCENE);
        log.clear();
        frame();
        EXPECT_TRUE(log.has(text));
        EXPECT_TRUE(front->isDialogShown());
        EXPECT_TRUE(log.has("dialog render")); // the dialog step of the same frame
        ASSERT_NE(front->getGameScene(), nullptr);
        // Once only.
        front->setDialogShown(false);
        log.clear();
        frame();
        EXPECT_FALSE(log.has(text));
        noScene();
    }
}

TEST_F(SceneHandOver, AResizeMakesTheWorldMapAgainAndTellsOtherScenes) {
    front->putScene(factory->makeWorldMap(*front));
    front->getGameScene()->load();
    front->enter(grv::FRONTEND_STATE_GAME_SCENE);
    log.clear();
    resize(1024, 768);
    EXPECT_EQ(sceneLines(),
              (std::vector<std::string>{"map deleted", "map made", "map load 31 31"}));
    ASSERT_NE(front->getGameScene(), nullptr);
    EXPECT_EQ(front->getGameScene()->location, grv::SceneMap::kSceneId);
    EXPECT_NE(front->getGameScene()->camera, nullptr);

    front->putScene(factory->makeStoryScene(*front, 4));
    log.clear();
    resize(1280, 720);
    EXPECT_EQ(sceneLines(), (std::vector<std::string>{"brief 4 resize 1280 720"}));
}

TEST_F(SceneHandOver, TheRealLevelStartsAfterItsStoryAndIsLeftForTheMenu) {
    factory->realLevels = true;
    playLevel(profile().findIndexByName("1_warm_welcome"), true);
    front->setRequest(grv::FRONTEND_REQUEST_PLAY_1);
    frame();
    ASSERT_NO_FATAL_FAILURE(waitForGameScene());
    // The story opens, ends, and the level of its follow-up is made behind the loading window.
    states.clear();
    log.clear();
    ASSERT_GE(runUntil([this] { return log.has("level 1 made"); }, 5), 0);
    EXPECT_EQ(sceneLines(),
              (std::vector<std::string>{"brief 8 deleted", "level 1 made", "level 1 load 8 1"}));
    EXPECT_EQ(stateChanges(), (std::vector<std::int32_t>{13, 1, 13}));
    auto* level = dynamic_cast<grv::SceneGamePlay*>(front->getGameScene());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->location, 1);
    frames(5);
    EXPECT_EQ(front->getGameScene(), level);

    // Leaving it: the main menu while the first level is not done.
    log.clear();
    level->quitLevel();
    frame();
    EXPECT_TRUE(log.has("level 1 deleted"));
    EXPECT_EQ(front->getGameScene(), nullptr);
    frame();
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_MAIN_MENU);
}

} // namespace
