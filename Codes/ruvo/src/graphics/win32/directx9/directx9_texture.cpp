// Empty Direct3D 9 textures, the render-target registry, binding with sampler states, and the
// release and re-upload around a device reset. The loaders are in directx9_texture_loaders.cpp.
#include "graphics/win32/directx9/directx9_texture.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "d3d9/d3d9.h"
#include "graphics/renderer.h"

#include <algorithm>

namespace ruvo {

using namespace d3d9;

// Holds raw pointers and owns none of them. GenTexture adds an entry when it makes a render
// target, and the destructor takes it out, so the list never points at a destroyed texture.
std::vector<DirectX9Texture*> DirectX9Texture::renderTargets;

namespace {

Renderer* currentRenderer() {
    return DeviceManager::getInstance().getRenderer();
}

// Looked up afresh on each call instead of being stored, so no texture holds on to a device
// pointer. Null when there is no renderer.
IDirect3DDevice9* currentDevice() {
    Renderer* renderer = currentRenderer();
    return renderer ? renderer->getDevice() : nullptr;
}

// Gives back the texture's reference; one held elsewhere is worth a log line.
template <class Object> void releaseObject(Object*& object, const char* name) {
    if (!object)
        return;
    // Release returns the references that remain, so a result above 0 means something else still
    // holds the object. The pointer is cleared either way, because this texture's own reference is
    // gone.
    if (object->Release() > 0)
        Logger::getInstance().error("DirectX9Texture %s ref > 0\n", name ? name : "");
    object = nullptr;
}

} // namespace

DirectX9Texture::DirectX9Texture() {
    filter = static_cast<std::int32_t>(TextureFilter::Linear);
}

DirectX9Texture::~DirectX9Texture() {
    releaseObject(texture, name);
    releaseObject(volumeTexture, name);
    releaseObject(cubeTexture, name);
    std::erase(renderTargets, this);
}

// Clears the recreated flag first, which is why recreate() sets it only after this call. Without a
// device, kinds 3 and 4 still update their fields but return false.
bool DirectX9Texture::GenTexture(std::uint32_t newWidth, std::uint32_t newHeight,
                                 std::int32_t newKind) {
    recreated = false;
    IDirect3DDevice9* device = currentDevice();
    switch (newKind) {
    case 1:
        return false;
    case 3: {
        release(); // a second call replaces the first object
        kind = 1;
        // A level count of 0 asks Direct3D for the whole mip chain, so 256 x 256 gets 9 levels,
        // down to 1 x 1.
        HRESULT hr = device ? device->CreateTexture(newWidth, newHeight, 0, 0, D3DFMT_A8R8G8B8,
                                                    D3DPOOL_MANAGED, &texture, nullptr)
                            : D3DERR_INVALIDCALL;
        return SUCCEEDED(hr);
    }
    case 4: {
        release();
        renderTarget = true;
        kind = 4;
        // The size is recorded before the device is asked, so recreate() can try again with it
        // even after a failure here.
        width = newWidth;
        height = newHeight;
        HRESULT hr =
            device ? device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                           D3DPOOL_DEFAULT, &texture, nullptr)
                   : D3DERR_INVALIDCALL;
        // recreate() comes through here again for a texture already listed, so the search keeps
        // the entry single.
        if (std::find(renderTargets.begin(), renderTargets.end(), this) == renderTargets.end())
            renderTargets.push_back(this);
        return SUCCEEDED(hr);
    }
    default:
        Logger::getInstance().error("DirectX9Texture::GenTexture() Unknown texture format\n");
        return false;
    }
}

// Kind, size and registry entry stay as they are, which lets recreate() rebuild a render target
// afterwards.
void DirectX9Texture::release() {
    releaseObject(texture, name);
}

void DirectX9Texture::recreate() {
    release();
    GenTexture(width, height, 4);
    // Set even when the device refused the new target, so the flag reports an attempt, not a
    // success. The old contents are not carried over.
    recreated = true;
}

// Reading the flag also clears it: after one recreate() the first call gives true and the next
// gives false.
bool DirectX9Texture::takeRecreatedFlag() {
    bool was = recreated;
    recreated = false;
    return was;
}

