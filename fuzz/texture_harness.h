// The texture loaders' fuzz harness: a Direct3D 9 renderer over the recording device (no
// window, no GL), installed as the device manager's renderer for the life of the process.
#pragma once

#include "core/device_manager.h"
#include "d3d9/recording.h"
#include "graphics/renderer.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "graphics/win32/directx9/directx9_texture.h"

namespace fuzzsupport {

class TextureRenderer : public ruvo::DirectX9SceneManager {
public:
    explicit TextureRenderer(d3d9::IDirect3DDevice9* device)
        : DirectX9SceneManager(nullptr), testDevice(device) {}
    d3d9::IDirect3DDevice9* getDevice() override { return testDevice; }
    bool isDeviceEx() override { return false; }
    void getMaxTextureSize(std::uint32_t& width, std::uint32_t& height) override {
        width = height = 4096;
    }
    bool useAutoMipmaps() override { return false; }
    bool padTexturesToPow2() override { return true; }

private:
    d3d9::IDirect3DDevice9* testDevice;
};

// The recording session, its device and the renderer, made on first use.
class TextureHarness {
public:
    static TextureHarness& get() {
        static TextureHarness* harness = new TextureHarness;
        return *harness;
    }
    // Between runs: the recorded calls would grow without end.
    void reset() { session.clearCalls(); }

private:
    TextureHarness() {
        d3d9::D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 64;
        p.BackBufferHeight = 48;
        p.BackBufferFormat = d3d9::D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = d3d9::D3DSWAPEFFECT_DISCARD;
        p.Windowed = 1;
        using namespace d3d9;
        Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d);
        if (d3d)
            d3d->CreateDevice(0, d3d9::D3DDEVTYPE_HAL, nullptr,
                              D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &p,
                              &device);
        ruvo::DeviceManager::getInstance().setRenderer(new TextureRenderer(device));
    }

    d3d9::recording::Session session;
    d3d9::IDirect3D9Ex* d3d = nullptr;
    d3d9::IDirect3DDevice9* device = nullptr;
};

} // namespace fuzzsupport
