// Cut-scenes 20 to 22 on the grand farm. 20: the truck brings the grown child back (stage 1,
// the child riding hidden while its tag is switched off), then the UFO crashes beside the farm
// (stage 2, the saucer shown only while its tag is on) and comes to rest on the ground. 21: the
// alien beside his grounded saucer meets the family, the robot mourning. 22: the family walks
// up to the alien and his robot, and the long talk.
#include "frontend/scene_game_brief.h"

#include "core/random.h"
#include "frontend/cutscene_actions.h"
#include "resource/mo_mesh.h"
#include "sound/sound.h"
#include "ui/brief_menu.h"

#include <iterator>

namespace grv {

namespace {

constexpr float kHidden = 0.001f;
constexpr float kTurnSpeed = 1.5f;

// Id 20.
constexpr float kTruckStops = 3.85f;
constexpr float kDoorOpens = 3.0f;
constexpr float kLandFrom = 7.65f;
constexpr float kLandTo = 7.85f;
constexpr float kFamilyRunsFrom = 6.4f;
// Id 21: the saucer stands smaller than its tag.
constexpr float kGroundedUfoScale = 0.6f;
// Id 22: stage 2 carries the saucer and the robot at two thirds of the frame's pace.
constexpr float kHoverPace = 1.0f / 1.5f;

bool between(float t, float from, float to) {
    return from < t && t < to;
}

void setScale(ruvo::MOModel* model, float scale) {
    if (model)
        model->scale = {scale, scale, scale};
}

// TEMP until the shared fidget helpers land.
struct Fidget {
    const char* first;
    const char* second;
    const char* third;
};
const char* pickFidget(const Fidget& fidget) {
    const std::int32_t r = randomInt(0, 10);
    if (r < 6)
        return fidget.first;
    return r < 8 ? fidget.second : fidget.third;
}
void playFidget(ruvo::MOModel* model, const Fidget& fidget) {
    if (model && !model->playing)
        playAnimationOnce(model, pickFidget(fidget));
}

const Fidget kGrandpaFidget{"idle", "scratch", "talk_2"};
const Fidget kGrandmaFidget{"idle", "glasses", "talk_2"};

// A fidget that also cuts in while the character still plays the walk or run it came in with.
void fidgetAfter(ruvo::MOModel* model, const Fidget& fidget, const char* moving) {
    if (!model)
        return;
    const bool stillMoving = model->currentAnimation && model->playing &&
                             model->currentAnimation->animationName == moving;
    if (!model->playing || stillMoving)
        playAnimationOnce(model, pickFidget(fidget));
}

// The stage's tag is switched on (a missing tag counts as off).
bool tagEnabled(const ruvo::MOTag* tag) {
    return tag && tag->enabled != 0;
}

// Posed at its first frame and held there.
void poseAtStart(ruvo::MOModel* model, const char* animation) {
    if (!model || !model->hasAnimation(animation))
        return;
    model->playAnimation(animation);
    model->frameB = model->frameA;
    model->playing = 0;
}

} // namespace

// --- Id 20 -------------------------------------------------------------------------------------

void SceneGameBrief::playCutsceneTruckAndCrash() {
    ruvo::MOModel* const grandpa = npcModels[0];
    ruvo::MOModel* const grandma = npcModels[1];
    ruvo::MOModel* const avatar = npcModels[2];
    ruvo::MOModel* const ufo = propModels[0].get();
    if (cutscenePhase == 0) {
        if (BriefMenu* brief = briefMenu())
            brief->setDialogActive(true);
        cutscenePhase = 1;
        placeAtStageTag(grandpa, 1, "tag_npc_grandpa");
        placeAtStageTag(grandma, 1, "tag_npc_grandma");
        if (ruvo::MOTag* boy = stageTag(1, "tag_npc_boy")) {
            ruvo::Matrix4f at;
            boy->getMatrix(at);
            turnModelTowards(grandpa, matrixTranslation(at), kTurnTenth, true, kTurnSpeed);
            turnModelTowards(grandma, matrixTranslation(at), kTurnTenth, true, kTurnSpeed);
        }
        if (ufo && ufo->SetAnimation("idle"))
            ufo->playing = 1;
        poseAtStart(groundUfoModel.get(), "process");
    }
    stepWalkers({grandpa, grandma, avatar});
    if (ufo && ufo->playing)
        ufo->update(getFrameSeconds() * 2.0f);

    if (cutscenePhase == 1)
        playTruckArrival();
    else if (cutscenePhase == 2)
        playUfoCrash();
    else
        setCameraFromTags(stageTag(2, "tag_cam_11"), stageTag(2, "tag_cam_target_11"));
    endWhenLetterboxGone();
}

void SceneGameBrief::playTruckArrival() {
    ruvo::MOModel* const grandpa = npcModels[0];
    ruvo::MOModel* const grandma = npcModels[1];
    ruvo::MOModel* const avatar = npcModels[2];
    ruvo::MOModel* const truck = carModel;
    ruvo::MOModel* const ufo = propModels[0].get();
    setCameraFromTags(stageTag(1, "tag_cam_11"), stageTag(1, "tag_cam_target_11"));
    if (isStagePlaying(1)) {
        const float t1 = stageTime(1);
        ruvo::MOTag* boy = stageTag(1, "tag_npc_boy");
        // The child rides in the truck while its tag is switched off.
        const bool riding = boy && !tagEnabled(boy);
        ruvo::Vector3f lookAt;
        if (riding && truck) {
            lookAt = matrixTranslation(truck->transform);
        } else if (boy) {
            ruvo::Matrix4f at;
            boy->getMatrix(at);
            lookAt = matrixTranslation(at);
        }
        if (riding ? truck != nullptr : boy != nullptr) {
            turnModelTowards(grandpa, lookAt, kTurnTenth, false, kTurnSpeed);
            turnModelTowards(grandma, lookAt, kTurnTenth, false, kTurnSpeed);
        }
        setScale(ufoSparksModel.get(), kHidden);
        addWheelTracks();
        if (riding) {
            if (avatar) {
                placeAtTag(*avatar, *boy);
                setScale(avatar, kHidden);
            }
            playAnimationOnceIfIdle(truck, "process");
            if (t1 < kTruckStops)
                playSound("sfx_truck", 1.0f);
        }
        if (t1 > kTruckStops) {
            stopSound("sfx_truck");
            setScale(avatar, 1.0f);
        }
        if (between(t1, kDoorOpens, kTruckStops)) {
            if (ruvo::Sound* door = sounds.getSound("sfx_car_door"); door && !door->isPlaying()) {
                door->setVolume(0.5f);
                door->play();
                if (truck)
                    truck->playing = 0;
            }
        }
        if (avatar && boy)
            placeAtTag(*avatar, *boy);
        playSound("sfx_run_earth", 0.3f);
        placeAtStageTag(truck, 1, "tag_car_2");
        placeAtStageTag(ufo, 1, "tag_ufo");
        setScale(ufo, kHidden);
        playAnimationOnceIfIdle(grandpa, "idle");
        playAnimationOnceIfIdle(grandma, "idle");
        playAnimationOnce(avatar, "run");
        return;
    }

    // The first talk, then the saucer comes down.
    static const SpeechLine kLines[] = {
        {11, u"$cut_scene_11_text_1", 2, "talk_1"},
        {2, u"$cut_scene_11_text_2", 1, "talk_1"},
        {1, u"$cut_scene_11_text_3", 0, "talk_2"},
        {11, u"$cut_scene_11_text_4", 2, "talk_1"},
    };
    if (speechDue()) {
        const std::int32_t step = cutsceneStep++;
        if (step < std::int32_t(std::size(kLines))) {
            speak(kLines[std::size_t(step)], step == 0);
        } else if (step == std::int32_t(std::size(kLines))) {
            playAnimationOnce(avatar, "idle");
            if (menu)
                menu->showCutsceneDialog(false);
            cutscenePhase = 2;
            cutsceneStep = 0;
            if (ruvo::MOModel* crash = stageModels[1])
                crash->playAnimation("process");
            playAnimationLooped(ufoSparksModel.get(), "process");
            return;
        }
    }
    playFidget(grandpa, kGrandpaFidget);
    playFidget(grandma, kGrandmaFidget);
    playFidget(avatar, {"idle", "hand", "relief"});
}

void SceneGameBrief::playUfoCrash() {
    ruvo::MOModel* const grandpa = npcModels[0];
    ruvo::MOModel* const grandma = npcModels[1];
    ruvo::MOModel* const avatar = npcModels[2];
    ruvo::MOModel* const ufo = propModels[0].get();
    ruvo::MOModel* const sparks = ufoSparksModel.get();
    ruvo::MOModel* const ground = groundUfoModel.get();
    playSound("sfx_plate_sparks", 0.3f);
    setCameraFromTags(stageTag(2, "tag_cam_11"), stageTag(2, "tag_cam_target_11"));
    if (isStagePlaying(2)) {
        const float t2 = stageTime(2);
        placeAtStageTag(grandpa, 2, "tag_npc_grandpa");
        placeAtStageTag(grandma, 2, "tag_npc_grandma");
        placeAtStageTag(avatar, 2, "tag_npc_boy");
        placeAtStageTag(carModel, 2, "tag_car_2");
        playSound("sfx_plate_down", 3.0f);
        // The saucer and its sparks show only while the stage's tag is switched on.
        ruvo::MOTag* ufoTag = stageTag(2, "tag_ufo");
        if (tagEnabled(ufoTag)) {
            for (ruvo::MOModel* part : {ufo, sparks})
                if (part) {
                    placeAtTag(*part, *ufoTag);
                    setScale(part, 1.0f);
                }
        } else {
            setScale(ufo, kHidden);
            setScale(sparks, kHidden);
        }
        if (between(t2, kLandFrom, kLandTo)) {
            if (ufo)
                ufo->looping = 0;
            // Started once as the window opens, so the landing is not restarted on every
            // frame of it.
            if (ground && !ground->playing)
                ground->playAnimation("process");
            playSound("sfx_plate_land", 1.0f);
            playSound("sfx_grond_rub", 1.0f);
        }
        if (t2 < kFamilyRunsFrom) {
            playAnimationOnce(grandpa, "idle");
            playAnimationOnce(grandma, "idle");
            playAnimationOnce(avatar, "idle");
        } else {
            const float faster = getFrameSeconds() * 0.5f;
            for (ruvo::MOModel* walker : {grandpa, grandma}) {
                playAnimationOnce(walker, "walk");
                if (walker)
                    walker->update(faster);
            }
            playAnimationOnce(avatar, "run");
            playSound("sfx_run_earth", 1.0f);
            playSound("sfx_walk_earth", 1.0f);
        }
        return;
    }

    playSound("sfx_plate_broken", 0.3f);
    fidgetAfter(grandpa, kGrandpaFidget, "walk");
    fidgetAfter(grandma, kGrandmaFidget, "walk");
    fidgetAfter(avatar, {"idle", "hand", "relief"}, "run");
    if (ufo)
        ufo->playing = 0;
    static const SpeechLine kLines[] = {
        {2, u"$cut_scene_11_text_5", 1, "talk_3"},  {1, u"$cut_scene_11_text_6", 0, "talk_1"},
        {11, u"$cut_scene_11_text_7", 2, "talk_2"}, {1, u"$cut_scene_11_text_8", 0, "talk_3"},
        {2, u"$cut_scene_11_text_9", 1, "talk_2"},
    };
    if (!speechDue())
        return;
    const std::int32_t step = cutsceneStep++;
    if (step < std::int32_t(std::size(kLines))) {
        speak(kLines[std::size_t(step)], step == 0);
    } else if (step == std::int32_t(std::size(kLines))) {
        playAnimationOnce(avatar, "idle");
        closeSpeeches();
        cutscenePhase = 3;
        cutsceneStep = 0;
    }
}

// --- Id 21 -------------------------------------------------------------------------------------

void SceneGameBrief::playCutsceneAlienMeeting() {
    ruvo::MOModel* const grandpa = npcModels[0];
    ruvo::MOModel* const grandma = npcModels[1];
    ruvo::MOModel* const avatar = npcModels[2];
    ruvo::MOModel* const alien = npcModels[3];
    ruvo::MOModel* const robot = propModels[1].get();
    if (cutscenePhase == 0) {
        cutscenePhase = 1;
        if (BriefMenu* brief = briefMenu())
            brief->setDialogActive(true);
    }
    stepWalkers({grandpa, grandma, avatar});
    if (robot) {
        robot->looping = 0;
        playAnimationOnceIfIdle(robot, "sorrow");
    }
    setCameraFromTags(stageTag(1, "tag_cam_12"), stageTag(1, "tag_cam_target_12"));

    if (isStagePlaying(1)) {
        placeAtStageTag(grandpa, 1, "tag_npc_grandpa");
        placeAtStageTag(grandma, 1, "tag_npc_grandma");
        placeAtStageTag(avatar, 1, "tag_npc_boy");
        setScale(avatar, 1.0f);
        placeAtStageTag(alien, 1, "tag_npc_alien");
        placeAtStageTag(carModel, 1, "tag_car_3");
        placeAtStageTag(robot, 1, "tag_npc_helper_1");
        if (ruvo::MOModel* ufo = propModels[0].get())
            if (ruvo::MOTag* at = stageTag(1, "tag_ufo")) {
                placeAtTag(*ufo, *at);
                ufo->scale = at->scale * kGroundedUfoScale;
            }
        for (ruvo::MOModel* character : {grandpa, grandma, avatar, alien})
            playAnimationOnce(character, "idle");
    } else {
        static const SpeechLine kLines[] = {
            {1, u"$cut_scene_12_text_1", 0, "talk_1"},  {11, u"$cut_scene_12_text_2", 2, "talk_1"},
            {9, u"$cut_scene_12_text_3", 3, "talk_2"},  {1, u"$cut_scene_12_text_4", 0, "talk_1"},
            {11, u"$cut_scene_12_text_5", 2, "talk_1"}, {9, u"$cut_scene_12_text_6", 3, "talk_2"},
            {11, u"$cut_scene_12_text_7", 3, "talk_2"},
        };
        if (speechDue()) {
            const std::int32_t step = cutsceneStep++;
            if (step < std::int32_t(std::size(kLines))) {
                speak(kLines[std::size_t(step)], step == 0);
            } else if (step == std::int32_t(std::size(kLines))) {
                playAnimationOnce(grandpa, "idle");
                closeSpeeches();
            }
        }
        playFidget(grandpa, kGrandpaFidget);
        playFidget(grandma, kGrandmaFidget);
        playFidget(avatar, {"idle", "relief", "hand"});
        if (alien && !alien->playing) {
            const std::int32_t r = randomInt(0, 10);
            playAnimationOnce(alien, r < 7 ? "idle" : r < 9 ? "tilt" : "fly");
        }
    }
    endWhenLetterboxGone();
}

// --- Id 22 -------------------------------------------------------------------------------------

void SceneGameBrief::playCutsceneAlienTalk() {
    ruvo::MOModel* const grandpa = npcModels[0];
    ruvo::MOModel* const grandma = npcModels[1];
    ruvo::MOModel* const avatar = npcModels[2];
    ruvo::MOModel* const alien = npcModels[3];
    ruvo::MOModel* const ufo = propModels[0].get();
    ruvo::MOModel* const robot = propModels[1].get();
    if (cutscenePhase == 0) {
        cutscenePhase = 1;
        if (BriefMenu* brief = briefMenu())
            brief->setDialogActive(true);
    }
    stepWalkers({grandpa, grandma, avatar});
    playSound("sfx_plate_stall", 0.2f);
    if (robot) {
        robot->looping = 0;
        if (!robot->playing) {
            const std::int32_t r = randomInt(1, 10);
            if (r <= 2)
                playAnimationOnce(robot, "idle_2");
            else if (r <= 5)
                playAnimationOnce(robot, "idle");
            else if (r <= 8)
                playAnimationOnce(robot, "happy");
            else
                robot->playing = 1; // keeps its pose and draws again once the render stops it
        }
    }
    setCameraFromTags(stageTag(1, "tag_cam_13"), stageTag(1, "tag_cam_target_13"));

    if (isStagePlaying(1)) {
        placeAtStageTag(grandpa, 1, "tag_npc_grandpa");
        placeAtStageTag(grandma, 1, "tag_npc_grandma");
        placeAtStageTag(alien, 1, "tag_npc_alien");
        if (avatar)
            if (ruvo::MOTag* boy = stageTag(1, "tag_npc_boy")) {
                placeAtTag(*avatar, *boy);
                avatar->scale = boy->scale;
            }
        placeAtStageTag(carModel, 1, "tag_car_3");
        placeAtStageTag(ufo, 2, "tag_ufo");
        placeAtStageTag(robot, 2, "tag_npc_helper_1");
        playAnimationOnce(grandpa, "walk");
        playSound("sfx_walk_earth", 1.0f);
        playSound("sfx_run_earth", 1.0f);
        playAnimationOnce(grandma, "idle");
        playAnimationOnce(avatar, "run");
        playAnimationOnce(alien, "idle");
    } else {
        stopSound("sfx_run_earth");
        stopSound("sfx_walk_earth");
        if (ruvo::MOModel* hover = stageModels[1])
            hover->update(getFrameSeconds() * kHoverPace);
        placeAtStageTag(ufo, 2, "tag_ufo");
        placeAtStageTag(robot, 2, "tag_npc_helper_1");
        fidgetAfter(grandpa, kGrandpaFidget, "walk");
        fidgetAfter(avatar, {"idle", "relief", "talk_2"}, "run");
        static const SpeechLine kLines[] = {
            {9, u"$cut_scene_13_text_1", 3, "talk_1"},  {11, u"$cut_scene_13_text_2", 2, "talk_1"},
            {1, u"$cut_scene_13_text_3", 0, "talk_2"},  {9, u"$cut_scene_13_text_4", 3, "talk_1"},
            {11, u"$cut_scene_13_text_5", 2, "talk_1"}, {9, u"$cut_scene_13_text_6", 0, "talk_1"},
            {11, u"$cut_scene_13_text_7", 3, "talk_2"}, {1, u"$cut_scene_13_text_8", 2, "talk_1"},
            {9, u"$cut_scene_13_text_9", 3, "talk_3"},  {11, u"$cut_scene_13_text_10", 3, "talk_3"},
            {9, u"$cut_scene_13_text_11", 2, "talk_3"}, {11, u"$cut_scene_13_text_12", 3, "talk_3"},
        };
        if (speechDue()) {
            const std::int32_t step = cutsceneStep++;
            if (step < std::int32_t(std::size(kLines))) {
                speak(kLines[std::size_t(step)], step == 0);
            } else if (step == std::int32_t(std::size(kLines))) {
                playAnimationOnce(grandpa, "idle");
                closeSpeeches();
                ++cutscenePhase;
            }
        }
        playNpcIdleVariant(grandma, 1);
        playAnimationOnceIfIdle(alien, "idle");
    }
    endWhenLetterboxGone();
}

// --- Shared by these three ---------------------------------------------------------------------

bool SceneGameBrief::speechDue() {
    // Only one step a frame, however many clicks came.
    return cutsceneStep == 0 || (menu && menu->takeNextPressed());
}

void SceneGameBrief::speak(const SpeechLine& line, bool opening) {
    if (line.slot >= 0 && std::size_t(line.slot) < npcModels.size())
        playAnimationOnce(npcModels[std::size_t(line.slot)], line.animation);
    if (!menu)
        return;
    if (opening)
        menu->showCutsceneDialog(true);
    menu->showText(line.speaker, line.key);
}

void SceneGameBrief::closeSpeeches() {
    if (menu)
        menu->showCutsceneDialog(false);
    if (BriefMenu* brief = briefMenu())
        brief->setDialogActive(false);
}

void SceneGameBrief::stepWalkers(std::initializer_list<ruvo::MOModel*> walkers) {
    std::size_t word = 0;
    for (ruvo::MOModel* walker : walkers) {
        if (walker)
            stepFootprints(*walker, npcTrailTexture, word);
        ++word;
    }
}

void SceneGameBrief::endWhenLetterboxGone() {
    if (menu && menu->getLetterboxState() == LETTERBOX_OFF)
        setStatus(GAME_STATUS_START_GAME_AFTER_CUT_SCENE);
}

} // namespace grv
