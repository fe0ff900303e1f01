// ruvo::VideoMemory: the per-frame geometry pool, a base part of the renderer. Callers take a
// chunk (ruvo::Geometry), give it vertices, optional indices, a material and a primitive type,
// and draw it: outside a flush the chunk records the matrices of that moment. The flush copies
// every chunk of the frame into one shared vertex buffer and one shared 16-bit index buffer and
// draws them in the order they were taken. Main thread only, no lock.
//
// The pool holds 1512 chunks between flushes and grows by as many when a frame takes more (the
// chunks handed out stay where they are). A failed buffer creation or lock drops that frame's
// chunks and is logged once.
//
// Chunks' own copies of their data live in blocks the pool keeps from frame to frame, so a
// frame no larger than an earlier one allocates nothing.
//
// With chunk merging on (off by default), consecutive triangle-list chunks that share their
// vertex format, material, texture and matrices are drawn by one call, their indices rebased
// onto the first chunk's vertices. Chunks whose material has a shader program are never merged.
#pragma once

#include "resource/mo_material.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace d3d9 {
class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;
} // namespace d3d9

namespace ruvo {

class Renderer;
class VideoMemory;
class DirectXGeometryChunk;

class Geometry {
public:
    explicit Geometry(VideoMemory* owner);
    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;

    virtual bool setVertexData(const void* vertices, std::uint32_t fvf, int stride, int count,
                               bool copy) = 0;                                           // 0
    virtual bool setIndexData(const void* indices, bool is32, int count, bool copy) = 0; // 1
    virtual void draw(int primitiveType) = 0;                                            // 2
    virtual void upload() = 0;                                                           // 3
    virtual ~Geometry() = default;                                                       // 4

    // Built with the material defaults for the pool's renderer; the caller sets its states and
    // diffuse texture before draw.
    MOMaterial& getMaterial() { return material; }
    std::int32_t getPrimitiveType() const { return primitiveType; }

protected:
    std::int32_t primitiveType = 2;
    VideoMemory* owner;
    MOMaterial material;
};

class VideoMemory {
public:
    static constexpr std::int32_t kChunksPerBlock = 1512;
    static constexpr std::uint32_t kEmptyIndexBufferBytes = 1024;

    explicit VideoMemory(Renderer* renderer);
    VideoMemory(const VideoMemory&) = delete;
    VideoMemory& operator=(const VideoMemory&) = delete;
    virtual ~VideoMemory();

    // The next chunk; the pool owns it until the end of the next flush.
    DirectXGeometryChunk* allocChunk();
    // Draws and empties the pool.
    void flush();
    bool isFlushing() const { return flushing; }
    // The frame marks the pool as not flushing before its pass.
    void setFlushing(bool value) { flushing = value; }
    std::int32_t getChunkCount() const { return chunkCount; }
    // A chunk taken since the last flush, in the order taken; null outside that range.
    DirectXGeometryChunk* getChunk(std::int32_t index) const {
        return index >= 0 && index < chunkCount ? chunks[std::size_t(index)] : nullptr;
    }
    void setMergeChunks(bool value) { mergeChunks = value; }
    bool isMergingChunks() const { return mergeChunks; }
    // For measuring tools: called at the start of every flush, its chunks still pending (the
    // benchmarks replay a frame's chunks in plain GL). Null for none.
    using FlushObserver = void (*)(VideoMemory& pool, void* context);
    void setFlushObserver(FlushObserver observer, void* context) {
        flushObserver = observer;
        flushObserverContext = context;
    }
    // Gives the shared buffers back (with the device they were made on).
    void releasePoolBuffers();

    // Room for a chunk's copy of its data, valid until the end of the next flush.
    std::uint8_t* copySpace(std::size_t bytes);

    std::uint32_t getVertexCapacity() const { return vertexCapacity; }
    std::uint32_t getIndexCapacity() const { return indexCapacity; }
    Renderer* getRenderer() const { return renderer; }

private:
    friend class DirectXGeometryChunk;

    bool prepareBuffers();
    void bindForStride(int stride);
    void unlockBuffers();
    void dropChunks();
    void mergeUploadedChunks();

    Renderer* renderer;
    d3d9::IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    d3d9::IDirect3DIndexBuffer9* indexBuffer = nullptr;
    bool vertexBufferLocked = false;
    bool indexBufferLocked = false;
    std::uint32_t vertexCapacity = 0;
    std::uint32_t indexCapacity = 0;
    std::uint8_t* lockedVertexData = nullptr;
    std::uint32_t vertexBytesWritten = 0;
    std::int32_t verticesWritten = 0;
    std::uint8_t* lockedIndexData = nullptr;
    std::uint32_t indexBytesWritten = 0;
    std::int32_t indicesWritten = 0;
    std::uint64_t requestedIndexBytes = 0;
    std::uint64_t requestedVertexBytes = 0;
    bool buffersBound = false;
    std::int32_t chunkCount = 0;
    std::vector<std::unique_ptr<std::byte[]>> storage; // blocks of kChunksPerBlock chunks
    std::vector<DirectXGeometryChunk*> chunks;
    // The frame's chunk copies: blocks in use up to copyBlock, copyUsed bytes of that one.
    struct CopyBlock {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
    };
    std::vector<CopyBlock> copyBlocks;
    std::size_t copyBlock = 0;
    std::size_t copyUsed = 0;
    bool flushing = false;
    bool mergeChunks = false;
    bool failureLogged = false;
    FlushObserver flushObserver = nullptr;
    void* flushObserverContext = nullptr;
    bool growthLogged = false;
};

} // namespace ruvo
