// The front end's life: what it makes behind the loading window, the order it ends its pieces
// in, the game's own factory, and the planet scene interface's defaults.
#include "game/support/front_end_harness.h"

#include "core/timer.h"
#include "frontend/scene_planet.h"
#include "gui/bars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class FrontEndLifecycle : public scenetest::FrontEndHarness {};

TEST_F(FrontEndLifecycle, TheFrontEndIsBuiltBehindTheLoadingWindow) {
    front->getLogos().clear();
    ruvo::Timer& timer = ruvo::Timer::getInstance();
    ASSERT_GE(runUntilState(grv::FRONTEND_STATE_LOADING_TO_MENU, 100), 0);
    // The planet and the screens in their order with their layouts, the helps and the dialog
    // loaded, the confirmation's layout without a handler; game time counts from here.
    const std::vector<std::string> made = {"gui load store/gui/loading.ui other",
                                           "planet load",
                                           "gui load store/gui/main_menu.ui main_menu",
                                           "gui load store/gui/planet_menu.ui planet_menu",
                                           "gui load store/gui/options.ui options",
                                           "help-achieve load",
                                           "help-animals load",
                                           "dialog load",
                                           "gui load store/gui/confirmation.ui -"};
    std::vector<std::string> lines;
    for (const std::string& line : log.lines)
        if (line.find("load") != std::string::npos)
            lines.push_back(line);
    EXPECT_EQ(lines, made);
    EXPECT_EQ(timer.channels[ruvo::Timer::GAME_TIME].time, 0u);
    EXPECT_EQ(front->getLoadingProgress(), 100);
    for (const char* window :
         {"main_menu", "planet_menu", "options", "help-achieve", "help-animals"})
        EXPECT_NE(findInWindows(window), nullptr) << window;
    // The planet is stepped from the fade-out on.
    log.clear();
    frame();
    EXPECT_TRUE(log.has("planet update"));
}

TEST_F(FrontEndLifecycle, EndingTheFrontEndEndsTheSceneAndScreensThenThePlanetThenTheGui) {
    ASSERT_NO_FATAL_FAILURE(reachMainMenu());
    front->putScene(std::make_unique<scenetest::RecordingScene>(front.get(), 4, log));
    endFrontEnd();
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"scene deleted", "main_menu deleted", "planet_menu deleted",
                                        "options deleted", "help-achieve deleted",
                                        "help-animals deleted", "dialog deleted",
                                        "planet deactivate", "planet deleted", "gui deleted"}));
    // It no longer hears of focus changes.
    ruvo::Timer& timer = ruvo::Timer::getInstance();
    timer.pause(ruvo::Timer::GAME_TIME);
    owner().checkActivity(0);
    EXPECT_FALSE(timer.channels[ruvo::Timer::GAME_TIME].active);
}

TEST_F(FrontEndLifecycle, AFrontEndThatNeverGotPastTheSplashEndsCleanly) {
    frames(3);
    endFrontEnd();
    EXPECT_EQ(log.take(), std::vector<std::string>{"gui deleted"});
}

TEST_F(FrontEndLifecycle, OnTheGamesOwnFactoryTheMenusRunOnTheirStandInsWithoutLayouts) {
    makeFrontEnd(true);
    testsupport::LogCapture capture;
    front->getLogos().clear();
    ASSERT_GE(runUntilState(grv::FRONTEND_STATE_MAIN_MENU, 200), 0);
    EXPECT_NE(dynamic_cast<grv::ScenePlanet*>(front->getPlanet()), nullptr);
    // The screens are do-nothing stand-ins whose layouts the sample store does not have yet:
    // every request and input of the menus finds no window and goes on.
    for (std::int32_t request : {2, 3, 15, 22, 23, 0, 16}) {
        front->setRequest(request);
        frame();
        SceneHarness::click(100, 100);
        owner().dispatchKey({1, 27, 0, 0});
        owner().dispatchKey({0, 'A', 0, 0});
        resize(1024, 768);
    }
    EXPECT_FALSE(front->isDialogShown());
    EXPECT_FALSE(capture.contains("Virtual method reached")) << capture.text();
}

TEST_F(FrontEndLifecycle, LoadingProgressSetsTheBarAndRendersOneWholeFrame) {
    // Before the loading window exists there is no bar to set; the frame is rendered all the
    // same.
    states.clear();
    front->setLoadingProgress(30);
    EXPECT_EQ(states.size(), 2u);
    EXPECT_EQ(front->getLoadingProgress(), 30);
    ASSERT_NO_FATAL_FAILURE(reachMainMenu());
    auto* bar = dynamic_cast<ruvo::GUI::ProgressBar*>(findInWindows("progressBar"));
    ASSERT_NE(bar, nullptr);
    for (const int percent : {42, 0, 100, 250}) {
        session->clearCalls();
        states.clear();
        front->setLoadingProgress(std::uint8_t(percent));
        EXPECT_EQ(bar->GetPercent(), std::min(percent, 100));
        EXPECT_EQ(front->getLoadingProgress(), percent);
        // One frame: its loading step and process ran once, and it was presented.
        EXPECT_EQ(states.size(), 2u);
        EXPECT_EQ(callCount("Present"), 1);
    }
}

// A planet as small as the interface allows.
class BareScene : public grv::IGameScene {
public:
    void load() override {}
    void update() override {}
};

TEST(GameScene, PointerDefaultsAreSilentAndNothingIsBusy) {
    testsupport::LogCapture capture;
    BareScene scene;
    scene.onPointerMove(1, 2);
    scene.onPointerUp(1, 2, 1);
    scene.onPointerDown(1, 2, 1);
    scene.onActivate();
    scene.resetView();
    scene.onEnter();
    scene.onKeyReleased(27, 0, 0);
    scene.onKeyPressed(27, 0, 0);
    scene.onCommand(1, 2);
    EXPECT_FALSE(scene.isBusy());
    EXPECT_TRUE(scene.isEnabled());
    EXPECT_EQ(capture.text(), "");
}

TEST(GameScene, DeactivatingAndEndingTakeTheScenesDeviceCallbacksAway) {
    ruvo::DeviceManager device;
    const std::size_t before = device.getCallbacks().size();
    {
        BareScene scene;
        scene.attach(&device);
        scene.registerPointerEvents(&scene);
        EXPECT_EQ(device.getCallbacks().size(), before + 3);
        scene.onDeactivate();
        EXPECT_EQ(device.getCallbacks().size(), before);
        scene.registerPointerEvents(&scene);
        EXPECT_EQ(device.getCallbacks().size(), before + 3);
    }
    EXPECT_EQ(device.getCallbacks().size(), before);
}

} // namespace
