// The game-status stack: the pause and tutorial-dialog rules and the clock rule.
#include "gameplay/game_controller.h"
#include "gameplay/game_handler.h"

#include "core/timer.h"
#include "support/test_support.h"
#include "system/system.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <type_traits>

namespace {

using namespace grv;
using ruvo::Timer;

// A scene-like controller whose stack a test can lay out.
class Controller : public GameController {
public:
    // Bypasses setStatus(), so neither the pause rules nor the clock rule run and a row can start
    // from any stack. The back of the deque is the top.
    void setStack(std::deque<GameStatus> stack) { statusStack = std::move(stack); }
};

// Runs the real Timer singleton on a tick count the test moves by hand, so elapsed times are exact
// and do not depend on how fast the test runs.
class GameStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::setTickSource([this] { return tick; });
        Timer& timer = Timer::getInstance();
        // The Timer outlives each test, so both channels are cleared here. The stamp is set to the
        // present tick, or the first update could count the gap since an earlier test.
        for (int channel : {Timer::GAME_TIME, Timer::LEVEL_TIME}) {
            timer.channels[channel].time = 0;
            timer.channels[channel].active = false;
            timer.channels[channel].stamp = timer.now();
        }
    }
    // The tick source captured this fixture; left in place, the Timer would call into a destroyed
    // object.
    void TearDown() override { win::setTickSource({}); }

    bool active(int channel) const { return Timer::getInstance().channels[channel].active; }
    std::uint32_t elapsed(int channel) const { return Timer::getInstance().channels[channel].time; }
    // Moves the tick and then updates, so the time is credited to whichever channels are active. A
    // bare change to tick leaves the time waiting for the next update.
    void advance(win::DWORD ms) {
        tick += ms;
        Timer::getInstance().update();
    }

    win::DWORD tick = 500000;
};

// Both stacks are written from bottom to top. The level clock needs a starting value because some
// codes leave it as it was, so its result depends on what came before.
struct Row {
    const char* name;
    std::deque<GameStatus> before;
    bool levelClockBefore;
    int code;
    std::deque<GameStatus> after;
    bool gameClock;
    bool levelClock;
};

