// The planet scene's input and motion: pointer events (with the hint dialog taking them while
// it is up), the drag with its fling and the automatic spin, the wheel zoom, the fly-to a
// location and the icon picking.
#include "frontend/scene_planet.h"

#include "core/device_manager.h"
#include "core/timer.h"
#include "frontend/front_end_codes.h"
#include "frontend/scene_message.h"
#include "gameplay/scene_game.h"
#include "graphics/camera.h"
#include "graphics/renderer.h"
#include "profile/profile_manager.h"
#include "ui/cutscene_menu.h"
#include "world/pick_shape.h"

#include <algorithm>
#include <cmath>

namespace grv {

namespace {

// Single-precision machine epsilon, applied to each matrix element on its own, so in practice any
// real change of the rotation counts as movement.
constexpr float kMatrixTolerance = 1.1920929e-7f;
// While dragging, a rotation unchanged for longer than this drops the drag turn, so letting go
// after holding still throws nothing.
constexpr float kRestMs = 10.0f;
// The decay of a fling stops here instead of at zero, because updateRotation() divides by the
// inertia. Only a release with no measured distance can set it lower.
constexpr float kInertiaFloor = 0.005f;
constexpr float kFlingCap = 0.1f;
constexpr float kDegree = 0.17453292f; // ten degrees in radians, the fling's unit

std::uint32_t tickNow() {
    return ruvo::Timer::getInstance().now();
}

float gameClock() {
    return float(ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].time);
}

float frameDeltaMs() {
    return float(ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].delta);
}

// Stops at the first element that is off by more than the tolerance. A NaN element compares as
// equal, since every comparison with it is false.
bool differs(const ruvo::Matrix4f& a, const ruvo::Matrix4f& b) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > kMatrixTolerance)
            return true;
    return false;
}

// The rotation of q with x, y, z negated, through 2 / |q|^2; a zero q turns nothing.
ruvo::Matrix3f rotationOf(const ruvo::Quaternionf& q) {
    const ruvo::Quaternionf negated{-q.x, -q.y, -q.z, q.w};
    // Negating turns 0 into -0, which still compares equal to 0. Without this test the division by
    // |q|^2 would fill the matrix with NaN.
    if (negated.x == 0.0f && negated.y == 0.0f && negated.z == 0.0f && negated.w == 0.0f)
        return ruvo::Matrix3f::identity();
    return negated.toMatrix3f();
}

// Catches the infinite or NaN result of dividing by a zero inertia before it reaches the rotation
// matrices.
bool isFinite(const ruvo::Quaternionf& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

} // namespace

// Icon ids and fly-to types are numbered differently: icon 1 (town) is type 1, icon 2 (grand farm)
// type 0, icon 3 (village) type 3 and icon 4 (player farm) type 2. The -1 for other ids is ignored
// by startFlyToLocation().
std::int32_t ScenePlanet::typeOfIcon(std::int32_t id) {
    static constexpr std::int32_t kTypes[kIconCount] = {1, 0, 3, 2};
    return id >= 1 && id <= kIconCount ? kTypes[id - 1] : -1;
}

// Second half of the chain from a click to a command: icon 2 gives type 0, which gives command 13,
// while icon 1 gives type 1 and command 10.
std::int32_t ScenePlanet::commandOfType(std::int32_t type) {
    static constexpr std::int32_t kCommands[kIconCount] = {13, 10, 11, 12};
    return type >= 0 && type < kIconCount ? kCommands[type] : -1;
}

bool ScenePlanet::isIconUnlocked(std::int32_t id) {
    // The profile keeps the flags as town, player farm, village, grand farm; icons are numbered
    // town, grand farm, village, player farm.
    static constexpr std::int32_t kFlagOfIcon[kIconCount] = {0, 3, 2, 1};
    // The range test must come before the table is indexed, and it makes an unknown id count as
    // locked.
    if (id < 1 || id > kIconCount)
        return false;
    return ProfileManager::getInstance().getUnlockFlag(kFlagOfIcon[id - 1]) != 0;
}

