// The farm level's answers to the profile (grv::IGameHandler): game events for the triggers,
// what comes onto the field or leaves it because of the profile, the HUD's updates, the
// tutorial's say over payments, and the start and end of the car's and the plane's trips.
// Every answer runs inside the profile operation that called it.
#include "gameplay/scene_game_play.h"

#include "core/quaternion.h"
#include "core/variable.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "sound/sound.h"
#include "ui/game_menu.h"
#include "world/creature.h"
#include "world/item.h"

#include <numbers>

namespace grv {

namespace {

constexpr const char* kPathAnimation = "process";
constexpr const char* kStripOut = "transport";
constexpr const char* kCarTag = "tag_car";
constexpr const char* kPlaneTag = "tag_plane";

// Item 0: the HUD's transport path fades in with 1 and out with -1.
constexpr std::int32_t kPathFadeIn = 1;
constexpr std::int32_t kPathFadeOut = -1;

// The trip events' parameters.
constexpr std::int32_t kTripReturned = 6;
constexpr std::int32_t kCarArrived = 8;
constexpr std::int32_t kPlaneArrived = 9;

void playPath(ruvo::MOModel* path) {
    if (path && path->SetAnimation(kPathAnimation))
        path->playAnimation(kPathAnimation);
}

ruvo::MOTag* tagOf(const ruvo::MOModel* model, const char* name) {
    return model ? model->getTag(name) : nullptr;
}

} // namespace

void SceneGamePlay::onBasketChanged(std::int32_t, std::int32_t uid, std::int32_t count) {
    fire(TRIGGER_EVENT_BASKET, uid, ruvo::Variable(count));
}

void SceneGamePlay::onTransportDeparted(std::int32_t transport) {
    const bool car = transport == ProfileManager::kCar;
    if (!car && transport != ProfileManager::kPlane)
        return;
    const std::size_t side = std::size_t(transport - 1);
    const char* tagName = car ? kCarTag : kPlaneTag;
    ruvo::MOModel* strip = car ? transportCar.get() : transportPlane.get();
    ruvo::MOModel* vehicle = car ? carModel.get() : planeModel.get();
    playPath(transportStart[side].get());
    if (car)
        gameMenu->setTransportPath(kPathFadeIn);
    stripTags[side] = tagOf(strip, tagName);
    stripShown[side] = true;
    restartModelAnimation(vehicle);
    if (strip && strip->SetAnimation(kStripOut))
        strip->playAnimation(kStripOut);
    if (!car)
        planeHeading = quaternionFromEuler(0.0f, 0.0f, -std::numbers::pi_v<float> / 2.0f);
    stripTimes[side] = 0.0f;
    if (ruvo::Sound* sound = sounds.getSound(car ? "truck" : "plane"))
        sound->play();
    vehicleTags[side] = tagOf(transportStart[side].get(), tagName);
    tripState[side] = 0;
    dealDone = true;
}

void SceneGamePlay::onTransportReturned(std::int32_t transport) {
    const bool car = transport == ProfileManager::kCar;
    if (!car && transport != ProfileManager::kPlane)
        return;
    const std::size_t side = std::size_t(transport - 1);
    tripState[side] = 2;
    playPath(transportFinish[side].get());
    if (car)
        gameMenu->setTransportPath(kPathFadeOut);
    // The start path's tag until the next drawn frame moves it onto the finish path.
    vehicleTags[side] = tagOf(transportStart[side].get(), car ? kCarTag : kPlaneTag);
    stripShown[side] = true;
    fire(TRIGGER_EVENT_TRANSPORT, kTripReturned, ruvo::Variable(std::int32_t(0)));
}

void SceneGamePlay::onTransportArrived(std::int32_t transport) {
    if (transport == ProfileManager::kCar)
        fire(TRIGGER_EVENT_TRANSPORT, kCarArrived, ruvo::Variable(std::int32_t(0)));
    else if (transport == ProfileManager::kPlane)
        fire(TRIGGER_EVENT_TRANSPORT, kPlaneArrived, ruvo::Variable(std::int32_t(0)));
}

void SceneGamePlay::onEntityUnlocked(std::int32_t uid) {
    if (entityCategory(uid) == ENTITY_CREATURE)
        gameMenu->updateBuyButtons();
}

void SceneGamePlay::spawnEntity(std::int32_t uid) {
    const std::int32_t category = entityCategory(uid);
    if (category == ENTITY_CREATURE) {
        addCreature(std::make_unique<Creature>(uid));
    } else if (category == ENTITY_ITEM) {
        std::unique_ptr<Item> item = Item::create(uid);
        if (!item)
            return;
        const ruvo::Vector3f point = getRandomFieldPoint();
        item->dropAt(point.x, point.y, point.z);
        addItemToField(std::move(item));
    }
}

void SceneGamePlay::removeEntity(std::int32_t uid) {
    const std::int32_t category = entityCategory(uid);
    if (category == ENTITY_CREATURE) {
        // A captured bear is a count in the storage, which the profile books itself: a bear
        // on the field is a raider, and no sale takes it away.
        if (uid == CREATURE_BEAR)
            return;
        for (auto creature = creatures.rbegin(); creature != creatures.rend(); ++creature)
            if ((*creature)->kind == uid && !(*creature)->isRemoved()) {
                (*creature)->markRemoved();
                return;
            }
    } else if (category == ENTITY_ITEM) {
        for (const std::unique_ptr<Item>& item : items)
            if (item->uid == uid) {
                item->consume(ITEM_REMOVAL_EATEN, false);
                return;
            }
    }
}

void SceneGamePlay::onCountChanged(std::int32_t uid, std::int32_t count) {
    fire(TRIGGER_EVENT_COUNT, uid, ruvo::Variable(count));
}

void SceneGamePlay::onLevelResult(std::int32_t item) {
    gameMenu->addResultCollectionItem(item);
    fire(TRIGGER_EVENT_LEVEL_RESULT, 0, ruvo::Variable(std::int32_t(0)));
}

void SceneGamePlay::onAchievementEarned(std::int32_t index) {
    gameMenu->addAchievementResult(index);
    ++achievementsAwarded;
    showAchievementNotice(index);
}

void SceneGamePlay::onMoneyChanged(std::int32_t amount) {
    fire(TRIGGER_EVENT_MONEY, amount, ruvo::Variable(std::int32_t(0)));
}

bool SceneGamePlay::isActionAllowed(std::int32_t amount, std::int32_t actionKind,
                                    std::int32_t target) {
    if (actionKind == ACTION_REWARD)
        fire(TRIGGER_EVENT_COMBO, 1, ruvo::Variable(amount));
    if (isTutorialActive())
        return allowsMoneyAction(actionKind, target);
    return true;
}

} // namespace grv
