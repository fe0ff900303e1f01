// ruvo::Texture: a piece of content owning one device texture (2-D, volume, cube or render
// target). Loaders fill it from a resource (decoded PNG, JPEG and TGA images, DDS and CRN
// files, DDS volumes and cube maps) or from raw pixels in memory (the font atlases, which may
// keep a copy to rebuild themselves after the device is lost). ruvo::DirectX9Texture is the
// only implementation.
#pragma once

#include "resource/content.h"

#include <cstdint>

namespace d3d9 {
class IDirect3DBaseTexture9;
}

namespace ruvo {

class ResourceData;

enum class TextureKind : std::int32_t {
    None = 0, // not loaded yet
    Texture2D = 1,
    Volume = 2,
    Cube = 3,
    RenderTarget = 4,
};

enum class TextureFilter : std::int32_t { None = 0, Point = 1, Linear = 2, Anisotropic = 3 };
enum class TextureAddress : std::int32_t { Wrap = 0, Clamp = 1 };

// Pixel formats of the raw-pixel loader: packed rows, top to bottom, blue first.
enum RawPixelFormat : std::int32_t {
    RAW_PIXELS_BGR = 3,
    RAW_PIXELS_BGRA = 4,
    RAW_PIXELS_ALPHA = 10, // white texels of that alpha
};

class Texture : public IContent {
public:
    // An empty texture of the given size and kind; false when none was made.
    virtual bool GenTexture(std::uint32_t width, std::uint32_t height, std::int32_t kind) = 0;
    // A 2-D texture from a CRN, DDS or decoded image resource; false on failure (the texture
    // stays usable, empty).
    virtual bool LoadTexture2D(ResourceData& resource) = 0;
    // A volume texture, or a cube map, from a DDS resource.
    virtual bool LoadTexture3D(ResourceData& resource) = 0;
    virtual bool LoadCubeMap(ResourceData& resource) = 0;
    // A 2-D texture from raw pixels (a RawPixelFormat); retainCopy keeps them for device resets.
    virtual bool LoadTexture2D(std::uint32_t width, std::uint32_t height, std::int32_t format,
                               const std::uint8_t* pixels, bool retainCopy) = 0;
    virtual void bindDefault() {}
    virtual void unbind() {}
    virtual void release() {}
    virtual void recreate() {}
    // True once after recreate: the user must draw the content again.
    virtual bool takeRecreatedFlag() { return false; }
    // Sets the texture and its sampler states on a stage.
    virtual void bind(std::uint32_t stage) = 0;
    // The device object of the texture's kind; not owned by the caller.
    virtual d3d9::IDirect3DBaseTexture9* getHandle() = 0;
    virtual void reserved14(int) {}
    virtual bool hasPixelCopy() { return false; }
    virtual void onDeviceLost() {}
    virtual void onDeviceReset() {}

    std::int32_t kind = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t addedWidth = 0;  // texels added on the right by the power-of-two correction
    std::uint32_t addedHeight = 0; // and at the bottom
    std::int32_t filter = 0;
    bool mipmaps = true; // also enables the graphics-quality downscale
    bool renderTarget = false;
    std::int32_t address = static_cast<std::int32_t>(TextureAddress::Clamp);
};

} // namespace ruvo
