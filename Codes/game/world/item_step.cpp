// An item's per-frame logic: ageing and spoiling, the throw and the fall, taking, leaving and
// vanishing.
#include "world/item.h"

#include "core/device_manager.h"
#include "core/timer.h"
#include "resource/mo_mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace grv {

namespace {

const ruvo::TimerChannel& gameTime() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME];
}

// The milliseconds left of span since stamp, 0 once it has passed.
std::uint32_t msLeft(std::uint32_t now, std::uint32_t stamp, std::uint32_t span) {
    // Unsigned subtraction stays right when the clock wraps between stamp and now. With stamp
    // 5000, now 5400 and span 1000, 600 is left.
    const std::uint32_t passed = now - stamp;
    return passed >= span ? 0 : span - passed;
}

} // namespace

void Item::enableAlert() {
    auto found = emitters.find("alert");
    if (found == emitters.end())
        return;
    if (auto* alert = dynamic_cast<ruvo::MOEmitter*>(found->second))
        alert->setEnabled(true);
}

void Item::step() {
    // An eaten tuft stays until its animation has ended; without a model or a current animation it
    // goes at once.
    if (eaten && (!model || !model->playing || !model->currentAnimation))
        markRemoved();
    // The clock stands still while a carrier holds the item, so a product does not age in a mole's
    // hands. The fraction of a millisecond is dropped: a frame of 0.0167 s adds 16.
    if (kind != ItemKind::Interaction && !carrier)
        age += std::uint32_t(getFrameSeconds() * 1000.0f);
    // Only a lying product spoils: one taken in the frame its life ran out still leaves as
    // collected.
    if (lifetime != 0 && !carried && age >= lifetime && !carrier && state == ITEM_LYING &&
        !freshnessKept())
        setState(ITEM_SPOILING);

    // The switch reads state after the spoil check above, so an item whose life has just run out
    // is handled as spoiling in this same call.
    const std::uint32_t now = gameMs();
    switch (state) {
    case ITEM_THROWN:
    case ITEM_FALLING:
        stepFlight();
        break;
    case ITEM_TAKEN:
        if (!skipAlert && !quiet)
            enableAlert();
        setState(ITEM_LEAVING);
        // From here on lifetime is a start stamp and no longer a limit. The spoil check must
        // therefore keep its test for the lying state, or age would be compared with a clock
        // value.
        lifetime = now;
        break;
    case ITEM_SPOILING:
        if (!skipAlert && !quiet) {
            enableAlert();
            ruvo::Sound* off = sounds.getSound("sfx_product_off");
            if (off && !off->isPlaying())
                off->playWithFade();
        }
        setState(ITEM_VANISHING);
        lifetime = now;
        break;
    case ITEM_VANISHING: {
        ruvo::Sound* off = sounds.getSound("sfx_product_off");
        // Both the 500 ms and the sound must be over, so a longer sound holds the item back until
        // it has finished.
        if (now - lifetime >= kVanishingMs && !(off && off->isPlaying())) {
            removalReason = ITEM_REMOVAL_SPOILED;
            markRemoved();
        }
        break;
    }
    case ITEM_LEAVING:
        stepLeaving(now);
        break;
    default:
        break;
    }
}

void Item::stepFlight() {
    if (state == ITEM_THROWN) {
        // A frame of 20 ms gives s = 0.1, adds 80 to fallSpeed and makes the first d 0.405; the
        // next such frame gives 1.62. Sideways motion uses the same d times 1.5, so the path is a
        // straight slope whatever the frame length. From 100 ms up, s stays at 0.5.
        const float s = std::clamp(float(gameTime().delta) / 200.0f, 0.0f, 0.5f);
        fallSpeed += s * 800.0f;
        const float d = fallSpeed * fallSpeed * 81.0f / 1280000.0f;
        flightPosition.x += direction.x * d * 1.5f;
        flightPosition.y += direction.y * d * 1.5f;
        flightPosition.z -= d;
    } else {
        fallSpeed += 2.0f * (float(gameTime().delta) / 1000.0f);
        flightPosition.z -= fallSpeed * fallSpeed * 81.0f * 0.125f;
    }
    const float height = std::max(flightPosition.z, 0.0f);
    setPosition(flightPosition.x, flightPosition.y, height);
    // The exact comparison works because max returns 0 itself for any height at or below the
    // ground.
    if (height == 0.0f)
        setState(ITEM_LYING);
}

void Item::stepLeaving(std::uint32_t now) {
    // f runs from 0 to 2 over the 1000 ms. At 250 ms it is 0.5: the swirl has made one of its two
    // turns and the pull is 0.25. Each frame starts from the position the last one left, so the
    // offsets and the pull build up; at the end the pull is 1 and the item is on target. A quiet
    // item stays in place for the same time.
    const std::uint32_t left = msLeft(now, lifetime, kLeavingMs);
    shadowShown = 0;
    if (model && !quiet) {
        const float f = float(kLeavingMs - left) / float(kLeavingMs) * 2.0f;
        ruvo::Vector3f at = getPosition();
        // A swirl first, then a drift, while the pull towards the target grows.
        if (f <= 1.0f) {
            const float turn = 4.0f * std::numbers::pi_v<float> * f;
            at.x += std::sin(turn) * 80.0f;
            at.y += std::cos(turn) * 80.0f;
        } else {
            at.x += f * 30.0f;
            at.y += f * 30.0f;
        }
        at.z += f * 7.5f;
        const float pull = f / 2.0f;
        setPosition(ruvo::lerpClamped(pull, at.x, target.x),
                    ruvo::lerpClamped(pull, at.y, target.y),
                    ruvo::lerpClamped(pull, at.z, target.z));
    }
    if (left == 0)
        markRemoved();
}

} // namespace grv
