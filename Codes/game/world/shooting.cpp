// The flying target: its kinds' assets, the hit, the glow and each kind's motion, and its pick
// shapes.
#include "world/shooting.h"

#include "core/device_manager.h"
#include "core/geometry.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "graphics/renderer.h"
#include "graphics/static_geometry.h"
#include "resource/mo_emitter.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "sound/sound.h"
#include "system/system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace grv {

// Builds a target from two asset tables, then moves, draws and picks it according to its kind.
// updateLogic stores the frame's time, and update spends it on one motion method, which places the
// model and renders it in the same pass. Picking reads the model transform, path tag or position
// that this motion left behind, so it reflects the last drawn frame. A click sets hit, which
// diverts update to the effect alone and withdraws the pick shape. Once the effect's clip stops,
// the next updateLogic marks the target removed.
const ruvo::Vector3f Shooting::kOwlLandingStart{1400.0f, 489.0f, 230.0f};
const ruvo::Vector3f Shooting::kOwlPerch{836.0f, -71.5f, 117.5f};
const ruvo::Vector3f Shooting::kTutorialTargetSpot{843.0f, 230.0f, 160.0f};

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kStopwatchStep = 0.03333f;
constexpr float kGlowSpeed = 3.0f;
constexpr float kFruitLift = 50.0f;
constexpr float kLeafSpeed = 120.0f;
constexpr float kLeafArrival = 5.0f;
constexpr float kFishSpeed = 60.0f;
// The longest step a fish can take is 60 x 0.06 = 3.6 units, well inside this radius, so it cannot
// jump across its target and miss the arrival test.
constexpr float kFishArrival = 10.0f;

// One row of kAssets, which is indexed directly by the kind number: the rows must stay in the
// order of ShootingKind, and a new kind needs its row at the matching place.
struct KindAssets {
    const char* model;
    // Slots a row leaves out are null, and the constructor skips them.
    const char* animations[3];
    const char* started; // null: nothing started
    bool looping;
};

// "%d" stands for the butterfly's number.
const KindAssets kAssets[Shooting::kKinds] = {
    {"store/models/bird.mob", {"store/models/animation/bird_fly.mobsa"}, "fly", true},
    {"store/models/bird_small.mob", {"store/models/animation/bird_small_fly.mobsa"}, "fly", true},
    {"store/models/apple.mob", {"store/models/animation/apple_start"}, "start", false},
    {"store/models/ashberry.mob",
     {"store/models/animation/ashberry_start", "store/models/animation/ashberry_decay"},
     "start",
     false},
    {"store/models/butterfly_%d.mob", {"store/models/animation/butterfly_fly_%d"}, "fly_%d", true},
    {"store/models/fish_carp.mob", {"store/models/animation/fish_carp_swim"}, "swim", true},
    {"store/models/fish_small.mob", {"store/models/animation/fish_small_swim"}, "swim", true},
    {"store/models/frog.mob",
     {"store/models/animation/frog_idle", "store/models/animation/frog_jump",
      "store/models/animation/frog_look"},
     "jump",
     false},
    {"store/models/owl.mob",
     {"store/models/animation/owl_fly.mobsa", "store/models/animation/owl_fly_float.mobsa",
      "store/models/animation/owl_idle.mobsa"},
     "fly",
     true},
    {"store/models/maple_1.mob", {"store/models/animation/maple_1_start"}, "start", false},
    {"store/models/bee.mob", {"store/models/animation/bee"}, "process", true},
    {"store/models/tumbleweed.mob", {"store/models/animation/tumbleweed_twist"}, "process", true},
    {"store/models/web.mob", {}, nullptr, false},
};

// The second model of a kind that moves along a path. Rows are found by their kind field, so their
// order is free, and a kind without a row gets no path model.
struct PathAssets {
    std::int32_t kind;
    const char* model;     // null: the owl's, from its path name
    const char* animation; // null: the owl's
    bool looping;
    // False leaves the path stopped at the start, which flyPath treats like a finished flight: it
    // waits before the first one.
    bool playing;
    const char* tag;   // "%d" numbered
    std::int32_t tags; // how many numbered tags to draw from; 0: the name as it stands
};

