// The level's HUD as a player works it, on the first level of the sample store with the screen
// driver: the goals popup and its buttons, the boards' body, accept and cancel with their
// lapse, the missing-money notice of disabled controls, the boards' production hint, the four
// confirmations, Escape into the pause popup and the options' tutorial box with its question,
// the results' collection rows and the collection slots, the tutorial dialog's next button and
// status, the developer panel, and board names that hold no numbers.
#include "world_pass_fixture.h"

#include "core/murmur_hash.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "game/support/hud_driver.h"
#include "game/support/notice_names.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/menu_manager.h"
#include "profile/profile_manager.h"
#include "resource/locale_manager.h"
#include "support/test_support.h"
#include "ui/collections.h"
#include "ui/game_menu.h"
#include "ui/hint.h"
#include "ui/icon_tables.h"
#include "ui/key_tables.h"
#include "world/creature.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using grv::SceneGamePlay;

// Returns a reference into the timer singleton, so a write to speed or time through it acts on the
// running timer at once. That is why the fixture saves two speeds and puts them back.
ruvo::TimerChannel& channel(int c) {
    return ruvo::Timer::getInstance().channels[c];
}

// Gives a comparable string for whatever find() or FindChild() returned. A null caption becomes an
// empty string, while a null pointer or a control without text fails both casts and gives the
// marker text, so a missing control shows up as a failed comparison rather than a crash.
std::string text(ruvo::GUI::Control* control) {
    if (auto* label = dynamic_cast<ruvo::GUI::Label*>(control))
        return label->GetText() ? ruvo::toString(label->GetText()) : "";
    if (auto* button = dynamic_cast<ruvo::GUI::Button*>(control))
        return button->GetCaption() ? ruvo::toString(button->GetCaption()) : "";
    return "<no text control>";
}

// Expected texts are looked up by key instead of being written out, so the tests survive a change
// of wording. The language must be set first, which SetUp() does.
std::string localised(const char* key) {
    return ruvo::toString(ruvo::LocaleManager::getInstance().getStringW(key));
}

// A "$" key's text.
std::string localisedKey(const std::u16string& key) {
    // substr(1) drops the leading "$", so "$abc" is looked up as "abc". The key must not be empty,
    // or substr() throws. The temporary string lives until the whole expression ends, so the
    // pointer from c_str() is valid during the lookup.
    return localised(ruvo::toString(key).substr(1).c_str());
}

