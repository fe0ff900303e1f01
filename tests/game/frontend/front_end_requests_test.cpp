// The front end's requests: what each one carried out does, which request wins in a frame, when
// the profile is saved, the menu commands and the controller interfaces, and the first-time
// hints of the two helps.
#include "game/support/front_end_harness.h"

#include "core/timer.h"
#include "gui/control.h"
#include "profile/profile_manager.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using ruvo::Timer;

// Starts a test in the main menu with the theme looked up and the recorded sound calls emptied. A
// test typically queues a request, runs frame() and then compares state, window, log and the
// number of saves with what it had before.
class FrontEndRequests : public scenetest::FrontEndHarness {
protected:
    void SetUp() override {
        FrontEndHarness::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(reachMainMenu());
        theme = front->getSounds().getSound("menu_theme1");
        ASSERT_NE(theme, nullptr);
        sound().take();
    }

    // Whether the game-time channel was restarted at this frame's time.
    bool gameTimeRestartedNow() {
        // Both parts count: a paused channel may keep an old stamp, and one left running from an
        // earlier frame is active with an older stamp.
        const ruvo::TimerChannel& channel = Timer::getInstance().channels[Timer::GAME_TIME];
        return channel.active && channel.stamp == Timer::getInstance().now();
    }
    int saves() { return profile().getSaveCalls(); }

    // Comes from the front end's sounds; the tests that build another front end with
    // makeFrontEnd() do not use it afterwards.
    ruvo::Sound* theme = nullptr;
};

TEST_F(FrontEndRequests, EachRequestAsItIsCarriedOut) {
    struct Case {
        std::int32_t request;
        std::int32_t state; // -1: unchanged
        const char* window; // shown after the frame; null: unchanged
        bool gameTime;      // restarted
        bool theme;         // started
        bool fade;          // the loading fade starts now
        std::vector<std::string> lines;
    };
    // Requests 16, 17, 18 and 20 lead to states 2, 3, 7 and 4 behind the loading window, start the
    // fade and leave the theme silent; request 0 shows the same window but starts the theme and no
    // fade.
    const Case cases[] = {
        {0, 1, "loading_window", false, true, false, {}},
        {2, 8, "main_menu", false, true, false, {}},
        {3, 9, "planet_menu", true, true, false, {"planet enter", "planet_menu show"}},
        {15, 10, "options", true, true, false, {"options show"}},
        {16, 2, "loading_window", false, false, true, {}},
        {17, 3, "loading_window", false, false, true, {}},
        {18, 7, "loading_window", false, false, true, {}},
        {20, 4, "loading_window", false, false, true, {}},
        {22, 11, "help-animals", true, true, false, {"help-animals show 1", "help-animals show"}},
        {23, 12, "help-achieve", true, true, false, {"help-achieve show 1", "help-achieve show"}},
        // Nothing, and a save all the same.
        {1, -1, nullptr, false, false, false, {}},
        {43, -1, nullptr, false, false, false, {}},
        {-1, -1, nullptr, false, false, false, {}},
        {14, -1, nullptr, false, false, false, {}},
    };
    profile().setHintsOff(true); // the hints have a test of their own
    Timer& timer = Timer::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE("request " + std::to_string(c.request));
        // From the main menu each time, the game time stopped and the theme silent.
        front->enter(grv::FRONTEND_STATE_MAIN_MENU);
        showWindow("main_menu");
        timer.pause(Timer::GAME_TIME);
        // A playing theme is not started again, so it has to be silent for the row to show whether
        // the request starts it.
        theme->stop();
        // Kept because the fade start holds its value from an earlier row: after request 20 the
        // next row must still find that older time.
        const std::uint64_t fadeBefore = front->getLoadingFadeStart();
        log.clear();
        sound().take();
        const int savesBefore = saves();

        front->setRequest(c.request);
        frame();

        EXPECT_EQ(front->getScreenState(), c.state < 0 ? 8 : c.state);
        EXPECT_EQ(activeWindow(), c.window ? c.window : "main_menu");
        EXPECT_EQ(gameTimeRestartedNow(), c.gameTime);
        EXPECT_EQ(timer.channels[Timer::GAME_TIME].active, c.gameTime);
        EXPECT_EQ(sound().take().size(), c.theme ? 1u : 0u);
        EXPECT_EQ(theme->isPlaying(), c.theme);
        EXPECT_EQ(front->getLoadingFadeStart() == timer.now(), c.fade);
        if (!c.fade) {
            EXPECT_EQ(front->getLoadingFadeStart(), fadeBefore);
        }
        // Request 14 is the one row without a save; 1, 43 and -1 change nothing else and are saved
        // all the same.
        EXPECT_EQ(saves() - savesBefore, c.request == 14 ? 0 : 1);
        std::vector<std::string> lines;
        // Window events, hides and the planet's step in the frame are left out, so that the table
        // holds only what the request itself calls for.
        for (const std::string& line : log.lines)
            if (line.find("event") == std::string::npos && line.find("hide") == std::string::npos &&
                line.find("update") == std::string::npos)
                lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(front->getPendingRequest(), grv::FRONTEND_REQUEST_NONE);
    }
}

