// Tag objects and the particle emitters that follow model tags, with the object-map helpers.
#include "resource/mo_emitter.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "core/matrix.h"
#include "core/string_utils.h"
#include "graphics/particle_manager.h"
#include "graphics/renderer.h"
#include "particles/particles.h"
#include "resource/mo_mesh.h"

#include <cstdlib>

namespace ruvo {

// ---- MOObject --------------------------------------------------------------------------------

MOObject::MOObject(MOModel* model, const std::string& tagName)
    : tag(model ? model->getTag(tagName) : nullptr), model(model) {}

MOObject::~MOObject() {
    std::free(name);
}

void MOObject::setName(const char* text) {
    std::free(name);
    name = ruvo::strdup(text);
}

// ---- MOEmitter -------------------------------------------------------------------------------

MOEmitter::MOEmitter(MOModel* model, const std::string& tagName) : MOObject(model, tagName) {
    kind = OBJECT_EMITTER;
}

MOEmitter::~MOEmitter() {
    if (!emitter)
        return;
    // Starts as a failure, so an emitter that was already deleted from the manager elsewhere, for
    // which getEmitter gives null, also ends in the error log below.
    std::int32_t result = ptc::kFailure;
    if (MP_Emitter* own = getEmitter()) {
        own->setState(MP_Emitter::STOPPED);
        result = MP_Manager::instance().deleteEmitter(handle);
    }
    if (result != ptc::kSuccess)
        Logger::getInstance().error("MOEmitter::~MOEmitter() Emitter deletion problem\n");
}

MP_Emitter* MOEmitter::getEmitter() const {
    // The pointer alone could outlive its emitter; the manager's table says whether it is ours.
    if (!emitter || MP_Manager::instance().getEmitter(handle) != emitter)
        return nullptr;
    return emitter;
}

void MOEmitter::setParticlesEffectName(const std::string& newName) {
    MP_Manager& manager = MP_Manager::instance();
    // The same name on a live emitter keeps the copy, its handle and its last position. If the
    // copy is gone, the same name falls through and makes a new one.
    if (MP_Emitter* own = getEmitter(); own && effectName == newName) {
        own->setState(MP_Emitter::FINISHING);
        ptc::restartEmitter(handle);
        return;
    }
    // Back to the "not placed yet" values, so the next update sets the new copy's position
    // outright instead of moving it by a difference from the old one's place.
    lastPosition = Vector3f();
    lastRotation = Quaternionf::identity();
    if (getEmitter())
        manager.deleteEmitter(handle);
    // Cleared before the lookup, so that when no effect is found getEmitter gives null and the
    // other methods do nothing.
    emitter = nullptr;
    handle = 0;
    effectName = newName;

    MP_Emitter* found = manager.findEmitter(newName.c_str());
    if (!found) {
        Logger::getInstance().error("MOTag::setParticlesEffectName() Effect '%s' did not found\n",
                                    newName.c_str());
        return;
    }
    const std::int32_t id = manager.duplicateEmitter(found->getHandle());
    emitter = manager.getEmitter(id);
    if (!emitter)
        return; // the kit refused the copy and said why
    handle = id;
    ptc::setMovingDirection(id, true);
    ptc::setMovingPosition(id, true);
    ptc::setLayerTime(id, 0.0);
    emitter->setState(MP_Emitter::FINISHING);
}

void MOEmitter::setEnabled(bool on) {
    MP_Emitter* own = getEmitter();
    if (!own)
        return;
    // Restarting comes before the state is set, so the requested state is the last one written.
    // Switching off therefore restarts the effect too.
    ptc::restartEmitter(handle);
    enabled = on ? 1 : 0;
    own->setState(on ? MP_Emitter::RUNNING : MP_Emitter::STOPPED);
}

void MOEmitter::setMode(std::int32_t newMode) {
    if (!getEmitter())
        return;
    mode = newMode;
    if (mode == 0)
        ptc::setContinuous(handle, true);
    else if (mode == 1)
        ptc::setContinuous(handle, false);
}

void MOEmitter::restart() {
    if (getEmitter())
        ptc::restartEmitter(handle);
}

bool MOEmitter::isRunning() const {
    const MP_Emitter* own = getEmitter();
    return own && own->getState() == MP_Emitter::RUNNING;
}

bool MOEmitter::hasRunOut() const {
    // The play position matters only in mode 1, where reaching the interval's end or the duration,
    // or being outside the interval, counts as the end. Other modes rely on the end flag alone.
    if (mode == 1) {
        const double position = ptc::getPlayPosition(handle);
        if (position >= ptc::getIntervalEnd(handle) || position >= ptc::getDuration(handle) ||
            !ptc::isInsideInterval(handle))
            return true;
    }
    return ptc::getEndFlag(handle);
}

void MOEmitter::update() {
    MP_Emitter* own = getEmitter();
    if (!own || !tag || !model)
        return;
    // A stopped emitter is not moved and lastPosition stays. If it stopped at (1, 0, 0) and the
    // tag is at (5, 0, 0) when it runs again, the next update moves it by (4, 0, 0).
    if (own->getState() != MP_Emitter::RUNNING && own->getState() != MP_Emitter::FINISHING)
        return;
    // The tag's place in the world: its position through the model's transform (its scale
    // aside) on whatever parent transform the owner has on the renderer's stack.
    Renderer* renderer = DeviceManager::getInstance().getRenderer();
    Matrix4f world = model->transform;
    // Everything after the push must reach the popMatrix at the end; an early return in between
    // would leave the model's transform on the renderer's stack. Without a renderer, world stays
    // the model's transform alone.
    if (renderer) {
        renderer->pushMatrix();
        renderer->multiplyMatrix(MATRIX_WORLD, model->transform.m);
        renderer->getMatrix(MATRIX_WORLD, world.m);
    }
    const Vector3f position = world.transformPoint(tag->position);
    const Quaternionf rotation = tag->rotation;

    if (lastPosition.x == 0.0f && lastPosition.y == 0.0f && lastPosition.z == 0.0f)
        own->setPosition(position);
    else
        own->movePosition(position - lastPosition);
    lastPosition = position;
    // Only the first rotation other than the identity turns the effect.
    if (lastRotation.x == 0.0f && lastRotation.y == 0.0f && lastRotation.z == 0.0f &&
        lastRotation.w == 1.0f)
        own->setDirection(rotation);
    lastRotation = rotation;
    // The effect takes one factor, so the three axes are averaged: a tag scale of (1, 2, 3) with
    // scaleFactor 2 gives 6 * 2 / 3 = 4.
    ptc::setScale(handle, (tag->scale.x + tag->scale.y + tag->scale.z) * scaleFactor / 3.0f);

    // This leaves the state at STOPPED, so later updates return at the state check until the state
    // is changed again.
    if (hasRunOut())
        setEnabled(false);
    if (renderer)
        renderer->popMatrix();
}

// ---- Object maps -----------------------------------------------------------------------------

void updateAllObjects(ObjectMap& objects) {
    for (auto& [name, object] : objects)
        if (object)
            object->update();
}

namespace {

void enableEmitters(ObjectMap& objects, bool on) {
    for (auto& [name, object] : objects) {
        // The kind is a cheap test that spares plain objects the dynamic_cast.
        if (!object || object->kind == OBJECT_PLAIN)
            continue;
        if (auto* emitter = dynamic_cast<MOEmitter*>(object))
            emitter->setEnabled(on);
    }
}

} // namespace

void enableAllEmitters(ObjectMap& objects) {
    enableEmitters(objects, true);
}

void disableAllEmitters(ObjectMap& objects) {
    enableEmitters(objects, false);
}

void deleteAllObjects(ObjectMap& objects) {
    // The virtual destructor makes this run ~MOEmitter for emitters, and deleting a null entry
    // does nothing.
    for (auto& [name, object] : objects)
        delete object;
    objects.clear();
}

void destroyObjectMap(ObjectMap* objects) {
    if (!objects)
        return;
    deleteAllObjects(*objects);
    delete objects;
}

} // namespace ruvo