const PathAssets kPaths[] = {
    {SHOOTING_BIRD, "store/models/bird_path.mob", "store/models/animation/bird_path.moxva", false,
     true, "tag_bird_%d", 3},
    {SHOOTING_SMALL_BIRD, "store/models/small_bird_path.mob",
     "store/models/animation/small_bird_path.moxva", false, true, "tag_small_bird_%d", 3},
    {SHOOTING_BUTTERFLY, "store/models/butterfly_path.mox", "store/models/animation/butterfly_path",
     true, true, "butterfly_tag_%d", 5},
    {SHOOTING_OWL, nullptr, nullptr, false, true, "tag_owl_%d", 10},
    {SHOOTING_BEE, "store/models/bee_path.mob", "store/models/animation/bee_path.moxva", false,
     false, "tag_bee", 0},
    {SHOOTING_TUMBLEWEED, "store/models/tumbleweed_path_game_village",
     "store/models/animation/tumbleweed_path_game_village", true, true, "tag_tumbleweed_%d", 6},
    {SHOOTING_WEB, "store/models/web_path", "store/models/animation/web_path", true, true,
     "tag_web", 0},
};

const PathAssets* pathAssetsOf(std::int32_t kind) {
    for (const PathAssets& path : kPaths)
        if (path.kind == kind)
            return &path;
    return nullptr;
}

ruvo::Renderer* renderer() {
    return ruvo::DeviceManager::getInstance().getRenderer();
}

// An instance of the shared model; an empty model when the file cannot be loaded (the content
// manager has said so), so the target still runs without drawing.
std::unique_ptr<ruvo::MOModel> instanceOf(const std::string& path) {
    ruvo::MOModel* shared = ruvo::ContentManager::getInstance().LoadModel(path);
    return std::unique_ptr<ruvo::MOModel>(shared ? ruvo::MOModel::createInstance(shared)
                                                 : new ruvo::MOModel());
}

// A clip that fails to load is simply not added; start later notices that the model lacks it.
void attach(ruvo::MOModel& model, const std::string& path) {
    if (ruvo::MOAnimation* animation = ruvo::ContentManager::getInstance().LoadAnimation(path))
        model.AddAnimation(animation);
}

// Made current with the flags; a model without the animation is left stopped.
void start(ruvo::MOModel& model, const std::string& name, bool looping, bool playing) {
    if (!model.hasAnimation(name)) {
        // Stopping matters more than drawing here: pathFinished and the removal test in
        // updateLogic read the playing flag, so a missing clip must not leave it set.
        model.currentAnimation = nullptr;
        model.playing = 0;
        return;
    }
    model.SetAnimation(name);
    model.looping = looping ? 1 : 0;
    model.playing = playing ? 1 : 0;
}

// Played once from its first frame.
void replay(ruvo::MOModel& model, const std::string& name) {
    start(model, name, false, true);
    restartModelAnimation(&model);
}

// A null tag yields the default matrix, so callers need not check whether the path model had the
// tag they asked for.
ruvo::Matrix4f tagMatrix(ruvo::MOTag* tag) {
    ruvo::Matrix4f m;
    if (tag)
        tag->getMatrix(m);
    return m;
}

// rotation(m) becomes turn x rotation(m); the translation stays.
void turnBy(ruvo::Matrix4f& m, const ruvo::Quaternionf& turn) {
    // The old rotation is read out of the matrix before the new one overwrites it.
    rotationFromQuaternion(m, quaternionProduct(turn, quaternionFromMatrix(m)));
}

ruvo::Matrix4f translation(const ruvo::Vector3f& at) {
    ruvo::Matrix4f m;
    m.setTranslation(at);
    return m;
}

} // namespace

void turnLikeButterfly(ruvo::Matrix4f& m) {
    turnBy(m, quaternionFromEuler(kPi / 2, 0.0f, -kPi / 2));
}

