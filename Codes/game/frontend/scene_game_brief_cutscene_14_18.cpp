// The town and village cut-scenes between the middle levels, one routine per scene id, each
// with its speech table: 14 the child runs to meet the mayor; 15 the chef asks for help; 16 the
// chef and the mayor talk over the town's plans; 17 the child and the elder walk the village;
// 18 the confectioner runs about in despair, grieving between her runs, until the child catches
// up with her. Stage k's camera rides on the folder's pair ("tag_cam_5" and
// "tag_cam_target_5" for cut_scene_5).
#include "frontend/scene_game_brief.h"

#include "core/device_manager.h"
#include "core/random.h"
#include "frontend/cutscene_actions.h"
#include "resource/mo_mesh.h"
#include "ui/brief_menu.h"

#include <algorithm>
#include <span>

namespace grv {

namespace {

constexpr std::size_t kNoSlot = SceneGameBrief::kSlotCount;
constexpr std::int32_t kPlayer = 11;
constexpr std::int32_t kElder = 4;
constexpr std::int32_t kConfectioner = 5;
constexpr std::int32_t kMayor = 6;
constexpr std::int32_t kChef = 7;
constexpr float kHalfSpeed = 0.5f;
constexpr float kStepVolume = 0.5f;
// A stage started by the grief sequence is advanced this far so that its tags are posed.
constexpr float kPoseAdvance = 0.001f;

// One dialogue step: the speech (no key: the closing step) and up to two characters' animations,
// each played once.
struct SpeechStep {
    std::int32_t speaker;
    const char16_t* key;
    struct Act {
        std::size_t slot = kNoSlot;
        const char* animation = nullptr;
    } acts[2];
};

// A model without a current animation is done too: a missing animation never plays.
bool isDone(const ruvo::MOModel* model) {
    return !model || !model->playing || !model->currentAnimation;
}

bool isPlaying(const ruvo::MOModel* model, const char* animation) {
    return model && model->currentAnimation && model->currentAnimation->animationName == animation;
}

// r = randomInt(0, 10): below 6 the first, below 8 the second, else the third; played once.
void fidget(ruvo::MOModel* model, const char* first, const char* second, const char* third) {
    if (!model)
        return;
    const std::int32_t r = randomInt(0, 10);
    playAnimationOnce(model, r < 6 ? first : r < 8 ? second : third);
}

void fidgetWhenDone(ruvo::MOModel* model, const char* first, const char* second,
                    const char* third) {
    if (isDone(model))
        fidget(model, first, second, third);
}

void idleWhenDone(ruvo::MOModel* model) {
    if (isDone(model))
        playAnimationOnce(model, "idle");
}

void startDialog(SceneGameBrief& scene) {
    if (BriefMenu* brief = scene.briefMenu())
        brief->setDialogActive(true);
}

// When "cutscene-next" was pressed, or before the first step, the next step runs: its
// animations, then its speech (the first opening the window) or, for the closing step, the
// window closed and the letterbox let go. A press after the closing step moves the phase on and
// starts the steps again. True when something ran.
bool runSpeeches(SceneGameBrief& scene, std::span<const SpeechStep> steps) {
    CutsceneMenu* menu = scene.menu.get();
    if (scene.cutsceneStep != 0 && !(menu && menu->takeNextPressed()))
        return false;
    const auto step = std::size_t(scene.cutsceneStep);
    if (step >= steps.size()) {
        ++scene.cutscenePhase;
        scene.cutsceneStep = 0;
        return true;
    }
    const SpeechStep& s = steps[step];
    for (const SpeechStep::Act& act : s.acts)
        if (act.animation && act.slot < scene.npcModels.size())
            playAnimationOnce(scene.npcModels[act.slot], act.animation);
    if (s.key) {
        if (menu && step == 0)
            menu->showCutsceneDialog(true);
        if (menu)
            menu->showText(s.speaker, s.key);
    } else {
        if (menu)
            menu->showCutsceneDialog(false);
        if (BriefMenu* brief = scene.briefMenu())
            brief->setDialogActive(false);
    }
    ++scene.cutsceneStep;
    return true;
}

const SpeechStep kMayorsWelcome[] = {
    {kMayor, u"$cut_scene_5_text_1", {{1, "talk_1"}}},
    {kPlayer, u"$cut_scene_5_text_2", {{0, "talk_1"}}},
    {kMayor, u"$cut_scene_5_text_3", {{1, "talk_2"}}},
    {0, nullptr, {{0, "idle"}}},
};

const SpeechStep kChefsRequest[] = {
    {kChef, u"$cut_scene_6_text_1", {{1, "talk_1"}}},
    {kPlayer, u"$cut_scene_6_text_2", {{0, "talk_1"}}},
    {0, nullptr, {{0, "idle"}}},
};

const SpeechStep kTownPlans[] = {
    {kMayor, u"$cut_scene_7_text_1", {{2, "talk_1"}}},
    {kChef, u"$cut_scene_7_text_2", {{1, "talk_1"}}},
    {0, nullptr, {{0, "idle"}}},
};

const SpeechStep kVillageWalk[] = {
    {kElder, u"$cut_scene_8_text_1", {{1, "talk_1"}}},
    {kPlayer, u"$cut_scene_8_text_2", {{0, "talk_1"}}},
    {kElder, u"$cut_scene_8_text_3", {{1, "talk_2"}}},
    {kPlayer, u"$cut_scene_8_text_4", {{0, "talk_1"}}},
    {0, nullptr, {{0, "idle"}}},
};

const SpeechStep kConfectionersDespair[] = {
    {kPlayer, u"$cut_scene_9_text_1", {{0, "talk_1"}}},
    {kConfectioner, u"$cut_scene_9_text_2", {{1, "talk_1"}}},
    {kPlayer, u"$cut_scene_9_text_3", {{0, "talk_2"}}},
    {kConfectioner, u"$cut_scene_9_text_4", {{1, "talk_1"}}},
    {0, nullptr, {{0, "idle"}}},
};

} // namespace

void SceneGameBrief::stageCamera(std::int32_t stage, const char* camera, const char* target) {
    setCameraFromTags(stageTag(stage, camera), stageTag(stage, target));
}

void SceneGameBrief::endAfterLetterbox() {
    if (menu && menu->getLetterboxState() == LETTERBOX_OFF)
        setStatus(GAME_STATUS_START_GAME_AFTER_CUT_SCENE);
}

void SceneGameBrief::walkerFootprints(std::size_t walkers) {
    for (std::size_t i = 0; i < walkers && i < footFlags.size(); ++i)
        if (npcModels[i])
            stepFootprints(*npcModels[i], npcTrailTexture, i);
}

// Id 14: the child runs up to the mayor, who walks to meet the child.
void SceneGameBrief::playCutsceneMayorsWelcome() {
    ruvo::MOModel* const child = npcModels[0];
    ruvo::MOModel* const mayor = npcModels[1];
    if (cutscenePhase == 0)
        startDialog(*this);
    walkerFootprints(2);
    auto place = [&](std::int32_t stage) {
        stageCamera(stage, "tag_cam_5", "tag_cam_target_5");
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
            if (mayor)
                mayor->update(getFrameSeconds() * kHalfSpeed);
        } else {
            runSpeeches(*this, kMayorsWelcome);
            fidgetWhenDone(child, "idle", "relief", "talk_2");
            fidgetWhenDone(mayor, "idle", "look", "talk_2");
        }
    }
    endAfterLetterbox();
}

