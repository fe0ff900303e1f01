// What the GL benchmarks share: the offscreen window, the engine's renderer on the GL device
// (multisampled with 4 samples, as the renderer picks on a machine of several processors, or
// single-sampled), the target a plain-GL replay draws into (a framebuffer of the back buffer's
// kind, resolved when multisampled and blitted upside down to the window before the swap, as the
// device's Present does), per-frame counters, and running from the built store's folder.
#pragma once

#include "core/device_manager.h"
#include "d3d9/gl_api.h"
#include "d3d9/gl_device.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "system/system.h"
#include "window/window.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace benchsupport {

// The offscreen window the GL device draws in, made at the first call's size; the device
// manager takes it over from the first renderer on.
inline win::HWND benchWindow(int width, int height) {
    static win::HWND window = [&] {
        win::WNDCLASSEXA windowClass;
        windowClass.lpfnWndProc = win::DefWindowProcA;
        windowClass.lpszClassName = "benchmark";
        win::RegisterClassExA(&windowClass);
        return win::CreateWindowExA(0, "benchmark", "benchmark", win::WS_OVERLAPPED, 0, 0, width,
                                    height, nullptr, nullptr, nullptr, nullptr);
    }();
    return window;
}

// The renderer on the GL device, multisampled (4 samples) or not; gl is null without a device.
struct GlRenderer {
    GlRenderer(int width, int height, bool multisample) {
        win::setProcessorCount(multisample ? 4 : 1);
        owner.setWidth(width);
        owner.setHeight(height);
        owner.setWindow(benchWindow(width, height));
        renderer = new ruvo::DirectX9SceneManager(&owner);
        owner.setRenderer(renderer);
        renderer->createDirect3D();
        gl = renderer->onApplicationInit() ? d3d9::glDevice(renderer->getDevice()) : nullptr;
    }
    ~GlRenderer() {
        owner.setRenderer(nullptr);
        win::setProcessorCount({});
    }
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    ruvo::DeviceManager& owner = ruvo::DeviceManager::getInstance();
    ruvo::DirectX9SceneManager* renderer = nullptr;
    d3d9::GlDevice* gl = nullptr;
};

// The share of pixels (B, G, R, A bytes) whose colour is not 0xRRGGBB.
inline double coveredShare(const std::vector<std::uint32_t>& pixels, std::uint32_t colour) {
    std::size_t other = 0;
    for (std::uint32_t p : pixels)
        other += (p & 0xFFFFFFu) != (colour & 0xFFFFFFu) ? 1 : 0;
    return pixels.empty() ? 0.0 : double(other) / double(pixels.size());
}

// The same share for the device's render target, through a system-memory copy.
inline double coveredShare(d3d9::IDirect3DDevice9* device, std::uint32_t colour) {
    std::vector<std::uint32_t> pixels;
    d3d9::IDirect3DSurface9* target = nullptr;
    d3d9::IDirect3DSurface9* copy = nullptr;
    if (d3d9::FAILED(device->GetRenderTarget(0, &target)))
        return 0.0;
    d3d9::D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    d3d9::D3DLOCKED_RECT locked{};
    if (d3d9::SUCCEEDED(device->CreateOffscreenPlainSurface(
            desc.Width, desc.Height, desc.Format, d3d9::D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        d3d9::SUCCEEDED(device->GetRenderTargetData(target, copy)) &&
        d3d9::SUCCEEDED(copy->LockRect(&locked, nullptr, d3d9::D3DLOCK_READONLY))) {
        pixels.resize(std::size_t(desc.Width) * desc.Height);
        for (unsigned y = 0; y < desc.Height; ++y)
            std::memcpy(&pixels[std::size_t(y) * desc.Width],
                        static_cast<const std::uint8_t*>(locked.pBits) +
                            std::size_t(y) * locked.Pitch,
                        std::size_t(desc.Width) * 4);
        copy->UnlockRect();
    }
    if (copy)
        copy->Release();
    target->Release();
    return coveredShare(pixels, colour);
}

// The plain-GL frame: begin binds and clears the framebuffer, present resolves, blits and
// swaps. ok is false when GL lacks what it needs (the replay is then skipped).
class ReplayTarget {
public:
    ReplayTarget(d3d9::gl::Api& gl, int width, int height, bool multisample)
        : gl(gl), width(width), height(height), samples(multisample ? 4 : 0) {
        if (samples && !gl.pRenderbufferStorageMultisample)
            return;
        gl.GenFramebuffers(2, framebuffers);
        gl.GenRenderbuffers(2, renderbuffers);
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffers[0]);
        storage(renderbuffers[0], GL_RGBA8);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                   renderbuffers[0]);
        storage(renderbuffers[1], GL_DEPTH24_STENCIL8);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                   renderbuffers[1]);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                   renderbuffers[1]);
        if (samples) {
            gl.GenTextures(1, &resolved);
            gl.BindTexture(GL_TEXTURE_2D, resolved);
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                          nullptr);
            gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffers[1]);
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolved,
                                    0);
            gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffers[0]);
        }
        ok = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        gl.Viewport(0, 0, width, height);
    }
    ~ReplayTarget() {
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        if (resolved)
            gl.DeleteTextures(1, &resolved);
        gl.DeleteFramebuffers(2, framebuffers);
        gl.DeleteRenderbuffers(2, renderbuffers);
    }
    ReplayTarget(const ReplayTarget&) = delete;
    ReplayTarget& operator=(const ReplayTarget&) = delete;

    void begin(GLfloat red, GLfloat green, GLfloat blue) {
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[0]);
        gl.ClearColor(red, green, blue, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Clear(GL_DEPTH_BUFFER_BIT);
    }
    void present(SDL_Window* window) {
        GLuint source = framebuffers[0];
        if (samples) {
            gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[0]);
            gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
            gl.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                               GL_NEAREST);
            source = framebuffers[1];
        }
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, source);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl.BlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                           GL_NEAREST);
        SDL_GL_SwapWindow(window);
    }

    // The share of the last frame's pixels that are not the colour 0xRRGGBB (read back from
    // the single-sampled framebuffer, or the resolved one).
    double covered(std::uint32_t colour) {
        std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[samples ? 1 : 0]);
        gl.ReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        return coveredShare(pixels, colour);
    }

    bool ok = false;

private:
    void storage(GLuint renderbuffer, GLenum format) {
        gl.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        if (samples)
            gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
        else
            gl.RenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    }

    d3d9::gl::Api& gl;
    int width, height;
    GLsizei samples;
    GLuint framebuffers[2] = {}, renderbuffers[2] = {}, resolved = 0;
};

inline void reportPerFrame(benchmark::State& state, const char* name, std::uint64_t total) {
    state.counters[name] = benchmark::Counter(double(total) / double(state.iterations()));
}

// The game reads "store/" in the current folder: from the build's bench folder, that is the
// executables' folder beside it. False when no store is found.
inline bool enterStoreFolder() {
    namespace fs = std::filesystem;
    if (fs::is_directory("store"))
        return true;
    std::error_code error;
    const fs::path bin = fs::read_symlink("/proc/self/exe", error).parent_path() / ".." / "bin";
    if (error || !fs::is_directory(bin / "store"))
        return false;
    fs::current_path(bin, error);
    return !error;
}

} // namespace benchsupport
