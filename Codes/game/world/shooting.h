// grv::Shooting: a flying target (entity type 6): a bird, a bee, a butterfly, an owl, fruit on
// a tree and the like, which the player clicks for combometer points. So far it is the part
// the level's game step reads when it removes a target: its kind, 0 to 12. Its models, paths,
// motion, glow and hit effect come later; until then it never removes itself.
#pragma once

#include "world/entity.h"

#include <cstdint>

namespace grv {

class Shooting : public Entity {
public:
    explicit Shooting(std::int32_t kind);

    void update(bool) override {}

    std::int32_t kind = 0;
};

} // namespace grv
