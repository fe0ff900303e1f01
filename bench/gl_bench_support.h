// What the GL benchmarks share: the offscreen window, the engine's renderer on the GL device
// (multisampled with 4 samples, as the renderer picks on a machine of several processors, or
// single-sampled), the target a plain-GL replay draws into (a framebuffer of the back buffer's
// kind, resolved when multisampled and blitted upside down to the window before the swap, as the
// device's Present does), per-frame counters, and running from the built store's folder.
#pragma once

#include "bench_support.h"
#include "core/device_manager.h"
#include "d3d9/gl_api.h"
#include "d3d9/gl_device.h"
#include "graphics/texture.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "system/system.h"
#include "window/window.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace benchsupport {

// A counter of something counted over all iterations, per iteration.
inline void reportPerFrame(benchmark::State& state, const char* name, std::uint64_t total) {
    state.counters[name] = benchmark::Counter(double(total) / double(state.iterations()));
}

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

// The renderer on the recording device without a session or a window: it logs nothing and
// draws nothing, so a frame on it takes the engine's own time; ok is false without a device.
struct RecordingRenderer {
    RecordingRenderer(int width, int height) {
        owner.setWindow(nullptr);
        owner.setWidth(width);
        owner.setHeight(height);
        renderer = new ruvo::DirectX9SceneManager(&owner);
        owner.setRenderer(renderer);
        renderer->createDirect3D();
        ok = renderer->onApplicationInit();
    }
    ~RecordingRenderer() { owner.setRenderer(nullptr); }
    RecordingRenderer(const RecordingRenderer&) = delete;
    RecordingRenderer& operator=(const RecordingRenderer&) = delete;

    ruvo::DeviceManager& owner = ruvo::DeviceManager::getInstance();
    ruvo::DirectX9SceneManager* renderer = nullptr;
    bool ok = false;
};

// A hidden window with a GL context of its own, for a replay that runs beside the engine's
// device (which makes its own context current again at its next call).
class ReplayContext {
public:
    ReplayContext(int width, int height)
        : window(SDL_CreateWindow("replay", 0, 0, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)),
          context(window ? SDL_GL_CreateContext(window) : nullptr) {}
    ~ReplayContext() {
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
    }
    ReplayContext(const ReplayContext&) = delete;
    ReplayContext& operator=(const ReplayContext&) = delete;
    bool makeCurrent() { return context && SDL_GL_MakeCurrent(window, context) == 0; }

    SDL_Window* window;
    SDL_GLContext context;
};

// Times engine() and plain() in turns, the one first and then the other, after two of each:
// reports the medians of both and the median of the pairs' ratios, which a busy machine moves
// least (both of a pair run within a few milliseconds), and the same for the processor time of
// the whole process (Mesa's rasterising threads too): the work each frame takes, which other
// programs on the machine hardly change.
template <class Engine, class Plain>
void timePairs(benchmark::State& state, Engine engine, Plain plain) {
    using Clock = std::chrono::steady_clock;
    struct Sample {
        double wall, processor;
    };
    auto processorNow = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
    };
    auto time = [&](auto& run) {
        const double startProcessor = processorNow();
        const Clock::time_point start = Clock::now();
        run();
        return Sample{std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
                      processorNow() - startProcessor};
    };
    for (int i = 0; i < 2; ++i) {
        engine();
        plain();
    }
    std::vector<double> engineTimes, plainTimes, ratios, engineWork, plainWork, workRatios;
    bool engineFirst = true;
    for (auto _ : state) {
        Sample e{}, p{};
        if (engineFirst) {
            e = time(engine);
            p = time(plain);
        } else {
            p = time(plain);
            e = time(engine);
        }
        engineFirst = !engineFirst;
        engineTimes.push_back(e.wall);
        plainTimes.push_back(p.wall);
        ratios.push_back(p.wall > 0.0 ? e.wall / p.wall : 0.0);
        engineWork.push_back(e.processor);
        plainWork.push_back(p.processor);
        workRatios.push_back(p.processor > 0.0 ? e.processor / p.processor : 0.0);
    }
    auto median = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["engine_ms"] = median(engineTimes);
    state.counters["plain_gl_ms"] = median(plainTimes);
    state.counters["ratio"] = median(ratios);
    state.counters["engine_cpu_ms"] = median(engineWork);
    state.counters["plain_gl_cpu_ms"] = median(plainWork);
    state.counters["cpu_ratio"] = median(workRatios);
}

// The engine's frame against a plain-GL replay made by makeReplay(window) on a context of its
// own, timed in pairs (timePairs), each frame finished before the other starts; the replay
// goes with its context. A Replay has ok() and frame().
template <class EngineFrame, class MakeReplay>
void timeAgainstReplay(benchmark::State& state, d3d9::gl::Api& gl, int width, int height,
                       EngineFrame engineFrame, MakeReplay makeReplay) {
    ReplayContext context(width, height);
    if (!context.makeCurrent()) {
        state.SkipWithError("no second GL context");
        return;
    }
    {
        auto replay = makeReplay(context.window);
        if (!replay->ok()) {
            state.SkipWithError("the replay's program or framebuffer could not be made");
            return;
        }
        timePairs(
            state,
            [&] {
                engineFrame();
                gl.Finish();
            },
            [&] {
                context.makeCurrent();
                replay->frame();
                gl.Finish();
            });
        context.makeCurrent();
    }
}

