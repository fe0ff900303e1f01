// Skinned hens under the farm camera: the sample chicken at 30 units, walking, N = 1 to 120
// instances on a grid of the farm's ground at 1280 x 720, each updated then drawn (instances
// share their meshes, so one is posed and drawn before the next).
// - On the GL device, multisampled (4 samples) and not: the frame (clear, update and draw of
//   every hen, present), with its GL draws, GL calls, texture levels and buffer bytes sent.
// - The same frame written by hand in plain GL on the same kind of context, as the yardstick:
//   the hens' meshes in buffers of their own, the store's skinned program compiled as the
//   device compiles it, the textures with their mip levels, per frame the camera's and light's
//   registers, per hen its world matrix and the registers of its joints, one draw per mesh.
// - The two in turns (paired), the plain one on a context of its own: wall and processor time
//   of each and their ratios pair by pair, which a busy machine moves far less than separate
//   runs.
// - The update alone, and the engine's whole frame (without the clear) on the recording device,
//   which draws nothing: the engine's own code.
// "covered" is the share of the frame's pixels the hens cover, the same in both paths. Ratios
// engine / plain GL are printed last, the paired ones after them.
#include "core/device_manager.h"
#include "core/matrix.h"
#include "d3d9/gl_api.h"
#include "d3d9/gl_device.h"
#include "graphics/camera.h"
#include "graphics/lights.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "graphics/win32/directx9/directx9_texture.h"
#include "graphics/win32/directx9/hlsl_program.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "system/system.h"
#include "window/window.h"

#include "bench_support.h"
#include "gl_bench_support.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kColumns = 12, kRows = 10; // room for 120 hens, 40 units apart
constexpr float kSpacing = 40.0f;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr std::uint32_t kClearColour = 0xFF5A7A3C;

// The grid's places, nearest the middle first, so every count fills the same middle.
std::vector<ruvo::Vector3f> places() {
    std::vector<ruvo::Vector3f> all;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            all.emplace_back((float(column) - (kColumns - 1) * 0.5f) * kSpacing, 0.0f,
                             (float(row) - (kRows - 1) * 0.5f) * kSpacing);
    std::stable_sort(all.begin(), all.end(), [](const ruvo::Vector3f& a, const ruvo::Vector3f& b) {
        return a.x * a.x + a.z * a.z < b.x * b.x + b.z * b.z;
    });
    return all;
}

// The sample hen and its walk, loaded in a scope of their own, and count walking instances
// of it under the farm camera and the sun; everything goes with the farm.
class Farm {
public:
    Farm(ruvo::Renderer& renderer, int count) : renderer(renderer), camera(kWidth, kHeight) {
        ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
        content.pushScope("models bench");
        prototype = content.LoadModel("store/models/chicken.mob");
        ruvo::MOAnimation* walk =
            content.LoadAnimation("store/models/animation/chicken_walk.mobsa");
        if (!prototype || !walk)
            return;
        prototype->AddAnimation(walk);
        const std::vector<ruvo::Vector3f> at = places();
        for (int i = 0; i < count; ++i) {
            hens.emplace_back(ruvo::MOModel::createInstance(prototype));
            ruvo::MOModel& hen = *hens.back();
            hen.playAnimation("walk");
            hen.looping = 1;
            hen.transform.m[12] = at[std::size_t(i)].x;
            hen.transform.m[14] = at[std::size_t(i)].z;
            hen.update(0.037 * i); // each at its own step
        }
        camera.setPosition(ruvo::Vector3f(0.0f, 260.0f, 430.0f));
        camera.setTarget(ruvo::Vector3f(0.0f, 0.0f, -30.0f));
        camera.setNear(1.0f);
        camera.setFar(3000.0f);
        lights.AddLight("sun", ruvo::Light(-300.0f, 600.0f, 400.0f, 1, 1, 1, 0.95f, 1, 1, 1, 1, 1));
        renderer.setCamera(&camera);
        renderer.setLights(&lights);
        renderer.setClearColor(kClearColour);
        ok = true;
    }
    ~Farm() {
        renderer.setCamera(nullptr);
        renderer.setLights(nullptr);
        hens.clear();
        ruvo::ContentManager::getInstance().popScope();
    }
    Farm(const Farm&) = delete;
    Farm& operator=(const Farm&) = delete;

