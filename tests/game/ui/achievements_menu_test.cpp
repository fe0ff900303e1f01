// The player-farm hub on the screen driver with the sample store: its sub-screens opened and
// closed by their own buttons and by Escape (the exchange's item list going back to the
// exchange), "exit" shown exactly while none is open, the pointer kept for the dialog while a
// help text is up, the help notice marked by the hints option, the outfit chosen, and the
// level confirmation with "exit" leaving.
#include "ui/achievements_menu.h"

#include "sample_screen_fixture.h"

#include "gameplay/game_controller.h"
#include "gui/container.h"
#include "gui/label.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "ui/collections.h"
#include "ui/customization.h"
#include "ui/help_achieve.h"
#include "ui/help_animals.h"
#include "ui/hint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using grv::AchievementsMenu;
using grv::GameController;

class AchievementsMenuTest : public screentest::SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(profile().isHelpNotificationDone(1));
        profile().setHintsOff(hintsOffAtLoad());
        controller.setStatus(grv::GAME_STATUS_PLAY);
        hub = std::make_unique<AchievementsMenu>(nullptr, &controller);
        hub->load();
        // The hub draws its managers itself, as the story hub does.
        drawMenus = false;
        drawExtra = [this] {
            if (hub)
                hub->render();
            if (renderer)
                renderer->flush();
        };
        drive(&hub->getFarmManager());
        frame();
        ASSERT_EQ(activeWindow(), "player-farm");
    }
    void TearDown() override {
        // The windows go before the screens they call, the previews before the device.
        deleteMenus();
        hub.reset();
        SampleScreenTest::TearDown();
    }
    virtual bool hintsOffAtLoad() const { return false; }

    // The driver's hand on one of the hub's managers, its input through the hub.
    void drive(ruvo::GUI::MenuManager* itsManager) {
        useScreen(hub.get(), itsManager, Route::Screen, false);
    }
    bool exitShown() {
        const ruvo::GUI::Scheme::Entry* entry = hub->getFarmManager().findEntry("player-farm");
        ruvo::GUI::Control* exit =
            entry && entry->window ? entry->window->GetContainer()->FindChild("exit") : nullptr;
        return exit && exit->IsVisible();
    }

    GameController controller;
    std::unique_ptr<AchievementsMenu> hub;
};

TEST_F(AchievementsMenuTest, LoadingMakesTheBubbleOnceAndHidesTheHelpScreens) {
    EXPECT_TRUE(exitShown());
    EXPECT_EQ(hub->getCurrentSubScreen(), 0);
    ASSERT_NE(hub->getHint(), nullptr);
    EXPECT_FALSE(hub->getHint()->IsVisible());
    EXPECT_FALSE(hub->getHelpAchieve().isShown());
    EXPECT_FALSE(hub->getHelpAnimals().isShown());
    EXPECT_EQ(hub->getCollections().getMode(), grv::COLLECTIONS_CLOSED);
    EXPECT_FALSE(hub->getCustomization().isShown());
    EXPECT_TRUE(profile().isHelpNotificationDone(1));
    EXPECT_TRUE(hub->closeSubScreen()); // nothing open: Escape is the caller's
}

TEST_F(AchievementsMenuTest, TheGallerysOwnCloseButtonBringsExitBack) {
    hub->getHint()->SetVisible(true);
    hub->showAchievements(true);
    EXPECT_FALSE(hub->getHint()->IsVisible());
    frame();
    EXPECT_EQ(hub->getCurrentSubScreen(), 1);
    EXPECT_TRUE(hub->isSubScreenOpen());
    EXPECT_FALSE(exitShown());

    drive(hub->getHelpAchieve().getMenuManager());
    ASSERT_TRUE(click("achieve-windows-close"));
    EXPECT_FALSE(hub->getHelpAchieve().isShown());
    frame();
    EXPECT_EQ(hub->getCurrentSubScreen(), 0);
    EXPECT_FALSE(hub->isSubScreenOpen());
    EXPECT_TRUE(exitShown());
}

