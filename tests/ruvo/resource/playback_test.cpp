// Model playback with animations made in memory: skeletal and per-vertex stepping (once,
// looping, reverse, the loop seam, the end of a non-looping play), blending, restarts, frame
// limits, the hold flag, broken animations, tags on joints and in per-vertex frames, tag
// matrices, look-ups and sizes.
#include "core/logger.h"
#include "resource/mo_mesh.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using ruvo::MOJoint;
using ruvo::MOModel;
using ruvo::MOPervertexAnimation;
using ruvo::MOSkeletalAnimation;
using ruvo::MOSkeleton;
using ruvo::MOTag;
using ruvo::Quaternionf;
using ruvo::Vector3f;

// F frames at R frames a second; joint j of stored frame f sits at x = f, y = j.
std::unique_ptr<MOSkeletalAnimation> skeletal(const std::string& name, int frames, int rate,
                                              int joints = 1, int stored = -1) {
    auto animation = std::make_unique<MOSkeletalAnimation>();
    animation->animationName = name;
    animation->frameCount = frames;
    animation->frameRate = rate;
    // One frame lasts 1 / rate seconds, so ten frames at rate 10 give a total time of 1.0, one
    // frame time more than the 0.9 at which the last frame starts.
    animation->frameTime = 1.0f / float(rate);
    animation->totalTime = float(frames) * animation->frameTime;
    // A negative stored count means one skeleton per declared frame. A smaller count leaves
    // frameCount larger than the frames vector, which is how the tests get an animation that
    // promises more than it holds.
    for (int f = 0; f < (stored < 0 ? frames : stored); ++f) {
        auto* skeleton = new MOSkeleton();
        skeleton->reset(joints);
        // Joint j hangs on joint j - 1, so the joints form a chain and joint 0 gets parent -1.
        for (int j = 0; j < joints; ++j)
            skeleton->addJoint(MOJoint{j - 1, Vector3f{float(f), float(j), 0}, Quaternionf{}});
        animation->frames.push_back(skeleton);
    }
    return animation;
}

std::unique_ptr<MOModel> skeletonModel(int joints) {
    auto model = std::make_unique<MOModel>();
    auto* bind = new MOSkeleton();
    bind->reset(joints);
    // The bind pose keeps x at 0 while stored frame f has x = f, so the x of a joint tells which
    // frames a pose was made from.
    for (int j = 0; j < joints; ++j)
        bind->addJoint(MOJoint{j - 1, Vector3f{0, float(j), 0}, Quaternionf{}});
    model->setBindSkeleton(bind);
    // The pose is a separate copy, so stepping an animation can change it without changing the
    // bind skeleton.
    model->poseSkeleton = bind->copy();
    return model;
}

float poseX(const MOModel& model, int joint = 0) {
    return model.getPoseSkeleton()->joints[std::size_t(joint)].position.x;
}

TEST(Playback, ANotANumberStepAdvancesByAThousandthOfASecond) {
    std::unique_ptr<MOModel> model = skeletonModel(1);
    auto walk = skeletal("walk", 10, 10);
    // The model is handed a raw pointer and the unique_ptr stays the owner, so the animation has
    // to outlive the updates that step it.
    ASSERT_TRUE(model->AddAnimation(walk.get()));
    model->playAnimation("walk");
    // Looping is set after playAnimation because that call clears it; set earlier, it would be
    // lost and the play would stop at its end.
    model->looping = 1;
    model->update(std::nan(""));
    // The long literal is the float 0.001f written out as a double. A NaN step must be replaced
    // before it is added, since a NaN time would stay NaN through later additions.
    EXPECT_EQ(model->time, float(0.0010000000474974513));
}

TEST(Playback, APlayOnceHoldsItsLastFrame) {
    std::unique_ptr<MOModel> model = skeletonModel(1);
    auto walk = skeletal("walk", 10, 10);
    model->AddAnimation(walk.get());
    model->playAnimation("walk");
    EXPECT_EQ(model->playing, 1);
    model->update(0.5);
    EXPECT_EQ(model->playing, 1);
    EXPECT_NEAR(poseX(*model), 5.0f, 1e-3f);
    // 0.95 s is frame position 9.5, whose second frame would be 10, beyond the last one. A play
    // that does not loop therefore ends here, with both frames set to 9 and the time put back to
    // the start of frame 9, 0.9.
    model->update(0.45); // 0.95 in all
    EXPECT_EQ(model->playing, 0);
    EXPECT_EQ(model->frameA, 9);
    EXPECT_EQ(model->frameB, 9);
    EXPECT_FLOAT_EQ(model->time, 0.9f);
    EXPECT_NEAR(poseX(*model), 5.0f, 1e-3f); // the pose is not recomputed at the end
    // Once playing is 0, a further step must leave the time where the end put it.
    model->update(0.1);
    EXPECT_FLOAT_EQ(model->time, 0.9f);
}

