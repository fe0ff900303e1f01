// The HUD's load at 1280 x 720: the sample layout with 200 labels of 10 to 20 characters over
// it (the sample skin's font, with its shadow), drawn by the menu manager every frame.
// - On the GL device, multisampled (4 samples) and not: the frame (clear, the GUI, the pool's
//   flushes, present) with its GL draws and calls.
// - The same frame in plain GL on the same kind of context, as the yardstick: the pooled
//   chunks of one engine frame, taken at each flush, gathered into one vertex and one index
//   array per frame and uploaded once, one draw per chunk with its texture, colour, blending and
//   matrices set only when they change, then the resolve and the flipped blit before the swap.
// - The two in turns (paired), the plain one on a context of its own: wall and processor time
//   of each and their ratios pair by pair.
// - The engine's own code per frame: the same frame (without the clear) on the recording device,
//   which draws nothing.
// Ratios engine / plain GL are printed last.
#include "core/device_manager.h"
#include "core/matrix.h"
#include "d3d9/gl_api.h"
#include "d3d9/gl_device.h"
#include "graphics/texture.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "gui/label.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "resource/locale_manager.h"
#include "resource/mo_material.h"
#include "resource/resource_manager.h"
#include "system/system.h"
#include "window/window.h"

#include "bench_support.h"
#include "gl_bench_support.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kLabels = 200;
constexpr std::uint32_t kClearColour = 0xFF36485A;

// A label text of 10 to 20 characters.
std::u16string labelText(int i) {
    static const char16_t* const words[] = {u"Eggs", u"Milk", u"Wool", u"Gold",  u"Hens",
                                            u"Cows", u"Well", u"Corn", u"Bread", u"Cheese"};
    std::u16string text = words[i % 10];
    text += u" ";
    text += words[(i / 10) % 10];
    text += u" " + std::u16string(1, char16_t(u'0' + i % 10));
    while (text.size() < std::size_t(10 + i % 11))
        text += char16_t(u'a' + (i * 7 + int(text.size())) % 26);
    return text;
}

// The sample layout and the labels on the menu manager of the device's window.
class Hud {
public:
    explicit Hud(ruvo::Renderer& renderer)
        : renderer(renderer), manager(&ruvo::DeviceManager::getInstance(), kWidth, kHeight) {
        ruvo::LocaleManager& locale = ruvo::LocaleManager::getInstance();
        locale.Load();
        locale.setLanguage("English");
        ruvo::ContentManager::getInstance().pushScope("gui bench");
        manager.onApplicationInit(); // the default skin and its font
        manager.loadMenu("store/gui/sample.ui", nullptr);
        ruvo::GUI::Window* window = manager.getWindow("sample");
        if (!window)
            return;
        for (int i = 0; i < kLabels; ++i) {
            auto* label = new ruvo::GUI::Label(("hud-label-" + std::to_string(i)).c_str(),
                                               window->GetContainer());
            label->set_positioning(ruvo::GUI::POSITIONING_ABSOLUTE);
            const float left = float(i % 5) * 256.0f, top = float(i / 5) * 18.0f;
            label->SetRect(left, top, left + 250.0f, top + 18.0f);
            label->SetSkin(manager.getSkin(), "default");
            label->SetProperty("align", i % 3 == 0 ? "left" : i % 3 == 1 ? "center" : "right");
            label->SetText(u"%s", labelText(i).c_str());
            window->GetContainer()->AddChild(label);
        }
        manager.switchMenu("sample");
        renderer.setClearColor(kClearColour);
        ok = true;
    }
    ~Hud() {
        ruvo::ContentManager::getInstance().popScope();
        ruvo::ContentManager::getInstance().releaseSkins();
    }
    Hud(const Hud&) = delete;
    Hud& operator=(const Hud&) = delete;

    // Without the clear on the recording device, whose clears fill its pixels in memory.
    void frame(bool clear = true) {
        d3d9::IDirect3DDevice9* device = renderer.getDevice();
        device->BeginScene();
        if (clear)
            renderer.clear();
        manager.render();
        renderer.flush();
        device->EndScene();
        renderer.present();
    }

    ruvo::Renderer& renderer;
    ruvo::GUI::MenuManager manager;
    bool ok = false;
};

