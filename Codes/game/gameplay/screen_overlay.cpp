// The screen overlays' pooled chunks.
#include "gameplay/screen_overlay.h"

#include "graphics/renderer.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"

namespace grv {

// Fills one pooled chunk in order, first the geometry, then the material, then the draw call, so
// that the chunk is complete when it is drawn.
void drawScreenChunk(ruvo::Renderer& renderer, const void* vertices, std::uint32_t fvf, int stride,
                     int vertexCount, const std::uint16_t* indices, int indexCount,
                     std::uint32_t colour, ruvo::Texture* texture) {
    ruvo::Geometry* chunk = renderer.allocChunk();
    chunk->setVertexData(vertices, fvf, stride, vertexCount, true);
    chunk->setIndexData(indices, false, indexCount, false);
    ruvo::MOMaterial& material = chunk->getMaterial();
    material.blend = 1;
    // Without a texture, texturing must be off as well as setDiffuseTexture skipped, so that the
    // plain colour is shown.
    material.texturing = texture ? 1 : 0;
    material.depthTest = 0;
    material.depthWrite = 0;
    material.lighting = 0;
    material.colour = colour;
    if (texture)
        material.setDiffuseTexture(texture);
    chunk->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
}

} // namespace grv
