// The step machines of the five tutorial levels and their arrows. A step is either a set-up
// (its actions, then on to the next step in the same frame), a trigger wait (on once the
// trigger fired; "next" does the asked action for the player) or a wait for "next". After the
// step the arrow function runs with the step just set up, so calling it every frame is
// harmless: an arrow already shown is not made again.
#include "gameplay/game_tutorial.h"

#include "gameplay/game_handler.h"
#include "gameplay/tutorial.h"
#include "profile/profile_manager.h"
#include "resource/locale_manager.h"

namespace grv {

namespace {

constexpr std::int32_t kCount = TRIGGER_EVENT_COUNT;
constexpr std::int32_t kSpawn = TRIGGER_EVENT_SPAWN;
constexpr std::int32_t kCombo = TRIGGER_EVENT_COMBO;
constexpr std::int32_t kMole = TRIGGER_EVENT_MOLE;
constexpr std::int32_t kShot = TRIGGER_EVENT_TARGET_SHOT;
constexpr std::int32_t kBearGone = TRIGGER_EVENT_BEAR_GONE;
constexpr std::int32_t kTransport = TRIGGER_EVENT_TRANSPORT;
constexpr std::int32_t kBasket = TRIGGER_EVENT_BASKET;
constexpr std::int32_t kProduction = TRIGGER_EVENT_PRODUCTION;

constexpr std::int32_t kEqual = TRIGGER_OP_EQUAL;
constexpr std::int32_t kAtMost = TRIGGER_OP_LESS_EQUAL;
constexpr std::int32_t kAtLeast = TRIGGER_OP_GREATER_EQUAL;

constexpr std::int32_t kWaterUid = 402;
constexpr std::int32_t kShopSell = 1;
constexpr std::int32_t kShopBuy = 2;
constexpr std::int32_t kMoleLowFlag = 16;
constexpr std::int32_t kLevel3Money = 200;

} // namespace

void GameTutorial::stepLevel1() {
    runMachine(&GameTutorial::level1Step, &GameTutorial::level1Arrows);
}

void GameTutorial::stepLevel2() {
    runMachine(&GameTutorial::level2Step, &GameTutorial::level2Arrows);
}

void GameTutorial::stepLevel3() {
    runMachine(&GameTutorial::level3Step, &GameTutorial::level3Arrows);
}

void GameTutorial::stepLevel4() {
    runMachine(&GameTutorial::level4Step, &GameTutorial::level4Arrows);
}

void GameTutorial::stepLevel7() {
    runMachine(&GameTutorial::level7Step, &GameTutorial::level7Arrows);
}

// --- Level 1: grass, the well, an egg, a chicken ----------------------------------------------

void GameTutorial::level1Step() {
    switch (step) {
    case 0:
        lockAllBut();
        addTimer("tut1_1", 1000);
        advance();
        break;
    case 1:
        waitTrigger("tut1_1");
        break;
    case 2:
        lockAllBut();
        owner->showTutorialDialog(true);
        showText("$tutorial_1_1", true);
        advance();
        break;
    case 3:
        waitTutorialNext();
        break;
    case 4:
        lockAllBut({1});
        addStepTrigger("tut1_4", kCount, kAtMost, kWaterUid, 4);
        showText("$tutorial_1_2", false);
        advance();
        break;
    case 5:
        waitTrigger("tut1_4", [this] { owner->plantGrassAtRandom(5); });
        break;
    case 6:
        lockAllBut({16});
        owner->plantGrassAtRandom(4);
        addStepTrigger("tut1_13", kCount, kAtLeast, kWaterUid, 1);
        showText("$tutorial_1_3", false);
        advance();
        break;
    case 7:
        waitTrigger("tut1_13", [this] { owner->startProductionOfKind(101); });
        break;
    case 8:
        lockAllBut();
        owner->dropProductOfKind(1);
        addStepTrigger("tut1_17", kCount, kAtLeast, 301, 1);
        showText("$tutorial_1_4", false);
        advance();
        break;
    case 9:
        waitTrigger("tut1_17", [this] { owner->collectItemsOfKind(301); });
        break;
    case 10:
        lockAllBut({5});
        addStepTrigger("tut1_24", kCount, kAtLeast, 1, 2);
        showText("$tutorial_1_5", false);
        advance();
        break;
    case 11:
        waitTrigger("tut1_24", [this] { owner->tutorialBuyAnimal(1); });
        break;
    case 12:
        lockAllBut();
        showText("$tutorial_1_6", true);
        advance();
        break;
    case 13:
        waitTutorialNext();
        break;
    case 14:
        lockAllBut();
        owner->setTutorialHold(false);
        showText("$tutorial_1_9", true);
        advance();
        break;
    case 15:
        waitTutorialNext();
        break;
    case 16:
        closeDialog();
        advance();
        break;
    case 17:
        finish();
        advance();
        break;
    default:
        break;
    }
}

void GameTutorial::level1Arrows(int shown) {
    if (!active) {
        owner->hideAllArrows();
        return;
    }
    switch (shown) {
    case 2:
        arrow("tut1_2", nullptr, 1);
        break;
    case 4:
        hide("tut1_2");
        arrow("tut1_6", nullptr, 1000);
        break;
    case 6:
        hide("tut1_6");
        arrow("tut1_12", nullptr, 100);
        break;
    case 8:
        hide("tut1_12");
        arrow("tut1_17", nullptr, 301);
        break;
    case 10:
        hide("tut1_17");
        arrow("tut1_24", nullptr, 1010);
        break;
    case 12:
        owner->fadeSpotlight();
        hide("tut1_24");
        break;
    case 17:
        owner->hideAllArrows();
        break;
    default:
        break;
    }
}

// --- Level 2: the mixer, the storage, the car and a mole --------------------------------------

void GameTutorial::level2Step() {
    switch (step) {
    case 0:
        lockAllBut();
        addTimer("tut2_1", 1000);
        advance();
        break;
    case 1:
        waitTrigger("tut2_1");
        break;
    case 2:
        lockAllBut({18});
        owner->showTutorialDialog(true);
        showText("$tutorial_2_1", false);
        addStepTrigger("tut2_7", kCount, kAtLeast, 111, 1);
        advance();
        break;
    case 3:
        waitTrigger("tut2_7", [this] { owner->buyBuildingByUid(111); });
        break;
    case 4:
        lockAllBut();
        showText("$tutorial_2_2", true);
        advance();
        break;
    case 5:
        waitTutorialNext();
        break;
    case 6:
        lockAllBut();
        owner->showTutorialDialog(false);
        owner->dropProductOfKind(1);
        addStepTrigger("tut2_11", kCount, kAtLeast, 301, 1);
        advance();
        break;
    case 7:
        waitTrigger("tut2_11", [this] { owner->collectItemsOfKind(301); });
        break;
    case 8:
        lockAllBut({2});
        addStepTrigger("tut2_15", kTransport, kEqual, 0, 0);
        advance();
        break;
    case 9:
        waitTrigger("tut2_15", [this] { owner->openShop(kShopSell); });
        break;
    case 10:
        lockAllBut({19});
        addStepTrigger("tut2_17", kTransport, kEqual, 2, 0);
        advance();
        break;
    case 11:
        waitTrigger("tut2_17", [this] { owner->closeSellShop(); });
        break;
    case 12:
        lockAllBut({15});
        addStepTrigger("tut2_21", kProduction, kAtLeast, 111, 1);
        advance();
        break;
    case 13:
        waitTrigger("tut2_21", [this] { owner->startProductionOfKind(111); });
        break;
    case 14:
        lockAllBut();
        addStepTrigger("tut2_23", kSpawn, kAtLeast, 302, 1);
        advance();
        break;
    case 15:
        waitTrigger("tut2_23", [this] { owner->refreshProductionTimer(111); });
        break;
    case 16:
        lockAllBut();
        addStepTrigger("tut2_27", kCount, kAtLeast, 302, 1);
        advance();
        break;
    case 17:
        waitTrigger("tut2_27", [this] { owner->collectItemsOfKind(302); });
        break;
    case 18:
        lockAllBut({3});
        addStepTrigger("tut2_33", kTransport, kEqual, 0, 0);
        advance();
        break;
    case 19:
        waitTrigger("tut2_33", [this] { owner->openShop(kShopSell); });
        break;
    case 20:
        lockAllBut();
        owner->selectShopItem(302);
        owner->showTutorialDialog(true);
        showText("$tutorial_2_8", true);
        advance();
        break;
    case 21:
        waitTutorialNext();
        break;
    case 22:
        lockAllBut({27});
        owner->showTutorialDialog(false);
        addStepTrigger("tut2_22", kBasket, kAtLeast, 302, 1);
        advance();
        break;
    case 23:
        waitTrigger("tut2_22", [this] { owner->addToBasket(ProfileManager::kCar, 302, 1); });
        break;
    case 24:
        lockAllBut({21});
        owner->showTutorialDialog(false);
        addStepTrigger("tut2_48", kTransport, kAtLeast, 4, 0);
        advance();
        break;
    case 25:
        waitTrigger("tut2_48", [this] { owner->dispatchTransport(ProfileManager::kCar); });
        break;
    case 26:
        lockAllBut({21});
        addTimer("tut2_46", 3000);
        advance();
        break;
    case 27:
        waitTrigger("tut2_46");
        break;
    case 28:
        lockAllBut();
        owner->dropProductAndSendMole(1, 0);
        addTimer("tut2_28n", 1500);
        advance();
        break;
    case 29:
        waitTrigger("tut2_28n");
        break;
    case 30:
        lockAllBut();
        owner->showTutorialDialog(true);
        showText("$tutorial_2_11", true);
        advance();
        break;
    case 31:
        waitTutorialNext();
        break;
    case 32:
        lockAllBut({11});
        owner->showTutorialDialog(false);
        addStepTrigger("tut2_56", kMole, kEqual, 1, 0);
        advance();
        break;
    case 33:
        waitTrigger("tut2_56", [this] { owner->hitRaisedMoles(); });
        break;
    case 34:
        lockAllBut();
        owner->showTutorialDialog(true);
        showText("$tutorial_2_13", true);
        advance();
        break;
    case 35:
        waitTutorialNext();
        break;
    case 36:
        lockAllBut({11});
        owner->showTutorialDialog(false);
        addStepTrigger("tut2_34", kMole, kEqual, 2, 0);
        advance();
        break;
    case 37:
        waitTrigger("tut2_34", [this] { owner->beatRaisedMoles(); });
        break;
    case 38:
        lockAllBut();
        ProfileManager::getInstance().markHelpShown(kMoleLowFlag);
        owner->showTutorialDialog(true);
        showText("$tutorial_2_14", true);
        advance();
        break;
    case 39:
        waitTutorialNext();
        break;
    case 40:
        lockAllBut();
        closeDialog();
        advance();
        break;
    case 41:
        finish();
        advance();
        break;
    default:
        break;
    }
}

void GameTutorial::level2Arrows(int shown) {
    if (!active) {
        owner->hideAllArrows();
        return;
    }
    switch (shown) {
    case 2:
        arrow("tut2_arrow5", nullptr, 1301);
        break;
    case 4:
        hide("tut2_arrow5");
        break;
    case 6:
        arrow("tut12_arrow6", nullptr, 301);
        break;
    case 8:
        hide("tut12_arrow6");
        // Its flag is set for the Japanese texts only.
        arrow("tut2_arrow8", "$tutorial_2_3", 105, kArrowWidth, 130,
              ruvo::LocaleManager::getInstance().getLanguageName() == "japanese");
        break;
    case 10:
        hide("tut2_arrow8");
        arrow("tut2_arrow17", "$tutorial_2_4", 1030);
        break;
    case 12:
        hide("tut2_arrow17");
        hide("tut2_arrow17_text");
        arrow("tut2_arrow19", "$tutorial_2_5", 110);
        break;
    case 14:
        hide("tut2_arrow19");
        break;
    case 16:
        hide("tut2_arrow19");
        arrow("tut2_arrow14x", nullptr, 302);
        break;
    case 18:
        hide("tut2_arrow14x");
        arrow("tut2_arrow31", "$tutorial_2_6", 200);
        break;
    case 20:
        arrow("tut2_arrow35", nullptr, 1041);
        hide("tut2_arrow31");
        break;
    case 24:
        hide("tut2_arrow35");
        arrow("tut2_arrow46", "$tutorial_2_9", 1031);
        break;
    case 26:
        hide("tut2_arrow35");
        hide("tut2_arrow46");
        hide("tut2_arrow46_text");
        break;
    case 32:
        arrow("tut2_arrow56", "$tutorial_2_12", 12);
        break;
    case 38:
        hide("tut2_arrow56");
        break;
    case 41:
        owner->hideAllArrows();
        break;
    default:
        break;
    }
}

// --- Level 3: an owl, a bear, the combometer and an upgrade -----------------------------------

void GameTutorial::level3Step() {
    switch (step) {
    case 0:
        lockAllBut();
        owner->setComboFrozen(true);
        owner->setComboLimit(19);
        addTimer("tut3_1", 1000);
        advance();
        break;
    case 1:
        waitTrigger("tut3_1");
        break;
    case 2:
        lockAllBut();
        owner->showTutorialDialog(true);
        showText("$tutorial_3_1", true);
        advance();
        break;
    case 3:
        waitTutorialNext();
        break;
    case 4:
        lockAllBut();
        showText("$tutorial_3_2", true);
        advance();
        break;
    case 5:
        waitTutorialNext();
        break;
    case 6:
        lockAllBut({1});
        owner->showTutorialDialog(false);
        addStepTrigger("tut3_11", kCount, kAtMost, kWaterUid, 4);
        advance();
        break;
    case 7:
        waitTrigger("tut3_11", [this] { owner->plantGrassAtRandom(5); });
        break;
    case 8:
        lockAllBut();
        owner->plantGrassAtRandom(4);
        owner->showOwlPath();
        addTimer("tut3_12", 1000);
        advance();
        break;
    case 9:
        waitTrigger("tut3_12");
        break;
    case 10:
        lockAllBut();
        owner->showTutorialDialog(true);
        showText("$tutorial_3_4", true);
        advance();
        break;
    case 11:
        waitTutorialNext();
        break;
    case 12:
        lockAllBut({12});
        owner->showTutorialDialog(false);
        addStepTrigger("tut3_17", kShot, kAtMost, 13, 0);
        advance();
        break;
    case 13:
        waitTrigger("tut3_17", [this] { owner->clickFlyingTargets(); });
        break;
    case 14:
        lockAllBut();
        owner->showTutorialDialog(true);
        showText("$tutorial_3_6", true);
        advance();
        break;
    case 15:
        waitTutorialNext();
        break;
    case 16:
        lockAllBut();
        owner->spawnBear();
        showText("$tutorial_3_7", true);
        advance();
        break;
    case 17:
        waitTutorialNext();
        break;
    case 18:
        lockAllBut({13});
        owner->showTutorialDialog(false);
        addTimer("tut3_24", 2000);
        advance();
        break;
    case 19:
        waitTrigger("tut3_24");
        break;
    case 20:
        lockAllBut({13});
        owner->showTutorialDialog(true);
        showText("$tutorial_3_9", false);
        addStepTrigger("tut3_27", kBearGone, kAtMost, 1, 0);
        advance();
        break;
    case 21:
        waitTrigger("tut3_27", [this] { owner->cageAllBears(); });
        break;
    case 22:
        lockAllBut();
        owner->setComboPoints(19);
        owner->setComboLimit(0);
        showText("$tutorial_3_10", true);
        advance();
        break;
    case 23:
        waitTutorialNext();
        break;
    case 24:
        lockAllBut({12});
        owner->setTutorialHold(true);
        owner->spawnFlyingTarget();
        owner->showTutorialDialog(false);
        // Combo events are matched by their parameter: any next rise of the combometer.
        addStepTrigger("tut3_33", kCombo, kAtLeast, 0, 20);
        advance();
        break;
    case 25:
        waitTrigger("tut3_33", [this] { owner->tutorialAddComboPoints(1.0f); });
        break;
    case 26:
        lockAllBut();
        owner->setTutorialHold(false);
        owner->setComboFrozen(false);
        owner->showTutorialDialog(true);
        advance();
        break;
    case 27:
        step = 28;
        break;
    case 28: {
        lockAllBut();
        ProfileManager& player = ProfileManager::getInstance();
        if (player.getMoney() < kLevel3Money)
            player.addMoney(kLevel3Money - player.getMoney(), IGameHandler::ACTION_REWARD, 0);
        showText("$tutorial_3_12", true);
        advance();
        break;
    }
    case 29:
        waitTutorialNext();
        break;
    case 30:
        lockAllBut({18});
        owner->showTutorialDialog(false);
        addStepTrigger("tut3_41", kCount, kAtLeast, 112, 1);
        advance();
        break;
    case 31:
        waitTrigger("tut3_41", [this] { owner->upgradeBuildingByUid(111); });
        break;
    case 32:
        lockAllBut();
        owner->showTutorialDialog(true);
        showText("$tutorial_3_14", true);
        advance();
        break;
    case 33:
        waitTutorialNext();
        break;
    case 34:
        closeDialog();
        finish();
        advance();
        break;
    default:
        break;
    }
}

void GameTutorial::level3Arrows(int shown) {
    if (!active) {
        owner->hideAllArrows();
        return;
    }
    switch (shown) {
    case 2:
        arrow("tut3_arrow5", nullptr, 1020);
        break;
    case 6:
        hide("tut3_arrow5");
        arrow("tut3_arrow10", "$tutorial_3_3", 1000);
        break;
    case 8:
        hide("tut3_arrow10");
        break;
    case 12:
        arrow("tut3_arrow15", "$tutorial_3_5", 13);
        break;
    case 14:
        hide("tut3_arrow15");
        break;
    case 20:
        arrow("tut3_arrow23", nullptr, 5);
        break;
    case 24:
        arrow("tut3_arrow24_x", nullptr, 17);
        break;
    case 26:
        owner->fadeSpotlight();
        hide("tut3_arrow24_x");
        break;
    case 28:
        arrow("tut3_arrow39", "$tutorial_3_13", 1300, kArrowWidth, 70);
        break;
    case 32:
        hide("tut3_arrow39");
        break;
    case 34:
        owner->hideAllArrows();
        break;
    default:
        break;
    }
}

// --- Level 4: a pig beside the chickens -------------------------------------------------------

void GameTutorial::level4Step() {
    switch (step) {
    case 0:
        lockAllBut();
        addTimer("tut4_1", 1000);
        advance();
        break;
    case 1:
        waitTrigger("tut4_1");
        break;
    case 2:
        lockAllBut();
        owner->showTutorialDialog(true);
        showText("$tutorial_4_1", true);
        advance();
        break;
    case 3:
        waitTutorialNext();
        break;
    case 4:
        lockAllBut({6});
        owner->showTutorialDialog(true);
        showText("$tutorial_4_3", false);
        addStepTrigger("tut4_10", kCount, kAtLeast, 4, 1);
        advance();
        break;
    case 5:
        waitTrigger("tut4_10", [this] { owner->tutorialBuyAnimal(4); });
        break;
    case 6:
        lockAllBut();
        owner->showTutorialDialog(false);
        addStepTrigger("tut4_12", kSpawn, kAtLeast, 326, 1);
        advance();
        break;
    case 7:
        // The special product comes from the animals themselves: there is no shortcut.
        waitTrigger("tut4_12");
        break;
    case 8:
        lockAllBut();
        owner->showTutorialDialog(true);
        showText("$tutorial_4_5", false);
        addStepTrigger("tut4_18", kCount, kEqual, 326, 1);
        advance();
        break;
    case 9:
        waitTrigger("tut4_18", [this] { owner->collectItemsOfKind(326); });
        break;
    case 10:
        lockAllBut();
        addTimer("tut4_20", 1500);
        advance();
        break;
    case 11:
        waitTrigger("tut4_20");
        break;
    case 12:
        lockAllBut();
        showText("$tutorial_4_7", true);
        advance();
        break;
    case 13:
        waitTutorialNext();
        break;
    case 14:
        lockAllBut();
        closeDialog();
        advance();
        break;
    case 15:
        finish();
        advance();
        break;
    default:
        break;
    }
}

void GameTutorial::level4Arrows(int shown) {
    if (!active) {
        owner->hideAllArrows();
        return;
    }
    switch (shown) {
    case 4:
        arrow("tut4_arrow10", "$tutorial_4_4", 1011);
        break;
    case 6:
        owner->fadeSpotlight();
        hide("tut4_arrow10");
        break;
    case 8:
        arrow("tut4_arrow16", "$tutorial_4_6", 326);
        break;
    case 10:
        hide("tut4_arrow16");
        break;
    case 15:
        owner->hideAllArrows();
        break;
    default:
        break;
    }
}

// --- Level 7: goods by plane ------------------------------------------------------------------

void GameTutorial::level7Step() {
    switch (step) {
    case 0:
        lockAllBut();
        addTimer("tut7_1", 1000);
        advance();
        break;
    case 1:
        waitTrigger("tut7_1");
        break;
    case 2:
        lockAllBut();
        owner->showTutorialDialog(true);
        showText("$tutorial_7_1", true);
        advance();
        break;
    case 3:
        waitTutorialNext();
        break;
    case 4:
        lockAllBut({4});
        owner->showTutorialDialog(false);
        addStepTrigger("tut7_8", kTransport, kEqual, 1, 0);
        advance();
        break;
    case 5:
        waitTrigger("tut7_8", [this] { owner->openShop(kShopBuy); });
        break;
    case 6:
        lockAllBut({24, 26, 27, 21});
        owner->showTutorialDialog(true);
        showText("$tutorial_7_3", true);
        advance();
        break;
    case 7:
        waitTutorialNext();
        break;
    case 8:
        // The shop stays open until something is bought.
        LockedControls::instance().lockShopClose();
        lockAllBut({24, 26, 27, 21});
        owner->addTrigger("tut7_close_arrow", TRIGGER_EVENT_CONTROL, kEqual, 0,
                          ruvo::Variable("shop_window-close"));
        owner->setTriggerHandler("tut7_close_arrow", this);
        addStepTrigger("tut7_sugar_arrow", kBasket, kAtLeast, 308, 1);
        owner->setTriggerHandler("tut7_sugar_arrow", this);
        owner->showTutorialDialog(false);
        addStepTrigger("tut7_12", kTransport, kEqual, 5, 0);
        advance();
        break;
    case 9:
        waitTrigger("tut7_12", [this] {
            owner->addToBasket(ProfileManager::kPlane, 308, 1);
            owner->dispatchTransport(ProfileManager::kPlane);
        });
        break;
    case 10:
        LockedControls::instance().unlockShopClose();
        lockAllBut();
        addTimer("tut7_14", 1000);
        advance();
        break;
    case 11:
        waitTrigger("tut7_14");
        break;
    case 12:
        lockAllBut();
        owner->showTutorialDialog(true);
        showText("$tutorial_7_4", true);
        advance();
        break;
    case 13:
        waitTutorialNext();
        break;
    case 14:
        lockAllBut();
        showText("$tutorial_7_5", true);
        advance();
        break;
    case 15:
        waitTutorialNext();
        break;
    case 16:
        lockAllBut();
        closeDialog();
        advance();
        break;
    case 17:
        finish();
        owner->removeTrigger("tut7_close_arrow");
        owner->removeTrigger("tut7_sugar_arrow");
        advance();
        break;
    default:
        break;
    }
}

void GameTutorial::level7Arrows(int shown) {
    if (!active) {
        owner->hideAllArrows();
        return;
    }
    switch (shown) {
    case 4:
        arrow("tut7_arrow6", "$tutorial_7_2", 205);
        break;
    case 6:
        hide("tut7_arrow6");
        break;
    case 17:
        owner->hideAllArrows();
        break;
    default:
        break;
    }
}

} // namespace grv