// Drives the HUD of one loaded level through clicks, hovers and keys. A test starts from
// firstLevel() when it needs the goals popup and from playing() when it needs the level in play;
// the timer speeds and the marker folder live outside the fixture object, so it restores them
// itself.
class HudTest : public scenetest::HudDriverOn<worldpass::WorldPassFixture> {
protected:
    void SetUp() override {
        HudDriverOn::SetUp();
        // A fatal failure in the base SetUp() returns from that function only, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        ruvo::LocaleManager::getInstance().Load();
        ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage("English"));
        // Saved here because the developer panel test changes both speeds in the shared timer.
        speeds[0] = channel(ruvo::Timer::GAME_TIME).speed;
        speeds[1] = channel(ruvo::Timer::LEVEL_TIME).speed;
    }
    // Runs even when SetUp() stopped early; the speeds written back are then the defaults of the
    // member. The base comes last, in the reverse order of SetUp().
    void TearDown() override {
        channel(ruvo::Timer::GAME_TIME).speed = speeds[0];
        channel(ruvo::Timer::LEVEL_TIME).speed = speeds[1];
        // The folder is global state that the developer panel test points at a temporary folder,
        // so it must not outlive the test.
        ruvo::GUI::setDeveloperMarkerFolder("");
        HudDriverOn::TearDown();
    }

    // The first level loaded, its goals popup shown and drawn, the driver on its HUD.
    SceneGamePlay& firstLevel() {
        // The flag is set before the scene is made, so the level loads with the tutorial off. The
        // options tests build on this starting value.
        profile().setTutorialOff(true);
        EXPECT_EQ(profile().setCurrentLevelByName("1_warm_welcome"), 0);
        // The old scene goes before the new one is made, and the new one is watched before load(),
        // so that events raised while loading can be seen too.
        destroyScene();
        SceneGamePlay& level = makeScene<SceneGamePlay>(1);
        events.watch(level);
        level.load();
        level.bearChance = 0.0f;
        frames(2);
        // EXPECT is used because a function that returns a value cannot hold an ASSERT. A failure
        // here is reported, but the test runs on.
        EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_GOALS_SCREEN);
        driveHud(level);
        return level;
    }
    // The first level in play, its goals closed by their OK button.
    SceneGamePlay& playing() {
        SceneGamePlay& level = firstLevel();
        click("goals-button-ok");
        // Three frames cover the way from the OK button to play, which the goals popup test spells
        // out as statuses 2, 3 and 7.
        frames(3);
        EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);
        level.cameraLocked = true;
        return level;
    }
    // The statuses each frame runs through until the status is reached (at most 10 frames).
    std::vector<std::int32_t> statusesUntil(SceneGamePlay& level, grv::GameStatus last) {
        // Each status is read after its frame, so the one at the start is left out and the one
        // waited for is the last entry. The list is empty if the status already holds. Running out
        // of frames is no failure here, so the caller has to check the result.
        std::vector<std::int32_t> seen;
        for (int i = 0; i < 10 && level.getStatus() != last; ++i) {
            frame();
            seen.push_back(level.getStatus());
        }
        return seen;
    }
    // Moves the application clock forward without waiting. The tests run a frame afterwards so
    // that the menu can notice the jump.
    static void passApplicationTime(std::uint32_t ms) {
        channel(ruvo::Timer::APPLICATION_TIME).time += ms;
    }
    // The profile takes a difference, not a total: going from 300 to 0 adds -300. A failed ASSERT
    // leaves this helper only, and the calling test continues.
    void setMoney(std::int32_t amount) {
        profile().addMoney(amount - profile().getMoney(), 0, 0);
        ASSERT_EQ(profile().getMoney(), amount);
    }
    // A control that is not found counts as not shown. An EXPECT_FALSE on this therefore passes
    // for a misspelt name as well, so the name should also be expected as shown somewhere.
    static bool shown(grv::GameMenu& menu, const char* window, const char* name) {
        ruvo::GUI::Control* control = menu.findInWindow(window, name);
        return control && control->IsVisible();
    }
    // A board's part as a shown control of the HUD.
    static bool partShown(grv::GameMenu&, const grv::BoardEntry& board, const char* part) {
        // The search stays inside this board's own container, which keeps apart parts such as
        // "icon" whose names carry no board numbers.
        ruvo::GUI::Control* control = board.control->GetContainer()->FindChild(part);
        return control && control->IsVisible();
    }
    // Builds the full name of a board's button from its index and kind: index 2 and kind 110 with
    // "accept" give "building_set_2_110_accept".
    static std::string partName(const grv::BoardEntry& board, const char* part) {
        return "building_set_" + std::to_string(board.index) + "_" + std::to_string(board.kind) +
               "_" + part;
    }

    // Entry 0 is for GAME_TIME and entry 1 for LEVEL_TIME. The values of 1.0 are what TearDown()
    // writes if SetUp() never got as far as saving.
    float speeds[2] = {1.0f, 1.0f};
};

// --- The goals popup ------------------------------------------------------------------------

TEST_F(HudTest, TheGoalsPopupShowsTheLevelsGoalAndItsOkButtonStartsPlay) {
    SceneGamePlay& level = firstLevel();
    grv::GameMenu& menu = *level.gameMenu;
    EXPECT_FALSE(shown(menu, "gameplay", "hud"));
    ASSERT_TRUE(shown(menu, "gameplay", "popup-goals"));
    ruvo::GUI::Control* row = find("item_301");
    ASSERT_NE(row, nullptr);
    // Checked before GetContainer(), since the goal's count, name and icon are all looked up
    // inside the row.
    ASSERT_TRUE(row->HasContainer());
    ruvo::GUI::Container* parts = row->GetContainer();
    EXPECT_EQ(text(parts->FindChild("goalitem-count")), "3");
    EXPECT_EQ(text(parts->FindChild("goalitem-name")), localised("item_chicken"));
    auto* icon = dynamic_cast<ruvo::GUI::Image*>(parts->FindChild("goalitem-icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetTexture(), grv::getEntityIcon(301));
    EXPECT_EQ(text(find("goals-giver-text")), localised("goals_text_kolesik"));
    EXPECT_FALSE(find("goals-button-continue")->IsVisible());

    ASSERT_TRUE(click("goals-button-ok", false));
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_COLLECTIONS_SCREEN_OPEN);
    // The status set by the click itself is not in the list, because it was read before the first
    // frame. The final 7 is GAME_STATUS_PLAY, at which the loop stops.
    EXPECT_EQ(statusesUntil(level, grv::GAME_STATUS_PLAY), (std::vector<std::int32_t>{2, 3, 7}));
    EXPECT_TRUE(shown(menu, "gameplay", "hud"));
    EXPECT_FALSE(shown(menu, "gameplay", "popup-goals"));

    // During play the goals panel opens the popup again in its second mode.
    click("panel-goals");
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_GOALS_PAUSE);
    // The two modes differ in their button: OK alone before play, continue alone during play. Both
    // sides are checked so that neither button is left over from the other mode.
    EXPECT_TRUE(find("goals-button-continue")->IsVisible());
    EXPECT_FALSE(find("goals-button-ok")->IsVisible());
    click("goals-button-continue", false);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TO_PLAY);
}