// The model has to exist before the range tag and its emitter are made on it. The hit effect is
// loaded here as well, so a click needs no loading.
Shooting::Shooting(std::int32_t kind_, const char* pathName_)
    : Entity(ENTITY_SHOOTING), kind(kind_), pathName(pathName_ ? pathName_ : "") {
    stopwatch = std::make_unique<ruvo::Stopwatch>(kStopwatchStep);
    sounds.LoadSound("store/sounds/sfx_click.wav", "sfx_hit");
    landing = 0;

    if (kind >= 0 && kind < kKinds) {
        const KindAssets& assets = kAssets[std::size_t(kind)];
        // The butterfly's number picks its model, wings and clip alike.
        const std::int32_t n = kind == SHOOTING_BUTTERFLY ? randomInt(1, 4) : 0;
        // The number goes through every format, and strings without "%d" ignore it. With n = 3 a
        // butterfly gets butterfly_3.mob, butterfly_fly_3 and the clip fly_3, which must agree or
        // nothing would play.
        model = instanceOf(ruvo::strprintf(assets.model, n));
        for (const char* animation : assets.animations)
            if (animation)
                attach(*model, ruvo::strprintf(animation, n));
        if (assets.started)
            start(*model, ruvo::strprintf(assets.started, n), assets.looping, true);
    } else {
        // An unknown kind still gets a model, because later code uses the pointer without checking
        // it.
        model = std::make_unique<ruvo::MOModel>();
    }

    if (const PathAssets* path = pathAssetsOf(kind)) {
        // The owl's path name serves for both files: "game_grand_farm_owl_path" becomes
        // store/models/game_grand_farm_owl_path and the same name under store/models/animation/.
        const std::string modelPath =
            path->model ? std::string(path->model) : "store/models/" + pathName;
        const std::string animationPath =
            path->animation ? std::string(path->animation) : "store/models/animation/" + pathName;
        pathModel = instanceOf(modelPath);
        attach(*pathModel, animationPath);
        start(*pathModel, "process", path->looping, path->playing);
        // One path model carries several tags, and the draw picks the route this target keeps for
        // life, such as tag_bird_2 for a bird.
        const std::string tagName =
            path->tags > 0 ? ruvo::strprintf(path->tag, randomInt(1, path->tags)) : path->tag;
        pathTag = pathModel->getTag(tagName);
    }
    // The bee's path begins stopped, so flyPath starts by counting this down. Left at zero, it
    // would run out on the first frame with any time in it.
    if (kind == SHOOTING_BEE)
        waitTime = float(win::rand() % 40 + 20);

    // A range marker that nothing switches on; kept for the effect's tag on the model.
    if (ruvo::MOTag* range = model->addTag("shoot_range"))
        range->scale = ruvo::Vector3f(1.0f, 1.0f, 1.0f);
    auto* emitter = new ruvo::MOEmitter(model.get(), "shoot_range");
    emitter->setParticlesEffectName("shoot_range");
    emitter->setMode(1);
    emitter->setEnabled(false);
    emitters["shoot_range"] = emitter;
    rangeEmitter = emitter;

    hit = 0;
    shootEffect = instanceOf("store/models/shoot_effect.mob");
    attach(*shootEffect, "store/models/animation/shoot_effect");
}

Shooting::~Shooting() = default;

bool Shooting::followsPath() const {
    switch (kind) {
    case SHOOTING_BIRD:
    case SHOOTING_SMALL_BIRD:
    case SHOOTING_BUTTERFLY:
    case SHOOTING_BEE:
    case SHOOTING_TUMBLEWEED:
    case SHOOTING_WEB:
        return true;
    default:
        // The owl has a path model too but ends up here, since update sends it to its own two
        // methods.
        return false;
    }
}

bool Shooting::pathFinished() const {
    // Without a path model the answer is false, so fruit, fish, frog and leaf stay pickable until
    // they are hit.
    return pathModel && !pathModel->playing;
}

float Shooting::pickRadius() const {
    return kind == SHOOTING_BUTTERFLY || kind == SHOOTING_BEE ? 35.0f : 70.0f;
}

void Shooting::setHome(float x, float y, float z) {
    // With target equal to position a fish counts as arrived, so its first swim draws a new target
    // at once.
    home = position = target = ruvo::Vector3f(x, y, z);
}

// flyLanding takes its progress from the model's transform, so the start point must be written
// there. The landing flag stays set after arrival, which keeps the owl on its perch instead of
// returning it to its path.
void Shooting::startOwlLanding() {
    landingStart = kOwlLandingStart;
    landingTarget = kOwlPerch;
    landing = 1;
    if (model)
        model->transform.setTranslation(landingStart);
}

void Shooting::placeTutorialTarget() {
    landingStart = kTutorialTargetSpot;
    // hangFruit rebuilds the transform from position on each frame and picking uses position, so
    // setting the transform alone would not move the ashberry.
    position = landingStart;
    landingTarget = kOwlPerch;
    landing = 1;
    if (model)
        model->transform.setTranslation(landingStart);
}

// --- The hit ---------------------------------------------------------------------------------

void Shooting::updateLogic() {
    // The effect's clip advances only in drawHitEffect, so removal depends on draw passes
    // happening between the logic calls.
    if (hit && !shootEffect->playing)
        markRemoved();
    // Milliseconds to seconds, so 16 becomes 0.016. The value is assigned, not added up: after
    // several logic calls without a draw, only the last delta counts.
    frameSeconds =
        float(ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME].delta) / 1000.0f;
}

