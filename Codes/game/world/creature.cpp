// The creature: construction and tear-down.
#include "world/creature.h"

namespace grv {

Creature::Creature(std::int32_t kind_) : Entity(ENTITY_CREATURE), kind(kind_) {}

Creature::~Creature() = default;

void Creature::update(bool) {}

void Creature::drawGround() {}

} // namespace grv
