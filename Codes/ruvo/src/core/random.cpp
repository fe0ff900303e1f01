// The engine's random-number services.
#include "core/random.h"

#include "system/system.h"

#include <cmath>
#include <limits>

std::int32_t randomInt(std::int32_t lo, std::int32_t hi) {
    if (lo == hi)
        return lo;
    int r = win::rand();
    // In 64 bits: hi - lo + 1 may not fit an int32 for extreme bounds.
    float d = static_cast<float>(static_cast<std::int64_t>(hi) - lo + 1);
    float q = static_cast<float>(32767.0 / static_cast<double>(d) + 1.0);
    float value = std::trunc(static_cast<float>(r) / q + static_cast<float>(lo));
    // Extreme bounds can round past the int32 range, where the conversion is undefined.
    if (!(value > -2147483648.0f))
        return std::numeric_limits<std::int32_t>::min();
    if (!(value < 2147483648.0f))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

float randomFloat(float hi, float lo) {
    if (lo == hi)
        return hi;
    float r = static_cast<float>(win::rand());
    return r / (32767.0f / (hi - lo + 1.0f) + 1.0f) + lo;
}

float randomUnit() {
    return randomFloat(1000.0f, 0.0f) / 1000.0f;
}
