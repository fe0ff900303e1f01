// The farm level's status machine on the scene harness: from opening through play and results
// to leaving, the popups' statuses, the shops' closing, the pause with the spotlight, finishing
// with a medal, saving on the results, and restarting in place.
#include "scene_game_play_step_fixture.h"

#include "gui/container.h"
#include "ui/collections.h"

namespace {

using namespace steptest;

// --- The status machine ---------------------------------------------------------------------

TEST_F(SceneGamePlayStepTest, ALevelOpensOnItsGoalsAndGoesIntoPlayWithItsAmbientLoops) {
    // The sounds are banked by hand under the names the opening looks up, so the log below can
    // list exactly these and no others.
    SceneGamePlay& level = makeLevel();
    bankSound(level, "trees");
    bankSound(level, "water");
    bankSound(level, "vane");
    bankSound(level, "theme1", true);
    // The three logs are emptied so that the exact comparisons below hold just what the first
    // frame did, without what making the level and banking the sounds recorded.
    level.gameMenu->takeCalls();
    sound().take();
    events.take();

    frame(); // GAME_STATUS_TO_OPEN
    // The comparison is exact, so order counts: stopAll has to come before the loops or it would
    // silence them at once. The vane gets its volume before it starts, the theme right after.
    EXPECT_EQ(sound().take(),
              (std::vector<std::string>{"stopAll", "loop trees", "loop water", "volume vane 0.1",
                                        "loop vane", "loop theme1", "volume theme1 0.6"}));
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_GOALS_SCREEN);
    // The opening step stamps the drop clock with the level clock's time of the same frame.
    EXPECT_EQ(level.dropClockStart, levelClock().time);
    // An event is logged as its type, its index and its value, with i for an integer and s for a
    // string. The timer's type is 0, so "0 0 i:0" is index 0 with the value 0.
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_TIMER), (std::vector<std::string>{"0 0 i:0"}));

    frame();
    // hud hands over the calls made since it was last asked. That the same pair comes back after
    // the next frame means the status asks for its popup in each step, not just on entry.
    EXPECT_EQ(hud(level), (std::vector<std::string>{"showHud(false)", "showGoals(1)"}));
    frame(); // the popup stays, and showing it again changes nothing
    EXPECT_EQ(hud(level), (std::vector<std::string>{"showHud(false)", "showGoals(1)"}));
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_GOALS_SCREEN);

    // The HUD has to be driven before a button can be clicked. The status is read with no frame in
    // between, so the button's own callback moves the machine on.
    driveHud(level);
    click("goals-button-ok", false);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_COLLECTIONS_SCREEN_OPEN);
    // Emptied here so that the empty list further down covers the collections step and the step
    // after it: neither asks anything of the HUD when there is no set to offer.
    level.gameMenu->takeCalls();
    frame(); // no complete collection
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TO_BEGIN);
    // This is the moment the medal's elapsed time is later measured from. It is taken once the
    // popups are behind the player, so reading the goals costs no time.
    EXPECT_EQ(level.levelStartTime, levelClock().time);
    frame();
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TO_PLAY);
    EXPECT_EQ(hud(level), (std::vector<std::string>{}));
    // Locked by hand, so that the unlocked camera after the next frame is the work of the step
    // into play and not just the state it had all along.
    level.cameraLocked = true;
    sound().take();
    frame();
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);
    // The step into play hides results, goals, shop and pause whether or not they were open, so a
    // status that returns to play through TO_PLAY need not put these away itself.
    EXPECT_EQ(hud(level),
              (std::vector<std::string>{"updateBuyButtons()", "showHud(true)", "showResults(false)",
                                        "showGoals(0)", "showShop(0)", "showPause(false)"}));
    EXPECT_EQ(sound().take(), (std::vector<std::string>{"resumeAll"}));
    EXPECT_FALSE(level.cameraLocked);
    frames(3); // play itself asks nothing of the HUD
    EXPECT_EQ(hud(level), (std::vector<std::string>{}));
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);

    // Opening again while "trees" still plays leaves the loops alone.
    level.resetStatus();
    // resetStatus has put the machine back to its opening status. With "trees" playing, not even
    // stopAll is logged, yet the status still moves on to the goals.
    frame();
    EXPECT_EQ(sound().take(), (std::vector<std::string>{}));
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_GOALS_SCREEN);
}

TEST_F(SceneGamePlayStepTest, AStoppedSoundManagerGetsNoAmbientLoops) {
    SceneGamePlay& level = makeLevel();
    bankSound(level, "trees");
    sound().shutdown();
    // Drops whatever the shutdown itself logged. The empty list after the frame then shows that
    // the opening asks nothing of a stopped manager, and the status still advances without sound.
    sound().take();
    frame();
    EXPECT_EQ(sound().take(), (std::vector<std::string>{}));
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_GOALS_SCREEN);
}

