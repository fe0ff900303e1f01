// What the cut-scenes do to a character or prop model: play an animation once, looped or once
// when idle, pick a location character's idle variant, turn a model towards a point, read a
// matrix's translation; and the three counters that carry animation sub-steps of the
// cut-scenes from frame to frame across the whole program. Main thread.
#pragma once

#include "core/matrix.h"
#include "core/vector.h"

#include <array>
#include <cstdint>
#include <string>

namespace ruvo {
class MOModel;
} // namespace ruvo

namespace grv {

// Turn thresholds the cut-scenes use (radians of the dot product, as the turn reads it).
inline constexpr float kTurnEighth = 0.3926991f; // pi / 8
inline constexpr float kTurnTenth = 0.31415927f; // pi / 10
inline constexpr float kTurnAlways = 0.0001f;
// A point nearer than this to the model gives no direction to turn to.
inline constexpr float kTurnMinimumDistance = 0.0001f;

// SetAnimation (restarting a finished one), then looping off and playing on; a null model or an
// animation the model lacks changes nothing more than SetAnimation's log.
void playAnimationOnce(ruvo::MOModel* model, const std::string& name);
// The same with looping on.
void playAnimationLooped(ruvo::MOModel* model, const std::string& name);
// playAnimationOnce only when the model is not playing.
void playAnimationOnceIfIdle(ruvo::MOModel* model, const std::string& name);

// Nothing while the model plays; otherwise an idle variant chosen by the character's kind (the
// location's giver id) with randomInt, played once.
void playNpcIdleVariant(ruvo::MOModel* model, std::int32_t kind);
// The variant name playNpcIdleVariant picks for a kind (draws from randomInt).
const char* pickNpcIdleVariant(std::int32_t kind);

// Turns the model about its Z axis so that its X axis becomes perpendicular to the direction of
// the point: at once by s radians (s = the cosine between the two), or gradually by s x frame
// seconds x speed when |s| is above threshold; each turn plays "round" once. A point at the
// model's own position turns nothing.
void turnModelTowards(ruvo::MOModel* model, const ruvo::Vector3f& point, float threshold,
                      bool immediate, float speed);

// A fidget triple: a character that is done picks the first name for randomInt(0, 10) below 6,
// the second below 8, else the third, and plays it once.
struct Fidget {
    const char* first;
    const char* second;
    const char* third;
};
// The name a fidget draw picks (one randomInt).
const char* pickFidget(const Fidget& fidget);
// Nothing while the model plays (or without it); otherwise pickFidget, played once.
void playFidget(ruvo::MOModel* model, const Fidget& fidget);

// playFidget, and also while the model still plays moving (the walk or run it came in with).
void playFidgetAfter(ruvo::MOModel* model, const Fidget& fidget, const char* moving);
// Posed at the first frame of the animation and held there (not playing); nothing without the
// model or the animation but SetAnimation's log.
void poseAtFirstFrame(ruvo::MOModel* model, const char* name);

// What a character (a slot of the scene's characters) plays once at a speech step.
struct SpeechAct {
    std::int32_t slot = -1; // -1: nobody
    const char* animation = nullptr;
};
// One row of a cut-scene's speech table, run by SceneGameBrief::stepSpeeches.
struct SpeechStep {
    enum class Kind : std::uint8_t {
        // The acts, then the speaker's key in the window (the first step opens it).
        Speech,
        // The acts, the window closed and the letterbox let go.
        Closing,
        // The acts only: the cut-scene does the rest itself.
        Own,
    };
    Kind kind = Kind::Speech;
    std::int32_t speaker = 0;
    const char16_t* key = nullptr;
    std::array<SpeechAct, 2> acts{};
    // After the row: the cut-scene's phase raised by one.
    bool nextPhase = false;
};

// Stage-time windows are open intervals: strictly after from and before to.
inline bool inStageWindow(float t, float from, float to) {
    return from < t && t < to;
}
// A model's extra speed: advanced by seconds on top of the drawing's own update.
void advanceExtra(ruvo::MOModel* model, float seconds);
// The same scale on all three axes.
void setUniformScale(ruvo::MOModel* model, float value);

// The helper robot between its moves, once it is done: randomInt(1, 10) gives "idle_2" for 1
// or 2, "idle" for 3 to 5, "happy" for 6 to 8; 9 or 10 keep its pose, marked playing again (the
// next update stops it once more).
void playRobotFidget(ruvo::MOModel* robot);

// Elements 12, 13 and 14.
ruvo::Vector3f matrixTranslation(const ruvo::Matrix4f& matrix);

// The program-wide sub-step counters: A serves cut-scene id 18, B id 9, C id 10; each resets
// its own before its first use.
struct GriefCounters {
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
};
GriefCounters& griefCounters();

} // namespace grv
