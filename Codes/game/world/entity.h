// grv::Entity: the base of everything that lives on the field of a farm level (buildings, the
// transport, animals, items, moles, flying targets, butterflies, birds). It holds one model
// instance placed in the world, particle emitters that follow tags of that model, the entity's
// sounds, its type, the removed flag the level deletes it by, the pick data a click finds it
// by, the hover state that makes it glow, and the outside objects to tell when it goes away.
// It also draws the two ground decals every kind uses (the shadow and the turning aura ring)
// and the debug pick cylinder.
//
// The level owns every entity, calls the virtual operations from its game step and its render
// passes, and deletes the entity once it is removed. Anything else that keeps a pointer to an
// entity registers as a grv::IEntityRelatedObjects and drops the pointer when told.
//
// The virtual operations keep their slot order (numbers in the comments). Main thread only.
#pragma once

#include "core/timer.h"
#include "core/vector.h"
#include "resource/mo_emitter.h"
#include "sound/sound_bank.h"
#include "world/pick_shape.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ruvo {
class MOModel;
class Texture;
} // namespace ruvo

namespace grv {

enum EntityType : std::int32_t {
    ENTITY_BUILDING = 1,
    ENTITY_TRANSPORT = 2,
    ENTITY_CREATURE = 3,
    ENTITY_ITEM = 4,
    ENTITY_MOLE = 5,
    ENTITY_SHOOTING = 6,
    ENTITY_BUTTERFLY = 7,
    ENTITY_BIRD = 8,
};

// The fixed pick ids: the car's and the plane's places and the figures standing at them.
// The level hands out the others from a counter that starts at 3.
inline constexpr std::int32_t kPickCarPlace = 1;
inline constexpr std::int32_t kPickPlanePlace = 2;
inline constexpr std::int32_t kPickFirstFree = 3;
inline constexpr std::int32_t kPickCar = 1000;
inline constexpr std::int32_t kPickPlane = 1001;
inline constexpr std::int32_t kPickNothing = -1;

// Kept by an object that holds a pointer to an entity: the entity calls onEntityRemoved from
// its destructor, and the object drops the pointer (it may unregister itself while told).
class IEntityRelatedObjects {
public:
    virtual ~IEntityRelatedObjects() = default;
    virtual void onEntityRemoved() = 0;
};

// Per-channel blend of two packed colours: each byte becomes a + (b - a) x t, truncated and
// held within 0 to 255 (a negative t would otherwise wrap a channel round).
std::uint32_t lerpColor(std::uint32_t a, std::uint32_t b, float t);

// One textured ground quad of half side half at height in frame (the world matrix is pushed
// and frame multiplied in), drawn alone between two flushes of the pool with culling off:
// blended, unlit, without the depth buffer, pulled forward by depthBias, in colour
// (0xAABBGGRR).
void drawGroundQuad(ruvo::Texture* texture, const float frame[16], float half, float height,
                    float depthBias, std::uint32_t colour);

class Entity {
public:
    // The decals' vertices: position and texture coordinates, 20 bytes.
    struct DecalVertex {
        float x, y, z, u, v;
    };
    static constexpr float kShadowHeight = 5.0f;
    static constexpr float kShadowDepthBias = -0.001f;
    static constexpr float kAuraDepthBiasStep = -0.0005f;
    static constexpr float kAuraTurnPerMs = 0.0005f; // radians: one turn in about 12.6 s
    static constexpr float kHoverHighlight = 1.5f;

    explicit Entity(std::int32_t type);
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    virtual ~Entity();                        // 1
    virtual void updateLogic() {}             // 2: the level's game step (general list)
    virtual void update(bool refreshHud) = 0; // 3: per-frame animation and drawing
    virtual void drawAura(ruvo::Texture* texture, float layer, float size); // 4
    virtual void drawShadow(ruvo::Texture* texture, float size);            // 5
    // 6: 1.5 while hovered, else the material's neutral value (1 with shaders, where the
    // highlight is a factor; 0 on the fixed path).
    virtual void applyHighlight();
    virtual ruvo::Vector3f getPosition() const;                     // 7: the origin without a model
    virtual void onClick() {}                                       // 8
    virtual void markRemoved() { removed = 1; }                     // 9
    virtual bool isRemoved() const { return removed != 0; }         // 10
    virtual bool isPlaceholder() const { return true; }             // 11
    virtual std::int32_t getPickId() const { return pickId; }       // 12
    virtual void setPickable(bool value, std::int32_t id);          // 13
    virtual void drawPickShape();                                   // 14: debug cylinder
    virtual void collectPickShapes(std::vector<PickShape>& shapes); // 15
    virtual void addRelatedObject(IEntityRelatedObjects* object);   // 16
    // 17: every entry of object.
    virtual void removeRelatedObject(IEntityRelatedObjects* object);

    // hoverTime goes back to 0 only when the value changes.
    void setHovered(bool value);
    // The model's translation; nothing without a model.
    void setPosition(float x, float y, float z);

    std::int32_t getType() const { return type; }
    // Every entity of the process gets its own serial (never 0, never given twice), so a
    // script's block of an entity can tell the entity it was made for from a new one at the
    // same address.
    std::uint64_t getSerial() const { return serial; }
    // The entity alive under serial, when it stands at address; null otherwise. Reads nothing
    // through address, which may be gone. Main thread only, as all entities.
    static Entity* findLive(const void* address, std::uint64_t serial);
    // The entity alive under serial, or null.
    static Entity* bySerial(std::uint64_t serial);
    const std::vector<IEntityRelatedObjects*>& getRelatedObjects() const { return relatedObjects; }
    // The pick colour: opaque, the low 24 bits of the id below (material colour order).
    static std::uint32_t pickColour(std::int32_t id) {
        return 0xFF000000u | (std::uint32_t(id) & 0x00FFFFFFu);
    }

    std::unique_ptr<ruvo::MOModel> model;
    ruvo::ObjectMap emitters; // owned
    std::unique_ptr<ruvo::Stopwatch> stopwatch;
    std::array<std::unique_ptr<ruvo::MOModel>, 6> effectModels;
    std::uint8_t removed = 0;
    std::uint8_t pickable = 0;
    std::int32_t pickId = 0;
    float scale = 1.0f; // of the shadow
    ruvo::SoundBank sounds;
    std::int32_t type = 0;
    std::uint8_t hovered = 0;
    float hoverTime = 0.0f;
    std::vector<IEntityRelatedObjects*> relatedObjects; // not owned
    // The material colour of the decal chunks: the kinds tint an aura with it around a
    // drawAura and put it back to white.
    std::uint32_t decalColour = 0xFFFFFFFFu;

private:
    std::uint64_t serial = 0;

protected:
    // One decal quad of half side half at height in frame (the world matrix is pushed and
    // frame multiplied in), drawn alone between two flushes of the pool.
    void drawDecal(ruvo::Texture* texture, const float frame[16], float half, float height,
                   float depthBias);
    // The debug shapes' states and colour, inside a world matrix the caller pushed.
    void preparePickShape();
    // With those states, the debug sphere of radius (10 x 10 segments) at the world matrix.
    void drawPickSphere(float radius);
    // The debug cylinder around the model in the pick colour (nothing without a model).
    void drawPickCylinder();
    // Game time (the timer's channel 0) in milliseconds.
    static std::uint32_t gameMs();
};

} // namespace grv
