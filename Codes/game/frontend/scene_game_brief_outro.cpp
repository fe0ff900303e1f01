// The outro (scene id 27, the town): nine dancers walk in on stage 1 and fall into dancer 0's
// rhythm, then dance over stages 4, 5, 3, 4, ... while the credits text still has more than 200
// pixels to show, turn, strike their end pose, and the letterbox goes with the fade to black.
// The credits text itself is the story hub's drawing, which scrolls it without ending the scene.
#include "frontend/scene_game_brief.h"

#include "core/device_manager.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "frontend/cutscene_actions.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"

#include <array>
#include <cmath>

namespace grv {

namespace {

const char* const kProcess = "process";
const char* const kWalk = "walk";
const char* const kTurn = "turn";
const char* const kEnd = "end";
constexpr float kStartBelow = 1.1f;      // window heights
constexpr float kDanceQuicker = 6.0f;    // dancers get frame seconds / 6 on top of the drawing's
constexpr float kCreditsMargin = 200.0f; // pixels of text left when the dance winds down
constexpr std::int32_t kLoopStages = 3;  // stages 3 to 5

struct Dancer {
    const char* model; // under "store/models/dance/"
    const char* prefix;
    float startLimit; // seconds of stage 1
};

const std::array<Dancer, SceneGameBrief::kSlotCount> kDancers{{
    {"npc_alien_dance", "npc_alien_dance_", 14.0f},
    {"npc_confect_dance", "npc_confect_", 16.0f},
    {"npc_cook_dance", "npc_cook_", 10.1f},
    {"npc_elder_dance", "npc_elder_", 14.0f},
    {"npc_female_cowgirl_dance", "npc_female_cowgirl_dance_", 6.2f},
    {"npc_grandma_dance", "npc_grandma_", 14.0f},
    {"npc_grandpa_dance", "npc_grandpa_", 6.2f},
    {"npc_male_cowboy_dance", "npc_male_cowboy_dance_", 10.1f},
    {"npc_mayor", "npc_mayor_", 14.0f},
}};

const std::array<const char*, 21> kMoves{
    "end",         "jump_1",        "jump_2",   "jump_high",     "jump_round", "jump_small",
    "step_1_l",    "step_1_l_hand", "step_1_r", "step_1_r_hand", "step_2_l",   "step_2_l_hand",
    "step_2_r",    "step_2_r_hand", "step_3_l", "step_3_r",      "step_4_l",   "step_4_r",
    "step_side_l", "step_side_r",   "turn"};

// Its last entry, "jump_high", is left out on stage 3.
const std::array<const char*, 17> kMoveListA{
    "step_1_l",      "step_3_l", "jump_round",    "step_1_r",      "step_3_r",   "jump_2",
    "step_2_l",      "step_4_l", "step_2_r",      "step_4_r",      "jump_small", "step_1_l_hand",
    "step_1_r_hand", "jump_1",   "step_2_l_hand", "step_2_r_hand", "jump_high"};
const std::array<const char*, 4> kMoveListB{"step_1_l", "step_3_l", "step_1_r", "step_3_r"};

ruvo::ContentManager& content() {
    return ruvo::ContentManager::getInstance();
}

void attach(ruvo::MOModel& model, const std::string& animation) {
    if (ruvo::MOAnimation* loaded = content().LoadAnimation(animation))
        model.AddAnimation(loaded);
}

std::string currentName(const ruvo::MOModel* model) {
    return model && model->currentAnimation ? model->currentAnimation->getAnimationName() : "";
}

// "store/models/dance/npc_grandma_dance" walks as "store/models/animation/npc_grandma_walk".
std::string ordinaryName(const std::string& model) {
    const std::string dance = "_dance";
    const std::size_t at = model.find(dance);
    return at == std::string::npos ? model : model.substr(0, at) + model.substr(at + dance.size());
}

// outroStage 0, 1, 2 dances on stage 3, 4, 5.
std::int32_t loopStageModel(std::int32_t outroStage) {
    return 3 + outroStage;
}

} // namespace

void SceneGameBrief::loadOutroDance() {
    loadStages("cut_scene_outro", kStageCount);
    for (std::size_t slot = 0; slot < kDancers.size(); ++slot) {
        const Dancer& dancer = kDancers[slot];
        const std::string path = ruvo::strprintf("store/models/dance/%s.mob", dancer.model);
        ruvo::MOModel* model = content().LoadModel(path);
        if (!requireModel(model, path))
            continue;
        for (const char* move : kMoves)
            attach(*model, ruvo::strprintf("store/models/dance/%s%s.mobsa", dancer.prefix, move));
        const std::string ordinary = ordinaryName(dancer.model);
        attach(*model, ruvo::strprintf("store/models/animation/%s_walk.mobsa", ordinary.c_str()));
        attach(*model, ruvo::strprintf("store/models/animation/%s_idle.mobsa", ordinary.c_str()));
        npcModels[slot] = model;
    }
}

void SceneGameBrief::playOutro() {
    ruvo::MOModel* const lead = npcModels[0];
    // 1 to 4.
    if (cutscenePhase == 0)
        setDialogActive(true);
    stepFootprintsOf({npcModels[0], npcModels[1]});
    const char* const move = kMoveListA[std::size_t(randomInt(0, 16))];
    const float extra = getFrameSeconds() / kDanceQuicker;
    for (ruvo::MOModel* dancer : npcModels)
        if (dancer)
            dancer->update(double(extra));

    // 5. Walking in, then dancing in step with dancer 0.
    if (cutscenePhase == 0) {
        if (isStagePlaying(1)) {
            setCameraFromTags(stageTag(1, "tag_cam_outro"), stageTag(1, "tag_cam_outro_target"));
            const float t1 = stageTime(1);
            for (std::size_t i = 0; i < kDancers.size(); ++i) {
                ruvo::MOModel* dancer = npcModels[i];
                if (!dancer)
                    continue;
                placeAtStageTag(dancer, 1, ruvo::strprintf("tag_npc_%zu", i + 1).c_str());
                if (t1 < kDancers[i].startLimit) {
                    if (i == 0)
                        playAnimationOnceIfIdle(dancer, move);
                    else
                        playAnimationOnce(dancer, kWalk);
                } else if (lead && lead->currentAnimation) {
                    playAnimationOnce(dancer, currentName(lead));
                    dancer->time = lead->time;
                }
            }
        } else {
            startStage(2);
            cutscenePhase = 1;
        }
    }

    // 6. The loop over stages 3 to 5, tested only when a stage has stopped.
    if (cutscenePhase == 1) {
        const char* frameMove = move;
        if (outroStage == 0)
            frameMove = kMoveListA[std::size_t(randomInt(0, 15))];
        else if (outroStage == 1)
            frameMove = kMoveListB[std::size_t(randomInt(0, 3))];
        const std::int32_t stage = loopStageModel(outroStage);
        if (isStagePlaying(stage)) {
            setCameraFromTags(stageTag(stage, "tag_cam_outro"),
                              stageTag(stage, "tag_cam_outro_target"));
            for (std::size_t i = 0; i < npcModels.size(); ++i) {
                placeAtStageTag(npcModels[i], stage, ruvo::strprintf("tag_npc_%zu", i + 1).c_str());
                playAnimationOnceIfIdle(npcModels[i], frameMove);
            }
        } else if (creditsRect[3] - creditsRect[1] - kCreditsMargin > std::fabs(creditsScroll)) {
            outroStage = (outroStage + 1) % kLoopStages;
            const std::int32_t next = loopStageModel(outroStage);
            if (!isStagePlaying(next))
                startStage(next);
        } else {
            cutscenePhase = 2;
            for (ruvo::MOModel* dancer : npcModels)
                playAnimationOnce(dancer, kTurn);
        }
    }

    // 7, 8. The turn, the end pose, then the letterbox goes.
    if (cutscenePhase == 2) {
        if (!lead || !lead->playing) {
            cutscenePhase = 3;
            for (ruvo::MOModel* dancer : npcModels)
                playAnimationOnce(dancer, kEnd);
        }
    } else if (cutscenePhase == 3) {
        if (!lead || !lead->playing) {
            setDialogActive(false);
            cutscenePhase = 4;
        }
    }
    // 9: the shared end check follows the frame.
}

} // namespace grv
