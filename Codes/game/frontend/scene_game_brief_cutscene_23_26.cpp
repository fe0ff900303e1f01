// The late stories and the introduction: the saucer lifts the trader off the player's farm and
// lets him drop (scene id 23, five stages), the gathering in the town square where the saucer
// brings the last guests (24, two stages), the trader digging on the grand farm (25, no
// speech) and the avatar with the old photo of the farm (26). Every frame of them runs after
// the skip check; the playback's end check follows them.
#include "frontend/scene_game_brief.h"

#include "core/device_manager.h"
#include "core/random.h"
#include "frontend/cutscene_actions.h"
#include "resource/mo_mesh.h"
#include "sound/sound.h"
#include "sound/sound_bank.h"
#include "ui/cutscene_menu.h"

#include <algorithm>
#include <numbers>

namespace grv {

namespace {

constexpr float kHiddenScale = 0.001f;
constexpr float kTurnSpeed = 1.5f;

// Posed at the animation's last frame and left standing there (a per-vertex model drops its
// current animation once posed that way).
void poseAtLastFrame(ruvo::MOModel* model, const char* name) {
    if (!model || !model->SetAnimation(name))
        return;
    model->playing = 0;
    model->goToLastFrame();
}

// The saucer's light and glow ride with it.
void follow(ruvo::MOModel* model, const ruvo::MOModel* leader) {
    if (model && leader)
        model->transform = leader->transform;
}

void turnTowards(ruvo::MOModel* model, const ruvo::MOModel* towards, float threshold,
                 bool immediate, float speed) {
    if (towards)
        turnModelTowards(model, matrixTranslation(towards->transform), threshold, immediate, speed);
}

// A sound played without a volume: started when it is quiet, its volume as it was.
void playIfQuiet(const ruvo::SoundBank& bank, const char* name) {
    if (ruvo::Sound* sound = bank.getSound(name); sound && !sound->isPlaying())
        sound->play();
}

// The model's transform := the tag's matrix (a child's in the parent's space) times the
// parent's transform.
bool carryOnTag(ruvo::MOModel* model, const ruvo::MOModel* parent, const char* tag,
                ruvo::Matrix4f& out) {
    if (!model || !parent)
        return false;
    ruvo::MOTag* at = parent->getTag(tag);
    if (!at)
        return false;
    ruvo::Matrix4f local;
    at->getMatrix(local);
    ruvo::Matrix4f::multiply(out, local, parent->transform);
    return true;
}

using Kind = SpeechStep::Kind;

// --- Id 23 ----------------------------------------------------------------------------------

constexpr std::int32_t kFarmTrader = 0;
constexpr std::int32_t kFarmAvatar = 1;
constexpr float kTraderTurnsAfter = 1.5f;
constexpr float kTraderTurnSpeed = 3.0f;
constexpr float kLiftedLightScale = 1.14f;
// The swoon's frames past this one carry the trader's cry.
constexpr std::int32_t kFalloutFrame = 50;

// The avatar's animations of this talk wait for the one it is in: the scene plays them.
const SpeechStep kRescueTalk[] = {
    {Kind::Speech, 11, u"$cut_scene_14_text_1"},
    {Kind::Closing, 0, nullptr, {}, true},
};

constexpr Fidget kRelievedFidget{"idle", "relief", "hand"};

// The stage a phase of id 23 plays on (phase 3 waits on stage 3's end for the light).
std::int32_t rescueStage(std::int32_t phase) {
    static const std::int32_t kStages[] = {1, 2, 3, 3, 4};
    return phase >= 0 && phase < 5 ? kStages[phase] : 5;
}

// --- Id 24 ----------------------------------------------------------------------------------

constexpr std::int32_t kChef = 0;
constexpr std::int32_t kMayor = 1;
constexpr std::int32_t kConfect = 2;
constexpr std::int32_t kElder = 3;
constexpr std::int32_t kAlien = 4;
constexpr std::int32_t kGrandma = 5;
constexpr std::int32_t kGrandpa = 6;
constexpr std::int32_t kTrader = 7;
constexpr std::int32_t kAvatar = 8;
constexpr float kSaucerStepLimit = 0.05f;
constexpr float kDropLoopEnds = 7.0f;
constexpr float kTurnToAlienAfter = 8.0f;
constexpr float kSaucerStalls = 13.4f;

// Who waits on the square from the first frame, at which stage 1 tag.
struct Waiting {
    std::int32_t slot;
    const char* tag;
};
const Waiting kWaiting[] = {{kChef, "tag_npc_cook"},
                            {kMayor, "tag_npc_mayor"},
                            {kConfect, "tag_npc_confect"},
                            {kElder, "tag_npc_elder"},
                            {kGrandma, "tag_npc_grandma"}};

// The saucer's guests: each walks from where it was set down inside its window.
struct Arrival {
    std::int32_t slot;
    const char* tag;
    float from, to;
};
const Arrival kArrivals[] = {{kGrandpa, "tag_npc_grandpa", 8.8f, 12.4f},
                             {kAlien, "tag_npc_alien", 10.2f, 12.5f},
                             {kTrader, "tag_trader", 6.3f, 9.0f},
                             {kAvatar, "tag_npc_boy", 7.4f, 10.4f}};

// The saucer setting a guest down.
const float kLandings[][2] = {
    {6.3f, 6.4f}, {7.4f, 7.8f}, {8.6f, 9.0f}, {10.0f, 10.3f}, {11.1f, 11.4f}};

const SpeechStep kGatheringTalk[] = {
    {Kind::Speech, 6, u"$cut_scene_15_text_1", {{{kMayor, "talk_1"}}}},
    {Kind::Speech, 9, u"$cut_scene_15_text_2", {{{kAlien, "talk_1"}}}},
    {Kind::Speech, 6, u"$cut_scene_15_text_3", {{{kMayor, "talk_2"}}}},
    {Kind::Speech, 1, u"$cut_scene_15_text_4", {{{kGrandpa, "talk_1"}}}},
    {Kind::Speech, 8, u"$cut_scene_15_text_5", {{{kTrader, "talk_2"}}}},
    {Kind::Speech, 6, u"$cut_scene_15_text_6", {{{kMayor, "talk_1"}}}},
    {Kind::Speech, 8, u"$cut_scene_15_text_7", {{{kTrader, "talk_2"}}}},
    {Kind::Speech, 6, u"$cut_scene_15_text_8", {{{kMayor, "talk_2"}}}},
    {Kind::Speech, 6, u"$cut_scene_15_text_9", {{{kMayor, "talk_2"}}}},
    {Kind::Closing, 0, nullptr, {{{kMayor, "idle"}}}},
};

// --- Ids 25 and 26 --------------------------------------------------------------------------

constexpr float kScratchFrom = 1.2f;
constexpr float kScratchTo = 1.45f;

const SpeechStep kPhotoTalk[] = {
    {Kind::Speech, 11, u"$cutscene_intro_text_1"},
    {Kind::Speech, 11, u"$cutscene_intro_text_2"},
    {Kind::Closing},
};

} // namespace

// --- Id 23, "cut_scene_14" ------------------------------------------------------------------

// The trader walks up (stage 1), the saucer hovers over him while he stares at it (stage 2),
// lifts him in its beam (stages 3 and 4, with the light's in and steal cycles between), lets
// him drop (stage 5) and flies off; then the avatar speaks.
void SceneGameBrief::playCutscene23() {
    ruvo::MOModel* const avatar = npcModels[kFarmAvatar];
    ruvo::MOModel* const ufo = propModels[3].get();
    const float frameSeconds = getFrameSeconds();

    if (cutscenePhase == 0)
        setDialogActive(true);
    if (ruvo::MOModel* trader = npcModels[kFarmTrader])
        stepFootprints(*trader, npcTrailTexture, 0);
    if (avatar)
        stepFootprints(*avatar, npcTrailTexture, 1);
    if (cutscenePhase != 5)
        playSound("sfx_alien_plate_fly", 1.0f);
    advanceExtra(ufo, frameSeconds);
    advanceExtra(ufoGlowModel.get(), frameSeconds);
    // The saucer and the avatar are only in view while their tags are switched on.
    const std::int32_t stage = rescueStage(cutscenePhase);
    for (auto [model, tag] : {std::pair{ufo, "tag_ufo"}, std::pair{avatar, "tag_npc_boy"}})
        if (ruvo::MOTag* at = model ? stageTag(stage, tag) : nullptr)
            setUniformScale(model, at->enabled ? 1.0f : kHiddenScale);
    setCameraFromTags(stageTag(stage, "tag_cam_14"), stageTag(stage, "tag_cam_target_14"));

    switch (cutscenePhase) {
    case 0:
        playRescueWalk();
        break;
    case 1:
        playRescueStare();
        break;
    case 2:
    case 3:
    case 4:
        playRescueLift();
        break;
    case 5:
        playRescueDrop();
        break;
    default:
        break;
    }
}

void SceneGameBrief::playRescueWalk() {
    ruvo::MOModel* const trader = npcModels[kFarmTrader];
    ruvo::MOModel* const light = ufoLightModel.get();
    if (!isStagePlaying(1)) {
        cutscenePhase = 1;
        restartStage(2, 0.0f);
        return;
    }
    placeAtStageTagScaled(trader, 1, "tag_npc_trader");
    playAnimationOnce(trader, "walk");
    playIfQuiet(sounds, "sfx_walk_earth");
    placeAtStageTag(ufoGlowModel.get(), 1, "tag_ufo");
    placeAtStageTag(light, 1, "tag_ufo");
    poseAtLastFrame(light, "light_out");
    placeAtStageTag(propModels[3].get(), 1, "tag_ufo");
    placeAtStageTag(npcModels[kFarmAvatar], 1, "tag_npc_boy");
}

void SceneGameBrief::playRescueStare() {
    ruvo::MOModel* const trader = npcModels[kFarmTrader];
    ruvo::MOModel* const ufo = propModels[3].get();
    if (!isStagePlaying(2)) {
        cutscenePhase = 2;
        startStage(3);
        playAnimationOnce(trader, "swoon");
        return;
    }
    placeAtStageTag(ufo, 2, "tag_ufo");
    follow(ufoGlowModel.get(), ufo);
    if (stageTime(2) > kTraderTurnsAfter)
        turnTowards(trader, ufo, kTurnEighth, false, kTraderTurnSpeed);
    else
        placeAtStageTagScaled(trader, 2, "tag_npc_trader");
    playAnimationOnceIfIdle(trader, "idle");
}

// Phases 2 to 4: the beam lifts the trader on stage 3, the light comes in, then stage 4
// lifts him on under the light's steal cycle.
void SceneGameBrief::playRescueLift() {
    ruvo::MOModel* const trader = npcModels[kFarmTrader];
    ruvo::MOModel* const light = ufoLightModel.get();
    if (cutscenePhase == 3) {
        if (trader && trader->frameA > kFalloutFrame)
            playSound("sfx_trader_fallout", 2.0f);
        if (light && !light->playing) {
            cutscenePhase = 4;
            startStage(4);
            playAnimationLooped(light, "steal_cycle");
        }
        return;
    }
    const std::int32_t stage = cutscenePhase == 2 ? 3 : 4;
    liftUnderSaucer(stage);
    if (isStagePlaying(stage))
        return;
    if (stage == 3) {
        cutscenePhase = 3;
        placeAtStageTag(propModels[3].get(), 3, "tag_ufo");
        placeAtStageTag(light, 3, "tag_ufo");
        if (light)
            light->playAnimation("light_in");
        playIfQuiet(sounds, "sfx_plate_light");
    } else {
        cutscenePhase = 5;
        startStage(5);
        playAnimationLooped(light, "drop_cycle");
    }
}

void SceneGameBrief::playRescueDrop() {
    ruvo::MOModel* const avatar = npcModels[kFarmAvatar];
    ruvo::MOModel* const light = ufoLightModel.get();
    if (isStagePlaying(5)) {
        liftUnderSaucer(5);
        placeAtStageTagScaled(avatar, 5, "tag_npc_boy");
        playAnimationOnceIfIdle(avatar, "idle");
        const float t5 = stageTime(5);
        if (inStageWindow(t5, 1.5f, 2.0f)) {
            playAnimationOnce(light, "light_out");
            playIfQuiet(sounds, "sfx_plate_light");
            playIfQuiet(sounds, "sfx_trader_fallout");
        }
        if (inStageWindow(t5, 2.4f, 3.0f))
            playAnimationOnce(avatar, "relief");
        return;
    }
    // The first speech waits for the avatar to finish what it is doing, unless the player
    // clicks; the later ones come on clicks as everywhere.
    const bool due =
        cutsceneStep != 0 || !avatar || !avatar->playing || (menu && menu->takeNextPressed());
    if (due) {
        const std::int32_t step = stepSpeeches(kRescueTalk);
        if (step == 0)
            playAnimationOnceIfIdle(avatar, "talk_1");
        else if (step == 1)
            playAnimationOnceIfIdle(avatar, "idle");
    }
    playFidget(avatar, kRelievedFidget);
}

// The trader keeps his place on the ground and rises with his tag of the stage; the saucer on
// its tag with the glow and the widened light.
void SceneGameBrief::liftUnderSaucer(std::int32_t stage) {
    ruvo::MOModel* const trader = npcModels[kFarmTrader];
    ruvo::MOModel* const ufo = propModels[3].get();
    ruvo::MOModel* const light = ufoLightModel.get();
    if (ruvo::MOTag* lift = trader ? stageTag(stage, "tag_npc_trader") : nullptr) {
        ruvo::Matrix4f at;
        lift->getMatrix(at);
        trader->transform.m[14] = at.m[14];
        trader->scale = lift->scale;
    }
    placeAtStageTag(ufo, stage, "tag_ufo");
    follow(ufoGlowModel.get(), ufo);
    follow(light, ufo);
    setUniformScale(light, kLiftedLightScale);
}

// --- Id 24, "cut_scene_15" ------------------------------------------------------------------

// The town waits on the square while the saucer comes down and sets the trader, the avatar,
// grandpa, the alien and the robot down one after another (stage 1); then the saucer leaves
// (stage 2) and they talk.
void SceneGameBrief::playCutscene24() {
    ruvo::MOModel* const robot = propModels[1].get();
    if (cutscenePhase == 0) {
        setDialogActive(true);
        for (const Waiting& w : kWaiting)
            placeAtStageTag(npcModels[std::size_t(w.slot)], 1, w.tag);
        turnTowards(npcModels[kConfect], npcModels[kGrandma], kTurnTenth, true, kTurnSpeed);
        turnTowards(npcModels[kGrandma], npcModels[kConfect], kTurnTenth, true, kTurnSpeed);
        poseAtLastFrame(ufoLightModel.get(), "light_in");
        cutscenePhase = 1;
        playAnimationOnce(robot, "idle");
        for (std::int32_t slot : {kGrandpa, kAlien, kTrader, kAvatar})
            playAnimationOnce(npcModels[std::size_t(slot)], "idle");
    }

    const float step = std::min(getFrameSeconds(), kSaucerStepLimit);
    advanceExtra(propModels[0].get(), step);
    advanceExtra(ufoGlowModel.get(), step);
    if (ruvo::MOModel* chef = npcModels[kChef])
        stepFootprints(*chef, npcTrailTexture, 0);
    if (ruvo::MOModel* mayor = npcModels[kMayor])
        stepFootprints(*mayor, npcTrailTexture, 1);
    if (!isStagePlaying(1))
        fidgetWhileWaiting();

    if (cutscenePhase == 1) {
        if (isStagePlaying(1)) {
            playGatheringArrivals();
            return;
        }
        // Stage 2 starts once, as the talk begins.
        startStage(2);
        cutscenePhase = 2;
    }
    if (cutscenePhase != 2)
        return;
    playIfQuiet(sounds, "sfx_plate_stall");
    setCameraFromTags(stageTag(2, "tag_cam_15"), stageTag(2, "tag_cam_target_15"));
    placeAtStageTag(propModels[0].get(), 2, "tag_ufo");
    for (std::int32_t slot : {kConfect, kGrandma, kGrandpa})
        turnTowards(npcModels[std::size_t(slot)], npcModels[kAlien], kTurnTenth, false, kTurnSpeed);
    stepSpeeches(kGatheringTalk);
    for (ruvo::MOModel* character : npcModels)
        playAnimationOnceIfIdle(character, "idle");
}

// Once the saucer has set everyone down, a character that is done fidgets at one chance in
// five each frame (else it goes back to idle); the robot picks its own.
void SceneGameBrief::fidgetWhileWaiting() {
    auto chance = [&](std::int32_t slot, const char* name) {
        ruvo::MOModel* model = npcModels[std::size_t(slot)];
        if (model && !model->playing && randomInt(1, 5) == 2)
            playAnimationOnce(model, name);
    };
    chance(kElder, "smoke");
    chance(kGrandma, "glasses");
    if (ruvo::MOModel* mayor = npcModels[kMayor]; mayor && !mayor->playing && randomInt(1, 5) == 2)
        playAnimationOnce(mayor, randomInt(1, 3) == 2 ? "talk_1" : "talk_2");
    chance(kGrandpa, "talk_1");
    chance(kTrader, "talk_1");
    chance(kAvatar, "hand");
    playRobotFidget(propModels[1].get());
}

void SceneGameBrief::playGatheringArrivals() {
    ruvo::MOModel* const ufo = propModels[0].get();
    ruvo::MOModel* const light = ufoLightModel.get();
    ruvo::MOModel* const robot = propModels[1].get();
    const float t1 = stageTime(1);
    setCameraFromTags(stageTag(1, "tag_cam_15"), stageTag(1, "tag_cam_target_15"));
    for (const Waiting& w : kWaiting)
        playAnimationOnceIfIdle(npcModels[std::size_t(w.slot)], "idle");
    if (light && !light->playing) {
        if (inStageWindow(t1, 4.5f, 5.3f)) {
            playAnimationOnce(light, "light_in");
            playIfQuiet(sounds, "sfx_plate_light");
        } else if (inStageWindow(t1, 6.0f, 7.0f)) {
            playAnimationLooped(light, "drop_cycle");
        } else if (inStageWindow(t1, 12.5f, 13.5f)) {
            playAnimationOnce(light, "light_out");
            playIfQuiet(sounds, "sfx_plate_light");
        }
    }
    // A looped cycle never ends by itself: past its window it finishes its round, so the light
    // is done again in time to go out.
    if (light && light->looping && t1 >= kDropLoopEnds && light->currentAnimation &&
        light->currentAnimation->animationName == "drop_cycle")
        light->looping = 0;
    if (t1 > kTurnToAlienAfter)
        for (std::int32_t slot : {kConfect, kGrandma})
            turnTowards(npcModels[std::size_t(slot)], npcModels[kAlien], kTurnTenth, false,
                        kTurnSpeed);
    placeAtStageTag(robot, 1, "tag_npc_helper_1");
    if (inStageWindow(t1, 11.6f, kSaucerStalls))
        playAnimationOnce(robot, "walk");
    if (t1 < kSaucerStalls)
        playSound("sfx_alien_plate_fly", 1.0f);
    else
        playSound("sfx_plate_stall", 1.0f);
    for (const Arrival& a : kArrivals) {
        ruvo::MOModel* guest = npcModels[std::size_t(a.slot)];
        placeAtStageTagScaled(guest, 1, a.tag);
        if (inStageWindow(t1, a.from, a.to)) {
            playAnimationOnce(guest, "walk");
            playSound("sfx_stone_walk", 0.3f);
        } else {
            playAnimationOnce(guest, "idle");
        }
    }
    for (const auto& landing : kLandings)
        if (inStageWindow(t1, landing[0], landing[1]))
            playSound("sfx_plate_desant", 1.0f);
    placeAtStageTag(ufo, 1, "tag_ufo");
    follow(light, ufo);
    follow(ufoGlowModel.get(), ufo);
}

// --- Id 25, "cut_scene_16" ------------------------------------------------------------------

// The trader digs while grandpa watches and scratches his head; no word is said, so the
// letterbox goes as soon as the stage ends.
void SceneGameBrief::playCutscene25() {
    ruvo::MOModel* const grandpa = npcModels[0];
    ruvo::MOModel* const trader = npcModels[1];
    if (cutscenePhase == 0) {
        setDialogActive(true);
        cutscenePhase = 1;
        playAnimationOnce(trader, "dig");
    }
    if (grandpa)
        stepFootprints(*grandpa, npcTrailTexture, 0);
    if (trader)
        stepFootprints(*trader, npcTrailTexture, 1);
    setUniformScale(grandpa, 1.0f);
    setUniformScale(trader, 1.0f);
    setCameraFromTags(stageTag(1, "tag_cam_16"), stageTag(1, "tag_cam_target_16"));
    if (cutscenePhase == 1) {
        if (isStagePlaying(1)) {
            placeAtStageTag(grandpa, 1, "tag_npc_grandpa");
            placeAtStageTag(trader, 1, "tag_npc_trader");
            playAnimationOnceIfIdle(grandpa, "idle");
            if (inStageWindow(stageTime(1), kScratchFrom, kScratchTo))
                playAnimationOnce(grandpa, "scratch");
            playAnimationOnceIfIdle(trader, "dig");
        } else {
            playAnimationOnce(grandpa, "idle");
            setDialogActive(false);
            cutscenePhase = 2;
        }
    }
    if (shovelModel)
        carryOnTag(shovelModel, trader, "tag_shovel", shovelModel->transform);
}

// --- Id 26, "cut_scene_intro" ---------------------------------------------------------------

// The grown-up avatar sits with the old photo of the farm and wonders about it.
void SceneGameBrief::playCutscene26() {
    ruvo::MOModel* const avatar = npcModels[0];
    if (cutscenePhase == 0) {
        setDialogActive(true);
        cutscenePhase = 1;
    }
    // Held in the hand, its face turned to the avatar.
    ruvo::Matrix4f held;
    if (photoModel && carryOnTag(photoModel, avatar, "tag_photo", held))
        ruvo::Matrix4f::multiply(photoModel->transform,
                                 ruvo::Matrix4f::rotationZ(std::numbers::pi_v<float>), held);
    setCameraFromTags(stageTag(1, "tag_cam_intro"), stageTag(1, "tag_cam_target_intro"));
    if (isStagePlaying(1)) {
        placeAtStageTag(avatar, 1, "tag_npc");
        playAnimationOnce(avatar, "sit");
        return;
    }
    if (cutscenePhase == 1)
        stepSpeeches(kPhotoTalk);
    playAnimationOnceIfIdle(avatar, "sit");
}

} // namespace grv
