// The geometry pool: chunk storage, the shared buffers and the flush.
#include "graphics/video_memory.h"

#include "core/logger.h"
#include "d3d9/d3d9.h"
#include "graphics/renderer.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"

#include <algorithm>
#include <new>

namespace ruvo {

using namespace d3d9;

namespace {

// Collects a frame's geometry as chunks and draws it in one flush through two shared buffers.
// Chunks are constructed in place in raw blocks, with side blocks for the copies of their data;
// both kinds of block stay allocated while the pool lives. The flush sizes and locks the buffers,
// uploads the chunks, optionally merges neighbours, then unlocks with the first bind and draws.
// Chunk pointers and copied data are invalid once the flush has returned.
constexpr std::size_t kSlotSize =
    (sizeof(DirectXGeometryChunk) + alignof(DirectXGeometryChunk) - 1) /
    alignof(DirectXGeometryChunk) * alignof(DirectXGeometryChunk);
// The blocks come from a plain new of bytes, which promises no more than this alignment.
static_assert(alignof(DirectXGeometryChunk) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

// The first block of chunk copies holds a frame of 1,500 GUI quads; later ones double.
constexpr std::size_t kFirstCopyBlock = 256 * 1024;
constexpr std::size_t kCopyAlignment = 16;

std::unique_ptr<std::byte[]> newBlock() {
    return std::unique_ptr<std::byte[]>(
        new std::byte[kSlotSize * std::size_t(VideoMemory::kChunksPerBlock)]);
}

} // namespace

Geometry::Geometry(VideoMemory* owner)
    : owner(owner), material(owner ? owner->getRenderer() : nullptr) {}

VideoMemory::VideoMemory(Renderer* renderer) : renderer(renderer) {
    storage.push_back(newBlock());
    chunks.reserve(std::size_t(kChunksPerBlock));
}

VideoMemory::~VideoMemory() {
    // Chunks were built with placement new, so the blocks would free their bytes without running
    // these destructors.
    for (DirectXGeometryChunk* chunk : chunks)
        chunk->~DirectXGeometryChunk();
    releasePoolBuffers();
}

DirectXGeometryChunk* VideoMemory::allocChunk() {
    const std::size_t block = std::size_t(chunkCount) / std::size_t(kChunksPerBlock);
    // With 1512 chunks to a block, chunk number 1512 falls in block 1, slot 0, which is the moment
    // a second block is added. Blocks of an earlier frame are found here and used again.
    if (block == storage.size()) {
        // Callers still hold the chunks they took, so the pool grows rather than flushing.
        if (!growthLogged) {
            Logger::getInstance().warning("VideoMemory::allocChunk() More than %d chunks in one "
                                          "frame; the pool grows\n",
                                          chunkCount);
            growthLogged = true;
        }
        storage.push_back(newBlock());
    }
    std::byte* slot =
        storage[block].get() + kSlotSize * (std::size_t(chunkCount) % kChunksPerBlock);
    auto* chunk = new (slot) DirectXGeometryChunk(this);
    chunks.push_back(chunk);
    ++chunkCount;
    return chunk;
}

std::uint8_t* VideoMemory::copySpace(std::size_t bytes) {
    bytes = (bytes + kCopyAlignment - 1) / kCopyAlignment * kCopyAlignment;
    // A block too full for the request is passed over, and its tail stays unused until dropChunks
    // rewinds to the first block.
    for (; copyBlock < copyBlocks.size(); ++copyBlock, copyUsed = 0) {
        CopyBlock& block = copyBlocks[copyBlock];
        if (block.size - copyUsed >= bytes) {
            std::uint8_t* space = block.bytes.get() + copyUsed;
            copyUsed += bytes;
            return space;
        }
    }
    // A single request larger than the doubled size gets a block of its own size.
    const std::size_t size =
        std::max({bytes, kFirstCopyBlock, copyBlocks.empty() ? 0 : copyBlocks.back().size * 2});
    copyBlocks.push_back({std::unique_ptr<std::uint8_t[]>(new std::uint8_t[size]), size});
    copyBlock = copyBlocks.size() - 1;
    copyUsed = bytes;
    return copyBlocks.back().bytes.get();
}

void VideoMemory::releasePoolBuffers() {
    // Locks go first, while the buffer pointers are still valid for Unlock.
    unlockBuffers();
    if (vertexBuffer)
        vertexBuffer->Release();
    if (indexBuffer)
        indexBuffer->Release();
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
    vertexCapacity = indexCapacity = 0;
}

void VideoMemory::unlockBuffers() {
    if (vertexBufferLocked && vertexBuffer)
        vertexBuffer->Unlock();
    if (indexBufferLocked && indexBuffer)
        indexBuffer->Unlock();
    vertexBufferLocked = indexBufferLocked = false;
    lockedVertexData = lockedIndexData = nullptr;
}

// Sizes and locks the shared buffers for this frame; false when they cannot be had.
bool VideoMemory::prepareBuffers() {
    IDirect3DDevice9* device = renderer->getDevice();
    const bool extended = renderer->isDeviceEx();
    const std::uint64_t indexBytes =
        requestedIndexBytes ? requestedIndexBytes : std::uint64_t(kEmptyIndexBufferBytes);
    // Checked before the casts to UINT below, which would silently cut a larger sum down to 32
    // bits.
    if (!device || requestedVertexBytes > 0xFFFFFFFFu || indexBytes > 0xFFFFFFFFu)
        return false;
    // When either buffer is too small both are made anew at this frame's sizes, so the one that
    // was large enough can come out smaller.
    if (!vertexBuffer || !indexBuffer || vertexCapacity < requestedVertexBytes ||
        indexCapacity < requestedIndexBytes) {
        releasePoolBuffers();
        // An Ex device has no managed pool, so its buffers are dynamic ones in the default pool,
        // which also permits the discarding lock.
        const DWORD usage = D3DUSAGE_WRITEONLY | (extended ? D3DUSAGE_DYNAMIC : 0);
        const D3DPOOL pool = extended ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
        if (FAILED(device->CreateVertexBuffer(UINT(requestedVertexBytes), usage, 0, pool,
                                              &vertexBuffer, nullptr)) ||
            FAILED(device->CreateIndexBuffer(UINT(indexBytes), usage, D3DFMT_INDEX16, pool,
                                             &indexBuffer, nullptr))) {
            releasePoolBuffers();
            return false;
        }
        // Each chunk's indices are checked against its vertices as they are written.
        vouchForIndexRanges(indexBuffer);
        vertexCapacity = std::uint32_t(requestedVertexBytes);
        indexCapacity = std::uint32_t(indexBytes);
    }
    // Only the bytes this frame fills are locked: a buffer made for a heavier frame costs a
    // lighter one no more than it uses.
    const DWORD lockFlags = extended ? D3DLOCK_DISCARD : 0;
    void* data = nullptr;
    if (!vertexBufferLocked) {
        if (FAILED(vertexBuffer->Lock(0, UINT(requestedVertexBytes), &data, lockFlags)) || !data)
            return false;
        vertexBufferLocked = true;
        lockedVertexData = static_cast<std::uint8_t*>(data);
    }
    if (!indexBufferLocked) {
        data = nullptr;
        // A frame without indices asks for zero bytes here, which Direct3D takes as the whole
        // buffer.
        if (FAILED(indexBuffer->Lock(0, UINT(requestedIndexBytes), &data, lockFlags)) || !data)
            return false;
        indexBufferLocked = true;
        lockedIndexData = static_cast<std::uint8_t*>(data);
    }
    return true;
}

void VideoMemory::bindForStride(int stride) {
    // The first bind after an upload ends the writing phase: Direct3D must not draw from a locked
    // buffer. Later binds in the flush only change the stride.
    if (!buffersBound) {
        unlockBuffers();
        requestedIndexBytes = requestedVertexBytes = 0;
    }
    IDirect3DDevice9* device = renderer->getDevice();
    device->SetStreamSource(0, vertexBuffer, 0, UINT(stride));
    device->SetIndices(indexBuffer);
    buffersBound = true;
}

void VideoMemory::dropChunks() {
    for (DirectXGeometryChunk* chunk : chunks)
        chunk->~DirectXGeometryChunk();
    chunks.clear();
    chunkCount = 0;
    copyBlock = 0;
    copyUsed = 0;
}

// While the buffers are still locked: each run of alike chunks goes to its first chunk.
void VideoMemory::mergeUploadedChunks() {
    DirectXGeometryChunk* head = nullptr;
    for (DirectXGeometryChunk* chunk : chunks) {
        // Only neighbours can join, so the drawing order stays as the chunks were taken.
        if (head && head->absorb(*chunk))
            continue;
        head = chunk;
    }
}

void VideoMemory::flush() {
    if (flushObserver)
        flushObserver(*this, flushObserverContext);
    flushing = true;
    renderer->setRenderState(STATE_CULL_CLOCKWISE, 0); // pooled geometry draws unculled
    bool ready = true;
    // Without requested vertices the buffers are left alone and ready stays true.
    if (requestedVertexBytes > 0) {
        ready = prepareBuffers();
        vertexBytesWritten = indexBytesWritten = 0;
        verticesWritten = indicesWritten = 0;
        buffersBound = false;
        // Cleared once the buffers are sized, so the next frame's requests start from zero.
        requestedIndexBytes = requestedVertexBytes = 0;
        if (!ready) {
            unlockBuffers();
            if (!failureLogged)
                Logger::getInstance().error(
                    "VideoMemory::flush() Can't create or lock the shared buffers; the frame's "
                    "pooled geometry is dropped\n");
            failureLogged = true;
        }
    }
    if (ready) {
        // Every chunk is uploaded before the first draw, because that draw's bind unlocks the
        // buffers.
        for (DirectXGeometryChunk* chunk : chunks)
            chunk->upload();
        if (mergeChunks)
            mergeUploadedChunks();
        int previousStride = 0;
        for (DirectXGeometryChunk* chunk : chunks) {
            if (chunk->getStride() != previousStride) {
                bindForStride(chunk->getStride());
                previousStride = chunk->getStride();
            }
            chunk->draw(chunk->getPrimitiveType());
        }
        unlockBuffers(); // already done when any chunk drew
    }
    // Runs after a failure too, so chunks of a dropped frame do not pile up.
    dropChunks();
    renderer->setRenderState(STATE_CULL_CLOCKWISE, 1);
    flushing = false;
}

} // namespace ruvo