    void update() {
        for (auto& hen : hens)
            hen->update(kFrameSeconds);
    }
    // One frame; after is called after each hen is drawn. Without the clear on the recording
    // device, whose clears fill its pixels in memory.
    template <class After> void frame(After after, bool clear = true) {
        d3d9::IDirect3DDevice9* device = renderer.getDevice();
        device->BeginScene();
        if (clear) {
            renderer.preparePass(); // the camera, the sun, and the clear
        } else {
            renderer.setViewProjection(&camera);
            renderer.applyLights(&lights);
        }
        for (std::size_t i = 0; i < hens.size(); ++i) {
            hens[i]->update(kFrameSeconds);
            hens[i]->render();
            after(i);
        }
        renderer.flush();
        device->EndScene();
        renderer.present();
    }
    void frame(bool clear = true) {
        frame([](std::size_t) {}, clear);
    }

    ruvo::Renderer& renderer;
    ruvo::MOModel* prototype = nullptr;
    std::vector<std::unique_ptr<ruvo::MOModel>> hens;
    ruvo::Camera camera;
    ruvo::Lights lights;
    bool ok = false;
};

void ModelsFrameGl(benchmark::State& state) {
    const int count = int(state.range(0));
    benchsupport::GlRenderer gl(kWidth, kHeight, state.range(1) != 0);
    if (!gl.gl) {
        state.SkipWithError("no GL device");
        return;
    }
    Farm farm(*gl.renderer, count);
    if (!farm.ok) {
        state.SkipWithError("no sample hen in the store");
        return;
    }
    benchsupport::timeGlFrames(state, gl, state.range(1) != 0, kClearColour, [&] { farm.frame(); });
}

void ModelsUpdate(benchmark::State& state) {
    benchsupport::GlRenderer gl(kWidth, kHeight, false);
    if (!gl.gl) {
        state.SkipWithError("no GL device");
        return;
    }
    Farm farm(*gl.renderer, int(state.range(0)));
    if (!farm.ok) {
        state.SkipWithError("no sample hen in the store");
        return;
    }
    farm.frame();
    for (auto _ : state)
        farm.update();
}

// The engine's frame without a GL driver below it.
void ModelsFrameRecording(benchmark::State& state) {
    benchsupport::RecordingRenderer recording(kWidth, kHeight);
    if (!recording.ok) {
        state.SkipWithError("no device");
        return;
    }
    Farm farm(*recording.renderer, int(state.range(0)));
    if (!farm.ok) {
        state.SkipWithError("no sample hen in the store");
        return;
    }
    farm.frame(false);
    for (auto _ : state)
        farm.frame(false);
}

// ---- The plain-GL replay ---------------------------------------------------------------------

// The hardware-skinned vertex the device draws: rest position, four joint bytes, four
// weights, normal, texture coordinate.
struct SkinnedVertex {
    float position[3];
    std::uint8_t joints[4];
    float weights[4];
    float normal[3];
    float uv[2];
};
static_assert(sizeof(SkinnedVertex) == 52);

std::vector<SkinnedVertex> skinnedVertices(const ruvo::MOMesh& mesh) {
    std::vector<SkinnedVertex> out(mesh.renderVertices.size());
    const std::vector<ruvo::MOVertex>& vertices = mesh.getVertices();
    const std::vector<ruvo::MOWeight>& weights = mesh.getWeights();
    for (std::size_t v = 0; v < out.size(); ++v) {
        const ruvo::MORenderVertex& rest = mesh.renderVertices[v];
        SkinnedVertex& s = out[v];
        s = SkinnedVertex{{rest.position.x, rest.position.y, rest.position.z},
                          {},
                          {},
                          {rest.normal.x, rest.normal.y, rest.normal.z},
                          {rest.texCoord.x, rest.texCoord.y}};
        if (v >= vertices.size())
            continue;
        for (int k = 0; k < std::min(4, vertices[v].weightCount); ++k) {
            const std::size_t w = std::size_t(vertices[v].firstWeight + k);
            if (w < weights.size()) {
                s.joints[k] = std::uint8_t(weights[w].bone);
                s.weights[k] = weights[w].bias;
            }
        }
    }
    return out;
}

// The code block of one of the program's files, as the device receives it.
std::string programCode(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<ruvo::ShaderDirectX::ShaderEntry> records;
    std::string code;
    ruvo::ShaderDirectX::parseProgramFile(bytes, records, code);
    return code;
}

