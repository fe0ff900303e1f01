// Tag objects: ruvo::MOObject, something hung on a named tag of a model, and ruvo::MOEmitter, a
// particle effect that follows the tag. An emitter owns its own copy of a loaded effect in the
// particle manager; once per frame, inside the frame (it reads the renderer's world matrix), its
// update moves that copy to the tag's place in the world and switches it off when the effect
// has run out. Game entities keep their objects in object maps (name -> object, owned) and drive
// them with the map helpers at the end. Main thread only.
#pragma once

#include "core/quaternion.h"
#include "core/vector.h"

#include <cstdint>
#include <map>
#include <string>

namespace ruvo {

class MOModel;
class MOTag;
class MP_Emitter;

enum MOObjectKind : std::int32_t {
    OBJECT_PLAIN = 0,
    OBJECT_EMITTER = 1,
};

class MOObject {
public:
    // Bound to model's tag of that name (none when the model has no such tag).
    MOObject(MOModel* model, const std::string& tagName);
    MOObject(const MOObject&) = delete;
    MOObject& operator=(const MOObject&) = delete;
    virtual ~MOObject();

    virtual void update() {}

    const char* getName() const { return name; }
    // Keeps a copy; null clears it.
    void setName(const char* text);

    char* name = nullptr; // owned
    std::int32_t kind = OBJECT_PLAIN;
    MOTag* tag = nullptr;
    MOModel* model = nullptr; // not owned
};

class MOEmitter : public MOObject {
public:
    MOEmitter(MOModel* model, const std::string& tagName);
    // Stops and deletes the owned particle emitter.
    ~MOEmitter() override;

    // Follows the tag: the model's transform on the renderer's world matrix.
    void update() override;
    // Gives this object its own copy of the named effect and starts it finishing (state 2); the
    // name it already has restarts it instead. An unknown name is logged and leaves none.
    void setParticlesEffectName(const std::string& effectName);
    // Restarts the effect and runs (state 1) or stops (state 0) it.
    void setEnabled(bool on);
    // 0 loops the effect, 1 lets it stop at its end; others are stored and change nothing.
    // Nothing without an effect.
    void setMode(std::int32_t mode);
    void restart();
    bool isRunning() const;

    // The owned particle emitter; null when there is none, or when someone else deleted it from
    // the particle manager.
    MP_Emitter* getEmitter() const;
    std::int32_t getEmitterHandle() const { return handle; }

    Vector3f lastPosition;    // (0, 0, 0): not placed yet
    Quaternionf lastRotation; // the identity: no direction set yet
    std::uint8_t enabled = 0;
    MP_Emitter* emitter = nullptr;
    std::string effectName;
    float ownerValue = 0.0f; // the owner's; never read here
    std::int32_t mode = 1;
    std::uint8_t ownerFlag = 1; // the owner's; never read here
    float scaleFactor = 1.0f;

private:
    // Switched off by the update when the effect has run out.
    bool hasRunOut() const;

    std::int32_t handle = 0; // the owned emitter's handle
};

// Owned objects by name; the helpers walk it in name order.
using ObjectMap = std::map<std::string, MOObject*>;

void updateAllObjects(ObjectMap& objects);
// setEnabled on every emitter (plain objects are passed over).
void enableAllEmitters(ObjectMap& objects);
void disableAllEmitters(ObjectMap& objects);
// Deletes every object, then empties the map.
void deleteAllObjects(ObjectMap& objects);
// deleteAllObjects, then deletes the map itself.
void destroyObjectMap(ObjectMap* objects);

} // namespace ruvo
