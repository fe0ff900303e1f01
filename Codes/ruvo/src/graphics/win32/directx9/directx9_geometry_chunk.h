// ruvo::DirectXGeometryChunk: one piece of pooled geometry. It records its vertices and
// indices (its own copies in the pool's copy space, or the caller's memory until the flush) and
// the matrices current when it was drawn, then at the flush copies them into the pool's shared
// buffers and draws from there.
#pragma once

#include "core/matrix.h"
#include "graphics/video_memory.h"

#include <cstdint>

namespace ruvo {

class DirectXGeometryChunk : public Geometry {
public:
    explicit DirectXGeometryChunk(VideoMemory* owner) : Geometry(owner) {}

    bool setVertexData(const void* vertices, std::uint32_t fvf, int stride, int count,
                       bool copy) override;
    bool setIndexData(const void* indices, bool is32, int count, bool copy) override;
    void draw(int primitiveType) override;
    void upload() override;
    // At the flush, after the upload: takes next into this chunk's draw when they can be
    // drawn as one triangle list (next then draws nothing); false leaves both as they were.
    bool absorb(DirectXGeometryChunk& next);

    int getStride() const { return stride; }
    int getVertexCount() const { return vertexCount; }
    // The vertices as given to setVertexData, until the flush uploads them.
    const void* getPendingVertices() const { return pendingVertices; }
    int getIndexCount() const { return indexCount; }
    // The indices as given to setIndexData (of getIndexSize bytes each), until the flush.
    const void* getPendingIndices() const { return pendingIndices; }
    int getIndexSize() const { return indexSize; }
    std::uint32_t getFvf() const { return fvf; }
    const Matrix4f& getWorld() const { return world; }
    const Matrix4f& getView() const { return view; }
    const Matrix4f& getProjection() const { return projection; }

private:
    void drawFromSharedBuffers();
    bool mergeable() const;

    std::uint32_t fvf = 0;
    int stride = 0;
    int vertexCount = 0;
    int firstVertex = 0;
    int indexSize = 0;
    int indexCount = 0;
    int firstIndex = 0;
    bool ownsVertexCopy = true;
    bool ownsIndexCopy = true;
    bool skipped = false;   // its indices did not fit the shared 16-bit buffer
    bool absorbed = false;  // drawn by an earlier chunk's call
    int mergedVertices = 0; // of the chunks absorbed into this one
    int mergedIndices = 0;
    const void* pendingVertices = nullptr;
    const void* pendingIndices = nullptr;
    Matrix4f world;
    Matrix4f view;
    Matrix4f projection;
};

} // namespace ruvo
