// ruvo::DirectX9Texture: the Direct3D 9 texture. It loads decoded images (with the
// graphics-quality downscale, a point-sampled mip chain and retries at half size when the
// device refuses the size), DDS and CRN files (fitted to the device by skipping levels, padded
// to powers of two), raw pixels, DDS volumes and cube maps; it makes empty textures and render
// targets, keeps the process-wide registry of render targets that the renderer releases and
// re-creates around a device reset, and binds itself with its sampler states.
#pragma once

#include "graphics/texture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace d3d9 {
class IDirect3DTexture9;
class IDirect3DVolumeTexture9;
class IDirect3DCubeTexture9;
} // namespace d3d9

namespace ruvo {

class DirectX9Texture : public Texture {
public:
    DirectX9Texture();
    // Releases the device objects, leaves the registry and frees the pixel copy.
    ~DirectX9Texture() override;

    // Kind 4: a render target of that size, listed in the registry (also when the device
    // refused it). Kind 3: a 2-D texture with a full mip chain, whose kind becomes 1. Kind 1
    // makes nothing; others are logged.
    bool GenTexture(std::uint32_t width, std::uint32_t height, std::int32_t kind) override;
    bool LoadTexture2D(ResourceData& resource) override;
    bool LoadTexture3D(ResourceData& resource) override;
    bool LoadCubeMap(ResourceData& resource) override;
    bool LoadTexture2D(std::uint32_t width, std::uint32_t height, std::int32_t format,
                       const std::uint8_t* pixels, bool retainCopy) override;
    void bindDefault() override { bind(0); }
    // The 2-D object only.
    void release() override;
    // A new render target of the recorded size.
    void recreate() override;
    bool takeRecreatedFlag() override;
    void bind(std::uint32_t stage) override;
    d3d9::IDirect3DBaseTexture9* getHandle() override;
    bool hasPixelCopy() override { return pixelCopyKept; }
    // Release, and re-upload from the pixel copy; neither on the extended device, whose
    // textures survive a reset.
    void onDeviceLost() override;
    void onDeviceReset() override;

    // Every texture made as a render target, in order, without duplicates.
    static std::vector<DirectX9Texture*> renderTargets;

    // For DDS and CRN files the levels created; for decoded images the reduced levels below
    // the top one.
    std::int32_t mipLevels = 0;

private:
    // The DDS file image of a DDS or CRN resource, uploaded block row by block row.
    bool uploadDds(const std::uint8_t* file, std::uint64_t size, const char* resourceName);
    bool uploadCrn(ResourceData& resource);
    // A decoded image: downscaled, fitted to what the device accepts, mip levels by point
    // sampling.
    bool uploadImage(ResourceData& resource, bool exempt);

    d3d9::IDirect3DCubeTexture9* cubeTexture = nullptr;
    d3d9::IDirect3DVolumeTexture9* volumeTexture = nullptr;
    d3d9::IDirect3DTexture9* texture = nullptr;
    // The raw pixels kept for device resets.
    std::int32_t copyFormat = 0;
    std::int32_t copyWidth = 0;
    std::uint32_t copyHeight = 0;
    bool pixelCopyKept = false;
    std::unique_ptr<std::uint8_t[]> pixelCopy;
    bool recreated = false;
};

} // namespace ruvo