// Sampler states belong to the device's stage, not to the texture, so they are set again on every
// bind.
void DirectX9Texture::bind(std::uint32_t stage) {
    Renderer* renderer = currentRenderer();
    IDirect3DDevice9* device = renderer ? renderer->getDevice() : nullptr;
    if (!device)
        return;
    if (renderer->getRenderState(STATE_TEXTURING) != 1) {
        device->SetTexture(stage, nullptr);
        return;
    }
    IDirect3DBaseTexture9* object = nullptr;
    switch (static_cast<TextureKind>(kind)) {
    case TextureKind::Texture2D:
    case TextureKind::RenderTarget:
        object = texture;
        break;
    case TextureKind::Volume:
        object = volumeTexture;
        break;
    case TextureKind::Cube:
        object = cubeTexture;
        break;
    default:
        break;
    }
    // With nothing to sample, the stage is emptied and its sampler states are left alone. A render
    // target without an object goes on below and has its states set all the same.
    if (kind >= 1 && kind <= 3 && !object) {
        device->SetTexture(stage, nullptr);
        return;
    }
    if (kind >= 1 && kind <= 4)
        device->SetTexture(stage, object);

    struct Filters {
        DWORD magMin;
        DWORD mip;
    };
    // Indexed by filter: 3 gives anisotropic magnification and minification but linear mip
    // filtering, since Direct3D 9 has no anisotropic filter between levels.
    static const Filters kFilters[] = {{D3DTEXF_NONE, D3DTEXF_NONE},
                                       {D3DTEXF_POINT, D3DTEXF_POINT},
                                       {D3DTEXF_LINEAR, D3DTEXF_LINEAR},
                                       {D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR}};
    if (filter >= 0 && filter <= 3) {
        const Filters& f = kFilters[filter];
        device->SetSamplerState(stage, D3DSAMP_MAGFILTER, f.magMin);
        device->SetSamplerState(stage, D3DSAMP_MINFILTER, f.magMin);
        if (mipmaps)
            device->SetSamplerState(stage, D3DSAMP_MIPFILTER, f.mip);
        if (filter == static_cast<std::int32_t>(TextureFilter::Anisotropic))
            device->SetSamplerState(stage, D3DSAMP_MAXANISOTROPY, 16);
    }
    // Level 0 is the largest, so this lets the sampler use the full chain. Without mipmaps the mip
    // filter is switched off, which also undoes what an earlier texture left on the stage.
    if (mipmaps)
        device->SetSamplerState(stage, D3DSAMP_MAXMIPLEVEL, 0);
    else
        device->SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_NONE);

    // Any other address value leaves the stage with the modes it already had.
    if (address == static_cast<std::int32_t>(TextureAddress::Wrap) ||
        address == static_cast<std::int32_t>(TextureAddress::Clamp)) {
        DWORD mode = address == static_cast<std::int32_t>(TextureAddress::Wrap) ? D3DTADDRESS_WRAP
                                                                                : D3DTADDRESS_CLAMP;
        device->SetSamplerState(stage, D3DSAMP_ADDRESSU, mode);
        device->SetSamplerState(stage, D3DSAMP_ADDRESSV, mode);
        device->SetSamplerState(stage, D3DSAMP_ADDRESSW, mode);
    }
}

// The pointer is lent without an added reference, so the caller must not release it, and it goes
// stale after release() or recreate(). It is null while the object does not exist.
IDirect3DBaseTexture9* DirectX9Texture::getHandle() {
    switch (static_cast<TextureKind>(kind)) {
    case TextureKind::Texture2D:
    case TextureKind::RenderTarget:
        return texture;
    case TextureKind::Volume:
        return volumeTexture;
    case TextureKind::Cube:
        return cubeTexture;
    default:
        Logger::getInstance().warning(
            "DirectX9Texture::getHandle() Unknown texture type. Result is NULL\n");
        return nullptr;
    }
}

void DirectX9Texture::onDeviceLost() {
    Renderer* renderer = currentRenderer();
    // A missing renderer counts as a device that is not extended, here and in onDeviceReset().
    if (!renderer || !renderer->isDeviceEx())
        release();
}

void DirectX9Texture::onDeviceReset() {
    Renderer* renderer = currentRenderer();
    if (renderer && renderer->isDeviceEx())
        return;
    release();
    // Passing true asks for the copy to be kept again, for the next reset. A texture without a
    // copy stays without its 2-D object until something loads or generates it anew.
    if (pixelCopyKept)
        LoadTexture2D(std::uint32_t(copyWidth), copyHeight, copyFormat, pixelCopy.get(), true);
}

} // namespace ruvo
