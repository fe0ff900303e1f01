// The mole: construction, tear-down, the held product, its state machine, hits and drawing.
#include "world/mole.h"

#include "core/device_manager.h"
#include "core/quaternion.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "graphics/renderer.h"
#include "graphics/static_geometry.h"
#include "resource/mo_emitter.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "sound/sound.h"
#include "world/item.h"

#include <cmath>
#include <numbers>

namespace grv {

namespace {

constexpr float kStopwatchStep = 0.03333f;
constexpr float kComingUpStep = 0.1f;
constexpr float kCoinScale = 2.0f;
constexpr float kEffectScale = 5.0f;
constexpr float kStarsScale = 1.5f;
constexpr float kCoinVolume = 2.0f;
// A draw of 6 or more picks the shake_off clip, 5 or less the idle one.
constexpr std::int32_t kShakeOffAbove = 5;

const char* const kMoleModel = "store/models/mole.mob";
const char* const kGroundModel = "store/models/mole_ground.mob";
// Indexed by kind. Kind 0 wears no hat, so its entries are null and must not be loaded.
const char* const kHatModels[Mole::kKinds] = {nullptr, "store/models/mole_bucket.mob",
                                              "store/models/mole_helmet.mob"};
const char* const kHatAnimations[Mole::kKinds] = {nullptr,
                                                  "store/models/animation/mole_bucket.mobva",
                                                  "store/models/animation/mole_helmet.mobva"};
const char* const kMoleClips[] = {"grab", "in", "out", "hit", "idle", "hide", "shake_off"};
// The ground has no shake_off clip, which is why the idling state plays that one on the mole
// alone.
const char* const kGroundClips[] = {"grab", "in", "out", "hit", "idle", "hide"};

ruvo::Renderer* renderer() {
    return ruvo::DeviceManager::getInstance().getRenderer();
}

// A clip that cannot be loaded is left out without an error here; playOnce and play then treat the
// model as finished, so the states do not wait for it.
void attach(ruvo::MOModel& model, const std::string& animationPath) {
    if (ruvo::MOAnimation* animation =
            ruvo::ContentManager::getInstance().LoadAnimation(animationPath))
        model.AddAnimation(animation);
}

// A model of its own; an empty one when the file cannot be made (the content manager has
// reported it), so the mole still runs its states without drawing.
std::unique_ptr<ruvo::MOModel> ownModel(const std::string& path, bool* loaded = nullptr) {
    ruvo::MOModel* made = ruvo::ContentManager::getInstance().CreateModel(path);
    if (loaded)
        *loaded = made != nullptr;
    return std::unique_ptr<ruvo::MOModel>(made ? made : new ruvo::MOModel());
}

// A model without the animation is left finished (and without a current one).
bool stoppedWithout(ruvo::MOModel& model, const std::string& name) {
    if (model.hasAnimation(name))
        return false;
    model.currentAnimation = nullptr;
    model.playing = 0;
    return true;
}

// Played once: made current, not looping, playing.
void playOnce(ruvo::MOModel* model, const std::string& name) {
    if (!model || stoppedWithout(*model, name))
        return;
    model->SetAnimation(name);
    model->looping = 0;
    model->playing = 1;
}

void play(ruvo::MOModel* model, const std::string& name) {
    if (model && !stoppedWithout(*model, name))
        model->playAnimation(name);
}

// A missing model counts as finished, so a wait on it ends at once. The current animation is
// tested too, because a vertex clip clears it when it ends.
bool finished(const ruvo::MOModel* model) {
    return !model || !model->playing || !model->currentAnimation;
}

// rotation(m) becomes quarter x rotation(m); the translation stays.
void turnQuarter(ruvo::Matrix4f& m) {
    const ruvo::Quaternionf quarter =
        quaternionFromEuler(0.0f, -std::numbers::pi_v<float> / 2, 0.0f);
    rotationFromQuaternion(m, quaternionProduct(quarter, quaternionFromMatrix(m)));
}

} // namespace

Mole::Mole(std::int32_t kind_) : Entity(ENTITY_MOLE) {
    stopwatch = std::make_unique<ruvo::Stopwatch>(kStopwatchStep);
    sounds.LoadSound("store/sounds/sfx_mole_kick.wav", "mole_hit");
    sounds.LoadSound("store/sounds/sfx_mole.wav", "mole_in");
    sounds.LoadSound("store/sounds/sfx_mole_coins.wav", "sfx_mole_coins");
    sounds.LoadSound("store/sounds/sfx_mole_laugh.wav", "sfx_mole_laugh");
    sounds.LoadSound("store/sounds/sfx_mole_still.wav", "sfx_mole_still");

    // A kind outside the table is stored as given; it gets no hat and hitsLeftOfKind reports 0 for
    // it.
    kind = kind_ == kRandomKind ? randomInt(0, kKinds - 1) : kind_;

    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    for (std::unique_ptr<ruvo::MOModel>& effect : effectModels) {
        effect = ownModel("store/models/mole_hit_effect.mob");
        attach(*effect, "store/models/animation/mole_hit_effect.mobva");
    }

    bool loaded = false;
    model = ownModel(kMoleModel, &loaded);
    if (loaded)
        for (const char* clip : kMoleClips)
            attach(*model, ruvo::strprintf("store/models/animation/mole_%s.mobsa", clip));
    groundModel = ownModel(kGroundModel, &loaded);
    if (loaded)
        for (const char* clip : kGroundClips)
            attach(*groundModel,
                   ruvo::strprintf("store/models/animation/mole_ground_%s.mobva", clip));

    if (ruvo::MOModel* shared = content.LoadModel("store/models/head_stars.mob")) {
        // The stars are an instance of the shared model, so their transform and animation state
        // can change without touching other users of it. The clip is made current but stopped,
        // which lets the first click start it.
        starsModel.reset(ruvo::MOModel::createInstance(shared));
        attach(*starsModel, "store/models/animation/head_stars");
        starsModel->SetAnimation("process");
        starsModel->playing = 0;
    }

    if (kind > 0 && kind < kKinds) {
        hatModel = ownModel(kHatModels[kind], &loaded);
        if (loaded)
            attach(*hatModel, kHatAnimations[kind]);
    }

    // Both models are moved 0.1 s into the clip at once, so their first drawing already shows a
    // pose from it. The state machine starts the clip again when the mole comes up.
    for (ruvo::MOModel* m : {model.get(), groundModel.get()}) {
        playOnce(m, "in");
        m->update(kComingUpStep);
    }
    if (hatModel)
        hatModel->update(0.0);

    coinModel = ownModel("store/models/hit_coin");
    attach(*coinModel, "store/models/animation/hit_coin.mobva");

    // The emitter takes the mole's model and a tag name, so it can be made only after model is
    // set. It starts disabled.
    auto* drop = new ruvo::MOEmitter(model.get(), "tag_mole_head");
    drop->setParticlesEffectName("mole_hit");
    drop->setMode(1);
    drop->setEnabled(false);
    emitters["drop"] = drop;
}

Mole::~Mole() {
    // Without this the item would keep a pointer to a deleted mole in its related objects and call
    // it when the item itself goes.
    if (product)
        product->removeRelatedObject(this);
}

// Takes an item, or with null gives the held one back at productHome. Taking a second item first
// returns the old one to its place. Taking the same item again renews the home position but does
// not register the mole twice.
void Mole::grabItem(Item* item) {
    if (item) {
        if (product && product != item)
            grabItem(nullptr);
        // The position must be read before the mole starts moving the item, as it is where the
        // item returns when the mole is beaten.
        productHome = item->getPosition();
        if (product != item)
            item->addRelatedObject(this);
        product = item;
        item->setCarrier(this, true);
        ruvo::disableAllEmitters(item->emitters);
        productInFlight = 0;
        return;
    }
    if (!product)
        return;
    product->removeRelatedObject(this);
    product->setCarrier(nullptr, false);
    product->setPosition(productHome.x, productHome.y, productHome.z);
    product = nullptr;
}

bool Mole::isActive() const {
    return state != MOLE_GOING_DOWN && state != MOLE_LEAVING && state != MOLE_ESCAPED;
}

// The range check protects the array index; a kind outside the table counts as having no hits
// left, which the states read as beaten.
std::int32_t Mole::hitsLeftOfKind() const {
    if (kind < 0 || kind >= kKinds)
        return 0;
    return hitsLeft[std::size_t(kind)];
}

void Mole::playOnceBoth(const std::string& name) {
    playOnce(model.get(), name);
    playOnce(groundModel.get(), name);
}

// The mole and its mound play clips as a pair but may differ in length, so the states that use
// this wait for the longer one.
bool Mole::bothFinished() const {
    return finished(model.get()) && finished(groundModel.get());
}

void Mole::playSound(const char* name) {
    if (ruvo::Sound* sound = sounds.getSound(name))
        sound->play();
}

// Moves the mole on by at most one state per call. Playing a clip and waiting for it are separate
// states, so a clip is started once and not on each call.
void Mole::updateLogic() {
    // A beaten mole gives its product back before anything else, while its last clips still have
    // to play. With no product held the call does nothing.
    if (hitsLeftOfKind() == 0)
        grabItem(nullptr);
    // The states stand still while the product cannot be picked, for example while it is still
    // flying from a throw, so the mole does not come up before it lands.
    if (product && !product->pickable)
        return;
    switch (state) {
    case MOLE_CREATED:
        state = MOLE_COMING_UP;
        break;
    case MOLE_COMING_UP:
        playOnceBoth("in");
        playSound("mole_in");
        playSound("sfx_mole_laugh");
        state = MOLE_SURFACING;
        break;
    case MOLE_SURFACING:
        if (bothFinished()) {
            play(model.get(), "idle");
            play(groundModel.get(), "idle");
            playSound("sfx_mole_laugh");
            state = MOLE_LAUGHING;
        }
        break;
    case MOLE_LAUGHING:
        if (bothFinished())
            state = MOLE_SETTLING;
        break;
    case MOLE_SETTLING:
        if (bothFinished()) {
            playOnceBoth("idle");
            // The time to escape counts from here. A hit leads through the stunned and settling
            // states back to this line, so a mole that survives a hit gets the full escapeTime
            // again.
            stateStart = gameMs();
            state = MOLE_IDLING;
        }
        break;
    case MOLE_IDLING:
        // Only the mole's own clip is checked and chosen here; the mound keeps the idle clip it
        // was given on settling.
        if (finished(model.get()))
            play(model.get(), randomInt(0, 10) > kShakeOffAbove ? "shake_off" : "idle");
        // An escapeTime of 0 means the mole does not leave by itself. With escapeTime 5000 and
        // idling begun at 3000, it leaves at 8000.
        if (escapeTime != 0 && gameMs() - stateStart >= escapeTime) {
            playSound("sfx_mole_still");
            state = MOLE_LEAVING;
        }
        break;
    case MOLE_HIT:
        playOnceBoth("hit");
        state = MOLE_STUNNED;
        break;
    case MOLE_STUNNED:
        if (bothFinished()) {
            if (hitsLeftOfKind() == 0) {
                hatModel.reset();
                state = MOLE_LEAVING;
            } else if (kind != 0) {
                state = MOLE_SETTLING;
            }
        }
        break;
    case MOLE_LEAVING: {
        // Hits left decide the way out: a beaten mole plays out and spills its coins, one that
        // leaves unbeaten plays hide without them.
        const bool beaten = hitsLeftOfKind() == 0;
        playOnceBoth(beaten ? "out" : "hide");
        state = MOLE_GOING_DOWN;
        if (beaten && finished(coinModel.get())) {
            if (ruvo::Sound* sound = sounds.getSound("sfx_mole_coins")) {
                sound->setVolume(kCoinVolume);
                sound->play();
            }
            play(coinModel.get(), "process");
        }
        break;
    }
    case MOLE_GOING_DOWN:
        if (bothFinished()) {
            // The hits are read again here, so a last hit that lands while the mole goes down
            // still ends it as beaten.
            if (hitsLeftOfKind() == 0) {
                hatModel.reset();
                state = MOLE_BEATEN;
            } else {
                state = MOLE_ESCAPED;
            }
        }
        break;
    case MOLE_BEATEN:
    case MOLE_ESCAPED:
        if (bothFinished())
            markRemoved();
        break;
    default:
        break;
    }
}

// Takes one hit from the mole. The state changes to the hit state only from one not listed in the
// switch; in the listed ones the click still costs a hit but does not restart the clip.
void Mole::onClick() {
    if (state == MOLE_ESCAPED)
        return;
    if (isActive()) {
        if (hitsLeftOfKind() == 0) {
            state = MOLE_LEAVING;
            return;
        }
        switch (state) {
        case MOLE_LAUGHING:
        case MOLE_STUNNED:
        case MOLE_GOING_DOWN:
        case MOLE_COMING_UP:
        case MOLE_LEAVING:
        case MOLE_BEATEN:
        case MOLE_HIT:
            break;
        default:
            state = MOLE_HIT;
        }
    }
    if (hitsLeftOfKind() == 0)
        return;
    const std::int32_t before = hitsLeft[std::size_t(kind)];
    hitsLeft[std::size_t(kind)] = before - 1;

    // The effect is chosen by the hits left before this click: with 2 left slot 2 plays, then slot
    // 1. Slot 0 is not reached. A slot still playing is not restarted, and the hit sound is then
    // left out too.
    if (before >= 1 && before <= std::int32_t(effectModels.size()) - 1) {
        ruvo::MOModel* effect = effectModels[std::size_t(before)].get();
        if (effect && finished(effect)) {
            playOnce(effect, "process");
            playSound("mole_hit");
        }
    }
    if (starsModel && finished(starsModel.get()))
        playOnce(starsModel.get(), "process");
    // At the first hit only: a finished vertex clip clears the current animation, so that
    // alone would replay it.
    if (hatModel && !hatAnimated && !hatModel->currentAnimation && !hatModel->playing) {
        hatAnimated = 1;
        playOnce(hatModel.get(), "process");
    }
}

// Lets go of the product where it is, unlike grabItem with null, which puts it back at
// productHome.
void Mole::dropProduct() {
    if (!product)
        return;
    product->removeRelatedObject(this);
    product->setCarrier(nullptr, false);
    product = nullptr;
}

// Keeps the product in the mole's grip and tells update whether to draw the mole. Call it with a
// product held; it may be gone afterwards, even when the result is true.
bool Mole::holdProduct() {
    // The product left the field by other means. The mole unregisters from it, forgets it and
    // leaves, still drawn so that its exit shows.
    if (product->isRemoved()) {
        product->removeRelatedObject(this);
        product = nullptr;
        state = MOLE_LEAVING;
        return true;
    }
    // A thrown product can be claimed in the air. The mole stays undrawn until it lands, and then
    // the landing point replaces the position noted at the grab, or the product would be returned
    // to a point in mid-air.
    if (product->getState() == ITEM_THROWN) {
        productInFlight = 1;
        return false;
    }
    if (productInFlight) {
        productInFlight = 0;
        productHome = product->getPosition();
    }
    // A product that cannot be picked has been taken by someone else. It is released where it is,
    // and the next update finds no product and sends the mole away.
    if (!product->pickable) {
        dropProduct();
        return false;
    }
    // Runs once for each mole. The quarter turns build on the present transform, so repeating them
    // would spin the mole by 90 degrees a frame. With the product at x 100 and an extent of 40,
    // the mole stands at x 60.
    if (!placed) {
        placed = 1;
        const float extent = product->model ? product->model->getMaxSizeXY() : 0.0f;
        position = product->getPosition() - ruvo::Vector3f{extent, 0.0f, 0.0f};
        turnQuarter(model->transform);
        turnQuarter(groundModel->transform);
    }
    if (product->model) {
        // Works on a copy, so the mole's own transform keeps its translation. The product is
        // scaled, placed at the tag and carried along by the mole's matrix, so it follows the grip
        // as the clip moves the tag.
        ruvo::Matrix4f mole = model->transform;
        mole.setTranslation(position);
        ruvo::Matrix4f tag;
        if (ruvo::MOTag* t = model->getTag("tag_product"))
            t->getMatrix(tag);
        ruvo::Matrix4f at;
        ruvo::Matrix4f::multiply(
            at, tag, ruvo::Matrix4f::scaling(kProductScale, kProductScale, kProductScale));
        ruvo::Matrix4f::multiply(product->model->transform, at, mole);
        turnQuarter(product->model->transform);
    }
    return true;
}

void Mole::update(bool) {
    ruvo::Renderer* r = renderer();
    if (r)
        r->pushMatrix();
    // Both ways out pop the matrix pushed above; a return without it would leave the renderer's
    // stack one deeper each frame.
    if (product && !holdProduct()) {
        if (r)
            r->popMatrix();
        return;
    }
    // A mole without a product has nothing to stay for. It must therefore be given one before its
    // first update, or it leaves straight away. States already on the way out are kept, so their
    // clips are not started again.
    if (!product && state != MOLE_GOING_DOWN && state != MOLE_LEAVING && state != MOLE_BEATEN &&
        state != MOLE_ESCAPED)
        state = MOLE_LEAVING;
    draw();
    if (r)
        r->popMatrix();
}

void Mole::draw() {
    ruvo::Renderer* r = renderer();
    if (r)
        r->translate(position.x, position.y, position.z);
    // The transform is saved before the clips advance and put back at the end, so changes made to
    // it during drawing do not carry over to the next frame. The stars use this saved one.
    const ruvo::Matrix4f kept = model->transform;
    // The clips run on application time, turned from milliseconds into seconds; the stars below
    // run on the frame time instead.
    const double dt =
        double(ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME].delta) / 1000.0;
    model->update(dt);
    groundModel->update(dt);
    model->render();
    if (coinModel && coinModel->playing) {
        coinModel->transform = model->transform;
        coinModel->scale = ruvo::Vector3f(kCoinScale);
        coinModel->update(dt);
        coinModel->render();
    }
    groundModel->render();
    for (std::unique_ptr<ruvo::MOModel>& effect : effectModels) {
        if (!effect)
            continue;
        // Effects are drawn with culling off so that both sides show, then clockwise culling is
        // set again for the models that follow.
        if (r)
            r->setRenderState(ruvo::STATE_CULL_NONE, 1);
        effect->update(dt);
        effect->scale = ruvo::Vector3f(kEffectScale);
        effect->render();
        if (r)
            r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 1);
    }
    if (starsModel && starsModel->playing) {
        if (r)
            r->setRenderState(ruvo::STATE_CULL_NONE, 1);
        starsModel->transform = kept;
        // Element 14 is the height part of the translation, so the stars sit kStarsDrop lower than
        // the mole's transform.
        starsModel->transform.m[14] -= kStarsDrop;
        starsModel->scale = ruvo::Vector3f(kStarsScale);
        starsModel->update(getFrameSeconds());
        starsModel->render();
        if (r)
            r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 1);
    }
    // The head tag is read after the mole's clip has advanced, so the hat sits on the head in the
    // pose drawn this frame. A beaten mole's hat is deleted by the state machine, hence the null
    // test.
    if (hatModel && state != MOLE_LEAVING && state != MOLE_BEATEN) {
        ruvo::Matrix4f head;
        if (ruvo::MOTag* t = model->getTag("tag_mole_head"))
            t->getMatrix(head);
        ruvo::Matrix4f::multiply(hatModel->transform, head, model->transform);
        hatModel->update(dt);
        hatModel->render();
    }
    model->transform = kept;
    ruvo::updateAllObjects(emitters);
}

void Mole::collectPickShapes(std::vector<PickShape>& shapes) {
    if (!model)
        return;
    // The sphere is centred on position, which holdProduct sets when it first places the mole.
    shapes.push_back({kPickRadius, position.x, position.y, position.z, pickId});
}

void Mole::drawPickShape() {
    ruvo::Renderer* r = renderer();
    if (!r)
        return;
    r->pushMatrix();
    // Uses the same centre and radius as collectPickShapes, so a change to one must be made in the
    // other.
    r->translate(position.x, position.y, position.z);
    drawPickSphere(kPickRadius);
    r->popMatrix();
}

} // namespace grv
