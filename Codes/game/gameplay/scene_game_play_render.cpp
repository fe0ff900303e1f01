// The farm level's world pass, once a frame inside the 3-D pass: the scenery that moves by
// itself (clouds, leaves, the figures at the places, birds of prey, insects, trees, grass, the
// vane, weather), the ground pass that also removes the creatures and items that finished in
// the last step, the entities farther first, the vehicles, the particles, the HUD's matrices,
// and over it all the fireworks and the tutorial spotlight. Every scenery model is optional and
// skipped when the location has none.
#include "gameplay/scene_game_play.h"

#include "core/feature_table.h"
#include "core/quaternion.h"
#include "core/random.h"
#include "core/timer.h"
#include "core/variable.h"
#include "gameplay/env_tree_tag.h"
#include "graphics/camera.h"
#include "graphics/renderer.h"
#include "profile/profile_manager.h"
#include "resource/mo_emitter.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "ui/game_menu.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace grv {

namespace {

// Shared by every level of the process: the trees and the grass advance in steps of at least
// these many seconds of scaled time rather than every frame.
float treeClock = 0.0f;
float grassClock = 0.0f;
constexpr float kTreeStep = 1.0f / 35.0f;
constexpr float kGrassStep = 0.025f;

constexpr float kCloudHeight = 130.0f;
constexpr float kLeafFallY = -500.0f;
constexpr float kLeafFallDelay = 3.0f; // seconds from the end of a fall to the next
constexpr float kLeafCountdownMost = 100.0f;
constexpr float kClickEffectScale = 1.5f;
// A figure without a tag is parked at this coordinate on each axis, far from the field.
constexpr float kOutOfSight = 10000.0f;
constexpr float kInsectScale = 0.3f;
constexpr float kUpgradeEffectScale = 2.5f;
constexpr std::int32_t kUpgradeSwapFrame = 30;
constexpr float kRainbowX = -1500.0f;
constexpr float kRainbowY = 800.0f;
constexpr float kRainbowScale = 4.3f;
constexpr float kGodRaysMostStep = 1.0f / 45.0f;
constexpr float kTutorialSquareHalf = 50.0f;
constexpr float kTutorialSquareHeight = 5.0f;
constexpr float kTutorialSquareDepthBias = -0.001f;

const char* const kFigureTags[SceneGamePlay::kTransportCount] = {"tag_npc_1", "tag_npc_2"};
const char* const kProcess = "process";
const char* const kWalk = "walk";

ruvo::Renderer* renderer() {
    return ruvo::DeviceManager::getInstance().getRenderer();
}

bool featureOn(const char* name) {
    return ruvo::FeatureTable::getInstance().isEnabled(name);
}

ruvo::Matrix4f tagMatrix(ruvo::MOTag& tag) {
    ruvo::Matrix4f m;
    tag.getMatrix(m);
    return m;
}

// The model at the tag's place, turned and scaled as the tag is.
void standAt(ruvo::MOModel& model, ruvo::MOTag& tag) {
    // The whole matrix is overwritten, so a place or turn set earlier is lost. The model's scale
    // is a separate field and stays, which is why setUniformScale may be called before or after
    // this.
    model.transform = tagMatrix(tag);
}

void setUniformScale(ruvo::MOModel& model, float s) {
    model.scale = {s, s, s};
}

bool playsAnimation(const ruvo::MOModel& model, const std::string& name) {
    return model.currentAnimation && model.currentAnimation->getAnimationName() == name;
}

// A looped animation the model has; one it lacks is left alone rather than logged each frame.
void loopAnimation(ruvo::MOModel& model, const std::string& name) {
    if (!model.hasAnimation(name))
        return;
    model.SetAnimation(name);
    model.playing = 1;
    model.looping = 1;
}

// The rotation block made the identity, the place kept.
void clearRotation(ruvo::MOModel& model) {
    // Read before the identity is assigned, since that wipes the translation too.
    const ruvo::Vector3f place = model.transform.getTranslation();
    model.transform = ruvo::Matrix4f();
    model.transform.setTranslation(place);
}

// The removed entities taken out of the list, before the events of their leaving fire (a
// trigger may bring new ones); the others draw their ground.
template <class T>
std::vector<std::unique_ptr<T>> takeFinished(std::vector<std::unique_ptr<T>>& list) {
    // Works in three steps: the finished entities are moved out, which leaves null slots; the null
    // slots are erased; the rest draw their ground. The erase must come before the drawing loop,
    // which uses each pointer unchecked. The caller owns what is returned.
    std::vector<std::unique_ptr<T>> finished;
    for (std::unique_ptr<T>& entity : list)
        if (entity->isRemoved())
            finished.push_back(std::move(entity));
    std::erase(list, nullptr);
    for (const std::unique_ptr<T>& entity : list)
        entity->drawGround();
    return finished;
}

float distanceToCamera(const Entity& entity, const ruvo::Vector3f& eye) {
    const ruvo::Vector3f d = entity.getPosition() - eye;
    // The squared distance, enough for comparing and cheaper than a root: an offset of (3, 4, 0)
    // gives 25, not 5.
    return ruvo::Vector3f::dot(d, d);
}

} // namespace

