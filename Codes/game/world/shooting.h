// grv::Shooting: a flying target (entity type 6): a bird, a bee, a butterfly, an owl, fruit on
// a tree and the like, which the player clicks for combometer points. So far it is the part
// the level's game step and the tutorial read: its kind, 0 to 12, the owl's path name, its
// position and the owl's landing flight as the tutorial starts it. Its models, paths, motion,
// glow and hit effect come later; until then it never removes itself.
#pragma once

#include "core/vector.h"
#include "world/entity.h"

#include <cstdint>
#include <string>

namespace grv {

class Shooting : public Entity {
public:
    // pathName is used by the owl (kind 8) only, such as "game_grand_farm_owl_path".
    explicit Shooting(std::int32_t kind, const char* pathName = nullptr);

    void update(bool) override {}

    // The owl's landing flight from behind the field to its perch; a model stands at its
    // start.
    void startOwlLanding();
    // The tutorial's ashberry at its spot (the landing values are the owl's only); a model
    // stands there.
    void placeTutorialTarget();

    std::int32_t kind = 0;
    std::string pathName;
    ruvo::Vector3f position;
    ruvo::Vector3f landingStart;
    ruvo::Vector3f landingTarget;
    std::uint8_t landing = 0;
};

} // namespace grv
