// The brief menu on the dialog driver with the sample store's layouts and texts: the level
// question (its text, OK leaving it open, Cancel and closing), the skip question owning the
// confirmation's buttons during a cut-scene, "exit" overwriting the status, and the letterbox
// a cut-scene starts and lets go.
#include "ui/brief_menu.h"

#include "dialog_driver.h"

#include "core/timer.h"
#include "gameplay/game_controller.h"
#include "gui/button.h"
#include "gui/container.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using grv::BriefMenu;
using grv::GameController;

class BriefMenuTest : public dialogtest::DialogDriver<BriefMenu> {
protected:
    std::unique_ptr<BriefMenu> makeDialog() override {
        return std::make_unique<BriefMenu>(&controller);
    }
    void SetUp() override {
        DialogDriver::SetUp();
        if (HasFatalFailure())
            return;
        dialog->showBrief();
        frame();
        ASSERT_EQ(activeWindow(), "brief");
    }
    grv::IBriefScene& scene() { return *dialog; }

    GameController controller;
};

TEST_F(BriefMenuTest, TheLevelQuestionNamesTheLevelAndOkLeavesItOpen) {
    scene().showConfirmation("$level_1_warm_welcome");
    frame();
    EXPECT_EQ(activeWindow(), "confirmation");
    EXPECT_TRUE(scene().isConfirmationOpen());
    EXPECT_FALSE(scene().isConfirmed());
    EXPECT_EQ(textOf("text-confirmation"), u"Do you want to play \"A Warm Welcome\"?");
    EXPECT_TRUE(clickable("button-ok-confirmation"));
    EXPECT_FALSE(clickable("button-okone-confirmation"));

    ASSERT_TRUE(click("button-ok-confirmation"));
    EXPECT_TRUE(scene().isConfirmed());
    EXPECT_TRUE(scene().isConfirmationOpen());
    EXPECT_EQ(activeWindow(), "confirmation");
    EXPECT_FALSE(dialog->takeSkipConfirmed()); // the dialog's skip question was not asked

    // A later question starts unanswered.
    scene().showConfirmation("$level_2_first_harvest");
    EXPECT_FALSE(scene().isConfirmed());
    EXPECT_TRUE(scene().isConfirmationOpen());
    EXPECT_EQ(textOf("text-confirmation"), u"Do you want to play \"The First Harvest\"?");

    ASSERT_TRUE(click("button-cancel-confirmation"));
    EXPECT_FALSE(scene().isConfirmationOpen());
    EXPECT_FALSE(scene().isConfirmed());
    EXPECT_EQ(activeWindow(), "brief");

    scene().showConfirmation("$level_3_market_day");
    frame();
    ASSERT_TRUE(click("button-ok-confirmation"));
    scene().showConfirmation(nullptr);
    frame();
    EXPECT_FALSE(scene().isConfirmationOpen());
    EXPECT_FALSE(scene().isConfirmed());
    EXPECT_EQ(activeWindow(), "brief");
}

TEST_F(BriefMenuTest, TheLevelsNameGoesIntoTheQuestionAsItReads) {
    // A name is looked up once, by the label; what it reads is never a key or a format again.
    struct Case {
        const char* key;
        const char16_t* question;
    };
    const Case cases[] = {
        {"$level_4_mayors_order", u"Do you want to play \"The Mayor's Order\"?"},
        {"$no_such_level", u"Do you want to play \"Not_Found:no_such_level\"?"},
        {"plain %s name", u"Do you want to play \"plain %s name\"?"},
        {"$npc_chef", u"Do you want to play \"The Chef\"?"},
    };
    for (const Case& c : cases) {
        scene().showConfirmation(c.key);
        EXPECT_EQ(textOf("text-confirmation"), c.question) << c.key;
    }
}

