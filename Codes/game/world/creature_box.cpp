// The bear box: the clicks that build it, its unwinding and shakes, the bear's fear drawn with
// it, and the captured bear's flight into the storage.
#include "world/creature.h"

#include "core/device_manager.h"
#include "core/matrix.h"
#include "core/string_utils.h"
#include "gameplay/scene_game_play.h"
#include "profile/farm_kinds.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "sound/sound.h"
#include "world/building.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace grv {

namespace {

// Stages 1 to 7 unwind by themselves; stage 8 holds until its timer runs out, and one more click
// captures the bear. In playBoxStage, 9 and 10 serve as animation numbers while boxStage itself
// stays at 8.
constexpr std::int32_t kFinishedBox = 8;
constexpr std::int32_t kLastBuiltStage = 7;
constexpr std::int32_t kShakeStage = 9;
constexpr std::int32_t kBreakStage = 10;
constexpr float kUnwindPause = 0.5f;
constexpr float kFirstHold = 5.2f;
constexpr float kShakeHold = 1.5f;
constexpr float kClockLimit = 100.0f;
constexpr float kBoxCombo = 1.0f;
constexpr float kFlightSeconds = 6.0f;
constexpr float kFlightTurns = 10.0f * std::numbers::pi_v<float>; // five full turns
constexpr float kSmallestScale = 0.2f;
constexpr float kShrinkPerSecond = 5.0f;
constexpr float kStoredWithin = 10.0f;

// The map keeps one entry per name, so repeating an event every frame does not pile up copies.
void event(std::map<std::string, std::string>& events, const char* name) {
    events[name] = name;
}

} // namespace

bool Creature::boxClick() {
    // With a full storage a box can still be built up to stage 8, but the next click is refused,
    // and onClick then skips the script's "click" too.
    if (ProfileManager::getInstance().getFreeStorage() <= 0 && boxStage > kLastBuiltStage)
        return false;
    ++boxStage;
    if (boxStage > kFinishedBox) {
        if (ruvo::Sound* click = sounds.getSound("sfx_click"))
            click->play();
        action = CREATURE_CAPTURED;
    }
    // The capturing click, 8 to 9, still earns combo points; clicks during the flight reach 10 or
    // more and earn none.
    if (boxStage >= 1 && boxStage <= kShakeStage && scene)
        scene->addComboPoints(kBoxCombo);
    boxStage = std::clamp(boxStage, 0, kBoxStages);
    if (boxStage >= 1 && boxStage <= kFinishedBox) {
        if (ruvo::Sound* box = sounds.getSound("sfx_bear_box"); box && !box->isPlaying())
            box->play();
        // The hold starts afresh when stage 8 is reached, so a box that unwound and was rebuilt
        // gets the full 5.2 again.
        if (boxStage == kFinishedBox)
            holdClock = kFirstHold;
        playBoxStage(boxStage, false);
    }
    return true;
}

void Creature::playBoxStage(std::int32_t n, bool backwards) {
    if (!boxModel)
        return;
    boxModel->playing = 1;
    boxModel->SetAnimation(ruvo::strprintf("stage_%i", n));
    boxModel->reverse = backwards ? 1 : 0;
    restartModelAnimation(boxModel.get());
    boxModel->looping = 0;
}

