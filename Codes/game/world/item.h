// grv::Item: one thing lying on the field (type 4): a grass tuft the player planted and the
// animals eat, or a product an animal laid, a workshop dropped or the plane delivered, waiting
// to be clicked into the storage before it spoils. Items come to the ground by a throw or a
// fall, lie and age, and leave the field by being taken (a leaving flight to target) or by
// spoiling; the level reads removalReason before it deletes a removed item.
//
// Only the uids of the item table have a model, so items are made through Item::create, which
// gives none (with one warning naming the uid) for any other uid or when the kind's model
// cannot be loaded; every caller skips a none. The kind table:
//   301 to 305, 307 to 325  products              "store/models/item_<kind>.mob"
//   326, 327, 328           interaction items     "store/models/<kind>_interaction.mob"
//   401                     a grass tuft          "store/models/grass_<1 to 4>.mob" with the
//                           animations "store/models/animation/grass_<n>_start" and "_wiggle"
//
// The level drives an item every frame: step (unless the world is frozen), drawGround in its
// ground pass, update in its draw pass. Game time paces the leaving and vanishing states, the
// frame time (getFrameSeconds) the age, the throw and the fall.
//
// A carrier (a mole) is a non-owning link kept through the related-object list: a carrier
// deleted first clears carrier, an item deleted first unregisters from its carrier.
#pragma once

#include "core/vector.h"
#include "world/entity.h"

#include <cstdint>
#include <memory>

namespace grv {

inline constexpr std::int32_t kGrassUid = 401;

enum ItemState : std::int32_t {
    ITEM_LYING = 0,     // on the ground; ages; pickable
    ITEM_TAKEN = 1,     // consumed: leaves at the next step
    ITEM_LEAVING = 2,   // flies to target for 1000 ms
    ITEM_SPOILING = 3,  // lifetime over; pickable; vanishes at the next step
    ITEM_VANISHING = 4, // the spoil sound plays; gone after 500 ms
    ITEM_THROWN = 5,    // from a building or an animal
    ITEM_FALLING = 6,   // dropped from the sky
};

enum ItemRemoval : std::int32_t {
    ITEM_REMOVAL_EATEN = 0,     // eaten by an animal, or retired by the profile
    ITEM_REMOVAL_COLLECTED = 1, // collected by a click or by an animal
    ITEM_REMOVAL_MOLE = 2,      // carried off by a mole
    ITEM_REMOVAL_SPOILED = 3,
};

enum class ItemKind { None, Product, Interaction, Grass };

// The kind of a uid by the table above; None for every uid without a model.
ItemKind itemKind(std::int32_t uid);
// The model file of a product or interaction item, or null.
const char* itemModelPath(std::int32_t uid);
// The highlight of a lying product k ms into the last 3000 ms of its life: ten pulses that
// speed up towards the end, between 0.9 and 1.1.
float spoilPulse(std::int32_t k);

class Item : public Entity, public IEntityRelatedObjects {
public:
    static constexpr std::uint32_t kLifetimeMs = 10000;
    static constexpr std::uint32_t kLeavingMs = 1000;
    static constexpr std::uint32_t kVanishingMs = 500;
    static constexpr std::uint32_t kPulseMs = 3000;
    static constexpr float kThrowReach = 220.0f;
    static constexpr float kThrowScatter = 50.0f;
    static constexpr float kDropHeight = 100.0f;
    static constexpr float kPickRadius = 100.0f;
    static constexpr float kPickSphereSize = 70.0f;
    static constexpr std::uint32_t kAuraColour = 0xFF00FFFFu;

    // A new item of uid, or none (one warning) for a uid outside the table or a kind whose
    // model cannot be loaded. A grass tuft draws its variant (randomInt 1 to 4) and then its
    // size factor (win::rand() % 100), in that order.
    static std::unique_ptr<Item> create(std::int32_t uid);

    // Tells the carrier, when there still is one, that it no longer carries this item.
    ~Item() override;

    // reason: an ItemRemoval. A tuft starts to shrink back into the ground; a product is taken.
    // An item already taken, leaving or vanishing (or a tuft already eaten) keeps its course.
    void consume(std::int32_t reason, bool skipAlert);
    // A workshop's throw towards the field centre: it lands near the point 220 towards the
    // origin (within 50).
    void launchFromBuilding(float x, float y, float height);
    // An animal's throw 220 along direction (on the ground plane).
    void launchFrom(const ruvo::Vector3f& position, const ruvo::Vector3f& direction);
    // From the sky: the fall starts at height 100 whatever z is.
    void dropAt(float x, float y, float z);
    // Carried: the emitters stop; set down by a carrier: they start.
    void setCarrier(Entity* value, bool carriedNow);
    bool isCarried() const { return carried != 0; }
    void setQuiet() { quiet = 1; }
    void setSizeFactor(float value) { sizeFactor = value; }
    // Nothing while leaving or vanishing; pickable exactly while lying or spoiling.
    void setState(std::int32_t value);
    // Per-frame logic, while the world is not frozen.
    void step();
    // The shadow and the aura ring, in the level's ground pass.
    void drawGround();

    // grv::Entity.
    void update(bool refreshHud) override;
    bool isRemoved() const override { return removed != 0; }
    void setPickable(bool value, std::int32_t id) override;
    void collectPickShapes(std::vector<PickShape>& shapes) override;
    void drawPickShape() override;

    // grv::IEntityRelatedObjects: the carrier is going away.
    void onEntityRemoved() override { carrier = nullptr; }

    ItemKind getKind() const { return kind; }
    bool isGrass() const { return kind == ItemKind::Grass; }
    std::int32_t getState() const { return state; }
    std::int32_t getRemovalReason() const { return removalReason; }
    // The grass variant (1 to 4), 0 for other kinds.
    std::int32_t getVariant() const { return variant; }

    std::uint8_t carried = 0;
    std::uint8_t quiet = 0;
    std::uint8_t eaten = 0;
    std::uint8_t skipAlert = 0;
    std::int32_t uid = 0;
    std::uint32_t age = 0;
    // While leaving or vanishing: the game time the state began.
    std::uint32_t lifetime = kLifetimeMs;
    std::int32_t state = ITEM_LYING;
    std::uint8_t shadowShown = 1;
    ruvo::Texture* shadowTexture = nullptr;
    float shadowSize = 0.0f;
    ruvo::Vector3f target;
    Entity* carrier = nullptr; // not owned
    ruvo::Texture* auraTexture = nullptr;
    float fallSpeed = 0.0f;
    ruvo::Vector3f direction;
    ruvo::Vector3f flightPosition;
    float sizeFactor = 1.0f;
    std::int32_t removalReason = ITEM_REMOVAL_EATEN;

private:
    Item(std::int32_t uid, ItemKind kind);

    void loadGrass();
    void attachAlert();
    // The throw towards a landing point on the ground.
    void throwTowards(const ruvo::Vector3f& start, const ruvo::Vector2f& landing);
    void stepFlight();
    void stepLeaving(std::uint32_t now);
    void enableAlert();
    void drawModel();
    // The neutral highlight the first mesh's material goes back to after a pulse.
    void restoreHighlight();
    // Collection effect 13 keeps products from spoiling (and from pulsing towards it).
    static bool freshnessKept();

    ItemKind kind = ItemKind::None;
    std::int32_t variant = 0;
};

} // namespace grv
