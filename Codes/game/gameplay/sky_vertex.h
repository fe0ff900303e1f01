// The sky boxes' vertex: a position, a normal and a cube-map direction of three floats, drawn
// straight from memory with its flexible vertex format. The scenes' sky boxes and the planet's
// share it.
#pragma once

#include "d3d9/d3d9.h"

#include <cstdint>

namespace grv {

struct SkyVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v, w;
};
static_assert(sizeof(SkyVertex) == 36);

constexpr std::uint32_t kSkyFvf =
    d3d9::D3DFVF_XYZ | d3d9::D3DFVF_NORMAL | d3d9::D3DFVF_TEX1 | d3d9::D3DFVF_TEXCOORDSIZE3(0);

} // namespace grv
