// The in-game menu's stand-in, driven by a farm level on the scene harness: its log of calls
// with their arguments, the status effects the level relies on (goals, help, tutorial text and
// dialog, the collection choice), the shop mode, the switches a test works, and the board
// rule of upgrade levels; on the screen driver, its real tutorial dialog (the text shown, the
// next button and the skip question clicked through the menu's pointer operations) and its
// real collection slots, drawn and given the pointer in their status.
#include "game/support/scene_harness.h"
#include "sample_screen_fixture.h"

#include "gameplay/scene_game_play.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "ui/board_tables.h"
#include "ui/collections.h"
#include "ui/cutscene_menu.h"
#include "ui/game_controls.h"
#include "ui/game_menu.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using grv::GameMenu;

// Lays a HUD button over the whole screen, or puts it back where the layout has it, so that the
// HUD's manager finds the pointer over its GUI or not; the render lets the manager take its
// window.
void coverScreen(GameMenu& menu, bool cover) {
    ruvo::GUI::Control* button = menu.findHudControl("buy-chicken");
    ASSERT_NE(button, nullptr);
    if (cover)
        button->SetRect(0.0f, 0.0f, 1.0f, 1.0f);
    else
        button->SetRect(0.02f, 0.88f, 0.08f, 0.98f);
    menu.render();
}

class GameMenuTest : public scenetest::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        level = &makeScene<grv::SceneGamePlay>(1);
        menu = level->gameMenu.get();
        menu->takeCalls();
    }

    // Puts the level in a status without the status rules.
    void in(grv::GameStatus status) {
        level->resetStatus();
        level->overwriteStatus(status);
    }

    grv::SceneGamePlay* level = nullptr;
    GameMenu* menu = nullptr;
};

TEST_F(GameMenuTest, EveryCallIsLoggedWithItsArguments) {
    ruvo::Matrix4f view;
    view.m[12] = 2.5f;
    menu->showHud(true);
    menu->addBoard(4, 110, 1.5f, -2.0f, 75.0f, 1, 120, false);
    menu->addProgressBar("well", 10.0f, 20.25f, 0.0f, 6);
    menu->addProgressBar(nullptr, 0.0f, 0.0f, 0.0f, 4);
    menu->setHudTransform2(view);
    menu->showTutorialText("$tut_1_welcome", true);
    menu->showCollectionsSlots(true, false);
    menu->resetHud();
    EXPECT_EQ(menu->takeCalls(), (std::vector<std::string>{
                                     "showHud(true)",
                                     "addBoard(4, 110, 1.5, -2, 75, 1, 120, false)",
                                     "addProgressBar(well, 10, 20.25, 0, 6)",
                                     "addProgressBar(null, 0, 0, 0, 4)",
                                     "setHudTransform2([1 0 0 0 0 1 0 0 0 0 1 0 2.5 0 0 1])",
                                     "showTutorialText($tut_1_welcome, true)",
                                     "showCollectionsSlots(true, false)",
                                     "resetHud()",
                                 }));
    EXPECT_TRUE(menu->getCalls().empty());

    menu->showShop(2);
    menu->showShop(0);
    menu->showResults(false);
    EXPECT_EQ(menu->countCalls("showShop"), 2);
    EXPECT_EQ(menu->countCalls("show"), 0) << "a name, not a prefix";
}

TEST_F(GameMenuTest, BoardsAreWindowsWithAPriceAndAnIconUntilCleared) {
    ruvo::GUI::Window* board = menu->addBoard(1, 100, 0.0f, 0.0f, 0.0f, 0, 15, false);
    ASSERT_NE(board, nullptr);
    EXPECT_NE(dynamic_cast<ruvo::GUI::Label*>(board->GetContainer()->FindChild("price")), nullptr);
    EXPECT_NE(dynamic_cast<ruvo::GUI::Image*>(board->GetContainer()->FindChild("icon")), nullptr);
    EXPECT_NE(menu->addProgressBar("storage", 0.0f, 0.0f, 0.0f, 4), nullptr);
    ASSERT_EQ(menu->getBoards().size(), 2u) << "bars are entries too";
    EXPECT_EQ(menu->getBoards()[0].control, board);
    EXPECT_EQ(menu->getBoards()[1].type, 4);
    menu->clearBoards();
    EXPECT_TRUE(menu->getBoards().empty());
}

