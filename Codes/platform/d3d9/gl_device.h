// The GL device: the shared device core drawing through OpenGL 2.1's fixed pipeline on the GL
// context of an SDL window (the game's window, or a window of SDL's "offscreen" driver when
// there is no display).
//
// How Direct3D 9 is kept on GL:
// - Rows are top-down everywhere. Every render target is a framebuffer object drawn upside
//   down (GL's row 0 holds the top row), so read-backs need no flipping; Present blits the back
//   buffer to the window with the flip. Because the flip mirrors winding, D3DCULL_CCW culls GL's
//   clockwise faces (GL_BACK with GL_CCW front faces) and D3DCULL_CW GL's front faces.
// - The projection given is followed by a fixed correction: the y flip, Direct3D's 0..1 clip
//   depth onto GL's -1..1, and half a pixel, so pixel centres lie where Direct3D 9 puts them.
// - Textures and buffers keep their contents in memory (resources.h); the GL object is made on
//   first use and updated only when the contents' version changed. Every GL state is compared
//   with what was sent last, and only differences are sent.
// - Fixed function: blending, depth, alpha test, linear table fog (by eye distance), culling,
//   scissor, flat shading with the first vertex's colour, lighting with the material colour
//   sources (there are no device lights: the lit colour is emissive plus ambient times the
//   ambient material), texture stages through GL's texture combiners with the texture factor as
//   the combiner colour, sampler filters and addressing.
// - A stage whose first colour argument is a texture that is not set ends the cascade there
//   (as the reference rasteriser does); elsewhere a missing texture reads opaque black.
// - Vertex colours are B, G, R, A bytes; a vertex without a colour is white.
// - The device never loses itself; Reset makes the back buffer again at the new size.
//
// - Render-target textures draw into their GL texture directly, so they are sampled upright;
//   a multisampled surface is a multisampled renderbuffer, resolved by StretchRect (and by
//   Present for a multisampled back buffer) with a framebuffer blit.
// - A texture made with D3DUSAGE_AUTOGENMIPMAP gets its levels on the processor, as Mesa's
//   glGenerateMipmap makes them (a box filter, a linear resample at odd sizes), sent level by
//   level (a compressed one from glGenerateMipmap).
// - DXT1/3/5 levels go to GL compressed; cube faces in Direct3D's order are GL's faces in
//   GL's order (both take a face's top row as row 0). Volume textures are not drawn.
//
// Shaders: Direct3D byte code cannot run here; our shader files carry GLSL text in its place,
// compiled by CreateVertexShader / CreatePixelShader (a failed compile fails the call).
// - Constants are register arrays as in Direct3D: "uniform vec4 vc[256]" (vertex),
//   "uniform vec4 pc[32]" (pixel), "uniform ivec4 vi[16]" and "uniform ivec4 pi[16]" for the
//   integer registers. Samplers are named by register: "s0" to "s7" (sampler2D or samplerCube).
// - Vertex attributes follow the declaration's usages at fixed locations: "a_position" 0,
//   "a_blendweight" 1, "a_blendindices" 2, "a_normal" 3, "a_color0" 4, "a_color1" 5,
//   "a_tangent" 6, "a_binormal" 7, "a_texcoord0" to "a_texcoord7" 8 to 15 (D3DCOLOR arrives as
//   normalised R, G, B, A).
// - gl_Position is taken in Direct3D's clip space; the device adds the y flip, the depth
//   range and the half pixel after the shader's main.
// - A vertex and a pixel shader are linked when first drawn together; a failed link is noted
//   once and those draws use no program.
//
// Threads: creation calls are thread-safe (the device mutex); buffers and textures keep their
// contents in memory and become GL objects on the render thread at first use. A shader made
// on another thread is compiled on a second GL context shared with the device's (on a hidden
// window of its own), so its result is known when the call returns. Releases on any thread
// queue the GL names for the render thread to delete. Drawing happens on the thread that
// created the device; calls from another thread keep the device's states but draw nothing
// (noted once).
#pragma once