TEST_F(SceneGamePlayStepTest, GoalsMetInPlayFinishTheLevelAndShowTheResults) {
    SceneGamePlay& level = makeLevel();
    // The index counts from 0 while the finishing event below carries 5, the level's number
    // counted from 1.
    level.levelIndex = 4;
    level.goldTime = 60000;
    level.silverTime = 120000;
    level.setStatus(grv::GAME_STATUS_PLAY);
    // Starting the level at the clock's present time keeps the elapsed time far below goldTime, so
    // the medal expected below is gold, which is 2.
    level.levelStartTime = levelClock().time;
    // Set so that finishing can be seen to end the combo stream.
    level.comboStream = true;
    // A goal of 10 met by exactly 10: reaching the amount is enough, it need not be passed.
    profile().addGoal(grv::ProfileManager::kMoneyUid, 10);
    profile().addMoney(10, grv::IGameHandler::ACTION_REWARD, 0);
    ASSERT_TRUE(profile().areGoalsMet());
    // Finishing gives medals from 0 to 2, so -1 cannot be mistaken for its result.
    profile().setLastMedal(-1);
    // Without the achievement checker's triggers the medal earns nothing.
    level.clearTriggers();
    level.gameMenu->takeCalls();
    events.take();

    frame();
    // The play step notices the met goals and finishes within the same frame. TO_FINISH then lasts
    // one step before the results come up.
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TO_FINISH);
    EXPECT_TRUE(level.levelFinished);
    EXPECT_FALSE(level.comboStream);
    EXPECT_EQ(profile().getLastMedal(), 2);
    // Type 11 is the level event and its index 2 is finishing; leaving has index 3. The value is
    // levelIndex + 1, here 4 + 1 = 5.
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_LEVEL), (std::vector<std::string>{"11 2 i:5"}));
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_LEVEL_RESULT),
              (std::vector<std::string>{"16 0 i:0"}));
    frame();
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_RESULTS_SCREEN);
    hud(level);
    events.take();
    frames(2); // the goals stay met, but only play finishes
    // Two frames give the same pair twice, as with the goals popup: the results are asked for
    // again in each step.
    EXPECT_EQ(hud(level), (std::vector<std::string>{"showHud(false)", "showResults(true)",
                                                    "showHud(false)", "showResults(true)"}));
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_LEVEL), (std::vector<std::string>{}));

    driveHud(level);
    click("results-button-ok", false);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_ACHIEVES_SCREEN);
    // achievementsAwarded is still 0, so the achievements status shows no popup and goes straight
    // to the exit in one step.
    frame(); // nothing was awarded: the level is left
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_EXIT);
    // The log was emptied after finishing, so the one event counted here is the leaving.
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_LEVEL).size(), 1u);
}

TEST_F(SceneGamePlayStepTest, TheMedalComesFromTheElapsedTimeWithASecondsGrace) {
    SceneGamePlay& level = makeLevel();
    // Each limit is stretched by 1000 milliseconds and includes its end: 60000 gives gold up to
    // 61000, and 61001 is silver. 120000 gives silver up to 121000, and 121001 earns no medal,
    // which is 0.
    level.goldTime = 60000;
    level.silverTime = 120000;
    struct Row {
        std::uint32_t elapsed;
        std::int32_t medal;
    };
    for (const Row& row :
         {Row{0, 2}, Row{61000, 2}, Row{61001, 1}, Row{121000, 1}, Row{121001, 0}}) {
        // finishLevel leaves TO_FINISH behind and does nothing outside play, so each row has to be
        // put back into play first.
        level.setStatus(grv::GAME_STATUS_PLAY);
        // The clock stands well above the largest elapsed time, so the unsigned subtraction for
        // the start time does not pass below zero.
        levelClock().time = 900000;
        level.levelStartTime = 900000 - row.elapsed;
        level.finishLevel();
        EXPECT_EQ(profile().getLastMedal(), row.medal) << row.elapsed;
        EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TO_FINISH);
    }
    // A medal time at the top of the range does not wrap round the grace.
    level.goldTime = std::numeric_limits<std::uint32_t>::max();
    level.setStatus(grv::GAME_STATUS_PLAY);
    // 500000 milliseconds elapsed. In 32 bits the largest value plus 1000 would wrap to 999, and
    // the run would then miss gold, and silver's 121000 as well.
    level.levelStartTime = levelClock().time - 500000;
    level.finishLevel();
    EXPECT_EQ(profile().getLastMedal(), 2);

    // Outside play nothing finishes.
    level.levelFinished = false;
    level.setStatus(grv::GAME_STATUS_TO_PLAY);
    events.take();
    level.finishLevel();
    EXPECT_FALSE(level.levelFinished);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TO_PLAY);
    EXPECT_EQ(events.take(), (std::vector<std::string>{}));
}