TEST_F(GameMenuTest, TheGoalsPopupSetsItsStatusOnlyWhenItsModeChanges) {
    in(grv::GAME_STATUS_TO_OPEN);
    menu->showGoals(0); // the mode shown at the start
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_TO_OPEN);
    menu->showGoals(1);
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_GOALS_SCREEN);
    EXPECT_EQ(menu->getGoalsMode(), 1);
    in(grv::GAME_STATUS_PLAY);
    menu->showGoals(1); // called again every step: already shown
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_PLAY);
    menu->showGoals(2);
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_GOALS_PAUSE);
    menu->showGoals(0);
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_GOALS_PAUSE);
    menu->showGoals(1);
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_GOALS_SCREEN);

    // The goals-exit question forgets the mode, so the popup comes back after it.
    menu->showGoalsExitConfirmation(true);
    in(grv::GAME_STATUS_PLAY);
    menu->showGoals(1);
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_GOALS_SCREEN);
    EXPECT_EQ(menu->countCalls("showGoals"), 7);
}

TEST_F(GameMenuTest, ClosingAHelpScreenReturnsToThePause) {
    const std::vector<std::pair<std::string, std::function<void(bool)>>> screens = {
        {"showHelp", [this](bool show) { menu->showHelp(show); }},
        {"showHelpAnimals", [this](bool show) { menu->showHelpAnimals(show); }},
        {"showHelpAchieve", [this](bool show) { menu->showHelpAchieve(show); }},
    };
    for (const auto& [name, show] : screens) {
        in(grv::GAME_STATUS_HELP);
        show(true);
        EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_HELP) << name;
        show(false);
        EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_PAUSE) << name;
        EXPECT_EQ(menu->takeCalls(), (std::vector<std::string>{name + "(true)", name + "(false)"}));
    }
}

TEST_F(GameMenuTest, TheTutorialTextFreezesOnlyWithItsNextButton) {
    in(grv::GAME_STATUS_PLAY);
    menu->showTutorialText("$tut_2", true);
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_TUTORIAL_DIALOG);
    menu->showTutorialText("$tut_3", false);
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ);
}

TEST_F(GameMenuTest, TheTutorialDialogGivesBackTheStatusItOpenedOver) {
    in(grv::GAME_STATUS_SHOP_BUY);
    menu->showTutorialDialog(true);
    menu->showTutorialText("$tut_4", true);
    menu->showTutorialDialog(true); // opening again over its own status keeps the first
    menu->showTutorialDialog(false);
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_SHOP_BUY);

    // A restart while the dialog is open: the remembered status is forgotten for good.
    in(grv::GAME_STATUS_PLAY);
    menu->showTutorialDialog(true);
    menu->showTutorialText("$tut_5", false);
    level->overwriteStatus(grv::GAME_STATUS_RESTART);
    menu->showTutorialDialog(false);
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_RESTART);
    in(grv::GAME_STATUS_TUTORIAL_DIALOG);
    menu->showTutorialDialog(false);
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_TUTORIAL_DIALOG);
}