TEST(Playback, ALoopWrapsItsTime) {
    std::unique_ptr<MOModel> model = skeletonModel(1);
    auto walk = skeletal("walk", 10, 10);
    model->AddAnimation(walk.get());
    model->playAnimation("walk");
    model->looping = 1;
    // 1.05 s is 0.05 past the total of 1.0, so the time wraps to 0.05. That is frame position 0.5,
    // half way from x = 0 to x = 1.
    model->update(1.05);
    EXPECT_NEAR(model->time, 0.05f, 1e-5f);
    EXPECT_EQ(model->frameA, 0);
    EXPECT_EQ(model->frameB, 1);
    EXPECT_NEAR(poseX(*model), 0.5f, 1e-3f);
    // A huge step wraps at once and lands inside the animation.
    model->update(1e9);
    EXPECT_GE(model->time, 0.0f);
    EXPECT_LE(model->time, 1.0f);
    // An infinite one, either way, starts the loop again and the time goes on from there.
    for (int reverse : {0, 1}) {
        SCOPED_TRACE(reverse);
        model->reverse = reverse;
        model->update(INFINITY);
        EXPECT_EQ(model->time, 0.0f);
        model->update(0.25);
        EXPECT_NEAR(model->time, reverse ? 0.75f : 0.25f, 1e-5f);
    }
}

// A stored ".mobsa" keeps its times whatever its rate: rate times time far beyond any integer
// still gives frames of the animation, forwards, backwards and at a backward restart.
TEST(Playback, ARateFarFromTheStoredTimesStaysInsideTheFrames) {
    std::unique_ptr<MOModel> model = skeletonModel(1);
    auto walk = skeletal("walk", 10, 10);
    // The product of rate and time is already 1e9 at 0.5 s and 7e9 at 3.5 s, beyond the 2147483647
    // a 32-bit int can hold. Converting it to an integer before limiting it would be undefined, so
    // the limit has to come first.
    walk->frameRate = 2000000000;
    walk->frameTime = 1.0f;
    walk->totalTime = 10.0f;
    model->AddAnimation(walk.get());
    for (int reverse : {0, 1}) {
        SCOPED_TRACE(reverse);
        model->SetAnimation("walk");
        model->reverse = reverse;
        model->looping = 1;
        model->playing = 1;
        restartModelAnimation(model.get());
        // Frame A is left out here because a backward restart may set it to the frame count
        // itself, one past the last frame; after an update both frames must lie in 0 to 9.
        EXPECT_GE(model->frameB, 0);
        // The steps add up to 7.75 s, less than the total of 10, so the products grow without the
        // loop wrapping the time.
        for (double step : {0.5, 3.0, 4.25}) {
            model->update(step);
            EXPECT_GE(model->frameA, 0);
            EXPECT_LT(model->frameA, 10);
            EXPECT_GE(model->frameB, 0);
            EXPECT_LT(model->frameB, 10);
        }
    }
}

TEST(Playback, ReversePlaysFromTheEndAndStopsAtFrameZero) {
    std::unique_ptr<MOModel> model = skeletonModel(1);
    auto walk = skeletal("walk", 10, 10);
    model->AddAnimation(walk.get());
    model->SetAnimation("walk");
    // The direction has to be set before the restart, because the restart reads it to choose
    // between time 0 and the total time.
    model->reverse = 1;
    restartModelAnimation(model.get());
    model->playing = 1;
    EXPECT_FLOAT_EQ(model->time, 1.0f);
    // Time 1.0 at rate 10 is frame position 10. Frame A thus starts one past the stored frames 0
    // to 9, and frame B, one lower, is the first that can be read.
    EXPECT_EQ(model->frameA, 10);
    EXPECT_EQ(model->frameB, 9);
    // 1.0 - 0.75 leaves 0.25, frame position 2.5. Backwards, frame A is the whole part, 2, and
    // frame B the one before it.
    model->update(0.75);
    EXPECT_NEAR(model->time, 0.25f, 1e-5f);
    EXPECT_EQ(model->frameA, 2);
    EXPECT_EQ(model->frameB, 1);
    EXPECT_NEAR(poseX(*model), 1.5f, 1e-3f); // x about 0.5 from frame 2 towards frame 1
    // The step would take the time to -0.25. Without looping it is held at 0 and the play stops on
    // frame 0.
    model->update(0.5);
    EXPECT_EQ(model->time, 0.0f);
    EXPECT_EQ(model->frameA, 0);
    EXPECT_EQ(model->playing, 0);
}

TEST(Playback, PlayRestartsWhatIsPlayingAndSetAnimationDoesNot) {
    std::unique_ptr<MOModel> model = skeletonModel(1);
    auto walk = skeletal("walk", 10, 10);
    model->AddAnimation(walk.get());
    model->playAnimation("walk");
    model->looping = 1;
    model->update(0.5);
    // While the animation plays, choosing it again succeeds but changes nothing, so a caller may
    // repeat the call without making the motion jump back.
    EXPECT_TRUE(model->SetAnimation("walk"));
    EXPECT_FLOAT_EQ(model->time, 0.5f);
    model->playAnimation("walk");
    EXPECT_EQ(model->time, 0.0f);
    EXPECT_EQ(model->looping, 0);
    // Not playing: SetAnimation of the same one restarts it.
    model->update(0.3);
    // With playing cleared, the same call takes the other path and puts the time from 0.3 back to
    // 0.
    model->playing = 0;
    EXPECT_TRUE(model->SetAnimation("walk"));
    EXPECT_EQ(model->time, 0.0f);
}