TEST_F(SceneGamePlayStepTest, TheResultsSaveEveryStepAndAnUnchangedProfileWritesNoFile) {
    // The test needs a profile with a file on disk, since it compares the file's bytes.
    ASSERT_TRUE(profile().createProfile(u"Ann"));
    const std::string path = profile().getCurrentProfile()->path;
    ASSERT_TRUE(std::filesystem::exists(path));
    SceneGamePlay& level = makeLevel();
    level.setStatus(grv::GAME_STATUS_RESULTS_SCREEN);
    level.cameraLocked = true; // a zooming camera is remembered in the profile too
    // Lets the profile and its file come to rest, so that the frames after the marking have
    // nothing new to save.
    frame();                   // the first save writes the level's state
    // The file is overwritten with marks of the same size: a save that writes shows.
    const auto size = std::filesystem::file_size(path);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << std::string(std::size_t(size), 'x');
    }
    // getSaveCalls counts the requests to save, not the writes. Three frames add 3 to it while the
    // file keeps its marks.
    const std::int32_t before = profile().getSaveCalls();
    frames(3);
    EXPECT_EQ(profile().getSaveCalls(), before + 3);
    std::ifstream in(path, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), {});
    // The file now differs from the profile and is still left alone, so the choice to write cannot
    // rest on the file's present contents. It depends on whether the profile has changed since its
    // last save.
    EXPECT_EQ(kept, std::string(std::size_t(size), 'x'));

    // The counterpart of the check above: one changed value makes the next step's save write, and
    // the marks disappear.
    profile().setLaunchCount(profile().getLaunchCount() + 1); // a change the file keeps
    frame();
    std::ifstream again(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(again)), {});
    EXPECT_NE(written, std::string(std::size_t(size), 'x'));
}

TEST_F(SceneGamePlayStepTest, TheAchievementsScreenShowsOnlyWhatWasAwarded) {
    SceneGamePlay& level = makeLevel();
    // Set by hand in place of real awards. With 0 the status would leave in its first step; with 2
    // the popup is asked for in each step until its close button is clicked.
    level.achievementsAwarded = 2;
    level.setStatus(grv::GAME_STATUS_ACHIEVES_SCREEN);
    hud(level);
    frames(2);
    EXPECT_EQ(hud(level),
              (std::vector<std::string>{"showAchievementsResult()", "showAchievementsResult()"}));
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_ACHIEVES_SCREEN);
    driveHud(level);
    click("achievements-popup-close", false);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_EXIT);
}

TEST_F(SceneGamePlayStepTest, ACompleteCollectionOffersItsSlotsBeforePlay) {
    SceneGamePlay& level = makeLevel();
    // A fatal assertion inside a helper returns from the helper alone. The wrapper makes the test
    // itself stop if the set could not be completed.
    ASSERT_NO_FATAL_FAILURE(completeCollection(3));
    level.setStatus(grv::GAME_STATUS_COLLECTIONS_SCREEN_OPEN);
    hud(level);
    frame();
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_COLLECTIONS_SCREEN);
    // With a complete set the opening status goes to the standing collections screen and asks for
    // the slots in the same step, instead of passing on to TO_BEGIN.
    EXPECT_EQ(hud(level), (std::vector<std::string>{"showCollectionsSlots(true, false)"}));
    grv::Collections& slots = *level.gameMenu->collections;
    EXPECT_EQ(slots.getMode(), grv::COLLECTIONS_SLOTS);
    // The player puts the set into the first slot through the screen; while it is open the
    // choice waits.
    auto clickOn = [&](const char* window, const char* name) {
        // Looks the control up by window and name and hands its click straight to the screen, then
        // runs a frame to see that the machine still waits. A control that is not found ends this
        // call alone, not the test.
        ruvo::GUI::Control* control = slots.findControl(window, name);
        ASSERT_NE(control, nullptr) << name;
        slots.onEvent(control, ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
        frame();
        EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_COLLECTIONS_SCREEN) << name;
    };
    // The slot is chosen first, then the set for it. The list's buttons count from 0 and the sets
    // from 1, so button_trade_2 puts set 3 into the slot.
    clickOn("collections-slots", "collections-slots-slot1");
    clickOn("collections-list", "button_trade_2");
    EXPECT_EQ(slots.getSlotSet(1), 3);
    // The closing click does not go through clickOn, which runs a frame and expects the screen to
    // be still open afterwards.
    ruvo::GUI::Control* ok = slots.findControl("collections-slots", "collections-slots-ok");
    ASSERT_NE(ok, nullptr);
    slots.onEvent(ok, ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    EXPECT_EQ(slots.getMode(), grv::COLLECTIONS_CLOSED);
    // The click itself applies the choice to the profile, before the machine takes another step.
    // Effects count from 0, so slot 1 is effect 0.
    EXPECT_EQ(profile().getActiveEffect(0), 3);
    EXPECT_FALSE(profile().isCollectionComplete(3)) << "one of each item used up";
    // The machine learns of the closing by the screen's mode in its next step, passes through one
    // applying step and joins the path of a level without a set at TO_BEGIN.
    frame();
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_COLLECTIONS_SCREEN_APPLY);
    frame();
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TO_BEGIN);
    frames(2);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);
}