// The level's menu on the screen driver: the frames render the menu, and the driver's hand goes
// through the menu's pointer operations, as the level hands them on.
class GameMenuDialog : public screentest::SampleScreenTest {
protected:
    class MenuPointer : public ruvo::GUI::MenuHandler {
    public:
        void onUpdate(ruvo::GUI::Container*) override {}
        void onEvent(ruvo::GUI::Control*, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t) override {}
        bool onPointerMove(std::int32_t x, std::int32_t y) override {
            return menu->onPointerMove(x, y);
        }
        bool onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override {
            return menu->onPointerUp(x, y, button);
        }
        bool onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override {
            return menu->onPointerDown(x, y, button);
        }
        GameMenu* menu = nullptr;
    };

    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        level = &makeScene<grv::SceneGamePlay>(1);
        menu = level->gameMenu.get();
        pointer.menu = menu;
        useScreen(&pointer, &menu->getDialog().getMenuManager(), Route::Screen, false);
        drawExtra = [this] {
            menu->render();
            renderer->flush();
        };
        level->resetStatus();
        level->overwriteStatus(grv::GAME_STATUS_PLAY);
    }
    std::u16string speech() {
        auto* label = dynamic_cast<ruvo::GUI::Label*>(find("cutscene-text"));
        return label && label->GetText() ? label->GetText() : u"";
    }
    // The tutorial's dialog opened with a text, as the tutorial opens it.
    void openWith(const char* key, bool withNext) {
        menu->showTutorialDialog(true);
        menu->showTutorialText(key, withNext);
        ASSERT_GE(runUntil(
                      [&] {
                          return menu->getDialog().getState() == grv::DIALOG_IDLE &&
                                 menu->getDialog().isWindowShown();
                      },
                      200),
                  0);
    }

    grv::SceneGamePlay* level = nullptr;
    GameMenu* menu = nullptr;
    MenuPointer pointer;
};

TEST_F(GameMenuDialog, TheTutorialsTextNextButtonAndSkipQuestionAreTheDialogs) {
    openWith("$cutscene_skip", true);
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_TUTORIAL_DIALOG);
    EXPECT_TRUE(menu->isDialogActive());
    EXPECT_EQ(speech(), u"Skip this scene?");
    EXPECT_EQ(menu->getDialog().getMode(), grv::CUTSCENE_MODE_TUTORIAL);
    EXPECT_FALSE(menu->takeTutorialNext());
    ASSERT_TRUE(click("cutscene-next"));
    EXPECT_TRUE(menu->takeTutorialNext());
    EXPECT_FALSE(menu->takeTutorialNext());

    // The world waits for the dialog: it takes every pointer event.
    EXPECT_TRUE(menu->onPointerMove(5, 5));
    ASSERT_TRUE(click("cutscene-windows-close"));
    EXPECT_EQ(activeWindow(), "confirmation");
    EXPECT_EQ(std::u16string(dynamic_cast<ruvo::GUI::Label*>(find("text-confirmation"))->GetText()),
              u"Skip the rest of the lesson?");
    EXPECT_FALSE(menu->takeSkipConfirmed());
    ASSERT_TRUE(click("button-ok-confirmation"));
    EXPECT_TRUE(menu->takeSkipConfirmed());
    EXPECT_FALSE(menu->takeSkipConfirmed());

    // Closing takes the skip question down and gives the status back.
    menu->showTutorialDialog(false);
    EXPECT_FALSE(menu->getDialog().isConfirmationShown());
    EXPECT_FALSE(menu->isDialogActive());
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_PLAY);
    EXPECT_EQ(menu->getDialog().getState(), grv::DIALOG_CLOSE_REQUESTED);
}

TEST_F(GameMenuDialog, WithoutTheNextButtonTheHudGetsWhatTheDialogLeaves) {
    openWith("$cutscene_skip", false);
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ);
    EXPECT_FALSE(clickable("cutscene-next"));
    coverScreen(*menu, true);
    menu->onPointerMove(2, 3);              // the pointer comes over the button
    EXPECT_TRUE(menu->onPointerMove(2, 2)); // off the dialog: the HUD's answer
    coverScreen(*menu, false);
    EXPECT_FALSE(menu->onPointerMove(2, 2));
    const ruvo::Vector2f over = find("cutscene-skip")->GetAbsoluteRect().center();
    EXPECT_TRUE(menu->onPointerMove(std::int32_t(over.x), std::int32_t(over.y)));
    // Outside the tutorial dialog's statuses the dialog gets nothing.
    level->overwriteStatus(grv::GAME_STATUS_PLAY);
    EXPECT_FALSE(menu->onPointerMove(std::int32_t(over.x), std::int32_t(over.y)));
    EXPECT_FALSE(menu->isDialogActive());
}

