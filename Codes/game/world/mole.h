// grv::Mole: a mole (entity type 5) that comes up beside a product on the field, holds it and
// escapes with it unless the player beats it first. So far it is the part the level's game
// step reads when it removes a mole: its kind, the hits it still needs, its state (beaten or
// not), where it stands and the product it holds, with letting go of that product, and the
// hit a click gives it. The
// models, sounds, state machine, hits and drawing come later; until then it never changes
// state on its own.
//
// The held product and the mole know each other through the related-object links of the
// entity base, so whichever is deleted first clears the other's pointer. Main thread only.
#pragma once

#include "core/vector.h"
#include "world/entity.h"

#include <array>
#include <cstdint>

namespace grv {

class Item;

enum MoleState : std::int32_t {
    MOLE_CREATED = 1,
    MOLE_LAUGHING = 2,
    MOLE_IDLING = 3,
    MOLE_STUNNED = 4,
    MOLE_GOING_DOWN = 5,
    MOLE_COMING_UP = 7,
    MOLE_SURFACING = 8,
    MOLE_SETTLING = 9,
    MOLE_LEAVING = 10,
    MOLE_BEATEN = 11,
    MOLE_ESCAPED = 12,
    MOLE_HIT = 13,
};

class Mole : public Entity, public IEntityRelatedObjects {
public:
    static constexpr std::int32_t kKinds = 3;

    // A mole of kind 0, 1 or 2 (2, 3 and 5 hits) at its waiting place, holding nothing.
    explicit Mole(std::int32_t kind);
    // Lets go of the held product's link first.
    ~Mole() override;

    void update(bool) override {}
    // Where the mole stands, not its model's place.
    ruvo::Vector3f getPosition() const override { return position; }

    // With a product: the mole holds it (where it lay is kept, and the product is marked
    // carried). With none: a held product is set down where it lay and let go.
    void grabItem(Item* item);
    // The hits its own kind still needs; 0 for a kind outside 0 to 2.
    std::int32_t hitsLeftOfKind() const;
    // A hit: one of the hits its kind still needs is taken, unless it escaped (state 12) or
    // none is left. Its states, effects and sound on a hit come with the rest of the mole.
    void onClick() override;

    // grv::IEntityRelatedObjects: the held product is going away.
    void onEntityRemoved() override { product = nullptr; }

    Item* product = nullptr; // not owned; see grabItem
    std::int32_t kind = 0;
    std::array<std::int32_t, kKinds> hitsLeft{2, 3, 5};
    ruvo::Vector3f position{595.0f, 515.0f, 0.0f};
    std::int32_t state = MOLE_CREATED;
    ruvo::Vector3f productHome;
};

} // namespace grv