TEST_F(GameStatusTest, SetStatusFollowsThePauseRulesAndTheClockRule) {
    // Code 8 asks for a pause. Over play or the results it is pushed and the clocks keep running;
    // over options, help and most confirmations the top becomes GAME_STATUS_PAUSE outright and
    // both clocks stop; over the goals exit confirmation it is ignored.
    const Row rows[] = {
        {"a pause over play keeps play beneath",
         {GAME_STATUS_PLAY},
         false,
         8,
         {GAME_STATUS_PLAY, GAME_STATUS_TO_PAUSE},
         true,
         true},
        {"a pause over the results pushes too",
         {GAME_STATUS_RESULTS_SCREEN},
         false,
         8,
         {GAME_STATUS_RESULTS_SCREEN, GAME_STATUS_TO_PAUSE},
         true,
         true},
        {"a pause over options becomes the pause",
         {GAME_STATUS_OPTIONS},
         true,
         8,
         {GAME_STATUS_PAUSE},
         false,
         false},
        {"over the animals help",
         {GAME_STATUS_TO_HELP_ANIMALS},
         true,
         8,
         {GAME_STATUS_PAUSE},
         false,
         false},
        {"over the achievements help",
         {GAME_STATUS_HELP_ACHIEVE},
         true,
         8,
         {GAME_STATUS_PAUSE},
         false,
         false},
        {"over the exit confirmation",
         {GAME_STATUS_CONFIRM_EXIT},
         true,
         8,
         {GAME_STATUS_PAUSE},
         false,
         false},
        {"over the tutorial restart confirmation",
         {GAME_STATUS_CONFIRM_TUTORIAL_RESTART},
         true,
         8,
         {GAME_STATUS_PAUSE},
         false,
         false},
        {"over the goals exit confirmation nothing changes",
         {GAME_STATUS_CONFIRM_GOALS_EXIT},
         true,
         8,
         {GAME_STATUS_CONFIRM_GOALS_EXIT},
         false,
         false},
        {"other codes replace the top",
         {GAME_STATUS_PLAY, GAME_STATUS_PAUSE},
         false,
         26,
         {GAME_STATUS_PLAY, GAME_STATUS_SHOP_SELL},
         false,
         false},
        {"the frozen dialog stops both clocks",
         {GAME_STATUS_PLAY},
         true,
         38,
         {GAME_STATUS_TUTORIAL_DIALOG},
         false,
         false},
        {"the free dialog starts game time, the level clock stays stopped",
         {GAME_STATUS_PAUSE},
         false,
         39,
         {GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ},
         true,
         false},
        {"the free dialog leaves a running level clock running",
         {GAME_STATUS_PLAY},
         true,
         39,
         {GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ},
         true,
         true},
        {"beginning the level",
         {GAME_STATUS_TO_OPEN},
         false,
         2,
         {GAME_STATUS_TO_BEGIN},
         true,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Controller controller;
        controller.setStack(row.before);
        // The game clock starts as the opposite of what the row expects, so a row passes only if
        // setStatus() really sets it.
        Timer::getInstance().channels[Timer::GAME_TIME].active = !row.gameClock;
        Timer::getInstance().channels[Timer::LEVEL_TIME].active = row.levelClockBefore;
        controller.setStatus(row.code);
        EXPECT_EQ(controller.getStatusStack(), row.after);
        EXPECT_EQ(active(Timer::GAME_TIME), row.gameClock);
        EXPECT_EQ(active(Timer::LEVEL_TIME), row.levelClock);
    }
}

TEST_F(GameStatusTest, PopStatusReturnsBeneathThePause) {
    Controller controller;
    controller.setStatus(GAME_STATUS_PLAY);
    controller.setStatus(GAME_STATUS_TO_PAUSE);
    // Replaces the TO_PAUSE on top and is not pushed, so play lies directly beneath and one pop
    // returns to it.
    controller.setStatus(GAME_STATUS_PAUSE);
    EXPECT_EQ(controller.getStatusStack(),
              (std::deque<GameStatus>{GAME_STATUS_PLAY, GAME_STATUS_PAUSE}));
    EXPECT_TRUE(controller.isWorldFrozenStatus());
    // The pop also applies the clock rule to the status it uncovers, which is why both clocks run
    // again without a setStatus() call.
    controller.popStatus();
    EXPECT_EQ(controller.getStatusStack(), std::deque<GameStatus>{GAME_STATUS_PLAY});
    EXPECT_TRUE(active(Timer::GAME_TIME));
    EXPECT_TRUE(active(Timer::LEVEL_TIME));
}

TEST_F(GameStatusTest, PoppingTheLastStatusKeepsItAndRunsTheClockRule) {
    Controller controller;
    controller.setStatus(GAME_STATUS_PLAY);
    // Switched off by hand, so that finding it active afterwards proves the clock rule ran even
    // though nothing was popped. The stack never becomes empty this way.
    Timer::getInstance().channels[Timer::GAME_TIME].active = false;
    testsupport::LogCapture log;
    controller.popStatus();
    EXPECT_EQ(controller.getStatusStack(), std::deque<GameStatus>{GAME_STATUS_PLAY});
    EXPECT_TRUE(active(Timer::GAME_TIME));
    EXPECT_TRUE(log.contains("GameController::popStatus() Nothing beneath status "
                             "'GAME_STATUS_PLAY'; it stays\n"));
}

TEST_F(GameStatusTest, TimeSpentFrozenIsNotCounted) {
    Controller controller;
    controller.setStatus(GAME_STATUS_PLAY);
    advance(100);
    controller.setStatus(GAME_STATUS_TO_PAUSE);
    // TO_PAUSE alone leaves the clocks running; they stop only here, after 100 ms have been
    // counted.
    controller.setStatus(GAME_STATUS_PAUSE);
    advance(5000);
    tick += 700; // frozen time between two updates is dropped as well
    // Restarting the clocks must take a new stamp, or the 700 ms above would be counted by the
    // next update. What remains is 100 + 50 = 150.
    controller.popStatus();
    advance(50);
    EXPECT_EQ(elapsed(Timer::GAME_TIME), 150u);
    EXPECT_EQ(elapsed(Timer::LEVEL_TIME), 150u);

    // Under the free tutorial dialog game time runs and the level clock stands still.
    controller.setStatus(GAME_STATUS_TUTORIAL_DIALOG);
    // The frozen dialog stops both clocks, so these 300 ms are lost. The 200 ms under the free
    // dialog go to game time only: 150 + 200 = 350, while the level clock stays at 150.
    advance(300);
    controller.setStatus(GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ);
    advance(200);
    EXPECT_EQ(elapsed(Timer::GAME_TIME), 350u);
    EXPECT_EQ(elapsed(Timer::LEVEL_TIME), 150u);
}

TEST_F(GameStatusTest, APausedTutorialDialogComesBackOnPlay) {
    for (GameStatus dialog : {GAME_STATUS_TUTORIAL_DIALOG, GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ}) {
        SCOPED_TRACE(dialog);
        Controller controller;
        controller.setStatus(dialog);
        controller.setStatus(GAME_STATUS_PAUSE);
        // A direct PAUSE replaces the dialog on the stack, so these two fields are the only record
        // of it.
        EXPECT_TRUE(controller.dialogStatusSaved);
        EXPECT_EQ(controller.savedDialogStatus, dialog);
        // Play is asked for, but the saved dialog takes its place, and the clock rule then follows
        // the dialog: game time runs under the free one and stands still under the frozen one.
        controller.setStatus(GAME_STATUS_PLAY);
        EXPECT_EQ(controller.getStatusStack(), std::deque<GameStatus>{dialog});
        EXPECT_EQ(active(Timer::GAME_TIME), dialog == GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ);
    }
}

TEST_F(GameStatusTest, TheSavedDialogIsForgotten) {
    struct Forget {
        const char* name;
        // The action to apply while a dialog is saved; after each of them, play must really mean
        // play.
        std::function<void(Controller&)> act;
    };
    const Forget forgets[] = {
        {"a frozen dialog", [](Controller& c) { c.setStatus(GAME_STATUS_TUTORIAL_DIALOG); }},
        {"a free dialog", [](Controller& c) { c.setStatus(GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ); }},
        {"beginning", [](Controller& c) { c.setStatus(GAME_STATUS_TO_BEGIN); }},
        {"restarting", [](Controller& c) { c.setStatus(GAME_STATUS_RESTART); }},
        {"clearing the dialog fields",
         [](Controller& c) {
             // Clears the two fields directly, without a status change, to show that nothing else
             // remembers the dialog.
             c.dialogStatusSaved = false;
             c.savedDialogStatus = GAME_STATUS_NONE;
         }},
    };
    for (const Forget& forget : forgets) {
        SCOPED_TRACE(forget.name);
        Controller controller;
        controller.setStatus(GAME_STATUS_TUTORIAL_DIALOG);
        controller.setStatus(GAME_STATUS_PAUSE);
        forget.act(controller);
        // overwriteStatus() puts the pause on top without running any rules. setStatus() would
        // save the dialog again in the first two cases, where one is on top, and play would bring
        // it back.
        controller.overwriteStatus(GAME_STATUS_PAUSE);
        controller.setStatus(GAME_STATUS_PLAY);
        EXPECT_EQ(controller.getStatus(), GAME_STATUS_PLAY);
    }
}

TEST_F(GameStatusTest, TheLevelStartTakesTheLevelClock) {
    Controller controller;
    // The clock is written directly, so the values copied into levelStartTime are easy to
    // recognise.
    Timer::getInstance().channels[Timer::LEVEL_TIME].time = 4321;
    controller.setStatus(GAME_STATUS_TO_BEGIN);
    EXPECT_EQ(controller.levelStartTime, 4321u);
    Timer::getInstance().channels[Timer::LEVEL_TIME].time = 9000;
    controller.setStatus(GAME_STATUS_PLAY);
    // Entering play leaves the start time alone, so coming back from a pause does not move it.
    // Only beginning and restarting take the clock's value.
    EXPECT_EQ(controller.levelStartTime, 4321u);
    controller.setStatus(GAME_STATUS_RESTART);
    EXPECT_EQ(controller.levelStartTime, 9000u);
}

TEST_F(GameStatusTest, ResetAndOverwriteTouchNoClock) {
    Controller controller;
    EXPECT_EQ(controller.getStatusStack(), std::deque<GameStatus>{GAME_STATUS_TO_OPEN});
    EXPECT_FALSE(controller.levelFinished);
    EXPECT_EQ(controller.levelStartTime + controller.goldTime + controller.silverTime, 0u);
    EXPECT_FALSE(controller.dialogStatusSaved);
    EXPECT_EQ(controller.savedDialogStatus, GAME_STATUS_NONE);

    controller.setStatus(GAME_STATUS_PLAY);
    controller.setStatus(GAME_STATUS_TO_PAUSE);
    controller.setStatus(GAME_STATUS_TO_PAUSE);
    // A pause over TO_PAUSE is pushed as well, which gives a stack of three: play and two pauses.
    ASSERT_EQ(controller.getStatusStack().size(), 3u);
    // Stopped by hand. Either call below would start it again if it ran the clock rule, since
    // neither status is one that freezes the world.
    Timer::getInstance().channels[Timer::GAME_TIME].active = false;
    controller.overwriteStatus(GAME_STATUS_EXIT);
    EXPECT_EQ(controller.getStatus(), GAME_STATUS_EXIT);
    // Only the top was replaced; what lies beneath is untouched.
    EXPECT_EQ(controller.getStatusStack().size(), 3u);
    controller.resetStatus();
    EXPECT_EQ(controller.getStatusStack(), std::deque<GameStatus>{GAME_STATUS_TO_OPEN});
    EXPECT_FALSE(active(Timer::GAME_TIME));

    // The HUD's actions do nothing in a plain controller.
    controller.buyAnimal(1);
    controller.buyBuilding(0, 105, 0);
    controller.upgradeTransport(1, 2);
    controller.showNoMoney();
}

TEST(GameStatus, NamesAndTheFrozenSet) {
    EXPECT_STREQ(getGameStatusName(0), "GAME_STATUS_NONE");
    EXPECT_STREQ(getGameStatusName(8), "GAME_STATUS_TO_PAUSE");
    EXPECT_STREQ(getGameStatusName(9), "GAME_STATUS_PAUSE");
    EXPECT_STREQ(getGameStatusName(33), "GAME_STATUS_CONFIRM_GOALS_EXIT");
    EXPECT_STREQ(getGameStatusName(34), "GAME_STATUS_CONFIRM_EXIT");
    EXPECT_STREQ(getGameStatusName(39), "GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ");
    // Names exist for codes 0 to 39; anything outside gives null, which a caller must check before
    // printing it.
    EXPECT_EQ(getGameStatusName(40), nullptr);
    EXPECT_EQ(getGameStatusName(-1), nullptr);

    const std::set<int> frozen = {9,  11, 14, 15, 16, 17, 18, 19, 20, 22,
                                  23, 24, 25, 26, 27, 33, 34, 35, 38};
    // The loop goes one code past each end, so unknown codes are covered too: they count as not
    // frozen.
    for (int code = -1; code <= 40; ++code)
        EXPECT_EQ(isWorldFrozen(code), frozen.count(code) > 0) << code;
}

TEST(GameStatus, TheFieldInputGateIsNotTheFrozenSet) {
    const std::set<int> closed = {9,  11, 14, 15, 16, 17, 18, 19, 20, 22, 23,
                                  25, 26, 27, 28, 29, 30, 33, 35, 36, 37};
    // Codes outside the range count as open here, just as they count as not frozen above.
    for (int code = -1; code <= 40; ++code)
        EXPECT_EQ(isFieldInputOpen(code), closed.count(code) == 0) << code;
    // Frozen yet open to the field, and the other way round.
    for (int code : {24, 34, 38})
        EXPECT_TRUE(isWorldFrozen(code) && isFieldInputOpen(code)) << code;
    // Together with the three codes above, these five are the whole difference between the two
    // sets, so moving a code in either set may call for a change here.
    for (int code : {28, 29, 30, 36, 37})
        EXPECT_FALSE(isWorldFrozen(code) || isFieldInputOpen(code)) << code;
}

// Checked while compiling, so giving the interface only defined methods, or renumbering
// ACTION_REWARD, stops the build and not just a test.
static_assert(std::is_abstract_v<IGameHandler>);
static_assert(IGameHandler::ACTION_REWARD == 6);

} // namespace
