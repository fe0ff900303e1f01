// grv::Creature: an animal of a farm level (a chicken, cow, dog, pig, cat or sheep) or a bear
// raiding it, the entity kind of type 3. So far it is the part the level needs to hold and
// delete creatures: its kind, fixed at construction, and its place in the level's numbering.
// Walking, eating, the AI script and the bear box come later; until then its per-frame update
// and its ground drawing do nothing, and its action code is only stored.
#pragma once

#include "world/entity.h"

#include <cstdint>
#include <string>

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

// The code the action step runs each frame (only stored so far).
enum CreatureAction : std::int32_t {
    CREATURE_IDLE = 0,
    CREATURE_DROP = 10,       // drops a product, then walks to a random point
    CREATURE_DROP_SLEEP = 15, // drops a product, then sleeps
};

class Creature : public Entity {
public:
    explicit Creature(std::int32_t kind);
    ~Creature() override;

    void update(bool refreshHud) override;
    // The level's ground pass.
    void drawGround();

    std::int32_t getKind() const { return kind; }
    // The named animation of the model, played once. An animation the model lacks plays
    // nothing (the model is left stopped); nothing without a model.
    void playAnimationOnce(const std::string& name);

    // Taken from the level's creature counter when the creature joins the level; 0 before.
    std::int32_t index = 0;
    std::int32_t kind = 0;
    std::int32_t action = CREATURE_IDLE;
    // Set by the script; a drop request then ends in sleep.
    std::uint8_t sleeping = 0;
};

} // namespace grv
