// A pooled chunk: recording, upload into the shared buffers and its draw.
#include "graphics/win32/directx9/directx9_geometry_chunk.h"

#include "core/logger.h"
#include "graphics/renderer.h"
#include "graphics/win32/directx9/directx9_geometry.h"

#include <cstring>

namespace ruvo {

using namespace d3d9;

namespace {

// Byte size of a chunk's data, 0 for nonsense counts.
std::size_t bytesOf(int elementSize, int count) {
    // Both values are tested while still signed, because a negative one cast to size_t would
    // become a huge size. A stride of 12 with 100 vertices gives 1200.
    if (elementSize <= 0 || count <= 0)
        return 0;
    return std::size_t(elementSize) * std::size_t(count);
}

} // namespace

// Records one vertex array for the next upload(). With copy false the chunk keeps the caller's
// pointer, so that memory must stay valid and unchanged until then.
bool DirectXGeometryChunk::setVertexData(const void* vertices, std::uint32_t newFvf, int newStride,
                                         int count, bool copy) {
    fvf = newFvf;
    const std::size_t size = vertices ? bytesOf(newStride, count) : 0;
    stride = size ? newStride : 0;
    vertexCount = size ? count : 0;
    // An empty or rejected call adds 0 to the pool's total.
    owner->requestedVertexBytes += size;
    // The old copy and the pointer into it go together, before the early return below, so that no
    // path leaves pendingVertices on freed memory.
    vertexCopy.reset();
    pendingVertices = nullptr;
    ownsVertexCopy = copy;
    // A null pointer with count 0 is an accepted way to empty the chunk. A null pointer with a
    // count, or a bad stride or count, empties it too but returns false.
    if (size == 0)
        return vertices == nullptr && count == 0;
    if (copy) {
        vertexCopy.reset(new std::uint8_t[size]);
        std::memcpy(vertexCopy.get(), vertices, size);
        pendingVertices = vertexCopy.get();
    } else {
        pendingVertices = vertices;
    }
    return true;
}

// Works like setVertexData, but keeps the width of the given indices so that upload() knows
// whether it must narrow them.
bool DirectXGeometryChunk::setIndexData(const void* indices, bool is32, int count, bool copy) {
    indexSize = is32 ? 4 : 2;
    // This is the size in the caller's width: six 32-bit indices take 24 bytes here, but count as
    // 12 in the pool's total below.
    const std::size_t size = indices ? bytesOf(indexSize, count) : 0;
    indexCount = size ? count : 0;
    // The shared buffer holds 16-bit indices whatever the chunk was given.
    owner->requestedIndexBytes += std::uint64_t(indexCount) * 2;
    indexCopy.reset();
    pendingIndices = nullptr;
    ownsIndexCopy = copy;
    if (size == 0)
        return indices == nullptr && count == 0;
    if (copy) {
        indexCopy.reset(new std::uint8_t[size]);
        std::memcpy(indexCopy.get(), indices, size);
        pendingIndices = indexCopy.get();
    } else {
        pendingIndices = indices;
    }
    return true;
}

// Runs in two phases. Outside a flush it records the primitive type and the current matrices;
// during the flush the same call sets the device up and draws from the shared buffers.
void DirectXGeometryChunk::draw(int type) {
    primitiveType = type;
    if (vertexCount == 0)
        return;
    Renderer* renderer = owner->getRenderer();
    if (!owner->isFlushing()) {
        renderer->getMatrix(MATRIX_WORLD, world.m);
        renderer->getMatrix(MATRIX_PROJECTION, projection.m);
        renderer->getMatrix(MATRIX_VIEW, view.m);
        return;
    }
    // Returning before any state is set leaves the device as the previous chunk left it.
    if (skipped || absorbed)
        return;
    renderer->setMatrix(MATRIX_WORLD, world.m);
    renderer->setMatrix(MATRIX_PROJECTION, projection.m);
    renderer->setMatrix(MATRIX_VIEW, view.m);
    IDirect3DDevice9* device = renderer->getDevice();
    DWORD current = 0;
    device->GetFVF(&current);
    if (current != fvf)
        device->SetFVF(fvf);
    material.apply();
    // On the fixed path a chunk without a diffuse texture must not draw with the last one.
    if (!material.getProgram() && !material.getFixedDiffuse())
        device->SetTexture(0, nullptr);
    drawFromSharedBuffers();
    material.unbindProgram();
}

// The totals include absorbed chunks: 6 own and 3 merged indices of a triangle list make 3
// triangles in one call.
void DirectXGeometryChunk::drawFromSharedBuffers() {
    D3DPRIMITIVETYPE type{};
    const bool indexed = indexCount > 0;
    const int vertices = vertexCount + mergedVertices;
    const int primitives =
        primitiveCount(primitiveType, indexed ? indexCount + mergedIndices : vertices);
    if (!devicePrimitive(primitiveType, type) || primitives <= 0)
        return;
    IDirect3DDevice9* device = owner->getRenderer()->getDevice();
    // firstVertex is passed as the base vertex, which the device adds to each index. Uploaded
    // indices can therefore stay relative to their own chunk.
    if (indexed)
        device->DrawIndexedPrimitive(type, firstVertex, 0, UINT(vertices), UINT(firstIndex),
                                     UINT(primitives));
    else
        device->DrawPrimitive(type, UINT(firstVertex), UINT(primitives));
}

bool DirectXGeometryChunk::mergeable() const {
    // Whole triangles only, so that joined lists keep every triangle as it was.
    return primitiveType == PRIMITIVE_TRIANGLE_LIST && vertexCount > 0 && !skipped && !absorbed &&
           !material.getProgram() && (indexCount > 0 ? indexCount % 3 == 0 : vertexCount % 3 == 0);
}

// Joins two chunks that lie back to back in the shared buffers and agree in format, material and
// all three matrices. Every test comes before the first write, which is what lets false leave both
// untouched.
bool DirectXGeometryChunk::absorb(DirectXGeometryChunk& next) {
    if (!mergeable() || !next.mergeable() || (indexCount > 0) != (next.indexCount > 0) ||
        fvf != next.fvf || stride != next.stride || !material.drawsLike(next.material) ||
        std::memcmp(world.m, next.world.m, sizeof world.m) != 0 ||
        std::memcmp(view.m, next.view.m, sizeof view.m) != 0 ||
        std::memcmp(projection.m, next.projection.m, sizeof projection.m) != 0)
        return false;
    // The joined call uses this chunk's base vertex, so next's indices must move up by the
    // vertices before them. With 4 own and 4 merged vertices the offset is 8, and next's index 2
    // becomes 10.
    const int offset = vertexCount + mergedVertices;
    if (next.firstVertex != firstVertex + offset)
        return false;
    if (indexCount > 0) {
        if (next.firstIndex != firstIndex + indexCount + mergedIndices)
            return false;
        // The indices are rewritten in place through the locked pointer, so this must run while
        // the shared index buffer is still locked. The pointer is 16-bit, so firstIndex counts
        // indices, not bytes.
        auto* indices = reinterpret_cast<std::uint16_t*>(owner->lockedIndexData) + next.firstIndex;
        // A separate checking pass, so that a refusal can't leave half of the indices shifted.
        for (int i = 0; i < next.indexCount; ++i)
            if (int(indices[i]) + offset > 0xFFFF)
                return false;
        for (int i = 0; i < next.indexCount; ++i)
            indices[i] = std::uint16_t(indices[i] + offset);
        mergedIndices += next.indexCount;
    }
    mergedVertices += next.vertexCount;
    next.absorbed = true;
    return true;
}

// Appends the data at the pool's write positions and advances them. Both shared buffers must be
// locked, with room for all that was requested.
void DirectXGeometryChunk::upload() {
    VideoMemory& pool = *owner;
    if (vertexCount > 0) {
        const std::size_t size = bytesOf(stride, vertexCount);
        firstVertex = pool.verticesWritten;
        std::memcpy(pool.lockedVertexData + pool.vertexBytesWritten, pendingVertices, size);
        pool.verticesWritten += vertexCount;
        pool.vertexBytesWritten += std::uint32_t(size);
    }
    if (indexSize && indexCount > 0 && vertexCount > 0) {
        firstIndex = pool.indicesWritten;
        auto* out = reinterpret_cast<std::uint16_t*>(pool.lockedIndexData + pool.indexBytesWritten);
        if (indexSize == 2) {
            std::memcpy(out, pendingIndices, std::size_t(indexCount) * 2);
        } else {
            const auto* in = static_cast<const std::uint8_t*>(pendingIndices);
            for (int i = 0; i < indexCount && !skipped; ++i) {
                std::uint32_t index;
                // Copied byte by byte because the caller's data need not be aligned to 4. An index
                // of 65535 still fits; 65536 skips the chunk.
                std::memcpy(&index, in + std::size_t(i) * 4, 4);
                if (index > 0xFFFF) {
                    Logger::getInstance().error(
                        "DirectXGeometryChunk::upload() Index %u does not fit 16 bits; chunk "
                        "skipped\n",
                        index);
                    skipped = true;
                }
                out[i] = std::uint16_t(index);
            }
        }
        // Space stays reserved even for a skipped chunk, as the frame's sizes were counted.
        pool.indicesWritten += indexCount;
        pool.indexBytesWritten += std::uint32_t(indexCount) * 2;
    }
    // The pointers are dropped here, but counts and start positions stay, since draw() and
    // absorb() need them after the upload.
    vertexCopy.reset();
    indexCopy.reset();
    ownsVertexCopy = ownsIndexCopy = false;
    pendingVertices = pendingIndices = nullptr;
}

} // namespace ruvo
