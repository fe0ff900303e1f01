// The farm level as its tutorial (grv::ITutorial) and its in-game menu (grv::IGameUICallback)
// reach it. The tutorial's actions do on the player's behalf what the named click does, staged
// situations included (a mole, an owl, an ashberry, a bear); a search that finds nothing does
// nothing. The arrows are in scene_game_play_arrows.cpp.
//
// Actions that click entities first take a list of the entities by serial: a click fires game
// events, whose triggers may add or remove entities meanwhile, so each is clicked only while it
// still lives.
#include "gameplay/scene_game_play.h"

#include "core/string_utils.h"
#include "core/timer.h"
#include "core/variable.h"
#include "gui/container.h"
#include "gui/control.h"
#include "profile/profile_manager.h"
#include "ui/cutscene_menu.h"
#include "ui/game_menu.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"
#include "world/mole.h"
#include "world/shooting.h"

#include <algorithm>

namespace grv {

namespace {

constexpr std::int32_t kBearKind = 5;
constexpr std::int32_t kOwlKind = 8;
constexpr std::int32_t kAshberryKind = 3;
constexpr std::int32_t kHitsToBeat = 5;
constexpr std::int32_t kClicksToCage = 9;
// The building slots a tutorial purchase looks in (slot 11 is the well's).
constexpr std::int32_t kFirstBuyingSlot = 1;
constexpr std::int32_t kLastBuyingSlot = 10;
constexpr std::int32_t kSellShopTransport = 0; // the TRANSPORT event's parameter for the car
constexpr std::int32_t kBuyShopTransport = 1;

ProfileManager& profile() {
    return ProfileManager::getInstance();
}

// The serials of the entities that pass, in list order.
template <class List, class Test>
std::vector<std::uint64_t> serialsOf(const List& list, Test test) {
    std::vector<std::uint64_t> serials;
    for (const auto& entity : list)
        if (test(*entity))
            serials.push_back(entity->getSerial());
    return serials;
}

} // namespace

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

// --- grv::ITutorial: the dialog -----------------------------------------------------------

void SceneGamePlay::showTutorialText(const std::string& textKey, bool freeze) {
    if (gameMenu)
        gameMenu->showTutorialText(textKey, freeze);
}

void SceneGamePlay::showTutorialDialog(bool open) {
    if (!gameMenu)
        return;
    gameMenu->showTutorialDialog(open);
    gameMenu->resetHoverHint();
    gameMenu->hideDelayedHint();
}

bool SceneGamePlay::takeTutorialNext() {
    return gameMenu && gameMenu->takeTutorialNext();
}

bool SceneGamePlay::takeSkipConfirmed() {
    return gameMenu && gameMenu->takeSkipConfirmed();
}

void SceneGamePlay::enableDialogInput(bool enabled) {
    if (gameMenu)
        gameMenu->getDialog().setWindowLocked(enabled);
}

void SceneGamePlay::tutorialHook(std::int32_t) {}

void SceneGamePlay::showTutorialHint(const std::string& name, const std::string& textKey,
                                     std::int32_t iconUid) {
    if (gameMenu)
        gameMenu->queueTextHint(name, ruvo::utf8ToUtf16(textKey).c_str(), iconUid, nullptr);
}

void SceneGamePlay::clearDialogPause() {
    dialogStatusSaved = false;
    savedDialogStatus = GAME_STATUS_NONE;
}

void SceneGamePlay::setTutorialHold(bool held) {
    cameraLockState = 2;
    cameraLocked = held;
}

// --- grv::ITutorial: staged situations ----------------------------------------------------

void SceneGamePlay::dropProductOfKind(std::int32_t kind) {
    if (entityCategory(kind) != ENTITY_CREATURE)
        return;
    for (const std::unique_ptr<Creature>& creature : creatures)
        if (creature->kind == kind) {
            creature->dropProduct();
            return;
        }
}

void SceneGamePlay::dropProductAndSendMole(std::int32_t kind, std::int32_t grade) {
    dropProductOfKind(kind);
    sendTutorialMole(grade);
}

void SceneGamePlay::showOwlPath() {
    const char* path = owlPathOf(location);
    if (!path)
        return;
    auto owl = std::make_unique<Shooting>(kOwlKind, path);
    owl->setPickable(true, nextPickId++);
    owl->startOwlLanding();
    critters.push_back(std::move(owl));
}

void SceneGamePlay::spawnFlyingTarget() {
    auto ashberry = std::make_unique<Shooting>(kAshberryKind);
    ashberry->placeTutorialTarget();
    ashberry->setPickable(true, nextPickId++);
    critters.push_back(std::move(ashberry));
}

void SceneGamePlay::spawnBear() {
    addNewCreature(kBearKind);
}

// --- grv::ITutorial: the combometer and the medals ----------------------------------------

void SceneGamePlay::setComboFrozen(bool frozen) {
    comboDecayHold = frozen;
}

void SceneGamePlay::setComboLimit(std::int32_t limit) {
    comboLimit = static_cast<std::uint32_t>(std::max(limit, 0));
}

void SceneGamePlay::setComboPoints(std::int32_t points) {
    comboValue = static_cast<float>(points);
    comboShown = comboValue;
}

void SceneGamePlay::tutorialAddComboPoints(float points) {
    addComboPoints(points);
}

void SceneGamePlay::extendMedalTimes(std::int32_t ms) {
    // A shortening never wraps a medal time round to an endless one.
    const auto extended = [ms](std::uint32_t time) {
        return static_cast<std::uint32_t>(std::max<std::int64_t>(std::int64_t(time) + ms, 0));
    };
    goldTime = extended(goldTime);
    silverTime = extended(silverTime);
}

// --- grv::ITutorial: the player's actions -------------------------------------------------

void SceneGamePlay::plantGrassAtRandom(std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i)
        plantGrass(getRandomFieldPoint());
}

