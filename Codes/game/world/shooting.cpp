// The flying target: construction.
#include "world/shooting.h"

namespace grv {

Shooting::Shooting(std::int32_t kind_) : Entity(ENTITY_SHOOTING), kind(kind_) {}

} // namespace grv
