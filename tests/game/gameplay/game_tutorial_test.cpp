// The tutorial on the scene harness with the sample store's tutorial levels: each machine from
// its first step to its end, by the player's own actions and by "next" with the shortcuts; the
// locks and the money check along the way; skipping; the help notifications and their
// descriptions; and the arrows laid out again after a resize.
#include "world_pass_fixture.h"

#include "game/support/hud_driver.h"
#include "game/support/notice_names.h"

#include "core/timer.h"
#include "gameplay/game_handler.h"
#include "gameplay/game_lock.h"
#include "gameplay/game_status.h"
#include "gameplay/game_triggers.h"
#include "gameplay/scene_game_play.h"
#include "gui/container.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "ui/game_menu.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"
#include "world/mole.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using grv::SceneGamePlay;

// The dialog's next button and the skip question's OK, pressed by the test.
class TutorialLevel : public SceneGamePlay {
public:
    using SceneGamePlay::SceneGamePlay;
    bool takeTutorialNext() override {
        if (std::exchange(nextPressed, false))
            return true;
        return SceneGamePlay::takeTutorialNext();
    }
    bool takeSkipConfirmed() override {
        if (std::exchange(skipPressed, false))
            return true;
        return SceneGamePlay::takeSkipConfirmed();
    }
    bool nextPressed = false;
    bool skipPressed = false;
};

std::uint32_t gameTime() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].time;
}

// A window of the container, which owns it.
ruvo::GUI::Window& addWindow(ruvo::GUI::Container& container, const char* name) {
    auto* made = new ruvo::GUI::Window(name, &container);
    container.AddChild(made);
    return *made;
}

class TutorialTest : public scenetest::HudDriverOn<worldpass::WorldPassFixture> {
protected:
    void TearDown() override {
        // Upgrades and reloads queue their assets; they load on this thread while the scope lives.
        while (worldpass::content().getPreloadQueueSize() > 0)
            worldpass::content().preloadStep();
        WorldPassFixture::TearDown();
    }

    // A tutorial level of the sample store, loaded with the tutorial on and played past its
    // goals screen.
    TutorialLevel& playTutorial(const char* name, std::int32_t location, bool tutorialOn = true) {
        profile().setTutorialOff(!tutorialOn);
        EXPECT_GE(profile().setCurrentLevelByName(name), 0) << name;
        TutorialLevel& level = makeScene<TutorialLevel>(location);
        events.watch(level);
        level.load();
        shopControls(level);
        for (int i = 0; i < 10 && level.getStatus() != grv::GAME_STATUS_GOALS_SCREEN; ++i)
            frame();
        EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_GOALS_SCREEN);
        frame(); // the goals popup shown and drawn, then its OK button clicked
        driveHud(level);
        click("goals-button-ok", false);
        for (int i = 0; i < 10 && level.getStatus() != grv::GAME_STATUS_PLAY; ++i)
            frame();
        EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);
        level.cameraLocked = true; // no drift between a click's frame and the next
        return level;
    }

    // The shop's controls as the arrows look for them, in a bare "shop" window.
    static void shopControls(SceneGamePlay& level) {
        level.gameMenu->getHudManager().loadMenu("store/gui/notify_sample_shop.ui", nullptr);
        ruvo::GUI::Window* shop = level.gameMenu->windowOf(grv::NOTIFY_WINDOW_SHOP);
        ASSERT_NE(shop, nullptr);
        ruvo::GUI::Container& panel =
            *addWindow(*shop->GetContainer(), "shop_window").GetContainer();
        addWindow(panel, "shop_window-close");
        addWindow(panel, "button_shop_buy");
        addWindow(*addWindow(panel, "shop_list_sell").GetContainer(), "item_302");
        addWindow(*addWindow(panel, "shop_list_buy").GetContainer(), "item_308");
    }

    static std::vector<int> openLocks(SceneGamePlay& level) {
        std::vector<int> open;
        for (int i = 0; i < grv::GameLock::kLockCount; ++i)
            if (level.isActionAllowed(i))
                open.push_back(i);
        return open;
    }
    static std::vector<int> allOpen() {
        std::vector<int> open;
        for (int i = 0; i < grv::GameLock::kLockCount; ++i)
            open.push_back(i);
        return open;
    }
    // The money action kinds the tutorial allows for the target.
    static std::string allowedKinds(SceneGamePlay& level, std::int32_t target) {
        std::string kinds;
        for (std::int32_t kind = 0; kind <= 6; ++kind)
            if (level.allowsMoneyAction(kind, target))
                kinds += std::to_string(kind);
        return kinds;
    }
    // The tutorial's arrows shown now (names beginning "tut" or "description").
    static std::set<std::string> arrows(SceneGamePlay& level) {
        std::set<std::string> names;
        for (const std::string& name : scenetest::shownNotices(*level.gameMenu))
            if (name.rfind("tut", 0) == 0 || name.rfind("description", 0) == 0)
                names.insert(name);
        return names;
    }
    static std::vector<std::string> texts(SceneGamePlay& level) {
        std::vector<std::string> shown;
        for (const std::string& line : level.gameMenu->getCalls())
            if (line.rfind("showTutorialText(", 0) == 0)
                shown.push_back(line);
        return shown;
    }
    static bool anyTutTrigger(SceneGamePlay& level, const std::vector<std::string>& names) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& n) { return level.findTrigger(n) != nullptr; });
    }

    // Frames until the step is reached, running the player's part first; false when it is not
    // reached in time. When asked, next is pressed at each new step and again every two seconds
    // while the step waits (a shortcut's action may need its target to arrive first, and a
    // click on a mole already beaten would send it down again).
    bool runToStep(TutorialLevel& level, std::int32_t target, int maxFrames, bool pressNext,
                   const std::function<void()>& player = {}) {
        std::int32_t at = -1;
        int since = 0;
        for (int i = 0; i < maxFrames && level.step < target && level.active; ++i) {
            if (player)
                player();
            if (level.step != at) {
                at = level.step;
                since = 0;
            }
            level.nextPressed = pressNext && since++ % 100 == 0;
            frame();
            seen(level);
        }
        level.nextPressed = false;
        return level.step >= target;
    }
    // The first look at each step: its open locks, the money kinds it allows and its arrows.
    void seen(SceneGamePlay& level) {
        if (looks.count(level.step))
            return;
        looks[level.step] = {openLocks(level), allowedKinds(level, 1), arrows(level)};
        order.push_back(level.step);
        firstFrame[level.step] = frameCount;
    }

    struct Look {
        std::vector<int> open;
        std::string money;
        std::set<std::string> arrows;
    };
    std::map<std::int32_t, Look> looks;
    std::vector<std::int32_t> order;
    std::map<std::int32_t, int> firstFrame;
};

