// 1,500 textured quads a frame through the d3d9 layer's GL device, beside the same quads drawn
// with plain GL calls on the same context: time per frame and GL calls per frame for each, and
// the ratio of the two. Half the quads repeat a texture in runs of eight, the other half
// alternate between two; the plain loop binds a texture when it changes, as any GL program
// would (the layer's device does the same). Run with SDL_VIDEODRIVER=offscreen when there is no
// display.
#include "d3d9/gl_device.h"
#include "window/window.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace d3d9;

// At 50 quads a row these fill 30 rows, ending at x = 598 and y = 416, so the whole grid lies
// inside the 640 x 480 target.
constexpr int kQuads = 1500;
constexpr UINT kWidth = 640, kHeight = 480;
constexpr int kTextures = 4;

// Quads 0 to 749 walk textures 0 to 3 in runs of eight: quad 7 gives 0, quad 8 gives 1, quad 32
// gives 0 again. From 750 on, even quads take 2 and odd ones 3, so every quad there changes
// texture. Both loops index with this, which keeps their texture order identical.
int textureFor(int quad) {
    return quad < kQuads / 2 ? (quad / 8) % kTextures : 2 + quad % 2;
}

// The member order is fixed by its users: D3DFVF_XYZ | D3DFVF_TEX1 expects the position first, and
// the GL pointers read u, v at byte 12 of a 20-byte stride.
struct Vertex {
    float x, y, z, u, v;
};

// Corners go in strip order (top left, top right, bottom left, bottom right), so two triangles
// need four vertices and quad i starts at vertex i * 4, which both draw loops rely on.
std::vector<Vertex> quadVertices() {
    std::vector<Vertex> vertices;
    for (int i = 0; i < kQuads; ++i) {
        float x = float(i % 50) * 12.0f, y = float(i / 50) * 14.0f;
        vertices.push_back({x, y, 0.5f, 0, 0});
        vertices.push_back({x + 10, y, 0.5f, 1, 0});
        vertices.push_back({x, y + 10, 0.5f, 0, 1});
        vertices.push_back({x + 10, y + 10, 0.5f, 1, 1});
    }
    return vertices;
}

// Pixel-space projection, as the renderer's 2-D mode sets it.
D3DMATRIX pixelProjection() {
    // Written for row vectors, with the translation in the last row. A pixel spans 2 / 640 of clip
    // space, so the extra 1 / kWidth and 1 / kHeight are half-pixel shifts: x = 0 lands at -1 -
    // 1/640. The negative y scale puts y = 0 at the top.
    D3DMATRIX m{};
    m.m[0][0] = 2.0f / kWidth;
    m.m[1][1] = -2.0f / kHeight;
    m.m[2][2] = 1.0f;
    m.m[3][0] = -1.0f - 1.0f / kWidth;
    m.m[3][1] = 1.0f + 1.0f / kHeight;
    m.m[3][3] = 1.0f;
    return m;
}

struct Scene {
    win::HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexBuffer9* buffer = nullptr;
    IDirect3DTexture9* textures[kTextures] = {};
    gl::Api gl; // the same context's entry points, for the plain draws and finishing a frame

    Scene() {
        win::WNDCLASSEXA windowClass;
        windowClass.lpfnWndProc = win::DefWindowProcA;
        windowClass.lpszClassName = "d3d9 bench";
        win::RegisterClassExA(&windowClass);
        window = win::CreateWindowExA(0, "d3d9 bench", "bench", win::WS_OVERLAPPED, 0, 0, kWidth,
                                      kHeight, nullptr, nullptr, nullptr, nullptr);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = kWidth;
        p.BackBufferHeight = kHeight;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.Windowed = 1;
        p.hDeviceWindow = window;
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        // Returning here leaves gl unloaded and the buffer and textures null, which is why both
        // benchmarks test device before using anything else.
        if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, window,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device) != D3D_OK)
            return;
        std::vector<Vertex> vertices = quadVertices();
        const UINT bytes = UINT(vertices.size() * sizeof(Vertex));
        device->CreateVertexBuffer(bytes, 0, D3DFVF_XYZ | D3DFVF_TEX1, D3DPOOL_MANAGED, &buffer,
                                   nullptr);
        void* data = nullptr;
        buffer->Lock(0, 0, &data, 0);
        std::memcpy(data, vertices.data(), bytes);
        buffer->Unlock();
        for (int t = 0; t < kTextures; ++t) {
            device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[t],
                                  nullptr);
            D3DLOCKED_RECT locked{};
            textures[t]->LockRect(0, &locked, nullptr, 0);
            // Each texture gets one opaque colour: the six set bits move up by six per texture,
            // 0x3F for t = 0, 0xFC0 for t = 1 and 0xFC0000 for t = 3, staying below the alpha
            // byte.
            for (int i = 0; i < 16 * 16; ++i)
                static_cast<D3DCOLOR*>(locked.pBits)[i] = 0xFF000000u | (0x3F << (t * 6));
            textures[t]->UnlockRect(0);
        }
        std::string missing;
        // This has to follow CreateDevice, because the entry points belong to the context it sets
        // up.
        gl.load(missing);
    }
    // Resources go before the device, and the window it draws in goes last. The null tests cover a
    // constructor that returned early.
    ~Scene() {
        for (IDirect3DTexture9* texture : textures)
            if (texture)
                texture->Release();
        if (buffer)
            buffer->Release();
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        if (window)
            win::DestroyWindow(window);
    }
};