TEST(Playback, ASwitchBlendsForAQuarterOfASecond) {
    std::unique_ptr<MOModel> model = skeletonModel(1);
    auto walk = skeletal("walk", 10, 10);
    auto run = skeletal("run", 4, 10);
    // The shift by 100 sets run's frames apart from walk's, so a blended x shows how much of
    // either went into it.
    for (auto& frame : run->frames)
        frame->joints[0].position.x += 100.0f;
    model->AddAnimation(walk.get());
    model->AddAnimation(run.get());
    model->playAnimation("walk");
    model->looping = 1;
    // The pose shown at 0.35 s is x = 3.5, but the blend starts from the whole frame 3 kept in
    // lastFrame, which is why the expected values start from 3.
    model->update(0.35); // last frame 3
    ASSERT_TRUE(model->SetAnimation("run"));
    EXPECT_EQ(model->previousAnimation, walk.get());
    // A step of 0.1 s is 0.1 / 0.25 = 0.4 of the blend, giving 3 + 97 * 0.4 = 41.8 and then 80.6.
    // The third step would reach 1.2 and is cut to 1, which is frame 0 of run at 100.
    const float expected[3] = {3 + 97 * 0.4f, 3 + 97 * 0.8f, 100};
    for (int i = 0; i < 3; ++i) {
        model->update(0.1);
        EXPECT_NEAR(poseX(*model), expected[i], 1e-3f) << i;
        EXPECT_EQ(model->time, 0.0f); // time does not move while blending
    }
    // The end of the blend drops the previous animation. The 0.05 s left over from the third step
    // is not added to the time, so the next step starts from 0.
    EXPECT_EQ(model->previousAnimation, nullptr);
    EXPECT_EQ(model->blend, 1.0f);
    model->update(0.05);
    EXPECT_NEAR(model->time, 0.05f, 1e-6f);
}

TEST(Playback, ASwitchDuringABlendBlendsFromTheLastFrameThePreviousAnimationHas) {
    std::unique_ptr<MOModel> model = skeletonModel(1);
    auto walk = skeletal("walk", 10, 10);
    auto turn = skeletal("turn", 4, 10);
    auto run = skeletal("run", 4, 10);
    for (auto& frame : turn->frames)
        frame->joints[0].position.x += 100.0f;
    for (auto& frame : run->frames)
        frame->joints[0].position.x += 200.0f;
    for (auto* a : {walk.get(), turn.get(), run.get()})
        model->AddAnimation(a);
    model->playAnimation("walk");
    model->looping = 1;
    model->update(0.85); // last frame 8
    ASSERT_TRUE(model->SetAnimation("turn"));
    // A blending step does not advance the time of turn, so lastFrame still holds walk's 8 when
    // the next switch comes.
    model->update(0.1);
    EXPECT_NEAR(poseX(*model), 8 + 92 * 0.4f, 1e-3f); // walk's frame 8 towards turn's 0
    // Before that blend ends, on to "run": "turn" has no frame 8, so its last one, 3, is the
    // source.
    ASSERT_TRUE(model->SetAnimation("run"));
    EXPECT_EQ(model->previousAnimation, turn.get());
    model->update(0.1);
    // The frame is cut to the last one turn has, 3 of its 0 to 3, at x = 103. The blend begins
    // anew from there: 103 + 97 * 0.4 = 141.8.
    EXPECT_EQ(model->lastFrame, 3);
    EXPECT_NEAR(poseX(*model), 103 + 97 * 0.4f, 1e-3f);
}

TEST(Playback, ABlendFromAnUnstoredFrameOrAPerVertexAnimationIsSkipped) {
    std::unique_ptr<MOModel> model = skeletonModel(1);
    auto sparse = skeletal("sparse", 10, 10, 1, 2); // declares 10 frames, stores 2
    auto run = skeletal("run", 4, 10);
    model->AddAnimation(sparse.get());
    model->AddAnimation(run.get());
    model->SetAnimation("sparse");
    // Frame 8 lies inside the ten declared frames but outside the two stored ones, so a check
    // against frameCount alone would let the blend read past the vector.
    model->lastFrame = 8;
    model->SetAnimation("run");
    model->update(0.1); // would read stored frame 8 of "sparse"
    EXPECT_EQ(poseX(*model), 0.0f);

    MOPervertexAnimation morph;
    morph.animationName = "morph";
    morph.frameCount = 1;
    morph.frameRate = 10;
    morph.frameTime = 0.1f;
    morph.totalTime = 0.1f;
    model->AddAnimation(&morph);
    model->SetAnimation("morph");
    // The animation being left has no skeletons to blend from. The switch must therefore drop it
    // at once and let the time run from the first step, instead of holding it at 0 for a quarter
    // of a second.
    model->SetAnimation("run");
    model->playing = 1;
    model->update(0.05);
    EXPECT_EQ(model->previousAnimation, nullptr);
    EXPECT_NEAR(model->time, 0.05f, 1e-6f);
}