// --- Boards ---------------------------------------------------------------------------------

TEST_F(HudTest, ABoardOpensAloneBuysOnAcceptAndClosesByCancelOrAfterFiveSeconds) {
    SceneGamePlay& level = playing();
    grv::GameMenu& menu = *level.gameMenu;
    // Enough money for the purchase at the end; with too little, the boards would answer with the
    // notice tested further down.
    setMoney(1000);
    // A second board beside the level's own, at the field's middle.
    ASSERT_NE(menu.addBoard(2, 115, 0.0f, 0.0f, 0.0f, 0, 50, true), nullptr);
    frame();
    // Guards the two lookups below: with fewer than two boards the search for the level's own
    // board could end at end(), which must not be dereferenced.
    ASSERT_GE(menu.getBoards().size(), 2u);
    // Both entries are copied, so key, index and kind stay readable whatever the menu later does
    // to its list. The control pointers in the copies still point to the live controls.
    const grv::BoardEntry first = *std::find_if(menu.getBoards().begin(), menu.getBoards().end(),
                                                [](const auto& b) { return b.type == 0; });
    const grv::BoardEntry second = menu.getBoards().back();
    ASSERT_NE(first.key, second.key);

    click(partName(first, "confirm"));
    EXPECT_EQ(menu.getSelectedBoard(), first.key);
    EXPECT_TRUE(partShown(menu, first, partName(first, "accept").c_str()));
    EXPECT_FALSE(partShown(menu, first, "icon"));
    // Opening the second board must close the first, since the menu holds one selected key. The
    // first board's accept button goes and its icon comes back.
    click(partName(second, "confirm"));
    EXPECT_EQ(menu.getSelectedBoard(), second.key);
    EXPECT_FALSE(partShown(menu, first, partName(first, "accept").c_str())) << "closed";
    EXPECT_TRUE(partShown(menu, first, "icon"));
    EXPECT_TRUE(partShown(menu, second, partName(second, "cancel").c_str()));

    // Cancel: the selection lapses at the next frame.
    click(partName(second, "cancel"), false);
    EXPECT_FALSE(partShown(menu, second, partName(second, "cancel").c_str()));
    // Read before another frame runs: the parts are hidden and the stamp is zero already, while
    // the key is cleared in the frame that follows.
    EXPECT_EQ(menu.getSelectedStamp(), 0u);
    frame();
    EXPECT_EQ(menu.getSelectedBoard(), 0u);

    // Left open, a board closes itself 5000 ms later.
    click(partName(second, "confirm"));
    // The two steps bracket the limit: 4900 ms must leave the board open, and 100 ms more reach
    // 5000 and must close it.
    passApplicationTime(4900);
    frame();
    EXPECT_TRUE(partShown(menu, second, partName(second, "accept").c_str()));
    passApplicationTime(100);
    frame();
    EXPECT_FALSE(partShown(menu, second, partName(second, "accept").c_str()));
    EXPECT_EQ(menu.getSelectedBoard(), 0u);

    // Accept buys what the board offers.
    const std::int32_t money = profile().getMoney();
    // A purchase shows as a changed uid in the board's slot. The money is compared with "less
    // than", so the test does not depend on the price.
    const std::int32_t before = profile().getSlotUid(first.index);
    click(partName(first, "confirm"));
    click(partName(first, "accept"), false);
    EXPECT_LT(profile().getMoney(), money);
    EXPECT_NE(profile().getSlotUid(first.index), before);
    // No frame has been run since the click: accepting drops the selection at once, unlike
    // cancelling.
    EXPECT_EQ(menu.getSelectedBoard(), 0u);
}