// Call this after the timing loop, with a total over all its iterations.
void reportCalls(benchmark::State& state, std::uint64_t calls) {
    state.counters["gl_calls_per_frame"] =
        benchmark::Counter(double(calls) / double(state.iterations()));
}

void layerQuads(benchmark::State& state) {
    Scene scene;
    if (!scene.device) {
        state.SkipWithError("no GL device");
        return;
    }
    IDirect3DDevice9* device = scene.device;
    GlDevice* glDev = glDevice(device);
    const D3DMATRIX projection = pixelProjection();
    device->SetTransform(D3DTS_PROJECTION, &projection);
    // Direct3D 9 starts with lighting on, and these vertices have no normals.
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Taken after the setup above, so the difference leaves out calls already made by then.
    const std::uint64_t before = glDev->statistics().glCalls;
    for (auto _ : state) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
        device->SetStreamSource(0, scene.buffer, 0, sizeof(Vertex));
        for (int i = 0; i < kQuads; ++i) {
            device->SetTexture(0, scene.textures[textureFor(i)]);
            device->DrawPrimitive(D3DPT_TRIANGLESTRIP, UINT(i * 4), 2);
        }
        device->EndScene();
        // Waits for GL to complete the frame, so its drawing is timed in the iteration that issued
        // it.
        scene.gl.Finish();
    }
    reportCalls(state, glDev->statistics().glCalls - before);
    // Unbinds the scene's objects before ~Scene releases them.
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
}

void plainGlQuads(benchmark::State& state) {
    Scene scene;
    if (!scene.device) {
        state.SkipWithError("no GL device");
        return;
    }
    gl::Api& gl = scene.gl;
    std::vector<Vertex> vertices = quadVertices();
    GLuint buffer = 0, textures[kTextures] = {};
    gl.GenBuffers(1, &buffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                  GL_STATIC_DRAW);
    gl.GenTextures(kTextures, textures);
    // One grey image serves all four textures, since only switching between them matters here.
    std::vector<std::uint32_t> texels(16 * 16, 0xFF808080u);
    gl.ActiveTexture(GL_TEXTURE0);
    for (GLuint texture : textures) {
        gl.BindTexture(GL_TEXTURE_2D, texture);
        // GL's default minifying filter wants mipmaps; with only level 0 uploaded, the texture
        // would be incomplete and not sampled.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                      texels.data());
    }
    // The context is the device's, so the framebuffer and the states below are set explicitly
    // instead of being assumed.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, kWidth, kHeight);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Enable(GL_TEXTURE_2D);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const D3DMATRIX projection = pixelProjection();
    gl.MatrixMode(GL_PROJECTION);
    // No transpose is needed: a row-major matrix for row vectors has the same memory layout as
    // GL's column-major one for column vectors.
    gl.LoadMatrixf(&projection.m[0][0]);
    const D3DMATRIX identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadMatrixf(&identity.m[0][0]);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.ClientActiveTexture(GL_TEXTURE0);
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    // With a buffer bound to GL_ARRAY_BUFFER, pointers are byte offsets into it: 0 for the
    // position, 12 for u, v after three floats.
    gl.VertexPointer(3, GL_FLOAT, sizeof(Vertex), nullptr);
    gl.TexCoordPointer(2, GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(12));
    const std::uint64_t before = gl.calls;
    for (auto _ : state) {
        gl.Clear(GL_COLOR_BUFFER_BIT);
        // GenTextures never returns 0, so the first quad of each frame always binds.
        GLuint bound = 0;
        for (int i = 0; i < kQuads; ++i) {
            if (textures[textureFor(i)] != bound) {
                bound = textures[textureFor(i)];
                gl.BindTexture(GL_TEXTURE_2D, bound);
            }
            gl.DrawArrays(GL_TRIANGLE_STRIP, i * 4, 4);
        }
        gl.Finish();
    }
    // A frame leaves 2,345 calls: one clear, 1,500 draws and 844 binds (94 runs in the first half,
    // 750 changes in the second).
    reportCalls(state, gl.calls - before - state.iterations()); // less the Finish calls
    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.DeleteTextures(kTextures, textures);
    gl.DeleteBuffers(1, &buffer);
}

BENCHMARK(layerQuads)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", benchsupport::minimum);
BENCHMARK(plainGlQuads)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", benchsupport::minimum);

} // namespace

int main(int argc, char** argv) {
    // Without a display this picks the offscreen driver before SDL starts; the final 0 keeps a
    // value the user has already set.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The last two strings must match the function names registered with BENCHMARK.
    return benchsupport::runBenchmarks(argc, argv,
                                       {{"layer / plain GL", "layerQuads", "plainGlQuads"}});
}
