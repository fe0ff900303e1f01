// The in-game menu's stand-in, driven by a farm level on the scene harness: its log of calls
// with their arguments, the status effects the level relies on (goals, help, tutorial text and
// dialog, the collection choice), the shop mode, the switches a test works, and the board
// rule of upgrade levels.
#include "game/support/scene_harness.h"

#include "gameplay/scene_game_play.h"
#include "ui/board_tables.h"
#include "ui/game_menu.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using grv::GameMenu;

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

TEST_F(GameMenuTest, TheStandInMakesNoControls) {
    EXPECT_EQ(menu->addBoard(1, 100, 0.0f, 0.0f, 0.0f, 0, 15, false), nullptr);
    EXPECT_EQ(menu->addProgressBar("storage", 0.0f, 0.0f, 0.0f, 4), nullptr);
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

TEST_F(GameMenuTest, TheNextButtonAndTheSkipAreTakenOnce) {
    EXPECT_FALSE(menu->takeTutorialNext());
    EXPECT_FALSE(menu->takeSkipConfirmed());
    menu->pressTutorialNext();
    EXPECT_FALSE(menu->takeSkipConfirmed());
    EXPECT_TRUE(menu->takeTutorialNext());
    EXPECT_FALSE(menu->takeTutorialNext());
    menu->confirmSkip();
    EXPECT_TRUE(menu->takeSkipConfirmed());
    EXPECT_FALSE(menu->takeSkipConfirmed());
}

TEST_F(GameMenuTest, TheCollectionChoiceAppliesOnceItHasClosed) {
    in(grv::GAME_STATUS_COLLECTIONS_SCREEN);
    menu->showCollectionsSlots(true, false);
    EXPECT_TRUE(menu->isCollectionsShown());
    menu->updateCollectionsScreen();
    menu->updateCollectionsScreen();
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_COLLECTIONS_SCREEN);
    menu->takeCalls();

    menu->closeCollectionsChoice();
    menu->updateCollectionsScreen();
    EXPECT_EQ(level->getStatus(), grv::GAME_STATUS_COLLECTIONS_SCREEN_APPLY);
    EXPECT_EQ(menu->takeCalls(), (std::vector<std::string>{"updateCollectionsScreen()",
                                                           "showCollectionsSlots(false, true)"}));
    // Closing without applying sets nothing.
    in(grv::GAME_STATUS_COLLECTIONS_SCREEN);
    menu->showCollectionsSlots(false, false);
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
    EXPECT_FALSE(menu->onPointerMove(5, 6));
    EXPECT_FALSE(menu->onPointerDown(5, 6, 1));
    EXPECT_FALSE(menu->onPointerUp(5, 6, 1));
    menu->pointerOverHud = true;
    EXPECT_TRUE(menu->onPointerMove(7, 8));
    EXPECT_TRUE(menu->onPointerDown(7, 8, 3));
    EXPECT_TRUE(menu->onPointerUp(7, 8, 3));
    EXPECT_EQ(menu->takeCalls(),
              (std::vector<std::string>{"onPointerMove(5, 6)", "onPointerDown(5, 6, 1)",
                                        "onPointerUp(5, 6, 1)", "onPointerMove(7, 8)",
                                        "onPointerDown(7, 8, 3)", "onPointerUp(7, 8, 3)"}));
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

TEST(BoardUpgradeLevel, IsTheUidModFiveButTheWellsCapacityByLevel) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {100, 0}, {101, 5}, {102, 7}, {103, 10}, {104, 1}, {105, 0}, {106, 1},
        {109, 4}, {111, 1}, {113, 3}, {180, 0},  {184, 4}, {99, 4},  {0, 0},
    };
    for (const auto& [uid, level] : cases)
        EXPECT_EQ(grv::boardUpgradeLevel(uid), level) << uid;
}

} // namespace