// --- Level 1 --------------------------------------------------------------------------------

TEST_F(TutorialTest, LevelOneByNextAloneWithItsLocksMoneyAndArrowsAtEachStep) {
    TutorialLevel& level = playTutorial("1_warm_welcome", 1);
    ASSERT_TRUE(level.active);
    EXPECT_TRUE(profile().isTutorialRunning());
    const std::int32_t money = profile().getMoney();
    ASSERT_TRUE(runToStep(level, 18, 3000, true));
    EXPECT_FALSE(level.active);
    EXPECT_FALSE(profile().isTutorialRunning());

    // What each wait step allowed, and the end.
    const struct {
        std::int32_t step;
        std::vector<int> open;
        const char* money;
        std::set<std::string> arrows;
    } rows[] = {
        {1, {}, "56", {}},           {3, {}, "56", {"tut1_2"}},  {5, {1}, "56", {"tut1_6"}},
        {7, {16}, "3", {"tut1_12"}}, {9, {}, "56", {"tut1_17"}}, {11, {5}, "0", {"tut1_24"}},
        {13, {}, "56", {}},          {15, {}, "56", {}},         {18, allOpen(), "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("step " + std::to_string(row.step));
        ASSERT_TRUE(looks.count(row.step));
        EXPECT_EQ(looks[row.step].open, row.open);
        if (row.step != 18) {
            EXPECT_EQ(looks[row.step].money, row.money);
        }
        EXPECT_EQ(looks[row.step].arrows, row.arrows);
    }
    EXPECT_TRUE(arrows(level).empty());
    EXPECT_EQ(texts(level), (std::vector<std::string>{
                                "showTutorialText($tutorial_1_1, true)",
                                "showTutorialText($tutorial_1_2, false)",
                                "showTutorialText($tutorial_1_3, false)",
                                "showTutorialText($tutorial_1_4, false)",
                                "showTutorialText($tutorial_1_5, false)",
                                "showTutorialText($tutorial_1_6, true)",
                                "showTutorialText($tutorial_1_9, true)",
                            }));
    // The shortcuts did what the player was asked: grass (the well's water), the well, the egg
    // and a third chicken bought.
    EXPECT_GT(level.grassCount, 0);
    EXPECT_GE(profile().getItemCount(301), 1);
    EXPECT_EQ(profile().getItemCount(1), 3);
    EXPECT_EQ(profile().getMoney(), money - 15 - 100);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);
    EXPECT_FALSE(level.dialogStatusSaved);
}

