// Cut-scene 1 (scene id 8, the grand farm): the truck brings the child to the farm, the
// chickens scatter, granddad and grandma greet the newcomer, the robot rolls up, and after the
// talk the child runs off with the robot. Stage 1 carries the truck, the child and the
// chickens, stage 2 the robot's arrival and the camera from the fifth speech on, stage 3 the
// run; phase 1 is the arrival and the talk, phase 2 the run until the letterbox has gone.
#include "frontend/scene_game_brief.h"

#include "core/device_manager.h"
#include "core/random.h"
#include "frontend/cutscene_actions.h"
#include "resource/mo_mesh.h"
#include "sound/sound.h"
#include "ui/brief_menu.h"

namespace grv {

namespace {

// Plays one scripted scene frame by frame: stage 1's animation time gates the arrival, and
// cutsceneStep gates the talk. On a frame of phase 1, playCutsceneOne places the models from the
// stage tags, picks animations and sounds by time window, then calls runCutsceneOneStep if a
// speech is due and idleCutsceneOne if not. What lasts between frames is kept in the scene's
// cutscenePhase and cutsceneStep, and here the phase moves only from 0 to 1 to 2. The caller
// raises cutsceneStep after the step has run, so the step code sees its own index.
constexpr float kTruckArrives = 8.9f;
constexpr float kRunEnds = 13.5f;
constexpr float kChickensRunFrom = 3.3f;
constexpr float kChickensRunTo = 5.0f;
constexpr float kChickenScaredTo = 8.0f;
constexpr float kDoorFrom = 8.0f;
constexpr float kDoorTo = 8.5f;
constexpr float kTurnSpeed = 1.5f;
constexpr float kOutOfView = 1000.0f;
constexpr float kHiddenScale = 0.001f;
// Measured on stage 3's time, unlike the windows above, which are compared with stage 1's.
constexpr float kTurnBackUntil = 2.0f;
// Compared with cutsceneStep, which holds the index of the next step to run, so 4 is reached once
// steps 0 to 3 have run.
constexpr std::int32_t kCameraStep = 4;
// The index just past the last speech; it also sizes the speech table, so the two stay in step.
constexpr std::int32_t kClosingStep = 8;

// Both ends are excluded: at exactly 5.0 the chickens neither run nor show fear.
bool between(float t, float from, float to) {
    return from < t && t < to;
}

struct Speech {
    std::int32_t speaker;
    const char16_t* key;
};

// Indexed by cutsceneStep, so the order here must match the cases of runCutsceneOneStep.
const Speech kSpeeches[kClosingStep] = {
    {11, u"$cut_scene_1_text_1"}, {1, u"$cut_scene_1_text_2"},  {2, u"$cut_scene_1_text_3"},
    {11, u"$cut_scene_1_text_4"}, {2, u"$cut_scene_1_text_5"},  {2, u"$cut_scene_1_text_6"},
    {10, u"$cut_scene_1_text_7"}, {11, u"$cut_scene_1_text_8"},
};

} // namespace

// The phase blocks are separate ifs, not a chain, so a phase set in one block takes effect further
// down in the same frame.
void SceneGameBrief::playCutsceneOne() {
    BriefMenu* brief = briefMenu();
    ruvo::MOModel* const grandpa = npcModels[0];
    ruvo::MOModel* const grandma = npcModels[1];
    ruvo::MOModel* const child = npcModels[2];
    ruvo::MOModel* const robot = npcModels[3];
    ruvo::MOModel* const truck = carModel;
    const float frameSeconds = getFrameSeconds();
    auto turnBoth = [&](const ruvo::MOModel* towards, float threshold, bool immediate) {
        if (!towards)
            return;
        // Aims at where the model stands now, so a target has to be placed before this is called
        // for it.
        const ruvo::Vector3f at = matrixTranslation(towards->transform);
        turnModelTowards(grandpa, at, threshold, immediate, kTurnSpeed);
        turnModelTowards(grandma, at, threshold, immediate, kTurnSpeed);
    };

    if (cutscenePhase == 0) {
        cutscenePhase = 1;
        if (brief)
            brief->setDialogActive(true);
        // The truck needs its tag position first, because the immediate turn below reads its
        // transform.
        placeAtStageTag(truck, 1, "tag_car_2");
        turnBoth(truck, kTurnEighth, true);
    }

    // Each walker needs a footFlags word of its own: the child has 0 and the chickens 1 to 3,
    // which uses up all four.
    if (child)
        stepFootprints(*child, npcTrailTexture, 0);
    playNpcIdleVariant(grandpa, giverIds[0]);
    playNpcIdleVariant(grandma, giverIds[1]);
    if (ruvo::MOModel* cow = propModels[0].get(); cow && !cow->playing) {
        cow->SetAnimation(randomInt(0, 10) > 5 ? "eat" : "idle");
        cow->playing = 1;
    }

    setCameraFromTags(stageTag(1, "tag_cam_1"), stageTag(1, "tag_cam_target_1"));
    placeAtStageTag(truck, 1, "tag_car_2");
    addWheelTracks();
    // From the fifth speech on the camera rides on stage 2, to the end (never back).
    if (cutsceneStep >= kCameraStep)
        setCameraFromTags(stageTag(2, "tag_cam_1"), stageTag(2, "tag_cam_target_1"));

    if (cutscenePhase == 1) {
        const float t1 = stageTime(1);
        // The animation does not loop, so it is started again whenever it has run out; a time of 0
        // means stage 1 is missing or at its start. Past kTruckArrives this block may start it
        // too, and the stop further down ends it within the same frame, so that order matters.
        if (truck && !truck->playing && t1 != 0.0f) {
            truck->looping = 0;
            truck->SetAnimation("process");
            truck->playing = 1;
            truck->hold = 0;
            restartModelAnimation(truck);
        }
        // Out of view until the robot's first placement.
        if (robot)
            robot->transform.m[14] = kOutOfView;
        if (brief)
            brief->setDialogActive(true);

        if (t1 < kTruckArrives) {
            if (truck && truck->playing)
                playSoundLooped("sfx_truck");
            turnBoth(truck, kTurnEighth, false);
        } else {
            stopSound("sfx_truck");
            turnBoth(child, kTurnEighth, false);
        }
        placeAtStageTag(child, 1, "tag_car_npc");

        for (std::size_t i = 0; i < kChickenTags.size(); ++i)
            placeAtStageTag(propModels[i + 1].get(), 1, kChickenTags[i]);
        // In this window the chickens advance by half the frame time and leave prints. Outside it
        // they get a small share each, for example 1/20, 1/22 and 1/19 of a second per second, so
        // their idles drift apart.
        if (between(t1, kChickensRunFrom, kChickensRunTo)) {
            for (std::size_t i = 0; i < 3; ++i) {
                ruvo::MOModel* chicken = propModels[i + 1].get();
                if (!chicken)
                    continue;
                stepFootprints(*chicken, chickenTrailTexture, i + 1);
                playAnimationLooped(chicken, "walk");
                chicken->update(frameSeconds * 0.5f);
            }
        } else {
            static const float kPace[3] = {20.0f, 22.0f, 19.0f};
            for (std::size_t i = 0; i < 3; ++i)
                if (ruvo::MOModel* chicken = propModels[i + 1].get())
                    chicken->update(frameSeconds / kPace[i]);
            playAnimationLooped(propModels[1].get(), "idle");
            playAnimationLooped(propModels[2].get(), "idle");
            if (between(t1, kChickensRunTo, kChickenScaredTo)) {
                playAnimationLooped(propModels[3].get(), "fear");
                if (ruvo::Sound* cluck = sounds.getSound("chicken"); cluck && !cluck->isPlaying())
                    cluck->play();
            } else {
                playAnimationLooped(propModels[3].get(), "idle");
            }
        }

        if (between(t1, kDoorFrom, kDoorTo))
            playSound("sfx_car_door", 0.4f);
        // The child is hidden by scale while its transform keeps following the stage tag, so it
        // appears in the right place once the scale returns to 1.
        if (t1 > kTruckArrives) {
            if (truck)
                truck->playing = 0;
            if (child)
                child->scale = {1.0f, 1.0f, 1.0f};
        } else if (child) {
            // Riding in the truck, out of sight.
            child->scale = {kHiddenScale, kHiddenScale, kHiddenScale};
        }
        if (between(t1, kTruckArrives, kRunEnds)) {
            if (truck)
                truck->playing = 0;
            stopSound("sfx_truck");
            playAnimationLooped(child, "run");
            playSound("sfx_run_earth", 0.3f);
        } else {
            if (child && !child->playing) {
                // A new animation is drawn only when the last has stopped: 0 to 2 give "talk_3", 4
                // and 5 "talk_2", and the rest, 3 included, "idle".
                const std::int32_t r = randomInt(0, 10);
                playAnimationLooped(child, r <= 2               ? "talk_3"
                                           : (r == 4 || r == 5) ? "talk_2"
                                                                : "idle");
            }
            if (robot && !robot->playing)
                playAnimationLooped(robot, randomInt(0, 10) < 5 ? "round" : "idle");
        }

        // The first speech waits for stage 1 to end and needs no press; later ones need one. Stage
        // 2 is not started until step 4, so its test matters only if it is already playing.
        const bool firstSpeechDue = !isStagePlaying(1) && !isStagePlaying(2) && cutsceneStep == 0;
        if (firstSpeechDue || (menu && menu->takeNextPressed())) {
            runCutsceneOneStep();
            ++cutsceneStep;
            if (cutsceneStep >= kCameraStep)
                placeAtStageTag(robot, 2, "tag_helper_2");
        } else {
            idleCutsceneOne();
        }
    }

    // The closing step sets phase 2 inside the block above, so this runs in that same frame and
    // moves the robot from its stage 2 tag to stage 3.
    if (cutscenePhase == 2) {
        placeAtStageTag(child, 3, "tag_car_npc");
        placeAtStageTag(robot, 3, "tag_helper_2");
        playSound("sfx_run_earth", 0.3f);
        if (robot)
            addRobotTrack(*robot);
        if (stageTime(3) < kTurnBackUntil)
            turnBoth(child, kTurnTenth, false);
        // The ending takes several frames: once stage 3 stops, the dialog is made inactive, and
        // the status changes only when the menu reports the letterbox off.
        if (menu && menu->getLetterboxState() == LETTERBOX_OFF)
            setStatus(GAME_STATUS_START_GAME_AFTER_CUT_SCENE);
        else if (!isStagePlaying(3) && brief)
            brief->setDialogActive(false);
    }
}

// Runs the step at cutsceneStep: steps 0 to 7 start gestures and then share the showText call at
// the end, while the closing step returns before it.
void SceneGameBrief::runCutsceneOneStep() {
    ruvo::MOModel* const grandpa = npcModels[0];
    ruvo::MOModel* const grandma = npcModels[1];
    ruvo::MOModel* const child = npcModels[2];
    ruvo::MOModel* const robot = npcModels[3];
    const std::int32_t step = cutsceneStep;
    switch (step) {
    case 0:
        playAnimationOnce(child, "talk_3");
        if (menu)
            menu->showCutsceneDialog(true);
        break;
    case 1:
        playAnimationOnce(child, "talk_2");
        playAnimationOnce(grandpa, "talk_3");
        break;
    case 2:
        playAnimationOnce(child, "talk_1");
        break;
    case 3:
        playAnimationOnce(child, "talk_3");
        break;
    case 4:
        playAnimationOnce(grandma, "talk_1");
        // From here until stage 2 ends, idleCutsceneOne finds it playing and moves the robot along
        // its tag.
        startStage(2);
        playSound("sfx_kolesic", 0.3f);
        break;
    case 5:
        playAnimationOnce(grandma, "talk_3");
        break;
    case 6:
        playAnimationOnce(grandma, "talk_2");
        playAnimationOnce(robot, "happy");
        playSound("sfx_kolesic", 0.3f);
        break;
    case 7:
        playAnimationOnce(grandma, "talk_1");
        break;
    case kClosingStep:
        if (menu)
            menu->showCutsceneDialog(false);
        startStage(3);
        // Advances the stage a little at once so its tags are posed before phase 2 places the
        // child and the robot on them this frame.
        if (ruvo::MOModel* third = stageModels[2])
            third->update(0.1);
        playAnimationLooped(child, "run");
        playAnimationLooped(robot, "walk");
        cutscenePhase = 2;
        return;
    default:
        return;
    }
    // Only steps 0 to 7 get here; 8 or more would read past the end of kSpeeches.
    if (menu)
        menu->showText(kSpeeches[step].speaker, kSpeeches[step].key);
}

// Fills the frames between speeches: a gesture begun by a step plays to its end before "idle"
// takes over.
void SceneGameBrief::idleCutsceneOne() {
    ruvo::MOModel* const robot = npcModels[3];
    playAnimationOnceIfIdle(npcModels[0], "idle");
    playAnimationOnceIfIdle(npcModels[1], "idle");
    // While stage 1 plays, the child's animation is left to the time windows of playCutsceneOne.
    if (!isStagePlaying(1))
        playAnimationOnceIfIdle(npcModels[2], "idle");
    if (isStagePlaying(2)) {
        placeAtStageTag(robot, 2, "tag_helper_2");
        playAnimationOnceIfIdle(robot, "walk");
        if (robot)
            addRobotTrack(*robot);
    } else if (cutsceneStep > kCameraStep) {
        // Phase 1 pushes the robot out of view at the start of each frame, so it has to be placed
        // again even when it stands still.
        placeAtStageTag(robot, 2, "tag_helper_2");
        playAnimationOnceIfIdle(robot, "idle");
    }
}

} // namespace grv
