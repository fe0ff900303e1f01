// The cut-scene playback shared by every cut-scene: the frame's skip check and dispatch, the
// fallback of the ids without a choreography, the camera on stage tags, stage starts and times,
// the footprints and the wheel and robot tracks.
#include "frontend/scene_game_brief.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "core/quaternion.h"
#include "core/string_utils.h"
#include "frontend/cutscene_actions.h"
#include "graphics/camera.h"
#include "graphics/renderer.h"
#include "graphics/ribbon_trail.h"
#include "graphics/texture.h"
#include "graphics/vertex_format.h"
#include "resource/mo_mesh.h"
#include "sound/sound.h"
#include "ui/brief_menu.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace grv {

namespace {

const char* const kProcess = "process";
// Compared with the foot tag's height in the model's own space, while kFootprintCeiling is
// compared with the print's height in the world.
constexpr float kFootLift = 1.5f;
constexpr float kFootBack = 9.0f;
constexpr float kFootprintCeiling = 20.0f;
// Ages run at a third of real time (see renderFootprints), so 3 here is nine seconds, and the fade
// from age 2 takes the last three of them.
constexpr float kFootprintLife = 3.0f;
constexpr float kFootprintFadeStart = 2.0f;
constexpr float kFootprintAlpha = 150.0f;
constexpr float kFootprintHalfSize = 16.0f;
constexpr float kTrackBack = 100.0f;
constexpr float kTrackLift = 10.0f;
// The feet are separate bits, so one word of footFlags holds the state of both feet of a walker.
constexpr std::int32_t kLeftFoot = 1;
constexpr std::int32_t kRightFoot = 2;

} // namespace

// Runs once a frame. A confirmed skip is taken before the dispatch, so no choreography step runs
// on that frame. Cases that break share the letterbox check at the end; those that return bypass
// it.
void SceneGameBrief::playCutscene() {
    inCutscene = true;
    if (menu && menu->takeSkipConfirmed()) {
        setStatus(GAME_STATUS_START_GAME_AFTER_CUT_SCENE);
        return;
    }
    switch (location) {
    case kCutsceneOne:
        playCutsceneOne(); // ends in its own last phase
        return;
    // The grand farm's stories 3 to 6.
    case 9:
        playCutscene9();
        break;
    case 10:
        playCutscene10();
        break;
    case 11:
        playCutscene11();
        break;
    case 13:
        playCutscene13();
        break;
    // The town's and the village's stories 7 to 11.
    case 14:
        playCutsceneMayorsWelcome();
        break;
    case 15:
        playCutsceneChefsRequest();
        break;
    case 16:
        playCutsceneTownPlans();
        break;
    case 17:
        playCutsceneVillageWalk();
        break;
    case 18:
        playCutsceneConfectionersDespair();
        break;
    case 20:
        playCutscene20();
        break;
    case 21:
        playCutscene21();
        break;
    case 22:
        playCutscene22();
        break;
    case kOutroId:
        playOutro();
        break;
    default:
        // The stories without a choreography stand idle until skipped.
        playFallback();
        return;
    }
    endCutsceneAfterLetterbox();
}

// Any frame that finishes with the letterbox off ends the scene, the first one included, so a
// choreography has to have it showing by then. Without a menu this check never ends the scene.
void SceneGameBrief::endCutsceneAfterLetterbox() {
    if (menu && menu->getLetterboxState() == LETTERBOX_OFF)
        setStatus(GAME_STATUS_START_GAME_AFTER_CUT_SCENE);
}

// Runs at most one row per call and returns its index, or -1 when nothing happened. Step 0 needs
// no press; each later step waits for one. With three rows, steps 0 to 2 run them, and the next
// press returns 3, advances the phase and resets the step.
std::int32_t SceneGameBrief::stepSpeeches(std::span<const SpeechStep> table) {
    if (!menu || (cutsceneStep != 0 && !menu->takeNextPressed()))
        return -1;
    const std::int32_t step = cutsceneStep++;
    if (step < 0 || std::size_t(step) >= table.size()) {
        // A press while the closed window is still going: the next phase, from the first step.
        ++cutscenePhase;
        cutsceneStep = 0;
        return step;
    }
    const SpeechStep& row = table[std::size_t(step)];
    // An act without an animation or with a slot out of range is skipped, so a row may leave acts
    // unfilled.
    for (const SpeechAct& act : row.acts)
        if (act.animation && act.slot >= 0 && act.slot < kSlotCount)
            playAnimationOnce(npcModels[std::size_t(act.slot)], act.animation);
    switch (row.kind) {
    case SpeechStep::Kind::Speech:
        if (step == 0)
            menu->showCutsceneDialog(true);
        if (row.key)
            menu->showText(row.speaker, row.key);
        break;
    case SpeechStep::Kind::Closing:
        menu->showCutsceneDialog(false);
        if (BriefMenu* brief = briefMenu())
            brief->setDialogActive(false);
        break;
    // Nothing is shown for such a row; the returned step lets the caller do its own work for it.
    case SpeechStep::Kind::Own:
        break;
    }
    // Only the phase moves here. cutsceneStep keeps its count, unlike when the table has run out.
    if (row.nextPhase)
        ++cutscenePhase;
    return step;
}

