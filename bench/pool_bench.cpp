// The geometry pool under the GUI's typical load: 1,500 small textured quads a frame with
// alternating and repeating textures.
// - On the recording device: the frame time and the draw calls the device receives.
// - On the GL device in an offscreen window, with multisampling off and on and chunk merging off
//   and on: the frame time (fill, flush, present), the draw calls and GL calls per frame, the
//   buffer bytes sent to GL and the C++ heap allocations per frame.
// - The same frame written by hand in plain GL on the same kind of context (the same draws,
//   texture binds, buffer uploads, resolve and present), as the yardstick of the engine's path;
//   the ratios are printed at the end.
// - A light frame after one heavy frame: the bytes it uploads against the bytes it uses.
#include "core/device_manager.h"
#include "core/matrix.h"
#include "d3d9/gl_api.h"
#include "d3d9/gl_device.h"
#include "d3d9/recording.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "graphics/win32/directx9/directx9_texture.h"
#include "system/system.h"
#include "window/window.h"

#include "bench_support.h"
#include "gl_bench_support.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// The counting allocator hook: every C++ allocation of the process.
namespace {
std::atomic<std::uint64_t> g_allocations{0};

void* counted(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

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

constexpr int kChunks = 1500;
constexpr int kTextures = 4;
constexpr int kWidth = 800, kHeight = 600;
constexpr std::uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

// Half the chunks repeat a texture in runs of eight, the other half alternate between two.
int textureFor(int chunk) {
    return chunk < kChunks / 2 ? (chunk / 8) % kTextures : 2 + chunk % 2;
}

// The 16 x 16 BGRA texels of texture t.
std::vector<std::uint8_t> texelsOf(int t) {
    std::vector<std::uint8_t> texels(16 * 16 * 4, 0xFF);
    for (std::size_t i = 0; i < texels.size(); i += 4)
        texels[i + std::size_t(t % 3)] = std::uint8_t(0x40 * t);
    return texels;
}

// 50 columns of 10 x 10 pixel quads in clip space, textured whole; each quad is a grid of
// side x side vertices (2 for a plain quad).
std::vector<Vertex> chunkVertices(int side = 2) {
    std::vector<Vertex> vertices;
    for (int i = 0; i < kChunks; ++i) {
        const float left = -1.0f + float(i % 50) * 24.0f / kWidth;
        const float top = 1.0f - float(i / 50) * 28.0f / kHeight;
        const float width = 20.0f / kWidth, height = 20.0f / kHeight;
        for (int row = 0; row < side; ++row)
            for (int column = 0; column < side; ++column) {
                const float u = float(column) / float(side - 1), v = float(row) / float(side - 1);
                vertices.push_back({left + u * width, top - v * height, 0.5f, u, v});
            }
    }
    return vertices;
}

struct GlRenderer : benchsupport::GlRenderer {
    explicit GlRenderer(bool multisample)
        : benchsupport::GlRenderer(kWidth, kHeight, multisample) {}
};

struct PoolTextures {
    PoolTextures() : textures(kTextures) {
        for (int t = 0; t < kTextures; ++t) {
            const std::vector<std::uint8_t> texels = texelsOf(t);
            textures[t].mipmaps = false;
            textures[t].LoadTexture2D(16, 16, ruvo::RAW_PIXELS_BGRA, texels.data(), false);
        }
    }
    std::vector<ruvo::DirectX9Texture> textures;
};

// One frame of pooled chunks of side x side vertices each (an index list of two triangles per
// grid cell), cleared, flushed and presented.
void drawPoolFrame(ruvo::DirectX9SceneManager& renderer, PoolTextures& textures,
                   const std::vector<Vertex>& vertices, const std::vector<std::uint16_t>& indices,
                   int perChunk) {
    const ruvo::Matrix4f identity;
    renderer.clear();
    renderer.getDevice()->BeginScene();
    renderer.setMatrix(ruvo::MATRIX_VIEW, identity.m);
    renderer.setMatrix(ruvo::MATRIX_PROJECTION, identity.m);
    renderer.setMatrix(ruvo::MATRIX_WORLD, identity.m);
    for (int i = 0; i < kChunks; ++i) {
        ruvo::DirectXGeometryChunk* chunk = renderer.allocChunk();
        chunk->setVertexData(&vertices[std::size_t(i) * std::size_t(perChunk)],
                             d3d9::D3DFVF_XYZ | d3d9::D3DFVF_TEX1, sizeof(Vertex), perChunk, true);
        chunk->setIndexData(indices.data(), false, int(indices.size()), true);
        chunk->getMaterial().setDiffuseTexture(&textures.textures[textureFor(i)]);
        chunk->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
    }
    renderer.flush();
    renderer.getDevice()->EndScene();
    renderer.present();
}

// The indices of a side x side grid: two triangles per cell.
std::vector<std::uint16_t> gridIndices(int side) {
    std::vector<std::uint16_t> indices;
    for (int row = 0; row + 1 < side; ++row)
        for (int column = 0; column + 1 < side; ++column) {
            const std::uint16_t a = std::uint16_t(row * side + column), b = std::uint16_t(a + 1),
                                c = std::uint16_t(a + side), d = std::uint16_t(c + 1);
            indices.insert(indices.end(), {a, b, c, c, b, d});
        }
    return indices;
}

using benchsupport::reportPerFrame;

void PoolFrameGl(benchmark::State& state) {
    const bool multisample = state.range(0) != 0;
    const bool merge = state.range(1) != 0;
    GlRenderer gl(multisample);
    if (!gl.gl) {
        state.SkipWithError("no GL device");
        return;
    }
    {
        PoolTextures textures;
        const std::vector<Vertex> vertices = chunkVertices();
        const std::vector<std::uint16_t> indices(std::begin(kQuadIndices), std::end(kQuadIndices));
        gl.renderer->setMergeChunks(merge);
        gl.renderer->setRenderState(ruvo::STATE_CULL_NONE, 1);
        drawPoolFrame(*gl.renderer, textures, vertices, indices, 4); // buffers made, caches warm
        const d3d9::GlStatistics before = gl.gl->statistics();
        const std::uint64_t allocationsBefore = g_allocations.load();
        for (auto _ : state)
            drawPoolFrame(*gl.renderer, textures, vertices, indices, 4);
        const std::uint64_t allocations = g_allocations.load() - allocationsBefore;
        const d3d9::GlStatistics after = gl.gl->statistics();
        reportPerFrame(state, "gl_draws", after.draws - before.draws);
        reportPerFrame(state, "gl_calls", after.glCalls - before.glCalls);
        reportPerFrame(state, "buffer_bytes", after.bufferBytes - before.bufferBytes);
        reportPerFrame(state, "texture_uploads", after.textureUploads - before.textureUploads);
        reportPerFrame(state, "allocations", allocations);
        gl.renderer->setMergeChunks(false);
        gl.renderer->getDevice()->SetTexture(0, nullptr);
    } // the textures go before their device
}

// A frame of 1,500 chunks of 10 x 10 vertices, then frames of plain quads: what the plain frames
// send to GL of their buffers against what they fill.
void PoolFrameGlAfterAHeavyFrame(benchmark::State& state) {
    GlRenderer gl(false);
    if (!gl.gl) {
        state.SkipWithError("no GL device");
        return;
    }
    {
        PoolTextures textures;
        gl.renderer->setRenderState(ruvo::STATE_CULL_NONE, 1);
        drawPoolFrame(*gl.renderer, textures, chunkVertices(10), gridIndices(10), 100);
        const std::vector<Vertex> vertices = chunkVertices();
        const std::vector<std::uint16_t> indices(std::begin(kQuadIndices), std::end(kQuadIndices));
        const d3d9::GlStatistics before = gl.gl->statistics();
        for (auto _ : state)
            drawPoolFrame(*gl.renderer, textures, vertices, indices, 4);
        const d3d9::GlStatistics after = gl.gl->statistics();
        reportPerFrame(state, "buffer_bytes", after.bufferBytes - before.bufferBytes);
        state.counters["used_bytes"] = double(kChunks) * (4 * sizeof(Vertex) + sizeof kQuadIndices);
        gl.renderer->getDevice()->SetTexture(0, nullptr);
    }
}

// The pool's frame as a plain GL program sends it, on a context made the same way (the device's
// own, through the same window): a framebuffer of the back buffer's kind, the frame's vertices
// and indices gathered into one array each and uploaded once, the matrices and vertex pointers
// set once, a texture bound when it changes, one draw per chunk, then the resolve (when
// multisampled) and the flipped blit to the window before the swap.
void ReplayFrameGl(benchmark::State& state) {
    const bool multisample = state.range(0) != 0;
    GlRenderer device(multisample);
    d3d9::gl::Api gl;
    if (!benchsupport::replayApi(state, device, gl))
        return;
    SDL_Window* window = win::getSDLWindow(benchsupport::benchWindow(kWidth, kHeight));
    benchsupport::ReplayTarget target(gl, kWidth, kHeight, multisample);
    if (!target.ok) {
        state.SkipWithError("incomplete framebuffer");
        return;
    }

    GLuint textures[kTextures] = {};
    gl.GenTextures(kTextures, textures);
    gl.ActiveTexture(GL_TEXTURE0);
    for (int t = 0; t < kTextures; ++t) {
        const std::vector<std::uint8_t> texels = texelsOf(t);
        gl.BindTexture(GL_TEXTURE_2D, textures[t]);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                      texels.data());
    }
    GLuint buffers[2] = {};
    gl.GenBuffers(2, buffers);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_TEXTURE_2D);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.Color4f(1, 1, 1, 1);
    const ruvo::Matrix4f identity;
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadMatrixf(identity.m);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadMatrixf(identity.m);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.ClientActiveTexture(GL_TEXTURE0);
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.VertexPointer(3, GL_FLOAT, sizeof(Vertex), nullptr);
    gl.TexCoordPointer(2, GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(12));