TEST_F(SceneGamePlayStepTest, EachPopupStatusShowsItsPopupEveryStep) {
    struct Row {
        grv::GameStatus status;
        std::vector<std::string> calls; // of one step
        grv::GameStatus after;
        bool locked; // the camera held behind the popup
    };
    // A row whose after equals its status stands there and shows its popup in each step. The TO_
    // statuses and GOALS_SCREEN_CONTINUE show theirs once and pass on to a standing status.
    // HELP_ANIMALS and IN_RESTART ask nothing of the HUD.
    const std::vector<Row> rows = {
        {grv::GAME_STATUS_OPTIONS, {"showOptions(true)"}, grv::GAME_STATUS_OPTIONS, true},
        {grv::GAME_STATUS_TO_HELP_ANIMALS,
         {"showHelpAnimals(true)"},
         grv::GAME_STATUS_HELP_ANIMALS,
         true},
        {grv::GAME_STATUS_TO_HELP_ACHIEVE,
         {"showHelpAchieve(true)"},
         grv::GAME_STATUS_HELP_ACHIEVE,
         true},
        {grv::GAME_STATUS_HELP, {"showHelp(true)"}, grv::GAME_STATUS_HELP, true},
        {grv::GAME_STATUS_GOALS_SCREEN_CONTINUE,
         {"showHud(false)", "showGoals(2)"},
         grv::GAME_STATUS_GOALS_PAUSE,
         false},
        {grv::GAME_STATUS_SHOP_STORAGE,
         {"showHud(false)", "showShop(3)"},
         grv::GAME_STATUS_SHOP_STORAGE,
         false},
        {grv::GAME_STATUS_SHOP_SELL,
         {"showHud(false)", "showShop(1)"},
         grv::GAME_STATUS_SHOP_SELL,
         false},
        {grv::GAME_STATUS_SHOP_BUY,
         {"showHud(false)", "showShop(2)"},
         grv::GAME_STATUS_SHOP_BUY,
         false},
        {grv::GAME_STATUS_CONFIRM_GOALS_EXIT,
         {"showGoalsExitConfirmation(true)"},
         grv::GAME_STATUS_CONFIRM_GOALS_EXIT,
         false},
        {grv::GAME_STATUS_CONFIRM_EXIT,
         {"showExitConfirmation(true)"},
         grv::GAME_STATUS_CONFIRM_EXIT,
         false},
        {grv::GAME_STATUS_CONFIRM_RESTART,
         {"showRestartConfirmation(true)"},
         grv::GAME_STATUS_CONFIRM_RESTART,
         false},
        {grv::GAME_STATUS_CONFIRM_TUTORIAL_RESTART,
         {"showTutorialRestartConfirmation(true)"},
         grv::GAME_STATUS_CONFIRM_TUTORIAL_RESTART,
         false},
        {grv::GAME_STATUS_HELP_ANIMALS, {}, grv::GAME_STATUS_HELP_ANIMALS, false},
        {grv::GAME_STATUS_IN_RESTART, {}, grv::GAME_STATUS_IN_RESTART, false},
    };
    SceneGamePlay& level = makeLevel();
    for (const Row& row : rows) {
        // Each row starts from a fresh stack with the camera free, so the lock read below can come
        // just from this row's own step.
        level.resetStatus();
        level.setStatus(row.status);
        level.cameraLocked = false;
        level.cameraLockState = 0;
        // Drops the calls of the row before and of the status change, leaving those of one step.
        hud(level);
        frame();
        EXPECT_EQ(hud(level), row.calls) << row.status;
        EXPECT_EQ(level.getStatus(), row.after) << row.status;
        EXPECT_EQ(level.cameraLocked, row.locked) << row.status;
        // The lock state 1 marks a lock taken by the level. A row that does not lock the camera
        // leaves the state at 0 as well.
        EXPECT_EQ(level.cameraLockState, row.locked ? 1 : 0) << row.status;
    }
}

TEST_F(SceneGamePlayStepTest, ClosingAShopReturnsToPlayWithItsEvents) {
    SceneGamePlay& level = makeLevel();
    struct Row {
        grv::GameStatus status;
        bool dealDone;
        std::vector<std::string> events;
    };
    // Selling closes with index 2 and buying with 3. A deal adds a second event two higher, 4 or
    // 5, which comes after the closing.
    for (const Row& row : {Row{grv::GAME_STATUS_SHOP_SELL_CLOSE, false, {"8 2 i:0"}},
                           Row{grv::GAME_STATUS_SHOP_SELL_CLOSE, true, {"8 2 i:0", "8 4 i:0"}},
                           Row{grv::GAME_STATUS_SHOP_BUY_CLOSE, false, {"8 3 i:0"}},
                           Row{grv::GAME_STATUS_SHOP_BUY_CLOSE, true, {"8 3 i:0", "8 5 i:0"}}}) {
        level.setStatus(row.status);
        level.dealDone = row.dealDone;
        events.take();
        frame();
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_TRANSPORT), row.events) << row.status;
        // The flag is used up by the closing, so a later visit without a deal does not send the
        // second event again.
        EXPECT_FALSE(level.dealDone);
        // The way back leads through TO_PLAY rather than straight into play, since that step is
        // the one that hides the shop and brings the HUD back.
        EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TO_PLAY);
    }
}