void GuiFrameGl(benchmark::State& state) {
    const bool multisample = state.range(0) != 0;
    benchsupport::GlRenderer gl(kWidth, kHeight, multisample);
    if (!gl.gl) {
        state.SkipWithError("no GL device");
        return;
    }
    {
        Hud hud(*gl.renderer);
        if (!hud.ok) {
            state.SkipWithError("no sample layout in the store");
            return;
        }
        benchsupport::timeGlFrames(state, gl, multisample, kClearColour, [&] { hud.frame(); });
        d3d9::IDirect3DDevice9* device = gl.renderer->getDevice();
        for (d3d9::DWORD stage = 0; stage < 8; ++stage)
            device->SetTexture(stage, nullptr);
    }
}

// The engine's frame without a GL driver below it: its own code per frame.
void GuiFrameRecording(benchmark::State& state) {
    benchsupport::RecordingRenderer recording(kWidth, kHeight);
    if (!recording.ok) {
        state.SkipWithError("no device");
        return;
    }
    Hud hud(*recording.renderer);
    if (!hud.ok) {
        state.SkipWithError("no sample layout in the store");
        return;
    }
    hud.frame();
    for (auto _ : state)
        hud.frame(false);
}

// ---- The plain-GL replay ---------------------------------------------------------------------

// One pooled chunk as the flush found it.
struct Chunk {
    std::vector<std::uint8_t> vertices;
    std::vector<std::uint16_t> indices;
    std::uint32_t fvf = 0;
    int stride = 0;
    int vertexCount = 0;
    int primitive = 0;
    ruvo::Texture* texture = nullptr;
    std::uint32_t colour = 0;
    bool blend = false;
    ruvo::Matrix4f modelView, projection;
};

void takeChunks(ruvo::VideoMemory& pool, void* context) {
    auto& taken = *static_cast<std::vector<Chunk>*>(context);
    for (std::int32_t i = 0; i < pool.getChunkCount(); ++i) {
        const ruvo::DirectXGeometryChunk& c = *pool.getChunk(i);
        if (!c.getPendingVertices() || c.getVertexCount() == 0)
            continue;
        Chunk chunk;
        const auto* bytes = static_cast<const std::uint8_t*>(c.getPendingVertices());
        chunk.vertices.assign(bytes, bytes + std::size_t(c.getStride()) * c.getVertexCount());
        for (int k = 0; c.getPendingIndices() && k < c.getIndexCount(); ++k)
            chunk.indices.push_back(
                c.getIndexSize() == 4
                    ? std::uint16_t(static_cast<const std::uint32_t*>(c.getPendingIndices())[k])
                    : static_cast<const std::uint16_t*>(c.getPendingIndices())[k]);
        chunk.fvf = c.getFvf();
        chunk.stride = c.getStride();
        chunk.vertexCount = c.getVertexCount();
        chunk.primitive = c.getPrimitiveType();
        ruvo::MOMaterial& material = const_cast<ruvo::DirectXGeometryChunk&>(c).getMaterial();
        chunk.texture = material.texturing == 1 ? material.getTexture("diffuse") : nullptr;
        chunk.colour = material.colour;
        chunk.blend = material.blend == 1;
        chunk.modelView = multiplyMatrix4(c.getWorld(), c.getView());
        // As the device has it: rows top-down, depth 0..1 onto -1..1, half a pixel.
        ruvo::Matrix4f correction;
        correction.m[5] = -1.0f;
        correction.m[10] = 2.0f;
        correction.m[12] = 1.0f / kWidth;
        correction.m[13] = 1.0f / kHeight;
        correction.m[14] = -1.0f;
        chunk.projection = multiplyMatrix4(c.getProjection(), correction);
        taken.push_back(std::move(chunk));
    }
}

