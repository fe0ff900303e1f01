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
// Limits of this part: 2-D A8R8G8B8 and X8R8G8B8 textures; surfaces made by CreateRenderTarget
// and CreateDepthStencilSurface; multisampled surfaces are drawn single-sampled; no shaders.
// Drawing happens on the thread that created the device; calls from another thread keep the
// device's states but draw nothing (noted once).
#pragma once

#include "d3d9/device_core.h"
#include "d3d9/gl_state.h"

#include <functional>
#include <set>
#include <string>
#include <thread>

struct SDL_Window;

namespace d3d9 {

// Where the GL device's notes go (a missing GL feature, a draw it had to refuse); the default
// writes them to the standard error.
void setLogHook(std::function<void(const char* line)> hook);

struct GlStatistics {
    std::uint64_t glCalls = 0;        // every GL call the device made
    std::uint64_t bufferUploads = 0;  // vertex and index buffer contents sent to GL
    std::uint64_t textureUploads = 0; // texture levels sent to GL
    std::uint64_t draws = 0;          // draw calls sent to GL
};

class GlDevice final : public DeviceCore {
public:
    // A device with its own GL context on the window; null, with a note, when the window
    // cannot give a usable context.
    static GlDevice* create(const Creation& creation, SDL_Window* window);
    ~GlDevice() override;

    GlStatistics statistics() const;

protected:
    void onClear(const std::vector<RECT>& rects, DWORD flags, D3DCOLOR color, float z,
                 DWORD stencil) override;
    void onDraw(const DrawCall& draw) override;
    void onPresent() override;
    void onReset() override;
    void onGetRenderTargetData(Surface& renderTarget, Surface& dest) override;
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
    bool attachForReading(Surface& surface);

    // ---- Fixed function (gl_pipeline.cpp) ----
    void enable(int cap, bool on);
    void applyRaster();
    void applyTransforms();
    void applyLighting(bool vertexColors);
    void applyFog();
    void applyStages();
    void disableUnit(UINT unit);
    void selectUnit(UINT unit);
    void bindUnit(UINT unit, GLenum target, GLuint name);
    void applyCombine(UINT unit, const DWORD* stage);

    // ---- Textures (gl_textures.cpp) ----
    gl::TextureStorage* prepareTexture(BaseTexture& texture, UINT unit);
    void uploadTexture(BaseTexture& texture, gl::TextureStorage& storage);
    void applySampler(UINT unit, gl::TextureStorage& storage, const DWORD* sampler);

    // ---- Buffers, vertex input and draws (gl_draw.cpp) ----
    template <class Buffer> gl::BufferStorage* prepareBuffer(Buffer& buffer, GLenum target);
    void bindBuffer(GLenum target, GLuint name);
    const gl::VertexLayout* currentLayout();
    bool indicesWithin(const DrawCall& draw, gl::BufferStorage& storage, std::int64_t vertices);
    bool applyVertexInput(const DrawCall& draw, const gl::VertexLayout& layout);
    void setClientArray(int which, GLenum array, bool on);

    SDL_Window* window = nullptr;
    void* context = nullptr;
    std::thread::id renderThread;
    gl::Api gl;
    std::shared_ptr<gl::Graveyard> graveyard;
    gl::Shadow shadow;
    GLuint drawFramebuffer = 0, readFramebuffer = 0;
    std::uint64_t drawAttachment[2] = {~0ull, ~0ull}; // render target and depth surface serials
    bool drawComplete = false;
    std::uint64_t readAttachment = ~0ull;
    GLuint blackTexture = 0;
    UINT textureUnits = 1;
    bool bgraColors = false;
    GLfloat maxAnisotropy = 1.0f;
    std::unordered_map<DWORD, gl::VertexLayout> fvfLayouts;
    std::set<std::string> noted;
    GlStatistics counts;
};

// The GL device behind an interface pointer, or null.
GlDevice* glDevice(IDirect3DDevice9* device);

} // namespace d3d9