TEST_F(FrontEndRequests, TheThemeIsNotStartedAgainWhilePlaying) {
    front->setRequest(grv::FRONTEND_REQUEST_OPTIONS);
    frame();
    ASSERT_TRUE(theme->isPlaying());
    // The options request has just started the theme; emptying the calls here leaves only what the
    // main menu request adds.
    sound().take();
    front->setRequest(grv::FRONTEND_REQUEST_MAIN_MENU);
    frame();
    EXPECT_TRUE(sound().take().empty());
}

// There is one slot, not a queue: the second call overwrites the first, so the options are not
// shown and the frame saves once.
TEST_F(FrontEndRequests, ALaterRequestReplacesOneNotYetCarriedOut) {
    const int before = saves();
    front->setRequest(grv::FRONTEND_REQUEST_OPTIONS);
    front->setRequest(grv::FRONTEND_REQUEST_PLANET_MENU);
    frame();
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_PLANET_MENU);
    EXPECT_EQ(activeWindow(), "planet_menu");
    EXPECT_FALSE(log.has("options show"));
    EXPECT_EQ(saves() - before, 1);
}

TEST_F(FrontEndRequests, RequestsAreDroppedWhileTheCloudsCloseAndKeptWhileTheyOpen) {
    front->enter(grv::FRONTEND_STATE_CLOUDS_CLOSING);
    front->setRequest(grv::FRONTEND_REQUEST_PLANET_MENU);
    EXPECT_EQ(front->getPendingRequest(), grv::FRONTEND_REQUEST_NONE);
    front->setRequest(grv::FRONTEND_REQUEST_CREDITS);
    // A dropped request leaves no trace: in other states the credits request sets this flag the
    // moment it is queued.
    EXPECT_FALSE(front->isReturnToOptions());
    front->enter(grv::FRONTEND_STATE_CLOUDS_OPENING);
    front->setRequest(grv::FRONTEND_REQUEST_PLANET_MENU);
    EXPECT_EQ(front->getPendingRequest(), grv::FRONTEND_REQUEST_PLANET_MENU);
}

TEST_F(FrontEndRequests, TheCreditsRequestSendsTheNextMainMenuOnToTheOptions) {
    front->setRequest(grv::FRONTEND_REQUEST_CREDITS);
    EXPECT_TRUE(front->isReturnToOptions());
    front->setRequest(grv::FRONTEND_REQUEST_MAIN_MENU); // replaces 42, keeps the flag
    frame();
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_MAIN_MENU);
    // The state is the main menu's but the window is the options'; this use clears the flag, so
    // the next main menu request shows the menu itself.
    EXPECT_EQ(activeWindow(), "options");
    EXPECT_FALSE(front->isReturnToOptions());
    front->setRequest(grv::FRONTEND_REQUEST_MAIN_MENU);
    frame();
    EXPECT_EQ(activeWindow(), "main_menu");
}

TEST_F(FrontEndRequests, ABrokenProfileIsToldOnceByTheMainMenu) {
    ASSERT_TRUE(profile().createProfile(u"Farmer"));
    const std::string path = profile().getCurrentProfile()->path;
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << "broken"; }
    // The stream above closes at the end of its block, so the broken text is written before the
    // load reads the file.
    EXPECT_FALSE(profile().loadProfile());
    front->setRequest(grv::FRONTEND_REQUEST_MAIN_MENU);
    frame();
    EXPECT_TRUE(log.has("main_menu confirmation 8"));
    log.clear();
    front->setRequest(grv::FRONTEND_REQUEST_MAIN_MENU);
    frame();
    EXPECT_FALSE(log.has("main_menu confirmation 8"));
}