// Needs a box model. The pause is refilled while a stage animation plays, so it only counts down
// once that animation has stopped.
void Creature::boxStep(float step) {
    if (boxModel->playing && boxModel->currentAnimation) {
        unwindClock = kUnwindPause;
    } else {
        unwindClock = std::clamp(unwindClock - step, 0.0f, kClockLimit);
        if (unwindClock <= 0.0f) {
            // The current stage is played backwards before the count drops: at stage 3, "stage_3"
            // runs in reverse and boxStage becomes 2, then "stage_2" follows after another pause
            // of 0.5.
            if (boxStage >= 1 && boxStage <= kLastBuiltStage) {
                unwindClock = kUnwindPause;
                playBoxStage(boxStage, true);
            }
            if (boxStage < kFinishedBox)
                boxStage = std::clamp(boxStage - 1, 0, kBoxStages);
        }
    }

    if (boxStage != 0)
        event(events, "bearInBox");
    if (boxStage >= 5 && boxStage <= kLastBuiltStage)
        event(events, "bearInBoxNoAction");
    if (boxStage >= kFinishedBox && boxCycle <= 1)
        event(events, "bearInBoxNoMove");

    if (boxStage < kFinishedBox)
        return;
    holdClock = std::clamp(holdClock - step, 0.0f, kClockLimit);
    // A captured bear stays boxed, since the shakes and the break-out below are not reached during
    // the flight.
    if (holdClock > 0.0f || action == CREATURE_CAPTURED)
        return;
    std::int32_t n = kShakeStage;
    holdClock = kShakeHold;
    // Counting from boxCycle 0, the hold runs out at counts 0, 1 and 2 with stage 9 played
    // backwards, at 3 with stage 10 forwards, and at 4 the bear is freed. The first wait is 5.2,
    // each later one 1.5.
    if (boxCycle > 2)
        n = kBreakStage;
    if (boxCycle > 3) {
        boxStage = 0;
        boxCycle = 0;
        n = kBreakStage;
        unwindClock = 0.0f;
        event(events, "bearNormal");
    }
    event(events, "bearInBox");
    ++boxCycle;
    unwindClock = kUnwindPause;
    playBoxStage(n, n == kShakeStage);
}

void Creature::drawBox(float step) {
    // A part-built box shows only while its pause clock is above zero; a finished one shows
    // regardless of it.
    if (!boxModel || !((boxStage > 0 && unwindClock > 0.0f) || boxStage >= kFinishedBox))
        return;
    // Restarted whenever it stops or another animation has been selected, so the fear pose lasts
    // as long as the box is shown.
    if (!model->playing || !model->currentAnimation ||
        model->currentAnimation->animationName != "fear_2")
        model->playAnimation("fear_2");
    // Copied every frame, so the box follows the bear's walk as well as its turning flight.
    boxModel->transform = model->transform;
    boxModel->update(step);
    boxModel->render();
}

void Creature::flyToStorage() {
    ProfileManager& profile = ProfileManager::getInstance();
    Building* storage = scene ? scene->findStorage() : nullptr;
    // Asked again each frame: if the room runs out in mid-flight, the bear is removed without
    // being stored once its animation stops.
    if (!profile.canAddItem(kBearUid)) {
        if (!model->playing)
            removed = 1;
        return;
    }
    if (!isBear() || !storage)
        return;
    // From where the flight began, so the bear arrives as the progress reaches 1, after its
    // five turns (from the position of each frame it would arrive within a turn).
    if (flightProgress == 0.0f)
        flightStart = getPosition();
    const float seconds = getFrameSeconds();
    flightProgress += seconds / kFlightSeconds;
    const ruvo::Vector3f home = storage->getPosition();
    ruvo::Vector3f next = flightStart;
    if (flightProgress >= 1.0f)
        next = home;
    else if (flightProgress != 0.0f)
        next = flightStart + (home - flightStart) * flightProgress;
    // At progress 0.5, three seconds in, the angle is 5 pi, two and a half turns. The position is
    // set after the rotation, so the turning does not swing the bear off its straight path.
    ruvo::Matrix4f turned = ruvo::Matrix4f::rotationZ(flightProgress * kFlightTurns);
    turned.setTranslation(next);
    model->transform = turned;
    // Only the bear's x scale decides when shrinking stops; the box loses the same amount per
    // frame, about 0.17 at 30 frames per second.
    if (model->scale.x > kSmallestScale) {
        const ruvo::Vector3f shrink(kShrinkPerSecond * seconds);
        model->scale = model->scale - shrink;
        if (boxModel)
            boxModel->scale = boxModel->scale - shrink;
    }
    // Arrival counts from 10 units away, so it can come shortly before the progress reaches 1.
    // Adding the item and marking the bear removed belong together, so that one bear is stored
    // once.
    if ((home - next).length() < kStoredWithin) {
        profile.addItem(kBearUid);
        removed = 1;
        if (storage->model) {
            storage->model->playing = 1;
            storage->model->looping = 0;
            storage->model->SetAnimation("process");
            restartModelAnimation(storage->model.get());
        }
    }
}

} // namespace grv
