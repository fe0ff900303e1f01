// The material of the GUI's pooled geometry (widgets, glyph quads, text, images, the edit
// cursor): screen quads drawn without lighting, depth test or depth writes. Every GUI chunk
// gets its material here, so the chunks' material type is known in this one place.
#pragma once

#include "core/rect.h"
#include "core/vector.h"

#include <cstdint>

namespace ruvo {
class Geometry;
class Texture;
} // namespace ruvo

namespace ruvo::GUI {

struct ScreenMaterial {
    std::uint32_t colour = 0xFFFFFFFF; // 0xAABBGGRR
    Texture* texture = nullptr;        // bound when texturing; may be null
    bool texturing = true;
    bool blend = true;
    bool litMaterial = false;
    bool textureStage = true;
};

void applyScreenMaterial(Geometry& chunk, const ScreenMaterial& material);

// A vertex of the GUI's geometry: position and one texture coordinate pair (20 bytes).
struct ScreenVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(ScreenVertex) == 20);
extern const std::uint32_t kScreenVertexFvf;

// A quad of the per-frame pool from its corners bottom-left, top-left, top-right, bottom-right
// and their texture coordinates, as two triangles (3, 0, 2) and (2, 0, 1). Nothing without a
// renderer.
void drawScreenQuad(const Vector3f corners[4], const Vector2f uv[4],
                    const ScreenMaterial& material);
// The picture's share of its power-of-two texture: width / (width + added width) and the same
// for the height; (1, 1) when a side is 0 or there is no texture.
Vector2f pictureShare(const Texture* texture);
// The corners' coordinates (in drawScreenQuad's order) of a region of the texture given in
// texels, within the picture's share; uv stays as it is for a texture with a side of 0.
void regionCoordinates(const Texture& texture, const Rect& region, Vector2f uv[4]);
// Draws and empties the per-frame pool now, so what follows lands on top.
void flushScreen();

} // namespace ruvo::GUI