TEST_F(SceneGamePlayStepTest, LeavingStopsTheLevelsSoundsAndSetsTheExitStatus) {
    SceneGamePlay& level = makeLevel();
    bankSound(level, "click");
    // One sound is playing and the others are silent. The stops are expected for both kinds.
    level.sounds.getSound("click")->play();
    level.setStatus(grv::GAME_STATUS_TO_EXIT);
    sound().take();
    events.take();
    frame();
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_EXIT);
    // Every sound of the bank, in name order, the loaded ones and the test's "click".
    std::vector<std::string> stops;
    // The expected list is built from the bank itself, so it follows whatever sounds the level has
    // loaded.
    for (const auto& [name, banked] : level.sounds.sounds)
        stops.push_back("stop " +
                        static_cast<const scenetest::RecordingSound*>(banked)->soundName());
    // Without these two checks an empty bank would match an empty log and the comparison would
    // prove nothing.
    EXPECT_GT(stops.size(), 1u);
    EXPECT_NE(std::find(stops.begin(), stops.end(), "stop click"), stops.end());
    EXPECT_EQ(sound().take(), stops);
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_LEVEL).size(), 1u);
}

TEST_F(SceneGamePlayStepTest, APauseParksTheSpotlightAndItsEndBringsItBack) {
    SceneGamePlay& level = makeLevel();
    level.setStatus(grv::GAME_STATUS_PLAY);
    level.startSpotlight(400.0f, 300.0f, 120.0f, 2500);
    // The spotlight is under way when the pause comes, and a shop is opened on the menu so that
    // there is a popup for the end of the pause to bring back.
    frames(3);
    level.gameMenu->showShop(2);
    level.tutorialShopCounter = 3;
    hud(level);
    sound().take();

    level.setStatus(grv::GAME_STATUS_TO_PAUSE);
    // This step enters the pause and clears the shop counter; the calls for the popup and the
    // music come with the next one. The stack holds two entries, the pause above the play it will
    // return to.
    frame();
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_PAUSE);
    EXPECT_EQ(level.getStatusStack().size(), 2u);
    EXPECT_EQ(level.tutorialShopCounter, 0);
    // Read between the step that enters the pause and the first step inside it, because the parked
    // spotlight has to keep the radius and centre of this moment.
    const float radius = level.spotRadius;
    const ruvo::Vector2f centre = level.spotCentre;
    frame();
    EXPECT_EQ(hud(level), (std::vector<std::string>{"showPause(true)"}));
    EXPECT_EQ(sound().take(), (std::vector<std::string>{"pauseMusic"}));
    EXPECT_TRUE(level.cameraLocked);
    // Faded out (the fade has begun) where it stood.
    EXPECT_TRUE(level.spotParked);
    EXPECT_GE(level.spotState, 6);
    EXPECT_EQ(level.spotDuration, 1000);
    EXPECT_FLOAT_EQ(level.spotRadius, radius);
    EXPECT_FLOAT_EQ(level.spotCentre.x, centre.x);
    EXPECT_FLOAT_EQ(level.spotCentre.y, centre.y);
    // A marker value: parking writes 1000 here, so if it ran again in a later pause step the 4321
    // would be lost.
    level.spotDuration = 4321;
    frame(); // parked once only
    EXPECT_EQ(level.spotDuration, 4321);
    // The parking's own value goes back, so the marker does not reach the resumed spotlight.
    level.spotDuration = 1000;

    level.setStatus(grv::GAME_STATUS_UNPAUSE);
    hud(level);
    sound().take();
    frame();
    // One step takes the pause off the stack and uncovers the play below it, so the level does not
    // pass through TO_PLAY, which would have hidden the shop.
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);
    EXPECT_EQ(level.getStatusStack().size(), 1u);
    EXPECT_EQ(hud(level), (std::vector<std::string>{"showPause(false)", "showShop(2)"}));
    EXPECT_EQ(sound().take(), (std::vector<std::string>{"resumeMusic"}));
    EXPECT_FALSE(level.cameraLocked);
    // Started again towards its target with the radius it had; the spotlight's own step has
    // begun closing in.
    EXPECT_FALSE(level.spotParked);
    EXPECT_EQ(level.spotState, 2);
    EXPECT_FLOAT_EQ(level.spotTarget.x, 400.0f);
    EXPECT_FLOAT_EQ(level.spotTarget.y, 300.0f);
    EXPECT_FLOAT_EQ(level.spotTargetRadius, radius);
    EXPECT_EQ(level.spotDuration, 1000);
}