TEST_F(GameMenuTest, TheCollectionChoiceAppliesOnceItsScreenHasClosed) {
    grv::Collections& screen = *menu->collections;
    in(grv::GAME_STATUS_COLLECTIONS_SCREEN);
    menu->showCollectionsSlots(true, false);
    EXPECT_EQ(screen.getMode(), grv::COLLECTIONS_SLOTS);
    menu->updateCollectionsScreen();
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_COLLECTIONS_SCREEN);
    // The slot pick's list is still the slots screen: nothing applies.
    screen.showListForSlots();
    menu->updateCollectionsScreen();
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_COLLECTIONS_SCREEN);
    menu->takeCalls();

    screen.onEvent(screen.findControl("collections-list", "collections-list-close"),
                   ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    EXPECT_EQ(screen.getMode(), grv::COLLECTIONS_SLOTS);
    screen.onEvent(screen.findControl("collections-slots", "collections-slots-close"),
                   ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    EXPECT_EQ(screen.getMode(), grv::COLLECTIONS_CLOSED);
    menu->updateCollectionsScreen();
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_COLLECTIONS_SCREEN_APPLY);
    EXPECT_EQ(menu->takeCalls(), (std::vector<std::string>{"updateCollectionsScreen()",
                                                           "showCollectionsSlots(false, true)"}));
    // Closing without applying closes the screen and sets nothing.
    in(grv::GAME_STATUS_COLLECTIONS_SCREEN);
    menu->showCollectionsSlots(true, false);
    menu->showCollectionsSlots(false, false);
    EXPECT_EQ(screen.getMode(), grv::COLLECTIONS_CLOSED);
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_COLLECTIONS_SCREEN);
}

TEST_F(GameMenuTest, TheShopRemembersItsMode) {
    EXPECT_EQ(menu->getShopMode(), 0);
    for (std::int32_t mode : {3, 1, 2, 0}) {
        menu->showShop(mode);
        EXPECT_EQ(menu->getShopMode(), mode);
    }
    in(grv::GAME_STATUS_PLAY);
    menu->showShop(1);
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_PLAY) << "the level sets the shop statuses";
}

TEST_F(GameMenuTest, PointerOperationsAnswerWhetherThePointerIsOverTheHud) {
    menu->render();
    EXPECT_FALSE(menu->onPointerMove(5, 6));
    EXPECT_FALSE(menu->onPointerDown(5, 6, 1));
    EXPECT_FALSE(menu->onPointerUp(5, 6, 1));
    coverScreen(*menu, true);
    menu->onPointerMove(7, 7); // the pointer comes over the button
    EXPECT_TRUE(menu->onPointerMove(7, 8));
    EXPECT_TRUE(menu->onPointerDown(7, 8, 1));
    EXPECT_TRUE(menu->onPointerUp(7, 8, 1));
    EXPECT_EQ(menu->takeCalls(),
              (std::vector<std::string>{"onPointerMove(5, 6)", "onPointerDown(5, 6, 1)",
                                        "onPointerUp(5, 6, 1)", "onPointerMove(7, 7)",
                                        "onPointerMove(7, 8)", "onPointerDown(7, 8, 1)",
                                        "onPointerUp(7, 8, 1)"}));
}

TEST_F(GameMenuTest, TheLogDropsItsOlderHalfAtItsLimit) {
    for (std::size_t i = 0; i < GameMenu::kLogLimit; ++i)
        menu->setCombometerValue(std::int32_t(i));
    ASSERT_EQ(menu->getCalls().size(), GameMenu::kLogLimit);
    menu->showCombometer(false);
    const std::vector<std::string>& calls = menu->getCalls();
    ASSERT_EQ(calls.size(), GameMenu::kLogLimit / 2 + 1);
    EXPECT_EQ(calls.front(), "setCombometerValue(" + std::to_string(GameMenu::kLogLimit / 2) + ")");
    EXPECT_EQ(calls.back(), "showCombometer(false)");
}