// --- The pass -----------------------------------------------------------------------------

void SceneGamePlay::renderWorld(bool drawLocation, bool groundPass) {
    ruvo::Renderer* r = renderer();
    if (!r)
        return;
    // Clamped so that a long stall moves the scenery by kMaxSceneryStep at most instead of making
    // it jump. Without the stopwatch the step is 0: the scenery is still drawn but stands still.
    ruvo::Stopwatch* stopwatch = stopwatches[kSceneryStopwatch].get();
    const float dt = stopwatch ? std::clamp(stopwatch->elapsed(), 0.0f, kMaxSceneryStep) : 0.0f;

    drawClouds(dt);
    // Culling is switched off for the leaves alone and on again before the figures.
    r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 0);
    drawLeafFalls(dt);
    r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 1);
    drawFigures(dt);
    if (drawLocation && locationModel)
        drawLocationModel();
    drawBirdsOfPrey(dt);
    // This pass also takes finished creatures and items out of their lists, so a call without it
    // leaves them there, and their events wait as well.
    if (groundPass)
        drawGroundPass();
    drawTrees(dt);
    drawInsects(dt);
    drawGrass(dt);
    drawVane(dt);
    // drawVane switches this culling off when it gets to its end, so it is set again for the
    // square and the entities.
    r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 1);
    drawTutorialSquare();
    drawEntities(drawLocation);
    drawVehicles(dt);
    drawSkyEffects(dt);
    if (featureOn("GAME_PLAY_EFFECT"))
        r->renderParticles();
    updateHoverHints();
    // Must come before the HUD is drawn, which puts its own projection in place of the camera's
    // matrices read here.
    handHudTransforms();
    drawHud();
    if (fireworksDue())
        updateFireworks();
    if (spotState != 0)
        drawSpotlight();
}

// A strict comparison, as sorting needs: equal distances give false both ways. Without a renderer
// or a camera each pair counts as equal, which is still a valid order.
bool SceneGamePlay::isFartherFromCamera(const Entity& a, const Entity& b) {
    ruvo::Renderer* r = renderer();
    if (!r || !r->currentCamera)
        return false;
    const ruvo::Vector3f eye = r->currentCamera->getPosition();
    return distanceToCamera(a, eye) > distanceToCamera(b, eye);
}

// The clocks belong to the process and not to the scene, so without this a new level would start
// with the fraction of a step left by the one before.
void SceneGamePlay::resetSceneryClocks() {
    treeClock = 0.0f;
    grassClock = 0.0f;
}

float SceneGamePlay::getTreeClock() {
    return treeClock;
}

float SceneGamePlay::getGrassClock() {
    return grassClock;
}

