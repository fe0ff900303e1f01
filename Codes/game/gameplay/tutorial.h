// grv::ITutorial: the level as the tutorial sees it: the level's game triggers, the game step,
// and the actions a tutorial step takes: texts in the tutorial dialog, arrows, staged
// situations (a bear, a mole, an owl) and player actions done on the player's behalf.
// Texts and hints are localisation keys; arrow target codes are those the level's arrows know.
#pragma once

#include "gameplay/game_triggers.h"

#include <cstdint>
#include <string>

namespace grv {

class ITutorial : public GameTriggers {
public:
    // One game step.
    virtual void stepGame() = 0;
    // freeze: the dialog holds the world (GAME_STATUS_TUTORIAL_DIALOG), else the game runs on
    // under it (GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ).
    virtual void showTutorialText(const std::string& textKey, bool freeze) = 0;
    virtual void showTutorialDialog(bool open) = 0;
    // True once after the player dismissed the current text, clearing it.
    virtual bool takeTutorialNext() = 0;
    // True once after the player confirmed skipping the tutorial, clearing it.
    virtual bool takeSkipConfirmed() = 0;
    virtual void enableDialogInput(bool enabled) = 0;
    virtual void tutorialHook(std::int32_t value) = 0;
    // textKey null: an arrow without a hint bubble.
    virtual void showArrow(const std::string& name, const char* textKey, std::int32_t target,
                           std::int32_t width, std::int32_t height, bool flag) = 0;
    virtual void hideArrow(const std::string& name) = 0;
    virtual bool isArrowShown(const std::string& name) = 0;
    virtual void hideAllArrows() = 0;
    virtual void fadeSpotlight() = 0;
    virtual void dropProductOfKind(std::int32_t kind) = 0;
    virtual void dropProductAndSendMole(std::int32_t kind, std::int32_t grade) = 0;
    virtual void showOwlPath() = 0;
    virtual void spawnFlyingTarget() = 0;
    virtual void spawnBear() = 0;
    virtual void setComboFrozen(bool frozen) = 0;
    virtual void setComboLimit(std::int32_t limit) = 0;
    virtual void setComboPoints(std::int32_t points) = 0;
    virtual void extendMedalTimes(std::int32_t ms) = 0;
    virtual void plantGrassAtRandom(std::int32_t count) = 0;
    virtual void collectItemsOfKind(std::int32_t kind) = 0;
    virtual void tutorialBuyAnimal(std::int32_t kind) = 0;
    virtual void buyBuildingByUid(std::int32_t uid) = 0;
    virtual void openShop(std::int32_t mode) = 0;
    virtual void closeSellShop() = 0;
    virtual void startProductionOfKind(std::int32_t uid) = 0;
    virtual void addToBasket(std::int32_t transport, std::int32_t uid, std::int32_t count) = 0;
    virtual void dispatchTransport(std::int32_t transport) = 0;
    virtual void hitRaisedMoles() = 0;
    virtual void beatRaisedMoles() = 0;
    virtual void clickFlyingTargets() = 0;
    virtual void cageAllBears() = 0;
    virtual void tutorialAddComboPoints(float points) = 0;
    virtual void upgradeBuildingByUid(std::int32_t uid) = 0;
    virtual void refreshProductionTimer(std::int32_t uid) = 0;
    virtual void selectShopItem(std::int32_t uid) = 0;
    virtual void showTutorialHint(const std::string& name, const std::string& textKey,
                                  std::int32_t iconUid) = 0;
    virtual void setTutorialHold(bool held) = 0;
    virtual void clearDialogPause() = 0;
};

} // namespace grv
