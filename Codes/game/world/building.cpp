// Buildings: construction, the dressing for a kind and level, the preload of a level's assets
// and the placement at a tag.
#include "world/building.h"

#include "core/logger.h"
#include "core/quaternion.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "profile/farm_kinds.h"
#include "profile/profile_manager.h"
#include "resource/mo_emitter.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "sound/sound.h"

#include <algorithm>
#include <cmath>

namespace grv {

namespace {

constexpr const char* kProcess = "process";
constexpr std::int32_t kGrassUid = 401; // the profile books it as the water, 402

ruvo::ContentManager& content() {
    return ruvo::ContentManager::getInstance();
}

ruvo::Logger& logger() {
    return ruvo::Logger::getInstance();
}

// Every building alive, to tell whether another one still shows a model prototype.
std::vector<const Building*>& liveBuildings() {
    static std::vector<const Building*> live;
    return live;
}

bool shownByAnother(const Building* self, const ruvo::MOModel* prototype) {
    return std::any_of(liveBuildings().begin(), liveBuildings().end(), [&](const Building* b) {
        return b != self && b->model && b->model->prototype == prototype;
    });
}

// An instance of the shared model of that name, or null.
std::unique_ptr<ruvo::MOModel> instanceOf(const std::string& name) {
    ruvo::MOModel* loaded = content().LoadModel(name);
    return std::unique_ptr<ruvo::MOModel>(loaded ? ruvo::MOModel::createInstance(loaded) : nullptr);
}

std::unique_ptr<ruvo::MOModel> effectOf(const std::string& modelName,
                                        const std::string& animationName) {
    std::unique_ptr<ruvo::MOModel> effect = instanceOf(modelName);
    if (effect)
        if (ruvo::MOAnimation* animation = content().LoadAnimation(animationName))
            effect->AddAnimation(animation);
    return effect;
}

} // namespace

Building::Building() : Entity(ENTITY_BUILDING) {
    liveBuildings().push_back(this);
}

Building::Building(std::int32_t uid_, std::int32_t level_, std::int32_t slot_, Use use_)
    : Entity(ENTITY_BUILDING), slot(std::uint8_t(slot_)), use(use_) {
    liveBuildings().push_back(this);
    productionStart = gameMs();
    emptySlot = isEmptySlotUid(uid_) ? 1 : 0;
    if (emptySlot)
        level_ = 1;
    stopwatch = std::make_unique<ruvo::Stopwatch>(kStepInterval);
    // Before the effects exist, so a new building is dressed at once and never defers.
    setup(uid_, level_);
    shadowTexture = content().LoadTexture2D("store/textures/shadow.", true);
    auraTexture = content().LoadTexture2D("store/textures/aura_buildings.", true);
    buyEffect = effectOf("store/models/building_buy", "store/models/animation/building_buy");
    upgradeEffect =
        effectOf("store/models/building_upgrade", "store/models/animation/building_upgrade");
    boxModel = instanceOf("store/models/box_item");
    // The reductions setup applied stay marked: the level applies the effects again when it
    // opens, and a second reduction of the same time would be one too many.
}

Building::~Building() {
    std::erase(liveBuildings(), this);
}

void Building::setup(std::int32_t newUid, std::int32_t newLevel) {
    // An upgrade waits for the upgrade effect: the new model appears in the middle of it.
    if (upgradeEffect && newLevel > 1 && !upgradeEffect->playing && !swapPending) {
        upgradeEffect->playAnimation(kProcess);
        level = std::uint8_t(newLevel);
        uid = newUid;
        pendingLevel = level;
        pendingUid = uid;
        swapPending = 1;
        preloadLevelAssets(newUid, newLevel);
        return;
    }

    sounds.sounds.erase(kProcess);
    ruvo::Matrix4f kept;
    if (model && placed)
        kept = model->transform;

    if (newUid != uid)
        producing = 0;
    uid = newUid;
    level = std::uint8_t(newLevel);
    if (buyEffect && newLevel == 1)
        buyEffect->playAnimation(kProcess);

    // The old level's prototype leaves memory once the new model has replaced its instance.
    ruvo::MOModel* releasable = model && !emptySlot ? model->prototype : nullptr;

    emptySlot = isEmptySlotUid(uid) ? 1 : 0;
    if (emptySlot)
        level = 1;

    storageTagModel = instanceOf(ruvo::strprintf("store/models/storage_tag_%i", level));

    input1 = 0;
    input2 = 0;
    output = 0;
    outputPerCycle.fill(0);
    inputPerCycle.fill(0);
    nameKey = u"unknown";

    // A uid outside the table, or a level outside 1 to 4, keeps the model the building has.
    if (const BuildingKind* kind = findBuildingKind(uid)) {
        if (isBuildingLevel(level))
            replaceModel(*kind, releasable);
        nameKey = kind->nameKey;
        if (isBuildingLevel(level))
            setProductionParameters();
        if (const char* sound = buildingSound(*kind, level)) {
            sounds.LoadSound(sound, kProcess, true);
            const float volume = buildingSoundVolume(*kind, level);
            ruvo::Sound* loaded = sounds.getSound(kProcess);
            if (loaded && volume > 0.0f)
                loaded->setVolume(volume);
        }
        if (kind->base == kStorageBase && level == 3 && model)
            model->scale = {kStorageScaleAtLevel3, kStorageScaleAtLevel3, kStorageScaleAtLevel3};
        if (kind->base == kWellBase && use == Use::Play && isBuildingLevel(level))
            ProfileManager::getInstance().setItemCountPaid(kGrassUid, wellCapacity(level));
    }

    productionTime = std::uint32_t(float(productionTime) / kTimeDivisor);
    if (fast)
        productionTime /= 2;
    ruvo::disableAllEmitters(emitters);
    if (model) {
        model->transform = kept;
        placed = 1;
        showGround = 1;
        auraSize = model->getMaxSize() + kAuraMargin;
        // The first pose, standing still.
        model->playAnimation(kProcess);
        model->update(kFirstPoseStep);
        model->playing = 0;
        if (producing)
            restartProcess();
    }
    // The time is the kind's own again: every reduction may apply once more.
    craftBoost = 0;
    foodBoost = 0;
    timeBonus = 0;
    applyCraftBoost();
    applyFoodBoost();
    applyTimeBonus();
}

void Building::replaceModel(const BuildingKind& kind, ruvo::MOModel* releasable) {
    // Instances go before their prototype, and the prototype only when no other building of
    // the level shows it: every instance draws the prototype's meshes and materials.
    model.reset();
    if (releasable && !shownByAnother(this, releasable))
        content().releaseModel(releasable);
    ruvo::MOModel* loaded = content().LoadModel(buildingModelPath(kind, level));
    // The content manager answers a file it cannot read with an empty model.
    if (!loaded || loaded->getMeshCount() == 0) {
        logger().error("%s", kind.modelFailure);
        return;
    }
    model.reset(ruvo::MOModel::createInstance(loaded));
    if (ruvo::MOAnimation* animation = content().LoadAnimation(buildingAnimationPath(kind, level)))
        model->AddAnimation(animation);
}

void Building::restartProcess() {
    if (!model)
        return;
    model->playAnimation(kProcess);
    model->looping = 1;
    ruvo::enableAllEmitters(emitters);
}

void Building::preloadLevelAssets(std::int32_t uid, std::int32_t level) {
    ruvo::ContentManager& manager = content();
    if (const BuildingKind* kind = findBuildingKind(uid)) {
        manager.Preload(buildingModelPath(*kind, level));
        manager.Preload(buildingAnimationPath(*kind, level));
        const std::string stem = kind->stem;
        if (stem == "cheese" || stem == "sausage")
            manager.Preload(ruvo::strprintf("store/texture/%s_%d", kind->stem, level));
        manager.Preload(ruvo::strprintf("store/texture/%s_%d_diffuse", kind->stem, level));
        manager.Preload(ruvo::strprintf("store/texture/%s_%d_specular", kind->stem, level));
    } else {
        logger().error("Preload building error, type:%i level:%i", uid, level);
    }
    manager.Preload("store/gui/scene_replace_tmpl.ui");
    manager.Preload("store/gui/scene_update_tmpl.ui");
}

void Building::setRotation(float x, float y, float z, float w) {
    if (model)
        rotationFromQuaternion(model->transform, ruvo::Quaternionf{x, y, z, w});
}

void Building::speedUp() {
    if (fast)
        return;
    productionTime /= 2;
    fast = 1;
}

void Building::slowDown() {
    if (!fast)
        return;
    productionTime *= 2;
    fast = 0;
}

} // namespace grv