// --- Scenery ------------------------------------------------------------------------------

void SceneGamePlay::drawClouds(float dt) {
    if (!featureOn("GAME_PLAY_CLOUD"))
        return;
    // Divisors of the step, by cloud: in one second the first cloud advances by 0.1 and the second
    // by about 0.17. The index is shared with the clouds, so a third cloud needs a third entry.
    const float rates[2] = {10.0f, 6.0f};
    for (std::size_t i = 0; i < clouds.size(); ++i) {
        ruvo::MOModel* cloud = clouds[i];
        if (!cloud)
            continue;
        cloud->transform = ruvo::Matrix4f();
        // Element 14 is the height in the translation; the line above has just reset the matrix,
        // so it is set anew each frame.
        cloud->transform.m[14] = kCloudHeight;
        cloud->update(dt / rates[i]);
        cloud->render();
    }
}

void SceneGamePlay::drawLeafFalls(float dt) {
    ruvo::MOModel* const falls[2] = {leafFall, leafFallBack};
    for (std::size_t i = 0; i < 2; ++i) {
        ruvo::MOModel* fall = falls[i];
        if (!fall)
            continue;
        float& countdown = leafCountdowns[i];
        // The countdown stands still during a fall, so the delay is counted from its end. With
        // steps of 0.5 s, a countdown of 3 runs out in the sixth idle frame; it is then refilled
        // for the next pause and the fall starts, to be drawn from the next frame on.
        if (fall->playing) {
            fall->transform.m[13] = kLeafFallY;
            fall->update(dt * 0.5f);
            fall->render();
            continue;
        }
        countdown = std::clamp(countdown - dt, 0.0f, kLeafCountdownMost);
        if (countdown <= 0.0f) {
            countdown = kLeafFallDelay;
            fall->playAnimation(kProcess);
        }
    }
}

void SceneGamePlay::drawFigures(float dt) {
    if (levelIndex >= kNoFiguresFirst && levelIndex <= kNoFiguresLast)
        return;
    for (std::size_t side = 0; side < std::size_t(kTransportCount); ++side)
        drawFigure(side, dt);
}

// The host is an invisible path whose tag carries the figure, and the rest timer says what the
// figure does. At 0 it walks and may stop, above 0 it rests, and at kJustRested it walks but may
// not stop again until the path ends. That last value has to be negative to be told from the other
// two.
void SceneGamePlay::drawFigure(std::size_t side, float dt) {
    ruvo::MOModel* host = animNpcModels[side].get();
    ruvo::MOModel* figure = npcModels[side];
    float& rest = npcRestTimers[side];
    if (host) {
        const bool walking = rest == 0.0f || rest == kJustRested;
        if (walking) {
            // Skipped during a rest, so the tag, and the figure on it, stay where they are. The
            // path runs at half speed.
            host->update(dt * 0.5f);
            // The first frame inside the window starts a rest of 3 to 5 seconds. Drawn as 3 with
            // steps of 0.5, it falls to 2.5 in this same frame and runs out five frames later; the
            // timer then becomes kJustRested, and the path moves on through what is left of the
            // window.
            if (rest == 0.0f && host->time >= kRestWindowStart && host->time <= kRestWindowEnd)
                rest = float(randomInt(3, 5));
        }
        if (rest > 0.0f) {
            rest -= dt;
            // A rest that has run out counts as just rested, so it cannot start again at once.
            if (rest <= 0.0f)
                rest = kJustRested;
        }
        // The end of the path starts it over and sets the timer back to 0, which allows one new
        // rest on the next round.
        if (!host->playing) {
            host->playAnimation(kProcess);
            rest = 0.0f;
        }
    }
    if (!figure)
        return;
    ruvo::MOTag* tag = host ? host->getTag(kFigureTags[side]) : nullptr;
    if (!tag) {
        // The pick builds its sphere from this transform, so moving the figure away also takes it
        // from under the pointer.
        figure->transform.setTranslation({kOutOfSight, kOutOfSight, kOutOfSight});
        return;
    }
    standAt(*figure, *tag);
    // A resting figure gets a random action only while the walk is still its current animation, so
    // one action is chosen per rest and not one per frame. If the model lacks the chosen action,
    // the walk goes on and another draw follows in the next frame.
    if (rest <= 0.0f) {
        loopAnimation(*figure, kWalk);
    } else if (playsAnimation(*figure, kWalk) && !npcActions[side].empty()) {
        const std::vector<std::string>& actions = npcActions[side];
        loopAnimation(*figure,
                      actions[std::size_t(randomInt(0, std::int32_t(actions.size()) - 1))]);
    }
    figure->update(dt);
    figure->render();

    ruvo::MOModel* effect = npcClickEffects[side].get();
    // The click effect is placed on the tag anew each frame, so it follows a figure that walks on.
    // Its faces are drawn without culling, which is then restored.
    if (effect && effect->playing) {
        standAt(*effect, *tag);
        setUniformScale(*effect, kClickEffectScale);
        effect->update(dt);
        ruvo::Renderer* r = renderer();
        r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 0);
        effect->render();
        r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 1);
    }
}