// The components are in the order x, y, z, w and each entry has about unit length, as slerp
// expects. A type outside 0 to 3 gives the unturned planet.
ruvo::Quaternionf ScenePlanet::presetOf(std::int32_t type) {
    static const ruvo::Quaternionf kByType[kIconCount] = {
        {0.383416f, -0.052031f, 0.026017f, 0.921742f},
        {0.914673f, -0.010421f, 0.055322f, -0.400254f},
        {-0.247671f, 0.07391f, -0.066507f, 0.963729f},
        {0.08983f, 0.93557f, -0.046652f, -0.338324f},
    };
    return type >= 0 && type < kIconCount ? kByType[type] : ruvo::Quaternionf::identity();
}

// --- Pointer ------------------------------------------------------------------------------

void ScenePlanet::onPointerMove(std::int32_t x, std::int32_t y) {
    // Reset before the hint test, so pointer use inside the hint dialog also holds off the idle
    // zoom.
    menuIdle = 0.0f;
    if (hintState == 1 || hintState == 2) {
        hint->onPointerMove(x, y);
        return;
    }
    // A move only records the point. The turn is worked out once a frame in updateRotation(),
    // however many moves arrive in between.
    if (dragging) {
        if (buttonHeld)
            dragPoint = {float(x), float(y)};
        else
            dragging = false;
    }
    pointer = {float(x), float(y)};
}

void ScenePlanet::onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) {
    menuIdle = 0.0f;
    if (hintState == 1 || hintState == 2) {
        hint->onPointerDown(x, y, button);
        return;
    }
    // A left press stops a running flight at the orientation reached so far, and the drag then
    // starts from there.
    if (button == ruvo::BUTTON_LEFT)
        flyActive = false;
    // A second button pressed during a drag is ignored; otherwise it would clear buttonHeld and
    // break the drag off.
    if (dragging)
        return;
    buttonHeld = button == ruvo::BUTTON_LEFT;
    if (button != ruvo::BUTTON_LEFT)
        return;
    const ruvo::Vector2f at{float(x), float(y)};
    // All four points start at the press, so a frame that runs before the first move sees a drag
    // of no length.
    dragStart = lastDragPoint = pressPoint = dragPoint = at;
    // The drag is measured from the orientation at the press, so this must be taken before the
    // first frame of the drag changes workRotation.
    baseRotation = workRotation;
    dragging = true;
    arcball->beginDrag(at);
}

void ScenePlanet::onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) {
    menuIdle = 0.0f;
    if (hintState == 1 || hintState == 2) {
        hint->onPointerUp(x, y, button);
        stepHint();
        return;
    }
    // Wheel notches arrive as button releases.
    if (button == ruvo::BUTTON_WHEEL_FORWARD || button == ruvo::BUTTON_WHEEL_BACK) {
        flyActive = false;
        const float now = float(tickNow());
        // The time is stored even for an ignored notch, so a continuous roll counts as one step
        // until there is a pause of more than 200 ms.
        if (now - lastWheelTime > kWheelInterval) {
            zoomStep += button == ruvo::BUTTON_WHEEL_BACK ? 1 : -1;
            zoomStep = std::clamp(zoomStep, 0, 3);
        }
        lastWheelTime = now;
        // Steps 0 to 3 give 600, about 1033, about 1467 and 1900. The target is set even when the
        // notch was ignored, which also takes back the near distance of a cancelled flight.
        if (zoomStep == 0)
            targetDistance = kNearDistance;
        else if (zoomStep == 3)
            targetDistance = kDefaultDistance;
        else
            targetDistance = float(zoomStep) / 3.0f * 1300.0f + kNearDistance;
        return;
    }
    if (button != ruvo::BUTTON_LEFT)
        return;
    // A release on the very pixel of the press is a click. The icon is the one picked in the last
    // frame.
    if (x == std::int32_t(pressPoint.x) && y == std::int32_t(pressPoint.y) && hoveredIcon != 0)
        startFlyToLocation(typeOfIcon(hoveredIcon));
    inertia = 1.0f;
    buttonHeld = false;
    dragging = false;
    baseRotation = workRotation;
    spinSpeed = 0.0f;
    // A press and release within one frame has no time to measure: it throws nothing.
    const float time = arcball->dragTime();
    // A distance of 0.5 over a time of 1000 gives 0.05; a distance of 2 over the same time gives
    // 0.2, which is capped to 0.1 below.
    const float fling = time > 0.0f ? arcball->dragDistance() / time * 100.0f : 0.0f;
    if (!(time > 0.0f))
        dragRotation = ruvo::Quaternionf::identity();
    inertia = std::min(fling, kFlingCap);
    spinTime = 0.0f;
}

