// ruvo::Renderer: the engine's one render device, created, owned and driven by the device
// manager; everything else reaches it through the device manager and calls it by slot. The 76
// virtual operations keep their slot order (the numbers in the comments); slots with a body here
// belong to the base and are not replaced, the rest are the Direct3D 9 back end's
// (ruvo::DirectX9SceneManager). The per-frame geometry pool is a base part, so it lives inside
// the renderer object.
//
// Also here: the engine's numbers for primitive types, matrix types, render states and buffer
// pools, and billboardCorners, which the GUI shares.
#pragma once

#include "core/matrix.h"
#include "core/vector.h"
#include "graphics/video_memory.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace d3d9 {
class IDirect3DDevice9;
class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;
} // namespace d3d9

namespace ruvo {

class DeviceManager;
class Camera;
class Lights;
class Texture;
class Shader;
class ShaderDirectX;
class VertexFormat;
class VertexBatch;
class StaticGeometry;
class Cylinder;
class Sphere;

enum PrimitiveType : std::int32_t {
    PRIMITIVE_POINTS = 0,
    PRIMITIVE_LINES = 1,
    PRIMITIVE_TRIANGLE_LIST = 2,
    PRIMITIVE_TRIANGLE_STRIP = 3,
    PRIMITIVE_TRIANGLE_FAN = 4,
};

enum MatrixType : std::int32_t {
    MATRIX_PROJECTION = 0,
    MATRIX_VIEW = 1,
    MATRIX_WORLD = 2,
};

// The engine's render-state numbers (9 is the particles switch of setSwitch, not a state).
enum RenderState : std::int32_t {
    SWITCH_PARTICLES = 9,
    STATE_ALPHA_BLEND = 10,
    STATE_DEPTH_TEST = 11,
    STATE_DEPTH_WRITE = 12,
    STATE_TEXTURING = 13,
    STATE_LIGHTING = 14,
    STATE_FOG = 15,
    STATE_BLEND_OPERATION = 16,
    STATE_DEPTH_BIAS = 17,
    STATE_SLOPE_SCALED_DEPTH_BIAS = 18,
    STATE_TEXTURE_STAGE = 19,
    STATE_LIT_MATERIAL_COLORS = 20,
    STATE_ALPHA_TEST = 21,
    STATE_ALPHA_REFERENCE = 22,
    STATE_SCISSOR_TEST = 23,
    STATE_TEXTURE_ADDRESS_U = 24,
    STATE_TEXTURE_ADDRESS_V = 25,
    STATE_TEXTURE_ADDRESS_W = 26,
    STATE_CULL_CLOCKWISE = 27,
    STATE_CULL_COUNTER_CLOCKWISE = 28,
    STATE_CULL_NONE = 29,
    STATE_ADDED_COLOR = 30,
};

enum BufferPool : std::int32_t {
    BUFFER_POOL_DEFAULT = 0,
    BUFFER_POOL_MANAGED = 1,
    BUFFER_POOL_SYSTEM_MEMORY = 2,
};

// The renderer's type numbers (the content manager's loaders test them).
constexpr std::int32_t RENDER_TYPE_DIRECTX9 = 2;

// getViewport's answer.
struct ViewportRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// getScissorRect's answer.
struct ScissorRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct BillboardCorners {
    Vector3f corner[4];
};

// The four corners of a width x height quad facing the camera of a 16-float view matrix: right
// and up are its first two columns. Corners: +right+up, -right+up, +right-up, -right-up.
BillboardCorners billboardCorners(const Vector3f& centre, const float view[16], float width,
                                  float height);

// The per-frame function of the GPU test.
using PerFrameFunction = void (*)();

// An empty base the renderer keeps for its own shape.
class SceneGraph {};

class Renderer : public SceneGraph, public VideoMemory {
public:
    explicit Renderer(DeviceManager* owner);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    // 0. Deletes every shader program made by createShaderProgram.
    ~Renderer() override;