void SceneGamePlay::drawLocationModel() {
    ruvo::Renderer* r = renderer();
    r->pushMatrix();
    if (renderSwitches[RENDER_LOCATION]) {
        r->setRenderState(ruvo::STATE_CULL_NONE, 1);
        locationModel->render();
        r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 1);
    }
    r->popMatrix();
    // The emitters advance even when the location's own drawing is switched off.
    for (auto& entry : emitters)
        if (entry.second)
            entry.second->update();
}

void SceneGamePlay::drawBirdsOfPrey(float dt) {
    // The three models are drawn together or not at all. The paths are optional: a bird without
    // one keeps its own transform and still plays its animation.
    if (!eagle || !vulture || !sand)
        return;
    // Divides the step for the paths only, so the birds animate at full speed while they move
    // along at a seventh of it.
    const float pathRate = 7.0f;
    eagle->update(dt);
    if (eaglePath) {
        eaglePath->update(dt / pathRate);
        if (ruvo::MOTag* tag = eaglePath->getTag("tag_eagle"))
            standAt(*eagle, *tag);
    }
    vulture->update(dt);
    if (vulturePath) {
        vulturePath->update(dt / pathRate);
        if (ruvo::MOTag* tag = vulturePath->getTag("tag_vulture_bird_2"))
            standAt(*vulture, *tag);
    }
    sand->update(dt * 0.25f);
    eagle->render();
    vulture->render();
    sand->render();
}

void SceneGamePlay::drawTrees(float dt) {
    if (!featureOn("GAME_PLAY_TREE") || !renderSwitches[RENDER_TREES])
        return;
    // The scaled time is saved up and handed over whole, so none is lost between updates. At 60
    // frames a second each frame adds about 0.011, and the third brings it to 0.033, past the step
    // of 0.029.
    treeClock += dt / 1.5f;
    if (treeClock > kTreeStep) {
        for (std::unique_ptr<ruvo::MOModel>& tree : envTrees)
            if (tree)
                tree->update(treeClock);
        treeClock = 0.0f;
    }
    for (ruvo::MOTag* tag : envTreeTags) {
        if (!tag)
            continue;
        // The tag's name decides which tree model stands there and in which season's material. A
        // name that gives no pick is skipped, as is an empty model slot.
        const std::optional<EnvTreePick> pick =
            pickEnvTree(tag->name, std::int32_t(envTrees.size()));
        ruvo::MOModel* tree = pick ? envTrees[std::size_t(pick->index)].get() : nullptr;
        if (!tree)
            continue;
        ruvo::MOMaterial* material = treeMaterials[std::size_t(pick->season)];
        // One model is drawn at many tags, so its material and transform must be set right before
        // each render; setting them in a loop of their own would leave the last tag's values for
        // every tree.
        if (ruvo::WrappedMesh* first = tree->getWrappedMeshByIndex(0); first && material)
            first->material = material;
        standAt(*tree, *tag);
        tree->render();
    }
    if (ruvo::MOModel* planetTree = planetTrees[0].get())
        for (ruvo::MOTag* tag : planetTreeTags) {
            if (!tag)
                continue;
            standAt(*planetTree, *tag);
            planetTree->render();
        }
}