GLenum glPrimitive(int primitive) {
    switch (primitive) {
    case 0:
        return GL_POINTS;
    case 1:
        return GL_LINES;
    case 3:
        return GL_TRIANGLE_STRIP;
    case 4:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// A GL texture of a device texture's top level, filtered linearly, with levels when the
// engine samples the texture's; 0 without one.
GLuint replayTexture(d3d9::gl::Api& gl, ruvo::Texture* texture) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> texels = benchsupport::topLevel(texture, width, height);
    return texels.empty() ? 0
                          : benchsupport::replayTexture(gl, std::move(texels), width, height,
                                                        texture->mipmaps);
}

// The chunks of one engine frame, taken at each of its flushes.
std::vector<Chunk> captureChunks(ruvo::Renderer& renderer, Hud& hud) {
    std::vector<Chunk> chunks;
    renderer.setFlushObserver(takeChunks, &chunks);
    hud.frame();
    renderer.setFlushObserver(nullptr, nullptr);
    return chunks;
}

// The HUD's frame in plain GL on the current context, presented to window.
class GuiReplay {
public:
    GuiReplay(d3d9::gl::Api& gl, std::vector<Chunk> taken, bool multisample, SDL_Window* window)
        : gl(gl), chunks(std::move(taken)), target(gl, kWidth, kHeight, multisample),
          window(window) {
        for (Chunk& chunk : chunks)
            if (chunk.texture && !textures.count(chunk.texture))
                textures[chunk.texture] = replayTexture(gl, chunk.texture);
        std::size_t vertexBytes = 0, indexCount = 0;
        for (const Chunk& chunk : chunks) {
            vertexBytes += chunk.vertices.size();
            indexCount += chunk.indices.size();
        }
        frameVertices.resize(vertexBytes);
        frameIndices.resize(indexCount);
        gl.GenBuffers(2, buffers);
        gl.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        gl.UseProgram(0);
        gl.Disable(GL_LIGHTING);
        gl.Disable(GL_CULL_FACE);
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_SCISSOR_TEST);
        gl.DepthMask(GL_FALSE);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.ActiveTexture(GL_TEXTURE0);
        gl.ClientActiveTexture(GL_TEXTURE0);
        gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        gl.EnableClientState(GL_VERTEX_ARRAY);
    }
    ~GuiReplay() {
        gl.DisableClientState(GL_COLOR_ARRAY);
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.DisableClientState(GL_VERTEX_ARRAY);
        gl.BindBuffer(GL_ARRAY_BUFFER, 0);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gl.DeleteBuffers(2, buffers);
        for (auto& [texture, name] : textures)
            gl.DeleteTextures(1, &name);
    }
    GuiReplay(const GuiReplay&) = delete;
    GuiReplay& operator=(const GuiReplay&) = delete;

    void frame() {
        target.begin(float((kClearColour >> 16) & 0xFF) / 255.0f,
                     float((kClearColour >> 8) & 0xFF) / 255.0f,
                     float(kClearColour & 0xFF) / 255.0f);
        std::size_t at = 0, index = 0;
        for (const Chunk& chunk : chunks) {
            std::memcpy(&frameVertices[at], chunk.vertices.data(), chunk.vertices.size());
            std::memcpy(&frameIndices[index], chunk.indices.data(), chunk.indices.size() * 2);
            at += chunk.vertices.size();
            index += chunk.indices.size();
        }
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(frameVertices.size()), frameVertices.data(),
                      GL_DYNAMIC_DRAW);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(frameIndices.size() * 2),
                      frameIndices.data(), GL_DYNAMIC_DRAW);
        at = index = 0;
        GLuint bound = ~0u;
        int blending = -1, coloured = -1, textured = -1;
        std::uint32_t colour = 0;
        const float* modelView = nullptr;
        const float* projection = nullptr;
        std::uint32_t layout = ~0u;
        for (const Chunk& chunk : chunks) {
            if (!projection || std::memcmp(projection, chunk.projection.m, 64) != 0) {
                gl.MatrixMode(GL_PROJECTION);
                gl.LoadMatrixf(chunk.projection.m);
                projection = chunk.projection.m;
            }
            if (!modelView || std::memcmp(modelView, chunk.modelView.m, 64) != 0) {
                gl.MatrixMode(GL_MODELVIEW);
                gl.LoadMatrixf(chunk.modelView.m);
                modelView = chunk.modelView.m;
            }
            const GLuint texture = chunk.texture ? textures[chunk.texture] : 0;
            if ((texture != 0) != (textured == 1)) {
                textured = texture != 0;
                if (textured)
                    gl.Enable(GL_TEXTURE_2D);
                else
                    gl.Disable(GL_TEXTURE_2D);
            }
            if (texture && texture != bound) {
                gl.BindTexture(GL_TEXTURE_2D, texture);
                bound = texture;
            }
            if (int(chunk.blend) != blending) {
                blending = chunk.blend;
                if (blending)
                    gl.Enable(GL_BLEND);
                else
                    gl.Disable(GL_BLEND);
            }
            const bool diffuse = (chunk.fvf & d3d9::D3DFVF_DIFFUSE) != 0;
            const bool uv = (chunk.fvf & d3d9::D3DFVF_TEX1) != 0;
            const std::uint32_t wanted = chunk.fvf | std::uint32_t(chunk.stride) << 16;
            const std::size_t base = at;
            // The pointers move with every chunk's first vertex (no base vertex for arrays).
            gl.VertexPointer(3, GL_FLOAT, chunk.stride, reinterpret_cast<const void*>(base));
            if (wanted != layout) {
                if (diffuse != int(coloured == 1)) {
                    coloured = diffuse;
                    if (diffuse)
                        gl.EnableClientState(GL_COLOR_ARRAY);
                    else
                        gl.DisableClientState(GL_COLOR_ARRAY);
                }
                if (uv)
                    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
                else
                    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
                layout = wanted;
            }
            if (diffuse)
                gl.ColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, chunk.stride,
                                reinterpret_cast<const void*>(base + 12));
            else if (chunk.colour != colour || coloured == -1) {
                colour = chunk.colour;
                gl.Color4f(float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                           float((colour >> 16) & 0xFF) / 255.0f, float(colour >> 24) / 255.0f);
            }
            if (uv)
                gl.TexCoordPointer(2, GL_FLOAT, chunk.stride,
                                   reinterpret_cast<const void*>(base + (diffuse ? 16 : 12)));
            if (chunk.indices.empty())
                gl.DrawArrays(glPrimitive(chunk.primitive), 0, chunk.vertexCount);
            else
                gl.DrawElements(glPrimitive(chunk.primitive), GLsizei(chunk.indices.size()),
                                GL_UNSIGNED_SHORT,
                                reinterpret_cast<const void*>(index * sizeof(std::uint16_t)));
            at += chunk.vertices.size();
            index += chunk.indices.size();
        }
        target.present(window);
    }
    double covered(std::uint32_t clear) { return target.covered(clear); }
    std::size_t draws() const { return chunks.size(); }
    bool ok() const { return target.ok; }

