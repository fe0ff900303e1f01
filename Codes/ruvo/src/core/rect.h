// The engine's rectangle value type: left, top, right, bottom.
#pragma once

#include "core/vector.h"

namespace ruvo {

struct Rect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    // True when any of the four values differs (exact comparison).
    bool operator!=(const Rect& b) const {
        return left != b.left || top != b.top || right != b.right || bottom != b.bottom;
    }
    Vector2f center() const { return {left + (right - left) * 0.5f, top + (bottom - top) * 0.5f}; }
};

} // namespace ruvo