// The registers of a program's constants of one kind, as its last draw left them.
void readRegisters(const ruvo::ShaderDirectX& program, int kind,
                   std::vector<std::array<float, 4>>& registers) {
    for (const auto& [key, constant] : program.getConstants()) {
        if (constant.kind != kind)
            continue;
        for (int r = 0; r < constant.registerCount; ++r) {
            const std::size_t at = std::size_t(constant.startRegister + r);
            if (at >= registers.size())
                registers.resize(at + 1, {0, 0, 0, 0});
            std::copy_n(&constant.data[std::size_t(r) * 4], 4, registers[at].begin());
        }
    }
}

struct ReplayMesh {
    GLuint vertices = 0, indices = 0, texture = 0;
    GLsizei indexCount = 0;
};

// What a hen's draws take: its world matrix (registers 0 to 3) and its joints' registers.
struct ReplayHen {
    std::vector<std::array<float, 4>> world, joints;
};

GLuint compiled(d3d9::gl::Api& gl, GLenum type, const std::string& text) {
    GLuint shader = gl.CreateShader(type);
    const char* source = text.c_str();
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    return shader;
}

// What a plain-GL program needs of one engine frame: each hen's registers, the frame's own,
// and the culling the device drew with.
struct HenFrame {
    std::vector<ReplayHen> hens;
    std::vector<std::array<float, 4>> vertexRegisters, pixelRegisters;
    int bonesRegister = 0;
    GLint cull = 0, cullMode = GL_BACK, frontFace = GL_CCW;
};

// Draws one engine frame and takes what it sent; false, with the benchmark skipped, without the
// sample hen's skinned program.
bool captureFrame(benchmark::State& state, d3d9::gl::Api& gl, Farm& farm, HenFrame& frame) {
    ruvo::MOMaterial* material = farm.prototype->meshes.front()->material;
    ruvo::ShaderDirectX* program = material ? material->getProgram() : nullptr;
    const ruvo::ShaderDirectX::ShaderEntry* world =
        program ? program->findConstant("mWorld") : nullptr;
    const ruvo::ShaderDirectX::ShaderEntry* bones =
        program ? program->findConstant("bones") : nullptr;
    if (!world || !bones) {
        state.SkipWithError("no sample hen with its skinned program in the store");
        return false;
    }
    const int jointRegisters = farm.prototype->getBindSkeleton()->jointCount * 7;
    frame.hens.assign(farm.hens.size(), {});
    frame.bonesRegister = bones->startRegister;
    farm.frame([&](std::size_t i) {
        ReplayHen& hen = frame.hens[i];
        hen.world.resize(4);
        hen.joints.resize(std::size_t(jointRegisters));
        for (int r = 0; r < 4; ++r)
            std::copy_n(&world->data[std::size_t(r) * 4], 4, hen.world[r].begin());
        for (int r = 0; r < jointRegisters; ++r)
            std::copy_n(&bones->data[std::size_t(r) * 4], 4, hen.joints[r].begin());
    });
    frame.vertexRegisters.assign(256, {0, 0, 0, 0});
    frame.pixelRegisters.assign(32, {0, 0, 0, 0});
    readRegisters(*program, 1, frame.vertexRegisters);
    readRegisters(*program, 0, frame.pixelRegisters);
    gl.GetIntegerv(GL_CULL_FACE, &frame.cull);
    gl.GetIntegerv(GL_CULL_FACE_MODE, &frame.cullMode);
    gl.GetIntegerv(GL_FRONT_FACE, &frame.frontFace);
    return true;
}