    const std::vector<Vertex> vertices = chunkVertices();
    std::vector<Vertex> frameVertices(vertices.size());
    std::vector<std::uint16_t> frameIndices(std::size_t(kChunks) * 6);
    for (auto _ : state) {
        target.begin(0.0f, 0.0f, 0.0f);
        // Gathered as the pool gathers its chunks, then one upload each.
        for (int i = 0; i < kChunks; ++i) {
            std::memcpy(&frameVertices[std::size_t(i) * 4], &vertices[std::size_t(i) * 4],
                        4 * sizeof(Vertex));
            std::memcpy(&frameIndices[std::size_t(i) * 6], kQuadIndices, sizeof kQuadIndices);
        }
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(frameVertices.size() * sizeof(Vertex)),
                      frameVertices.data(), GL_DYNAMIC_DRAW);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(frameIndices.size() * 2),
                      frameIndices.data(), GL_DYNAMIC_DRAW);
        GLuint bound = 0;
        for (int i = 0; i < kChunks; ++i) {
            if (textures[textureFor(i)] != bound) {
                bound = textures[textureFor(i)];
                gl.BindTexture(GL_TEXTURE_2D, bound);
            }
            gl.DrawElementsBaseVertex(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT,
                                      reinterpret_cast<const void*>(std::uintptr_t(i) * 12), i * 4);
        }
        target.present(window);
    }
    reportPerFrame(state, "gl_calls", gl.calls);
    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.DeleteBuffers(2, buffers);
    gl.DeleteTextures(kTextures, textures);
}

BENCHMARK(PoolFrame1500TexturedQuads)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", benchsupport::minimum);
BENCHMARK(PoolFrameGl)
    ->ArgNames({"msaa", "merge"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", benchsupport::minimum);
BENCHMARK(ReplayFrameGl)
    ->ArgNames({"msaa"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", benchsupport::minimum);
BENCHMARK(PoolFrameGlAfterAHeavyFrame)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", benchsupport::minimum);

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0); // before the window brings SDL up
    return benchsupport::runBenchmarks(
        argc, argv,
        {{"pool / plain GL, multisampled", "PoolFrameGl/msaa:1/merge:0", "ReplayFrameGl/msaa:1"},
         {"pool / plain GL, single-sampled", "PoolFrameGl/msaa:0/merge:0",
          "ReplayFrameGl/msaa:0"}});
}
