// The front end's input: which of the GUI, the planet, the game scene and the dialog receives
// each kind of event in each state, the planet drag, Escape in the menus, the window's resize
// and the activity notices.
#include "game/support/front_end_harness.h"

#include "core/timer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using ruvo::Timer;

// Over the probe window's button (its left half) and beside it.
constexpr std::int32_t kOnX = 100, kOffX = 1000, kY = 100;
// The fields are the release mark (1 for a release, 0 for a press), the key, the modifier and the
// character, so this is a release of A that a scene logs as "release 65 256 97". The last three
// values differ, which makes swapped arguments visible.
const ruvo::KeyEvent kKeyA{1, 'A', 256, 'a'};

// Starts a test in the main menu with the window "probe" shown and the log empty. Tests then force
// a state with enter(), send an event and read from the shared log who answered.
class FrontEndInput : public scenetest::FrontEndHarness {
protected:
    void SetUp() override {
        FrontEndHarness::SetUp();
        // A fatal failure in the base SetUp() only leaves that function, so without this check the
        // next lines would go on with a front end that may not be ready.
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(reachMainMenu());
        ASSERT_NE(scenetest::addTestWindow(gui(), "probe", &probe), nullptr);
        showWindow("probe");
        log.clear();
    }

    // Who took what the last events gave: "gui", "planet", "scene", "dialog", sorted.
    std::string receivers() {
        // The set both sorts the names and merges repeats, so a move that logs several lines per
        // receiver still gives "gui planet".
        std::set<std::string> who;
        for (const std::string& line : log.take()) {
            const std::string first = line.substr(0, line.find(' '));
            // Keys reach the GUI's window as events 11 and 12; pointer events show as "gui".
            if (first == "probe" &&
                (line.rfind("probe event 11 ", 0) == 0 || line.rfind("probe event 12 ", 0) == 0))
                who.insert("gui");
            else if (first == "gui" || first == "planet" || first == "scene" || first == "dialog")
                who.insert(first);
        }
        std::string out;
        for (const std::string& name : who)
            out += (out.empty() ? "" : " ") + name;
        // The dash lets the tables name an event that nobody took.
        return out.empty() ? "-" : out;
    }
    // The front end takes ownership of the scene, which writes to the same log as the other
    // receivers, so the order across them can be compared.
    void putScene(std::int32_t id) {
        front->putScene(std::make_unique<scenetest::RecordingScene>(front.get(), id, log));
    }

    scenetest::RecordingProbe probe{log};
};

TEST_F(FrontEndInput, EachEventReachesItsReceiversByState) {
    putScene(4);
    // The order matters: a release follows the press at the same place. In state 9 "press off"
    // starts a planet drag and "release off" ends it, so the drag does not carry over to the keys
    // or the next state.
    const char* events[] = {"move on",   "move off",    "press on",    "release on",
                            "press off", "release off", "key release", "key press"};
    // Per state, the receivers of each event in that order, without and with the dialog.
    const std::map<std::int32_t, std::vector<std::string>> hidden = {
        {0, {"gui", "gui", "gui", "gui", "gui", "gui", "-", "-"}},
        {1, {"gui", "gui", "-", "-", "-", "-", "-", "-"}},
        {2, {"gui", "gui", "-", "-", "-", "-", "-", "-"}},
        {3, {"gui", "gui", "-", "-", "-", "-", "-", "-"}},
        {4, {"gui", "gui", "-", "-", "-", "-", "-", "-"}},
        {5, {"gui", "gui", "gui", "gui", "gui", "gui", "-", "-"}},
        {6, {"gui", "gui", "gui", "gui", "gui", "gui", "-", "-"}},
        {7, {"gui", "gui", "gui", "gui", "gui", "gui", "-", "-"}},
        {8, {"gui planet", "gui planet", "gui", "gui", "gui", "gui", "gui", "gui"}},
        {9,
         {"gui planet", "gui planet", "gui", "gui", "gui planet", "gui planet", "planet", "gui"}},
        {10, {"gui", "gui", "gui", "gui", "gui", "gui", "-", "-"}},
        {11, {"gui", "gui", "gui", "gui", "gui", "gui", "-", "-"}},
        {12, {"gui", "gui", "gui", "gui", "gui", "gui", "-", "-"}},
        {13, {"scene", "scene", "scene", "scene", "scene", "scene", "scene", "scene"}},
        {14, {"gui", "gui", "gui", "gui", "gui", "gui", "-", "-"}},
        {15, {"gui", "gui", "scene", "scene", "scene", "scene", "scene", "-"}},
    };
    for (const bool dialog : {false, true}) {
        for (const auto& [state, expected] : hidden) {
            front->enter(state);
            front->setDialogShown(dialog);
            log.clear();
            std::vector<std::string> got;
            for (const char* event : events) {
                const std::string name = event;
                const std::int32_t x = name.find("off") != std::string::npos ? kOffX : kOnX;
                if (name.rfind("move", 0) == 0)
                    move(x, kY);
                else if (name.rfind("press ", 0) == 0)
                    press(x, kY);
                else if (name.rfind("release ", 0) == 0)
                    release(x, kY);
                else
                    owner().dispatchKey({name == "key release" ? 1 : 0, kKeyA.key, kKeyA.modifier,
                                         kKeyA.character});
                got.push_back(receivers());
            }
            std::vector<std::string> want = expected;
            if (dialog) {
                // The dialog alone takes moves and presses; releases too, but in the loading
                // states; keys go their usual way.
                const bool loading = state >= 1 && state <= 4;
                // Indices 3 and 5 are the two releases, 6 and 7 the keys. State 2 thus becomes
                // dialog, dialog, dialog, -, dialog, -, -, -, while state 9 has "dialog" six times
                // and keeps "planet" and "gui" for the keys.
                for (int i = 0; i < 6; ++i)
                    want[i] = i == 3 || i == 5 ? (loading ? "-" : "dialog") : "dialog";
            }
            EXPECT_EQ(got, want) << "state " << state << (dialog ? " with the dialog" : "");
        }
    }
}