TEST_F(HudTest, AReleaseOverAnUnaffordableButtonBringsTheNoMoneyNotice) {
    SceneGamePlay& level = playing();
    grv::GameMenu& menu = *level.gameMenu;
    // The chicken has to be unlocked and the buttons updated before the money is taken away, so
    // that the button is disabled for lack of money. The assertion below confirms that starting
    // point.
    ASSERT_TRUE(profile().unlockEntity(grv::CREATURE_CHICKEN));
    menu.updateBuyButtons();
    setMoney(0);
    frame();
    ASSERT_FALSE(find("buy-chicken")->IsEnabled());
    // Both clears remove notices raised so far, so that the list compared after the click holds
    // just what the click brought.
    menu.clear();
    menu.clearQueued();
    click("buy-chicken");
    EXPECT_EQ(scenetest::queuedNotices(menu), (std::vector<std::string>{"notify_no_money"}));

    // A transport's update board its money covers, disabled because the car is away: nothing.
    menu.clearQueued();
    menu.clear();
    ASSERT_NE(menu.addBoard(1, 1, -300.0f, 0.0f, 0.0f, 3, 0, true), nullptr);
    frame();
    // A reference into the menu's list, valid as long as no board is added or removed, which holds
    // to the end of this test.
    const grv::BoardEntry& transport = menu.getBoards().back();
    ASSERT_FALSE(transport.control->IsEnabled());
    click(transport.control->GetName());
    EXPECT_TRUE(scenetest::queuedNotices(menu).empty());
    // One the money does not cover: the notice.
    const std::int32_t price = 500;
    // The price is written straight into the control's data. The profile still has no money, so
    // 500 is not covered. The variable lives to the end of the test and so outlasts the click.
    transport.control->SetUserData(&price, sizeof price);
    click(transport.control->GetName());
    EXPECT_EQ(scenetest::queuedNotices(menu), (std::vector<std::string>{"notify_no_money"}));
}

TEST_F(HudTest, HoveringAOneInputBoardShowsItsHintASecondLater) {
    SceneGamePlay& level = playing();
    grv::GameMenu& menu = *level.gameMenu;
    const auto board = std::find_if(menu.getBoards().begin(), menu.getBoards().end(),
                                    [](const auto& b) { return b.type == 0; });
    ASSERT_NE(board, menu.getBoards().end());
    // Rounds the kind down to a multiple of 5, so 110 to 114 all give 110, while 115 would give
    // 115 and fail.
    ASSERT_EQ(board->kind - board->kind % 5, 110) << "the mixer: one input";
    hover(partName(*board, "confirm"));
    // Hovering only announces the hint: it exists and is pending but stays hidden until the
    // application clock has moved on by 1000 ms.
    EXPECT_TRUE(menu.isBoardHintPending());
    ASSERT_NE(menu.boardHint, nullptr);
    EXPECT_FALSE(menu.boardHint->IsVisible());
    passApplicationTime(1000);
    frame();
    EXPECT_TRUE(menu.boardHint->IsVisible());
    EXPECT_EQ(menu.boardHint->getLayout(), grv::HINT_BOARD);
    EXPECT_EQ(text(&menu.boardHint->getLabel2()), "x 1");
    // The third label belongs to a further input, so it must be empty for a board with one.
    EXPECT_EQ(text(&menu.boardHint->getLabel3()), "");
    // Leaving hides the hint straight away, with no waiting time as on the way in.
    leave();
    EXPECT_FALSE(menu.boardHint->IsVisible());
}

// --- Confirmations --------------------------------------------------------------------------

TEST_F(HudTest, TheGoalsExitQuestionCancelledShowsTheGoalsAgainAndOkLeaves) {
    SceneGamePlay& level = firstLevel();
    grv::GameMenu& menu = *level.gameMenu;
    click("popup-goals-close");
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_CONFIRM_GOALS_EXIT);
    EXPECT_EQ(activeWindow(), "confirmation");
    // The kind tells which question is open: 2 for this one, 5 for the tutorial restart, and 0
    // once it has been answered.
    EXPECT_EQ(menu.getConfirmKind(), 2);
    EXPECT_EQ(text(find("text-confirmation")), localised("exit_confirm"));
    click("button-cancel-confirmation");
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_GOALS_SCREEN);
    EXPECT_EQ(menu.getConfirmKind(), 0);
    EXPECT_EQ(activeWindow(), "gameplay");
    EXPECT_TRUE(shown(menu, "gameplay", "popup-goals"));

    // The question is asked a second time to take its other answer, which also shows that a
    // cancelled question can be opened again.
    click("popup-goals-close");
    click("button-ok-confirmation", false);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TO_EXIT);
}

