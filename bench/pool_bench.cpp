// The geometry pool under the GUI's typical load: 1,500 small textured quads a frame with
// alternating and repeating textures, on the recording device. Reports the frame time and the
// draw calls the device receives per frame.
#include "core/device_manager.h"
#include "d3d9/recording.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"

#include <benchmark/benchmark.h>

#include <cstdint>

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

} // namespace

BENCHMARK_MAIN();
