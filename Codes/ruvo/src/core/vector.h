// The engine's 2-D and 3-D vector value types.
#pragma once

#include <cstdint>

namespace ruvo {

struct Vector2f {
    float x = 0.0f;
    float y = 0.0f;
};

struct Vector3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Vector2i {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct Vector3i {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
};

} // namespace ruvo