TEST_F(TutorialTest, LevelOneByThePlayersOwnClicks) {
    TutorialLevel& level = playTutorial("1_warm_welcome", 1);
    const std::int32_t money = profile().getMoney();
    ASSERT_TRUE(runToStep(level, 3, 200, false));
    ASSERT_TRUE(runToStep(level, 5, 5, true)); // the welcome's next

    // Grass: a click on the ground takes a unit of water.
    frames(30); // the chickens land
    EXPECT_EQ(openLocks(level), std::vector<int>{1});
    const ruvo::Vector3f ground{0.0f, 200.0f, 0.0f};
    ASSERT_TRUE(runToStep(level, 6, 5, false, [&] { clickWorld(ground); }));
    // The set-up step then plants the rest itself and points at the well.
    ASSERT_TRUE(runToStep(level, 7, 2, false));
    EXPECT_EQ(profile().getItemCount(grv::ProfileManager::kWaterUid), 0);
    grv::Building* well = nullptr;
    for (auto& b : level.buildings)
        if (b->uid == 101)
            well = b.get();
    ASSERT_NE(well, nullptr);
    std::vector<grv::PickShape> shapes;
    well->collectPickShapes(shapes);
    ASSERT_FALSE(shapes.empty());
    // Left of the centre: the well's water bar stands over it and takes the clicks there.
    const ruvo::Vector3f wellAt{shapes[0].x - 0.6f * shapes[0].radius, shapes[0].y, shapes[0].z};
    ASSERT_TRUE(runToStep(level, 8, 200, false, [&] { clickWorld(wellAt); }));
    EXPECT_EQ(profile().getMoney(), money - 15) << "the water was paid for";

    // The egg the tutorial had a chicken lay, clicked once it can be.
    ASSERT_TRUE(runToStep(level, 10, 300, false, [&] {
        for (auto& item : level.items)
            if (item->uid == 301 && item->pickable && item->getState() == grv::ITEM_LYING) {
                clickWorld(item->getPosition());
                return;
            }
    }));
    EXPECT_EQ(profile().getItemCount(301), 1);

    // The chicken's button is the only one open: the HUD buys through the level.
    ASSERT_TRUE(runToStep(level, 11, 2, false));
    EXPECT_TRUE(level.isActionAllowed(5));
    EXPECT_FALSE(level.isActionAllowed(6)) << "the pig's button stays closed";
    level.buyAnimal(4); // a pig is refused by the money check
    EXPECT_EQ(profile().getItemCount(4), 0);
    ASSERT_TRUE(runToStep(level, 12, 2, false, [&] { level.buyAnimal(1); }));
    EXPECT_EQ(profile().getItemCount(1), 3);
    EXPECT_EQ(profile().getMoney(), money - 15 - 100);

    // The two closing texts, then the end.
    ASSERT_TRUE(runToStep(level, 18, 20, true));
    EXPECT_FALSE(level.active);
    EXPECT_EQ(openLocks(level), allOpen());
}

TEST_F(TutorialTest, LockedActionsWaitAndNextPlantsFiveTuftsThatFireTheStep) {
    TutorialLevel& level = playTutorial("1_warm_welcome", 1);
    ASSERT_TRUE(runToStep(level, 5, 200, true));
    frames(30);
    // Only grass is open: the well's click does nothing while the well is full.
    EXPECT_FALSE(level.isActionAllowed(16));
    EXPECT_EQ(profile().getItemCount(grv::ProfileManager::kWaterUid), 5);
    const std::int32_t tufts = level.grassCount;
    level.nextPressed = true;
    frame();
    EXPECT_GT(level.grassCount, tufts);
    EXPECT_EQ(profile().getItemCount(grv::ProfileManager::kWaterUid), 0);
    ASSERT_NE(level.findTrigger("tut1_4"), nullptr);
    EXPECT_TRUE(level.findTrigger("tut1_4")->fired);
    frame(); // the wait sees it fired
    EXPECT_EQ(level.step, 6);
    frame(); // the next step plants the rest and waits for the well
    EXPECT_EQ(level.step, 7);
}

// --- The other machines by next and the shortcuts ------------------------------------------

