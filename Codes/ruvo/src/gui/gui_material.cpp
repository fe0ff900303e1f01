// The GUI chunks' material: the chunk's MOMaterial state block.
#include "gui/gui_material.h"

#include "core/device_manager.h"
#include "d3d9/d3d9.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/video_memory.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"

namespace ruvo::GUI {

// Turns screen quads into pooled geometry chunks and works out the texture coordinates they need.
// A caller can get a region's coordinates from regionCoordinates, which relies on pictureShare,
// and pass them to drawScreenQuad, which fills a chunk and gives it its state through
// applyScreenMaterial. Chunks wait in the renderer's pool until a flush, which flushScreen forces
// early. The format constant must match ScreenVertex: three position floats, then one coordinate
// pair.
const std::uint32_t kScreenVertexFvf = d3d9::D3DFVF_XYZ | d3d9::D3DFVF_TEX1;

void applyScreenMaterial(Geometry& chunk, const ScreenMaterial& material) {
    MOMaterial& m = chunk.getMaterial();
    m.blend = material.blend ? 1 : 0;
    m.depthTest = 0;
    m.depthWrite = 0;
    m.lighting = 0;
    m.fog = 0;
    m.alphaTest = 0;
    m.texturing = material.texturing ? 1 : 0;
    m.litMaterial = material.litMaterial ? 1 : 0;
    m.textureStage = material.textureStage ? 1 : 0;
    m.colour = material.colour;
    // With texturing off the texture is set to null, even if the caller left one in the material.
    m.setDiffuseTexture(material.texturing ? material.texture : nullptr);
}

void drawScreenQuad(const Vector3f corners[4], const Vector2f uv[4],
                    const ScreenMaterial& material) {
    Renderer* renderer = DeviceManager::getInstance().getRenderer();
    if (!renderer)
        return;
    ScreenVertex vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i] = {corners[i].x, corners[i].y, corners[i].z, uv[i].x, uv[i].y};
    // Static, because the chunk refers to these indices without copying them and is drawn after
    // this function returns; the local vertices are copied instead.
    static const std::uint16_t indices[6] = {3, 0, 2, 2, 0, 1};
    Geometry* chunk = renderer->allocChunk();
    chunk->setIndexData(indices, false, 6, false);
    chunk->setVertexData(vertices, kScreenVertexFvf, sizeof(ScreenVertex), 4, true);
    applyScreenMaterial(*chunk, material);
    chunk->draw(PRIMITIVE_TRIANGLE_LIST);
}

Vector2f pictureShare(const Texture* texture) {
    if (!texture || texture->width == 0 || texture->height == 0)
        return {1.0f, 1.0f};
    return {static_cast<float>(texture->width) /
                static_cast<float>(texture->width + texture->addedWidth),
            static_cast<float>(texture->height) /
                static_cast<float>(texture->height + texture->addedHeight)};
}

void regionCoordinates(const Texture& texture, const Rect& region, Vector2f uv[4]) {
    if (!texture.width || !texture.height)
        return;
    // Texels become a fraction of the picture, then of the padded texture: width 100 with 28 added
    // gives a share of 0.78125, so texel 50 maps to 0.5 * 0.78125 = 0.390625, which is 50 / 128.
    const Vector2f share = pictureShare(&texture);
    const float w = static_cast<float>(texture.width);
    const float h = static_cast<float>(texture.height);
    const float l = region.left / w * share.x;
    const float r = region.right / w * share.x;
    const float t = region.top / h * share.y;
    const float b = region.bottom / h * share.y;
    uv[0] = {l, b};
    uv[1] = {l, t};
    uv[2] = {r, t};
    uv[3] = {r, b};
}

void flushScreen() {
    if (Renderer* renderer = DeviceManager::getInstance().getRenderer())
        renderer->flush();
}

} // namespace ruvo::GUI
