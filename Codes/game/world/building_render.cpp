// A building in the level's frame: the animation step, the draw pass, the ground pass with the
// shadow and the progress ring, and the pick sphere.
#include "world/building.h"

#include "core/device_manager.h"
#include "graphics/renderer.h"
#include "resource/mo_emitter.h"
#include "resource/mo_mesh.h"

#include <cmath>
#include <numbers>

namespace grv {

namespace {

constexpr std::uint32_t kRingGold = 0xFFFFD800u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kRingFadeIn = 500.0f;  // ms
constexpr float kRingFadeOut = 300.0f; // ms
constexpr float kRingLayer = 1.0f;
constexpr float kPickRadiusDivisor = 1.6f;

ruvo::Renderer* renderer() {
    return ruvo::DeviceManager::getInstance().getRenderer();
}

} // namespace

void Building::advanceAnimation() {
    if (!model)
        return;
    const float step = getFrameSeconds();
    model->update(fast ? 2.0f * step : step);
    animated = 1;
}

void Building::drawGround() {
    if (emptySlot || !showGround || !model)
        return;
    drawShadow(shadowTexture, kShadowFactor * model->getMaxSize());
    ruvo::Renderer* r = renderer();
    if (!producing || !r)
        return;
    r->pushMatrix();
    // Fades in over the cycle's first 500 ms and out over its last 300 ms.
    const std::uint32_t elapsed = gameMs() - productionStart;
    float strength = 1.0f;
    if (float(elapsed) > float(productionTime) - kRingFadeOut)
        strength = (float(productionTime) - float(elapsed)) / kRingFadeOut;
    else if (float(elapsed) < kRingFadeIn)
        strength = float(elapsed) / kRingFadeIn;
    // It shimmers around gold and breathes by 2 units around the building's size.
    const float ms = float(gameMs());
    decalColour = lerpColor(kRingGold, kWhite, std::sin(ms * 0.001f) / std::numbers::pi_v<float>);
    drawAura(auraTexture, kRingLayer, (2.0f * std::sin(ms * 0.01f) + auraSize) * strength);
    decalColour = kWhite;
    r->popMatrix();
}

void Building::setPickable(bool value, std::int32_t id) {
    if (!model || !model->getFirstMesh())
        return;
    Entity::setPickable(value, id);
}

void Building::collectPickShapes(std::vector<PickShape>& shapes) {
    if (!model)
        return;
    const float radius = model->getMaxSizeXY() / kPickRadiusDivisor;
    const ruvo::Vector3f at = getPosition();
    shapes.push_back({radius, at.x, at.y, at.z + radius / 2.0f, pickId});
}

void Building::drawPickShape() {
    // Unlike the other kinds, a building draws it whatever its pick id.
    if (model && pickable)
        drawPickCylinder();
}

} // namespace grv