TEST_F(HudTest, TheExitAndRestartQuestionsAnswerWithTheirStatuses) {
    // One case: the status that asks the question, the button clicked, and the status expected
    // right after the click.
    struct Row {
        grv::GameStatus question;
        const char* answer;
        grv::GameStatus after;
    };
    const Row rows[] = {
        {grv::GAME_STATUS_CONFIRM_EXIT, "button-ok-confirmation", grv::GAME_STATUS_TO_EXIT},
        // Over a question the pause is set at once (the status stack's rule).
        {grv::GAME_STATUS_CONFIRM_EXIT, "button-cancel-confirmation", grv::GAME_STATUS_PAUSE},
        {grv::GAME_STATUS_CONFIRM_RESTART, "button-ok-confirmation", grv::GAME_STATUS_RESTART},
        {grv::GAME_STATUS_CONFIRM_RESTART, "button-cancel-confirmation", grv::GAME_STATUS_PAUSE},
    };
    SceneGamePlay& level = playing();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.question) + " " + row.answer);
        level.setStatus(row.question);
        // Setting the status does not yet show the window; the frame does, and the answer buttons
        // can be clicked only then.
        frame();
        ASSERT_EQ(activeWindow(), "confirmation");
        // A question with two answers must not show the single OK button as well.
        EXPECT_FALSE(find("button-okone-confirmation")->IsVisible());
        click(row.answer, false);
        EXPECT_EQ(level.getStatus(), row.after);
        EXPECT_EQ(level.gameMenu->getConfirmKind(), 0);
        // All rows share one level, so each has to undo its answer: the status stack is emptied,
        // play is written in, and the pause popup is hidden for the rows that ended in it.
        level.resetStatus();
        level.overwriteStatus(grv::GAME_STATUS_PLAY);
        level.gameMenu->showPause(false);
        frame();
    }
}

TEST_F(HudTest, TheTutorialQuestionComesOnlyOnTutorialLevelsAndItsCancelSwitchesItOff) {
    SceneGamePlay& level = playing();
    grv::GameMenu& menu = *level.gameMenu;
    // The question needs two things at once: the flag went from off to on between opening and
    // accepting, and the profile's current level is one with a tutorial. The rows break each
    // condition in turn.
    struct Row {
        std::int32_t levelIndex;
        bool offAtOpening;
        bool offAtAccept;
        grv::GameStatus after;
    };
    const Row rows[] = {
        {0, true, false, grv::GAME_STATUS_CONFIRM_TUTORIAL_RESTART},
        {6, true, false, grv::GAME_STATUS_CONFIRM_TUTORIAL_RESTART},
        {4, true, false, grv::GAME_STATUS_PAUSE},  // no tutorial on that level
        {0, false, false, grv::GAME_STATUS_PAUSE}, // it was on already
        {0, true, true, grv::GAME_STATUS_PAUSE},   // still off
    };
    const std::string first = profile().getLevelName(0);
    // Turns an index into the name that setCurrentLevelByName() takes. A null name is reported and
    // replaced, because building a std::string from a null pointer is undefined.
    auto levelName = [&](std::int32_t index) {
        const char* name = profile().getLevelName(index);
        EXPECT_NE(name, nullptr) << index;
        return std::string(name ? name : "");
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.levelIndex);
        // Only the profile's current level changes; the loaded scene stays the first level. The
        // answer therefore depends on the profile and not on the scene.
        ASSERT_EQ(profile().setCurrentLevelByName(levelName(row.levelIndex)), row.levelIndex);
        profile().setTutorialOff(row.offAtOpening);
        // Goes into the options directly, without the pause menu. The stack is emptied first so
        // that nothing from the previous row lies under the new status.
        level.resetStatus();
        level.overwriteStatus(grv::GAME_STATUS_OPTIONS);
        frame();
        EXPECT_EQ(activeWindow(), "options");
        // The flag changes after the frame that opened the options, so the menu has already taken
        // the opening value to compare with. Set before that frame, it would look unchanged.
        profile().setTutorialOff(row.offAtAccept);
        menu.acceptOptions();
        EXPECT_EQ(level.getStatus(), row.after);
        // The options must be closed, or the next row would not open them afresh and take a new
        // opening value.
        menu.showOptions(false);
    }

    // Declined: the tutorial goes off again and the options come back.
    profile().setCurrentLevelByName(first);
    profile().setTutorialOff(true);
    level.resetStatus();
    level.overwriteStatus(grv::GAME_STATUS_OPTIONS);
    frame();
    profile().setTutorialOff(false);
    menu.acceptOptions();
    frame();
    ASSERT_EQ(activeWindow(), "confirmation");
    EXPECT_EQ(text(find("text-confirmation")), localised("restart_lvl_tutor"));
    click("button-cancel-confirmation");
    EXPECT_TRUE(profile().getTutorialOff());
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_OPTIONS);
    EXPECT_EQ(activeWindow(), "options");
    EXPECT_TRUE(menu.isOptionsShown());
}

// --- The pause menu and its options --------------------------------------------------------

constexpr std::uint16_t kEscape = 27;

