// grv::PickShape: one sphere of an entity for ray picking, in the entity's model space until a
// scene takes its centre through the renderer's world matrix.
#pragma once

#include <cstdint>

namespace grv {

struct PickShape {
    float radius = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::int32_t id = -1; // -1: nothing
};

} // namespace grv
