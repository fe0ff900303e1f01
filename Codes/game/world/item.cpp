// Items: the kind table and the factory, construction, the carrier link, the state rule, being
// consumed, and the throws and the fall that bring an item to the ground.
#include "world/item.h"

#include "core/geometry.h"
#include "core/logger.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "system/system.h"

#include <cmath>
#include <numbers>

namespace grv {

namespace {

// The index is the uid minus 301, so position is what ties a path to its item: 310 reads entry 9.
// The null entry for 306 keeps the later ones in place, and a longer table needs kLastModelUid
// raised with it.
constexpr const char* kProductModels[] = {
    "store/models/item_chicken.mob",       // 301
    "store/models/item_mixer.mob",         // 302
    "store/models/item_cow.mob",           // 303
    "store/models/item_separator.mob",     // 304
    "store/models/item_sheep.mob",         // 305
    nullptr,                               // 306 has no model
    "store/models/item_bakery.mob",        // 307
    "store/models/item_sugar.mob",         // 308
    "store/models/item_pig.mob",           // 309
    "store/models/item_butcher.mob",       // 310
    "store/models/item_spinner.mob",       // 311
    "store/models/item_confect.mob",       // 312
    "store/models/item_ferment.mob",       // 313
    "store/models/item_dryer.mob",         // 314
    "store/models/item_butter.mob",        // 315
    "store/models/item_sausage.mob",       // 316
    "store/models/item_smoker.mob",        // 317
    "store/models/item_coal.mob",          // 318
    "store/models/item_weaver.mob",        // 319
    "store/models/item_color.mob",         // 320
    "store/models/item_paint.mob",         // 321
    "store/models/item_chalk.mob",         // 322
    "store/models/item_studio.mob",        // 323
    "store/models/item_cheese.mob",        // 324
    "store/models/item_grill.mob",         // 325
    "store/models/egg_interaction.mob",    // 326
    "store/models/sweter_interaction.mob", // 327
    "store/models/paste_interaction.mob",  // 328
};
constexpr std::int32_t kFirstModelUid = 301;
constexpr std::int32_t kLastModelUid = 328;
constexpr std::int32_t kFirstInteractionUid = 326;
constexpr float kShadowMargin = 40.0f; // around every kind's shadow but grass
constexpr float kStepInterval = 0.03333f;
constexpr float kProductOffVolume = 0.6f;
constexpr std::int32_t kFreshnessEffect = 13; // the collection effect that keeps products fresh

ruvo::Logger& logger() {
    return ruvo::Logger::getInstance();
}

} // namespace

// Grass is tested before the table because loadGrass picks its model by variant instead. Of the
// rest, 306 gives None, 325 Product and 326 Interaction.
ItemKind itemKind(std::int32_t uid) {
    if (uid == kGrassUid)
        return ItemKind::Grass;
    if (!itemModelPath(uid))
        return ItemKind::None;
    return uid >= kFirstInteractionUid ? ItemKind::Interaction : ItemKind::Product;
}

// Null means either a uid outside the table or an entry without a model. Item::create turns both
// away through itemKind, which is why the constructor can pass the path on unchecked.
const char* itemModelPath(std::int32_t uid) {
    if (uid < kFirstModelUid || uid > kLastModelUid)
        return nullptr;
    return kProductModels[uid - kFirstModelUid];
}

bool Item::freshnessKept() {
    return ProfileManager::getInstance().isCollectionEffectActive(kFreshnessEffect);
}

// The phase is pi x k² / 450000, so the pulse quickens as k grows while staying within 0.9 to 1.1.
// It starts at 1.1, reaches 0.9 near k = 671 and is back at 1.1 near 949; the next peak comes only
// about 393 later, near 1342.
float spoilPulse(std::int32_t k) {
    const float t = float(k);
    return std::cos(t / 150.0f * std::numbers::pi_v<float> * t / 3000.0f) * 0.1f + 1.0f;
}

std::unique_ptr<Item> Item::create(std::int32_t uid) {
    const ItemKind kind = itemKind(uid);
    if (kind == ItemKind::None) {
        logger().warning("Item::create() Item %d has no model\n", uid);
        return nullptr;
    }
    std::unique_ptr<Item> item(new Item(uid, kind));
    // The constructor measures the model, so an item is only worth having with one.
    if (!item->model || item->model->getMeshCount() == 0) {
        logger().warning("Item::create() Model of item %d can't be loaded\n", uid);
        return nullptr;
    }
    return item;
}

Item::Item(std::int32_t uid, ItemKind kind) : Entity(ENTITY_ITEM), uid(uid), kind(kind) {
    pickable = 1;
    // Entity::drawShadow multiplies the quad's half side by scale, so at zero the shadow has no
    // area.
    scale = 0.0f;
    stopwatch = std::make_unique<ruvo::Stopwatch>(kStepInterval);
    if (sounds.LoadSound("store/sounds/sfx_product_off", "sfx_product_off"))
        sounds.getSound("sfx_product_off")->setVolume(kProductOffVolume);
    if (ProfileManager::getInstance().isTutorialRunning())
        lifetime = 0;

    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    if (kind == ItemKind::Grass) {
        loadGrass();
    } else if (ruvo::MOModel* loaded = content.LoadModel(itemModelPath(uid))) {
        // The item owns this instance, not the loaded model it was made from, so its animation and
        // transform are its own.
        model.reset(ruvo::MOModel::createInstance(loaded));
    }

    // This has to follow the model loading, since it measures the result. A largest size of 60
    // gives 60 for grass and 100 for the other kinds.
    shadowSize = model ? model->getMaxSize() : 0.0f;
    if (kind != ItemKind::Grass)
        shadowSize += kShadowMargin;
    shadowShown = 1;
    shadowTexture = content.LoadTexture2D("store/textures/shadow.", true);
    auraTexture = content.LoadTexture2D("store/textures/aura_item.", true);

    if (kind != ItemKind::Grass)
        attachAlert();
    // The constructor itself loads no sfx_in; loadGrass does, so the lookup is what limits this
    // sound to grass.
    if (ruvo::Sound* planted = sounds.getSound("sfx_in"))
        planted->play();
}

void Item::loadGrass() {
    sounds.LoadSound("store/sounds/sfx_plant_grass", "sfx_in");
    lifetime = 0;
    // The order of the two draws is part of a level's determinism: variant, then size.
    variant = randomInt(1, 4);
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    if (ruvo::MOModel* loaded =
            content.LoadModel(ruvo::strprintf("store/models/grass_%d.mob", variant))) {
        model.reset(ruvo::MOModel::createInstance(loaded));
        for (const char* name : {"start", "wiggle"}) {
            ruvo::MOAnimation* animation = content.LoadAnimation(
                ruvo::strprintf("store/models/animation/grass_%d_%s", variant, name));
            if (animation)
                model->AddAnimation(animation);
        }
        model->playAnimation("start");
    }
    // The draw sits outside the model check, so a failed load does not shift the random sequence.
    // Of the values 0 to 99, 0 to 20 give full size, 21 to 50 half and 51 to 99 three quarters.
    const int size = win::rand() % 100;
    sizeFactor = size <= 20 ? 1.0f : size <= 50 ? 0.5f : 0.75f;
}

void Item::attachAlert() {
    if (!model)
        return;
    ruvo::MOTag* root = model->addTag("root");
    root->scale = {1.0f, 1.0f, 1.0f};
    // The emitter refers to the tag by name, so the tag is added first. The map takes ownership,
    // and the Entity destructor deletes the emitters before it resets the model they were given.
    auto* alert = new ruvo::MOEmitter(model.get(), "root");
    alert->setParticlesEffectName("item_death");
    alert->setEnabled(false);
    emitters.emplace("alert", alert);
}

// Unregistering keeps the carrier from calling a deleted item when it goes away later. If the
// carrier goes first, the pointer must already be null here.
Item::~Item() {
    if (carrier)
        carrier->removeRelatedObject(this);
}

void Item::setCarrier(Entity* value, bool carriedNow) {
    // addRelatedObject does not check for duplicates, so the item registers only when the carrier
    // really changes. A call with the same carrier just updates the carried flag and the emitters.
    if (value != carrier) {
        if (carrier)
            carrier->removeRelatedObject(this);
        if (value)
            value->addRelatedObject(this);
    }
    carrier = value;
    carried = carriedNow ? 1 : 0;
    if (carried)
        ruvo::disableAllEmitters(emitters);
    else if (carrier)
        ruvo::enableAllEmitters(emitters);
}

// Leaving and vanishing are final: once in either, later calls change nothing. Otherwise pickable
// is worked out anew from the state, overwriting what setPickable set.
void Item::setState(std::int32_t value) {
    if (state == ITEM_LEAVING || state == ITEM_VANISHING)
        return;
    state = value;
    pickable = value == ITEM_LYING || value == ITEM_SPOILING ? 1 : 0;
}

void Item::consume(std::int32_t reason, bool skip) {
    // A second taker would rewrite the reason of an item already on its way out.
    if (state == ITEM_TAKEN || state == ITEM_LEAVING || state == ITEM_VANISHING || eaten)
        return;
    removalReason = reason;
    skipAlert = skip ? 1 : 0;
    if (kind == ItemKind::Grass) {
        // Grass keeps its state, so this flag is what turns away a second taker. The growing
        // animation then runs backwards, and the return skips ITEM_TAKEN.
        eaten = 1;
        carried = 1;
        if (model) {
            model->reverse = 1;
            model->playAnimation("start");
        }
        return;
    }
    setState(ITEM_TAKEN);
}

void Item::throwTowards(const ruvo::Vector3f& start, const ruvo::Vector2f& landing) {
    setState(ITEM_THROWN);
    setPosition(start.x, start.y, start.z);
    flightPosition = start;
    // The vector is normalized with its height and only then flattened, so a higher start gives a
    // shorter horizontal direction. From height 100 to a landing 75 away along x, it is (0.6, 0,
    // -0.8) and becomes (0.6, 0, 0).
    direction = (ruvo::Vector3f{landing.x, landing.y, 0.0f} - start).normalized();
    direction.z = 0.0f;
    fallSpeed = 0.0f;
}

void Item::launchFromBuilding(float x, float y, float height) {
    const ruvo::Vector3f start{x, y, height};
    // This points from the start to the world origin, so buildings throw inwards. From (300, 400,
    // 0) it is (-0.6, -0.8, 0), and the landing is picked within kThrowScatter of the point
    // kThrowReach along it.
    const ruvo::Vector3f centre = (ruvo::Vector3f{} - start).normalized();
    const ruvo::Vector2f landing = ruvo::randomPointInCircle(
        {x + kThrowReach * centre.x, y + kThrowReach * centre.y, kThrowScatter});
    throwTowards(start, landing);
}

void Item::launchFrom(const ruvo::Vector3f& position, const ruvo::Vector3f& along) {
    // Dropping z before normalizing keeps the landing a full kThrowReach away however steep along
    // is: (3, 4, 9) gives (0.6, 0.8). Unlike a building's throw, there is no scatter.
    const ruvo::Vector2f unit = ruvo::Vector2f{along.x, along.y}.normalized();
    throwTowards(position, {position.x + unit.x * kThrowReach, position.y + unit.y * kThrowReach});
}

// The third argument is ignored: the fall starts at kDropHeight, straight above the point and with
// no speed.
void Item::dropAt(float x, float y, float) {
    setState(ITEM_FALLING);
    flightPosition = {x, y, kDropHeight};
    setPosition(x, y, kDropHeight);
    fallSpeed = 0.0f;
}

} // namespace grv