// The guard lets a target be hit once; a second click would restart the effect and delay the
// removal.
void Shooting::onClick() {
    if (hit)
        return;
    // Without its clip the effect counts as played, so the target still goes.
    start(*shootEffect, "process", false, true);
    // This is the emitters' last update, because once hit is set, update returns before it reaches
    // them.
    ruvo::updateAllObjects(emitters);
    if (ruvo::Sound* sound = sounds.getSound("sfx_hit"))
        sound->play();
    hit = 1;
}

void Shooting::drawHitEffect(float dt) {
    ruvo::Matrix4f facing;
    if (ruvo::Renderer* r = renderer()) {
        ruvo::Matrix4f view;
        r->getMatrix(ruvo::MATRIX_VIEW, view.m);
        // The transpose of a pure rotation is its inverse, so copying the view's 3x3 part with
        // rows and columns swapped (view.m[1] goes to facing.m[4]) cancels the camera's turn and
        // the effect faces the viewer.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                facing.m[row * 4 + column] = view.m[column * 4 + row];
    }
    const ruvo::Matrix4f upright =
        matrixFromQuaternionAndPosition(quaternionFromEuler(0.0f, 0.0f, kPi / 2), ruvo::Vector3f());
    ruvo::Matrix4f::multiply(shootEffect->transform, facing, upright);
    // Set after the product, which fills the whole transform. The model no longer moves once hit,
    // so the effect stays where the target was struck.
    shootEffect->transform.setTranslation(model->transform.getTranslation());
    shootEffect->scale = ruvo::Vector3f(2.0f, 2.0f, 2.0f);
    shootEffect->update(dt);
    shootEffect->render();
}

// --- Drawing and motion ----------------------------------------------------------------------

void Shooting::update(bool) {
    // A 250 ms hitch counts as 0.06 s, which keeps targets from leaping.
    const float dt = std::clamp(frameSeconds, 0.0f, kMaxStep);
    glowPhase += kGlowSpeed * dt;
    if (ruvo::Renderer* r = renderer())
        r->setRenderState(ruvo::STATE_CULL_NONE, 1);
    if (hit) {
        drawHitEffect(dt);
        // Consumed, as below: a frozen world leaves the effect standing too.
        frameSeconds = 0.0f;
        return;
    }
    // The sine makes the highlight swing between about 0.97 and 1.28, one cycle taking roughly 2.1
    // s. An empty model has no mesh to light, hence the checks.
    if (ruvo::WrappedMesh* first = model->getWrappedMeshByIndex(0); first && first->material)
        first->material->highlight = (std::sin(glowPhase) + 0.8f) / 6.5f + 1.0f;

    switch (kind) {
    case SHOOTING_APPLE:
    case SHOOTING_ASHBERRY:
        hangFruit(dt);
        break;
    case SHOOTING_MAPLE_LEAF:
        blowLeaf(dt);
        break;
    case SHOOTING_CARP:
    case SHOOTING_SMALL_FISH:
        swim(dt);
        break;
    case SHOOTING_FROG:
        model->transform = translation(position);
        model->update(dt);
        model->render();
        break;
    case SHOOTING_OWL:
        if (landing)
            flyLanding();
        else
            flyOwlPath(dt);
        break;
    default:
        if (followsPath())
            flyPath(dt);
        break;
    }
    ruvo::updateAllObjects(emitters);
    frameSeconds = 0.0f;
}

