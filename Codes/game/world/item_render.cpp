// An item's drawing: the model with its grow, wiggle, spoil pulse and fade, the ground decals,
// and the pick sphere.
#include "world/item.h"

#include "core/device_manager.h"
#include "core/timer.h"
#include "graphics/renderer.h"
#include "graphics/static_geometry.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace grv {

namespace {

constexpr float kInteractionSize = 1.7f;
constexpr float kItemSize = 1.1f;

ruvo::Renderer* renderer() {
    return ruvo::DeviceManager::getInstance().getRenderer();
}

ruvo::MOMaterial* firstMaterial(ruvo::MOModel* model) {
    ruvo::WrappedMesh* first = model ? model->getWrappedMeshByIndex(0) : nullptr;
    return first ? first->material : nullptr;
}

} // namespace

void Item::restoreHighlight() {
    // 1 with shaders; the fixed path adds the highlight, so its neutral value is 0.
    if (ruvo::MOMaterial* material = firstMaterial(model.get())) {
        ruvo::Renderer* r = renderer();
        material->highlight = r && r->hasShaderSupport() ? 1.0f : 0.0f;
    }
}

void Item::drawModel() {
    if (model)
        model->render();
}

void Item::update(bool) {
    const float frameSeconds = getFrameSeconds();
    if (kind == ItemKind::Grass) {
        // Growth runs at 10 per second, so a frame of 0.02 s adds 0.2 and a tuft reaches full size
        // in five such frames; the cap of 1 keeps a long frame to one full step. An eaten tuft
        // shrinks at the same rate.
        const float grow = std::min(frameSeconds * 10.0f, 1.0f);
        scale = std::clamp(eaten ? scale - grow : scale + grow, 0.0f, 1.0f);
    } else {
        scale = 1.0f;
    }
    applyHighlight();
    // Waits for the animation already playing to end before the endless wiggle starts. An eaten
    // tuft must not restart it: step removes the tuft once its model stops playing, and a looping
    // clip would keep it on the field.
    if (kind == ItemKind::Grass && model && !model->playing && !eaten) {
        model->playAnimation("wiggle");
        model->looping = 1;
    }
    if (model) {
        model->update(stopwatch ? stopwatch->elapsed() : 0.0f);
        const float size =
            sizeFactor * (kind == ItemKind::Interaction ? kInteractionSize : kItemSize);
        model->scale = {size, size, size};
    }

    ruvo::MOMaterial* material = firstMaterial(model.get());
    if (kind == ItemKind::Grass) {
        // Culling is off for the tuft so that both sides of its blades show, and goes back on for
        // whatever is drawn next.
        ruvo::Renderer* r = renderer();
        if (r)
            r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 0);
        drawModel();
        if (r)
            r->setRenderState(ruvo::STATE_CULL_CLOCKWISE, 1);
    } else if (state == ITEM_LYING) {
        // The sum is taken in 64 bits and compared with lifetime, so a lifetime under 3000 cannot
        // underflow. With a lifetime of 10000 the pulse begins at age 7000, where k is 0; at age
        // 8500 k is 1500.
        const bool pulsing =
            lifetime != 0 && std::uint64_t(age) + kPulseMs >= lifetime && !freshnessKept();
        if (pulsing && material) {
            const std::int64_t k = std::int64_t(age) + kPulseMs - std::int64_t(lifetime);
            material->highlight = spoilPulse(std::int32_t(k));
            drawModel();
            restoreHighlight();
        } else {
            drawModel();
        }
    } else if (state == ITEM_LEAVING || state == ITEM_VANISHING) {
        // In these two states lifetime holds the game time at which the state began. After 250 ms
        // f is 0.5, so the model is no longer drawn, though step keeps the item longer.
        const std::uint32_t passed = gameMs() - lifetime;
        const float f = float(std::min(passed, kVanishingMs)) / float(kVanishingMs);
        if (material && !freshnessKept())
            material->highlight = f / 3.0f + 1.0f;
        // The particles go on after the model is gone.
        if (f < 0.5f)
            drawModel();
    } else {
        drawModel();
    }
    ruvo::updateAllObjects(emitters);
}

void Item::drawGround() {
    if (carried || state != ITEM_LYING)
        return;
    if (shadowShown)
        drawShadow(shadowTexture, shadowSize);
    if (kind == ItemKind::Grass)
        return;
    ruvo::Renderer* r = renderer();
    if (!r)
        return;
    r->pushMatrix();
    // The ring grows to full size over the first 500 ms of age, half size at 250. Age also counts
    // during a throw, so a product that flew longer than that lands with a full ring.
    const float strength = std::min(float(age) / 500.0f, 1.0f);
    const float ms = float(gameMs());
    decalColour =
        lerpColor(kAuraColour, 0xFFFFFFFFu, std::sin(ms * 0.001f) / std::numbers::pi_v<float>);
    drawAura(auraTexture, 1.0f, (2.0f * std::sin(ms * 0.01f) + shadowSize) * strength);
    decalColour = 0xFFFFFFFFu;
    r->popMatrix();
}

void Item::setPickable(bool value, std::int32_t id) {
    // Tufts return here without a pick id, so collectPickShapes passes over them while their id is
    // 0.
    if (kind == ItemKind::Grass || !model)
        return;
    ruvo::MOMesh* mesh = model->getFirstMesh();
    if (!mesh)
        return;
    // The mesh's pick colour, as its debug drawing shows it: the id's low bytes, red first.
    mesh->debugColour[0] = std::uint8_t(id & 0xFF);
    mesh->debugColour[1] = std::uint8_t((id >> 8) & 0xFF);
    mesh->debugColour[2] = std::uint8_t((id >> 16) & 0xFF);
    mesh->debugColourSet = value ? 1 : 0;
    pickId = id;
}

void Item::collectPickShapes(std::vector<PickShape>& shapes) {
    if (carried || !pickable || pickId == 0 || !model)
        return;
    const ruvo::Vector3f at = getPosition();
    shapes.push_back({kPickRadius, at.x, at.y, at.z, pickId});
}

void Item::drawPickShape() {
    ruvo::Renderer* r = renderer();
    if (carried || !pickable || pickId == 0 || !model || !r)
        return;
    r->pushMatrix();
    r->multiplyMatrix(ruvo::MATRIX_WORLD, model->transform.m);
    drawPickSphere(kPickSphereSize);
    r->popMatrix();
}

} // namespace grv
