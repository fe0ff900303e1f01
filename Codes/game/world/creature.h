// grv::Creature: an animal of a farm level (a chicken, cow, dog, pig, cat or sheep) or a bear
// raiding it, the entity kind of type 3. So far it is the part the level needs to hold and
// delete creatures: its kind, fixed at construction, and its place in the level's numbering.
// Walking, eating, the AI script and the bear box come later; until then its per-frame update
// and its ground drawing do nothing.
#pragma once

#include "world/entity.h"

#include <cstdint>

namespace grv {

// The kind numbers, shared with the profile's uids under which a kind is bought and counted.
enum CreatureKind : std::int32_t {
    CREATURE_CHICKEN = 1,
    CREATURE_COW = 2,
    CREATURE_DOG = 3,
    CREATURE_PIG = 4,
    CREATURE_BEAR = 5,
    CREATURE_CAT = 6,
    CREATURE_SHEEP = 7,
};

class Creature : public Entity {
public:
    explicit Creature(std::int32_t kind);
    ~Creature() override;

    void update(bool refreshHud) override;
    // The level's ground pass.
    void drawGround();

    std::int32_t getKind() const { return kind; }

    // Taken from the level's creature counter when the creature joins the level; 0 before.
    std::int32_t index = 0;
    std::int32_t kind = 0;
};

} // namespace grv