TEST_F(BriefMenuTest, DuringACutsceneTheButtonsAnswerTheSkipQuestion) {
    dialog->askSkip();
    EXPECT_TRUE(dialog->isCutsceneActive());
    frame();
    EXPECT_EQ(activeWindow(), "confirmation");
    EXPECT_EQ(textOf("text-confirmation"), u"Skip this scene?");
    ASSERT_TRUE(click("button-ok-confirmation"));
    EXPECT_TRUE(dialog->takeSkipConfirmed());
    EXPECT_FALSE(scene().isConfirmed());
    EXPECT_FALSE(scene().isConfirmationOpen());
    EXPECT_EQ(activeWindow(), "confirmation");

    ASSERT_TRUE(click("button-cancel-confirmation"));
    EXPECT_EQ(activeWindow(), "cutscene");
    EXPECT_FALSE(dialog->isConfirmationShown());
    EXPECT_FALSE(scene().isConfirmationOpen());

    // Once the cut-scene ends, the buttons answer the level question again.
    dialog->setDialogActive(false);
    scene().showConfirmation("$level_1_warm_welcome");
    frame();
    ASSERT_TRUE(click("button-ok-confirmation"));
    EXPECT_TRUE(scene().isConfirmed());
    EXPECT_FALSE(dialog->takeSkipConfirmed());
}

TEST_F(BriefMenuTest, ExitOverwritesTheTopStatusWhateverIsUp) {
    controller.setStatus(grv::GAME_STATUS_PLAY);
    controller.setStatus(grv::GAME_STATUS_TO_PAUSE);
    controller.setStatus(grv::GAME_STATUS_PAUSE); // the world frozen: both clocks stopped
    ASSERT_EQ(controller.getStatusStack().size(), 2u);
    const ruvo::Timer& timer = ruvo::Timer::getInstance();
    const bool gameTime = timer.channels[ruvo::Timer::GAME_TIME].active;
    const bool levelTime = timer.channels[ruvo::Timer::LEVEL_TIME].active;
    ASSERT_FALSE(gameTime);
    ASSERT_TRUE(click("exit"));
    EXPECT_EQ(controller.getStatus(), grv::GAME_STATUS_EXIT);
    ASSERT_EQ(controller.getStatusStack().size(), 2u);
    EXPECT_EQ(controller.getStatusStack().front(), grv::GAME_STATUS_PLAY);
    // No status rule ran: the clocks are as they were.
    EXPECT_EQ(timer.channels[ruvo::Timer::GAME_TIME].active, gameTime);
    EXPECT_EQ(timer.channels[ruvo::Timer::LEVEL_TIME].active, levelTime);

    // With the dialog and its skip question up, "exit" still leaves.
    controller.overwriteStatus(grv::GAME_STATUS_PLAY);
    dialog->showCutsceneDialog(true);
    dialog->askSkip();
    frame();
    ASSERT_EQ(activeWindow(), "confirmation");
    dialog->onEvent(control("exit"), ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    EXPECT_EQ(controller.getStatus(), grv::GAME_STATUS_EXIT);
    // Only clicks act.
    controller.overwriteStatus(grv::GAME_STATUS_PLAY);
    dialog->onEvent(control("exit"), ruvo::GUI::GUI_EVENT_PRESS, 0, 0, 0);
    EXPECT_EQ(controller.getStatus(), grv::GAME_STATUS_PLAY);
}

TEST_F(BriefMenuTest, ACutsceneStartsTheBarsAndItsEndFadesToBlack) {
    dialog->setDialogActive(true);
    EXPECT_TRUE(dialog->isCutsceneActive());
    EXPECT_EQ(dialog->getLetterboxState(), grv::LETTERBOX_GROWING);
    frame();
    EXPECT_EQ(activeWindow(), "cutscene");
    ASSERT_GE(runUntil([&] { return dialog->getLetterboxState() == grv::LETTERBOX_SHOWN; }, 100),
              0);
    // Starting again while the bars are up changes nothing.
    dialog->setDialogActive(true);
    EXPECT_EQ(dialog->getLetterboxState(), grv::LETTERBOX_SHOWN);
    dialog->setDialogActive(false);
    EXPECT_FALSE(dialog->isCutsceneActive());
    EXPECT_EQ(dialog->getLetterboxState(), grv::LETTERBOX_RETRACTING);
    ASSERT_GE(runUntil([&] { return dialog->getLetterboxState() == grv::LETTERBOX_OFF; }, 100), 0);
    frames(3);
    EXPECT_EQ(dialog->getFadeAlpha(), 255.0f);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].colour, 0xFF000000u);
}

} // namespace
