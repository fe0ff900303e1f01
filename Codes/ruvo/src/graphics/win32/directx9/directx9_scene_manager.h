// ruvo::DirectX9SceneManager: the renderer on Direct3D 9. It creates the Direct3D object (the
// extended interface on Windows 6 or later) and the device on the owner's window, restyles the
// window for the back buffer, draws each frame and recovers from a lost device, resets the device
// for a new size or mode, and keeps the engine's render-state table, the world-matrix stack and
// the render-target and read-back surfaces. It also paints the window's splash picture, which the
// window layer hands over because nothing else can draw beside the device.
//
// Everything runs on the main thread, except the queries that loading content uses (see
// Renderer); the device is created for multithreaded use.
#pragma once

#include "d3d9/d3d9.h"
#include "graphics/renderer.h"

#include <deque>

namespace ruvo {

class DirectX9SceneManager : public Renderer {
public:
    explicit DirectX9SceneManager(DeviceManager* owner);
    // Gives back the Direct3D objects it still holds.
    ~DirectX9SceneManager() override;

    d3d9::IDirect3DDevice9* getDevice() override { return device; }
    void beginPass(std::int32_t ignored) override;
    void endPass() override;
    void preparePass() override;
    void clear() override;
    void clearTarget() override;
    void clearDepth() override;
    std::int32_t present() override;
    void renderParticles() override;
    void drawFullScreenQuad(float width, float height) override;
    void setOrtho2D(int width, int height, float zNear, float zFar) override;
    void setOrtho2DPixel(int width, int height, float zNear, float zFar) override;
    void applyCamera() override;
    void drawTriangleListUP(std::uint32_t fvf, const void* vertices, int primitiveCount,
                            int stride) override;
    void drawTriangleStripUP(std::uint32_t fvf, const void* vertices, int primitiveCount,
                             int stride) override;
    bool createVertexBuffer(std::uint32_t bytes, std::uint32_t usage, std::uint32_t fvf, int pool,
                            d3d9::IDirect3DVertexBuffer9** buffer, void* ignored) override;
    bool createIndexBuffer(std::uint32_t bytes, std::uint32_t usage, int format, int pool,
                           d3d9::IDirect3DIndexBuffer9** buffer, void* ignored) override;
    bool isDeviceEx() override { return extended; }
    bool hasShaderSupport() override { return shaderSupport; }
    VertexFormat* newVertexFormat() override;
    VertexBatch* newVertexBatch() override;
    bool createDirect3D() override;
    bool onApplicationInit() override;
    void releaseDevice() override;
    void renderFrame() override;
    int resetDevice() override;
    void setFog(float start, float end, std::uint32_t colour) override;
    ViewportRect getViewport() override;
    void setViewport(int top, int left, int width, int height) override;
    void getMatrix(int type, float out[16]) override;
    Shader* getPostProcessShader() override { return nullptr; }
    void pushMatrix() override;
    void popMatrix() override;
    void translate(float x, float y, float z) override;
    void translate2(float x, float y, float z) override { translate(x, y, z); }
    void loadIdentity() override;
    void scale(float x, float y, float z) override;
    void rotate(float degrees, float x, float y, float z) override;
    void setMatrix(int type, const float m[16]) override;
    void multiplyMatrix(int type, const float m[16]) override;
    void setRenderState(int state, std::uint32_t value) override;
    void setTextureAddress(int state, std::uint32_t mode, int ignored) override;
    std::uint32_t getRenderState(int state) override;
    void setMaterialColor(std::uint32_t colour) override;
    void readBackBufferPixels(std::uint32_t x, std::uint32_t y, int width, int height,
                              std::uint8_t out[4]) override;
    Vector3f& unprojectPoint(Vector3f& out, const Vector3f& screen) override;
    Vector3f& projectPoint(Vector3f& out, const Vector3f& point, const Matrix4f* world = nullptr,
                           const Matrix4f* view = nullptr,
                           const Matrix4f* projection = nullptr) override;
    void drawBillboard(const Vector3f& centre, const float view[16], float size) override;
    void drawQuad(float halfWidth, float halfHeight) override;
    void drawSkyBox(float halfX, float halfY, float halfZ, int ignored) override;
    int getEmitterCount() override;
    int getActiveEmitterCount() override;
    void setRenderTarget(Texture* texture) override;
    void resetRenderTarget() override;
    void getMaxTextureSize(std::uint32_t& width, std::uint32_t& height) override;
    bool useAutoMipmaps() override { return autoMipmaps; }
    bool padTexturesToPow2() override { return padPow2; }
    void setScissorRect(float left, float top, float right, float bottom) override;
    ScissorRect getScissorRect() override { return {}; }
    void setViewProjection(Camera* camera) override;
    float gpuTest(PerFrameFunction perFrame) override;
    float cpuTest() override;
    float ramTest() override;
    int getMultiSampleType() override { return multiSampleType; }
    int getMultiSampleQuality() override { return static_cast<int>(multiSampleQuality); }
    void applyLights(Lights*) override {}