private:
    d3d9::gl::Api& gl;
    std::vector<Chunk> chunks;
    std::map<ruvo::Texture*, GLuint> textures;
    benchsupport::ReplayTarget target;
    SDL_Window* window;
    std::vector<std::uint8_t> frameVertices;
    std::vector<std::uint16_t> frameIndices;
    GLuint buffers[2] = {};
};

// The device, its GL entry points, the HUD (which stays: the replay's textures are made from
// its textures) and the chunks of one of its frames; ok is false, with the benchmark skipped,
// when any is missing.
struct HudCapture {
    explicit HudCapture(benchmark::State& state) : device(kWidth, kHeight, state.range(0) != 0) {
        if (!benchsupport::replayApi(state, device, gl))
            return;
        hud = std::make_unique<Hud>(*device.renderer);
        if (!hud->ok) {
            state.SkipWithError("no sample layout in the store");
            return;
        }
        hud->frame();
        chunks = captureChunks(*device.renderer, *hud);
        ok = true;
    }
    ~HudCapture() {
        if (ruvo::DirectX9SceneManager* renderer = device.renderer)
            for (d3d9::DWORD stage = 0; stage < 8; ++stage)
                renderer->getDevice()->SetTexture(stage, nullptr);
    }

    benchsupport::GlRenderer device;
    d3d9::gl::Api gl;
    std::unique_ptr<Hud> hud;
    std::vector<Chunk> chunks;
    bool ok = false;
};

void GuiReplayGl(benchmark::State& state) {
    HudCapture taken(state);
    if (!taken.ok)
        return;
    GuiReplay replay(taken.gl, std::move(taken.chunks), state.range(0) != 0,
                     win::getSDLWindow(benchsupport::benchWindow(kWidth, kHeight)));
    benchsupport::timeReplay(state, taken.gl, replay, kClearColour);
}

// The engine's frame and the plain-GL one in turns.
void GuiPairedGl(benchmark::State& state) {
    HudCapture taken(state);
    if (!taken.ok)
        return;
    benchsupport::timeAgainstReplay(
        state, taken.gl, kWidth, kHeight, [&] { taken.hud->frame(); },
        [&](SDL_Window* window) {
            return std::make_unique<GuiReplay>(taken.gl, std::move(taken.chunks),
                                               state.range(0) != 0, window);
        });
}

BENCHMARK(GuiFrameGl)
    ->ArgNames({"msaa"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", benchsupport::minimum);
BENCHMARK(GuiReplayGl)
    ->ArgNames({"msaa"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", benchsupport::minimum);
BENCHMARK(GuiPairedGl)
    ->ArgNames({"msaa"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", benchsupport::minimum);
BENCHMARK(GuiFrameRecording)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", benchsupport::minimum);

} // namespace

int main(int argc, char** argv) {
    return benchsupport::runWithStore(
        "gui_bench", argc, argv,
        {{"GUI / plain GL, multisampled", "GuiFrameGl/msaa:1", "GuiReplayGl/msaa:1"},
         {"GUI / plain GL, single-sampled", "GuiFrameGl/msaa:0", "GuiReplayGl/msaa:0"}});
}
