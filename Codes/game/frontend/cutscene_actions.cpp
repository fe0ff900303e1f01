// The cut-scenes' model actions and the program-wide grief counters.
#include "frontend/cutscene_actions.h"

#include "core/device_manager.h"
#include "core/random.h"
#include "resource/mo_mesh.h"

#include <cmath>

namespace grv {

// Gives the cut-scenes their small operations on a model: start or hold an animation, pick a
// random idle gesture, turn, scale and advance it. Most of them steer playback through the model's
// looping and playing flags, and the idle helpers read playing to tell whether the last gesture
// has ended, so they can be called repeatedly without cutting it short. The model pointers may be
// null, in which case nothing is done.
void playAnimationOnce(ruvo::MOModel* model, const std::string& name) {
    if (!model)
        return;
    model->SetAnimation(name);
    model->looping = 0;
    model->playing = 1;
}

void playAnimationLooped(ruvo::MOModel* model, const std::string& name) {
    if (!model)
        return;
    model->SetAnimation(name);
    model->looping = 1;
    model->playing = 1;
}

void playAnimationOnceIfIdle(ruvo::MOModel* model, const std::string& name) {
    if (model && !model->playing)
        playAnimationOnce(model, name);
}

const char* pickFidget(const Fidget& fidget) {
    const std::int32_t r = randomInt(0, 10);
    // A draw of 5 gives the first name, 6 or 7 the second, and 8 or more the third.
    if (r < 6)
        return fidget.first;
    return r < 8 ? fidget.second : fidget.third;
}

void playFidget(ruvo::MOModel* model, const Fidget& fidget) {
    if (model && !model->playing)
        playAnimationOnce(model, pickFidget(fidget));
}

void playFidgetAfter(ruvo::MOModel* model, const Fidget& fidget, const char* moving) {
    if (!model)
        return;
    // currentAnimation is tested before its name is read, since a model may have none. Any
    // animation other than moving is left to finish.
    const bool stillMoving = model->playing && model->currentAnimation &&
                             model->currentAnimation->animationName == moving;
    if (!model->playing || stillMoving)
        playAnimationOnce(model, pickFidget(fidget));
}

void poseAtFirstFrame(ruvo::MOModel* model, const char* name) {
    if (!model || !model->SetAnimation(name))
        return;
    restartModelAnimation(model);
    model->playing = 0;
    // Zero seconds move the animation no further; the update applies the first frame to the model.
    model->update(0.0);
}

const char* pickNpcIdleVariant(std::int32_t kind) {
    // Every kind draws first; the elder then draws on a scale of his own.
    const std::int32_t r = randomInt(0, 100);
    switch (kind) {
    case 3:
        // The first draw goes unused for this kind. A second draw of 7 or more leads to a third,
        // which picks one of the three props.
        if (randomInt(0, 10) > 6) {
            static const char* const kElder[3] = {"pipe", "smoke", "stick"};
            return kElder[randomInt(0, 2)];
        }
        return "idle";
    case 0:
        if (r > 80)
            return "back";
        // A second chance at "back": with even draws it comes up about 36 times in 100, against
        // about 20 for the single-draw gestures below.
        return randomInt(0, 100) > 80 ? "back" : "idle";
    case 1:
        return r > 80 ? "glasses" : "idle";
    case 4:
        return r > 80 ? "stomp" : "idle";
    case 5:
        return r > 80 ? "look" : "idle";
    case 7:
        return r > 80 ? "gape" : "idle";
    case 8:
        return r > 80 ? "tilt" : "idle";
    default:
        return "idle";
    }
}

void playNpcIdleVariant(ruvo::MOModel* model, std::int32_t kind) {
    if (!model || model->playing)
        return;
    model->SetAnimation(pickNpcIdleVariant(kind));
    model->playing = 1;
    model->looping = 0;
}

void turnModelTowards(ruvo::MOModel* model, const ruvo::Vector3f& point, float threshold,
                      bool immediate, float speed) {
    if (!model)
        return;
    const ruvo::Vector3f delta = point - matrixTranslation(model->transform);
    // Towards its own position there is no direction: a turn by a made-up angle (or a NaN from
    // a zero vector) would spin the model away for good.
    if (delta.length() < kTurnMinimumDistance)
        return;
    const ruvo::Matrix4f& m = model->transform;
    // The model's X axis in its current orientation; normalizing removes any scale, so s stays
    // between -1 and 1.
    const ruvo::Vector3f axis = ruvo::Vector3f{m.m[0], m.m[1], m.m[2]}.normalized();
    const float s = ruvo::Vector3f::dot(delta.normalized(), axis);
    // With kTurnEighth (about 0.393), an s of 0.3 leaves the model alone and 0.5 turns it. An
    // immediate turn skips this test.
    if (std::fabs(s) <= threshold && !immediate)
        return;
    // The cosine itself serves as the angle, so a gradual turn slows as s nears 0. For s = 0.5, a
    // frame of 0.02 seconds and speed 2, the step is 0.02 radians.
    const float angle = immediate ? s : s * getFrameSeconds() * speed;
    playAnimationOnce(model, "round");
    ruvo::Matrix4f turned;
    ruvo::Matrix4f::multiply(turned, ruvo::Matrix4f::rotationZ(angle), model->transform);
    model->transform = turned;
}

void advanceExtra(ruvo::MOModel* model, float seconds) {
    if (model)
        model->update(double(seconds));
}

void setUniformScale(ruvo::MOModel* model, float value) {
    if (model)
        model->scale = {value, value, value};
}

void playRobotFidget(ruvo::MOModel* robot) {
    if (!robot || robot->playing)
        return;
    const std::int32_t r = randomInt(1, 10);
    if (r <= 2)
        playAnimationOnce(robot, "idle_2");
    else if (r <= 5)
        playAnimationOnce(robot, "idle");
    else if (r <= 8)
        playAnimationOnce(robot, "happy");
    else
        robot->playing = 1;
}

ruvo::Vector3f matrixTranslation(const ruvo::Matrix4f& matrix) {
    return {matrix.m[12], matrix.m[13], matrix.m[14]};
}

// Created on the first call and kept until the program ends; callers share this one object, so
// values carry over between scenes until they are reset.
GriefCounters& griefCounters() {
    static GriefCounters counters;
    return counters;
}

} // namespace grv
