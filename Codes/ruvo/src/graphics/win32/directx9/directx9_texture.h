// ruvo::DirectX9Texture: the Direct3D 9 texture. So far it makes empty textures (render targets
// and mipmapped 2-D textures), keeps the process-wide registry of render targets that the
// renderer releases and re-creates around a device reset, and hands out its device object.
#pragma once

#include "graphics/texture.h"

#include <vector>

namespace d3d9 {
class IDirect3DTexture9;
}

namespace ruvo {

class DirectX9Texture : public Texture {
public:
    DirectX9Texture();
    // Releases the device object and leaves the registry.
    ~DirectX9Texture() override;

    // Kind 4: a render target of that size, listed in the registry (also when the device
    // refused it). Kind 3: a 2-D texture with a full mip chain, whose kind becomes 1. Kind 1
    // makes nothing; others are logged.
    bool GenTexture(std::uint32_t width, std::uint32_t height, std::int32_t kind) override;
    // The 2-D object only.
    void release() override;
    // A new render target of the recorded size.
    void recreate() override;
    bool takeRecreatedFlag() override;
    d3d9::IDirect3DBaseTexture9* getHandle() override;

    // Every texture made as a render target, in order, without duplicates.
    static std::vector<DirectX9Texture*> renderTargets;

private:
    d3d9::IDirect3DTexture9* texture = nullptr;
    bool recreated = false;
};

} // namespace ruvo
