// The grand farm's stories 12 to 14. Id 20: the truck brings the grown child back (stage 1, the
// child riding hidden while its tag is switched off), then the saucer crashes beside the farm
// (stage 2, shown only while its tag is on) and comes to rest on the ground; two talks. Id 21:
// the alien beside his grounded saucer meets the family, his robot mourning. Id 22: the family
// walks up to the alien and the mended saucer hovering on stage 2, and the long talk. Every
// frame of them runs after the skip check; the playback's end check follows them.
#include "frontend/scene_game_brief.h"

#include "core/random.h"
#include "frontend/cutscene_actions.h"
#include "resource/mo_mesh.h"
#include "sound/sound.h"
#include "ui/cutscene_menu.h"

#include <iterator>

namespace grv {

namespace {

// A scale factor rather than a visibility flag. The model keeps its place and goes on animating at
// a thousandth of its size, so whoever hides one with this must set its scale back to 1 before it
// can be seen again.
constexpr float kHidden = 0.001f;
constexpr float kTurnSpeed = 1.5f;
// These four are slots in npcModels, and the speech tables use the same numbers to name who
// animates. The speaker ids in those tables are a separate numbering: slot 0 speaks as 1, slot 1
// as 2, slot 2 as 11 and slot 3 as 9.
constexpr std::int32_t kGrandpa = 0;
constexpr std::int32_t kGrandma = 1;
constexpr std::int32_t kChild = 2;
constexpr std::int32_t kAlien = 3;

// Id 20.
constexpr float kTruckStops = 3.85f;
constexpr float kDoorOpens = 3.0f;
// The landing window is 0.2 seconds wide, about twelve frames at 60 a second, so whatever is done
// inside it is reached repeatedly and has to bear that.
constexpr float kLandFrom = 7.65f;
constexpr float kLandTo = 7.85f;
// Earlier than kLandFrom by 1.25 seconds: the family is already on the move when the saucer
// touches down.
constexpr float kFamilyRunsFrom = 6.4f;
// Id 21: the grounded saucer stands smaller than its tag.
constexpr float kGroundedUfoScale = 0.6f;
// Id 22: after stage 1, stage 2 runs two thirds faster still.
constexpr float kHoverPace = 1.0f / 1.5f;

constexpr Fidget kGrandpaFidget{"idle", "scratch", "talk_2"};
constexpr Fidget kGrandmaFidget{"idle", "glasses", "talk_2"};

// A stage tag switched on (a missing one counts as off).
bool tagEnabled(const ruvo::MOTag* tag) {
    return tag && tag->enabled != 0;
}

// Takes a reference, so the caller has to rule out a missing tag first.
ruvo::Vector3f tagTranslation(ruvo::MOTag& tag) {
    ruvo::Matrix4f at;
    tag.getMatrix(at);
    return matrixTranslation(at);
}

using Kind = SpeechStep::Kind;

// --- Id 20 ----------------------------------------------------------------------------------

const SpeechStep kHomecomingTalk[] = {
    {Kind::Speech, 11, u"$cut_scene_11_text_1", {{{kChild, "talk_1"}}}},
    {Kind::Speech, 2, u"$cut_scene_11_text_2", {{{kGrandma, "talk_1"}}}},
    {Kind::Speech, 1, u"$cut_scene_11_text_3", {{{kGrandpa, "talk_2"}}}},
    {Kind::Speech, 11, u"$cut_scene_11_text_4", {{{kChild, "talk_1"}}}},
    // The end of the first part: the window closes and the crash starts (the scene does it).
    {Kind::Own, 0, nullptr, {{{kChild, "idle"}}}},
};

// Carries on the text numbering of the first talk at 5, but its rows count from 0 again, so
// cutsceneStep must be back at 0 before this table is stepped.
const SpeechStep kCrashTalk[] = {
    {Kind::Speech, 2, u"$cut_scene_11_text_5", {{{kGrandma, "talk_3"}}}},
    {Kind::Speech, 1, u"$cut_scene_11_text_6", {{{kGrandpa, "talk_1"}}}},
    {Kind::Speech, 11, u"$cut_scene_11_text_7", {{{kChild, "talk_2"}}}},
    {Kind::Speech, 1, u"$cut_scene_11_text_8", {{{kGrandpa, "talk_3"}}}},
    {Kind::Speech, 2, u"$cut_scene_11_text_9", {{{kGrandma, "talk_2"}}}},
    {Kind::Closing, 0, nullptr, {{{kChild, "idle"}}}, true},
};

// Used in both talks of id 20, through the table below for the first and directly for the second.
constexpr Fidget kHomecomerFidget{"idle", "hand", "relief"};

const SceneGameBrief::SlotFidget kHomecomingFidgets[] = {
    {kGrandpa, kGrandpaFidget}, {kGrandma, kGrandmaFidget}, {kChild, kHomecomerFidget}};

// --- Id 21 ----------------------------------------------------------------------------------

const SpeechStep kMeetingTalk[] = {
    {Kind::Speech, 1, u"$cut_scene_12_text_1", {{{kGrandpa, "talk_1"}}}},
    {Kind::Speech, 11, u"$cut_scene_12_text_2", {{{kChild, "talk_1"}}}},
    {Kind::Speech, 9, u"$cut_scene_12_text_3", {{{kAlien, "talk_2"}}}},
    {Kind::Speech, 1, u"$cut_scene_12_text_4", {{{kGrandpa, "talk_1"}}}},
    {Kind::Speech, 11, u"$cut_scene_12_text_5", {{{kChild, "talk_1"}}}},
    {Kind::Speech, 9, u"$cut_scene_12_text_6", {{{kAlien, "talk_2"}}}},
    {Kind::Speech, 11, u"$cut_scene_12_text_7", {{{kAlien, "talk_2"}}}},
    {Kind::Closing, 0, nullptr, {{{kGrandpa, "idle"}}}},
};

// The alien has no row here because playCutscene21 draws his idle animations itself, with uneven
// odds.
const SceneGameBrief::SlotFidget kMeetingFidgets[] = {
    {kGrandpa, kGrandpaFidget}, {kGrandma, kGrandmaFidget}, {kChild, {"idle", "relief", "hand"}}};

// --- Id 22 ----------------------------------------------------------------------------------

const SpeechStep kFarewellTalk[] = {
    {Kind::Speech, 9, u"$cut_scene_13_text_1", {{{kAlien, "talk_1"}}}},
    {Kind::Speech, 11, u"$cut_scene_13_text_2", {{{kChild, "talk_1"}}}},
    {Kind::Speech, 1, u"$cut_scene_13_text_3", {{{kGrandpa, "talk_2"}}}},
    {Kind::Speech, 9, u"$cut_scene_13_text_4", {{{kAlien, "talk_1"}}}},
    {Kind::Speech, 11, u"$cut_scene_13_text_5", {{{kChild, "talk_1"}}}},
    {Kind::Speech, 9, u"$cut_scene_13_text_6", {{{kGrandpa, "talk_1"}}}},
    {Kind::Speech, 11, u"$cut_scene_13_text_7", {{{kAlien, "talk_2"}}}},
    {Kind::Speech, 1, u"$cut_scene_13_text_8", {{{kChild, "talk_1"}}}},
    {Kind::Speech, 9, u"$cut_scene_13_text_9", {{{kAlien, "talk_3"}}}},
    {Kind::Speech, 11, u"$cut_scene_13_text_10", {{{kAlien, "talk_3"}}}},
    {Kind::Speech, 9, u"$cut_scene_13_text_11", {{{kChild, "talk_3"}}}},
    {Kind::Speech, 11, u"$cut_scene_13_text_12", {{{kAlien, "talk_3"}}}},
    {Kind::Closing, 0, nullptr, {{{kGrandpa, "idle"}}}, true},
};

} // namespace

// Id 20, "cut_scene_11".
void SceneGameBrief::playCutscene20() {
    ruvo::MOModel* const grandpa = npcModels[kGrandpa];
    ruvo::MOModel* const grandma = npcModels[kGrandma];
    ruvo::MOModel* const ufo = propModels[0].get();
    // Runs for one frame only. The phase is 1 before the dispatch further down, so
    // playCutscene20Arrival already runs in this same frame.
    if (cutscenePhase == 0) {
        setDialogActive(true);
        cutscenePhase = 1;
        placeAtStageTag(grandpa, 1, "tag_npc_grandpa");
        placeAtStageTag(grandma, 1, "tag_npc_grandma");
        // Stage 1 places the grandparents only here. On later frames playCutscene20Arrival just
        // turns them, starting from this pose, so the first turn is made now towards the boy's
        // tag.
        if (ruvo::MOTag* boy = stageTag(1, "tag_npc_boy")) {
            const ruvo::Vector3f at = tagTranslation(*boy);
            turnModelTowards(grandpa, at, kTurnTenth, true, kTurnSpeed);
            turnModelTowards(grandma, at, kTurnTenth, true, kTurnSpeed);
        }
        // The playing flag is set by hand, and only if the animation was found. The extra advance
        // below depends on that flag.
        if (ufo && ufo->SetAnimation("idle"))
            ufo->playing = 1;
        // The grounded saucer waits in the first frame of the animation that playCutscene20Crash
        // starts when the landing window opens.
        poseAtFirstFrame(groundUfoModel.get(), "process");
    }
    stepFootprintsOf({grandpa, grandma, npcModels[kChild]});
    // Adds twice the frame time, so a frame of 0.02 seconds moves the saucer's animation on by a
    // further 0.04. It ends once playCutscene20Crash clears the playing flag after stage 2.
    if (ufo && ufo->playing)
        advanceExtra(ufo, getFrameSeconds() * 2.0f);

    // The phase is tested once per frame, so when the arrival sets it to 2 the crash begins on the
    // next frame. Any later phase just holds the camera on stage 2's tags.
    if (cutscenePhase == 1)
        playCutscene20Arrival();
    else if (cutscenePhase == 2)
        playCutscene20Crash();
    else
        setCameraFromTags(stageTag(2, "tag_cam_11"), stageTag(2, "tag_cam_target_11"));
}

// Stage 1: the truck drives up with the child hidden in it; then the first talk.
void SceneGameBrief::playCutscene20Arrival() {
    ruvo::MOModel* const grandpa = npcModels[kGrandpa];
    ruvo::MOModel* const grandma = npcModels[kGrandma];
    ruvo::MOModel* const child = npcModels[kChild];
    ruvo::MOModel* const truck = carModel;
    ruvo::MOModel* const ufo = propModels[0].get();
    // Set before the stage check so that the camera stays on stage 1's tags during the talk as
    // well.
    setCameraFromTags(stageTag(1, "tag_cam_11"), stageTag(1, "tag_cam_target_11"));
    if (isStagePlaying(1)) {
        const float t1 = stageTime(1);
        ruvo::MOTag* boy = stageTag(1, "tag_npc_boy");
        // The child rides in the truck while its tag is switched off.
        const bool riding = boy && !tagEnabled(boy);
        // The grandparents watch the truck while the child rides and the child's own tag once it
        // is on. With no boy tag, or while riding with no truck model, there is nothing to look at
        // and they keep their heading.
        if (riding ? truck != nullptr : boy != nullptr) {
            const ruvo::Vector3f at =
                riding ? matrixTranslation(truck->transform) : tagTranslation(*boy);
            turnModelTowards(grandpa, at, kTurnTenth, false, kTurnSpeed);
            turnModelTowards(grandma, at, kTurnTenth, false, kTurnSpeed);
        }
        setUniformScale(ufoSparksModel.get(), kHidden);
        addWheelTracks();
        if (riding) {
            if (child)
                placeAtTag(*child, *boy);
            setUniformScale(child, kHidden);
            playAnimationOnceIfIdle(truck, "process");
            // Bounded by the same time as the stop below; without the test a tag still off after
            // 3.85 seconds would start the engine sound again on each frame.
            if (t1 < kTruckStops)
                playSound("sfx_truck", 1.0f);
        }
        // Comes after the riding branch on purpose: past 3.85 seconds the scale of 1 set here
        // replaces the kHidden set above, even if the tag is still off.
        if (t1 > kTruckStops) {
            stopSound("sfx_truck");
            setUniformScale(child, 1.0f);
        }
        // At 3.2 seconds, for example, the window is open. The isPlaying test keeps later frames
        // from restarting a door sound that is still running, and the truck's animation is halted
        // only on a frame that starts the sound.
        if (inStageWindow(t1, kDoorOpens, kTruckStops)) {
            ruvo::Sound* door = sounds.getSound("sfx_car_door");
            if (door && !door->isPlaying()) {
                door->setVolume(0.5f);
                door->play();
                if (truck)
                    truck->playing = 0;
            }
        }
        // Done whether the tag is on or off, so the child keeps following it after leaving the
        // truck. Both pointers are tested because they are dereferenced.
        if (child && boy)
            placeAtTag(*child, *boy);
        playSound("sfx_run_earth", 0.3f);
        placeAtStageTag(truck, 1, "tag_car_2");
        placeAtStageTag(ufo, 1, "tag_ufo");
        setUniformScale(ufo, kHidden);
        playAnimationOnceIfIdle(grandpa, "idle");
        playAnimationOnceIfIdle(grandma, "idle");
        playAnimationOnce(child, "run");
        return;
    }

    // The table has five rows, so the handover happens when stepSpeeches returns 4, the Own row.
    // Lower values leave the talk running and the family fidgeting.
    const std::int32_t step = stepSpeeches(kHomecomingTalk);
    if (step == std::int32_t(std::size(kHomecomingTalk)) - 1) {
        if (menu)
            menu->showCutsceneDialog(false);
        // Phase and step change together: a step left at 4 would make the second talk begin at its
        // fifth row instead of its first.
        cutscenePhase = 2;
        cutsceneStep = 0;
        // Stage numbers count from 1 and this array from 0, so index 1 is stage 2. It must be
        // started here, because playCutscene20Crash goes straight to its talk when stage 2 is not
        // playing.
        if (ruvo::MOModel* crash = stageModels[1])
            crash->playAnimation("process");
        // The sparks loop from now on but stay at the tiny scale stage 1 gave them until the
        // saucer's tag is switched on.
        playAnimationLooped(ufoSparksModel.get(), "process");
        return;
    }
    fidgetAll(kHomecomingFidgets);
}

// Stage 2: the saucer comes down in sparks and lands; then the second talk.
void SceneGameBrief::playCutscene20Crash() {
    ruvo::MOModel* const grandpa = npcModels[kGrandpa];
    ruvo::MOModel* const grandma = npcModels[kGrandma];
    ruvo::MOModel* const child = npcModels[kChild];
    ruvo::MOModel* const ufo = propModels[0].get();
    ruvo::MOModel* const sparks = ufoSparksModel.get();
    ruvo::MOModel* const ground = groundUfoModel.get();
    playSound("sfx_plate_sparks", 0.3f);
    setCameraFromTags(stageTag(2, "tag_cam_11"), stageTag(2, "tag_cam_target_11"));
    if (isStagePlaying(2)) {
        const float t2 = stageTime(2);
        // Here the family is placed on the tags each frame, unlike stage 1, where the grandparents
        // only turn on the spot.
        placeAtStageTag(grandpa, 2, "tag_npc_grandpa");
        placeAtStageTag(grandma, 2, "tag_npc_grandma");
        placeAtStageTag(child, 2, "tag_npc_boy");
        placeAtStageTag(carModel, 2, "tag_car_2");
        playSound("sfx_plate_down", 3.0f);
        // The saucer and its sparks show only while the stage's tag is switched on.
        ruvo::MOTag* ufoTag = stageTag(2, "tag_ufo");
        // A true result also proves that the tag exists, which is what allows the loop below to
        // dereference it.
        const bool shown = tagEnabled(ufoTag);
        // While the tag is off the parts are only shrunk and keep their last position; once it is
        // on they are moved to it and brought to full size in the same frame.
        for (ruvo::MOModel* part : {ufo, sparks}) {
            if (part && shown)
                placeAtTag(*part, *ufoTag);
            setUniformScale(part, shown ? 1.0f : kHidden);
        }
        // With looping cleared, the saucer's current animation runs to its end instead of starting
        // over. Clearing it again on later frames of the window changes nothing.
        if (inStageWindow(t2, kLandFrom, kLandTo)) {
            if (ufo)
                ufo->looping = 0;
            // Started once as the window opens: restarted every frame of it, the landing
            // would stand still at its first frame.
            if (ground && !ground->playing)
                ground->playAnimation("process");
            playSound("sfx_plate_land", 1.0f);
            playSound("sfx_grond_rub", 1.0f);
        }
        // Before 6.4 seconds all three stand; from then on the grandparents walk and the child
        // runs while their tags carry them.
        if (t2 < kFamilyRunsFrom) {
            playAnimationOnce(grandpa, "idle");
            playAnimationOnce(grandma, "idle");
            playAnimationOnce(child, "idle");
        } else {
            for (ruvo::MOModel* walker : {grandpa, grandma}) {
                playAnimationOnce(walker, "walk");
                // Half a frame time more for the walk cycle: a frame of 0.02 seconds adds 0.01.
                advanceExtra(walker, getFrameSeconds() * 0.5f);
            }
            playAnimationOnce(child, "run");
            playSound("sfx_run_earth", 1.0f);
            playSound("sfx_walk_earth", 1.0f);
        }
        return;
    }

    playSound("sfx_plate_broken", 0.3f);
    // The last argument names the animation the stage left each of them in, so it has to match the
    // walk and run started above.
    playFidgetAfter(grandpa, kGrandpaFidget, "walk");
    playFidgetAfter(grandma, kGrandmaFidget, "walk");
    playFidgetAfter(child, kHomecomerFidget, "run");
    // Also ends the extra advance in playCutscene20, which tests this flag, so the wreck lies
    // still during the talk.
    if (ufo)
        ufo->playing = 0;
    // Five speeches and the closing row make six rows, so the last index is 5.
    if (stepSpeeches(kCrashTalk) == std::int32_t(std::size(kCrashTalk)) - 1)
        cutsceneStep = 0;
}

// Id 21, "cut_scene_12".
void SceneGameBrief::playCutscene21() {
    ruvo::MOModel* const grandpa = npcModels[kGrandpa];
    ruvo::MOModel* const grandma = npcModels[kGrandma];
    ruvo::MOModel* const child = npcModels[kChild];
    ruvo::MOModel* const alien = npcModels[kAlien];
    ruvo::MOModel* const robot = propModels[1].get();
    if (cutscenePhase == 0) {
        cutscenePhase = 1;
        setDialogActive(true);
    }
    stepFootprintsOf({grandpa, grandma, child});
    if (robot) {
        // Looping is cleared so that the animation can finish; only then does the robot count as
        // idle and the call below start it again.
        robot->looping = 0;
        playAnimationOnceIfIdle(robot, "sorrow");
    }
    // Outside the stage check, so the view is held during the talk too.
    setCameraFromTags(stageTag(1, "tag_cam_12"), stageTag(1, "tag_cam_target_12"));

    if (isStagePlaying(1)) {
        placeAtStageTag(grandpa, 1, "tag_npc_grandpa");
        placeAtStageTag(grandma, 1, "tag_npc_grandma");
        placeAtStageTag(child, 1, "tag_npc_boy");
        // Sets full size explicitly, because id 20 shrinks the child's model to kHidden while it
        // rides.
        setUniformScale(child, 1.0f);
        placeAtStageTag(alien, 1, "tag_npc_alien");
        placeAtStageTag(carModel, 1, "tag_car_3");
        placeAtStageTag(robot, 1, "tag_npc_helper_1");
        placeAtStageTagScaled(propModels[0].get(), 1, "tag_ufo", kGroundedUfoScale);
        for (ruvo::MOModel* character : {grandpa, grandma, child, alien})
            playAnimationOnce(character, "idle");
        // Nobody is placed again once stage 1 has stopped, so the cast talks where its last
        // playing frame left it.
        return;
    }

    stepSpeeches(kMeetingTalk);
    fidgetAll(kMeetingFidgets);
    // Follows stepSpeeches, so a talk animation begun this frame counts as playing and is not
    // replaced by an idle one.
    if (alien && !alien->playing) {
        // A draw of 0 to 6 gives idle, 7 or 8 gives tilt, and 9 or more gives fly, so he mostly
        // stands still.
        const std::int32_t r = randomInt(0, 10);
        playAnimationOnce(alien, r < 7 ? "idle" : r < 9 ? "tilt" : "fly");
    }
}

// Id 22, "cut_scene_13".
void SceneGameBrief::playCutscene22() {
    ruvo::MOModel* const grandpa = npcModels[kGrandpa];
    ruvo::MOModel* const grandma = npcModels[kGrandma];
    ruvo::MOModel* const child = npcModels[kChild];
    ruvo::MOModel* const alien = npcModels[kAlien];
    ruvo::MOModel* const ufo = propModels[0].get();
    ruvo::MOModel* const robot = propModels[1].get();
    if (cutscenePhase == 0) {
        cutscenePhase = 1;
        setDialogActive(true);
    }
    stepFootprintsOf({grandpa, grandma, child});
    playSound("sfx_plate_stall", 0.2f);
    if (robot) {
        // Keeps each robot animation from repeating, so that playRobotFidget gets an end at which
        // to choose the next.
        robot->looping = 0;
        playRobotFidget(robot);
    }
    // The camera stays on stage 1's tags for the whole scene, even though the saucer and the robot
    // ride on stage 2.
    setCameraFromTags(stageTag(1, "tag_cam_13"), stageTag(1, "tag_cam_target_13"));

    if (isStagePlaying(1)) {
        placeAtStageTag(grandpa, 1, "tag_npc_grandpa");
        placeAtStageTag(grandma, 1, "tag_npc_grandma");
        placeAtStageTag(alien, 1, "tag_npc_alien");
        placeAtStageTagScaled(child, 1, "tag_npc_boy");
        placeAtStageTag(carModel, 1, "tag_car_3");
        // Two stages are in use at once: people and car take their tags from stage 1, the saucer
        // and the robot theirs from stage 2.
        placeAtStageTag(ufo, 2, "tag_ufo");
        placeAtStageTag(robot, 2, "tag_npc_helper_1");
        // Only grandpa and the child move here, which is why the talk below takes just those two
        // out of a walk or a run.
        playAnimationOnce(grandpa, "walk");
        playSound("sfx_walk_earth", 1.0f);
        playSound("sfx_run_earth", 1.0f);
        playAnimationOnce(grandma, "idle");
        playAnimationOnce(child, "run");
        playAnimationOnce(alien, "idle");
        return;
    }

    // Both sounds were requested on each frame of the walk, so they are stopped here now that
    // everyone stands.
    stopSound("sfx_run_earth");
    stopSound("sfx_walk_earth");
    // A frame of 0.03 seconds adds 0.02 to stage 2. This comes before the two placements below so
    // that they read the tags in this frame's pose.
    advanceExtra(stageModels[1], getFrameSeconds() * kHoverPace);
    // Unlike the people, the saucer and the robot keep following their tags during the talk, so
    // the hovering goes on.
    placeAtStageTag(ufo, 2, "tag_ufo");
    placeAtStageTag(robot, 2, "tag_npc_helper_1");
    playFidgetAfter(grandpa, kGrandpaFidget, "walk");
    playFidgetAfter(child, {"idle", "relief", "talk_2"}, "run");
    stepSpeeches(kFarewellTalk);
    playNpcIdleVariant(grandma, 1);
    // Waits until he is idle, so the talk animations the speeches give him can play out.
    playAnimationOnceIfIdle(alien, "idle");
}

} // namespace grv
