// The engine's rectangle value type: left, top, right, bottom.
#pragma once

namespace ruvo {

struct Rect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

} // namespace ruvo
