// ruvo::Texture: a piece of content owning one device texture (2-D, volume, cube or render
// target). So far only what the renderer needs of it exists: the kind and size, the render-target
// flag, the handle, and the release and re-creation around a device reset. The loaders follow
// with image decoding.
#pragma once

#include "resource/content.h"

#include <cstdint>

namespace d3d9 {
class IDirect3DBaseTexture9;
}

namespace ruvo {

enum class TextureKind : std::int32_t {
    None = 0, // not loaded yet
    Texture2D = 1,
    Volume = 2,
    Cube = 3,
    RenderTarget = 4,
};

enum class TextureFilter : std::int32_t { None = 0, Point = 1, Linear = 2, Anisotropic = 3 };
enum class TextureAddress : std::int32_t { Wrap = 0, Clamp = 1 };

class Texture : public IContent {
public:
    // An empty texture of the given size and kind; false when none was made.
    virtual bool GenTexture(std::uint32_t width, std::uint32_t height, std::int32_t kind) = 0;
    virtual void release() {}
    virtual void recreate() {}
    // True once after recreate: the user must draw the content again.
    virtual bool takeRecreatedFlag() { return false; }
    // The device object of the texture's kind; not owned by the caller.
    virtual d3d9::IDirect3DBaseTexture9* getHandle() = 0;
    virtual void onDeviceLost() {}
    virtual void onDeviceReset() {}

    std::int32_t kind = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t addedWidth = 0;
    std::uint32_t addedHeight = 0;
    std::int32_t filter = 0;
    bool mipmaps = true;
    bool renderTarget = false;
    std::int32_t address = static_cast<std::int32_t>(TextureAddress::Clamp);
};

} // namespace ruvo