TEST_F(HudTest, EscapeInPlayOpensThePausePopupWhoseContinueGoesBackToPlay) {
    SceneGamePlay& level = playing();
    grv::GameMenu& menu = *level.gameMenu;
    key(kEscape);
    frame();
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_PAUSE);
    EXPECT_EQ(activeWindow(), "pause");
    EXPECT_TRUE(shown(menu, "pause", "popup-pause"));
    // The sample levels' second one is still locked on a new profile.
    EXPECT_FALSE(find("button-menu-animals")->IsEnabled());
    EXPECT_TRUE(find("button-menu-continue")->IsEnabled());

    click("button-menu-continue", false);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_UNPAUSE);
    // The list is not needed here; the call just runs the frames back to play, and the next line
    // checks that it got there.
    statusesUntil(level, grv::GAME_STATUS_PLAY);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);
    EXPECT_EQ(activeWindow(), "gameplay");
    EXPECT_FALSE(shown(menu, "pause", "popup-pause"));
}

// The same question as above, but reached by Escape and clicks, so the check box and the buttons
// are tested along with it.
TEST_F(HudTest, TurningTheTutorialOnInTheOptionsAsksToRestartAndCancelTurnsItOffAgain) {
    SceneGamePlay& level = playing();
    grv::GameMenu& menu = *level.gameMenu;
    ASSERT_TRUE(profile().getTutorialOff());
    key(kEscape);
    frame();
    ASSERT_EQ(activeWindow(), "pause");
    click("button-menu-options");
    ASSERT_EQ(activeWindow(), "options");
    auto* tutorial = dynamic_cast<ruvo::GUI::CheckBox*>(find("options-checkbox-tutorial"));
    ASSERT_NE(tutorial, nullptr);
    // The box shows the reverse of the profile's flag: tutorial off means not checked.
    EXPECT_FALSE(tutorial->checked);

    click("options-checkbox-tutorial");
    EXPECT_TRUE(tutorial->checked);
    // The click writes to the profile at once, before the options are accepted. That is why
    // cancelling the question has to set the flag back.
    EXPECT_FALSE(profile().getTutorialOff());
    click("options-button-accept", false);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_CONFIRM_TUTORIAL_RESTART);
    frame();
    ASSERT_EQ(activeWindow(), "confirmation");
    EXPECT_EQ(menu.getConfirmKind(), 5);
    EXPECT_EQ(text(find("text-confirmation")), localised("restart_lvl_tutor"));

    click("button-cancel-confirmation");
    EXPECT_TRUE(profile().getTutorialOff());
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_OPTIONS);
    EXPECT_EQ(activeWindow(), "options");
    EXPECT_FALSE(tutorial->checked) << "the options read the flag again";
}

// --- Results and collections ----------------------------------------------------------------

TEST_F(HudTest, TwoCollectionItemsWonShowAndAThirdIsOnlyCounted) {
    SceneGamePlay& level = playing();
    grv::GameMenu& menu = *level.gameMenu;
    for (std::int32_t item : {3, 12, 40})
        menu.addResultCollectionItem(item);
    // The counter stands one above the number of items added: three items give 4. The third item
    // raises it although there are rows for two.
    EXPECT_EQ(menu.getResultItems(), 4);
    for (const char* name : {"collection-panel-1", "collection-item-1", "collection-text-1-name",
                             "collection-panel-2", "collection-text-2"})
        EXPECT_TRUE(shown(menu, "gameplay", name)) << name;
    // Items 3 and 12 belong to sets 1 and 3.
    EXPECT_EQ(text(menu.findInWindow("gameplay", "collection-text-1-name")),
              "(" + localisedKey(grv::collectionSetKey(1)) + ")");
    EXPECT_EQ(text(menu.findInWindow("gameplay", "collection-text-2-name")),
              "(" + localisedKey(grv::collectionSetKey(3)) + ")");
    // Meeting the goals ends the level. The results status must come within 10 frames, and a
    // negative result from runUntil() means it did not; one more frame then lets the popup appear.
    profile().fillGoals();
    ASSERT_GE(runUntil([&] { return level.getStatus() == grv::GAME_STATUS_RESULTS_SCREEN; }, 10),
              0);
    frame();
    EXPECT_TRUE(shown(menu, "gameplay", "popup-results"));
    EXPECT_FALSE(shown(menu, "gameplay", "label-nocollections")) << "two rows were added";
    EXPECT_EQ(text(find("results-giver-text")), localised("results_text_kolesik_gold"));

    click("results-button-ok", false);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_ACHIEVES_SCREEN);
}

