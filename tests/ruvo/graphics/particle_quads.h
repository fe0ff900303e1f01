// How many quads an emitter of the particle kit hands out now, as the particle pass pulls them;
// shared by the engine's particle and model-emitter tests.
#pragma once

#include "particles/particles.h"

#include <cstdint>

namespace particletest {

inline std::int32_t quadCount(std::int32_t handle) {
    ptc::ParticleGroup group;
    std::int32_t count = 0;
    for (std::int32_t r = ptc::firstParticleGroup(handle, &group); r == ptc::kSuccess;
         r = ptc::nextParticleGroup(&group))
        count += group.count;
    return count;
}

} // namespace particletest
