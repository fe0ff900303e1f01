// ruvo::RibbonTrail: a fading ribbon behind a moving object (the car's tyre tracks). The owner
// feeds it the trailed point every frame; every point more than 10 units from the last accepted
// one becomes one vertex, offset sideways by the width, alternately left and right, so the list
// is a triangle strip. Each frame the vertices fade (alpha down by 1 every 0.3 seconds) and are
// drawn as one textured, alpha-blended strip straight from memory. Vertices leave only by
// fading to alpha 0.
#pragma once

#include "core/vector.h"

#include <cstdint>
#include <vector>

namespace ruvo {

class Texture;

// The layout of flexible vertex format 322: position, diffuse colour, one texture pair.
struct TrailVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::uint32_t color = 0xFF000000; // A8R8G8B8
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(TrailVertex) == 24);

class RibbonTrail {
public:
    static constexpr std::uint32_t kVertexFormat = 0x142; // XYZ | DIFFUSE | TEX1
    static constexpr float kMinimumStep = 10.0f;
    static constexpr float kFadeInterval = 0.3f; // seconds between fade steps

    RibbonTrail() = default;
    // Frees the vertices; the texture stays with the content manager.
    ~RibbonTrail() = default;
    RibbonTrail(const RibbonTrail&) = delete;
    RibbonTrail& operator=(const RibbonTrail&) = delete;

    // These affect only vertices added later.
    void setColor(std::uint32_t value) { color = value; }
    void setWidth(float value) { width = value; }
    void setUp(float x, float y, float z) { up = {x, y, z}; }

    // "store/textures/car_trail." with mip-maps, through the content manager.
    void loadDefaultTexture();
    void addPoint(float x, float y, float z);
    // Fades and draws; once per frame inside the frame's drawing.
    void updateAndDraw();

    const std::vector<TrailVertex>& getVertices() const { return vertices; }
    Texture* getTexture() const { return texture; }

private:
    void fade();
    void draw();

    Vector3f direction;
    Vector3f up; // left at zero, the side vector is zero and the ribbon has no width
    Vector3f lastPoint;
    std::uint32_t color = 0xFF000000;
    float width = 64.0f;
    std::vector<TrailVertex> vertices; // oldest first
    bool leftSideNext = true;
    float fadeTimer = 0.0f;
    Texture* texture = nullptr;
};

} // namespace ruvo