TEST_F(FrontEndInput, AClickOnAMenusButtonIsTheMenusAlone) {
    showWindow("main_menu");
    front->enter(grv::FRONTEND_STATE_MAIN_MENU);
    log.clear();
    ASSERT_TRUE(click("main_menu-button"));
    EXPECT_EQ(log.with("main_menu event 1 "), std::vector<std::string>{"main_menu event 1 320"});
    // The planet sees the pointer move in the main menu, not the button.
    EXPECT_EQ(log.with("planet down "), std::vector<std::string>{});
    EXPECT_EQ(log.with("planet up "), std::vector<std::string>{});
    EXPECT_EQ(log.with("planet move"), std::vector<std::string>{"planet move 320 360"});
}

// The same two keys go out in two states and the log is read once at the end, so the order of all
// four lines is checked as well. In the planet menu the press goes to the GUI's window, whose line
// carries just the key, 66.
TEST_F(FrontEndInput, ScenesGetTheKeyRecordsFieldsTheirReleasesFirstAndThePlanetReleasesOnly) {
    putScene(4);
    front->enter(grv::FRONTEND_STATE_GAME_SCENE);
    owner().dispatchKey(kKeyA);
    owner().dispatchKey({0, 'B', 512, 'b'});
    front->enter(grv::FRONTEND_STATE_PLANET_MENU);
    owner().dispatchKey(kKeyA);
    owner().dispatchKey({0, 'B', 512, 'b'});
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"scene release 65 256 97", "scene press 66 512 98",
                                        "planet release 65 256 97", "probe event 12 66"}));
}

// Pointer and key releases set the flag, presses and moves leave it. It does not depend on
// delivery: in states 1 and 4 the table above has no receiver for a release, yet the flag is set.
TEST_F(FrontEndInput, EveryReleaseSetsTheAnyInputFlagEvenWhileLoading) {
    for (std::int32_t state : {1, 4, 5, 9}) {
        front->enter(state);
        front->setAnyInput(false);
        release(kOffX, kY);
        EXPECT_TRUE(front->isAnyInput()) << state;
        // Cleared again, or the flag set by the pointer release would hide whether the press, the
        // move or the key press sets it.
        front->setAnyInput(false);
        press(kOffX, kY);
        move(kOffX, kY);
        owner().dispatchKey({0, 'A', 0, 0});
        EXPECT_FALSE(front->isAnyInput()) << state;
        owner().dispatchKey(kKeyA);
        EXPECT_TRUE(front->isAnyInput()) << state;
    }
}