void ScenePlanet::stepHint() {
    if (!hint->takeNextPressed())
        return;
    // One press moves one stage on: the else keeps the change to page two from closing the hint in
    // the same call.
    if (hintState == 1) {
        hint->showHelperText(u"$description_42", true);
        hintState = 2;
    } else if (hintState == 2) {
        closeHint();
    }
}

bool ScenePlanet::isCursorInWindow() const {
    return ruvo::DeviceManager::getInstance().isCursorInWindow();
}

// --- Rotation -----------------------------------------------------------------------------

void ScenePlanet::updateRotation() {
    // A button let go outside the window may never be reported, so the drag is ended here through
    // the normal release path.
    if (dragging && !isCursorInWindow())
        onPointerUp(std::int32_t(pressPoint.x), std::int32_t(pressPoint.y), ruvo::BUTTON_LEFT);

    const float deltaMs = frameDeltaMs();
    if (dragging) {
        dragRotation = arcball->drag(dragPoint.x, dragPoint.y);
        // Each frame turns the orientation held at the press by the whole drag so far, so rounding
        // errors do not add up during a long drag.
        workRotation = ruvo::Matrix3f::multiply(baseRotation, rotationOf(dragRotation));
        ruvo::Matrix3f::toMatrix4f(workRotation, currentRotation);
        if (differs(currentRotation, previousRotation))
            lastMoveTick = tickNow();
        previousRotation = currentRotation;
        // At 60 frames a second one unchanged frame, about 16 ms, is enough to cancel the fling.
        // If the pointer moves again, the next frame's drag() sets the turn anew.
        if (float(tickNow() - lastMoveTick) > kRestMs)
            dragRotation = ruvo::Quaternionf::identity();
        rotationIdle = 0.0f;
        return;
    }

    inertia = std::min(inertia, kFlingCap);
    // dt is in seconds, so a fling falls from the cap 0.1 to the floor 0.005 in 0.95 seconds.
    if (inertia > kInertiaFloor)
        inertia = std::max(inertia - dt * 0.1f, kInertiaFloor);

    // A drag back to its start gives a zero quaternion: no turn, not a fling.
    const bool still =
        dragRotation.isIdentity() || (dragRotation.x == 0.0f && dragRotation.y == 0.0f &&
                                      dragRotation.z == 0.0f && dragRotation.w == 0.0f);
    if (still) {
        if (rotationIdle >= kIdleLimit) {
            rotationIdle = kIdleLimit;
            // The automatic spin waits 0.6 seconds, then gains 0.01 a second and reaches its limit
            // of 0.03 after three more seconds.
            if (spinTime >= 0.6f)
                spinSpeed = std::min(spinSpeed + deltaMs * 0.00001f, kSpinLimit);
            spinTime += dt;
            // The small x and y parts scale with dt, so the spin does not depend on the frame
            // rate. At full speed it turns about 0.085 radians, or five degrees, a second.
            spinRotation = {-spinSpeed * dt, -spinSpeed * dt, 0.0f, 1.0f};
        } else {
            rotationIdle += deltaMs;
            spinRotation = ruvo::Quaternionf::zero();
        }
    } else {
        ruvo::Quaternionf spin =
            ruvo::Quaternionf{-dragRotation.x, -dragRotation.y, -dragRotation.z, dragRotation.w}
                .normalized();
        const ruvo::Quaternionf axisAngle = ruvo::Quaternionf::toAxisAngle(spin);
        const float u =
            std::max({std::fabs(axisAngle.x * axisAngle.w), std::fabs(axisAngle.y * axisAngle.w),
                      std::fabs(axisAngle.z * axisAngle.w)});
        // Dividing by a w that grows with the drag angle evens out the fling: drags of 0.35 and
        // 1.0 radians about one axis end up turning at nearly the same speed.
        if (u > 0.1f)
            spin.w = u / kDegree;
        // A larger w means a smaller turn, so the planet slows as the inertia decays: w is
        // multiplied by 20 at the cap and by 400 at the floor.
        spin.w = spin.w / (inertia * 0.5f);
        spinRotation = isFinite(spin) ? spin : ruvo::Quaternionf::zero();
    }
    // The spin quaternion is taken as it stands (not negated again): its sign was set above.
    const ruvo::Quaternionf& q = spinRotation;
    const ruvo::Matrix3f turn = (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 0.0f)
                                    ? ruvo::Matrix3f::identity()
                                    : q.toMatrix3f();
    workRotation = ruvo::Matrix3f::multiply(baseRotation, turn);
    ruvo::Matrix3f::toMatrix4f(workRotation, currentRotation);
    // Unlike a drag, the spin builds on the result of the frame before, so the base moves along
    // with it.
    baseRotation = workRotation;
    previousRotation = currentRotation;
}