// Running three frames shows that a save belongs to the change and not to the frames after it. The
// counts run +0, +1, +2, +3; separate saves for the last two changes would give +4.
TEST_F(FrontEndRequests, TheProfileIsSavedOncePerRequestAndPerFullScreenChange) {
    const int before = saves();
    frames(3);
    EXPECT_EQ(saves(), before);
    front->setRequest(grv::FRONTEND_REQUEST_OPTIONS);
    frames(3);
    EXPECT_EQ(saves(), before + 1);
    ASSERT_TRUE(owner().setFullscreen(true));
    frames(3);
    EXPECT_EQ(saves(), before + 2);
    ASSERT_TRUE(owner().setFullscreen(false));
    front->setRequest(grv::FRONTEND_REQUEST_MAIN_MENU);
    frame(); // one pass with both: one save
    EXPECT_EQ(saves(), before + 3);
}

TEST_F(FrontEndRequests, ARequestThatLoadsSavesInItsNestedFrameOnly) {
    // As a scene's load does: the loading request first, then frames with its progress.
    factory->planet->onEnterAction = [this] {
        // Queued while the planet menu request is still being carried out, so the first nested
        // frame finds it in the slot. Each setLoadingProgress() renders a whole frame inside the
        // outer one.
        front->setRequest(grv::FRONTEND_REQUEST_LOADING);
        front->setLoadingProgress(50);
        front->setLoadingProgress(60);
    };
    // A frame adds two entries, its loading step and its process. The expected 8, 8 1, 1 1, 9
    // reads: outer step, nested frame that turns 8 into 1, nested frame in 1, outer process once
    // the planet menu's state 9 is set.
    states.clear();
    const int before = saves();
    front->setRequest(grv::FRONTEND_REQUEST_PLANET_MENU);
    frame();
    EXPECT_EQ(saves(), before + 1);
    // The outer loading step, two nested frames (the first carries out request 0), the outer
    // process.
    EXPECT_EQ(states, (std::vector<std::int32_t>{8, 8, 1, 1, 1, 9}));
    EXPECT_EQ(front->getLoadingProgress(), 60);
}

TEST_F(FrontEndRequests, TheSplashHandsOverThroughRequest18InANestedFrame) {
    makeFrontEnd();
    front->getLogos().clear();
    states.clear();
    const int before = saves();
    frames(26); // the grey ramp
    EXPECT_EQ(saves(), before);
    frame();
    EXPECT_EQ(saves(), before + 1);
    // The frame's loading step and the nested frame, which carries out 18; the outer process.
    EXPECT_EQ(std::vector<std::int32_t>(states.end() - 4, states.end()),
              (std::vector<std::int32_t>{0, 1, 7, 7}));
    EXPECT_EQ(front->getLoadingProgress(), 0);
    // The window may still be pending or already active; joining the names passes in both cases
    // and fails if neither or both hold it.
    EXPECT_EQ(pendingWindow() + activeWindow(), "loading_window");
}

TEST_F(FrontEndRequests, MenuCommandsBecomeRequests) {
    struct Case {
        std::int32_t command;
        std::int32_t request;
    };
    // Commands not in the table leave the pending request as it was (1 here).
    const Case cases[] = {
        {0, 9},   {1, 11},  {2, 12},  {3, 10},  {10, 5},  {11, 7},  {12, 8}, {13, 6},
        {16, 21}, {30, 13}, {31, 24}, {40, 33}, {48, 41}, {49, 42}, {-1, 1}, {4, 1},
        {9, 1},   {14, 1},  {15, 1},  {17, 1},  {29, 1},  {50, 1},
    };
    for (const Case& c : cases) {
        // Set back to 1 before each command, so the rows that expect 1 show the slot left alone.
        // Command 49 gives 42, the credits request.
        front->setRequest(1);
        front->onMenuCommand(c.command, 77);
        EXPECT_EQ(front->getPendingRequest(), c.request) << "command " << c.command;
    }
}