// The hens' frame in plain GL on the current context, presented to window.
class HenReplay {
public:
    HenReplay(d3d9::gl::Api& gl, const Farm& farm, HenFrame captured, bool multisample,
              SDL_Window* window)
        : gl(gl), captured(std::move(captured)), target(gl, kWidth, kHeight, multisample),
          window(window) {
        shaders[0] =
            compiled(gl, GL_VERTEX_SHADER,
                     d3d9::glslShaderSource(programCode("store/shaders/skinned.vsb"), true));
        shaders[1] =
            compiled(gl, GL_FRAGMENT_SHADER,
                     d3d9::glslShaderSource(programCode("store/shaders/skinned.psb"), false));
        name = gl.CreateProgram();
        gl.AttachShader(name, shaders[0]);
        gl.AttachShader(name, shaders[1]);
        gl.BindAttribLocation(name, 0, "a_position");
        gl.BindAttribLocation(name, 1, "a_blendweight");
        gl.BindAttribLocation(name, 2, "a_blendindices");
        gl.BindAttribLocation(name, 3, "a_normal");
        gl.BindAttribLocation(name, 8, "a_texcoord0");
        gl.LinkProgram(name);
        GLint linked = GL_FALSE;
        gl.GetProgramiv(name, GL_LINK_STATUS, &linked);
        gl.UseProgram(name);
        vc = gl.GetUniformLocation(name, "vc");
        vcJoints = gl.GetUniformLocation(
            name, ("vc[" + std::to_string(this->captured.bonesRegister) + "]").c_str());
        pc = gl.GetUniformLocation(name, "pc");
        gl.Uniform1i(gl.GetUniformLocation(name, "s0"), 0);
        gl.Uniform2f(gl.GetUniformLocation(name, "d3d_fix"), 1.0f / kWidth, 1.0f / kHeight);
        for (ruvo::WrappedMesh* entry : farm.prototype->meshes) {
            if (!entry->mesh || !entry->material)
                continue;
            ReplayMesh mesh;
            const std::vector<SkinnedVertex> vertices = skinnedVertices(*entry->mesh);
            gl.GenBuffers(1, &mesh.vertices);
            gl.BindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
            gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(SkinnedVertex)),
                          vertices.data(), GL_STATIC_DRAW);
            gl.GenBuffers(1, &mesh.indices);
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
            gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(entry->mesh->indexList.size() * 2),
                          entry->mesh->indexList.data(), GL_STATIC_DRAW);
            mesh.indexCount = GLsizei(entry->mesh->indexList.size());
            int width = 0, height = 0;
            std::vector<std::uint8_t> texels =
                benchsupport::topLevel(entry->material->getTexture("diffuse"), width, height);
            if (!texels.empty())
                mesh.texture =
                    benchsupport::replayTexture(gl, std::move(texels), width, height, true);
            meshes.push_back(mesh);
        }
        gl.ActiveTexture(GL_TEXTURE0);
        gl.Disable(GL_BLEND);
        gl.Disable(GL_SCISSOR_TEST);
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(GL_LEQUAL);
        gl.DepthMask(GL_TRUE);
        if (this->captured.cull) {
            gl.Enable(GL_CULL_FACE);
            gl.CullFace(GLenum(this->captured.cullMode));
            gl.FrontFace(GLenum(this->captured.frontFace));
        } else {
            gl.Disable(GL_CULL_FACE);
        }
        for (GLuint location : kLocations)
            gl.EnableVertexAttribArray(location);
        made = linked && target.ok;
    }
    ~HenReplay() {
        for (GLuint location : kLocations)
            gl.DisableVertexAttribArray(location);
        gl.BindBuffer(GL_ARRAY_BUFFER, 0);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        for (const ReplayMesh& mesh : meshes) {
            gl.DeleteBuffers(1, &mesh.vertices);
            gl.DeleteBuffers(1, &mesh.indices);
            gl.DeleteTextures(1, &mesh.texture);
        }
        gl.UseProgram(0);
        gl.DeleteProgram(name);
        gl.DeleteShader(shaders[0]);
        gl.DeleteShader(shaders[1]);
    }
    HenReplay(const HenReplay&) = delete;
    HenReplay& operator=(const HenReplay&) = delete;

    void frame() {
        target.begin(float((kClearColour >> 16) & 0xFF) / 255.0f,
                     float((kClearColour >> 8) & 0xFF) / 255.0f,
                     float(kClearColour & 0xFF) / 255.0f);
        gl.Uniform4fv(vc, GLsizei(captured.vertexRegisters.size()),
                      captured.vertexRegisters[0].data());
        gl.Uniform4fv(pc, GLsizei(captured.pixelRegisters.size()),
                      captured.pixelRegisters[0].data());
        const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
        for (const ReplayHen& hen : captured.hens) {
            gl.Uniform4fv(vc, 4, hen.world[0].data());
            gl.Uniform4fv(vcJoints, GLsizei(hen.joints.size()), hen.joints[0].data());
            for (const ReplayMesh& mesh : meshes) {
                gl.BindTexture(GL_TEXTURE_2D, mesh.texture);
                gl.BindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
                gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
                gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 52, at(0));
                gl.VertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 52, at(12));
                gl.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 52, at(16));
                gl.VertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, 52, at(32));
                gl.VertexAttribPointer(8, 2, GL_FLOAT, GL_FALSE, 52, at(44));
                gl.DrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr);
            }
        }
        target.present(window);
    }
    double covered(std::uint32_t clear) { return target.covered(clear); }
    std::size_t draws() const { return captured.hens.size() * meshes.size(); }
    bool ok() const { return made; }