TEST_F(TutorialTest, LevelTwoByNextThroughItsShopAndMoleSteps) {
    TutorialLevel& level = playTutorial("2_first_harvest", 1);
    ASSERT_TRUE(level.active);
    const std::int32_t money = profile().getMoney();
    std::map<std::int32_t, std::int32_t> statusAt;
    std::int32_t moneyAfterMixer = 0;
    // The player sends the car with the shop's buy button, which closes the shop.
    const auto closeShop = [&] {
        if (!statusAt.count(level.step))
            statusAt[level.step] = level.getStatus();
        if (level.step == 4)
            moneyAfterMixer = profile().getMoney();
        if (level.step == 25 && level.dealDone && level.getStatus() == grv::GAME_STATUS_SHOP_SELL)
            level.setStatus(grv::GAME_STATUS_SHOP_SELL_CLOSE);
    };
    ASSERT_TRUE(runToStep(level, 42, 4000, true, closeShop)) << "stuck at " << level.step;
    EXPECT_FALSE(level.active);

    // The mixer bought on slot 4 within the money check of step 3, the egg turned into feed,
    // the feed sold by car.
    EXPECT_EQ(looks[3].open, std::vector<int>{18});
    EXPECT_EQ(looks[3].money, "") << "only the mixer, which allowedKinds does not ask for";
    EXPECT_EQ(profile().getSlotUid(4), 111);
    EXPECT_EQ(moneyAfterMixer, money - 400);
    EXPECT_EQ(looks[9].open, std::vector<int>{2});
    EXPECT_EQ(looks[11].open, std::vector<int>{19});
    EXPECT_EQ(looks[23].open, std::vector<int>{27});
    EXPECT_EQ(looks[25].open, std::vector<int>{21});
    EXPECT_EQ(statusAt[21], grv::GAME_STATUS_TUTORIAL_DIALOG) << "the text over the sell shop";
    EXPECT_EQ(statusAt[23], grv::GAME_STATUS_SHOP_SELL) << "the shop back when it closes";
    const std::vector<std::string> trips = events.ofType(grv::TRIGGER_EVENT_TRANSPORT);
    EXPECT_NE(std::find(trips.begin(), trips.end(), "8 4 i:0"), trips.end()) << "the car left";

    // The mole: hit once (it had hits left), then beaten.
    EXPECT_EQ(looks[33].open, std::vector<int>{11});
    EXPECT_EQ(looks[37].open, std::vector<int>{11});
    const std::vector<std::string> moles = events.ofType(grv::TRIGGER_EVENT_MOLE);
    EXPECT_NE(std::find(moles.begin(), moles.end(), "4 1 i:0"), moles.end());
    EXPECT_NE(std::find(moles.begin(), moles.end(), "4 2 i:0"), moles.end());
    EXPECT_TRUE(profile().isHelpNotificationDone(16)) << "step 38 marks the mole help shown";
    EXPECT_EQ(texts(level).size(), 6u);
    EXPECT_EQ(openLocks(level), allOpen());
}

TEST_F(TutorialTest, LevelThreeCapsTheCombometerUntilStepsTwentyTwoAndTwentySix) {
    TutorialLevel& level = playTutorial("3_market_day", 3);
    ASSERT_TRUE(level.active);
    std::map<std::int32_t, std::pair<std::uint32_t, bool>> combo;
    const auto note = [&] {
        if (!combo.count(level.step))
            combo[level.step] = {level.comboLimit, level.comboDecayHold};
    };
    ASSERT_TRUE(runToStep(level, 35, 6000, true, note)) << "stuck at " << level.step;
    note();
    EXPECT_FALSE(level.active);
    for (std::int32_t s : {1, 5, 13, 21}) {
        SCOPED_TRACE(s);
        ASSERT_TRUE(combo.count(s));
        EXPECT_EQ(combo[s], std::make_pair(19u, true));
    }
    ASSERT_TRUE(combo.count(23));
    EXPECT_EQ(combo[23], std::make_pair(0u, true)) << "the cap goes at step 22";
    ASSERT_TRUE(combo.count(29));
    EXPECT_EQ(combo[29], std::make_pair(0u, false)) << "the decay runs again from step 26";
    // The owl shot, the bear caged and gone, the combometer's next rise, the mixer upgraded.
    EXPECT_FALSE(events.ofType(grv::TRIGGER_EVENT_TARGET_SHOT).empty());
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_BEAR_GONE), std::vector<std::string>{"6 1 i:0"});
    EXPECT_EQ(profile().getSlotUid(4), 112);
    EXPECT_EQ(looks[31].open, std::vector<int>{18});
    EXPECT_EQ(looks[21].open, std::vector<int>{13});
    EXPECT_EQ(looks[13].open, std::vector<int>{12});
    EXPECT_EQ(looks[7].money, "0123456") << "every money action is allowed on this level";
    EXPECT_EQ(openLocks(level), allOpen());
}

