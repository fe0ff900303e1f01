// The town and village cut-scenes between the middle levels, one routine per scene id, each
// with its speech table: 14 the child runs to meet the mayor; 15 the chef asks for help; 16 the
// chef and the mayor talk over the town's plans; 17 the child and the elder walk the village;
// 18 the confectioner runs about in despair, grieving between her runs, until the child catches
// up with her. Stage k's camera rides on the folder's pair ("tag_cam_5" and
// "tag_cam_target_5" for cut_scene_5). The playback's end check follows each frame.
#include "frontend/scene_game_brief.h"

#include "core/device_manager.h"
#include "core/random.h"
#include "frontend/cutscene_actions.h"
#include "resource/mo_mesh.h"

#include <algorithm>

namespace grv {

namespace {

constexpr std::int32_t kPlayer = 11;
constexpr std::int32_t kElder = 4;
constexpr std::int32_t kConfectioner = 5;
constexpr std::int32_t kMayor = 6;
constexpr std::int32_t kChef = 7;
constexpr float kHalfSpeed = 0.5f;
constexpr float kStepVolume = 0.5f;
// A stage started by the grief sequence is advanced this far so that its tags are posed.
constexpr float kPoseAdvance = 0.001f;

// A model without a current animation is done too: an animation the model lacks never plays,
// so a sequence waiting on it moves on at once.
bool isDone(const ruvo::MOModel* model) {
    return !model || !model->playing || !model->currentAnimation;
}

bool isPlaying(const ruvo::MOModel* model, const char* animation) {
    return model && model->currentAnimation && model->currentAnimation->animationName == animation;
}

void idleWhenDone(ruvo::MOModel* model) {
    if (isDone(model))
        playAnimationOnce(model, "idle");
}

void extraSpeed(ruvo::MOModel* model, float factor) {
    if (model)
        model->update(double(getFrameSeconds() * factor));
}

void stageCamera(SceneGameBrief& scene, std::int32_t stage, const char* camera,
                 const char* target) {
    scene.setCameraFromTags(scene.stageTag(stage, camera), scene.stageTag(stage, target));
}

constexpr Fidget kChildFidget{"idle", "relief", "talk_2"};

using Kind = SpeechStep::Kind;

const SpeechStep kMayorsWelcome[] = {
    {Kind::Speech, kMayor, u"$cut_scene_5_text_1", {{{1, "talk_1"}}}},
    {Kind::Speech, kPlayer, u"$cut_scene_5_text_2", {{{0, "talk_1"}}}},
    {Kind::Speech, kMayor, u"$cut_scene_5_text_3", {{{1, "talk_2"}}}},
    {Kind::Closing, 0, nullptr, {{{0, "idle"}}}},
};

const SpeechStep kChefsRequest[] = {
    {Kind::Speech, kChef, u"$cut_scene_6_text_1", {{{1, "talk_1"}}}},
    {Kind::Speech, kPlayer, u"$cut_scene_6_text_2", {{{0, "talk_1"}}}},
    {Kind::Closing, 0, nullptr, {{{0, "idle"}}}},
};

const SpeechStep kTownPlans[] = {
    {Kind::Speech, kMayor, u"$cut_scene_7_text_1", {{{2, "talk_1"}}}},
    {Kind::Speech, kChef, u"$cut_scene_7_text_2", {{{1, "talk_1"}}}},
    {Kind::Closing, 0, nullptr, {{{0, "idle"}}}},
};

const SpeechStep kVillageWalk[] = {
    {Kind::Speech, kElder, u"$cut_scene_8_text_1", {{{1, "talk_1"}}}},
    {Kind::Speech, kPlayer, u"$cut_scene_8_text_2", {{{0, "talk_1"}}}},
    {Kind::Speech, kElder, u"$cut_scene_8_text_3", {{{1, "talk_2"}}}},
    {Kind::Speech, kPlayer, u"$cut_scene_8_text_4", {{{0, "talk_1"}}}},
    {Kind::Closing, 0, nullptr, {{{0, "idle"}}}},
};

const SpeechStep kConfectionersDespair[] = {
    {Kind::Speech, kPlayer, u"$cut_scene_9_text_1", {{{0, "talk_1"}}}},
    {Kind::Speech, kConfectioner, u"$cut_scene_9_text_2", {{{1, "talk_1"}}}},
    {Kind::Speech, kPlayer, u"$cut_scene_9_text_3", {{{0, "talk_2"}}}},
    {Kind::Speech, kConfectioner, u"$cut_scene_9_text_4", {{{1, "talk_1"}}}},
    {Kind::Closing, 0, nullptr, {{{0, "idle"}}}},
};

} // namespace

// Id 14: the child runs up to the mayor, who walks to meet the child.
void SceneGameBrief::playCutsceneMayorsWelcome() {
    ruvo::MOModel* const child = npcModels[0];
    ruvo::MOModel* const mayor = npcModels[1];
    if (cutscenePhase == 0)
        setDialogActive(true);
    stepFootprintsOf({child, mayor});
    auto place = [&](std::int32_t stage) {
        stageCamera(*this, stage, "tag_cam_5", "tag_cam_target_5");
        placeAtStageTag(child, stage, "tag_npc_boy");
        placeAtStageTag(mayor, stage, "tag_npc_mayor");
    };
    if (cutscenePhase == 0) {
        if (isStagePlaying(1)) {
            place(1);
            playSound("sfx_stone_walk", kStepVolume);
            playAnimationOnce(child, "walk");
            playAnimationOnce(mayor, "idle");
        } else {
            cutscenePhase = 1;
            startStage(2);
        }
    }
    if (cutscenePhase == 1) {
        if (isStagePlaying(2)) {
            place(2);
            const float t2 = stageTime(2);
            if (t2 < 1.5f) {
                playSound("sfx_stone_run", kStepVolume);
                playAnimationOnce(child, "run");
            } else {
                playAnimationOnce(child, "idle");
                stopSound("sfx_stone_run");
            }
            if (t2 < 3.2f) {
                playAnimationOnce(mayor, "walk");
                playSound("sfx_stone_run2", kStepVolume);
            } else {
                stopSound("sfx_stone_run2");
                playAnimationOnce(mayor, "idle");
            }
            extraSpeed(mayor, kHalfSpeed);
        } else {
            stepSpeeches(kMayorsWelcome);
            playFidget(child, kChildFidget);
            playFidget(mayor, {"idle", "look", "talk_2"});
        }
    }
}

// Id 15: the child runs up to the chef, who comes out to ask for help.
void SceneGameBrief::playCutsceneChefsRequest() {
    ruvo::MOModel* const child = npcModels[0];
    ruvo::MOModel* const chef = npcModels[1];
    if (cutscenePhase == 0) {
        cutscenePhase = 1;
        setDialogActive(true);
    }
    stepFootprintsOf({child, chef});
    // Only phase 1 talks: a press while the window closes moves the phase on (letting the
    // letterbox go once more) and must not open the first speech again.
    if (cutscenePhase == 1) {
        if (isStagePlaying(1)) {
            stageCamera(*this, 1, "tag_cam_6", "tag_cam_target_6");
            placeAtStageTag(child, 1, "tag_npc_boy");
            placeAtStageTag(chef, 1, "tag_npc_cook");
            const float t1 = stageTime(1);
            if (t1 < 2.95f) {
                playSound("sfx_stone_run2", kStepVolume);
                playAnimationOnce(child, "run");
            } else {
                playAnimationOnce(child, "idle");
            }
            if (t1 < 4.4f) {
                playAnimationOnce(chef, "walk");
                playSound("sfx_stone_walk", kStepVolume);
            } else {
                playAnimationOnce(chef, "idle");
            }
        } else {
            stepSpeeches(kChefsRequest);
            if (cutscenePhase != 1)
                setDialogActive(false);
            // Two draws of randomInt(1, 10) each.
            if (isDone(child)) {
                if (randomInt(1, 10) > 5)
                    playAnimationOnce(child, "idle");
                else
                    playAnimationOnce(child, randomInt(1, 10) > 5 ? "hand" : "round");
            }
            if (isDone(chef))
                playAnimationOnce(chef, randomInt(1, 10) > 5 ? "idle" : "talk_1");
        }
    }
}

// Id 16: the chef and the mayor talk the town's plans over with the child; the speeches start
// with stage 2, and the three follow its tags to the end.
void SceneGameBrief::playCutsceneTownPlans() {
    ruvo::MOModel* const child = npcModels[0];
    ruvo::MOModel* const chef = npcModels[1];
    ruvo::MOModel* const mayor = npcModels[2];
    if (cutscenePhase == 0) {
        cutscenePhase = 1;
        setDialogActive(true);
    }
    stepFootprintsOf({child, chef, mayor});
    auto place = [&](std::int32_t stage) {
        stageCamera(*this, stage, "tag_cam_7", "tag_cam_target_7");
        placeAtStageTag(child, stage, "tag_npc_boy");
        placeAtStageTag(chef, stage, "tag_npc_cook");
        placeAtStageTag(mayor, stage, "tag_npc_mayor");
    };
    if (cutscenePhase == 1) {
        if (isStagePlaying(1)) {
            place(1);
            for (ruvo::MOModel* model : {child, chef, mayor})
                playAnimationOnce(model, "idle");
        } else {
            startStage(2);
            cutscenePhase = 2;
        }
    }
    if (cutscenePhase == 2) {
        place(2);
        stepSpeeches(kTownPlans);
        playFidget(child, kChildFidget);
        idleWhenDone(chef);
        idleWhenDone(mayor);
    }
}

// Id 17: the child and the elder walk through the village, then talk.
void SceneGameBrief::playCutsceneVillageWalk() {
    ruvo::MOModel* const child = npcModels[0];
    ruvo::MOModel* const elder = npcModels[1];
    if (cutscenePhase == 0)
        setDialogActive(true);
    stepFootprintsOf({child, elder});
    auto walk = [&](std::int32_t stage) {
        stageCamera(*this, stage, "tag_cam_8", "tag_cam_target_8");
        placeAtStageTag(child, stage, "tag_npc_boy");
        placeAtStageTag(elder, stage, "tag_npc_elder");
        extraSpeed(child, kHalfSpeed);
        extraSpeed(elder, kHalfSpeed);
        playAnimationOnce(child, "run");
        playAnimationOnce(elder, "walk");
        playSound("sfx_walk_earth", kStepVolume);
    };
    if (cutscenePhase == 0) {
        if (isStagePlaying(1)) {
            walk(1);
        } else {
            cutscenePhase = 1;
            startStage(2);
        }
    }
    if (cutscenePhase == 1) {
        if (isStagePlaying(2)) {
            walk(2);
            playSound("sfx_run_earth", kStepVolume);
        } else {
            if (isDone(child) || isPlaying(child, "run"))
                playAnimationOnce(child, pickFidget({"idle", "hand", "talk_2"}));
            if (isDone(elder) || isPlaying(elder, "walk"))
                playAnimationOnce(elder, pickFidget({"idle", "talk_1", "talk_2"}));
            stepSpeeches(kVillageWalk);
        }
    }
}

// Id 18: the confectioner runs across three stages, grieving (or stamping) after each run, one
// animation after the other (counter A), until the child runs up to her on stage 4.
void SceneGameBrief::playCutsceneConfectionersDespair() {
    ruvo::MOModel* const child = npcModels[0];
    ruvo::MOModel* const confect = npcModels[1];
    std::int32_t& grief = griefCounters().a;
    if (cutscenePhase == 0)
        setDialogActive(true);
    stepFootprintsOf({child, confect});
    auto turnToChild = [&](float speed) {
        if (child)
            turnModelTowards(confect, matrixTranslation(child->transform), kTurnTenth, false,
                             speed);
    };
    switch (cutscenePhase) {
    case 0:
    case 2:
    case 4: {
        const std::int32_t stage = cutscenePhase / 2 + 1;
        if (isStagePlaying(stage)) {
            stageCamera(*this, stage, "tag_cam_9", "tag_cam_target_9");
            placeAtStageTag(child, stage, "tag_npc_boy");
            placeAtStageTag(confect, stage, "tag_npc_confect");
            playAnimationOnce(confect, "run");
            playSound("sfx_run_earth", kStepVolume);
        } else {
            stopSound("sfx_run_earth");
            grief = 1;
            playAnimationOnce(confect, stage == 2 ? "stomp" : "grief_start");
            ++cutscenePhase;
        }
        break;
    }
    case 1:
    case 5:
        extraSpeed(confect, kHalfSpeed);
        if (!isDone(confect))
            break;
        if (grief >= 3) {
            restartStage(cutscenePhase == 1 ? 2 : 4, kPoseAdvance);
            grief = 1;
            ++cutscenePhase;
            break;
        }
        static const char* const kGrief[3] = {"grief_start", "grief_circle", "grief_finish"};
        playAnimationOnce(confect, kGrief[std::max(grief, 0)]);
        ++grief;
        break;
    case 3:
        extraSpeed(confect, kHalfSpeed);
        if (isDone(confect)) {
            restartStage(3, kPoseAdvance);
            grief = 0;
            cutscenePhase = 4;
        }
        break;
    case 6:
        if (isStagePlaying(4)) {
            stageCamera(*this, 4, "tag_cam_9", "tag_cam_target_9");
            placeAtStageTag(child, 4, "tag_npc_boy");
            turnToChild(1.0f);
            playAnimationOnce(child, "run");
            playSound("sfx_run_earth", kStepVolume);
            break;
        }
        stopSound("sfx_run_earth");
        turnToChild(2.5f);
        stepSpeeches(kConfectionersDespair);
        if (isDone(child)) {
            const std::int32_t r = randomInt(0, 10);
            playAnimationOnce(child, r < 5 ? "idle" : r < 7 ? "relief" : "talk_2");
        }
        idleWhenDone(confect);
        break;
    default:
        break;
    }
}

} // namespace grv
