// The entity base: construction and tear-down, hover and highlight, placement, pick data and
// the related objects.
#include "world/entity.h"

#include "core/device_manager.h"
#include "graphics/renderer.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"
#include "world/creature.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace grv {

std::uint32_t lerpColor(std::uint32_t a, std::uint32_t b, float t) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float from = float((a >> shift) & 0xFFu);
        const float to = float((b >> shift) & 0xFFu);
        const float channel = std::clamp(std::trunc(from + (to - from) * t), 0.0f, 255.0f);
        out |= std::uint32_t(channel) << shift;
    }
    return out;
}

namespace {

// The entities alive now, by serial.
std::unordered_map<std::uint64_t, Entity*>& liveEntities() {
    static std::unordered_map<std::uint64_t, Entity*> entities;
    return entities;
}

std::uint64_t nextSerial = 0;

} // namespace

Entity::Entity(std::int32_t type) : type(type), serial(++nextSerial) {
    liveEntities()[serial] = this;
}

Entity* Entity::bySerial(std::uint64_t serial) {
    const auto found = liveEntities().find(serial);
    return found == liveEntities().end() ? nullptr : found->second;
}

Entity* Entity::findLive(const void* address, std::uint64_t serial) {
    Entity* live = bySerial(serial);
    return live && static_cast<const void*>(live) == address ? live : nullptr;
}

std::uint32_t Entity::gameMs() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].time;
}

Entity::~Entity() {
    liveEntities().erase(serial);
    ruvo::deleteAllObjects(emitters);
    // Each entry is taken off before its object is told, so an object that unregisters itself
    // (or another) while told leaves nothing behind to walk over.
    while (!relatedObjects.empty()) {
        IEntityRelatedObjects* object = relatedObjects.front();
        relatedObjects.erase(relatedObjects.begin());
        if (object)
            object->onEntityRemoved();
    }
    model.reset();
    stopwatch.reset();
    for (std::unique_ptr<ruvo::MOModel>& effect : effectModels)
        effect.reset();
    relatedObjects.clear();
    sounds.sounds.clear(); // the sounds stay with the content manager
}

void Entity::applyHighlight() {
    if (!model)
        return;
    ruvo::WrappedMesh* first = model->getWrappedMeshByIndex(0);
    if (!first || !first->material)
        return;
    if (hovered) {
        first->material->highlight = kHoverHighlight;
        return;
    }
    // The neutral value: a shader multiplies by the highlight, the fixed path adds it.
    ruvo::Renderer* renderer = ruvo::DeviceManager::getInstance().getRenderer();
    first->material->highlight = renderer && renderer->hasShaderSupport() ? 1.0f : 0.0f;
}

ruvo::Vector3f Entity::getPosition() const {
    return model ? model->transform.getTranslation() : ruvo::Vector3f{};
}

void Entity::setPickable(bool value, std::int32_t id) {
    pickable = value ? 1 : 0;
    pickId = id;
}

void Entity::collectPickShapes(std::vector<PickShape>& shapes) {
    if (!model)
        return;
    const ruvo::Vector3f at = getPosition();
    const float radius = model->getMaxSizeXY() / 2.0f;
    shapes.push_back({radius, at.x, at.y, at.z, pickId});
    // The tall bear can be hit over its whole height: two more spheres stacked above.
    if (type == ENTITY_CREATURE && static_cast<const Creature*>(this)->isBear())
        for (float lift : {radius, 2.0f * radius})
            shapes.push_back({radius, at.x, at.y, at.z + lift, pickId});
}

void Entity::addRelatedObject(IEntityRelatedObjects* object) {
    relatedObjects.push_back(object);
}

void Entity::removeRelatedObject(IEntityRelatedObjects* object) {
    std::erase(relatedObjects, object);
}

void Entity::setHovered(bool value) {
    const std::uint8_t next = value ? 1 : 0;
    if (next != hovered)
        hoverTime = 0.0f;
    hovered = next;
}

void Entity::setPosition(float x, float y, float z) {
    if (model)
        model->transform.setTranslation({x, y, z});
}

} // namespace grv