TEST_F(TutorialTest, LevelFourWaitsForTheChickensSpecialProductBesideThePig) {
    TutorialLevel& level = playTutorial("4_mayors_order", 0);
    ASSERT_TRUE(level.active);
    const std::int32_t money = profile().getMoney();
    ASSERT_TRUE(runToStep(level, 7, 400, true));
    EXPECT_EQ(looks[5].open, std::vector<int>{6});
    EXPECT_EQ(looks[5].money, "");
    EXPECT_TRUE(level.allowsMoneyAction(0, 4) || level.step != 5);
    EXPECT_EQ(profile().getItemCount(4), 1);
    EXPECT_EQ(profile().getMoney(), money - 400);

    // No shortcut: next changes nothing until a chicken beside the pig lays the special egg.
    grv::Creature* pig = nullptr;
    for (auto& c : level.creatures)
        if (c->kind == grv::CREATURE_PIG)
            pig = c.get();
    ASSERT_NE(pig, nullptr);
    ASSERT_TRUE(runToStep(level, 8, 9000, true, [&] {
        // The pig keeps to the first chicken, as a player would wait for them to meet.
        for (auto& c : level.creatures)
            if (c->kind == grv::CREATURE_CHICKEN) {
                const ruvo::Vector3f at = c->getPosition();
                pig->setPosition(at.x + 60.0f, at.y, at.z);
                break;
            }
    })) << "no special product";
    ASSERT_TRUE(runToStep(level, 16, 600, true)) << "stuck at " << level.step;
    EXPECT_FALSE(level.active);
    EXPECT_GE(profile().getItemCount(326), 1);
    EXPECT_EQ(openLocks(level), allOpen());
}

TEST_F(TutorialTest, LevelSevenBuysSugarByPlaneAndItsCloseButtonArrowFollowsTheBasket) {
    TutorialLevel& level = playTutorial("7_chefs_special", 3);
    ASSERT_TRUE(level.active);
    const std::int32_t money = profile().getMoney();
    ASSERT_TRUE(runToStep(level, 9, 400, true));
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_SHOP_BUY);
    EXPECT_TRUE(grv::LockedControls::instance().isLocked("shop_window-close"));
    EXPECT_EQ(openLocks(level), (std::vector<int>{21, 24, 26, 27}));
    EXPECT_EQ(allowedKinds(level, 0), "4");

    // The locked close button, clicked with an empty basket, points at the sugar; again and
    // again, since its trigger stays armed.
    const auto clickClose = [&] {
        level.fire(grv::TRIGGER_EVENT_CONTROL, 0, ruvo::Variable("shop_window-close"));
    };
    clickClose();
    EXPECT_EQ(arrows(level), (std::set<std::string>{"tut2_arrow35x"}));
    ASSERT_NE(level.findTrigger("tut7_close_arrow"), nullptr);
    EXPECT_FALSE(level.findTrigger("tut7_close_arrow")->fired);
    level.hideArrow("tut2_arrow35x");
    clickClose();
    EXPECT_EQ(arrows(level), (std::set<std::string>{"tut2_arrow35x"}));
    // The sugar in the basket takes that arrow away; the next click points at the buy button.
    level.addToBasket(grv::ProfileManager::kPlane, 308, 1);
    EXPECT_EQ(arrows(level), (std::set<std::string>{}));
    clickClose();
    EXPECT_EQ(arrows(level), (std::set<std::string>{"tut2_arrow36x"}));
    clickClose();
    EXPECT_EQ(arrows(level), (std::set<std::string>{"tut2_arrow36x"}));

    // The player buys: the plane leaves and the shop closes.
    const auto closeShop = [&] {
        if (level.step == 9 && level.dealDone && level.getStatus() == grv::GAME_STATUS_SHOP_BUY)
            level.setStatus(grv::GAME_STATUS_SHOP_BUY_CLOSE);
    };
    ASSERT_TRUE(runToStep(level, 10, 10, true, closeShop));
    EXPECT_LT(profile().getMoney(), money) << "the sugar was paid for";
    ASSERT_TRUE(runToStep(level, 11, 2, false));
    EXPECT_FALSE(grv::LockedControls::instance().isLocked("shop_window-close"));
    ASSERT_TRUE(runToStep(level, 18, 400, true)) << "stuck at " << level.step;
    EXPECT_FALSE(level.active);
    EXPECT_EQ(level.findTrigger("tut7_close_arrow"), nullptr);
    EXPECT_EQ(level.findTrigger("tut7_sugar_arrow"), nullptr);
    EXPECT_EQ(openLocks(level), allOpen());
}