    // For tests and the window layer's paint handler.
    bool isInScene() const { return inScene; }
    const d3d9::D3DPRESENT_PARAMETERS& getPresentParameters() const { return presentParameters; }
    std::size_t getMatrixStackDepth() const { return worldStack.size(); }
    // Frames per run of the GPU test (300); tests run fewer.
    void setGpuTestFrames(int frames) { gpuTestFrames = frames; }
    // Draws 0xAARRGGBB pixels (pitch in bytes) at (x, y) of the back buffer and presents them
    // at once (a frame under way goes on in a new scene), but only when no frame was presented
    // since the previous paint.
    void paintPixels(const std::uint32_t* pixels, int pitch, int width, int height, int x, int y);
    // Frames presented by renderFrame so far.
    std::uint64_t getPresentedFrames() const { return presentedFrames; }

private:
    // Device creation (directx9_scene_manager.cpp).
    void logCapabilities(const d3d9::D3DCAPS9& caps);
    void chooseMultisampling();
    d3d9::HRESULT createDevice(d3d9::UINT adapter, d3d9::D3DDEVTYPE type, d3d9::DWORD flags);
    void restyleWindow(int width, int height);
    bool createResolvedTarget();
    bool createCopySurface();
    void recoverLostDevice(d3d9::HRESULT presentResult);
    void pumpMessages();
    d3d9::D3DPOOL bufferPool(int pool) const;
    d3d9::DWORD bufferUsage(d3d9::DWORD usage) const;

    // The frame and its states (directx9_frame.cpp).
    void applyDefaultStates();
    void applyWorldTop();
    Matrix4f& worldTop(); // pushes an identity first when the stack is empty
    void setTransform(d3d9::D3DTRANSFORMSTATETYPE type, const Matrix4f& m);
    Matrix4f readTransform(d3d9::D3DTRANSFORMSTATETYPE type);
    Viewport deviceViewport();
    void releaseTargetSurfaces();
    void drawStrip(const void* vertices, std::uint32_t fvf, int stride);

    d3d9::D3DMULTISAMPLE_TYPE multiSampleType = d3d9::D3DMULTISAMPLE_NONE;
    d3d9::DWORD multiSampleQuality = 0;
    bool inScene = false;
    int frameDepth = 0; // renderFrame calls under way (a scene's loading renders from inside one)
    std::uint64_t presentedFrames = 0;
    std::uint64_t framesAtLastPaint = 0;              // presentedFrames at the previous paint
    d3d9::IDirect3DTexture9* splashTexture = nullptr; // the painted picture, kept for the next
    int splashWidth = 0;
    int splashHeight = 0;
    d3d9::IDirect3D9Ex* direct3DEx = nullptr;
    d3d9::IDirect3D9* direct3D = nullptr; // the same object as direct3DEx when that exists
    d3d9::IDirect3DDevice9* device = nullptr;
    d3d9::IDirect3DDevice9Ex* deviceEx = nullptr; // the same object as device when made so
    std::deque<Matrix4f> worldStack;              // the back is the top
    d3d9::D3DPRESENT_PARAMETERS presentParameters{};
    std::uint32_t renderStates[32] = {};
    d3d9::IDirect3DSurface9* savedBackBuffer = nullptr;
    d3d9::IDirect3DSurface9* savedDepthStencil = nullptr;
    d3d9::IDirect3DSurface9* targetSurface = nullptr;
    d3d9::IDirect3DSurface9* targetDepthStencil = nullptr;
    d3d9::IDirect3DSurface9* resolvedTarget = nullptr;
    d3d9::IDirect3DSurface9* copySurface = nullptr;
    bool extended = false;
    bool shaderSupport = false;
    bool autoMipmaps = false;
    bool padPow2 = false;
    int gpuTestFrames = 300;
};

} // namespace ruvo
