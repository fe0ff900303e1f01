// The 3-D scene base's camera: the zoom blend between the far and the near preset, the camera
// the profile remembers for the farm locations, and the drift of the target towards a pointer
// that has rested in one direction.
#include "gameplay/scene_game.h"

#include "graphics/camera.h"
#include "profile/profile_manager.h"

#include <algorithm>
#include <cmath>

namespace grv {

namespace {

constexpr float kRampPerSecond = 0.5f;
constexpr float kBlendFloor = 0.001f;
// The drift's speed: the pointer's distance covered in this many seconds.
constexpr float kDriftSlowness = 300.0f;
constexpr std::int32_t kLastFarmLocation = 3;

// 0 when the target already lies beyond the limit on one side of home and the pointer lies
// further out on that side: the drift may not carry the target further.
float axisFactor(float target, float home, float pointer, float limit) {
    if (target - home > limit && pointer > target)
        return 0.0f;
    if (target - home < -limit && pointer < target)
        return 0.0f;
    return 1.0f;
}

} // namespace

void SceneGame::updateCamera() {
    if (!camera)
        return; // nothing to move before load
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const float seconds = getFrameSeconds();
    camera->setWidth(static_cast<std::uint32_t>(device.getWidth()));
    camera->setHeight(static_cast<std::uint32_t>(device.getHeight()));
    directionHold += seconds;
    if (cameraLocked)
        return;

    zoomRamp = std::clamp(zoomRamp + seconds * kRampPerSecond, 0.0f, 1.0f);
    if (zoomDirection == 1) {
        zoomBlend = zoomBlend + (zoomRatio - zoomBlend) * zoomRamp;
    } else if (zoomBlend != 0.0f) {
        zoomBlend = zoomBlend + (zoomRatio - zoomBlend) * zoomRamp;
        if (zoomBlend < kBlendFloor)
            zoomBlend = 0.0f;
    }

    if (driftEnabled)
        camera->setTarget(camera->getTarget() - drift);
    // The end points are the presets exactly.
    camera->setPosition(ruvo::Vector3f::lerp(farPosition, nearPosition, zoomBlend));
    camera->setTarget(ruvo::Vector3f::lerp(farTarget, nearTarget, zoomBlend));
    if (location >= 0 && location <= kLastFarmLocation)
        ProfileManager::getInstance().storeCamera(camera->getPosition(), camera->getTarget(),
                                                  zoomBlend, zoomDirection, zoomRatio);

    viewTarget = pointerGround;
    stepDrift(seconds);
    drift.x = std::clamp(drift.x, -kDriftLimit, kDriftLimit);
    drift.y = std::clamp(drift.y, -kDriftLimit, kDriftLimit);
    if (driftEnabled)
        camera->setTarget(camera->getTarget() + drift);
}

void SceneGame::stepDrift(float seconds) {
    const ruvo::Vector3f target = camera->getTarget();
    const ruvo::Vector3f direction = (viewTarget - target).normalized();
    // A turn of 90 degrees or more starts the wait again.
    if (!(ruvo::Vector3f::dot(direction, lastDirection) > 0.0f)) {
        directionHold = 0.0f;
        lastDirection = direction;
    }
    const float width =
        static_cast<float>(std::max(ruvo::DeviceManager::getInstance().getWidth(), 0));
    const float distance = std::clamp(ruvo::Vector3f::distance(target, viewTarget), 0.0f, width);
    const float speed = seconds * distance / kDriftSlowness;
    const float dx = viewTarget.x - target.x;
    const float dy = viewTarget.y - target.y;
    const float step = axisFactor(target.x, homeTarget.x, viewTarget.x, kDriftLimit) *
                       axisFactor(target.y, homeTarget.y, viewTarget.y, kDriftLimit) * speed;
    if (step == 0.0f || !(distance > kDriftMinimumDistance) || !(directionHold > kDriftHoldSeconds))
        return;
    const ruvo::Vector2f share = ruvo::Vector2f{std::fabs(dx), std::fabs(dy)}.normalized();
    drift.x += std::copysign(share.x * step, dx);
    drift.y += std::copysign(share.y * step, dy);
}

} // namespace grv