TEST_F(SceneGamePlayStepTest, TheLevelTwoTutorialPicksTheMilkInTheSellShopFiveTimes) {
    SceneGamePlay& level = makeLevel();
    profile().setTutorialOff(false); // else the machine's first frame ends the tutorial
    // The index counts from 0, so 1 is the second level.
    level.levelIndex = 1;
    level.active = true;
    level.step = 23; // waiting for the basket: the machine stands still
    level.setStatus(grv::GAME_STATUS_SHOP_SELL);
    // Seven steps against a limit of five: the counter goes up while the shop is open and then
    // stays at 5.
    frames(7);
    EXPECT_EQ(level.tutorialShopCounter, 5);
    level.tutorialShopCounter = 0;
    // In another tutorial step the same open shop leaves the counter at 0, so the picking belongs
    // to the step and not to the shop alone.
    level.step = 26;
    frame();
    EXPECT_EQ(level.tutorialShopCounter, 0);
}

// --- Restarting in place --------------------------------------------------------------------

TEST_F(SceneGamePlayStepTest, ARestartStartsTheLevelAfreshInTheSameObject) {
    // The two statuses differ just in who sets them; each has to give the same fresh level.
    for (const grv::GameStatus restart : {grv::GAME_STATUS_TO_RESTART, grv::GAME_STATUS_RESTART}) {
        // This reference is used before and after the restart. It stays good because the level is
        // emptied and loaded again rather than deleted and made anew.
        auto& level = makeScene<DroppingLevel>(2);
        events.watch(level);
        level.load();
        ASSERT_EQ(level.timedDrops.size(), 1u);
        ASSERT_EQ(ruvo::ContentManager::getInstance().getCurrentScope(), "SceneGamePlay");
        frame(); // open

        // A level well on its way.
        grv::Item& item = level.addItemToField(grv::Item::create(301));
        farewells.emplace_back(gone, "item");
        item.addRelatedObject(&farewells.back());
        // The mole is held apart until its watcher is attached, and then moved into the level.
        auto mole = std::make_unique<grv::Mole>(1);
        farewells.emplace_back(gone, "mole");
        mole->addRelatedObject(&farewells.back());
        level.critters.push_back(std::move(mole));
        level.creatures.push_back(std::make_unique<grv::Creature>(grv::CREATURE_COW));
        level.registerBuilding(std::make_unique<grv::Building>(101, 1, 11));
        level.addTrigger("waiting", grv::TRIGGER_EVENT_COUNT, grv::TRIGGER_OP_ALWAYS, 1,
                         ruvo::Variable(std::int32_t(1)));
        bankSound(level, "trees");
        level.sounds.getSound("trees")->playLooped();
        // The values from here on are put off what construction gives, such as bearChance at 1.0
        // against 0.1 and tripState at {0, 1} against {3, 3}. One that the restart does not reset
        // fails its check below.
        level.globalEvents["BONUS_CERBER"] = 0.5f;
        level.comboValue = level.comboShown = 40.0f;
        level.comboReward = 20.0f;
        level.comboTime = 5.0f;
        level.moleChance = 0.9f;
        level.bearChance = 1.0f;
        level.molesLeft = {1, 2, 3};
        level.molesSpawned = level.bearsOnField = level.bearsTotal = 4;
        level.bearsEnabled = level.molesEnabled = false;
        level.goldTime = level.silverTime = 90000;
        level.levelFinished = true;
        level.achievementsAwarded = 2;
        level.hammerState = 2;
        level.boostTime = 12.0f;
        level.rescueArmed = true;
        level.dealDone = true;
        level.tripState = {0, 1};
        level.levelIndex = 6;
        level.active = true;
        level.setLock(5, 1);
        level.spotState = 5;
        level.cameraLocked = true;
        level.wellNoticeShown = true;
        level.lastWellNoticeTime = 1234;
        level.timedDrops[0].done = true;
        // The salutes the loading made: the sound manager's, kept for every reload.
        for (std::size_t i = level.fireworkSounds.size(); i < SceneGamePlay::kSaluteSounds; ++i)
            level.fireworkSounds.push_back(sound().makeSound("salute", 0, nullptr, 0));
        const std::vector<ruvo::Sound*> salutes = level.fireworkSounds;
        level.setStatus(grv::GAME_STATUS_PLAY);
        frame();
        // The restart status is set after a frame of play, so the level restarts out of a running
        // game.
        level.setStatus(restart);
        frontEnd.requests.clear();
        events.take();
        sound().take();
        const int loads = level.loads;

        frame();
        // The restart takes a whole frame. The opening's timer event must not come yet, since the
        // level opens in the frame after.
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_TIMER), (std::vector<std::string>{})) << restart;
        EXPECT_EQ(frontEnd.requests, (std::vector<std::int32_t>{0, 20}));
        EXPECT_EQ(level.loads, loads + 1);
        // The whole stack is replaced by the opening status; no play entry is left beneath it.
        EXPECT_EQ(level.getStatusStack(), (std::deque<grv::GameStatus>{grv::GAME_STATUS_TO_OPEN}));
        EXPECT_EQ(ruvo::ContentManager::getInstance().getCurrentScope(), "SceneGamePlay");
        EXPECT_EQ(profile().getListener(), static_cast<grv::IGameHandler*>(&level));
        // Entities, triggers, sounds.
        EXPECT_EQ(gone, (std::vector<std::string>{"item", "mole"}));
        gone.clear();
        EXPECT_TRUE(level.items.empty() && level.creatures.empty() && level.buildings.empty() &&
                    level.critters.empty());
        EXPECT_EQ(level.findTrigger("waiting"), nullptr);
        // The bank holds the reload's sounds, not the test's.
        ASSERT_NE(level.sounds.getSound("trees"), nullptr);
        // The test's sound carries the plain name "trees" and the loaded one its path, so the name
        // tells which of the two the bank holds.
        EXPECT_EQ(static_cast<const scenetest::RecordingSound*>(level.sounds.getSound("trees"))
                      ->soundName(),
                  "store/sounds/amb_trees.wav");
        // The test's own sound is still known to the manager after the bank let go of it, so it
        // can be asked whether its loop was stopped.
        EXPECT_FALSE(sound().find("trees")->isPlaying());
        // Counters and values as construction gives them.
        EXPECT_EQ(level.nextPickId, grv::kPickFirstFree);
        EXPECT_TRUE(level.globalEvents.empty());
        EXPECT_EQ(level.comboValue, 0.0f);
        EXPECT_EQ(level.comboShown, 0.0f);
        EXPECT_EQ(level.comboReward, 0.0f);
        EXPECT_EQ(level.comboTime, 0.0f);
        EXPECT_FLOAT_EQ(level.moleChance, 0.3f);
        EXPECT_FLOAT_EQ(level.bearChance, 0.1f);
        EXPECT_EQ(level.molesLeft, (std::array<std::int32_t, 3>{}));
        EXPECT_EQ(level.molesSpawned + level.bearsOnField + level.bearsTotal, 0);
        EXPECT_TRUE(level.bearsEnabled && level.molesEnabled);
        // Not zero but the clock's present time, as on construction, so time from before the
        // restart does not count towards the next bear.
        EXPECT_EQ(level.lastBearTime, levelClock().time);
        EXPECT_EQ(level.goldTime + level.silverTime, 0u);
        EXPECT_FALSE(level.levelFinished);
        EXPECT_EQ(level.achievementsAwarded, 0);
        EXPECT_EQ(level.hammerState, 0);
        EXPECT_EQ(level.boostTime, 0.0f);
        EXPECT_FALSE(level.rescueArmed || level.dealDone || level.active);
        EXPECT_EQ(level.tripState, (std::array<std::int32_t, 2>{3, 3}));
        EXPECT_EQ(level.levelIndex, profile().getCurrentLevelIndex()); // the reload's
        EXPECT_EQ(level.getLock(5), 0);
        EXPECT_EQ(level.spotState, 0);
        EXPECT_FALSE(level.wellNoticeShown) << "the first empty-well notice shows again";
        EXPECT_EQ(level.lastWellNoticeTime, 0u);
        EXPECT_EQ(level.drift.x + level.drift.y + level.drift.z, 0.0f);
        EXPECT_EQ(level.fireworkSounds, salutes);
        // The reload's drop, once, and not yet done.
        ASSERT_EQ(level.timedDrops.size(), 1u);
        EXPECT_FALSE(level.timedDrops[0].done);
        // A HUD of its own (its log begins with its loading, which hides the transport path),
        // told of the restart.
        ASSERT_NE(level.gameMenu, nullptr);
        EXPECT_EQ(
            level.gameMenu->getCalls(),
            (std::vector<std::string>{"load()", "setTransportPath(-2)", "setTransportPath(-2)",
                                      "showTutorialDialog(false)", "resetHoverHint()",
                                      "hideDelayedHint()", "setTransportPath(-2)",
                                      "setTransportIcons(1)", "showPause(false)", "resetHud()"}));
        ASSERT_NE(level.achieve, nullptr);
        ASSERT_NE(level.camera, nullptr);

        // The next frame opens it as new.
        frame();
        EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_GOALS_SCREEN);
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_TIMER).size(), 1u);
        // The level goes before the next round makes its own. The harness's scope coming back also
        // shows that the restart left no second level scope open.
        destroyScene();
        EXPECT_EQ(ruvo::ContentManager::getInstance().getCurrentScope(), "scene harness");
    }
}