TEST(Playback, FramesBeyondWhatIsStoredAreNotRead) {
    std::unique_ptr<MOModel> model = skeletonModel(2);
    auto sparse = skeletal("sparse", 10, 10, 2, 3);
    ASSERT_TRUE(model->AddAnimation(sparse.get()));
    model->playAnimation("sparse");
    model->update(0.5); // frames 5 and 6 are not stored
    EXPECT_EQ(poseX(*model), 0.0f);
    model->playAnimation("sparse");
    model->update(0.15);
    // Position 1.5 uses frames 1 and 2, both among the three stored. Joint 1 reads 1.5 and not 3,
    // so a stored position is taken as it is, without its parent's being added.
    EXPECT_NEAR(poseX(*model, 1), 1.5f, 1e-3f);
}

TEST(Playback, SetFrameAcceptsTheFrameCountAndLogsOutside) {
    std::unique_ptr<MOModel> model = skeletonModel(1);
    EXPECT_FALSE(model->setFrame(0)); // no animation
    auto walk = skeletal("walk", 10, 10);
    model->AddAnimation(walk.get());
    model->SetAnimation("walk");
    // The frame count is accepted as well as the last frame index, since frame 10 at 0.1 s a frame
    // is the end time 1.0, where a backward play starts.
    EXPECT_TRUE(model->setFrame(10));
    EXPECT_FLOAT_EQ(model->time, 1.0f);
    // These are the nearest values outside either end of the range. A refused frame must leave the
    // time at the 1.0 set before.
    for (int n : {-1, 11}) {
        testsupport::LogCapture log;
        EXPECT_FALSE(model->setFrame(n));
        EXPECT_TRUE(log.contains("MOModel::setFrame() Frame " + std::to_string(n) +
                                 " not in animation range 0 - 10"));
        EXPECT_FLOAT_EQ(model->time, 1.0f);
    }
}

TEST(Playback, TheHoldFlagStopsTheTimeButNotThePose) {
    std::unique_ptr<MOModel> model = skeletonModel(1);
    auto walk = skeletal("walk", 10, 10);
    model->AddAnimation(walk.get());
    model->playAnimation("walk");
    model->looping = 1;
    model->update(0.25);
    model->hold = 1;
    // The marker -7 is a position no frame has, so reading 2.5 afterwards proves that the held
    // update worked out the pose again from the unchanged time 0.25.
    model->poseSkeleton->joints[0].position.x = -7;
    model->update(0.5);
    EXPECT_FLOAT_EQ(model->time, 0.25f);
    EXPECT_NEAR(poseX(*model), 2.5f, 1e-3f);
}

TEST(Playback, AnimationsWithoutATimeAreNotPlayed) {
    std::unique_ptr<MOModel> model = skeletonModel(1);
    std::vector<std::unique_ptr<MOSkeletalAnimation>> stuck;
    for (float total : {0.0f, -1.0f, INFINITY, NAN}) {
        // The number in the name keeps the names apart, because a second animation of the same
        // name is refused. The vector keeps the earlier ones alive while the model still points to
        // them.
        stuck.push_back(skeletal("stuck" + std::to_string(stuck.size()), 10, 10));
        stuck.back()->totalTime = total;
        ASSERT_TRUE(model->AddAnimation(stuck.back().get()));
        model->playAnimation(stuck.back()->animationName);
        model->looping = 1;
        // With a total of 0, a negative, an infinite or a NaN one there is no range to wrap the
        // time into, so it has to stay at 0 even when looping.
        model->update(5.0); // would never wrap
        EXPECT_EQ(model->time, 0.0f) << total;
    }
}

TEST(Playback, RestartingBackwardsWithoutAnAnimationRestartsForwards) {
    std::unique_ptr<MOModel> model = skeletonModel(1);
    model->reverse = 1;
    // The fields start from values a restart must clear. With no animation there is no total time
    // to start backwards from, so the restart falls back to frame 0 and time 0 although reverse is
    // set.
    model->frameA = 4;
    model->time = 3;
    testsupport::LogCapture log;
    model->playAnimation("missing");
    EXPECT_TRUE(log.contains("MOModel::SetAnimation() Animation 'missing' does not exist"));
    EXPECT_EQ(model->currentAnimation, nullptr);
    EXPECT_EQ(model->frameA, 0);
    EXPECT_EQ(model->time, 0.0f);
    // The restart must accept a null model and return without touching it.
    restartModelAnimation(nullptr);
}