TEST_F(FrontEndInput, APressOnThePlanetDragsItPastTheGuiUntilTheRelease) {
    front->enter(grv::FRONTEND_STATE_PLANET_MENU);
    // This press misses the button, so it reaches the planet and starts the drag; a press at kOnX
    // would go to the GUI alone.
    press(kOffX, kY);
    EXPECT_TRUE(front->isPlanetDrag());
    log.clear();
    move(kOnX, kY); // over the menu: the GUI does not see it
    EXPECT_EQ(log.take(), std::vector<std::string>{"planet move 100 100"});
    // The release over the menu reaches the planet too: the menu's button was not pressed, so
    // the GUI does not take it.
    release(kOnX, kY);
    EXPECT_FALSE(front->isPlanetDrag());
    EXPECT_EQ(receivers(), "gui planet");
    move(kOnX, kY);
    EXPECT_EQ(receivers(), "gui planet");
    // In the main menu the press goes to the GUI only, so the planet is not dragged.
    front->enter(grv::FRONTEND_STATE_MAIN_MENU);
    press(kOffX, kY);
    EXPECT_FALSE(front->isPlanetDrag());
    EXPECT_EQ(receivers(), "gui");
}

TEST_F(FrontEndInput, EscapeLeavesTheOptionsAndTheHelps) {
    const ruvo::KeyEvent escape{1, 27, 0, 0};
    front->enter(grv::FRONTEND_STATE_OPTIONS);
    owner().dispatchKey(escape);
    EXPECT_EQ(front->getPendingRequest(), grv::FRONTEND_REQUEST_MAIN_MENU);
    // A press of Escape does nothing.
    front->setRequest(1);
    owner().dispatchKey({0, 27, 0, 0});
    // Request 1 serves as a marker in the single slot: finding it again means that the key queued
    // nothing.
    EXPECT_EQ(front->getPendingRequest(), 1);

    struct Help {
        std::int32_t state;
        const char* name;
    };
    for (const Help help : {Help{11, "help-animals"}, Help{12, "help-achieve"}}) {
        SCOPED_TRACE(help.name);
        // With the dialog shown, Escape closes the dialog only.
        front->enter(help.state);
        front->setDialogShown(true);
        log.clear();
        owner().dispatchKey(escape);
        EXPECT_EQ(log.take(), std::vector<std::string>{"dialog show 0"});
        EXPECT_FALSE(front->isDialogShown());
        EXPECT_EQ(front->getScreenState(), help.state);
        // Then it closes the help and goes back to the planet menu at once.
        owner().dispatchKey(escape);
        EXPECT_EQ(log.take(), std::vector<std::string>{std::string(help.name) + " show 0"});
        // The state changes in the key call itself, without a frame; the marker 1 set above is
        // still in the slot, so no request took part.
        EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_PLANET_MENU);
        EXPECT_EQ(pendingWindow(), "planet_menu");
        EXPECT_EQ(front->getPendingRequest(), 1);
    }
}

TEST_F(FrontEndInput, EscapeInThePlanetMenuReturnsToTheMainMenuUnlessThePlanetIsBusy) {
    const ruvo::KeyEvent escape{1, 27, 0, 0};
    for (const bool busy : {false, true}) {
        front->enter(grv::FRONTEND_STATE_PLANET_MENU);
        front->setRequest(1);
        // A busy planet blocks only the way back: the key release still reaches it, but the arrows
        // line and the main menu request are missing.
        factory->planet->busy = busy;
        owner().dispatchKey(escape);
        if (busy) {
            EXPECT_EQ(log.take(), std::vector<std::string>{"planet release 27 0 0"});
            EXPECT_EQ(front->getPendingRequest(), 1);
        } else {
            EXPECT_EQ(log.take(),
                      (std::vector<std::string>{"planet_menu arrows", "planet release 27 0 0"}));
            EXPECT_EQ(front->getPendingRequest(), grv::FRONTEND_REQUEST_MAIN_MENU);
        }
    }
}

TEST_F(FrontEndInput, EscapeWhileTheCloudsOpenQueuesThePlanetMenuAndReachesTheScene) {
    putScene(28);
    front->enter(grv::FRONTEND_STATE_CLOUDS_OPENING);
    owner().dispatchKey({1, 27, 0, 0});
    // The front end queues its request and still passes the key on, so one Escape has two effects
    // in this state.
    EXPECT_EQ(front->getPendingRequest(), grv::FRONTEND_REQUEST_PLANET_MENU);
    EXPECT_EQ(log.take(), std::vector<std::string>{"scene release 27 0 0"});
    // In the game-scene state it is the scene's alone.
    front->setRequest(1);
    front->enter(grv::FRONTEND_STATE_GAME_SCENE);
    owner().dispatchKey({1, 27, 0, 0});
    EXPECT_EQ(front->getPendingRequest(), 1);
}

