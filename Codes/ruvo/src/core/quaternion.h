// The engine's rotation quaternion value type.
#pragma once

namespace ruvo {

// (x, y, z) is the vector part; the default is the identity rotation.
struct Quaternionf {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

} // namespace ruvo
