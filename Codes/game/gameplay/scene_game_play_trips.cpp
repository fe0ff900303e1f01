// The car's and the plane's trips as the player sees them, after each drawn frame: the
// vehicles follow their start and finish paths on the field (the places' pick spheres follow
// vehicleTags), and while a trip runs its strip over the HUD shows the vehicle going out and
// back, paced by the profile's trip progress.
#include "gameplay/scene_game_play.h"

#include "core/device_manager.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "ui/game_menu.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace grv {

namespace {

constexpr const char* kPathAnimation = "process";
constexpr const char* kStripOut = "transport";
constexpr const char* kStripBack = "transport_reverse";
const char* const kVehicleTags[SceneGamePlay::kTransportCount] = {"tag_car", "tag_plane"};

// The strips are laid out in the HUD's pixels.
constexpr int kHudWidth = 1280;
constexpr int kHudHeight = 720;
// Near and far depth of the strip's pixel projection. The fixed vehicle heights below, -80 for the
// car and 150 for the plane, must lie inside these ranges or the vehicle would be clipped away.
constexpr float kCarDepth[2] = {-100.0f, 700.0f};
constexpr float kPlaneDepth[2] = {-280.0f, 900.0f};
// On the two 4:3-like windows the strips keep a band of their own at the top.
constexpr int kStripBandHeight = 600;
constexpr int kStripBandTop1024 = 55;
constexpr int kStripBandTop768 = 22;

constexpr int kTrailSprites = 35;
constexpr float kTrailLift = 10.0f;
constexpr float kTrailSize = 10.0f;
constexpr float kCarHeight = -80.0f;
constexpr float kPlaneHeight = 150.0f;
constexpr float kVehicleScale = 0.5f;
constexpr float kLastCarScale = 0.6f; // the level-4 car is drawn smaller
constexpr std::int32_t kLastLevel = 4;
// The plane turns to its heading from this distance to the car, fully within the last 12.
constexpr float kTurnReach = 128.0f;
// Together with the reach this gives the full turn at 128 - 116 = 12 units.
constexpr float kTurnSpan = 116.0f;

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;

ruvo::Renderer* renderer() {
    return ruvo::DeviceManager::getInstance().getRenderer();
}

// Statuses in which the trips stand still on the field and on the strips.
bool tripsStand(GameStatus status) {
    const std::int32_t s = status;
    return s == 9 || s == 11 || (s >= 14 && s <= 20) || s == 22 || s == 23 ||
           (s >= 25 && s <= 27) || (s >= 34 && s <= 36);
}

void playOnce(ruvo::MOModel& model, const char* name) {
    // An animation that could not be selected is not started.
    if (model.SetAnimation(name))
        model.playAnimation(name);
}

bool playsAnimation(const ruvo::MOModel& model, const char* name) {
    return model.currentAnimation && model.currentAnimation->getAnimationName() == name;
}

ruvo::MOTag* tagOf(const ruvo::MOModel* model, const char* name) {
    return model ? model->getTag(name) : nullptr;
}

} // namespace

void SceneGamePlay::postRender() {
    // Leaving here also skips the path updates and the profile's transport update made in
    // drawStrip, so this function moves nothing on while the status lasts.
    if (tripsStand(getStatus()))
        return;
    // Read before stepTrip can change the stripShown flags, so the stopwatch is asked only if a
    // strip was already up.
    float stripSeconds = 0.0f;
    if ((stripShown[0] || stripShown[1]) && stopwatches[0])
        stripSeconds = stopwatches[0]->elapsed();
    stepTrip(0, carModel.get());
    stepTrip(1, planeModel.get());

    ruvo::Renderer* r = renderer();
    if (r)
        r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 0);
    const float dt = getFrameSeconds();
    // The paths advance after stepTrip has looked at them, so the end of a path is noticed on the
    // next rendered frame.
    for (std::size_t side = 0; side < kTransportCount; ++side)
        for (ruvo::MOModel* path : {transportStart[side].get(), transportFinish[side].get()})
            if (path)
                path->update(dt);
    if (r) {
        drawStrip(0, stripSeconds);
        drawStrip(1, stripSeconds);
        r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 0);
    }
}