private:
    static constexpr GLuint kLocations[5] = {0, 1, 2, 3, 8};
    bool made = false;
    d3d9::gl::Api& gl;
    HenFrame captured;
    benchsupport::ReplayTarget target;
    SDL_Window* window;
    GLuint shaders[2] = {};
    GLuint name = 0;
    GLint vc = -1, vcJoints = -1, pc = -1;
    std::vector<ReplayMesh> meshes;
};

// The device, its GL entry points, the farm and what one engine frame of it sent; ok is false,
// with the benchmark skipped, when any is missing.
struct FarmCapture {
    explicit FarmCapture(benchmark::State& state) : device(kWidth, kHeight, state.range(1) != 0) {
        if (!benchsupport::replayApi(state, device, gl))
            return;
        farm = std::make_unique<Farm>(*device.renderer, int(state.range(0)));
        if (!farm->ok) {
            state.SkipWithError("no sample hen in the store");
            return;
        }
        ok = captureFrame(state, gl, *farm, frame);
    }

    benchsupport::GlRenderer device;
    d3d9::gl::Api gl;
    std::unique_ptr<Farm> farm;
    HenFrame frame;
    bool ok = false;
};

void ModelsReplayGl(benchmark::State& state) {
    FarmCapture taken(state);
    if (!taken.ok)
        return;
    HenReplay replay(taken.gl, *taken.farm, std::move(taken.frame), state.range(1) != 0,
                     win::getSDLWindow(benchsupport::benchWindow(kWidth, kHeight)));
    benchsupport::timeReplay(state, taken.gl, replay, kClearColour);
}

// The engine's frame and the plain-GL one in turns.
void ModelsPairedGl(benchmark::State& state) {
    FarmCapture taken(state);
    if (!taken.ok)
        return;
    benchsupport::timeAgainstReplay(
        state, taken.gl, kWidth, kHeight, [&] { taken.farm->frame(); },
        [&](SDL_Window* window) {
            return std::make_unique<HenReplay>(taken.gl, *taken.farm, std::move(taken.frame),
                                               state.range(1) != 0, window);
        });
}

void henCounts(benchmark::internal::Benchmark* b, bool withSamples) {
    for (int multisample : withSamples ? std::vector<int>{1, 0} : std::vector<int>{0})
        for (int hens : {1, 10, 30, 60, 120})
            b->Args({hens, multisample});
}

BENCHMARK(ModelsFrameGl)
    ->ArgNames({"hens", "msaa"})
    ->Apply([](benchmark::internal::Benchmark* b) { henCounts(b, true); })
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", benchsupport::minimum);
BENCHMARK(ModelsReplayGl)
    ->ArgNames({"hens", "msaa"})
    ->Apply([](benchmark::internal::Benchmark* b) { henCounts(b, true); })
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", benchsupport::minimum);
BENCHMARK(ModelsPairedGl)
    ->ArgNames({"hens", "msaa"})
    ->Apply([](benchmark::internal::Benchmark* b) { henCounts(b, true); })
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", benchsupport::minimum);
void henCountsOnly(benchmark::internal::Benchmark* b) {
    b->ArgNames({"hens"});
    for (int hens : {1, 10, 30, 60, 120})
        b->Arg(hens);
    b->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", benchsupport::minimum);
}

BENCHMARK(ModelsUpdate)->Apply(henCountsOnly);
BENCHMARK(ModelsFrameRecording)->Apply(henCountsOnly);

} // namespace

int main(int argc, char** argv) {
    std::vector<benchsupport::Ratio> ratios;
    for (int multisample : {1, 0})
        for (int hens : {1, 10, 30, 60, 120}) {
            const std::string args =
                "/hens:" + std::to_string(hens) + "/msaa:" + std::to_string(multisample);
            ratios.push_back({"models / plain GL, " + std::to_string(hens) + " hens" +
                                  (multisample ? ", multisampled" : ", single-sampled"),
                              "ModelsFrameGl" + args, "ModelsReplayGl" + args});
        }
    return benchsupport::runWithStore("models_bench", argc, argv, std::move(ratios));
}