TEST_F(SceneGamePlayStepTest, TheResultsRestartButtonRestartsTheLevel) {
    SceneGamePlay& level = makeLevel();
    level.setStatus(grv::GAME_STATUS_RESULTS_SCREEN);
    frame();
    driveHud(level);
    // The button's callback sets the restart status, and the work itself waits for the next step,
    // so the HUD is not replaced while it is still handling the click.
    click("results-button-restart", false);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_RESTART);
    frontEnd.requests.clear();
    frame();
    EXPECT_EQ(level.gameMenu->getCalls().front(), "load()"); // a HUD made anew
    EXPECT_EQ(frontEnd.requests, (std::vector<std::int32_t>{0, 20}));
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TO_OPEN);
}

// --- A scripted level -----------------------------------------------------------------------

TEST_F(SceneGamePlayStepTest, AScriptedLevelRunsFromOpeningToLeavingAndRestartsInPlace) {
    // The name has to be set before the level loads. It stands at index 4, which gives the 5 in
    // the finishing event.
    ASSERT_EQ(profile().setCurrentLevelByName("5_home_sweet_home"), 4);
    // The load runs the script of the profile's current level.
    auto& level = makeScene<SceneGamePlay>(2);
    events.watch(level);
    // Capturing starts before the load, so an exception logged while the script first runs is
    // counted at the end too.
    testsupport::LogCapture log;
    level.load();
    ASSERT_NE(level.levelScript, nullptr);

    // From opening to the goals, then into play; a minute on, the script's two chickens.
    const auto playUntilFinished = [&] {
        // This runs once after the first load and once after the restart with the same
        // expectations, so anything left over from the first round, such as its four creatures,
        // fails the second.
        EXPECT_EQ(level.goldTime, 330000u);
        ASSERT_EQ(level.timedDrops.size(), 1u);
        EXPECT_FALSE(level.timedDrops[0].done);
        EXPECT_EQ(level.globalEvents.count("BONUS_DOLLI"), 1u);
        // The script's own pig and chicken.
        ASSERT_EQ(level.creatures.size(), 2u);
        EXPECT_EQ(level.creatures[0]->kind, grv::CREATURE_PIG);
        EXPECT_EQ(level.creatures[1]->kind, grv::CREATURE_CHICKEN);
        EXPECT_FALSE(profile().areGoalsMet());
        frames(2);
        ASSERT_EQ(level.getStatus(), grv::GAME_STATUS_GOALS_SCREEN);
        driveHud(level); // a restart makes the HUD anew
        click("goals-button-ok", false);
        // From the collections status to TO_BEGIN, to TO_PLAY and to play, one step each.
        frames(3); // 19, 2, 3
        ASSERT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);
        // A few steps of play first, to show that the chickens do not come before their time.
        frames(5);
        EXPECT_EQ(level.creatures.size(), 2u);
        advanceTick(60000);
        frame();
        ASSERT_EQ(level.creatures.size(), 4u);
        // The drawing sorts the creatures by distance: counted by kind, not by place.
        const auto ofKind = [&](std::int32_t kind) {
            return std::count_if(level.creatures.begin(), level.creatures.end(),
                                 [&](const auto& c) { return c->kind == kind; });
        };
        // The script's own chicken and the two dropped ones.
        EXPECT_EQ(ofKind(grv::CREATURE_CHICKEN), 3);
        EXPECT_EQ(ofKind(grv::CREATURE_PIG), 1);
        EXPECT_TRUE(level.timedDrops[0].done);
        // All goals met: the medal, the results.
        events.take();
        profile().fillGoals();
        frame();
        EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TO_FINISH);
        // A little over 60000 milliseconds have passed against a gold time of 330000, so the medal
        // is still gold.
        EXPECT_EQ(profile().getLastMedal(), 2);
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_LEVEL), (std::vector<std::string>{"11 2 i:5"}));
        frames(2);
        EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_RESULTS_SCREEN);
    };

    ASSERT_NO_FATAL_FAILURE(playUntilFinished());
    click("results-button-restart", false);
    frontEnd.requests.clear();
    frame(); // the restart: everything afresh and the script run again
    EXPECT_EQ(frontEnd.requests, (std::vector<std::int32_t>{0, 20}));
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TO_OPEN);
    ASSERT_NE(level.levelScript, nullptr);

    // The restart gave the level a new HUD, which the run drives itself before it clicks.
    ASSERT_NO_FATAL_FAILURE(playUntilFinished());
    click("results-button-ok", false);
    frame(); // nothing awarded: straight out
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_EXIT);
    // ofType looks without emptying the log, so the finishing event already checked inside the run
    // is counted here again.
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_LEVEL).size(), 2u); // finished, then left
    EXPECT_EQ(log.count("exception"), 0) << log.text();
}

} // namespace
