// ruvo::VideoMemory: the per-frame geometry pool, a base part of the renderer. Until the pool's
// chunks exist it holds no geometry: a flush draws nothing and only turns culling off and back on
// (clockwise), as a flush of an empty pool does.
#pragma once

#include <cstdint>

namespace ruvo {

class Renderer;

class VideoMemory {
public:
    explicit VideoMemory(Renderer* renderer) : renderer(renderer) {}
    VideoMemory(const VideoMemory&) = delete;
    VideoMemory& operator=(const VideoMemory&) = delete;
    virtual ~VideoMemory() = default;

    // Draws and empties the pool.
    void flush();
    bool isFlushing() const { return flushing; }
    // The frame marks the pool as not flushing before its pass.
    void setFlushing(bool value) { flushing = value; }
    std::int32_t getChunkCount() const { return chunkCount; }

protected:
    bool flushing = false;
    std::int32_t chunkCount = 0;

private:
    Renderer* renderer;
};

} // namespace ruvo