// Advances the path model first, then copies its tag's matrix to the target, so the target sits
// where the path is on this frame. While waiting between flights it is neither updated nor drawn.
void Shooting::flyPath(float dt) {
    if (!pathModel)
        return;
    if (pathFinished()) {
        waitTime -= dt;
        if (waitTime < 0.0f) {
            // The shift is along y only, 0 to 2047 units, and holds for the whole coming flight.
            pathOffset = ruvo::Vector3f(0.0f, float(win::rand() % 2048), 0.0f);
            // Drawn now for the pause after the coming flight; it does not run down while the path
            // plays.
            waitTime = float(win::rand() % 40 + 20);
            replay(*pathModel, "process");
        }
        return;
    }
    // Path clips run slower than the clock: a 0.06 s frame advances most paths by 0.02 s, a bird's
    // by 0.015 s and the web's by about 0.0086 s.
    float pathStep = dt / 3.0f;
    if (kind == SHOOTING_BIRD || kind == SHOOTING_SMALL_BIRD)
        pathStep = dt * 0.25f;
    else if (kind == SHOOTING_WEB)
        pathStep = dt / 7.0f;
    pathModel->update(pathStep);
    model->transform = tagMatrix(pathTag);
    if (kind == SHOOTING_BUTTERFLY)
        turnLikeButterfly(model->transform);
    // Added after the tag's matrix is copied, because that copy replaces the transform on each
    // frame.
    model->transform.setTranslation(model->transform.getTranslation() + pathOffset);
    if (kind == SHOOTING_BUTTERFLY || kind == SHOOTING_TUMBLEWEED)
        model->scale = ruvo::Vector3f(1.5f, 1.5f, 1.5f);
    else if (kind == SHOOTING_BEE)
        model->scale = ruvo::Vector3f(2.0f, 2.0f, 2.0f);
    model->update(kind == SHOOTING_BUTTERFLY ? dt : 2.0f * dt);
    model->render();
}

void Shooting::hangFruit(float dt) {
    if (kind == SHOOTING_ASHBERRY)
        model->scale = ruvo::Vector3f(2.5f, 2.5f, 2.5f);
    model->transform = translation(position + ruvo::Vector3f(0.0f, 0.0f, kFruitLift));
    model->update(2.0f * dt);
    model->render();
}

void Shooting::blowLeaf(float dt) {
    if (ruvo::Vector3f::distance(target, position) > kLeafArrival) {
        // The landing height is decided here, overriding any z the target came with: 10 for a
        // target at x = 0, y = 0, and 70 elsewhere.
        target.z = target.x == 0.0f && target.y == 0.0f ? 10.0f : 70.0f;
        position = position + (target - position).normalized() * (kLeafSpeed * dt);
        // Keeps the leaf between its landing height and the ceiling: from z = 600 it drops to 500
        // at once, and with a landing height of 70 it cannot sink to 60.
        position.z = std::max(std::min(position.z, kLeafCeiling), target.z);
    }
    // A quarter turn about the x axis. Only the four cells it changes are written, so the default
    // matrix must be the identity.
    ruvo::Matrix4f m;
    m.m[5] = std::cos(kPi / 2);
    m.m[6] = std::sin(kPi / 2);
    m.m[9] = -std::sin(kPi / 2);
    m.m[10] = std::cos(kPi / 2);
    m.setTranslation(position);
    model->transform = m;
    model->update(dt);
    model->render();
}

void Shooting::swim(float dt) {
    // An all-zero target means none has been chosen yet. New ones are drawn round home, not round
    // the fish, with offsets of -256 to 255 on each axis, so it cannot drift further away with
    // each leg.
    if (ruvo::Vector3f::distance(target, position) < kFishArrival ||
        (target.x == 0.0f && target.y == 0.0f && target.z == 0.0f)) {
        const float dx = float(win::rand() % 512 - 256);
        const float dy = float(win::rand() % 512 - 256);
        target = home + ruvo::Vector3f(dx, dy, 0.0f);
    }
    position = position + (target - position).normalized() * (kFishSpeed * dt);
    const float a = ruvo::angleBetweenPoints(ruvo::Vector2f{target.x, target.y},
                                             ruvo::Vector2f{position.x, position.y});
    // Turns gradually, closing a share dt of the gap: with a 0.02 s frame and a gap of 1 radian,
    // the heading changes by 0.02.
    heading += (a - heading) * dt;
    ruvo::Matrix4f m;
    m.m[0] = std::cos(heading);
    m.m[1] = std::sin(heading);
    m.m[4] = -std::sin(heading);
    m.m[5] = std::cos(heading);
    // Only the drawn model is lowered; position keeps its own height, so the depth does not build
    // up from frame to frame.
    m.setTranslation(position - ruvo::Vector3f(0.0f, 0.0f, kFishDepth));
    model->transform = m;
    model->update(dt);
    model->render();
}