TEST_F(AchievementsMenuTest, EachShowOpensItsScreenAndEscapeClosesIt) {
    struct Case {
        const char* name;
        void (AchievementsMenu::*show)(bool);
        std::int32_t code;
        bool hidesHint;
    };
    const Case cases[] = {
        {"gallery", &AchievementsMenu::showAchievements, 1, true},
        {"collections", &AchievementsMenu::showCollectionList, 2, true},
        {"exchange", &AchievementsMenu::showCollectionExchange, 3, true},
        {"animals", &AchievementsMenu::showAnimals, 4, true},
        {"outfit", &AchievementsMenu::showCustomization, 5, false},
    };
    auto anyOpen = [this] {
        return hub->getHelpAchieve().isShown() || hub->getHelpAnimals().isShown() ||
               hub->getCollections().getMode() != grv::COLLECTIONS_CLOSED ||
               hub->getCustomization().isShown();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub->getHint()->SetVisible(true);
        (hub.get()->*c.show)(true);
        EXPECT_EQ(hub->getHint()->IsVisible(), !c.hidesHint);
        frame();
        EXPECT_EQ(hub->getCurrentSubScreen(), c.code);
        EXPECT_TRUE(anyOpen());
        EXPECT_FALSE(exitShown());
        EXPECT_FALSE(hub->closeSubScreen());
        EXPECT_FALSE(anyOpen());
        EXPECT_EQ(hub->getCurrentSubScreen(), 0);
        frame();
        EXPECT_TRUE(exitShown());
        EXPECT_TRUE(hub->closeSubScreen());
    }
    hub->getHint()->SetVisible(false);
}

TEST_F(AchievementsMenuTest, EscapeInTheExchangesItemListGoesBackToTheExchange) {
    grv::Collections& collections = hub->getCollections();
    hub->showCollectionExchange(true);
    frame();
    collections.showListForExchange(true);
    frame();
    ASSERT_EQ(collections.getMode(), grv::COLLECTIONS_LIST_EXCHANGE);

    EXPECT_FALSE(hub->closeSubScreen());
    EXPECT_EQ(collections.getMode(), grv::COLLECTIONS_EXCHANGE);
    EXPECT_EQ(hub->getCurrentSubScreen(), 3);
    frame();
    EXPECT_TRUE(hub->isSubScreenOpen());
    EXPECT_FALSE(exitShown());

    EXPECT_FALSE(hub->closeSubScreen());
    EXPECT_EQ(collections.getMode(), grv::COLLECTIONS_CLOSED);
    EXPECT_EQ(hub->getCurrentSubScreen(), 0);
    frame();
    EXPECT_TRUE(exitShown());

    EXPECT_TRUE(hub->closeSubScreen());
}

TEST_F(AchievementsMenuTest, WhileAHelpTextIsUpTheDialogTakesThePointer) {
    hub->showAchievements(true);
    frame();
    hub->helpOpen = true;
    // The gallery's close button gets nothing; the hub answers that it took the pointer.
    drive(hub->getHelpAchieve().getMenuManager());
    ASSERT_TRUE(click("achieve-windows-close"));
    EXPECT_TRUE(hub->getHelpAchieve().isShown());
    EXPECT_TRUE(hub->onPointerMove(1, 1));
    frame();
    EXPECT_EQ(hub->getCurrentSubScreen(), 1);

    // The dialog's own question does get the click, and its OK is no level's.
    hub->showSkipConfirmation(true);
    frame();
    drive(&hub->getMenuManager());
    ASSERT_EQ(activeWindow(), "confirmation");
    ASSERT_TRUE(click("button-ok-confirmation"));
    EXPECT_TRUE(hub->takeSkipConfirmed());
    EXPECT_FALSE(hub->isConfirmed());
    EXPECT_TRUE(hub->getHelpAchieve().isShown());

    // Once the text is gone, the same close button closes the gallery.
    hub->showSkipConfirmation(false);
    hub->helpOpen = false;
    drive(hub->getHelpAchieve().getMenuManager());
    ASSERT_TRUE(click("achieve-windows-close"));
    EXPECT_FALSE(hub->getHelpAchieve().isShown());
}