void SceneGameBrief::fidgetAll(std::span<const SlotFidget> fidgets) {
    for (const SlotFidget& f : fidgets)
        if (f.slot >= 0 && f.slot < kSlotCount)
            playFidget(npcModels[std::size_t(f.slot)], f.fidget);
}

void SceneGameBrief::setDialogActive(bool active) {
    if (BriefMenu* brief = briefMenu())
        brief->setDialogActive(active);
}

// The scale is assigned from the tag, not multiplied into the model's previous one, so calling
// this every frame doesn't compound: a factor of 0.5 stays half the tag's scale. It comes after
// placeAtTag so that this value is the one that remains.
void SceneGameBrief::placeAtStageTagScaled(ruvo::MOModel* model, std::int32_t stage,
                                           const char* name, float factor) {
    if (!model)
        return;
    if (ruvo::MOTag* tag = stageTag(stage, name)) {
        placeAtTag(*model, *tag);
        model->scale = tag->scale * factor;
    }
}

// startStage comes first, so that the animation restarted and advanced below is the stage's own.
// The advance is applied at once, which lets a stage begin partway in.
void SceneGameBrief::restartStage(std::int32_t stage, float advance) {
    startStage(stage);
    if (stage < 1 || stage > kStageCount)
        return;
    if (ruvo::MOModel* model = stageModels[std::size_t(stage - 1)]) {
        restartModelAnimation(model);
        model->update(double(advance));
    }
}

void SceneGameBrief::playFallback() {
    for (std::size_t slot = 0; slot < giverIds.size(); ++slot)
        playNpcIdleVariant(npcModels[slot], giverIds[slot]);
    if (carModel && locationModel)
        if (ruvo::MOTag* stand = locationModel->getTag("tag_car_2"))
            placeAtTag(*carModel, *stand);
    // playCutscene raises this flag at the start of every call, so for these stories it is down
    // again whenever the call is over.
    inCutscene = false;
}

// --- Stages and the camera --------------------------------------------------------------------

ruvo::MOTag* SceneGameBrief::stageTag(std::int32_t stage, const char* name) {
    if (stage < 1 || stage > kStageCount)
        return nullptr;
    // Stages count from 1 and the array from 0: stage 1 is stageModels[0].
    ruvo::MOModel* model = stageModels[std::size_t(stage - 1)];
    ruvo::MOTag* tag = model ? model->getTag(name) : nullptr;
    // A stage whose model is absent is reported the same way as a missing tag; a stage number out
    // of range returns above without a warning.
    if (!tag)
        warnMissingInPlay(ruvo::strprintf("stage_%d %s", stage, name));
    return tag;
}

void SceneGameBrief::placeAtStageTag(ruvo::MOModel* model, std::int32_t stage, const char* name) {
    if (!model)
        return;
    if (ruvo::MOTag* tag = stageTag(stage, name))
        placeAtTag(*model, *tag);
}

void SceneGameBrief::startStage(std::int32_t stage) {
    if (stage < 1 || stage > kStageCount)
        return;
    ruvo::MOModel* model = stageModels[std::size_t(stage - 1)];
    if (!model)
        return;
    model->SetAnimation(kProcess);
    model->playing = 1;
    // A stage must play once and stop, because choreographies such as playOutro wait for
    // isStagePlaying to turn false before they move on.
    model->looping = 0;
}

float SceneGameBrief::stageTime(std::int32_t stage) const {
    if (stage < 1 || stage > kStageCount)
        return 0.0f;
    const ruvo::MOModel* model = stageModels[std::size_t(stage - 1)];
    return model ? model->time : 0.0f;
}

// An absent stage counts as stopped, so a phase waiting for its end moves on instead of hanging.
bool SceneGameBrief::isStagePlaying(std::int32_t stage) const {
    if (stage < 1 || stage > kStageCount)
        return false;
    const ruvo::MOModel* model = stageModels[std::size_t(stage - 1)];
    return model && model->playing != 0;
}