void Shooting::flyLanding() {
    // The landing runs on the device's frame time, so it goes on in a frozen world.
    const float dt = getFrameSeconds();
    landingRotation = quaternionFromEuler(0.0f, kPi / 2, 0.0f);
    // Replaces the rotation only; the translation must survive because it is read next as the
    // flight's current place.
    rotationFromQuaternion(model->transform, landingRotation);
    ruvo::Vector3f at = model->transform.getTranslation();
    // The reach of 12 exceeds the step of 9, so the owl cannot fly past its perch. From
    // kOwlLandingStart the distance is about 803 units, so it takes 88 frames to come within
    // reach.
    if (ruvo::Vector3f::distance(at, landingTarget) > kOwlLandingReach) {
        at = at + (landingTarget - at).normalized() * kOwlLandingStep;
        model->transform.setTranslation(at);
        model->scale = ruvo::Vector3f(1.5f, 1.5f, 1.5f);
    }
    // The constructor starts "fly" as a loop. Without clearing the flag the clip would not end,
    // and the choice below between flying and idling would not be reached.
    model->looping = 0;
    if (!model->playing)
        model->playAnimation(
            ruvo::Vector3f::distance(at, landingTarget) > kOwlLandingReach ? "fly" : "idle");
    model->update(dt);
    position = model->transform.getTranslation();
    model->render();
}

// While the path plays, pathMatrix follows the tag; afterwards it keeps the last flying pose, and
// the owl idles there. Without a path model the owl idles at the default matrix.
void Shooting::flyOwlPath(float dt) {
    bool flying = false;
    if (pathModel) {
        pathModel->update(dt / 3.0f);
        flying = !pathFinished();
    }
    if (flying)
        pathMatrix = tagMatrix(pathTag);
    else
        start(*model, "idle", true, true);
    model->transform = pathMatrix;
    // The half turn goes on the copy, not on pathMatrix. Applied to the stored pose, it would add
    // up and flip the idling owl on each frame.
    turnBy(model->transform, quaternionFromEuler(0.0f, kPi, 0.0f));
    model->scale = ruvo::Vector3f(1.5f, 1.5f, 1.5f);
    // A 0.04 s frame advances the flying clip by 0.08 s but the idle clip by only 0.01 s.
    model->update(flying ? 2.0f * dt : 0.25f * dt);
    position = model->transform.getTranslation();
    model->render();
}

// --- Picking ---------------------------------------------------------------------------------

bool Shooting::givesPickShape() const {
    // A hit target only shows its effect: a further click on it would count again.
    if (hit)
        return false;
    // Between flights a path target is not drawn, so it must not be clickable. The owl is exempt
    // because it stays visible after its path ends.
    return kind == SHOOTING_OWL || !pathFinished();
}

ruvo::Vector3f Shooting::pickCentre() const {
    switch (kind) {
    case SHOOTING_BIRD:
    case SHOOTING_SMALL_BIRD:
    case SHOOTING_OWL:
    case SHOOTING_BEE:
        // The model's place includes pathOffset, which the bare tag lacks; birds and the bee would
        // be picked in the wrong spot on later flights without it.
        return model->transform.getTranslation();
    case SHOOTING_BUTTERFLY:
    case SHOOTING_TUMBLEWEED:
    case SHOOTING_WEB:
        // These paths loop, so the offset that flyPath draws after a stopped path plays no part
        // and the tag gives the place.
        return tagMatrix(pathTag).getTranslation();
    default:
        return position;
    }
}

void Shooting::collectPickShapes(std::vector<PickShape>& shapes) {
    if (!givesPickShape())
        return;
    const ruvo::Vector3f at = pickCentre();
    shapes.push_back({pickRadius(), at.x, at.y, at.z, pickId});
}

void Shooting::drawPickShape() {
    ruvo::Renderer* r = renderer();
    if (!r || !givesPickShape())
        return;
    // Both early exits come before this push, so it is always matched by the pop at the end.
    r->pushMatrix();
    ruvo::Matrix4f place;
    switch (kind) {
    case SHOOTING_BIRD:
    case SHOOTING_SMALL_BIRD:
        place = translation(model->transform.getTranslation());
        break;
    case SHOOTING_BUTTERFLY:
    case SHOOTING_TUMBLEWEED:
    case SHOOTING_WEB:
        place = tagMatrix(pathTag);
        break;
    case SHOOTING_OWL:
    case SHOOTING_BEE:
        place = model->transform;
        break;
    default:
        place = translation(position);
        break;
    }
    r->multiplyMatrix(ruvo::MATRIX_WORLD, place.m);
    float radius = 70.0f;
    if (kind == SHOOTING_BIRD || kind == SHOOTING_SMALL_BIRD)
        radius = 60.0f;
    else if (kind == SHOOTING_BUTTERFLY || kind == SHOOTING_BEE)
        radius = 35.0f;
    drawPickSphere(radius);
    r->popMatrix();
}

} // namespace grv
