// The creature: its kinds, construction in both forms, joining the level with its effects and
// sounds, the target link, dropping products, death and tear-down.
#include "world/creature.h"

#include "core/logger.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "gameplay/scene_game_play.h"
#include "lua/lua_exceptions.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "script/script.h"
#include "system/system.h"
#include "world/item.h"

#include <cmath>
#include <numbers>

namespace grv {

namespace {

struct KindRecord {
    const char* name;
    const char* arrivalSound;
};

constexpr KindRecord kKinds[] = {
    {"chicken", "store/sounds/sfx_chicken.wav"}, {"cow", "store/sounds/sfx_cow_1.wav"},
    {"dog", "store/sounds/sfx_dog_1.wav"},       {"pig", "store/sounds/sfx_pig_1.wav"},
    {"bear", "store/sounds/sfx_bear_1.wav"},     {"cat", "store/sounds/sfx_cat_2.wav"},
    {"sheep", "store/sounds/sfx_sheep_1.wav"},
};

constexpr const char* kBearFallSound = "store/sounds/sfx_bear_fall.wav";
constexpr const char* kBearBoxSound = "store/sounds/sfx_bear_box";
constexpr const char* kBearClickSound = "store/sounds/sfx_click";
constexpr const char* kBoxModel = "store/models/bear_box.mob";
constexpr std::int32_t kLookAheadBase = 160;
constexpr std::int32_t kLookAheadSpread = 70;

// A first product and the regular one the kind goes on with.
struct FirstProduct {
    std::int32_t first;
    std::int32_t regular;
};
constexpr FirstProduct kFirstProducts[] = {{326, 301}, {327, 305}, {328, 303}};

const KindRecord* kindRecord(std::int32_t kind) {
    if (kind < CREATURE_CHICKEN || kind > CREATURE_SHEEP)
        return nullptr;
    return &kKinds[kind - CREATURE_CHICKEN];
}

ruvo::Logger& logger() {
    return ruvo::Logger::getInstance();
}

// The kind of the script's constructor call.
std::int32_t kindFromScript(const Diluculum::LuaValueList& params) {
    if (params.size() != 1)
        throw Diluculum::LuaError("Creature::Creature() Exactly one parameter was expected.");
    return params[0].asSaturatedInteger();
}

// An instance of a shared model with one animation file attached; null when the model cannot
// be loaded (the content manager has logged it).
std::unique_ptr<ruvo::MOModel> effectInstance(const std::string& modelPath,
                                              const std::string& animationPath) {
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    ruvo::MOModel* loaded = content.LoadModel(modelPath);
    if (!loaded)
        return nullptr;
    std::unique_ptr<ruvo::MOModel> instance(ruvo::MOModel::createInstance(loaded));
    if (ruvo::MOAnimation* animation = content.LoadAnimation(animationPath))
        instance->AddAnimation(animation);
    return instance;
}

} // namespace

const char* creatureKindName(std::int32_t kind) {
    const KindRecord* record = kindRecord(kind);
    return record ? record->name : nullptr;
}

const char* creatureArrivalSound(std::int32_t kind) {
    const KindRecord* record = kindRecord(kind);
    return record ? record->arrivalSound : nullptr;
}

ruvo::Vector3f rotateAboutZ(const ruvo::Vector3f& v, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return ruvo::Vector3f{v.x * c - v.y * s, v.y * c + v.x * s, 0.0f}.normalized();
}

float headingTowards(const ruvo::Vector2f& to, const ruvo::Vector2f& from) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    if (dx == 0.0f && dy == 0.0f)
        return 0.0f;
    // The facing (sin h, -cos h) is the x axis turned by h - pi/2.
    float h = std::atan2(dy, dx) + std::numbers::pi_v<float> / 2.0f;
    if (h < 0.0f)
        h += 2.0f * std::numbers::pi_v<float>;
    return h;
}

Creature::Creature(std::int32_t kind_) : Entity(ENTITY_CREATURE), kind(kind_) {
    stopwatch = std::make_unique<ruvo::Stopwatch>(kStepInterval);
    lookAhead = float(kLookAheadBase + win::rand() % kLookAheadSpread);
    // A state of its own per creature, from the one cached file; it runs at init.
    script.reset(ruvo::ContentManager::getInstance().LoadScript(kScriptPath));
}