// The collection slots in their status: the menu draws the screen after the HUD and hands it
// every pointer event; the driver reads and clicks the screen's own windows.
class GameMenuCollections : public GameMenuDialog {
protected:
    void SetUp() override {
        GameMenuDialog::SetUp();
        if (HasFatalFailure())
            return;
        grv::ProfileManager::getInstance().resetGameProgress();
        for (std::int32_t item = 6; item <= 10; ++item) // set 2 complete
            grv::ProfileManager::getInstance().incrementCollectionItem(item);
        useScreen(&pointer, menu->collections->getManager(), Route::Screen, false);
        level->resetStatus();
        level->overwriteStatus(grv::GAME_STATUS_COLLECTIONS_SCREEN);
    }
    void TearDown() override {
        grv::ProfileManager::getInstance().resetGameProgress();
        GameMenuDialog::TearDown();
    }
    int drawsInAFrame() {
        const int before = callCount("DrawIndexedPrimitive") + callCount("DrawPrimitive");
        frame();
        return callCount("DrawIndexedPrimitive") + callCount("DrawPrimitive") - before;
    }
};

TEST_F(GameMenuCollections, TheSlotsScreenIsDrawnAndTakesThePointerInItsStatusOnly) {
    grv::Collections& screen = *menu->collections;
    menu->showCollectionsSlots(true, false);
    const int withScreen = drawsInAFrame();
    EXPECT_EQ(activeWindow(), "collections-slots");
    level->overwriteStatus(grv::GAME_STATUS_COLLECTIONS_SCREEN_APPLY);
    const int without = drawsInAFrame();
    EXPECT_GT(withScreen, without) << "drawn in its status only";

    // Outside its status the screen gets nothing: the HUD answers.
    ASSERT_TRUE(click("collections-slots-slot1"));
    EXPECT_EQ(screen.getMode(), grv::COLLECTIONS_SLOTS);
    EXPECT_FALSE(menu->onPointerMove(1, 1));

    // In it, every pointer event is the screen's, over it or not.
    level->overwriteStatus(grv::GAME_STATUS_COLLECTIONS_SCREEN);
    EXPECT_TRUE(menu->onPointerMove(1, 1));
    ASSERT_TRUE(click("collections-slots-slot1"));
    EXPECT_EQ(screen.getMode(), grv::COLLECTIONS_LIST_SLOTS);
    EXPECT_EQ(activeWindow(), "collections-list");
    // The list's items are reached through the screen's events (undrawn sets overlap).
    screen.onEvent(find("button_trade_1"), ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    frame();
    EXPECT_EQ(screen.getSlotSet(1), 2);
    menu->updateCollectionsScreen();
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_COLLECTIONS_SCREEN);

    ASSERT_TRUE(click("collections-slots-ok"));
    EXPECT_EQ(screen.getMode(), grv::COLLECTIONS_CLOSED);
    EXPECT_EQ(grv::ProfileManager::getInstance().getActiveEffect(0), 2);
    menu->updateCollectionsScreen();
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_COLLECTIONS_SCREEN_APPLY);
}

TEST(BoardUpgradeLevel, IsTheUidModFiveButTheWellsCapacityByLevel) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {100, 0}, {101, 5}, {102, 7}, {103, 10}, {104, 1}, {105, 0}, {106, 1},
        {109, 4}, {111, 1}, {113, 3}, {180, 0},  {184, 4}, {99, 4},  {0, 0},
    };
    for (const auto& [uid, level] : cases)
        EXPECT_EQ(grv::boardUpgradeLevel(uid), level) << uid;
}

} // namespace