void SceneGamePlay::drawInsects(float dt) {
    if (!bugsPath)
        return;
    bugsPath->update(dt / 3.0f);
    // A half turn, applied on top of the tag's rotation, so that the insect faces the other way
    // from its tag.
    const ruvo::Quaternionf turn = quaternionFromEuler(0.0f, std::numbers::pi_v<float>, 0.0f);
    // Insects and tags are paired by index; a pair with either half missing is skipped.
    for (std::size_t i = 0; i < bugs.size(); ++i) {
        ruvo::MOModel* bug = bugs[i];
        ruvo::MOTag* tag = bugTags[i];
        if (!bug || !tag)
            continue;
        const ruvo::Matrix4f m = tagMatrix(*tag);
        setUniformScale(*bug, kInsectScale);
        // The matrix is rebuilt from the tag's rotation and place, while the size comes from
        // kInsectScale.
        bug->transform = matrixFromQuaternionAndPosition(
            quaternionProduct(quaternionFromMatrix(m), turn), m.getTranslation());
        bug->update(dt);
        bug->render();
    }
}

void SceneGamePlay::drawGrass(float dt) {
    if (!animGrass || !featureOn("GAME_PLAY_GRASS"))
        return;
    // Saved up as for the trees, but slower: at 60 frames a second each frame adds about 0.0067,
    // so the fourth passes the step of 0.025. The grass is still drawn every frame.
    grassClock += dt / 2.5f;
    if (grassClock > kGrassStep) {
        animGrass->update(grassClock);
        grassClock = 0.0f;
    }
    animGrass->render();
}

void SceneGamePlay::drawVane(float dt) {
    if (!vane || !locationModel || !renderSwitches[RENDER_VANE])
        return;
    ruvo::MOTag* tag = locationModel->getTag("tag_vane");
    if (!tag)
        return;
    ruvo::Renderer* r = renderer();
    r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 1);
    r->pushMatrix();
    standAt(*vane, *tag);
    vane->update(dt / 2.5f);
    vane->render();
    r->popMatrix();
    // The culling is left off here, and renderWorld switches it on again after this call.
    r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 0);
}

void SceneGamePlay::drawTutorialSquare() {
    // The second steps of the first and the third level's tutorials point at the field's middle.
    const bool shown = active && ((levelIndex == 0 && step == 5) || (levelIndex == 2 && step == 7));
    if (!shown)
        return;
    ruvo::Texture* texture =
        ruvo::ContentManager::getInstance().LoadTexture2D("store/textures/shadow.", true);
    // An identity matrix puts the square at the world's origin.
    const ruvo::Matrix4f origin;
    drawGroundQuad(texture, origin.m, kTutorialSquareHalf, kTutorialSquareHeight,
                   kTutorialSquareDepthBias, 0xFFFFFFFFu);
}

// --- The ground pass ----------------------------------------------------------------------

void SceneGamePlay::drawGroundPass() {
    if (renderSwitches[RENDER_BUILDINGS])
        for (const std::unique_ptr<Building>& building : buildings)
            building->drawGround();
    // With creatures switched off, the finished ones stay in the list and their events do not
    // fire; the same holds for the items.
    if (renderSwitches[RENDER_CREATURES])
        removeFinishedCreatures();
    if (renderSwitches[RENDER_ITEMS])
        removeFinishedItems();
}