// --- The money check ------------------------------------------------------------------------

TEST_F(TutorialTest, TheMoneyCheckByLevelIndexAndStep) {
    SceneGamePlay& level = makePlayLevel();
    const struct {
        std::int32_t index;
        std::int32_t step;
        std::int32_t target;
        const char* allowed;
    } rows[] = {
        {0, 7, 1, "3"},          {0, 11, 1, "0"},  {0, 11, 4, ""},    {0, 10, 1, "56"},
        {1, 3, 111, "1"},        {1, 3, 112, ""},  {1, 4, 111, "56"}, {2, 0, 0, "0123456"},
        {2, 30, 112, "0123456"}, {3, 5, 4, "0"},   {3, 5, 1, ""},     {3, 9, 4, "56"},
        {6, 9, 0, "4"},          {6, 9, 308, "4"}, {6, 8, 308, "56"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.index) + " step " + std::to_string(row.step) + " uid " +
                     std::to_string(row.target));
        profile().setCurrentLevelIndex(row.index);
        level.step = row.step;
        EXPECT_EQ(allowedKinds(level, row.target), row.allowed);
    }
    // The profile asks it only while the tutorial runs.
    profile().setCurrentLevelIndex(0);
    level.step = 9;
    level.active = true;
    EXPECT_FALSE(profile().addMoney(10, grv::IGameHandler::ACTION_WATER_PAID, 0));
    EXPECT_TRUE(profile().addMoney(10, grv::IGameHandler::ACTION_REWARD, 0));
    level.active = false;
    EXPECT_TRUE(profile().addMoney(10, grv::IGameHandler::ACTION_WATER_PAID, 0));
}

// --- Skipping -------------------------------------------------------------------------------

TEST_F(TutorialTest, ASkipInTheMiddleOfLevelThreeEndsItAndReleasesTheCombometer) {
    TutorialLevel& level = playTutorial("3_market_day", 3);
    ASSERT_TRUE(runToStep(level, 11, 1000, true));
    EXPECT_EQ(level.comboLimit, 19u);
    EXPECT_TRUE(level.comboDecayHold);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TUTORIAL_DIALOG);
    // A pause over the dialog would bring it back: the skip forgets it.
    level.setStatus(grv::GAME_STATUS_PAUSE);
    level.setStatus(grv::GAME_STATUS_TUTORIAL_DIALOG);
    level.skipPressed = true;
    const std::uint32_t before = gameTime();
    frame();
    EXPECT_FALSE(level.active);
    EXPECT_FALSE(profile().isTutorialRunning());
    EXPECT_TRUE(profile().getTutorialOff()) << "the skip switches the option off";
    EXPECT_EQ(openLocks(level), allOpen());
    EXPECT_EQ(level.comboLimit, 0u);
    EXPECT_FALSE(level.comboDecayHold);
    EXPECT_FALSE(level.dialogStatusSaved);
    EXPECT_TRUE(arrows(level).empty());
    EXPECT_FALSE(anyTutTrigger(level, {"tut3_1", "tut3_11", "tut3_12", "tut3_17"}));
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);
    // The game goes on, without the machine.
    const std::int32_t at = level.step;
    level.nextPressed = true;
    frames(5);
    EXPECT_EQ(level.step, at);
    EXPECT_GT(gameTime(), before);
}

TEST_F(TutorialTest, ConfirmingTheSkipAtAnyStepEndsTheTutorialWithEveryLockOpen) {
    for (std::int32_t stopAt : {1, 5, 9, 11}) {
        SCOPED_TRACE(stopAt);
        TutorialLevel& level = playTutorial("1_warm_welcome", 1);
        ASSERT_TRUE(runToStep(level, stopAt, 1000, true));
        level.skipPressed = true;
        frame();
        EXPECT_FALSE(level.active);
        EXPECT_EQ(openLocks(level), allOpen());
        EXPECT_TRUE(profile().getTutorialOff());
        destroyScene();
    }
}

