// ruvo::VertexFormat: a vertex layout given as element kinds and built once into a device
// declaration; ruvo::VertexBatch: a growable array of textured vertices drawn as one triangle
// list; appendBillboardQuad, which the clouds use to fill a batch. The renderer makes both
// (newVertexFormat, newVertexBatch) and the caller owns them.
#pragma once

#include "core/vector.h"

#include <cstdint>
#include <vector>

namespace ruvo {

// The element kinds of a vertex layout.
enum VertexElementKind : std::int32_t {
    ELEMENT_POSITION = 0,
    ELEMENT_NORMAL = 1,
    ELEMENT_COLOR = 2,
    ELEMENT_TANGENT = 3,
    ELEMENT_BINORMAL = 4,
    ELEMENT_BLEND_WEIGHT = 5,
    ELEMENT_BLEND_INDICES = 6,
    ELEMENT_TEXCOORD2_FIRST = 7,  // 7 to 14: two floats
    ELEMENT_TEXCOORD4_FIRST = 15, // 15 to 22: four floats
    ELEMENT_KIND_LAST = 22,
};

class VertexFormat {
public:
    virtual ~VertexFormat() = default;              // 3
    virtual void addElement(std::int32_t kind) = 0; // 0
    virtual void apply() = 0;                       // 1: nothing until built
    virtual void build() = 0;                       // 2: once, after the elements
    const std::vector<std::int32_t>& getElements() const { return elements; }

protected:
    std::vector<std::int32_t> elements;
};

// x, y, z, u, v.
struct BatchVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(BatchVertex) == 20);

class VertexBatch {
public:
    static constexpr std::int32_t kInitialCapacity = 128;
    static constexpr std::int32_t kGrowth = 134;

    VertexBatch() : vertices(kInitialCapacity) {}
    virtual ~VertexBatch() = default; // 0
    virtual void flush() = 0;         // 1: draws the vertices and empties the batch

    std::int32_t capacity() const { return std::int32_t(vertices.size()); }
    void grow(std::int32_t extra) { vertices.resize(vertices.size() + std::size_t(extra)); }

    std::vector<BatchVertex> vertices; // sized to the capacity
    std::int32_t count = 0;
};

// Appends one camera-facing quad of half size s as two triangles; the first two columns of the
// 16-float view matrix are the camera's right and up.
void appendBillboardQuad(const Vector3f& centre, VertexBatch& batch, const float view[16], float s);
// Appends one quad of half size s spanned by the axes a and b around centre, as two triangles
// (the footprints lie in their own XY plane).
void appendFootprintQuad(const Vector3f& centre, const Vector3f& a, const Vector3f& b,
                         VertexBatch& batch, float s);

} // namespace ruvo
