// The geometry pool under the GUI's typical load: 1,500 small textured quads a frame with
// alternating and repeating textures. On the recording device: the frame time and the draw calls
// the device receives. On the GL device in an offscreen window, with chunk merging off and on:
// the frame time (fill, flush, present) and the draw calls reaching GL per frame.
#include "core/device_manager.h"
#include "core/matrix.h"
#include "d3d9/gl_device.h"
#include "d3d9/recording.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "graphics/win32/directx9/directx9_texture.h"
#include "window/window.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Vertex {
    float x, y, z, u, v;
};

void PoolFrame1500TexturedQuads(benchmark::State& state) {
    d3d9::recording::Session session;
    ruvo::DeviceManager& owner = ruvo::DeviceManager::getInstance();
    owner.setWidth(800);
    owner.setHeight(600);
    auto* renderer = new ruvo::DirectX9SceneManager(&owner);
    owner.setRenderer(renderer);
    renderer->createDirect3D();
    if (!renderer->onApplicationInit()) {
        state.SkipWithError("no device");
        owner.setRenderer(nullptr);
        return;
    }
    const Vertex quad[4] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {1, 1, 0, 1, 1}};
    const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    renderer->getDevice()->BeginScene();
    std::int64_t draws = 0;
    for (auto _ : state) {
        session.clearCalls();
        for (int i = 0; i < 1500; ++i) {
            ruvo::DirectXGeometryChunk* chunk = renderer->allocChunk();
            chunk->setVertexData(quad, d3d9::D3DFVF_XYZ | d3d9::D3DFVF_TEX1, 20, 4, true);
            chunk->setIndexData(indices, false, 6, true);
            chunk->getMaterial().blend = (i / 3) % 2; // runs of three alike
            chunk->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
        }
        renderer->flush();
        draws += session.count("DrawIndexedPrimitive") + session.count("DrawPrimitive");
    }
    renderer->getDevice()->EndScene();
    state.counters["draw_calls_per_frame"] =
        benchmark::Counter(double(draws) / double(state.iterations()));
    owner.setRenderer(nullptr);
}
BENCHMARK(PoolFrame1500TexturedQuads)->Unit(benchmark::kMicrosecond);

constexpr int kChunks = 1500;
constexpr int kTextures = 4;
constexpr int kWidth = 800, kHeight = 600;

// Half the chunks repeat a texture in runs of eight, the other half alternate between two.
int textureFor(int chunk) {
    return chunk < kChunks / 2 ? (chunk / 8) % kTextures : 2 + chunk % 2;
}

// The offscreen window the GL device draws in; the device manager owns it from the first use.
win::HWND benchWindow() {
    static win::HWND window = [] {
        win::WNDCLASSEXA windowClass;
        windowClass.lpfnWndProc = win::DefWindowProcA;
        windowClass.lpszClassName = "pool bench";
        win::RegisterClassExA(&windowClass);
        return win::CreateWindowExA(0, "pool bench", "pool bench", win::WS_OVERLAPPED, 0, 0, kWidth,
                                    kHeight, nullptr, nullptr, nullptr, nullptr);
    }();
    return window;
}

// 50 columns of 10 x 10 pixel quads in clip space, textured whole.
std::vector<Vertex> chunkVertices() {
    std::vector<Vertex> vertices;
    for (int i = 0; i < kChunks; ++i) {
        const float left = -1.0f + float(i % 50) * 24.0f / kWidth;
        const float top = 1.0f - float(i / 50) * 28.0f / kHeight;
        const float right = left + 20.0f / kWidth, bottom = top - 20.0f / kHeight;
        vertices.push_back({left, top, 0.5f, 0, 0});
        vertices.push_back({right, top, 0.5f, 1, 0});
        vertices.push_back({left, bottom, 0.5f, 0, 1});
        vertices.push_back({right, bottom, 0.5f, 1, 1});
    }
    return vertices;
}

void poolFrameGl(benchmark::State& state, bool merge) {
    ruvo::DeviceManager& owner = ruvo::DeviceManager::getInstance();
    owner.setWidth(kWidth);
    owner.setHeight(kHeight);
    owner.setWindow(benchWindow());
    auto* renderer = new ruvo::DirectX9SceneManager(&owner);
    owner.setRenderer(renderer);
    renderer->createDirect3D();
    d3d9::GlDevice* gl =
        renderer->onApplicationInit() ? d3d9::glDevice(renderer->getDevice()) : nullptr;
    if (!gl) {
        state.SkipWithError("no GL device");
        owner.setRenderer(nullptr);
        return;
    }
    {
        std::vector<ruvo::DirectX9Texture> textures(kTextures);
        for (int t = 0; t < kTextures; ++t) {
            std::vector<std::uint8_t> texels(16 * 16 * 4, 0xFF);
            for (std::size_t i = 0; i < texels.size(); i += 4)
                texels[i + std::size_t(t % 3)] = std::uint8_t(0x40 * t);
            textures[t].mipmaps = false;
            textures[t].LoadTexture2D(16, 16, ruvo::RAW_PIXELS_BGRA, texels.data(), false);
        }
        const std::vector<Vertex> vertices = chunkVertices();
        const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        const ruvo::Matrix4f identity;
        renderer->setMergeChunks(merge);
        renderer->setRenderState(ruvo::STATE_CULL_NONE, 1);
        const d3d9::GlStatistics before = gl->statistics();
        for (auto _ : state) {
            renderer->clear();
            renderer->getDevice()->BeginScene();
            renderer->setMatrix(ruvo::MATRIX_VIEW, identity.m);
            renderer->setMatrix(ruvo::MATRIX_PROJECTION, identity.m);
            renderer->setMatrix(ruvo::MATRIX_WORLD, identity.m);
            for (int i = 0; i < kChunks; ++i) {
                ruvo::DirectXGeometryChunk* chunk = renderer->allocChunk();
                chunk->setVertexData(&vertices[std::size_t(i) * 4],
                                     d3d9::D3DFVF_XYZ | d3d9::D3DFVF_TEX1, sizeof(Vertex), 4, true);
                chunk->setIndexData(indices, false, 6, true);
                chunk->getMaterial().setDiffuseTexture(&textures[textureFor(i)]);
                chunk->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
            }
            renderer->flush();
            renderer->getDevice()->EndScene();
            renderer->present();
        }
        const d3d9::GlStatistics after = gl->statistics();
        const double frames = double(state.iterations());
        state.counters["gl_draw_calls_per_frame"] =
            benchmark::Counter(double(after.draws - before.draws) / frames);
        state.counters["gl_calls_per_frame"] =
            benchmark::Counter(double(after.glCalls - before.glCalls) / frames);
        renderer->setMergeChunks(false);
        renderer->getDevice()->SetTexture(0, nullptr);
    } // the textures go before their device
    owner.setRenderer(nullptr);
}

void PoolFrameGlMergeOff(benchmark::State& state) {
    poolFrameGl(state, false);
}
void PoolFrameGlMergeOn(benchmark::State& state) {
    poolFrameGl(state, true);
}
BENCHMARK(PoolFrameGlMergeOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(PoolFrameGlMergeOn)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0); // before the window brings SDL up
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
