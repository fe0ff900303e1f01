// The grand farm's stories 3 to 6: the saucer steals the cow (scene id 9, four stages), the
// bear chased off by the saucer (10, three stages), the trader's arrival (11) and the talk by
// the smoking tube (13), each on one stage. Every frame of them runs after the skip check; the
// playback's end check follows them.
#include "frontend/scene_game_brief.h"

#include "core/random.h"
#include "frontend/cutscene_actions.h"
#include "resource/mo_mesh.h"
#include "sound/sound.h"
#include "ui/cutscene_menu.h"

namespace grv {

namespace {

// Id 10 uses this to make the light vanish during stage 1; stage 2 sets the light back to 1.0. The
// value is tiny but not zero.
constexpr float kHiddenScale = 0.001f;
constexpr float kTurnSpeed = 1.5f;
constexpr float kStagePose = 0.1f;
// These four are slots in npcModels, shared by all the scenes below. Only id 11 reads the trader's
// slot.
constexpr std::int32_t kGrandpa = 0;
constexpr std::int32_t kGrandma = 1;
constexpr std::int32_t kChild = 2;
constexpr std::int32_t kTrader = 3;

// Both ends are excluded, so of two windows that meet at 1.9 neither holds at exactly 1.9, and the
// choice falls to a later frame.
bool between(float t, float from, float to) {
    return from < t && t < to;
}

// Advances the model at once by the seconds given. Callers scale the amount: half of a 0.02 s
// frame moves it on by 0.01 s. A null model is skipped.
void extraSpeed(ruvo::MOModel* model, float seconds) {
    if (model)
        model->update(double(seconds));
}

void setScale(ruvo::MOModel* model, float value) {
    if (model)
        model->scale = {value, value, value};
}

// Posed at the first frame of the animation and left standing there.
void poseAtStart(ruvo::MOModel* model, const char* name) {
    // A model without this animation keeps the pose and the flags it had.
    if (!model || !model->SetAnimation(name))
        return;
    // The order matters: rewind first, then stop, then update by zero seconds so that the pose is
    // refreshed without time passing. The cleared flag also makes the model count as done, which
    // is what lets the light's first part start without a wait in ids 9 and 10.
    restartModelAnimation(model);
    model->playing = 0;
    model->update(0.0);
}

// Tag placement reads the flag: cleared, a stage's tags jump from key frame to key frame.
void clearInterpolation(ruvo::MOModel* stage) {
    if (stage && stage->currentAnimation)
        stage->currentAnimation->interpolate = 0;
}

// A prop that is done eats or idles by one draw: "eat" when the draw passes the test.
template <class EatWhen> void grazeIfDone(ruvo::MOModel* animal, EatWhen eats) {
    // The draw is made only when the animal has finished, so one result holds for a whole
    // animation. With the test r > 5 a draw of 6 eats and a draw of 5 idles; a null animal is
    // skipped.
    if (animal && !animal->playing)
        playAnimationOnce(animal, eats(randomInt(0, 10)) ? "eat" : "idle");
}

// Grandpa, grandma and the avatar at the stage's places for them.
void placeFarmFamily(SceneGameBrief& scene, std::int32_t stage) {
    // The places come from the tags of the stage passed in, so while a stage moves its tags this
    // has to be called again each frame to keep the family on them.
    scene.placeAtStageTag(scene.npcModels[kGrandpa], stage, "tag_npc_grandpa");
    scene.placeAtStageTag(scene.npcModels[kGrandma], stage, "tag_npc_grandma");
    scene.placeAtStageTag(scene.npcModels[kChild], stage, "tag_npc_boy");
}

constexpr Fidget kGrandpaFidget{"idle", "scratch", "talk_2"};
constexpr Fidget kGrandmaFidget{"idle", "glasses", "talk_2"};
constexpr Fidget kChildFidget{"idle", "relief", "talk_2"};
constexpr Fidget kTraderFidget{"idle", "talk_1", "talk_2"};

using Kind = SpeechStep::Kind;

// --- Id 9 -----------------------------------------------------------------------------------

const SpeechStep kSaucerFirst[] = {
    {Kind::Speech, 11, u"$cut_scene_2_text_1", {{{kChild, "talk_3"}}}},
    // A click on the first speech: the window closes and stage 2 starts (the scene does it).
    {Kind::Own},
};

// The second table of the same scene, played after stage 4. The step index is shared with the
// first table, so it must be back at 0 before this one starts.
const SpeechStep kSaucerTalk[] = {
    {Kind::Speech, 1, u"$cut_scene_2_text_2", {{{kGrandpa, "talk_3"}}}},
    {Kind::Speech, 11, u"$cut_scene_2_text_3", {{{kChild, "talk_1"}}}},
    {Kind::Speech, 1, u"$cut_scene_2_text_4", {{{kGrandpa, "talk_1"}, {kChild, "talk_1"}}}},
    {Kind::Speech, 2, u"$cut_scene_2_text_5", {{{kChild, "talk_2"}}}},
    {Kind::Speech, 11, u"$cut_scene_2_text_6", {{{kGrandpa, "talk_2"}, {kChild, "talk_1"}}}},
    {Kind::Closing, 0, nullptr, {{{kChild, "talk_1"}}}, true},
};

// Id 13 uses this table too, as its cast sits in the same three slots.
const SceneGameBrief::SlotFidget kFarmFidgets[] = {
    {kGrandpa, kGrandpaFidget}, {kGrandma, kGrandmaFidget}, {kChild, kChildFidget}};

// --- Id 10 ----------------------------------------------------------------------------------

const SpeechStep kBearTalk[] = {
    {Kind::Speech, 11, u"$cut_scene_2a_text_1", {{{kGrandpa, "talk_3"}}}},
    {Kind::Speech, 1, u"$cut_scene_2a_text_2", {{{kGrandpa, "talk_1"}, {kChild, "talk_1"}}}},
    {Kind::Closing, 0, nullptr, {{{kChild, "talk_2"}}}},
};

// Grandma is left out on purpose of this table: in id 10 her grief animations are chosen by a
// counter, and a fidget would compete with them.
const SceneGameBrief::SlotFidget kBearFidgets[] = {{kGrandpa, kGrandpaFidget},
                                                   {kChild, kChildFidget}};

// --- Id 11 ----------------------------------------------------------------------------------

const SpeechStep kTraderTalk[] = {
    {Kind::Speech, 8, u"$cut_scene_3_text_1", {{{kTrader, "talk_1"}}}},
    {Kind::Speech, 1, u"$cut_scene_3_text_2", {{{kGrandpa, "talk_1"}}}},
    {Kind::Speech, 8, u"$cut_scene_3_text_3", {{{kTrader, "talk_2"}}}},
    {Kind::Speech, 1, u"$cut_scene_3_text_4", {{{kGrandpa, "talk_1"}}}},
    {Kind::Speech, 8, u"$cut_scene_3_text_5", {{{kTrader, "talk_3"}}}},
    {Kind::Speech, 11, u"$cut_scene_3_text_6", {{{kChild, "talk_2"}}}},
    {Kind::Speech, 8, u"$cut_scene_3_text_7", {{{kTrader, "talk_2"}}}},
    {Kind::Closing, 0, nullptr, {{{kChild, "talk_2"}}}},
};

const SceneGameBrief::SlotFidget kTraderFidgets[] = {{kGrandpa, kGrandpaFidget},
                                                     {kGrandma, kGrandmaFidget},
                                                     {kChild, kChildFidget},
                                                     {kTrader, kTraderFidget}};

// --- Id 13 ----------------------------------------------------------------------------------

const SpeechStep kTubeTalk[] = {
    {Kind::Speech, 11, u"$cut_scene_4_5_text_1", {{{kChild, "talk_1"}}}},
    {Kind::Speech, 2, u"$cut_scene_4_5_text_2", {{{kGrandma, "talk_1"}}}},
    {Kind::Speech, 11, u"$cut_scene_4_5_text_3", {{{kChild, "talk_1"}}}},
    {Kind::Speech, 1, u"$cut_scene_4_5_text_4", {{{kGrandpa, "talk_1"}}}},
    {Kind::Speech, 2, u"$cut_scene_4_5_text_5", {{{kGrandma, "talk_1"}}}},
    {Kind::Closing, 0, nullptr, {{{kGrandma, "idle"}}}, true},
};

} // namespace

// Id 9, "cut_scene_2": the family meets in the field (stage 1), the saucer comes down over it
// (stage 2), its beam takes the cow (stage 3) and it flies off (stage 4); then they talk.
void SceneGameBrief::playCutscene9() {
    ruvo::MOModel* const grandpa = npcModels[kGrandpa];
    ruvo::MOModel* const grandma = npcModels[kGrandma];
    ruvo::MOModel* const child = npcModels[kChild];
    ruvo::MOModel* const cow = propModels[0].get();
    ruvo::MOModel* const ufo = propModels[2].get();
    ruvo::MOModel* const light = ufoLightModel.get();
    ruvo::MOModel* const glow = ufoGlowModel.get();
    const float frameSeconds = getFrameSeconds();

    // One-time setup: moving to phase 1 keeps it from running again. The light is left posed and
    // not playing, so the beam sequence in phase 4 can start it on its first frame.
    if (cutscenePhase == 0) {
        cutscenePhase = 1;
        setDialogActive(true);
        poseAtStart(light, "light_in");
        playAnimationOnce(glow, "steal_cycle");
    }

    if (carModel)
        carModel->playing = 0;
    stepFootprintsOf({child, grandma, grandpa});
    // The glow's first cycle is played once by the setup; when it ends, this turns it into a loop
    // that needs no further restart.
    if (glow && !glow->playing)
        playAnimationLooped(glow, "steal_cycle");
    // The cow finishes the animation it is in before it changes, so fear begins only after the
    // current eating or idling ends. Phase 3 is left within the same call that enters it, so it is
    // phase 4 that shows the fear here.
    if (cow && !cow->playing) {
        if (cutscenePhase == 3 || cutscenePhase == 4)
            playAnimationOnce(cow, "fear");
        else
            grazeIfDone(cow, [](std::int32_t r) { return r > 5; });
    }
    // Runs in every phase. During phase 2 the flight part adds the same amount again, so with 0.02
    // s frames these two calls together advance the saucer by 0.04 s.
    extraSpeed(ufo, frameSeconds);

    // The talk goes first because a click there sets phase 2, and the flight part then places
    // everything on stage 2 in the same frame. The flight part in turn can reach phase 5, which
    // the last block picks up at once.
    if (cutscenePhase == 1)
        playCutscene9Talk();
    if (cutscenePhase >= 2 && cutscenePhase <= 5)
        playCutscene9Flight();

    // Phase 5 covers both the flight away and the talk after it; whether stage 4 is still playing
    // decides between them. The flight part keeps setting the camera and the places in both
    // halves.
    if (cutscenePhase == 5) {
        if (isStagePlaying(4)) {
            playSound("sfx_alien_plate_fly", 1.0f);
            if (between(stageTime(4), 1.5f, 2.5f))
                playSound("sfx_plate_slow", 1.5f);
            for (ruvo::MOModel* character : {grandpa, grandma, child}) {
                playAnimationOnce(character, "idle");
                // Gives each of the three an additional half frame of animation while the saucer
                // leaves.
                extraSpeed(character, frameSeconds * 0.5f);
            }
        } else {
            stepSpeeches(kSaucerTalk);
            fidgetAll(kFarmFidgets);
        }
    }
}

// Id 9's stage-1 part: the family at its places, the first speech after the stage, and a
// click on it closing the window and starting stage 2.
void SceneGameBrief::playCutscene9Talk() {
    ruvo::MOModel* const grandpa = npcModels[kGrandpa];
    ruvo::MOModel* const grandma = npcModels[kGrandma];
    ruvo::MOModel* const child = npcModels[kChild];
    placeFarmFamily(*this, 1);
    placeAtStageTag(carModel, 1, "tag_car_2");
    // The saucer, its light and its glow are separate models, so all three are set on the same tag
    // to stay together.
    for (ruvo::MOModel* part : {propModels[2].get(), ufoLightModel.get(), ufoGlowModel.get()}) {
        placeAtStageTag(part, 1, "tag_ufo");
        setScale(part, 1.0f);
    }
    setCameraFromTags(stageTag(1, "tag_cam_2"), stageTag(1, "tag_cam_target_2"));
    // Returning here while the stage plays keeps the speech and the fidgets from starting during
    // the run.
    if (isStagePlaying(1)) {
        playAnimationOnce(grandpa, "idle");
        playAnimationOnce(grandma, "idle");
        playAnimationOnce(child, "run");
        playSound("sfx_run_earth", 0.3f);
        return;
    }
    playAnimationOnce(grandpa, "idle");
    playFidget(grandma, kGrandmaFidget);
    playFidget(child, kChildFidget);
    // Placed after the fidget, which may just have started something, and before the speeches, so
    // that the first speech finds the child marked as done.
    if (cutsceneStep == 0 && child)
        child->playing = 0;
    // The table has two entries, so a result above 0 means the step has moved past the speech to
    // the scene's own entry. Only then is the window closed and stage 2 started.
    const std::int32_t step = stepSpeeches(kSaucerFirst);
    if (step > 0) {
        if (menu)
            menu->showCutsceneDialog(false);
        cutscenePhase = 2;
        // Without this reset the later talk, which uses the same index, would not begin at its
        // first entry.
        cutsceneStep = 0;
        restartStage(2, kStagePose);
        // Cleared here so that grandma's grief can start once during stage 2.
        griefCounters().b = 0;
    } else if (step < 0) {
        playAnimationOnceIfIdle(child, "idle");
    }
}

// Id 9's stages 2 to 4: the saucer's descent, the beam taking the cow, the flight away.
void SceneGameBrief::playCutscene9Flight() {
    ruvo::MOModel* const grandpa = npcModels[kGrandpa];
    ruvo::MOModel* const grandma = npcModels[kGrandma];
    ruvo::MOModel* const child = npcModels[kChild];
    ruvo::MOModel* const ufo = propModels[2].get();
    ruvo::MOModel* const light = ufoLightModel.get();
    ruvo::MOModel* const glow = ufoGlowModel.get();
    const float frameSeconds = getFrameSeconds();
    // A reference to state that lasts between frames, with two uses: in phase 2 it marks that
    // grandma's grief has started, in phase 4 it counts the parts of the beam. It is zeroed
    // between the two.
    std::int32_t& counterB = griefCounters().b;
    auto placeSaucer = [&](std::int32_t stage) {
        for (ruvo::MOModel* part : {ufo, light, glow})
            placeAtStageTag(part, stage, "tag_ufo");
    };
    auto camera = [&](std::int32_t stage) {
        setCameraFromTags(stageTag(stage, "tag_cam_2"), stageTag(stage, "tag_cam_target_2"));
    };

    // The phases are separate tests rather than a switch, so a phase that ends lets the next one
    // run in the same call. From the end of stage 2 the code passes through phase 3 into phase 4
    // without an idle frame between.
    if (cutscenePhase == 2) {
        placeFarmFamily(*this, 2);
        placeAtStageTag(carModel, 2, "tag_car_2");
        placeSaucer(2);
        camera(2);
        setScale(glow, 1.0f);
        const float t2 = stageTime(2);
        // The first 8 seconds are the walk, with the characters stopping at different times. At
        // 3.0 grandpa still walks, while grandma and the child, who stop at 2.5, already idle.
        if (t2 < 8.0f) {
            if (t2 < 4.0f) {
                playAnimationOnce(grandpa, "walk");
                playSound("sfx_walk_earth", 0.3f);
            } else {
                playAnimationOnceIfIdle(grandpa, "idle");
            }
            if (t2 < 2.5f) {
                playAnimationOnce(grandma, "walk");
                playSound("sfx_run_earth", 0.3f);
                playAnimationOnce(child, "walk");
            } else {
                playAnimationOnceIfIdle(grandma, "idle");
                playAnimationOnceIfIdle(child, "idle");
            }
            playSound("sfx_alien_plate_fly", 1.5f);
            for (ruvo::MOModel* character : {grandpa, grandma, child})
                extraSpeed(character, frameSeconds * 0.5f);
        } else {
            playAnimationOnceIfIdle(grandpa, "idle");
            // Waits for grandma's current animation to end, then starts her grief once; the
            // counter at 1 keeps it from starting again on later frames.
            if (grandma && !grandma->playing && counterB == 0) {
                playAnimationOnce(grandma, "grief_start");
                counterB = 1;
            }
        }
        extraSpeed(ufo, frameSeconds);
        if (!isStagePlaying(2)) {
            cutscenePhase = 3;
            cutsceneStep = 0;
            counterB = 0;
        }
    }

    // A bridge that runs once: it sets the family's reactions, clears the counter for the beam and
    // starts stage 3 before moving on to phase 4.
    if (cutscenePhase == 3) {
        playSound("sfx_plate_stall", 0.6f);
        playAnimationOnceIfIdle(grandma, "grief_circle");
        if (grandpa && !grandpa->playing)
            playAnimationOnce(grandpa, randomInt(1, 10) > 5 ? "idle" : "talk_1");
        playAnimationOnceIfIdle(child, "idle");
        counterB = 0;
        cutscenePhase = 4;
        restartStage(3, kStagePose);
    }

    if (cutscenePhase == 4) {
        playSound("sfx_plate_stall", 0.6f);
        // Each part of the beam starts only when the one before it has ended. The counter picks
        // it: 0 brings the light in, 1 is the steal cycle, and from 2 on the light goes out.
        if (light && !light->playing) {
            if (counterB == 0) {
                playAnimationOnce(light, "light_in");
                playSound("sfx_plate_light", 0.5f);
            } else if (counterB == 1) {
                playAnimationOnce(light, "steal_cycle");
                playSound("sfx_animal_steal", 3.0f);
            } else {
                playAnimationOnce(light, "light_out");
                playSound("sfx_plate_light", 0.5f);
            }
            ++counterB;
        }
        // Asked before the idle below, so that grandma goes on grieving while the counter is under
        // 4. Once it reaches 4 this line is passed over and the idle takes her.
        if (counterB < 4)
            playAnimationOnceIfIdle(grandma, "grief_circle");
        camera(3);
        for (ruvo::MOModel* character : {grandpa, grandma, child})
            playAnimationOnceIfIdle(character, "idle");
        placeSaucer(3);
        placeAtStageTagScaled(propModels[0].get(), 3, "tag_cow");
        if (stageTime(3) < 1.5f)
            playSound("sfx_cow_2", 1.0f);
        // Stage 4 is started before the phase changes, so the block below can place the saucer and
        // the family on it in this same call.
        if (!isStagePlaying(3)) {
            restartStage(4, kStagePose);
            counterB = 0;
            cutscenePhase = 5;
        }
    }

    // Also runs after stage 4 has ended, so during the talk the camera, the saucer and the family
    // hold to that stage's tags.
    if (cutscenePhase == 5) {
        camera(4);
        placeSaucer(4);
        placeFarmFamily(*this, 4);
    }
}

// Id 10, "cut_scene_2_5": the bear comes to the pig (stage 1), the saucer's beam drops it
// (stage 2) and it runs off (stage 3); then the old couple's talk.
void SceneGameBrief::playCutscene10() {
    ruvo::MOModel* const grandpa = npcModels[kGrandpa];
    ruvo::MOModel* const grandma = npcModels[kGrandma];
    ruvo::MOModel* const child = npcModels[kChild];
    // The prop slots differ from id 9: here 0 is the bear, 1 the saucer and 2 the pig, so slot
    // numbers can't be carried over between scenes.
    ruvo::MOModel* const bear = propModels[0].get();
    ruvo::MOModel* const ufo = propModels[1].get();
    ruvo::MOModel* const pig = propModels[2].get();
    ruvo::MOModel* const light = ufoLightModel.get();
    ruvo::MOModel* const glow = ufoGlowModel.get();
    const float frameSeconds = getFrameSeconds();
    // Lasts between frames and tracks grandma's grief after stage 3: 0 before it starts, 1 from
    // then on.
    std::int32_t& counterC = griefCounters().c;
    auto camera = [&](std::int32_t stage) {
        setCameraFromTags(stageTag(stage, "tag_cam_2_5"), stageTag(stage, "tag_cam_target_2_5"));
    };
    // Copies the saucer's transform as it is now, so it must be called after the saucer has been
    // placed for the frame, or the glow would trail behind.
    auto glowUnderSaucer = [&] {
        if (glow && ufo)
            glow->transform = ufo->transform;
    };
    // The family turns to the bear and, once grandpa is done, all three idle.
    auto watchBear = [&] {
        // Reads the bear's place at the time of the call, so the bear has to be on its tag first.
        // The turn is gradual, not immediate, and is therefore asked for again every frame.
        if (bear) {
            const ruvo::Vector3f at = matrixTranslation(bear->transform);
            for (ruvo::MOModel* character : {grandpa, grandma, child})
                turnModelTowards(character, at, kTurnTenth, false, kTurnSpeed);
        }
        if (grandpa && !grandpa->playing)
            for (ruvo::MOModel* character : {grandpa, grandma, child})
                playAnimationOnce(character, "idle");
    };

    if (cutscenePhase == 0)
        setDialogActive(true);
    // Since the glow then loops, this serves as setup on the first frame. It also leaves the light
    // posed and not playing, ready for the beam in stage 2.
    if (glow && !glow->playing) {
        playAnimationLooped(glow, "steal_cycle");
        poseAtStart(light, "light_in");
    }
    if (carModel)
        carModel->playing = 0;
    stepFootprintsOf({child, grandma, grandpa});
    // Draws only when the pig is done: 6 or less makes it eat, 7 or more makes it idle.
    if (pig && !pig->playing)
        playAnimationOnce(pig, randomInt(1, 10) <= 6 ? "eat" : "idle");
    extraSpeed(ufo, frameSeconds);

    // Phase 0 lasts for the whole of stage 1. As in id 9, each phase that ends falls into the next
    // test in the same frame.
    if (cutscenePhase == 0) {
        if (isStagePlaying(1)) {
            const float t1 = stageTime(1);
            if (between(t1, 1.0f, 2.0f))
                playSound("sfx_plate_slow", 1.0f);
            camera(1);
            placeFarmFamily(*this, 1);
            placeAtStageTag(ufo, 1, "tag_ufo");
            placeAtStageTagScaled(bear, 1, "tag_bear");
            // The beam isn't wanted yet, and it isn't placed on the saucer in this stage either;
            // stage 2 does both, placing it and restoring its size.
            setScale(light, kHiddenScale);
            glowUnderSaucer();
            for (ruvo::MOModel* character : {grandpa, grandma, child})
                playAnimationOnce(character, "idle");
            playSound("sfx_alien_plate_fly", 1.0f);
        } else {
            cutscenePhase = 1;
            restartStage(2, 0.0f);
            playAnimationOnce(bear, "appearance");
        }
    }

    if (cutscenePhase == 1) {
        if (isStagePlaying(2)) {
            const float t2 = stageTime(2);
            camera(2);
            placeFarmFamily(*this, 2);
            placeAtStageTag(ufo, 2, "tag_ufo");
            placeAtStageTagScaled(bear, 2, "tag_bear");
            glowUnderSaucer();
            placeAtStageTag(light, 2, "tag_ufo");
            setScale(light, 1.0f);
            playSound("sfx_plate_stall", 1.0f);
            // A very small addition to the bear's animation: with a 0.03 s frame it adds 0.001 s.
            extraSpeed(bear, frameSeconds / 30.0f);
            // The beam plays each of its parts once, never looping.
            if (light && !light->playing) {
                // Unlike id 9, the stage time picks the part, and only once the light is done. At
                // 1.4 a finished light starts the steal cycle, at 2.2 it goes out, and from 2.5 on
                // nothing new is started.
                if (between(t2, 1.0f, 1.9f)) {
                    playSound("sfx_animal_steal", 1.0f);
                    playSound("sfx_plate_desant", 1.0f);
                    playAnimationOnce(light, "steal_cycle");
                } else if (between(t2, 1.9f, 2.5f)) {
                    playSound("sfx_bear_fall", 1.0f);
                    playSound("sfx_plate_light", 1.0f);
                    playAnimationOnce(light, "light_out");
                } else if (t2 < 1.0f) {
                    playSound("sfx_plate_light", 1.0f);
                    playAnimationOnce(light, "light_in");
                }
            }
            watchBear();
        } else {
            cutscenePhase = 2;
            restartStage(3, kStagePose);
            // The family is placed on stage 3 only here; the stage's later frames don't place it
            // again but only turn it after the bear.
            placeFarmFamily(*this, 3);
            playSound("sfx_run_earth", 0.3f);
            // Must be 0 before phase 3, which reads it to begin grandma's grief from the start.
            counterC = 0;
            playAnimationOnce(bear, "run");
        }
    }

    if (cutscenePhase == 2) {
        if (isStagePlaying(3)) {
            const float t3 = stageTime(3);
            playSound("sfx_alien_plate_fly", 1.0f);
            if (t3 < 3.0f)
                playSound("sfx_plate_slow", 1.0f);
            camera(3);
            placeAtStageTag(ufo, 3, "tag_ufo");
            placeAtStageTag(light, 3, "tag_ufo");
            glowUnderSaucer();
            placeAtStageTagScaled(bear, 3, "tag_bear");
            // Entered each time the bear's run has ended, so it both renews the run and gives one
            // chance to growl. The growl needs a quiet sound, a draw of 5 or less and a time
            // before 2.0.
            if (t3 > 0.0f && bear && !bear->playing) {
                ruvo::Sound* growl = sounds.getSound("sfx_bear_1");
                if (growl && !growl->isPlaying() && randomInt(1, 10) <= 5 && t3 < 2.0f)
                    growl->play();
                playAnimationOnce(bear, "run");
                playSound("sfx_run_earth", 0.3f);
            }
            // The bear is stepped separately with index 3, as the call above covers just the three
            // characters.
            if (bear)
                stepFootprints(*bear, npcTrailTexture, 3);
            watchBear();
        } else {
            cutscenePhase = 3;
        }
    }

    if (cutscenePhase == 3) {
        stepSpeeches(kBearTalk);
        // The start is played once; after that the counter stays at 1 and the circle is renewed
        // each time it ends, for as long as the talk lasts.
        if (grandma && !grandma->playing) {
            if (counterC == 0) {
                playAnimationOnce(grandma, "grief_start");
                counterC = 1;
            } else if (counterC == 1) {
                playAnimationOnce(grandma, "grief_circle");
            }
        }
        fidgetAll(kBearFidgets);
    }
}

// Id 11, "cut_scene_3": the trader walks up to the family by the animals and they talk.
void SceneGameBrief::playCutscene11() {
    ruvo::MOModel* const grandpa = npcModels[kGrandpa];
    ruvo::MOModel* const grandma = npcModels[kGrandma];
    ruvo::MOModel* const child = npcModels[kChild];
    ruvo::MOModel* const trader = npcModels[kTrader];
    ruvo::MOModel* const stage = stageModels[0];
    const float frameSeconds = getFrameSeconds();

    // Stage 1 is started from its beginning after the interpolation flag is cleared. Phase 1 then
    // holds for the rest of the scene, the walk and the talk alike.
    if (cutscenePhase == 0) {
        setDialogActive(true);
        clearInterpolation(stage);
        cutscenePhase = 1;
        restartStage(1, 0.0f);
    }
    if (carModel)
        carModel->playing = 0;
    stepFootprintsOf({trader});
    for (auto& animal : propModels)
        grazeIfDone(animal.get(), [](std::int32_t r) { return r <= 3; });
    grazeIfDone(propModels[0].get(), [](std::int32_t r) { return r > 5; });

    if (cutscenePhase != 1)
        return;
    // Moves the stage model itself on by a seventh of the frame before its time is read below: a
    // 0.035 s frame adds 0.005 s.
    extraSpeed(stage, frameSeconds / 7.0f);
    if (isStagePlaying(1)) {
        const float t1 = stageTime(1);
        setCameraFromTags(stageTag(1, "tag_cam_3"), stageTag(1, "tag_cam_target_3"));
        placeFarmFamily(*this, 1);
        placeAtStageTag(trader, 1, "tag_npc_trader");
        placeAtStageTag(propModels[0].get(), 1, "tag_cow");
        // The trader's "walk" until 4.4 gives way to the idle outside the walk window, so
        // each character is given its one animation of the frame.
        if (between(t1, 3.3f, 6.9f)) {
            // All four move only between 3.3 and 6.9: at 5.0 they walk or run, at 3.0 and 7.0 they
            // idle.
            playAnimationOnce(grandpa, "walk");
            playAnimationOnce(grandma, "walk");
            playAnimationOnce(child, "run");
            playAnimationOnce(trader, "walk");
            playSound("sfx_run_earth", 0.15f);
        } else {
            for (ruvo::MOModel* character : {grandpa, grandma, child, trader})
                playAnimationOnce(character, "idle");
        }
        // Only grandma gets the additional half frame, both inside and outside the walk window.
        extraSpeed(grandma, frameSeconds * 0.5f);
        playSound("sfx_walk_earth", 0.5f);
        return;
    }
    // After the stage nobody is placed on tags any more, and grandma alone keeps turning to the
    // trader. The check is needed because his transform is read directly.
    if (trader)
        turnModelTowards(grandma, matrixTranslation(trader->transform), kTurnAlways, false,
                         kTurnSpeed);
    stepSpeeches(kTraderTalk);
    fidgetAll(kTraderFidgets);
}

// Id 13, "cut_scene_4_5": the child walks up to the old couple by the smoking tube and they
// talk.
void SceneGameBrief::playCutscene13() {
    ruvo::MOModel* const grandpa = npcModels[kGrandpa];
    ruvo::MOModel* const grandma = npcModels[kGrandma];
    ruvo::MOModel* const child = npcModels[kChild];
    ruvo::MOModel* const cow = propModels[0].get();

    // Runs once. The interpolation flag is cleared before the first placement below, since placing
    // on a tag reads it.
    if (cutscenePhase == 0) {
        setDialogActive(true);
        cutscenePhase = 1;
        clearInterpolation(stageModels[0]);
    }
    grazeIfDone(cow, [](std::int32_t r) { return r > 5; });
    stepFootprintsOf({child});

    if (isStagePlaying(1)) {
        setCameraFromTags(stageTag(1, "tag_cam_4_5"), stageTag(1, "tag_cam_target_4_5"));
        // Full size is set again on every frame of the stage, so a scale left on these models from
        // before can't show.
        for (ruvo::MOModel* character : {grandpa, grandma, child})
            setScale(character, 1.0f);
        placeFarmFamily(*this, 1);
        placeAtStageTag(carModel, 1, "tag_car_2");
        placeAtStageTag(cow, 1, "tag_cow");
        // Comes before the idle requests on purpose: a draw of 2 starts the glasses and the idle
        // below then leaves her alone, while another draw lets her idle. Nothing is drawn while
        // she is still playing.
        if (grandma && !grandma->playing && randomInt(1, 3) == 2)
            playAnimationOnce(grandma, "glasses");
        playAnimationOnceIfIdle(grandpa, "idle");
        playAnimationOnceIfIdle(grandma, "idle");
        // The child walks with its step sound until 7.5 and idles from exactly 7.5 to the end of
        // the stage.
        if (stageTime(1) < 7.5f) {
            playAnimationOnce(child, "walk");
            playSound("sfx_walk_earth", 0.3f);
        } else {
            playAnimationOnce(child, "idle");
        }
        return;
    }
    // Reached only once the stage has ended. The characters are no longer placed, so they talk and
    // fidget where the last stage frame left them.
    stepSpeeches(kTubeTalk);
    fidgetAll(kFarmFidgets);
}

} // namespace grv