TEST(Playback, AnimationsAreAttachedByTheirOwnName) {
    std::unique_ptr<MOModel> model = skeletonModel(2);
    auto walk = skeletal("walk", 3, 10, 2);
    auto other = skeletal("walk", 3, 10, 2);
    auto wrong = skeletal("wrong", 3, 10, 3);
    auto empty = skeletal("empty", 3, 10, 2, 0);
    MOPervertexAnimation morph;
    morph.animationName = "morph";
    MOPervertexAnimation odd;
    odd.animationName = "odd";
    odd.kind = 7;
    // The cases run in order on one model, and the second depends on the first having taken the
    // name "walk". A null message means that nothing at all may be logged, so a duplicate is
    // refused silently. The "empty" case fails for want of a stored frame to compare joints with,
    // while the per-vertex one attaches without any frames.
    struct Case {
        ruvo::MOAnimation* animation;
        bool attached;
        const char* message;
    } cases[] = {
        {walk.get(), true, nullptr},
        {other.get(), false, nullptr},
        {wrong.get(), false, "Can't apply animation 'wrong' to model. Wrong joints count."},
        {empty.get(), false, "Can't apply animation 'empty' to model. Wrong joints count."},
        {&morph, true, nullptr},
        {&odd, false, "MOModel::AddAnimation() Unknown animation type"},
        {nullptr, false, "MOModel::AddAnimation() Animation is empty"},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        EXPECT_EQ(model->AddAnimation(c.animation), c.attached);
        if (c.message) {
            EXPECT_TRUE(log.contains(c.message)) << log.text();
        } else {
            EXPECT_EQ(log.text(), "");
        }
    }
    // Refused animations leave no trace: just "morph" and "walk" remain, and an index equal to the
    // count gives null.
    EXPECT_EQ(model->getAnimationCount(), 2);
    EXPECT_EQ(model->getAnimation(0), &morph); // name order
    EXPECT_EQ(model->getAnimation(1), walk.get());
    EXPECT_EQ(model->getAnimation(2), nullptr);
    EXPECT_TRUE(model->hasAnimation("walk"));
    EXPECT_EQ(stringFromNamePointer(walk.get()), "walk");
    std::unique_ptr<MOModel> noSkeleton = std::make_unique<MOModel>();
    // A skeletal animation needs a bind skeleton to compare its joint count with, so a model
    // without one refuses it.
    EXPECT_FALSE(noSkeleton->AddAnimation(walk.get()));
}

// ---- Tags ----

TEST(PlaybackTags, TagsFollowTheirJointFromTheirBindOffset) {
    std::unique_ptr<MOModel> model = skeletonModel(3);
    // Two tags go in under one name: the live one, which carries the joint number and is moved,
    // and the bind one, which gives the offset. The live one starts at -9 so that a tag left alone
    // can be told from one placed at 0.
    auto add = [&](const char* name, std::uint8_t bone, Vector3f offset) {
        auto* tag = new MOTag();
        tag->name = name;
        tag->parentBone = bone;
        tag->position = Vector3f{-9, -9, -9};
        auto* bound = new MOTag();
        bound->name = name;
        bound->position = offset;
        model->tags[name] = tag;
        model->bindTags[name] = bound;
        return tag;
    };
    // Joint numbers in tags count from 1, so 3 means the joint at index 2. The numbers 0, 255 and
    // 4, one more than the three joints, name no joint and must leave their tags where they are.
    MOTag* onThird = add("third", 3, {1, 0, 0});
    MOTag* none = add("none", 255, {1, 0, 0});
    MOTag* zero = add("zero", 0, {1, 0, 0});
    MOTag* past = add("past", 4, {1, 0, 0});
    auto turn = skeletal("turn", 2, 10, 3);
    // Joint 2 turned a quarter about z in the engine's row-vector form: (1, 0, 0) -> (0, -1, 0).
    const float h = std::sqrt(0.5f);
    for (MOSkeleton* frame : turn->frames)
        frame->joints[2].orientation = Quaternionf{0, 0, h, h};
    model->AddAnimation(turn.get());
    // No update follows: starting the play already poses the skeleton and places the tags.
    model->playAnimation("turn");
    EXPECT_NEAR(onThird->position.x, 0.0f, 1e-6f);
    // Joint 2 sits at y = 2 in frame 0 and the turned offset adds -1, so the tag lands at (0, 1,
    // 0).
    EXPECT_NEAR(onThird->position.y, 2.0f - 1.0f, 1e-6f);
    // The sign is dropped because a quaternion and its negative describe the same rotation.
    EXPECT_NEAR(std::fabs(onThird->rotation.z), h, 1e-6f);
    EXPECT_TRUE(onThird->dirty);
    for (MOTag* still : {none, zero, past})
        EXPECT_EQ(still->position.x, -9.0f);
}

