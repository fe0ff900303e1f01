// The farm level as its tutorial (grv::ITutorial) and its in-game menu (grv::IGameUICallback)
// reach it. The menu's callbacks are complete; the tutorial's actions beyond the triggers do
// nothing yet (their questions answer no).
#include "gameplay/scene_game_play.h"

#include "core/timer.h"
#include "core/variable.h"
#include "gui/container.h"
#include "gui/control.h"

namespace grv {

// --- grv::IGameUICallback -----------------------------------------------------------------

void SceneGamePlay::onControlEvent(ruvo::GUI::Control* control, std::int32_t type, std::int32_t,
                                   std::int32_t, std::int32_t) {
    std::int32_t parameter;
    if (type == ruvo::GUI::GUI_EVENT_CLICK)
        parameter = 0;
    else if (type == ruvo::GUI::GUI_EVENT_ENTER)
        parameter = 1;
    else
        return;
    // Only named controls raise events; an unnamed one has nothing to report.
    const char* name = control ? control->GetName() : nullptr;
    if (!name)
        return;
    fire(TRIGGER_EVENT_CONTROL, parameter, ruvo::Variable(name));
}

bool SceneGamePlay::isTutorialActive() {
    return active;
}

bool SceneGamePlay::isActionLocked(std::int32_t index) {
    return getLock(index) != 0;
}

bool SceneGamePlay::isActionAllowed(std::int32_t index) {
    return getLock(index) == 0;
}

void SceneGamePlay::quitLevel() {
    const std::uint32_t now = ruvo::Timer::getInstance().channels[ruvo::Timer::LEVEL_TIME].time;
    fire(TRIGGER_EVENT_LEVEL, 3, ruvo::Variable(static_cast<std::int32_t>(now - levelStartTime)));
    overwriteStatus(GAME_STATUS_EXIT);
}

// --- grv::ITutorial -----------------------------------------------------------------------

void SceneGamePlay::showTutorialText(const std::string&, bool) {}
void SceneGamePlay::showTutorialDialog(bool open) {
    standInCalls.push_back(open ? "showTutorialDialog 1" : "showTutorialDialog 0");
}
bool SceneGamePlay::takeTutorialNext() {
    return false;
}
bool SceneGamePlay::takeSkipConfirmed() {
    return false;
}
void SceneGamePlay::enableDialogInput(bool) {}
void SceneGamePlay::tutorialHook(std::int32_t) {}
void SceneGamePlay::showArrow(const std::string&, const char*, std::int32_t, std::int32_t,
                              std::int32_t, bool) {}
void SceneGamePlay::hideArrow(const std::string&) {}
bool SceneGamePlay::isArrowShown(const std::string&) {
    return false;
}
void SceneGamePlay::hideAllArrows() {
    standInCalls.push_back("hideAllArrows");
}
void SceneGamePlay::fadeSpotlight() {}
void SceneGamePlay::dropProductOfKind(std::int32_t) {}
void SceneGamePlay::dropProductAndSendMole(std::int32_t, std::int32_t) {}
void SceneGamePlay::showOwlPath() {}
void SceneGamePlay::spawnFlyingTarget() {}
void SceneGamePlay::spawnBear() {}
void SceneGamePlay::setComboFrozen(bool) {}
void SceneGamePlay::setComboLimit(std::int32_t) {}
void SceneGamePlay::setComboPoints(std::int32_t) {}
void SceneGamePlay::extendMedalTimes(std::int32_t) {}
void SceneGamePlay::plantGrassAtRandom(std::int32_t) {}
void SceneGamePlay::collectItemsOfKind(std::int32_t) {}
void SceneGamePlay::tutorialBuyAnimal(std::int32_t) {}
void SceneGamePlay::buyBuildingByUid(std::int32_t) {}
void SceneGamePlay::openShop(std::int32_t) {}
void SceneGamePlay::closeSellShop() {}
void SceneGamePlay::startProductionOfKind(std::int32_t) {}
void SceneGamePlay::addToBasket(std::int32_t, std::int32_t, std::int32_t) {}
void SceneGamePlay::dispatchTransport(std::int32_t) {}
void SceneGamePlay::hitRaisedMoles() {}
void SceneGamePlay::beatRaisedMoles() {}
void SceneGamePlay::clickFlyingTargets() {}
void SceneGamePlay::cageAllBears() {}
void SceneGamePlay::tutorialAddComboPoints(float) {}
void SceneGamePlay::upgradeBuildingByUid(std::int32_t) {}
void SceneGamePlay::refreshProductionTimer(std::int32_t) {}
void SceneGamePlay::selectShopItem(std::int32_t) {}
void SceneGamePlay::showTutorialHint(const std::string&, const std::string&, std::int32_t) {}
void SceneGamePlay::setTutorialHold(bool) {}
void SceneGamePlay::clearDialogPause() {}

} // namespace grv