TEST_F(AchievementsMenuTest, PointerInputIsConsumedWhileASubScreenIsOpen) {
    // Off every control: the farm takes nothing until a sub-screen is open.
    EXPECT_FALSE(hub->onPointerMove(400, 10));
    EXPECT_FALSE(hub->onPointerDown(400, 10, ruvo::BUTTON_LEFT));
    EXPECT_FALSE(hub->onPointerUp(400, 10, ruvo::BUTTON_LEFT));
    hub->showAnimals(true);
    frame();
    EXPECT_TRUE(hub->onPointerMove(400, 10));
    EXPECT_TRUE(hub->onPointerDown(400, 10, ruvo::BUTTON_LEFT));
    EXPECT_TRUE(hub->onPointerUp(400, 10, ruvo::BUTTON_LEFT));
}

TEST_F(AchievementsMenuTest, TheOutfitChosenWithOkIsTheAvatarAndTheHubNoticesTheClose) {
    profile().setAvatar(0);
    hub->showCustomization(true);
    frame();
    EXPECT_EQ(hub->getCurrentSubScreen(), 5);
    EXPECT_FALSE(exitShown());
    drive(hub->getCustomization().getMenuManager());
    ASSERT_TRUE(click("button-custom-3"));
    ASSERT_TRUE(click("button-player-custom-ok"));
    EXPECT_EQ(profile().getAvatar(), 2);
    EXPECT_FALSE(hub->getCustomization().isShown());
    frame();
    EXPECT_EQ(hub->getCurrentSubScreen(), 0);
    EXPECT_FALSE(hub->isSubScreenOpen());
    EXPECT_TRUE(exitShown());
}

TEST_F(AchievementsMenuTest, TheLevelConfirmationAndExit) {
    grv::IBriefScene& scene = *hub;
    scene.showConfirmation("$level_1_warm_welcome");
    frame();
    ASSERT_EQ(activeWindow(), "confirmation");
    EXPECT_TRUE(scene.isConfirmationOpen());
    auto* question = dynamic_cast<ruvo::GUI::Label*>(find("text-confirmation"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(std::u16string(question->GetText()), u"Do you want to play \"A Warm Welcome\"?");

    ASSERT_TRUE(click("button-ok-confirmation"));
    EXPECT_TRUE(scene.isConfirmed());
    EXPECT_TRUE(scene.isConfirmationOpen());
    EXPECT_EQ(activeWindow(), "confirmation");
    EXPECT_FALSE(hub->takeSkipConfirmed());

    scene.showConfirmation("$level_2_first_harvest");
    EXPECT_FALSE(scene.isConfirmed());
    frame();
    ASSERT_TRUE(click("button-cancel-confirmation"));
    EXPECT_FALSE(scene.isConfirmationOpen());
    EXPECT_FALSE(scene.isConfirmed());
    EXPECT_EQ(activeWindow(), "player-farm");

    scene.showConfirmation("$level_3_market_day");
    scene.showConfirmation(nullptr);
    frame();
    EXPECT_FALSE(scene.isConfirmationOpen());
    EXPECT_EQ(activeWindow(), "player-farm");

    // The top is overwritten: no status is pushed.
    const std::size_t depth = controller.getStatusStack().size();
    ASSERT_TRUE(click("exit"));
    EXPECT_EQ(controller.getStatus(), grv::GAME_STATUS_EXIT);
    EXPECT_EQ(controller.getStatusStack().size(), depth);
}

class AchievementsMenuHintsOffTest : public AchievementsMenuTest {
protected:
    bool hintsOffAtLoad() const override { return true; }
};

TEST_F(AchievementsMenuHintsOffTest, LoadingLeavesTheHelpNoticeAsItWas) {
    // With hints off every notice reads as done: the flag itself shows once they are on.
    profile().setHintsOff(false);
    EXPECT_FALSE(profile().isHelpNotificationDone(1));
    EXPECT_TRUE(exitShown());
}

} // namespace