TEST_F(TutorialTest, ATutorialLevelWithTheOptionOffPlaysPlainHelpNotificationsIncluded) {
    TutorialLevel& level = playTutorial("1_warm_welcome", 1, false);
    EXPECT_FALSE(level.active);
    EXPECT_FALSE(profile().isTutorialRunning());
    frames(100);
    EXPECT_EQ(level.step, 0);
    EXPECT_EQ(openLocks(level), allOpen());
    EXPECT_EQ(level.findTrigger("tut1_1"), nullptr);
    for (const char* help : {"help_notification_bear", "help_notification_cow_wait",
                             "help_notification_mole_hard_wait", "help_notification_studio",
                             "help_notification_collection", "help_notification_replace"})
        EXPECT_NE(level.findTrigger(help), nullptr) << help;

    // Switched off while the tutorial runs: the next frame aborts it.
    destroyScene();
    TutorialLevel& running = playTutorial("1_warm_welcome", 1);
    ASSERT_TRUE(runToStep(running, 5, 300, true));
    profile().setTutorialOff(true);
    frame();
    EXPECT_FALSE(running.active);
    EXPECT_EQ(openLocks(running), allOpen());
}

// --- Help notifications ---------------------------------------------------------------------

TEST_F(TutorialTest, WithHintsOffNoHelpNotificationIsRegistered) {
    profile().setHintsOff(true);
    TutorialLevel& level = playTutorial("1_warm_welcome", 1, false);
    for (const char* help :
         {"help_notification_bear", "help_notification_cow_wait", "help_notification_mole_low",
          "help_notification_dryer", "help_notification_collection", "help_notification_replace"})
        EXPECT_EQ(level.findTrigger(help), nullptr) << help;
    level.addNewCreature(grv::CREATURE_COW);
    frames(150);
    EXPECT_TRUE(level.descriptions.empty());
    EXPECT_FALSE(level.showingDescription);
}

TEST_F(TutorialTest, AFirstCowQueuesDescriptionOneTwoSecondsLaterShownInPlayOnce) {
    TutorialLevel& level = playTutorial("1_warm_welcome", 1, false);
    ASSERT_FALSE(profile().isHelpNotificationDone(11));
    level.addNewCreature(grv::CREATURE_COW);
    const std::uint32_t added = gameTime();
    ASSERT_NE(level.findTrigger("help_notification_cow"), nullptr) << "the follow-up timer";
    while (level.descriptions.empty() && !level.showingDescription && gameTime() - added < 3000)
        frame();
    EXPECT_GE(gameTime() - added, 2000u);
    EXPECT_LE(gameTime() - added, 2100u);
    EXPECT_TRUE(profile().isHelpNotificationDone(11)) << "queued is shown for the profile";
    frame();
    EXPECT_TRUE(level.showingDescription);
    EXPECT_EQ(level.description, 1);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TUTORIAL_DIALOG);
    EXPECT_EQ(texts(level).back(), "showTutorialText($description_1, true)");
    EXPECT_EQ(arrows(level), (std::set<std::string>{"description_1"})) << "at the cow";
    // It waits for next; then the dialog closes and play comes back.
    frames(20);
    EXPECT_TRUE(level.showingDescription);
    level.nextPressed = true;
    frame();
    EXPECT_FALSE(level.showingDescription);
    EXPECT_TRUE(arrows(level).empty());
    frame();
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);

    // Never again for this profile: the next level registers no cow notification.
    destroyScene();
    TutorialLevel& again = playTutorial("1_warm_welcome", 1, false);
    EXPECT_EQ(again.findTrigger("help_notification_cow_wait"), nullptr);
    again.addNewCreature(grv::CREATURE_COW);
    frames(150);
    EXPECT_TRUE(again.descriptions.empty());
    EXPECT_FALSE(again.showingDescription);
}

TEST_F(TutorialTest, DescriptionsWaitForTheEndOfTheTutorialAndForPlay) {
    TutorialLevel& level = playTutorial("1_warm_welcome", 1);
    ASSERT_TRUE(runToStep(level, 3, 200, false));
    level.addNewCreature(grv::CREATURE_COW);
    level.nextPressed = false;
    // The welcome text freezes the world: the cow's timer waits with the game clock.
    ASSERT_TRUE(runToStep(level, 5, 2, true));
    frames(150);
    EXPECT_EQ(level.descriptions, std::list<std::int32_t>{1}) << "queued while the tutorial runs";
    EXPECT_FALSE(level.showingDescription);
    ASSERT_TRUE(runToStep(level, 18, 3000, true));
    // Not in the pause either.
    level.setStatus(grv::GAME_STATUS_PAUSE);
    frames(3);
    EXPECT_FALSE(level.showingDescription);
    level.setStatus(grv::GAME_STATUS_PLAY);
    frame();
    EXPECT_TRUE(level.showingDescription);
    EXPECT_EQ(level.description, 1);
}