void SceneGamePlay::stepTrip(std::size_t side, ruvo::MOModel* vehicle) {
    if (!vehicle)
        return;
    const char* tagName = kVehicleTags[side];
    // A reference: the assignments below move the stored trip on.
    std::int32_t& state = tripState[side];
    if (state == kTripAtHome) {
        stripShown[side] = false;
        // At home the vehicle stands on its place in the location model instead of on a path.
        vehicleTags[side] = tagOf(locationModel, tagName);
        vehicle->playing = 0;
        return;
    }
    if (!vehicle->playing)
        playOnce(*vehicle, kPathAnimation);
    if (side == 1)
        stripShown[side] = true;
    // State 0 follows the start path and 2 the finish path. State 1 matches neither branch, so it
    // keeps the last tag and waits to be changed from elsewhere.
    if (state == 0) {
        ruvo::MOModel* path = transportStart[side].get();
        vehicleTags[side] = tagOf(path, tagName);
        // A missing path counts as one that has ended, so a trip cannot hang for want of a model.
        if (!path || !path->playing)
            state = 1;
    } else if (state == 2) {
        ruvo::MOModel* path = transportFinish[side].get();
        vehicleTags[side] = tagOf(path, tagName);
        if (!path || !path->playing)
            state = kTripAtHome;
    }
}

void SceneGamePlay::drawStrip(std::size_t side, float stripSeconds) {
    ruvo::MOModel* strip = side == 0 ? transportCar.get() : transportPlane.get();
    if (!stripShown[side] || !strip)
        return;
    ruvo::Renderer* r = renderer();
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const std::int32_t width = device.getWidth();
    const std::int32_t height = device.getHeight();
    const bool banded = (width == 1280 && height == 1024) || (width == 1024 && height == 768);
    ruvo::ViewportRect saved;
    if (banded) {
        // The old viewport is kept because the band is set for this strip alone and is put back at
        // the end.
        saved = r->getViewport();
        r->setViewport(height == 768 ? kStripBandTop768 : kStripBandTop1024, 0, width,
                       kStripBandHeight);
    }
    const float* depth = side == 0 ? kCarDepth : kPlaneDepth;
    r->setOrtho2DPixel(kHudWidth, kHudHeight, depth[0], depth[1]);

    // Out along the strip, then back.
    strip->looping = 0;
    // A clip has ended or none has begun. After the outward clip comes the reverse one; in any
    // other case the outward clip starts.
    if (!strip->playing) {
        const bool back = playsAnimation(*strip, kStripOut);
        playOnce(*strip, back ? kStripBack : kStripOut);
        if (back && side == 1)
            planeHeading = quaternionFromEuler(0.0f, 0.0f, kHalfPi);
    }
    const std::int32_t transport = std::int32_t(side) + 1;
    const float progress = ProfileManager::getInstance().updateTransport(transport);
    if (const ruvo::MOAnimation* animation = strip->currentAnimation) {
        // The factor 2 spreads progress 0 to 1 over both clips. With 101 frames of 0.04 s a clip
        // lasts 4 s: progress 0.25 gives 2 s, halfway out, and 0.5 gives 4 s, the turning point.
        const float time =
            float(animation->getFrameCount() - 1) * animation->getFrameTime() * 2.0f * progress;
        // The model takes a time step, not an absolute time, so it gets the difference from the
        // previous frame's value.
        strip->update(time - stripTimes[side]);
        stripTimes[side] = time;
    }
    // Passed as a fraction of the HUD's width: x = 320 gives 0.25.
    if (ruvo::MOTag* money = strip->getTag("tag_icon_money"))
        gameMenu->setMoneyOffset(money->position.x / float(kHudWidth));

    drawTrail(*strip);
    drawStripVehicle(side, stripSeconds);
    if (banded)
        r->setViewport(saved.y, saved.x, saved.width, saved.height);
}

