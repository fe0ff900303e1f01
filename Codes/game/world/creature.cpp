// The creature: construction and tear-down.
#include "world/creature.h"

#include "resource/mo_mesh.h"

namespace grv {

Creature::Creature(std::int32_t kind_) : Entity(ENTITY_CREATURE), kind(kind_) {}

Creature::~Creature() = default;

void Creature::update(bool) {}

void Creature::drawGround() {}

void Creature::playAnimationOnce(const std::string& name) {
    if (!model)
        return;
    if (!model->SetAnimation(name)) {
        model->playing = 0;
        return;
    }
    model->playing = 1;
    model->looping = 0;
}

} // namespace grv