    virtual d3d9::IDirect3DDevice9* getDevice() = 0;                                  // 1
    virtual void beginPass(std::int32_t ignored) = 0;                                 // 2
    virtual void endPass() = 0;                                                       // 3
    virtual void preparePass() = 0;                                                   // 4
    virtual void clear() = 0;                                                         // 5
    virtual void clearTarget() = 0;                                                   // 6
    virtual void clearDepth() = 0;                                                    // 7
    virtual std::int32_t present() = 0;                                               // 8
    virtual void renderParticles() = 0;                                               // 9
    virtual void drawFullScreenQuad(float width, float height) = 0;                   // 10
    virtual void setOrtho2D(int width, int height, float zNear, float zFar) = 0;      // 11
    virtual void setOrtho2DPixel(int width, int height, float zNear, float zFar) = 0; // 12
    virtual void applyCamera() = 0;                                                   // 13
    virtual void drawTriangleListUP(std::uint32_t fvf, const void* vertices, int primitiveCount,
                                    int stride) = 0; // 14
    virtual void drawTriangleStripUP(std::uint32_t fvf, const void* vertices, int primitiveCount,
                                     int stride) = 0; // 15
    // 16, 17: switch 9 turns the particles on for a value other than 0; other numbers do
    // nothing.
    virtual void setSwitchF(int number, float value);
    virtual void setSwitch(int number, int value);
    // 18: packed A8R8G8B8.
    virtual void setClearColor(std::uint32_t colour) { clearColor = colour; }
    // 19, 20: not owned; null is allowed.
    virtual void setCamera(Camera* camera) { currentCamera = camera; }
    virtual void setLights(Lights* lights) { currentLights = lights; }
    // 21, 22: for the particle device. The pool kind is a BufferPool; the index format is 101
    // (16-bit) or 102 (32-bit). True when the device made the buffer.
    virtual bool createVertexBuffer(std::uint32_t bytes, std::uint32_t usage, std::uint32_t fvf,
                                    int pool, d3d9::IDirect3DVertexBuffer9** buffer,
                                    void* ignored) = 0;
    virtual bool createIndexBuffer(std::uint32_t bytes, std::uint32_t usage, int format, int pool,
                                   d3d9::IDirect3DIndexBuffer9** buffer, void* ignored) = 0;
    virtual bool isDeviceEx() = 0;               // 23: the extended interface is in use
    virtual bool hasShaderSupport() = 0;         // 24
    virtual VertexFormat* newVertexFormat() = 0; // 25: the caller owns it
    virtual VertexBatch* newVertexBatch() = 0;   // 26: the caller owns it
    virtual bool createDirect3D() = 0;           // 27: before the window exists
    virtual bool onApplicationInit() = 0;        // 28: false stops the program
    virtual void releaseDevice() = 0;            // 29
    virtual void renderFrame() = 0;              // 30
    virtual void reserved31(int, int) {}         // 31
    virtual int resetDevice() = 0;               // 32
    virtual void setFog(float start, float end, std::uint32_t colour) = 0; // 33
    virtual ViewportRect getViewport() = 0;                                // 34
    // 35: note the order, top before left.
    virtual void setViewport(int top, int left, int width, int height) = 0;
    virtual void getMatrix(int type, float out[16]) = 0; // 36: a MatrixType
    virtual Shader* getPostProcessShader() = 0;          // 37
    // 38 to 44: the world-matrix stack; new transforms apply in local space (top = M x top).
    virtual void pushMatrix() = 0;
    virtual void popMatrix() = 0;
    virtual void translate(float x, float y, float z) = 0;
    virtual void translate2(float x, float y, float z) = 0;
    virtual void loadIdentity() = 0;
    virtual void scale(float x, float y, float z) = 0;
    virtual void rotate(float degrees, float x, float y, float z) = 0;
    virtual void setMatrix(int type, const float m[16]) = 0;                        // 45
    virtual void multiplyMatrix(int type, const float m[16]) = 0;                   // 46
    virtual void setRenderState(int state, std::uint32_t value) = 0;                // 47
    virtual void setTextureAddress(int state, std::uint32_t mode, int ignored) = 0; // 48
    virtual std::uint32_t getRenderState(int state) = 0;                            // 49
    // 50: 0xAABBGGRR, red in the lowest byte, unlike the clear colour.
    virtual void setMaterialColor(std::uint32_t colour) = 0;
    // 51: the top-left pixel of the rectangle as red, green, blue, 0.
    virtual void readBackBufferPixels(std::uint32_t x, std::uint32_t y, int width, int height,
                                      std::uint8_t out[4]) = 0;
    virtual Vector3f& unprojectPoint(Vector3f& out, const Vector3f& screen) = 0; // 52
    // 53: a null matrix is read from the device.
    virtual Vector3f& projectPoint(Vector3f& out, const Vector3f& point,
                                   const Matrix4f* world = nullptr, const Matrix4f* view = nullptr,
                                   const Matrix4f* projection = nullptr) = 0;
    // 54 to 56: the base draws nothing.
    virtual void drawBillboard(const Vector3f& centre, const float view[16], float size);
    virtual void drawQuad(float halfWidth, float halfHeight);
    virtual void drawSkyBox(float halfX, float halfY, float halfZ, int ignored);
    virtual const char* getAdapterName() { return adapterName.c_str(); } // 57
    // 58: writes no file (base and Direct3D 9 alike).
    virtual void saveScreenshot(const char*) {}
    virtual void reserved59(int, int) {}                                             // 59
    virtual int getEmitterCount() = 0;                                               // 60
    virtual int getActiveEmitterCount() = 0;                                         // 61
    virtual void setRenderTarget(Texture* texture) = 0;                              // 62
    virtual void resetRenderTarget() = 0;                                            // 63
    virtual void getMaxTextureSize(std::uint32_t& width, std::uint32_t& height) = 0; // 64
    virtual bool useAutoMipmaps() = 0;                                               // 65
    virtual bool padTexturesToPow2() = 0;                                            // 66
    // 67, 68: the base keeps the four values and returns them.
    virtual void setScissorRect(float left, float top, float right, float bottom);
    virtual ScissorRect getScissorRect() { return scissor; }
    virtual void setViewProjection(Camera* camera) = 0; // 69
    // 70 to 72: mean milliseconds of 5 runs.
    virtual float gpuTest(PerFrameFunction perFrame) = 0;
    virtual float cpuTest() = 0;
    virtual float ramTest() = 0;
    virtual int getMultiSampleType() = 0;         // 73
    virtual int getMultiSampleQuality() = 0;      // 74
    virtual void applyLights(Lights* lights) = 0; // 75

    // Factories. createShaderProgram's programs stay the renderer's; the rest belong to the
    // caller. Either thread may call them while content loads.
    Texture* createTexture();
    ShaderDirectX* createShaderProgram();
    StaticGeometry* createStaticGeometry();
    Cylinder* createCylinder();
    Sphere* createSphere();

    int getRenderType() const { return renderType; }
    DeviceManager* getOwner() const { return owner; }
    std::uint32_t getClearColor() const { return clearColor; }
    bool areParticlesOn() const { return particles; }

    // Read and written directly by scenes, clouds, materials and the GPU test.
    Camera* currentCamera = nullptr;
    Lights* currentLights = nullptr;
    Vector3f upVector{0.0f, 1.0f, 0.0f}; // the view matrix's up; the camera's own is not used

protected:
    std::vector<ShaderDirectX*> shaderPrograms;
    std::mutex shaderProgramsMutex; // materials load on the preload thread and the main thread
    std::int32_t renderType = RENDER_TYPE_DIRECTX9;
    DeviceManager* owner;
    std::uint32_t clearColor = 0;
    bool particles = true;
    std::uint32_t maxActiveLights = 0;
    ScissorRect scissor;
    std::string adapterName;
};

} // namespace ruvo