TEST_F(FrontEndRequests, TheControllersQueueTheMenusTheyReturnTo) {
    front->closeOptions();
    EXPECT_EQ(front->getPendingRequest(), grv::FRONTEND_REQUEST_MAIN_MENU);
    front->setRequest(1);
    front->acceptOptions();
    EXPECT_EQ(front->getPendingRequest(), grv::FRONTEND_REQUEST_MAIN_MENU);
    front->setRequest(1);
    front->returnToMainMenu();
    EXPECT_EQ(front->getPendingRequest(), grv::FRONTEND_REQUEST_MAIN_MENU);
    for (bool animals : {true, false}) {
        front->setRequest(1);
        // Another window is shown first, so the pending planet_menu below is known to come from
        // closing the help, which asks for the window at once besides queuing the request.
        showWindow("main_menu");
        if (animals)
            front->closeHelpAnimals();
        else
            front->closeHelpAchieve();
        EXPECT_EQ(front->getPendingRequest(), grv::FRONTEND_REQUEST_PLANET_MENU);
        EXPECT_EQ(pendingWindow(), "planet_menu");
    }
    // The options window's own children, by name.
    EXPECT_EQ(front->findOptionsControl("options-button"), findInWindows("options-button"));
    // Two nulls would also pass the comparison above, so this line makes sure that the button was
    // found.
    EXPECT_NE(front->findOptionsControl("options-button"), nullptr);
    // The search stays inside the options window: a button of the main menu is not found.
    EXPECT_EQ(front->findOptionsControl("main_menu-button"), nullptr);
    EXPECT_EQ(front->findOptionsControl(nullptr), nullptr);
}

TEST_F(FrontEndRequests, TheHelpsShowTheirFirstTimeHintUnlessOffOrSeen) {
    struct Help {
        std::int32_t request;
        std::int32_t flag;
        const char* text;
    };
    const Help helps[] = {{grv::FRONTEND_REQUEST_HELP_ANIMALS, 3, "$description_25"},
                          {grv::FRONTEND_REQUEST_HELP_ACHIEVE, 4, "$description_22"}};
    for (const Help& help : helps) {
        for (const char* when : {"off", "seen", "unseen"}) {
            SCOPED_TRACE(std::string(help.text) + " " + when);
            makeFrontEnd();
            ASSERT_NO_FATAL_FAILURE(reachMainMenu());
            // The name differs in all six runs, for example "Farmer 3off", so no run meets a
            // profile made by an earlier one. Copying char by char into UTF-16 is enough because
            // the text is plain ASCII.
            const std::string name = "Farmer " + std::to_string(help.flag) + when;
            ASSERT_TRUE(profile().createProfile(std::u16string(name.begin(), name.end())));
            profile().setHintsOff(std::string(when) == "off");
            if (std::string(when) == "seen")
                profile().markHelpShown(help.flag);
            front->setRequest(help.request);
            frame();
            const std::vector<std::string> dialog = log.with("dialog");
            if (std::string(when) != "unseen") {
                EXPECT_EQ(dialog, std::vector<std::string>{});
                EXPECT_FALSE(front->isDialogShown());
                continue;
            }
            // Shown, locked and marked seen in that pass; drawn over the help from then on.
            EXPECT_EQ(dialog, (std::vector<std::string>{
                                  "dialog text " + std::string(help.text) + " 1", "dialog show 1",
                                  "dialog locked 1", "dialog render"}));
            // The mark is set when the hint is shown, not when it is closed; the dialog is still
            // open here.
            EXPECT_TRUE(profile().isHelpNotificationDone(help.flag));
            EXPECT_TRUE(front->isDialogShown());
            // The other help's flag is its own.
            EXPECT_FALSE(profile().isHelpNotificationDone(help.flag == 3 ? 4 : 3));
        }
    }
}

TEST_F(FrontEndRequests, TheDialogStaysOverTheScreenUntilItsWindowCloses) {
    // A new profile has seen no hint, so the help request opens the dialog.
    ASSERT_TRUE(profile().createProfile(u"Farmer"));
    front->setRequest(grv::FRONTEND_REQUEST_HELP_ANIMALS);
    frame();
    ASSERT_TRUE(front->isDialogShown());
    log.clear();
    frame();
    EXPECT_EQ(log.with("dialog"), std::vector<std::string>{"dialog render"});
    // This only starts the closing; the front end counts the dialog as shown, and goes on drawing
    // it, until the window is closed.
    factory->dialog->showDialog(false);
    log.clear();
    // The window closes in its 1.3 s animation, rendered every frame, the one that finds it
    // closed included; then no more.
    const int closing = runUntil([&] { return !front->isDialogShown(); }, 100);
    EXPECT_GT(closing, 60);
    EXPECT_EQ(log.with("dialog render").size(), std::size_t(closing));
    log.clear();
    frames(2);
    EXPECT_EQ(log.with("dialog render"), std::vector<std::string>{});
}

} // namespace