// If the camera or either tag is missing, the camera keeps its last position and target, but the
// lights and camera are still handed to the renderer.
void SceneGameBrief::setCameraFromTags(ruvo::MOTag* cameraAt, ruvo::MOTag* targetAt) {
    if (camera && cameraAt && targetAt) {
        camera->setPosition(cameraAt->position);
        camera->setTarget(targetAt->position);
    }
    ruvo::Renderer* renderer = ruvo::DeviceManager::getInstance().getRenderer();
    if (!renderer)
        return;
    renderer->setLights(lights);
    renderer->setCamera(camera);
    if (camera)
        renderer->setViewProjection(camera);
}

// Null when there is no menu or it is of another type, so callers test the result.
BriefMenu* SceneGameBrief::briefMenu() const {
    return dynamic_cast<BriefMenu*>(menu.get());
}

void SceneGameBrief::playSoundLooped(const std::string& name) {
    ruvo::Sound* sound = sounds.getSound(name);
    // The isPlaying test allows a call on every frame without starting the loop over.
    if (sound && !sound->isPlaying())
        sound->playLooped();
}

void SceneGameBrief::stopSound(const std::string& name) {
    if (ruvo::Sound* sound = sounds.getSound(name))
        sound->stop();
}

// Choreographies look up tags every frame, so the set of names limits the log to one line per
// stage and tag.
void SceneGameBrief::warnMissingInPlay(const std::string& name) {
    if (!warned.insert("play " + name).second)
        return;
    ruvo::Logger::getInstance().warning("SceneGameBrief::stageTag() Scene %d: no tag '%s'\n",
                                        location, name.c_str());
}

// --- Footprints -------------------------------------------------------------------------------

void SceneGameBrief::stepFootprints(ruvo::MOModel& model, ruvo::Texture* texture,
                                    std::size_t word) {
    if (word >= footFlags.size())
        return;
    if (ruvo::MOTag* left = model.getTag("tag_foot_l"))
        addFootprint(model, texture, word, kLeftFoot, *left);
    if (ruvo::MOTag* right = model.getTag("tag_foot_r"))
        addFootprint(model, texture, word, kRightFoot, *right);
}

// Leaves one print per step, at the moment the foot rises past kFootLift. For heights 0.5, 1, 2, 3
// the print comes at 2; the bit then blocks more until the foot drops below 1.5 again. A height of
// exactly 1.5 changes nothing.
void SceneGameBrief::addFootprint(ruvo::MOModel& model, ruvo::Texture* texture, std::size_t word,
                                  std::int32_t bit, ruvo::MOTag& tag) {
    std::int32_t& flags = footFlags[word];
    const float height = tag.position.z;
    if (height < kFootLift) {
        flags &= ~bit;
        return;
    }
    if (!(height > kFootLift) || (flags & bit))
        return;
    // Set before the ceiling test, so a print rejected there isn't tried again until the foot has
    // come down.
    flags |= bit;
    const ruvo::Matrix4f& m = model.transform;
    // Elements 4 to 6 are the model's y axis in world space. The row isn't normalised, so any
    // scale in the matrix also stretches the kFootBack offset.
    const ruvo::Vector3f forward{m.m[4], m.m[5], m.m[6]};
    const ruvo::Vector3f at = m.transformPoint(tag.position) - forward * kFootBack;
    if (at.z >= kFootprintCeiling)
        return;
    Footprint print;
    print.texture = texture;
    print.transform = m;
    print.transform.setTranslation(at);
    const ruvo::Quaternionf turned = quaternionProduct(
        quaternionFromMatrix(m), quaternionFromEuler(0.0f, 0.0f, -std::numbers::pi_v<float>));
    rotationFromQuaternion(print.transform, turned);
    footprints.push_back(print);
}

// The position in the list picks the walker's flag word, so callers must keep the same order from
// frame to frame. A null walker still uses up its word: in {null, B}, B has word 1.
void SceneGameBrief::stepFootprintsOf(std::initializer_list<ruvo::MOModel*> walkers) {
    std::size_t word = 0;
    for (ruvo::MOModel* walker : walkers) {
        if (walker)
            stepFootprints(*walker, npcTrailTexture, word);
        ++word;
    }
}

