// The sine and cosine tables and their lookups.
#include "core/fast_trig.h"

#include <cmath>

namespace ruvo {

namespace {

constexpr int kTableSize = 5000;
constexpr float kStep = 0.00125663704238832f;     // 2pi / 5000 as a float
constexpr float kIndexScale = 795.7747192382812f; // 5000 / 2pi as a float

struct SinCosTables {
    float* cosines;
    float* sines;

    SinCosTables() : cosines(new float[kTableSize]), sines(new float[kTableSize]) {
        for (int i = 0; i < kTableSize; ++i) {
            float a = static_cast<float>(i) * kStep;
            cosines[i] = std::cos(a);
            sines[i] = std::sin(a);
        }
    }
};

// Kept for the life of the process; built once, even with callers on several threads.
const SinCosTables& tables() {
    static const SinCosTables* instance = new SinCosTables();
    return *instance;
}

int tableIndex(float angle) {
    float scaled = angle * kIndexScale;
    if (!std::isfinite(scaled))
        return 0;
    // Large angles are reduced first so the integer conversion stays in range; fmod is exact.
    if (std::fabs(scaled) >= 2147483648.0f)
        scaled = std::fmod(scaled, static_cast<float>(kTableSize));
    int index = static_cast<int>(scaled) % kTableSize;
    return index < 0 ? index + kTableSize : index;
}

} // namespace

void initSinCosTables() {
    tables();
}

float fastCos(float angle) {
    return tables().cosines[tableIndex(angle)];
}

float fastSin(float angle) {
    return tables().sines[tableIndex(angle)];
}

} // namespace ruvo