TEST_F(TutorialTest, HelpNotificationsSetTheirFlagsOrQueueTheirDescriptions) {
    TutorialLevel& level = playTutorial("5_home_sweet_home", 2, false);
    EXPECT_FALSE(level.active) << "not a tutorial level";
    const struct {
        std::int32_t type;
        std::int32_t parameter;
        std::int32_t value;
        std::int32_t flag;
        std::list<std::int32_t> queued; // right away
    } rows[] = {
        {grv::TRIGGER_EVENT_COUNT, 5, 1, 10, {}},     {grv::TRIGGER_EVENT_SPAWN, 9, 1, 16, {}},
        {grv::TRIGGER_EVENT_COUNT, 116, 1, 19, {7}},  {grv::TRIGGER_EVENT_COUNT, 181, 1, 28, {16}},
        {grv::TRIGGER_EVENT_COUNT, 171, 1, 32, {20}}, // the studio; the collection's flag too
        {grv::TRIGGER_EVENT_LEVEL, 0, 8, 34, {43}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.flag);
        level.descriptions.clear();
        EXPECT_FALSE(profile().isHelpNotificationDone(row.flag));
        level.fire(row.type, row.parameter, ruvo::Variable(row.value));
        EXPECT_TRUE(profile().isHelpNotificationDone(row.flag));
        EXPECT_EQ(level.descriptions, row.queued);
    }
    EXPECT_TRUE(profile().isHelpNotificationDone(33)) << "the collection shows nothing";
    // A mole of the middle grade: its description half a second later.
    level.descriptions.clear();
    level.fire(grv::TRIGGER_EVENT_SPAWN, 10, ruvo::Variable(std::int32_t(1)));
    EXPECT_TRUE(level.descriptions.empty());
    EXPECT_FALSE(profile().isHelpNotificationDone(17));
    ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].time += 500;
    level.fire(grv::TRIGGER_EVENT_TIMER, 0, ruvo::Variable(std::int32_t(0)));
    EXPECT_EQ(level.descriptions, std::list<std::int32_t>{5});
    EXPECT_TRUE(profile().isHelpNotificationDone(17));
}

// --- The dialog's pause and the arrows' relayout --------------------------------------------

TEST_F(TutorialTest, APausedDialogComesBackOnceAndPlayThenStaysPlay) {
    SceneGamePlay& level = makePlayLevel();
    level.setStatus(grv::GAME_STATUS_TUTORIAL_DIALOG);
    level.setStatus(grv::GAME_STATUS_PAUSE);
    level.setStatus(grv::GAME_STATUS_PLAY);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TUTORIAL_DIALOG) << "resumed";
    EXPECT_FALSE(level.dialogStatusSaved);
    level.setStatus(grv::GAME_STATUS_PLAY); // the dialog closed
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);
    level.setStatus(grv::GAME_STATUS_PLAY);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);
    // A second pause over the resumed dialog brings it back again.
    level.setStatus(grv::GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ);
    level.setStatus(grv::GAME_STATUS_PAUSE);
    level.setStatus(grv::GAME_STATUS_PLAY);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ);
}

TEST_F(TutorialTest, AResizeAtLevelTwoStepTwentyRebuildsExactlyItsArrows) {
    TutorialLevel& level = playTutorial("2_first_harvest", 1);
    ASSERT_TRUE(runToStep(level, 21, 3000, true));
    const std::set<std::string> shown = arrows(level);
    EXPECT_EQ(shown, (std::set<std::string>{"tut2_arrow35"}));
    level.showArrow("tut_stray", nullptr, 1000, 330, 150, false);
    level.onResize(1024, 768);
    EXPECT_EQ(arrows(level), shown);
    // Without a running tutorial a resize leaves the arrows alone.
    level.active = false;
    level.showArrow("tut_stray", nullptr, 1000, 330, 150, false);
    level.onResize(1280, 720);
    EXPECT_EQ(arrows(level), (std::set<std::string>{"tut2_arrow35", "tut_stray"}));
}

TEST_F(TutorialTest, ARestartInPlaceSetsTheTutorialUpAgain) {
    TutorialLevel& level = playTutorial("1_warm_welcome", 1);
    ASSERT_TRUE(runToStep(level, 1, 10, true));
    EXPECT_TRUE(openLocks(level).empty());
    ASSERT_NE(level.findTrigger("tut1_1"), nullptr);
    level.setStatus(grv::GAME_STATUS_RESTART);
    frame();
    EXPECT_TRUE(level.active);
    EXPECT_EQ(level.step, 0);
    EXPECT_EQ(openLocks(level), allOpen());
    EXPECT_EQ(level.findTrigger("tut1_1"), nullptr);
    EXPECT_NE(level.findTrigger("help_notification_cow_wait"), nullptr);
}

} // namespace