void SceneGamePlay::collectItemsOfKind(std::int32_t kind) {
    const std::vector<std::uint64_t> serials =
        serialsOf(items, [kind](const Item& item) { return item.uid == kind; });
    for (std::uint64_t serial : serials) {
        // Only what a click could reach: a taken product is not pickable, a carried one is
        // out of reach, and one collected meanwhile is never counted twice.
        auto* item = static_cast<Item*>(Entity::bySerial(serial));
        if (item && item->pickable && !item->isCarried())
            collectItem(*item);
    }
}

void SceneGamePlay::tutorialBuyAnimal(std::int32_t kind) {
    buyAnimal(kind);
}

std::int32_t SceneGamePlay::slotOffering(std::int32_t uid) const {
    for (std::int32_t slot = kFirstBuyingSlot; slot <= kLastBuyingSlot; ++slot) {
        const BuildingSlot* record = profile().getBuildingSlot(slot);
        if (!record)
            continue;
        const std::int32_t count = std::clamp(record->kindCount, 0, BuildingSlot::kMaxKinds);
        for (std::int32_t i = 0; i < count; ++i)
            if (record->kinds[std::size_t(i)] == uid)
                return slot;
    }
    return 0;
}

void SceneGamePlay::buyBuildingByUid(std::int32_t uid) {
    if (const std::int32_t slot = slotOffering(uid))
        buyBuilding(slot, uid, 0);
}

void SceneGamePlay::upgradeBuildingByUid(std::int32_t uid) {
    if (const std::int32_t slot = slotOffering(uid))
        buyBuilding(slot, uid + 1, 0);
}

void SceneGamePlay::openShop(std::int32_t mode) {
    switch (mode) {
    case 0:
        setStatus(GAME_STATUS_SHOP_STORAGE);
        return;
    case 1:
        profile().clearCargo(ProfileManager::kCar);
        setStatus(GAME_STATUS_SHOP_SELL);
        fire(TRIGGER_EVENT_TRANSPORT, kSellShopTransport, ruvo::Variable(0));
        return;
    case 2:
        profile().clearCargo(ProfileManager::kPlane);
        setStatus(GAME_STATUS_SHOP_BUY);
        fire(TRIGGER_EVENT_TRANSPORT, kBuyShopTransport, ruvo::Variable(0));
        return;
    default:
        return;
    }
}

void SceneGamePlay::closeSellShop() {
    setStatus(GAME_STATUS_SHOP_SELL_CLOSE);
}

void SceneGamePlay::selectShopItem(std::int32_t uid) {
    if (gameMenu)
        gameMenu->refreshShop(uid);
}

void SceneGamePlay::addToBasket(std::int32_t transport, std::int32_t uid, std::int32_t count) {
    if (count <= 0)
        return;
    for (std::int32_t i = 0; i < count; ++i)
        profile().addCargoUnit(transport, uid);
    if (gameMenu)
        gameMenu->showShopPanel();
}

void SceneGamePlay::dispatchTransport(std::int32_t transport) {
    profile().dispatchTransport(transport);
}

void SceneGamePlay::startProductionOfKind(std::int32_t uid) {
    // Without the click's sounds and combo points; the start is still told, since the tutorial
    // step that asked for it waits for the production event.
    for (const std::unique_ptr<Building>& building : buildings)
        if (building->uid == uid) {
            if (building->activate() == Building::ACTIVATE_STARTED)
                reportProductionStarted(*building);
            return;
        }
}

void SceneGamePlay::refreshProductionTimer(std::int32_t uid) {
    for (const std::unique_ptr<Building>& building : buildings)
        if (building->uid == uid) {
            building->refreshProgressBar();
            return;
        }
}

void SceneGamePlay::hitRaisedMoles() {
    hitMolesTimes(1);
}

void SceneGamePlay::beatRaisedMoles() {
    hitMolesTimes(kHitsToBeat);
}

void SceneGamePlay::hitMolesTimes(std::int32_t hits) {
    const std::vector<std::uint64_t> serials =
        serialsOf(critters, [](const Entity& critter) { return critter.getType() == ENTITY_MOLE; });
    for (std::uint64_t serial : serials)
        for (std::int32_t i = 0; i < hits; ++i)
            if (Entity* mole = Entity::bySerial(serial))
                hitMole(static_cast<Mole&>(*mole));
}

void SceneGamePlay::clickFlyingTargets() {
    // The entity's own click: the level's combometer point is the player's alone.
    const std::vector<std::uint64_t> serials =
        serialsOf(critters, [](const Entity& critter) { return critter.getType() != ENTITY_MOLE; });
    for (std::uint64_t serial : serials)
        if (Entity* target = Entity::bySerial(serial))
            target->onClick();
}

void SceneGamePlay::cageAllBears() {
    const std::vector<std::uint64_t> serials =
        serialsOf(creatures, [](const Creature& creature) { return creature.kind == kBearKind; });
    for (std::uint64_t serial : serials)
        for (std::int32_t i = 0; i < kClicksToCage; ++i)
            if (Entity* bear = Entity::bySerial(serial))
                bear->onClick();
}

} // namespace grv
