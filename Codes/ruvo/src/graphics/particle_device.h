// The particle pass on Direct3D 9: ruvo::MP_Device_WRAP, the one particle device of the process,
// owns a dynamic vertex ring of four segments of 512 quads and a static quad index buffer, and
// brackets the pass with a save and a restore of the states it changes; ruvo::MP_Atlas_WRAP, one
// atlas of the kit, binds its texture and takes the kit's quads into the ring, drawing them 512
// at a time with a moving base vertex. Main thread only, inside the frame.
//
// An atlas with a picture draws with the texture "store/textures/particles/<name>." (the name's
// extension cut, so the content manager's search completes it); an atlas the kit fills at run
// time draws with a render target of its own, cleared to transparent black. The render target
// is a texture of the renderer's registry, so a device reset releases and re-creates it; the
// atlas clears it again before it next draws.
#pragma once

#include "graphics/particle_manager.h"

#include <cstdint>

namespace d3d9 {
class IDirect3DDevice9;
class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;
class IDirect3DBaseTexture9;
class IDirect3DTexture9;
} // namespace d3d9

namespace ruvo {

class DeviceManager;
class Renderer;
class Texture;

// One particle vertex (FVF XYZ | DIFFUSE | TEX1).
struct MP_Vertex {
    float x, y, z;
    std::uint32_t colour; // ARGB
    float u, v;
};
static_assert(sizeof(MP_Vertex) == 24, "a particle vertex is 24 bytes");

class MP_Device_WRAP : public MP_Device {
public:
    static constexpr std::uint32_t kVertexFormat = 0x142;
    static constexpr std::int32_t kSegments = 4;
    static constexpr std::int32_t kQuadsPerSegment = 512;
    static constexpr std::uint32_t kSegmentBytes = kQuadsPerSegment * 4 * sizeof(MP_Vertex);
    static constexpr std::uint32_t kRingBytes = kSegments * kSegmentBytes;
    static constexpr std::uint32_t kIndexBytes = kQuadsPerSegment * 6 * 2;

    // The device manager's window size and its renderer's Direct3D device.
    explicit MP_Device_WRAP(DeviceManager* device);
    // Gives back the buffers (the atlases stay with the manager).
    ~MP_Device_WRAP() override;

    // releaseResources, then the buffers; true (a failed buffer is logged and stays null).
    bool create() override;
    // The atlases' release, then the buffers.
    void releaseResources();
    void beginScene() override;
    void endScene() override;
    bool isLost() override;
    void setDefaultCamera() override;

    d3d9::IDirect3DDevice9* getDevice() const { return device; }
    Renderer* getRenderer() const { return renderer; }
    d3d9::IDirect3DVertexBuffer9* getVertexRing() const { return vertexRing; }
    d3d9::IDirect3DIndexBuffer9* getQuadIndices() const { return quadIndices; }

    // The vertex ring, shared by every atlas: the segment being written, its quads and its
    // locked memory (null while nothing is locked).
    std::int32_t segment = 0;
    std::int32_t quadsInSegment = 0;
    MP_Vertex* writePointer = nullptr;

private:
    void InitBuffer();

    Renderer* renderer = nullptr;
    d3d9::IDirect3DDevice9* device = nullptr;
    d3d9::IDirect3DVertexBuffer9* vertexRing = nullptr;
    d3d9::IDirect3DIndexBuffer9* quadIndices = nullptr;
    // The states the pass changes and gives back.
    std::uint32_t addressU = 0, addressV = 0;
    std::uint32_t colorArg1 = 0, colorArg2 = 0, colorOp = 0;
    std::uint32_t alphaArg1 = 0, alphaArg2 = 0, alphaOp = 0;
    std::uint32_t srcBlend = 0, alphaBlendEnable = 0, lighting = 0, zEnable = 0, cullMode = 0;
};

class MP_Atlas_WRAP : public MP_Atlas {
public:
    // device may be null: the atlas then keeps its size and name and draws nothing.
    MP_Atlas_WRAP(MP_Device_WRAP* device, std::int32_t width, std::int32_t height,
                  const char* imageName);
    ~MP_Atlas_WRAP() override;

    // Gives back the texture.
    void release() override;
    // Pictures are not loaded into run-time atlases.
    void applyChange(const ptc::AtlasChange&) override {}
    void clearRectangle(const ptc::AtlasChange& change) override;
    void beginDraw(MP_Emitter* emitter) override;
    void beginQuads() override;
    void endQuads() override;
    void addQuad(const ptc::ParticleQuad& quad) override;
    void setAdditive(bool additive) override;

    // The texture it draws with (null when none could be had); not the caller's.
    d3d9::IDirect3DBaseTexture9* getTexture() const;
    // The content name an image name gives: "store/textures/particles/" and the name up to and
    // including its last ".", or with a "." appended.
    static MP_String textureName(const char* imageName);

private:
    // Clears the rectangle (all of the texture when null) to transparent black.
    void clear(const std::int32_t* rectangle);

    MP_Device_WRAP* device = nullptr;
    // A loaded picture: one reference of our own on its texture.
    d3d9::IDirect3DBaseTexture9* texture = nullptr;
    // A run-time atlas: the render target it owns.
    Texture* target = nullptr;
};

} // namespace ruvo