// --- Zoom and fly-to ----------------------------------------------------------------------

void ScenePlanet::updateZoom() {
    if (!camera)
        return;
    const float z = camera->getPosition().z;
    const float d = std::fabs(targetDistance - z);
    if (d > 10.0f) {
        // The speed is in units per frame and grows by 10 a second, from 10 up to 30.
        zoomSpeed = std::min(zoomSpeed + ::getFrameSeconds() * 10.0f, 30.0f);
        if (targetDistance > z)
            camera->setPositionZ(z + zoomSpeed);
        else
            camera->setPositionZ(std::max(z - zoomSpeed, targetDistance));
    } else {
        // Landing exactly on the target matters: stepFlyTo() compares the camera's z with the near
        // distance for equality.
        camera->setPositionZ(targetDistance);
        zoomSpeed = 10.0f;
    }
    const float now = camera->getPosition().z;
    if (now > 1000.0f) {
        camera->setTargetZ(0.0f);
    } else {
        // Closer in, the camera tilts towards the surface.
        camera->setPositionY(now - 1000.0f);
        // At z = 600 the camera sits at y = -400 and looks at z = 350; at z = 800 it sits at y =
        // -200 and looks at z = 150.
        camera->setTargetZ(950.0f - now);
    }
}

void ScenePlanet::startFlyToLocation(std::int32_t type) {
    if (type < 0 || type >= kIconCount)
        return;
    flyActive = true;
    flyDuration = kFlyDuration;
    // Both start from the same clock value, so the progress in stepFlyTo() begins at zero.
    flyStart = flyTime = gameClock();
    flyType = type;
    flyTarget = presets[std::size_t(type)];
    targetDistance = kNearDistance;
}

// --- Picking ------------------------------------------------------------------------------

std::int32_t ScenePlanet::pickIcon() {
    if (owner && owner->getScreenState() == FRONTEND_STATE_MAIN_MENU)
        return 0;
    ruvo::Renderer* r = ruvo::DeviceManager::getInstance().getRenderer();
    if (!r)
        return 0;
    const ruvo::Matrix4f identity;
    r->pushMatrix();
    // With an identity world matrix the two unprojected points come out in world space. The body's
    // rotation may only be set after that.
    r->setMatrix(ruvo::MATRIX_WORLD, identity.m);
    ruvo::Vector3f nearPoint, farPoint;
    r->unprojectPoint(nearPoint, {pointer.x, pointer.y, 0.0f});
    r->unprojectPoint(farPoint, {pointer.x, pointer.y, 1.0f});
    // The icons stand on the body, which turns by the current rotation.
    r->setMatrix(ruvo::MATRIX_WORLD, currentRotation.m);
    const ruvo::Vector3f direction = (farPoint - nearPoint).normalized();
    std::int32_t found = 0;
    for (const IconSphere& icon : icons) {
        const PickShape shape{icon.radius, icon.position.x, icon.position.y, icon.position.z,
                              icon.id};
        const ruvo::Vector3f centre = SceneGame::transformPickCentre(shape);
        // The view runs towards -z: a centre at z = 500 gives a negative product and is kept, one
        // at z = -500 a positive one and is skipped.
        if (ruvo::Vector3f::dot(centre.normalized(), direction) > 0.0f)
            continue; // on the far side
        if (!isIconUnlocked(icon.id))
            continue;
        const PickShape turned{icon.radius, centre.x, centre.y, centre.z, icon.id};
        if (SceneGame::intersectPickSphere(direction, nearPoint, turned) > 0.0f) {
            found = icon.id;
            // The first hit in list order wins. Leaving by break rather than return makes sure the
            // matrix pushed above is popped.
            break;
        }
    }
    r->popMatrix();
    return found;
}

} // namespace grv