void SceneGamePlay::removeFinishedCreatures() {
    // The finished creatures are already out of the member list and sit in a temporary that lives
    // as long as this loop, so a trigger fired below may add creatures without disturbing it.
    for (std::unique_ptr<Creature>& creature : takeFinished(creatures)) {
        // Read before the reset, which destroys the creature. The reset in turn comes before the
        // event, so the triggers run when the creature is gone.
        const std::int32_t kind = creature->getKind();
        creature.reset();
        if (kind == CREATURE_BEAR) {
            // Lowered before the event, so that a trigger reading the count finds this bear
            // already taken off. Other kinds fire nothing here and are taken out of the profile's
            // count instead.
            --bearsOnField;
            fire(TRIGGER_EVENT_BEAR_GONE, 1, ruvo::Variable(std::int32_t(0)));
        } else {
            ProfileManager::getInstance().removeItem(kind);
        }
    }
}

void SceneGamePlay::removeFinishedItems() {
    for (std::unique_ptr<Item>& item : takeFinished(items)) {
        // Both values are copied out before the item is destroyed on the next lines.
        const bool grass = item->isGrass();
        const std::int32_t reason = item->getRemovalReason();
        item.reset();
        // The count is kept from going below zero.
        if (grass && grassCount > 0)
            --grassCount;
        // Both losses fire the same event and differ in its argument, 1 for the mole and 0 for
        // spoiling. An item removed for another reason leaves without an event.
        if (reason == ITEM_REMOVAL_MOLE)
            fire(TRIGGER_EVENT_ITEM_LOST, 1, ruvo::Variable(std::int32_t(0)));
        else if (reason == ITEM_REMOVAL_SPOILED)
            fire(TRIGGER_EVENT_ITEM_LOST, 0, ruvo::Variable(std::int32_t(0)));
    }
}

// --- Entities and vehicles ----------------------------------------------------------------

void SceneGamePlay::drawEntities(bool refresh) {
    // Sorted before the loops below, because they draw in list order.
    if (renderSwitches[RENDER_CREATURES] || renderSwitches[RENDER_BUILDINGS])
        sortForDrawing();
    if (renderSwitches[RENDER_CREATURES])
        for (const std::unique_ptr<Creature>& creature : creatures)
            creature->update(refresh);
    // Asked once and used for both items and buildings. While the world is frozen they are still
    // updated, but items do not step and buildings do not advance their animation.
    const bool frozen = isWorldFrozenStatus();
    // The items' step runs inside this loop, so switching off their drawing also stops them from
    // stepping.
    if (renderSwitches[RENDER_ITEMS])
        for (const std::unique_ptr<Item>& item : items) {
            item->update(refresh);
            if (!frozen)
                item->step();
        }
    if (renderSwitches[RENDER_BUILDINGS])
        for (const std::unique_ptr<Building>& building : buildings) {
            if (!frozen)
                building->advanceAnimation();
            building->update(refresh);
        }
    // The critters have no switch and are not held by the freeze; they are also given true
    // whatever the caller passed as refresh.
    for (const std::unique_ptr<Entity>& critter : critters)
        critter->update(true);
}

void SceneGamePlay::drawVehicles(float dt) {
    ruvo::Renderer* r = renderer();
    r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 1);
    drawVehicle(0, carModel.get(), dt);
    drawVehicle(1, planeModel.get(), dt);
    // Culling stays off after this, and the sky effects that follow are drawn with it off.
    r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 0);
}

