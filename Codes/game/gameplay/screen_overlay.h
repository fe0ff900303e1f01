// One pooled chunk drawn flat over the screen (the tutorial spotlight's dark frame and square,
// the finale's black): blended, unlit, without the depth buffer, in one colour, textured or not.
// The caller sets the projection and flushes the pool.
#pragma once

#include <cstdint>

namespace ruvo {
class Renderer;
class Texture;
} // namespace ruvo

namespace grv {

// colour is 0xAABBGGRR; texture null draws the chunk untextured.
void drawScreenChunk(ruvo::Renderer& renderer, const void* vertices, std::uint32_t fvf, int stride,
                     int vertexCount, const std::uint16_t* indices, int indexCount,
                     std::uint32_t colour, ruvo::Texture* texture);

} // namespace grv