TEST(PlaybackTags, TheMatrixIsRebuiltOnlyWhenDirty) {
    MOTag tag;
    tag.rotation = Quaternionf{0, 0, 1, 0}; // half a turn about z
    tag.scale = Vector3f{2, 3, 4};
    tag.position = Vector3f{5, 6, 7};
    ruvo::Matrix4f m;
    tag.getMatrix(m);
    // Half a turn about z negates x and y and keeps z, and the scale multiplies the result: -2, -3
    // and 4. The position goes into elements 12 to 14.
    EXPECT_FLOAT_EQ(m.m[0], -2.0f);
    EXPECT_FLOAT_EQ(m.m[5], -3.0f);
    EXPECT_FLOAT_EQ(m.m[10], 4.0f);
    EXPECT_EQ(m.m[14], 7.0f);
    EXPECT_EQ(m.m[15], 1.0f);
    EXPECT_FALSE(tag.dirty);
    tag.position.x = 100; // not dirty: the old matrix
    tag.getMatrix(m);
    EXPECT_EQ(m.m[12], 5.0f);
    // The order of this call and the next write does not matter, as the matrix is rebuilt in
    // getMatrix and not here. The rebuild also picks up the x of 100 written earlier.
    tag.setDirty();
    tag.rotation = Quaternionf{0, 0, 0, 0}; // no rotation at all: s = 0
    tag.getMatrix(m);
    EXPECT_EQ(m.m[12], 100.0f);
    // A quaternion of length zero cannot be normalised; it has to count as no rotation, which
    // leaves the plain scale 2 here.
    EXPECT_EQ(m.m[0], 2.0f);
}

TEST(PlaybackTags, PrefixesAndAddedTags) {
    MOModel model;
    for (const char* name : {"egg", "egg_2", "eggs", "ear", "e"}) {
        auto* tag = new MOTag();
        tag->name = name;
        model.tags[name] = tag;
    }
    std::vector<std::string> found;
    for (MOTag* tag : model.getTagsByPrefix("egg"))
        found.push_back(tag->name);
    // The tags come in name order, with '_' before 's' in character order. "ear" and "e" share
    // letters with the prefix but do not start with it.
    EXPECT_EQ(found, (std::vector<std::string>{"egg", "egg_2", "eggs"}));
    MOTag* added = model.addTag("egg");
    EXPECT_NE(model.getTag("egg"), added);
    EXPECT_EQ(model.getTagsByPrefix("egg").size(), 3u); // its own name is empty
    model.addTag("new");
    // An empty prefix matches any name. The five first tags and "new" make six; the tag returned
    // for the taken name "egg" is not among them.
    EXPECT_EQ(model.getTagsByPrefix("").size(), 6u);
}

// ---- Per-vertex ----

// A per-vertex animation of one buffer of n vertices; in frame f vertex j sits at (f, j, 0)
// with texture u = f, and the frame's one tag "t" at x = f.
std::unique_ptr<MOPervertexAnimation> morph(int frames, int rate, int vertices,
                                            const std::string& bufferName = "m") {
    auto animation = std::make_unique<MOPervertexAnimation>();
    animation->animationName = "morph";
    animation->frameCount = frames;
    animation->frameRate = rate;
    animation->frameTime = 1.0f / float(rate);
    animation->totalTime = float(frames) * animation->frameTime;
    animation->frames.resize(std::size_t(frames));
    for (int f = 0; f < frames; ++f) {
        // The cast is written out because records(std::size_t(vertices)) would be parsed as the
        // declaration of a function, not of a vector.
        std::vector<ruvo::MOVertex> records(static_cast<std::size_t>(vertices));
        for (int j = 0; j < vertices; ++j) {
            records[std::size_t(j)].position = Vector3f{float(f), float(j), 0};
            records[std::size_t(j)].normal = Vector3f{0, 0, float(f)};
            records[std::size_t(j)].texCoord = ruvo::Vector2f{float(f), 0};
        }
        auto* buffer = new ruvo::MOGeometryBuffer();
        buffer->assign(bufferName, {}, {}, std::move(records), {}, {});
        animation->frames[std::size_t(f)].buffers.push_back(buffer);
        MOTag tag;
        tag.name = "t";
        tag.position = Vector3f{float(f), 0, 0};
        // Odd frames are enabled and even ones are not, so the flag of two neighbouring frames
        // shows which of them it was taken from.
        tag.enabled = std::uint8_t(f % 2);
        tag.visibility = float(f) / 10.0f;
        animation->frames[std::size_t(f)].tags.push_back(tag);
    }
    return animation;
}

std::unique_ptr<MOModel> meshModel(int vertices, const std::string& meshName = "m") {
    auto model = std::make_unique<MOModel>();
    auto* entry = new ruvo::WrappedMesh();
    entry->mesh = new ruvo::MOMesh();
    // The mesh name must equal the buffer name given to morph, because a buffer is matched to its
    // mesh by name.
    entry->mesh->assign(meshName, {}, {}, std::vector<ruvo::MOVertex>(std::size_t(vertices)), {},
                        {});
    // The tests read and overwrite the render vertices directly, so these have to exist before any
    // animation runs.
    entry->mesh->buildRenderVertices();
    model->addMesh(entry);
    auto* tag = new MOTag();
    tag->name = "t";
    model->tags["t"] = tag;
    return model;
}

float vertexX(const MOModel& model, int j = 0) {
    return model.meshes[0]->mesh->getRenderPosition(std::uint32_t(j)).x;
}