// Ages the prints as well as drawing them, so they grow older only on frames that reach the loop.
void SceneGameBrief::renderFootprints() {
    if (footprints.empty())
        return;
    ruvo::Renderer* renderer = ruvo::DeviceManager::getInstance().getRenderer();
    if (!renderer)
        return;
    std::unique_ptr<ruvo::VertexBatch> batch(renderer->newVertexBatch());
    renderer->setRenderState(ruvo::STATE_LIT_MATERIAL_COLORS, 1);
    renderer->setRenderState(ruvo::STATE_ALPHA_BLEND, 1);
    renderer->setRenderState(ruvo::STATE_DEPTH_TEST, 1);
    // Prints are still hidden by nearer geometry, but write no depth, so overlapping ones blend
    // instead of cutting each other out.
    renderer->setRenderState(ruvo::STATE_DEPTH_WRITE, 0);
    renderer->setRenderState(ruvo::STATE_ALPHA_TEST, 0);
    renderer->pushMatrix();
    const float ageing = getFrameSeconds() / 3.0f;
    // No increment in the header: erasing moves the next print into place i, which must then be
    // visited without advancing.
    for (std::size_t i = 0; i < footprints.size();) {
        Footprint& print = footprints[i];
        print.age += ageing;
        if (print.age > kFootprintLife) {
            footprints.erase(footprints.begin() + std::ptrdiff_t(i));
            continue;
        }
        // Without a batch nothing is drawn, but the prints still age and expire.
        if (batch) {
            appendFootprintQuad({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, *batch,
                                kFootprintHalfSize);
            renderer->setMatrix(ruvo::MATRIX_WORLD, print.transform.m);
            const float faded =
                std::clamp(print.age, kFootprintFadeStart, kFootprintLife) - kFootprintFadeStart;
            // The alpha holds at 150 up to age 2 and then falls linearly to 0 at age 3; age 2.5
            // gives 75.
            const auto alpha =
                static_cast<std::uint32_t>(kFootprintAlpha - faded * kFootprintAlpha);
            renderer->setMaterialColor(alpha << 24 | 0x00FFFFFFu);
            if (print.texture)
                print.texture->bindDefault();
            // Flushed per print, because each has its own world matrix, colour and texture.
            batch->flush();
            if (print.texture)
                print.texture->unbind();
        }
        ++i;
    }
    renderer->popMatrix();
    renderer->setRenderState(ruvo::STATE_LIT_MATERIAL_COLORS, 0);
    renderer->setRenderState(ruvo::STATE_DEPTH_WRITE, 1);
    renderer->setRenderState(ruvo::STATE_DEPTH_TEST, 1);
    renderer->setRenderState(ruvo::STATE_ALPHA_BLEND, 0);
}

// White with the fading alpha in the top byte: 0x96FFFFFF up to age 2, 0x4BFFFFFF at 2.5,
// 0x00FFFFFF from 3 on.
std::uint32_t SceneGameBrief::footprintColor(float age) {
    const float faded = std::clamp(age, kFootprintFadeStart, kFootprintLife) - kFootprintFadeStart;
    const auto alpha = static_cast<std::uint32_t>(kFootprintAlpha - faded * kFootprintAlpha);
    return alpha << 24 | 0x00FFFFFFu;
}

// --- Tracks -----------------------------------------------------------------------------------

void SceneGameBrief::addWheelTracks() {
    if (!carModel)
        return;
    static const char* const kWheels[4] = {"tag_wheel_front_left", "tag_wheel_front_right",
                                           "tag_wheel_back_left", "tag_wheel_back_right"};
    const ruvo::Matrix4f& car = carModel->transform;
    const ruvo::Vector3f back{car.m[4], car.m[5], car.m[6]};
    // Trails 0 to 3 pair with kWheels by index, so the two orders must match; trail 4 is the
    // robot's. A missing wheel tag or trail skips just that wheel.
    for (std::size_t i = 0; i < 4; ++i) {
        ruvo::MOTag* wheel = carModel->getTag(kWheels[i]);
        if (!wheel || !trails[i])
            continue;
        ruvo::Matrix4f w;
        wheel->getMatrix(w);
        // The wheel's matrix is relative to the car, so it is multiplied by the car's to get world
        // coordinates.
        ruvo::Matrix4f::multiply(w, w, car);
        // With the car's y axis at (0, 1, 0) and a wheel at the origin, the point added is (0,
        // -100, 10).
        trails[i]->addPoint(w.m[12] - kTrackBack * back.x, w.m[13] - kTrackBack * back.y,
                            w.m[14] + kTrackLift - kTrackBack * back.z);
    }
}

// Unlike the wheels, the robot's point is only lifted, not shifted along its axis.
void SceneGameBrief::addRobotTrack(const ruvo::MOModel& robot) {
    if (!trails[4])
        return;
    const ruvo::Vector3f at = matrixTranslation(robot.transform);
    trails[4]->addPoint(at.x, at.y, at.z + kTrackLift);
}

} // namespace grv