void SceneGamePlay::drawVehicle(std::size_t side, ruvo::MOModel* vehicle, float dt) {
    ruvo::MOTag* tag = placeTag(side);
    ruvo::Renderer* r = renderer();
    // A vehicle without a tag is not drawn, but the upgrade effect below is handled all the same.
    if (vehicle && tag) {
        r->pushMatrix();
        standAt(*vehicle, *tag);
        vehicle->render();
        r->popMatrix();
    }
    ruvo::MOModel* effect = upgradeEffects[side].get();
    if (!effect)
        return;
    if (effect->playing) {
        // The vehicle's transform was set from the tag just above, so the effect sits exactly on
        // it. With no vehicle yet, the effect stands on the tag itself.
        if (vehicle)
            effect->transform = vehicle->transform;
        else if (tag)
            standAt(*effect, *tag);
        setUniformScale(*effect, kUpgradeEffectScale);
        effect->update(dt);
        effect->render();
    }
    // Once: the new models replace the old in the middle of the effect.
    if (upgradeEffectActive[side] && effect->frameA > kUpgradeSwapFrame) {
        // Cleared before loading, so the swap happens once, although the frame stays past 30 for
        // the rest of the effect: frame 31 is the first to pass the test.
        upgradeEffectActive[side] = false;
        // Stays the last step, because the vehicle pointer passed in belongs to the models being
        // replaced and must not be used afterwards.
        loadTransportModels();
    }
}

void SceneGamePlay::drawSkyEffects(float dt) {
    // The path decides whether there is a tornado: once it stops playing, neither is advanced or
    // drawn. The funnel animates at full speed and moves along the path at a third of it.
    if (tornadoPath && tornadoPath->playing) {
        if (tornado)
            tornado->update(dt);
        tornadoPath->update(dt / 3.0f);
        ruvo::MOTag* tag = tornadoPath->getTag("tag_tornado");
        if (tornado && tag) {
            standAt(*tornado, *tag);
            tornado->render();
        }
    }
    if (rainbow && rainbow->playing) {
        // Sideways the place is fixed anew each frame, while the height is the model's own, read
        // back from element 14.
        rainbow->transform.setTranslation({kRainbowX, kRainbowY, rainbow->transform.m[14]});
        setUniformScale(*rainbow, kRainbowScale);
        // Driven by the frame time and not by the scenery step, at a twentieth of its speed.
        rainbow->update(getFrameSeconds() / 20.0f);
        rainbow->render();
    }
    if (godRays) {
        clearRotation(*godRays);
        // Capped so that slow frames do not make the rays jump: at 30 frames a second, 0.033 is
        // cut to about 0.022.
        godRays->update(std::min(getFrameSeconds(), kGodRaysMostStep));
        godRays->render();
    }
    // These two have no test for playing: they are drawn whenever the model exists, at half speed.
    for (ruvo::MOModel* weather : {blizzard, lampGlow})
        if (weather) {
            weather->update(dt * 0.5f);
            weather->render();
        }
}

void SceneGamePlay::handHudTransforms() {
    if (!gameMenu)
        return;
    ruvo::Renderer* r = renderer();
    ruvo::Matrix4f projection, view, world;
    r->getMatrix(ruvo::MATRIX_PROJECTION, projection.m);
    r->getMatrix(ruvo::MATRIX_VIEW, view.m);
    r->getMatrix(ruvo::MATRIX_WORLD, world.m);
    // The order is world, view, projection, the reverse of the order in which they are read above.
    gameMenu->setHudTransform1(world);
    gameMenu->setHudTransform2(view);
    gameMenu->setHudTransform3(projection);
}

void SceneGamePlay::drawHud() {
    if (!gameMenu)
        return;
    gameMenu->render();
    // The GUI's quads wait in the pool with its pixel projection: drawn now, so the camera is
    // what the fireworks, the spotlight, the pick and the next frame's update find.
    ruvo::Renderer* r = renderer();
    r->flush();
    r->applyCamera();
}

bool SceneGamePlay::fireworksDue() {
    if (getStatus() != GAME_STATUS_RESULTS_SCREEN)
        return false;
    // The last level has its fireworks without a medal.
    if (levelIndex == kLastLevelIndex)
        return true;
    const LevelRecord* record = ProfileManager::getInstance().getCurrentLevel();
    // Either medal is enough, since the mask joins the two flags. A level without a record gets no
    // fireworks.
    return record && (record->flags & (LevelRecord::FLAG_GOLD | LevelRecord::FLAG_SILVER)) != 0;
}

} // namespace grv