TEST(PlaybackPerVertex, TheLoopSeamShowsFrameZero) {
    std::unique_ptr<MOModel> model = meshModel(2);
    auto animation = morph(10, 10, 2);
    model->AddAnimation(animation.get());
    model->playAnimation("morph");
    model->looping = 1;
    model->update(0.95);
    EXPECT_EQ(model->frameA, 9);
    EXPECT_EQ(model->frameB, 0);
    // Position 9.5 lies half way between frames 9 and 0. Mixing the two would show x = 4.5, a jump
    // back through the whole motion, so the seam shows frame 0 for vertices and tags alike.
    EXPECT_EQ(vertexX(*model), 0.0f);
    EXPECT_EQ(model->getTag("t")->position.x, 0.0f);
    model->update(0.1); // 1.05: between 0 and 1
    EXPECT_NEAR(vertexX(*model), 0.5f, 1e-3f);
    EXPECT_NEAR(model->getTag("t")->visibility, 0.05f, 1e-3f);
}

TEST(PlaybackPerVertex, APlayOnceShowsItsLastFrameAndDetaches) {
    std::unique_ptr<MOModel> model = meshModel(2);
    auto animation = morph(10, 10, 2);
    model->AddAnimation(animation.get());
    model->playAnimation("morph");
    model->update(0.95);
    EXPECT_EQ(model->playing, 0);
    EXPECT_EQ(model->currentAnimation, animation.get());
    // The update that reaches the end stops the play but leaves the animation attached. It takes
    // one more update, even of zero length, to show frame 9 and detach.
    model->update(0.0);
    EXPECT_EQ(vertexX(*model), 9.0f);
    EXPECT_EQ(model->getTag("t")->position.x, 9.0f);
    EXPECT_EQ(model->currentAnimation, nullptr);
}

TEST(PlaybackPerVertex, ReverseToTheStartDetaches) {
    std::unique_ptr<MOModel> model = meshModel(1);
    auto animation = morph(10, 10, 1);
    model->AddAnimation(animation.get());
    // Unlike looping, the direction survives playAnimation, so it can be set first and the play
    // starts from the end.
    model->reverse = 1;
    model->playAnimation("morph");
    model->update(0.75); // 0.25: frames 2 and 1
    EXPECT_EQ(model->frameA, 2);
    EXPECT_EQ(model->frameB, 1);
    EXPECT_NEAR(vertexX(*model), 1.5f, 1e-3f);
    // Going below 0 stops, shows frame 0 and detaches in this one update, whereas the forward end
    // needs a second one.
    model->update(1.0);
    EXPECT_EQ(model->playing, 0);
    EXPECT_EQ(vertexX(*model), 0.0f);
    EXPECT_EQ(model->currentAnimation, nullptr);
}

TEST(PlaybackPerVertex, NormalsAreRecomputedOnlyForMovedVertices) {
    std::unique_ptr<MOModel> model = meshModel(2);
    auto animation = morph(3, 10, 2);
    // Frame 1 would have this vertex at x = 1; giving it the position from frame 0 makes it a
    // vertex that does not move between the two.
    animation->frames[1].buffers[0]->getVertex(1)->position = Vector3f{0, 1, 0}; // stays
    model->AddAnimation(animation.get());
    model->playAnimation("morph");
    // The normal of 7 is a marker no frame contains, written after the start so that nothing done
    // there can replace it. Vertex 0 moves and takes its normal from frame 1, while vertex 1 keeps
    // the marker but still gets the new texture coordinate.
    model->meshes[0]->mesh->renderVertices[1].normal = Vector3f{7, 7, 7};
    model->meshes[0]->mesh->renderVertices[1].position = Vector3f{0, 1, 0};
    model->update(0.1); // frame 1 exactly
    EXPECT_EQ(model->meshes[0]->mesh->getRenderNormal(0).z, 1.0f);
    EXPECT_EQ(model->meshes[0]->mesh->getRenderNormal(1).x, 7.0f);
    EXPECT_EQ(model->meshes[0]->mesh->getRenderTexCoord(1).x, 1.0f);
}