#include "d3d9/device_core.h"
#include "d3d9/gl_state.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

struct SDL_Window;

namespace d3d9 {

// Where the GL device's notes go (a missing GL feature, a draw it had to refuse); the default
// writes them to the standard error.
void setLogHook(std::function<void(const char* line)> hook);

// The GLSL the device compiles for a shader's code block (a vertex shader gets the clip-space
// correction after its main); for tools that replay a frame in plain GL.
std::string glslShaderSource(const std::string& code, bool vertex);

namespace gl {
// Writes a line through the log hook.
void note(const char* format, ...) __attribute__((format(printf, 1, 2)));
} // namespace gl

struct GlStatistics {
    std::uint64_t glCalls = 0;           // every GL call the device made
    std::uint64_t bufferUploads = 0;     // vertex and index buffer contents sent to GL
    std::uint64_t bufferBytes = 0;       // the bytes of those uploads
    std::uint64_t textureUploads = 0;    // texture levels sent to GL
    std::uint64_t draws = 0;             // draw calls sent to GL
    std::uint64_t constantRegisters = 0; // shader constant registers sent to GL
};

class GlDevice final : public DeviceCore {
public:
    // A device with its own GL context on the window; null, with a note, when the window
    // cannot give a usable context.
    static GlDevice* create(const Creation& creation, SDL_Window* window);
    ~GlDevice() override;

    GlStatistics statistics() const;

    HRESULT CreateVertexShader(const void* pFunction, UINT FunctionSize,
                               IDirect3DVertexShader9** ppShader) override;
    HRESULT CreatePixelShader(const void* pFunction, UINT FunctionSize,
                              IDirect3DPixelShader9** ppShader) override;

protected:
    void onClear(const std::vector<RECT>& rects, DWORD flags, D3DCOLOR color, float z,
                 DWORD stencil) override;
    void onDraw(const DrawCall& draw) override;
    void onPresent() override;
    void onPresentDone() override;
    void onReset() override;
    void onStretchRect(Surface& source, const RECT& sourceRect, Surface& dest, const RECT& destRect,
                       D3DTEXTUREFILTERTYPE filter) override;
    void onGetRenderTargetData(Surface& renderTarget, Surface& dest) override;
    void onReadSurface(Surface& surface) override;
    void onGenerateMipSubLevels(BaseTexture& texture) override;

private:
    explicit GlDevice(const Creation& creation);
    bool start(SDL_Window* window);
    void setInitialState();
    bool windowAlive() const;
    // Makes the context current and deletes what died; false off the render thread.
    bool begin();
    void noteOnce(const std::string& what);

    // ---- Targets (gl_device.cpp) ----
    gl::SurfaceStorage* surfaceStorage(Surface& surface);
    bool bindTarget();
    void attachColor(GLenum framebuffer, const gl::SurfaceStorage& storage);
    bool attachForReading(Surface& surface);
    // The surface as a single-sampled texture: a multisampled one is resolved first.
    bool attachResolved(Surface& surface);
    void readPixels(Surface& source, Plane& into);

    // ---- Shaders (gl_shaders.cpp) ----
    bool startSharedContext();
    bool compileShader(std::unique_ptr<BackendData>& backend, std::uint32_t serial, GLenum type,
                       const std::string& code);
    gl::Program* currentProgram();
    bool applyProgram(); // true when a program draws
    void useProgram(GLuint name);
    void applyShaderTextures();
    bool applyAttributes(const DrawCall& draw);
    void forgetDeadPrograms(const std::vector<std::uint32_t>& serials);