Creature::Creature(const Diluculum::LuaValueList& params)
    : Entity(ENTITY_CREATURE), kind(kindFromScript(params)) {}

Creature::~Creature() {
    logger().warning("Creature::~Creature()\n");
    // Off the target's list first: the target may be this creature itself, which its own
    // entity part would otherwise tell once this part is gone.
    setTargetEntity(nullptr);
    stopwatch.reset();
    model.reset();
    script.reset();
    appearModel.reset();
    boxModel.reset();
    heartSpinModel.reset();
    heartBlowModel.reset();
    events.clear();
}

void Creature::init(SceneGamePlay* level) {
    scene = level;
    if (scene)
        index = scene->creatureCounter++;
    doInitAI();
    loadEffects();
    steerClock = 0.0f;
    mapPoint = 0;
}

void Creature::loadEffects() {
    heartBlowModel = effectInstance("store/models/animal_heart_blow.mob",
                                    "store/models/animation/animal_heart_blow.mobva");
    heartSpinModel = effectInstance("store/models/animal_heart_spin.mob",
                                    "store/models/animation/animal_heart_spin.mobva");
    // Selected, but not playing until the script asks for a heart.
    for (ruvo::MOModel* heart : {heartBlowModel.get(), heartSpinModel.get()})
        if (heart) {
            heart->SetAnimation("process");
            heart->looping = 0;
        }

    boxModel.reset();
    if (isBear())
        loadBox();

    if (const char* sound = creatureArrivalSound(kind)) {
        sounds.LoadSound(sound, "sfx_in");
        if (isBear())
            sounds.LoadSound(kBearFallSound, "sfx_fall");
    }

    if (const char* name = creatureKindName(kind))
        appearModel =
            effectInstance(ruvo::strprintf("store/models/%s_appear.mob", name),
                           ruvo::strprintf("store/models/animation/%s_appear.mobva", name));
}

void Creature::loadBox() {
    sounds.LoadSound(kBearBoxSound, "sfx_bear_box");
    sounds.LoadSound(kBearClickSound, "sfx_click");
    unwindClock = 0.0f;
    boxStage = 0;
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    // A model of its own, not an instance: the box is animated apart from every other bear's.
    boxModel.reset(content.CreateModel(kBoxModel));
    if (!boxModel)
        return;
    for (int stage = 1; stage <= kBoxStages; ++stage)
        if (ruvo::MOAnimation* animation = content.LoadAnimation(
                ruvo::strprintf("store/models/animation/box_stage_%d.mobva", stage)))
            boxModel->AddAnimation(animation);
    boxModel->scale = ruvo::Vector3f(kBoxScale);
}

void Creature::setTargetEntity(Entity* entity) {
    if (targetEntity)
        targetEntity->removeRelatedObject(this);
    targetEntity = entity;
    if (targetEntity)
        targetEntity->addRelatedObject(this);
}

void Creature::playAnimationOnce(const std::string& name) {
    if (!model)
        return;
    if (!model->SetAnimation(name)) {
        model->playing = 0;
        return;
    }
    model->playing = 1;
    model->looping = 0;
}

void Creature::dropProduct() {
    if (productUid == kNoProduct)
        return;
    if (model && scene) {
        if (std::unique_ptr<Item> item = Item::create(productUid)) {
            const ruvo::Vector3f at = getPosition();
            const float* row = model->transform.m;
            item->launchFrom({at.x, at.y, model->getSizeY() / 2.0f}, {-row[0], -row[1], -row[2]});
            scene->addItemToField(std::move(item));
        }
    }
    for (const FirstProduct& product : kFirstProducts)
        if (productUid == product.first) {
            productUid = product.regular;
            break;
        }
}

void Creature::Die() {
    logger().warning("Creature::Die\n");
    playDeathSound();
    action = CREATURE_DEAD;
    removed = 1;
}

void Creature::playDeathSound() {
    ruvo::Sound* first = sounds.getSound("s1");
    ruvo::Sound* second = sounds.getSound("s2");
    if ((first && first->isPlaying()) || (second && second->isPlaying()))
        return;
    ruvo::Sound* chosen = randomInt(0, 1) == 1 ? first : second;
    if (chosen)
        chosen->play();
}

void Creature::drawGround() {
    drawShadow(shadowTexture, shadowSize);
}

} // namespace grv