TEST_F(HudTest, ACompleteSetOpensTheSlotsWhoseOkAppliesThem) {
    // Items 1 to 5 make up the first set. They are added before the level is made, because without
    // a complete set the goals' OK button leads on to play and the slots never wait for an answer.
    for (std::int32_t item = 1; item <= 5; ++item)
        profile().incrementCollectionItem(item);
    SceneGamePlay& level = firstLevel();
    grv::Collections& slots = *level.gameMenu->collections;
    click("goals-button-ok");
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_COLLECTIONS_SCREEN);
    EXPECT_EQ(slots.getMode(), grv::COLLECTIONS_SLOTS);
    // The slots have a menu manager of their own, so the driver must be turned to it; the finds
    // and clicks below then look there and no longer on the HUD.
    useScreen(&slots, slots.getManager(), Route::Scene, false);
    // The complete set into the first slot (list items are clicked through the screen).
    click("collections-slots-slot1");
    ASSERT_NE(find("button_trade_0"), nullptr);
    slots.onEvent(find("button_trade_0"), ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    frame();
    click("collections-slots-ok", false);
    // The screen closes with the click, but the level learns of it in the next frame, so its
    // status is checked after that.
    EXPECT_EQ(slots.getMode(), grv::COLLECTIONS_CLOSED);
    frame();
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_COLLECTIONS_SCREEN_APPLY);
}

// --- The tutorial dialog --------------------------------------------------------------------

TEST_F(HudTest, TheTutorialDialogsNextIsTakenOnceAndClosingGivesTheStatusBack) {
    SceneGamePlay& level = playing();
    grv::GameMenu& menu = *level.gameMenu;
    menu.showTutorialDialog(true);
    // The second argument picks the status: true gives TUTORIAL_DIALOG, false gives the NOFREEZ
    // one used further down. The status before it is saved so that closing can restore it.
    menu.showTutorialText("$exit_confirm", true);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TUTORIAL_DIALOG);
    EXPECT_EQ(menu.getSavedStatus(), grv::GAME_STATUS_PLAY);
    // The dialog takes a number of frames to open. The next button is clicked only after it has
    // reached DIALOG_OPENED, and the limit of 200 keeps a stuck dialog from hanging the test.
    ASSERT_GE(runUntil([&] { return menu.getState() == grv::DIALOG_OPENED; }, 200), 0);
    frame();
    useScreen(&menu.getDialog(), &menu.getDialog().getMenuManager(), Route::Scene, false);
    click("cutscene-next", false);
    // Taking the click also clears it, so one click moves the tutorial on by one step and the
    // second call finds nothing.
    EXPECT_TRUE(menu.takeTutorialNext());
    EXPECT_FALSE(menu.takeTutorialNext());
    menu.showTutorialDialog(false);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);

    // A restart under the dialog keeps its status: the saved one is forgotten.
    menu.showTutorialDialog(true);
    menu.showTutorialText("$exit_confirm", false);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ);
    // The status changes while the dialog is open. If closing then wrote the saved PLAY back, the
    // restart would be lost.
    level.overwriteStatus(grv::GAME_STATUS_RESTART);
    menu.showTutorialDialog(false);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_RESTART);
    EXPECT_EQ(menu.getSavedStatus(), grv::GAME_STATUS_NONE);
}

// --- The developer panel --------------------------------------------------------------------