TEST_F(FrontEndInput, ResizeReloadsTheGuiThenTellsTheMenuOrTheScene) {
    struct Case {
        std::int32_t state;
        std::int32_t sceneId; // -1: no scene
        std::vector<std::string> lines;
    };
    // In state 8 the menu is shown again, the animals help and scenes 4 and 2 get the new size,
    // and states 9 and 12 log nothing. With scene 28 no "scene resize" appears, because a new map
    // takes the scene's place.
    const Case cases[] = {
        {8, -1, {"main_menu show"}},
        {11, -1, {"help-animals resize 1024 768"}},
        {13, 4, {"scene resize 1024 768"}},
        {13, 2, {"scene resize 1024 768"}},
        {13, 28, {"map made", "map load 31 31"}}, // the world map is made anew
        {9, -1, {}},
        {12, -1, {}},
    };
    for (const Case& c : cases) {
        if (c.sceneId >= 0)
            putScene(c.sceneId);
        else
            front->putScene(nullptr);
        front->enter(c.state);
        log.clear();
        testsupport::LogCapture capture;
        resize(1024, 768);
        std::vector<std::string> lines;
        // A deleted scene logs a line of its own; it is left out, so the cases do not fix when an
        // old scene goes.
        for (const std::string& line : log.take())
            if (line != "scene deleted")
                lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << "state " << c.state << " scene " << c.sceneId;
        EXPECT_TRUE(capture.contains("Resize to: 1024 x 768")) << capture.text();
    }
}

// Codes 4 and 1 stop both clocks, and 3 and 2 are their counterparts on return. With scene 0 or 3
// the clocks stay stopped after the return, although the scene is told to activate; without a
// scene, or with 4, 8 or 28, both run again.
TEST_F(FrontEndInput, FocusAndLockStopAndRestartTheClocksExceptForALevel) {
    Timer& timer = Timer::getInstance();
    auto running = [&] {
        return std::string(timer.channels[Timer::GAME_TIME].active ? "game" : "-") + " " +
               (timer.channels[Timer::LEVEL_TIME].active ? "level" : "-");
    };
    struct Case {
        std::int32_t sceneId; // -1: none
        std::int32_t away, back;
        std::string afterBack;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {-1, 4, 3, "game level", {}},
        {-1, 1, 2, "game level", {}},
        {0, 4, 3, "- -", {"scene deactivate", "scene activate"}},
        {3, 1, 2, "- -", {"scene deactivate", "scene activate"}},
        {4, 4, 3, "game level", {"scene deactivate", "scene activate"}},
        {8, 1, 2, "game level", {"scene deactivate", "scene activate"}},
        {28, 4, 3, "game level", {"scene deactivate", "scene activate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.sceneId));
        if (c.sceneId >= 0)
            putScene(c.sceneId);
        else
            front->putScene(nullptr);
        // Both clocks are started by hand, since the rows with scenes 0 and 3 leave them stopped
        // for the row after.
        timer.start(Timer::GAME_TIME);
        timer.start(Timer::LEVEL_TIME);
        log.clear();
        front->onDeviceMessage(c.away);
        EXPECT_EQ(running(), "- -");
        // Time passes while away, so a stamp equal to now() below must have been set on the
        // return; that keeps the absence out of the clocks' time.
        advanceTick(500);
        front->onDeviceMessage(c.back);
        EXPECT_EQ(running(), c.afterBack);
        if (c.afterBack != "- -") {
            EXPECT_EQ(timer.channels[Timer::GAME_TIME].stamp, timer.now());
            EXPECT_EQ(timer.channels[Timer::LEVEL_TIME].stamp, timer.now());
        }
        std::vector<std::string> lines;
        for (const std::string& line : log.take())
            if (line != "scene deleted")
                lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
    }
    // Other codes change nothing.
    timer.pause(Timer::GAME_TIME);
    // Game time is paused first, so a code wrongly taken for a return would show as an active
    // channel.
    for (std::int32_t code : {0, 5, -1})
        front->onDeviceMessage(code);
    EXPECT_FALSE(timer.channels[Timer::GAME_TIME].active);
    EXPECT_TRUE(log.take().empty());
}

} // namespace