TEST(PlaybackPerVertex, BrokenFramesAndUnknownMeshesChangeNothing) {
    struct Case {
        const char* what;
        std::function<void(MOPervertexAnimation&)> damage;
        const char* message;
    } cases[] = {
        {"fewer vertices than the mesh",
         [](MOPervertexAnimation& a) {
             a.frames[1].buffers[0]->assign("m", {}, {}, std::vector<ruvo::MOVertex>(1), {}, {});
         },
         nullptr},
        {"fewer frames than declared",
         [](MOPervertexAnimation& a) {
             // The frames hold plain pointers, so the buffers have to be deleted before the resize
             // drops the last pointers to them.
             for (std::size_t f = 1; f < a.frames.size(); ++f)
                 for (ruvo::MOGeometryBuffer* buffer : a.frames[f].buffers)
                     delete buffer;
             a.frames.resize(1);
         },
         nullptr},
        {"no buffer in the second frame",
         [](MOPervertexAnimation& a) {
             delete a.frames[1].buffers[0];
             a.frames[1].buffers.clear();
         },
         nullptr},
        {"a mesh of another name",
         [](MOPervertexAnimation& a) {
             for (auto& frame : a.frames) {
                 frame.buffers[0]->assign("other", {}, {}, std::vector<ruvo::MOVertex>(2), {}, {});
                 auto* second = new ruvo::MOGeometryBuffer();
                 second->assign("third", {}, {}, std::vector<ruvo::MOVertex>(2), {}, {});
                 frame.buffers.push_back(second);
             }
         },
         "MOPervertexAnimation::Transform() Mesh 'm' not found in object"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<MOModel> model = meshModel(2);
        auto animation = morph(3, 10, 2);
        c.damage(*animation);
        model->AddAnimation(animation.get());
        model->playAnimation("morph");
        // No frame has x = -1, since the frames use 0 to 2. If it is still there after the update,
        // the vertex was not written at all, not even partly.
        model->meshes[0]->mesh->renderVertices[0].position.x = -1;
        testsupport::LogCapture log;
        model->update(0.15); // frames 1 and 2
        EXPECT_EQ(vertexX(*model), -1.0f) << c.what;
        if (c.message) {
            EXPECT_TRUE(log.contains(c.message)) << c.what;
        }
    }
}

TEST(PlaybackPerVertex, StepwiseTagsWithoutInterpolation) {
    // Between frames 1 and 2 the tag stays on frame 1; its flag turns to frame 2's from half
    // way (rate 4 and 0.375 s are exact in binary, so x is exactly 0.5).
    struct Case {
        int rate;
        double time;
        float x;
        // Frame 1 is enabled and frame 2 is not. Times 0.14 and 0.16 at rate 10 are positions 1.4
        // and 1.6, giving 1 and 0; 0.375 at rate 4 is exactly 1.5 and gives 0, so the half way
        // point already belongs to frame 2.
        std::uint8_t enabled;
    } cases[] = {{10, 0.14, 0.4f, 1}, {10, 0.16, 0.6f, 0}, {4, 0.375, 0.5f, 0}};
    for (const Case& c : cases) {
        std::unique_ptr<MOModel> model = meshModel(1);
        auto animation = morph(4, c.rate, 1);
        animation->interpolate = 0;
        model->AddAnimation(animation.get());
        model->playAnimation("morph");
        model->update(c.time);
        ASSERT_EQ(model->frameA, 1) << c.x;
        ASSERT_EQ(model->frameB, 2) << c.x;
        MOTag* tag = model->getTag("t");
        EXPECT_EQ(tag->position.x, 1.0f) << c.x;
        EXPECT_EQ(tag->enabled, c.enabled) << c.x;
    }
}

TEST(PlaybackPerVertex, AStoppedAnimationShowsFrameBOnceWithItsTagsOnTheLastFrame) {
    std::unique_ptr<MOModel> model = meshModel(1);
    auto animation = morph(10, 10, 1);
    model->AddAnimation(animation.get());
    model->playAnimation("morph");
    model->update(0.35); // frames 3 and 4
    model->playing = 0;  // stopped by the game half way
    model->update(0.0);
    EXPECT_EQ(vertexX(*model), 4.0f);                // frame B, x 1
    EXPECT_EQ(model->getTag("t")->position.x, 9.0f); // the tags take frame F - 1
    EXPECT_EQ(model->getTag("t")->enabled, 1);
    EXPECT_EQ(model->currentAnimation, nullptr);
}

// ---- Look-ups and sizes ----

TEST(PlaybackSizes, SizesComeFromTheStoredBoxes) {
    MOModel model;
    EXPECT_EQ(model.getMaxSize(), 0.0f);
    EXPECT_EQ(model.getFirstMesh(), nullptr);
    auto* entry = new ruvo::WrappedMesh();
    entry->mesh = new ruvo::MOMesh();
    entry->mesh->assign("box", {-1, 0, -2}, {1, 3, 2}, std::vector<ruvo::MOVertex>(3), {},
                        {{{0, 1, 2}}});
    model.addMesh(entry);
    auto* second = new ruvo::WrappedMesh();
    second->mesh = new ruvo::MOMesh();
    second->mesh->assign("box", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, std::vector<ruvo::MOVertex>(2), {},
                         {});
    model.addMesh(second);
    model.transform.m[0] = 10; // neither the transform nor the scale counts
    model.scale = Vector3f{5, 5, 5};
    // The first box measures 2 by 3 by 4 and the second lies inside it, so the largest side is 4,
    // or 3 when z is left out. Counting the scale of 5 would give 20.
    EXPECT_EQ(model.getMaxSize(), 4.0f);
    EXPECT_EQ(model.getMaxSizeXY(), 3.0f);
    EXPECT_EQ(model.getSizeY(), 3.0f);
    EXPECT_EQ(model.getSizeZ(), 4.0f);
    EXPECT_EQ(model.getVertexCount(), 5u);
    EXPECT_EQ(model.getFaceCount(), 1u);
    EXPECT_EQ(model.getMesh("box"), entry->mesh); // the first of the name
    EXPECT_EQ(model.getWrappedMesh("none"), nullptr);
    EXPECT_EQ(model.getFirstMesh(), entry->mesh);
    EXPECT_EQ(model.getWrappedMeshByIndex(1), second);
    EXPECT_EQ(model.getWrappedMeshByIndex(2), nullptr);
}

} // namespace