// Id 15: the child runs up to the chef, who comes out to ask for help.
void SceneGameBrief::playCutsceneChefsRequest() {
    ruvo::MOModel* const child = npcModels[0];
    ruvo::MOModel* const chef = npcModels[1];
    if (cutscenePhase == 0) {
        cutscenePhase = 1;
        startDialog(*this);
    }
    walkerFootprints(2);
    // Only phase 1 talks: a press while the window closes moves the phase on (letting the
    // letterbox go once more) and must not open the first speech again.
    if (cutscenePhase == 1) {
        if (isStagePlaying(1)) {
            stageCamera(1, "tag_cam_6", "tag_cam_target_6");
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
            runSpeeches(*this, kChefsRequest);
            if (cutscenePhase != 1)
                if (BriefMenu* brief = briefMenu())
                    brief->setDialogActive(false);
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
    endAfterLetterbox();
}

// Id 16: the chef and the mayor talk the town's plans over with the child; the speeches start
// with stage 2, and the three follow its tags to the end.
void SceneGameBrief::playCutsceneTownPlans() {
    ruvo::MOModel* const child = npcModels[0];
    ruvo::MOModel* const chef = npcModels[1];
    ruvo::MOModel* const mayor = npcModels[2];
    if (cutscenePhase == 0) {
        cutscenePhase = 1;
        startDialog(*this);
    }
    walkerFootprints(3);
    auto place = [&](std::int32_t stage) {
        stageCamera(stage, "tag_cam_7", "tag_cam_target_7");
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
        runSpeeches(*this, kTownPlans);
        fidgetWhenDone(child, "idle", "relief", "talk_2");
        idleWhenDone(chef);
        idleWhenDone(mayor);
    }
    endAfterLetterbox();
}

// Id 17: the child and the elder walk through the village, then talk.
void SceneGameBrief::playCutsceneVillageWalk() {
    ruvo::MOModel* const child = npcModels[0];
    ruvo::MOModel* const elder = npcModels[1];
    if (cutscenePhase == 0)
        startDialog(*this);
    walkerFootprints(2);
    const float frameSeconds = getFrameSeconds();
    auto walk = [&](std::int32_t stage) {
        stageCamera(stage, "tag_cam_8", "tag_cam_target_8");
        placeAtStageTag(child, stage, "tag_npc_boy");
        placeAtStageTag(elder, stage, "tag_npc_elder");
        for (ruvo::MOModel* model : {child, elder})
            if (model)
                model->update(frameSeconds * kHalfSpeed);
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
                fidget(child, "idle", "hand", "talk_2");
            if (isDone(elder) || isPlaying(elder, "walk"))
                fidget(elder, "idle", "talk_1", "talk_2");
            runSpeeches(*this, kVillageWalk);
        }
    }
    endAfterLetterbox();
}

// Id 18: the confectioner runs across three stages, grieving (or stamping) after each run, one
// animation after the other (counter A), until the child runs up to her on stage 4.
void SceneGameBrief::playCutsceneConfectionersDespair() {
    ruvo::MOModel* const child = npcModels[0];
    ruvo::MOModel* const confect = npcModels[1];
    std::int32_t& grief = griefCounters().a;
    if (cutscenePhase == 0)
        startDialog(*this);
    walkerFootprints(2);
    const float frameSeconds = getFrameSeconds();
    auto nextStage = [&](std::int32_t stage) {
        startStage(stage);
        if (ruvo::MOModel* model = stageModels[std::size_t(stage - 1)])
            model->update(kPoseAdvance);
    };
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
            stageCamera(stage, "tag_cam_9", "tag_cam_target_9");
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
        if (confect)
            confect->update(frameSeconds * kHalfSpeed);
        if (!isDone(confect))
            break;
        if (grief >= 3) {
            nextStage(cutscenePhase == 1 ? 2 : 4);
            grief = 1;
            ++cutscenePhase;
            break;
        }
        static const char* const kGrief[3] = {"grief_start", "grief_circle", "grief_finish"};
        playAnimationOnce(confect, kGrief[std::max(grief, 0)]);
        ++grief;
        break;
    case 3:
        if (confect)
            confect->update(frameSeconds * kHalfSpeed);
        if (isDone(confect)) {
            nextStage(3);
            grief = 0;
            cutscenePhase = 4;
        }
        break;
    case 6:
        if (isStagePlaying(4)) {
            stageCamera(4, "tag_cam_9", "tag_cam_target_9");
            placeAtStageTag(child, 4, "tag_npc_boy");
            turnToChild(1.0f);
            playAnimationOnce(child, "run");
            playSound("sfx_run_earth", kStepVolume);
            break;
        }
        stopSound("sfx_run_earth");
        turnToChild(2.5f);
        runSpeeches(*this, kConfectionersDespair);
        if (isDone(child)) {
            const std::int32_t r = randomInt(0, 10);
            playAnimationOnce(child, r < 5 ? "idle" : r < 7 ? "relief" : "talk_2");
        }
        idleWhenDone(confect);
        break;
    default:
        break;
    }
    endAfterLetterbox();
}

} // namespace grv