void SceneGamePlay::drawTrail(ruvo::MOModel& strip) {
    ruvo::Renderer* r = renderer();
    r->setRenderState(ruvo::STATE_LIGHTING, 0);
    r->setRenderState(ruvo::STATE_TEXTURING, 1);
    r->setRenderState(ruvo::STATE_ALPHA_BLEND, 1);
    r->setRenderState(ruvo::STATE_LIT_MATERIAL_COLORS, 1);
    r->setRenderState(ruvo::STATE_TEXTURE_STAGE, 1);
    // The pixel projection's own view stays: it puts the HUD's pixel (0, 0) at the corner.
    const ruvo::Matrix4f identity;
    r->setMatrix(ruvo::MATRIX_WORLD, identity.m);
    // Blended sprites that wrote depth could hide each other and the vehicle drawn after them.
    // Writing is turned on again after the loop.
    r->setRenderState(ruvo::STATE_DEPTH_WRITE, 0);
    for (int i = 1; i <= kTrailSprites; ++i) {
        const ruvo::MOTag* tag = strip.getTag(ruvo::strprintf("tag_effect_%i", i));
        if (!tag)
            continue;
        // The mean of the three scales times 10: a tag scaled to 0.5 on each axis gives a size of
        // 5.
        const float size = (tag->scale.x + tag->scale.y + tag->scale.z) / 3.0f * kTrailSize;
        if (trailTexture)
            trailTexture->bind(0);
        r->drawBillboard({tag->position.x, tag->position.y - kTrailLift, 0.0f}, identity.m, size);
        if (trailTexture)
            trailTexture->unbind();
    }
    r->setRenderState(ruvo::STATE_DEPTH_WRITE, 1);
}

void SceneGamePlay::drawStripVehicle(std::size_t side, float stripSeconds) {
    const bool car = side == 0;
    ruvo::MOModel* vehicle = car ? carModel.get() : planeModel.get();
    ruvo::MOTag* tag = stripTags[side];
    if (!vehicle || !tag)
        return;
    ruvo::Renderer* r = renderer();
    // The tag's visibility becomes the top byte of the colour: 0.5 gives 127. The clamp keeps the
    // conversion within 0 to 255.
    const std::uint32_t alpha =
        std::uint32_t(std::clamp(tag->visibility, 0.0f, 1.0f) * 255.0f) & 0xFFu;
    r->setMaterialColor((alpha << 24) | 0x00FFFFFFu);
    const ruvo::Vector3f place{tag->position.x, tag->position.y, car ? kCarHeight : kPlaneHeight};
    const ruvo::Matrix4f world = matrixFromQuaternionAndPosition(tag->rotation.conjugate(), place);
    r->setMatrix(ruvo::MATRIX_WORLD, world.m);
    float factor = kVehicleScale;
    if (car && ProfileManager::getInstance().getTransportLevel(ProfileManager::kCar) == kLastLevel)
        factor *= kLastCarScale;
    r->scale(tag->scale.x * factor, tag->scale.y * factor, tag->scale.z * factor);

    const ruvo::Quaternionf base =
        car ? quaternionFromEuler(0.0f, -kHalfPi, -std::numbers::pi_v<float>)
            : quaternionFromEuler(0.0f, -kHalfPi, std::numbers::pi_v<float>);
    ruvo::Quaternionf turn = base;
    if (car) {
        // Strip 0 is drawn before strip 1, so the plane measures its distance to where the car
        // stands in this same frame.
        carStripPosition = tag->position;
    } else if (stripShown[0]) {
        const ruvo::Vector3f d = tag->position - carStripPosition;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (distance < kTurnReach) {
            // At distance 70 the weight is (128 - 70) / 116 = 0.5, and from 12 down it is 1.
            const float t = std::clamp((kTurnReach - distance) / kTurnSpan, 0.0f, 1.0f);
            const ruvo::Quaternionf n =
                (ruvo::Quaternionf::identity() * (1.0f - t) + planeHeading * t).normalized();
            // The weighted sum of two quaternions is not of unit length, hence the normalising
            // before it is used as a rotation.
            turn = base * n;
        }
    }
    rotationFromQuaternion(vehicle->transform, turn);
    // The place on the strip comes from the world matrix. A translation left in the model's own
    // transform would shift the vehicle off it.
    vehicle->transform.setTranslation({});
    vehicle->update(stripSeconds);
    // On its way back along the finish path the plane is still updated but not drawn on the strip.
    // The car is drawn in each state.
    if (car || tripState[side] != 2)
        vehicle->render();
}

} // namespace grv