TEST_F(HudTest, TheDeveloperPanelOpensWithTheMarkerAndItsButtonsWork) {
    SceneGamePlay& level = playing();
    grv::GameMenu& menu = *level.gameMenu;
    // The folder object lives to the end of the test, so the marker file stays in place for every
    // press of the key below.
    testsupport::TempFolder folder("grv-hud-marker");
    ruvo::GUI::setDeveloperMarkerFolder(folder.path());
    key(112);
    EXPECT_FALSE(menu.isCheatsShown()) << "no marker file";
    // The temporary stream is closed at the end of this statement, so the file exists before the
    // key is pressed again.
    std::ofstream(ruvo::GUI::developerMarkerPath()) << "";
    key(112);
    frame();
    ASSERT_TRUE(menu.isCheatsShown());

    const std::int32_t money = profile().getMoney();
    click("cheats-money");
    EXPECT_EQ(profile().getMoney(), money + 900);
    click("cheats-speedup");
    EXPECT_FLOAT_EQ(channel(ruvo::Timer::GAME_TIME).speed, speeds[0] + 0.5f);
    EXPECT_FLOAT_EQ(channel(ruvo::Timer::LEVEL_TIME).speed, speeds[1] + 0.5f);
    // One step more than needed: from a saved speed of 1.0 raised to 1.5, steps of 0.5 give 1.0,
    // 0.5 and 0, and the fourth must stay at 0.
    for (int i = 0; i < 4; ++i)
        click("cheats-speeddown");
    EXPECT_FLOAT_EQ(channel(ruvo::Timer::GAME_TIME).speed, 0.0f) << "no clock runs backwards";
    EXPECT_FLOAT_EQ(channel(ruvo::Timer::LEVEL_TIME).speed, 0.0f);
    // Sets the clocks going again, so the remaining buttons are not tried with time standing
    // still.
    channel(ruvo::Timer::GAME_TIME).speed = speeds[0];
    channel(ruvo::Timer::LEVEL_TIME).speed = speeds[1];
    const float rate = profile().getComboRate();
    click("cheats-combopoints");
    EXPECT_FLOAT_EQ(profile().getComboRate(), rate + 1.0f);
    char caption[32];
    // %g leaves out trailing zeros, so a rate of 2 is expected as "Cpoints: 2".
    std::snprintf(caption, sizeof caption, "Cpoints: %g", double(rate + 1.0f));
    EXPECT_EQ(text(find("cheats-combopoints")), caption);
    profile().incrementCollectionItem(7);
    // 300 is past what one byte can hold. A count that wrapped would stand at 300 - 256 = 44
    // instead of 255.
    for (int i = 0; i < 300; ++i)
        profile().incrementCollectionItem(9);
    // The button adds one of each item checked below: item 1 goes from 0 to 1, item 7 from 1 to 2,
    // and item 9 must stay at its limit instead of wrapping to 0.
    click("cheats-collections");
    EXPECT_EQ(profile().getCollectionItemCount(1), 1);
    EXPECT_EQ(profile().getCollectionItemCount(7), 2);
    EXPECT_EQ(profile().getCollectionItemCount(9), 255) << "the counts stay at 255";
    click("cheats-skip-level", false);
    EXPECT_TRUE(profile().areGoalsMet());

    key(112);
    EXPECT_FALSE(menu.isCheatsShown());
}

// --- Board names without numbers --------------------------------------------------------------

TEST_F(HudTest, ABoardNameWithoutNumbersIsLoggedOnceAndChangesNothing) {
    SceneGamePlay& level = playing();
    grv::GameMenu& menu = *level.gameMenu;
    const std::int32_t money = profile().getMoney();
    // One case: the control name sent in, the event it comes with, and how the logged message
    // begins.
    struct Row {
        const char* name;
        std::int32_t type;
        const char* logged;
    };
    // The names break in different places: a letter instead of the first number, one number with
    // the second missing, nothing between the underscores, and letters for both numbers under a
    // hover event.
    const Row rows[] = {
        {"building_set_x_confirm", ruvo::GUI::GUI_EVENT_CLICK, "Building set arguments"},
        {"building_set_1_accept", ruvo::GUI::GUI_EVENT_CLICK, "Building set arguments"},
        {"transport_set__accept", ruvo::GUI::GUI_EVENT_CLICK, "Transport set arguments"},
        {"board_update_a_b", ruvo::GUI::GUI_EVENT_ENTER, "Building set arguments"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Made anew for each row, so the counts below do not include messages from the rows
        // before.
        testsupport::LogCapture log;
        // No control on the HUD bears such a name, so a loose label with no parent carries it and
        // the event is handed to the menu directly.
        ruvo::GUI::Label probe(row.name, nullptr);
        menu.onEvent(&probe, row.type, 100, 100, 0);
        // At the error level, once.
        EXPECT_EQ(log.count(std::string("class=\"error\">") + row.logged), 1) << log.text();
        // Counted again without the level: together with the line above, this rules out a second
        // copy of the message at another level.
        EXPECT_EQ(log.count(row.logged), 1);
        EXPECT_EQ(menu.getSelectedBoard(), 0u);
        EXPECT_FALSE(menu.isBoardHintPending());
        EXPECT_EQ(profile().getMoney(), money);
    }

    // A board taken away: its parts' clicks find no board and do nothing.
    const auto board = std::find_if(menu.getBoards().begin(), menu.getBoards().end(),
                                    [](const auto& b) { return b.type == 0; });
    ASSERT_NE(board, menu.getBoards().end());
    // The names are built before clearBoards(), since the iterator must not be used once the list
    // has been emptied.
    const std::string confirm = partName(*board, "confirm");
    const std::string accept = partName(*board, "accept");
    menu.clearBoards();
    for (const std::string& name : {confirm, accept}) {
        // These names hold proper numbers, so they can be read; it is the search for the board
        // that comes back empty. Neither the selection nor the money may change.
        ruvo::GUI::Label probe(name.c_str(), nullptr);
        menu.onEvent(&probe, ruvo::GUI::GUI_EVENT_CLICK, 100, 100, 0);
    }
    EXPECT_EQ(menu.getSelectedBoard(), 0u);
    EXPECT_EQ(profile().getMoney(), money);
}

} // namespace