    // ---- Fixed function (gl_pipeline.cpp) ----
    void enable(int cap, bool on);
    void applyRaster();
    // The viewport and depth range, for either kind of draw.
    void applyViewport();
    void applyTransforms();
    void applyLighting(bool vertexColors);
    void applyFog();
    void applyStages();
    // A texture the stages use was written since they were applied (its levels go again).
    bool stageTexturesChanged() const;
    void disableUnit(UINT unit);
    void selectUnit(UINT unit);
    void bindUnit(UINT unit, GLenum target, GLuint name);
    void applyCombine(UINT unit, const DWORD* stage);

    // ---- Textures (gl_textures.cpp) ----
    gl::TextureStorage* prepareTexture(BaseTexture& texture, UINT unit);
    gl::TextureStorage* textureStorage(BaseTexture& texture);
    void uploadTexture(BaseTexture& texture, gl::TextureStorage& storage);
    // The levels below the top of an automatically mipmapped texture, made on the processor.
    void uploadMipChain(BaseTexture& texture, gl::TextureStorage& storage, bool allocate);
    void allocateRenderTexture(BaseTexture& texture, gl::TextureStorage& storage);
    void applySampler(UINT unit, gl::TextureStorage& storage, const DWORD* sampler);

    // ---- Buffers, vertex input and draws (gl_draw.cpp) ----
    template <class Buffer> gl::BufferStorage* prepareBuffer(Buffer& buffer, GLenum target);
    void bindBuffer(GLenum target, GLuint name);
    const gl::VertexLayout* currentLayout();
    bool indicesWithin(const DrawCall& draw, gl::BufferStorage& storage, std::int64_t vertices);
    bool prepareDrawBuffers(const DrawCall& draw, GLuint& buffer, std::uintptr_t& offset);
    bool applyVertexInput(const DrawCall& draw, const gl::VertexLayout& layout);
    void setAttributeArrays(std::uint32_t wanted);
    void setClientArray(int which, GLenum array, bool on);

    SDL_Window* window = nullptr;
    void* context = nullptr;
    SDL_Window* sharedWindow = nullptr; // hidden, for the shared context of other threads
    void* sharedContext = nullptr;
    std::thread::id renderThread;
    gl::Api gl;
    std::shared_ptr<gl::Graveyard> graveyard;
    gl::Shadow shadow;
    GLuint drawFramebuffer = 0, readFramebuffer = 0;
    // Multisampled surfaces resolve into their copies here, so the draw framebuffer keeps its
    // attachments from frame to frame (changing them costs Mesa a validation each frame).
    GLuint resolveFramebuffer = 0;
    std::uint64_t drawAttachment[2] = {~0ull, ~0ull}; // render target and depth surface serials
    bool drawComplete = false;
    std::uint64_t readAttachment = ~0ull;
    std::uint64_t resolveAttachment = ~0ull; // serial of the surface whose copy is attached there
    GLuint blackTexture = 0;
    UINT textureUnits = 1;
    bool bgraColors = false;
    GLfloat maxAnisotropy = 1.0f;
    std::unordered_map<DWORD, gl::VertexLayout> fvfLayouts;
    std::map<std::pair<std::uint32_t, std::uint32_t>, gl::Program> programs;
    bool compressedTextures = false;
    GLint maxSamples = 0;
    bool swapPending = false; // onPresent blitted a frame for onPresentDone to swap
    // What the last draw applied its states for. Work on GL other than a draw (a clear, a
    // copy, a present, names deleted) may change states behind the shadow's groups: it sets
    // glTouched, and the next draw applies every group.
    bool glTouched = true;
    std::uint32_t lastDrawKind = ~0u;
    std::array<GLfloat, 4> plainColor{1, 1, 1, 1}; // of a vertex without a colour
    std::uint32_t lastLayout = 0;
    std::array<std::pair<BaseTexture*, std::uint64_t>, kMaxTextureStages> stageTextures{};
    std::set<std::string> noted;
    GlStatistics counts;
};

// The GL device behind an interface pointer, or null.
GlDevice* glDevice(IDirect3DDevice9* device);

} // namespace d3d9
