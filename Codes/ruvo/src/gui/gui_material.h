// The material of the GUI's pooled geometry (widgets, glyph quads, text, images, the edit
// cursor): screen quads drawn without lighting, depth test or depth writes. Every GUI chunk
// gets its material here, so the chunks' material type is known in this one place.
#pragma once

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

} // namespace ruvo::GUI
