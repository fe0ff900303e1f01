// The billboard and footprint quads of a vertex batch.
#include "graphics/vertex_format.h"

namespace ruvo {

// Turns a centre and two axes into six vertices at the end of a batch. The billboard takes its
// axes from the view matrix and goes through the footprint code, so both share the growth and the
// corner order.
void appendBillboardQuad(const Vector3f& centre, VertexBatch& batch, const float view[16],
                         float s) {
    appendFootprintQuad(centre, {view[0], view[4], view[8]}, {view[1], view[5], view[9]}, batch, s);
}

void appendFootprintQuad(const Vector3f& centre, const Vector3f& a, const Vector3f& b,
                         VertexBatch& batch, float s) {
    if (batch.capacity() - batch.count <= 6)
        batch.grow(VertexBatch::kGrowth);
    const Vector3f c1 = centre - (a + b) * s;
    const Vector3f c2 = centre + (b - a) * s;
    const Vector3f c3 = centre + (a - b) * s;
    const Vector3f c4 = centre + (a + b) * s;
    // Taken after the growth, since a resize can move the vertices.
    BatchVertex* out = &batch.vertices[std::size_t(batch.count)];
    out[0] = {c1.x, c1.y, c1.z, 0.0f, 1.0f};
    out[1] = {c2.x, c2.y, c2.z, 0.0f, 0.0f};
    out[2] = {c3.x, c3.y, c3.z, 1.0f, 1.0f};
    out[3] = {c3.x, c3.y, c3.z, 1.0f, 1.0f};
    out[4] = {c2.x, c2.y, c2.z, 0.0f, 0.0f};
    out[5] = {c4.x, c4.y, c4.z, 1.0f, 0.0f};
    batch.count += 6;
}

} // namespace ruvo
