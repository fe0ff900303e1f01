// Empty Direct3D 9 textures and the render-target registry.
#include "graphics/win32/directx9/directx9_texture.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "d3d9/d3d9.h"
#include "graphics/renderer.h"

#include <algorithm>

namespace ruvo {

using namespace d3d9;

std::vector<DirectX9Texture*> DirectX9Texture::renderTargets;

namespace {

IDirect3DDevice9* currentDevice() {
    Renderer* renderer = DeviceManager::getInstance().getRenderer();
    return renderer ? renderer->getDevice() : nullptr;
}

} // namespace

DirectX9Texture::DirectX9Texture() {
    filter = static_cast<std::int32_t>(TextureFilter::Linear);
}

DirectX9Texture::~DirectX9Texture() {
    release();
    std::erase(renderTargets, this);
}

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
        HRESULT hr = device ? device->CreateTexture(newWidth, newHeight, 0, 0, D3DFMT_A8R8G8B8,
                                                    D3DPOOL_MANAGED, &texture, nullptr)
                            : D3DERR_INVALIDCALL;
        return SUCCEEDED(hr);
    }
    case 4: {
        release();
        renderTarget = true;
        kind = 4;
        width = newWidth;
        height = newHeight;
        HRESULT hr =
            device ? device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                           D3DPOOL_DEFAULT, &texture, nullptr)
                   : D3DERR_INVALIDCALL;
        if (std::find(renderTargets.begin(), renderTargets.end(), this) == renderTargets.end())
            renderTargets.push_back(this);
        return SUCCEEDED(hr);
    }
    default:
        Logger::getInstance().error("DirectX9Texture::GenTexture() Unknown texture format\n");
        return false;
    }
}

void DirectX9Texture::release() {
    if (!texture)
        return;
    if (texture->Release() > 0)
        Logger::getInstance().error("DirectX9Texture %s ref > 0\n", name ? name : "");
    texture = nullptr;
}

void DirectX9Texture::recreate() {
    release();
    GenTexture(width, height, 4);
    recreated = true;
}

bool DirectX9Texture::takeRecreatedFlag() {
    bool was = recreated;
    recreated = false;
    return was;
}

IDirect3DBaseTexture9* DirectX9Texture::getHandle() {
    if (kind == 1 || kind == 4)
        return texture;
    Logger::getInstance().warning(
        "DirectX9Texture::getHandle() Unknown texture type. Result is NULL\n");
    return nullptr;
}

} // namespace ruvo