// A replay on the device's own context and window, timed alone after one frame that compiles
// what it draws with; reports what it covers, its GL calls and draws per frame.
template <class Replay>
void timeReplay(benchmark::State& state, d3d9::gl::Api& gl, Replay& replay, std::uint32_t clear) {
    if (!replay.ok()) {
        state.SkipWithError("the replay's program or framebuffer could not be made");
        return;
    }
    replay.frame();
    state.counters["covered"] = replay.covered(clear);
    const std::uint64_t callsBefore = gl.calls;
    for (auto _ : state)
        replay.frame();
    reportPerFrame(state, "gl_calls", gl.calls - callsBefore);
    state.counters["gl_draws"] = double(replay.draws());
}

// The GL entry points of the device's context for a plain-GL replay; false, with the benchmark
// skipped, without the device or what the replay needs.
inline bool replayApi(benchmark::State& state, const GlRenderer& device, d3d9::gl::Api& gl) {
    if (!device.gl) {
        state.SkipWithError("no GL device");
        return false;
    }
    std::string missing;
    if (!gl.load(missing) || !gl.pDrawElementsBaseVertex) {
        state.SkipWithError("GL lacks what the replay needs");
        return false;
    }
    return true;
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

    // The colour, then the packed depth and stencil buffer whole (a depth-only clear would
    // make Mesa keep every stencil byte).
    void begin(GLfloat red, GLfloat green, GLfloat blue) {
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[0]);
        gl.ClearColor(red, green, blue, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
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

// The 2-D texture's top level as BGRA texels; empty when it has none.
inline std::vector<std::uint8_t> topLevel(ruvo::Texture* texture, int& width, int& height) {
    std::vector<std::uint8_t> texels;
    auto* object = texture ? static_cast<d3d9::IDirect3DTexture9*>(texture->getHandle()) : nullptr;
    d3d9::D3DLOCKED_RECT locked{};
    if (!object || d3d9::FAILED(object->LockRect(0, &locked, nullptr, d3d9::D3DLOCK_READONLY)))
        return texels;
    width = int(texture->width + texture->addedWidth);
    height = int(texture->height + texture->addedHeight);
    texels.resize(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(&texels[std::size_t(y) * std::size_t(width) * 4],
                    static_cast<const std::uint8_t*>(locked.pBits) + std::size_t(y) * locked.Pitch,
                    std::size_t(width) * 4);
    object->UnlockRect(0);
    return texels;
}

// A GL texture of those texels, filtered linearly, with every level made by a box filter when
// levels is set, as a program that uploads its levels would have it.
inline GLuint replayTexture(d3d9::gl::Api& gl, std::vector<std::uint8_t> texels, int width,
                            int height, bool levels) {
    GLuint name = 0;
    gl.GenTextures(1, &name);
    gl.BindTexture(GL_TEXTURE_2D, name);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                     levels ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    for (int level = 0;; ++level) {
        gl.TexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                      texels.data());
        if (!levels || (width == 1 && height == 1))
            break;
        const int w = std::max(1, width / 2), h = std::max(1, height / 2);
        std::vector<std::uint8_t> next(std::size_t(w) * std::size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    auto at = [&](int sx, int sy) {
                        sx = std::min(sx, width - 1);
                        sy = std::min(sy, height - 1);
                        return int(texels[(std::size_t(sy) * std::size_t(width) + sx) * 4 + c]);
                    };
                    next[(std::size_t(y) * std::size_t(w) + x) * 4 + c] =
                        std::uint8_t((at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) +
                                      at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) /
                                     4);
                }
        texels.swap(next);
        width = w;
        height = h;
    }
    return name;
}

// Times frame() on the GL renderer after two frames that make its buffers, textures and
// programs, and reports what GL received per frame and (single-sampled only: a multisampled
// target does not read back) the share of the frame not in the clear colour.
template <class Frame>
void timeGlFrames(benchmark::State& state, GlRenderer& gl, bool multisample, std::uint32_t clear,
                  Frame frame) {
    frame();
    frame();
    if (!multisample)
        state.counters["covered"] = coveredShare(gl.renderer->getDevice(), clear);
    const d3d9::GlStatistics before = gl.gl->statistics();
    for (auto _ : state)
        frame();
    const d3d9::GlStatistics after = gl.gl->statistics();
    reportPerFrame(state, "gl_draws", after.draws - before.draws);
    reportPerFrame(state, "gl_calls", after.glCalls - before.glCalls);
    reportPerFrame(state, "buffer_bytes", after.bufferBytes - before.bufferBytes);
    reportPerFrame(state, "texture_uploads", after.textureUploads - before.textureUploads);
    reportPerFrame(state, "constant_registers", after.constantRegisters - before.constantRegisters);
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

// main of a benchmark of the store's content: the offscreen driver unless another is chosen,
// the store's folder, then the benchmarks and their ratios.
inline int runWithStore(const char* program, int argc, char** argv, std::vector<Ratio> ratios) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0); // before the window brings SDL up
    if (!enterStoreFolder()) {
        std::fprintf(stderr, "%s: no store/ here or in the build's bin folder\n", program);
        return 1;
    }
    return runBenchmarks(argc, argv, std::move(ratios));
}

} // namespace benchsupport
