// The Direct3D 9 renderer once the device exists: the frame and its passes, the engine's render
// states and their mapping onto the device, fog, material colour, viewport and scissor, the
// world-matrix stack and the other transforms, the camera's view and projection, the two
// orthographic modes, projecting points, drawing into a texture, reading a pixel back, and the
// immediate drawing operations (triangles from memory, billboard, quad, sky box, full-screen
// quad, the splash picture).
#include "core/device_manager.h"
#include "core/logger.h"
#include "graphics/camera.h"
#include "graphics/particle_manager.h"
#include "graphics/texture.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "particles/particles.h"

#include <algorithm>
#include <cstring>

namespace ruvo {

using namespace d3d9;

namespace {

// Runs frames on an existing Direct3D 9 device and gives the engine its state, matrix and
// immediate-drawing calls. A frame opens a scene, applies camera and lights, clears, lets the
// application draw, flushes the pooled geometry, ends the scene and presents. Engine render states
// are kept in a table beside the device, so they can be read or reused without asking it. The
// world transform has a stack whose top is sent to the device, while view and projection are held
// by the device alone. The frame and the splash painting share the scene flag and the count of
// presented frames.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr DWORD kTexturedFvf = D3DFVF_XYZ | D3DFVF_TEX1;
// The sky box carries a three-float texture coordinate, as a cube map is looked up by direction.
constexpr DWORD kSkyBoxFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);
constexpr DWORD kOrthoAmbient = 0xFF8C8C8C;

struct TexturedVertex {
    float x, y, z;
    float u, v;
};
// The size is also the draw stride, so the fields have to match the FVF without padding: 12 bytes
// of position and 8 of texture coordinate.
static_assert(sizeof(TexturedVertex) == 20);

struct SkyBoxVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v, w;
};
static_assert(sizeof(SkyBoxVertex) == 36);

DWORD onOff(std::uint32_t value) {
    return value == 1 ? 1 : 0; // only 1 counts as on
}

DWORD floatBits(float value) {
    DWORD bits;
    // Direct3D takes float states as a DWORD holding the same bits: 1.0f is passed as 0x3F800000,
    // not as 1.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

Matrix4f translation(float x, float y, float z) {
    // Starts from the identity a default Matrix4f holds; with row vectors the offset sits in the
    // fourth row.
    Matrix4f m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

Matrix4f fromFloats(const float values[16]) {
    Matrix4f m;
    std::memcpy(m.m, values, sizeof m.m);
    return m;
}

// The matrices of the pixel-exact orthographic mode, shared with the splash painting.
void pixelOrtho(int width, int height, float zNear, float zFar, Matrix4f& view,
                Matrix4f& projection) {
    // The extra half pixel lines texel centres up with Direct3D 9 pixel centres. At 800 x 600 the
    // point (0, 0) moves to (-400.5, -300.5), half a pixel outside the -400 to 400 and -300 to 300
    // of the projection.
    view = translation(-(float(width) * 0.5f) - 0.5f, -(float(height) * 0.5f) - 0.5f, 0.0f);
    const float halfWidth = float(width / 2);
    const float halfHeight = float(height / 2);
    // The positive half height goes in before the negative one, so that y grows downwards, as
    // paintPixels expects.
    projection =
        Matrix4f::orthoOffCenter(-halfWidth, halfWidth, halfHeight, -halfHeight, zNear, zFar);
}

// Clearing the pointer lets the same member be passed in again later without a second Release.
template <class T> void releaseAndForget(T*& object) {
    if (object)
        object->Release();
    object = nullptr;
}

} // namespace

// --- The frame --------------------------------------------------------------------------------

void DirectX9SceneManager::renderFrame() {
    if (!device)
        return;
    // frameDepth counts the frames in progress, because the application's drawing may call back
    // into renderFrame.
    const bool nested = frameDepth > 0;
    ++frameDepth;
    // Direct3D does not nest scenes, so an inner frame draws on in the one its outer frame opened.
    if (!inScene) {
        device->BeginScene();
        inScene = true;
    }
    if (owner && owner->isSkipFrame()) {
        owner->setSkipFrame(false); // the first frame after a resume stays empty
    } else {
        setFlushing(false);
        preparePass();
        if (inScene && owner)
            owner->dispatchApplicationDraw();
        // Geometry still in the pool after the application's drawing is drawn here, which has to
        // happen before EndScene.
        flush();
    }
    if (inScene) {
        device->EndScene();
        inScene = false;
    }
    // paintPixels compares this count to tell whether frames are still arriving.
    ++presentedFrames;
    // Present is where a lost device is reported, so its result goes to the recovery.
    recoverLostDevice(device->Present(nullptr, nullptr, nullptr, nullptr));
    --frameDepth;
    // A frame rendered from inside another one's drawing (the loading frames of a scene being
    // built) ended the one scene: the outer frame draws on in a new scene.
    if (nested && !inScene) {
        device->BeginScene();
        inScene = true;
    }
}

// The argument is unused: beginning a pass repeats the camera, the lights and the clear whatever
// its value.
void DirectX9SceneManager::beginPass(std::int32_t) {
    preparePass();
}

void DirectX9SceneManager::endPass() {
    flush();
}

void DirectX9SceneManager::preparePass() {
    setViewProjection(currentCamera);
    applyLights(currentLights);
    clear();
}

void DirectX9SceneManager::clear() {
    clearTarget();
    clearDepth();
}

void DirectX9SceneManager::clearTarget() {
    // With no rectangles given, Direct3D clears the current viewport, not the whole target.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, clearColor, 1.0f, 0);
}

void DirectX9SceneManager::clearDepth() {
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
}

std::int32_t DirectX9SceneManager::present() {
    // Unlike renderFrame, this does not end the scene, count the frame or start a recovery; the
    // caller gets the raw result.
    return device->Present(nullptr, nullptr, nullptr, nullptr);
}

void DirectX9SceneManager::renderParticles() {
    if (!particles)
        return;
    Matrix4f view;
    // Read from the device, so the camera has to be applied first. If the read fails, getMatrix
    // leaves the identity in place.
    getMatrix(MATRIX_VIEW, view.m);
    // The kit turns its quads towards this camera.
    ptc::setViewMatrix(view.m);
    MP_Manager& manager = MP_Manager::instance();
    manager.update();
    manager.render();
}

// --- Render states ----------------------------------------------------------------------------

void DirectX9SceneManager::applyDefaultStates() {
    // The table is written directly, past setRenderState, so a default that also exists on the
    // device needs its matching call below.
    renderStates[STATE_ALPHA_BLEND] = 0;
    renderStates[STATE_DEPTH_TEST] = 1;
    renderStates[STATE_DEPTH_WRITE] = 1;
    renderStates[STATE_TEXTURING] = 1;
    renderStates[STATE_LIGHTING] = 1;
    renderStates[STATE_FOG] = 0;
    renderStates[STATE_BLEND_OPERATION] = D3DBLENDOP_ADD;
    for (int state = STATE_DEPTH_BIAS; state <= STATE_LIT_MATERIAL_COLORS; ++state)
        renderStates[state] = 0;
    device->SetRenderState(D3DRS_LIGHTING, 1);
    device->SetRenderState(D3DRS_ZENABLE, 1);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, 1);
    device->SetRenderState(D3DRS_FOGENABLE, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // At stage 0 the current colour is the vertex or lit colour, so a modulate tints the texture
    // by it.
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

// Records the value as given for numbers in the two table ranges, then translates it for the
// device. Switches go through onOff, so an alpha-blend value of 2 is stored as 2 but turns the
// device state off.
void DirectX9SceneManager::setRenderState(int state, std::uint32_t value) {
    if ((state >= STATE_ALPHA_BLEND && state <= STATE_SCISSOR_TEST) ||
        (state >= STATE_CULL_CLOCKWISE && state <= STATE_CULL_NONE))
        renderStates[state] = value;
    const DWORD on = onOff(value);
    switch (state) {
    case STATE_ALPHA_BLEND:
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, on);
        // Switching on sets the straight alpha factors again each time, while the operation is the
        // one in the table.
        if (on) {
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            device->SetRenderState(D3DRS_BLENDOP, renderStates[STATE_BLEND_OPERATION]);
        }
        break;
    case STATE_DEPTH_TEST:
        device->SetRenderState(D3DRS_ZENABLE, on);
        break;
    case STATE_DEPTH_WRITE:
        device->SetRenderState(D3DRS_ZWRITEENABLE, on);
        break;
    case STATE_LIGHTING:
        device->SetRenderState(D3DRS_LIGHTING, on);
        // Set whether lighting goes on or off, so a change of lighting also replaces the grey
        // ambient left by the orthographic modes.
        device->SetRenderState(D3DRS_AMBIENT, 0xFF000000);
        device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
        break;
    case STATE_FOG:
        device->SetRenderState(D3DRS_FOGENABLE, on);
        break;
    case STATE_BLEND_OPERATION:
        device->SetRenderState(D3DRS_BLENDOP, value);
        break;
    case STATE_DEPTH_BIAS:
        device->SetRenderState(D3DRS_DEPTHBIAS, value); // the value is a float's bits
        break;
    case STATE_SLOPE_SCALED_DEPTH_BIAS:
        device->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, value);
        break;
    case STATE_TEXTURE_STAGE:
        device->SetTextureStageState(0, D3DTSS_COLOROP, on ? D3DTOP_MODULATE : D3DTOP_DISABLE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, on ? D3DTOP_MODULATE : D3DTOP_DISABLE);
        break;
    case STATE_LIT_MATERIAL_COLORS: {
        // Goes through setRenderState so that the lighting entry in the table and its side effects
        // follow.
        setRenderState(STATE_LIGHTING, on);
        // When on, the colours come from setMaterialColor's material; when off, from the vertices'
        // diffuse colour.
        const DWORD source = on ? D3DMCS_MATERIAL : D3DMCS_COLOR1;
        device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, source);
        device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, source);
        device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, source);
        break;
    }
    case STATE_ALPHA_TEST:
        if (on) {
            // The reference is taken from the table, so it may be set before or after the test is
            // enabled. With GREATER, a pixel whose alpha equals the reference is dropped.
            device->SetRenderState(D3DRS_ALPHAREF, renderStates[STATE_ALPHA_REFERENCE]);
            device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
            device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        } else {
            device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        }
        break;
    case STATE_ALPHA_REFERENCE:
        device->SetRenderState(D3DRS_ALPHAREF, value);
        break;
    case STATE_SCISSOR_TEST:
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, on);
        break;
    case STATE_CULL_CLOCKWISE:
        // The three cull states share one device state and the last call wins. Passing 0 here
        // gives no culling at all, which is how VideoMemory::flush draws its chunks double-sided.
        device->SetRenderState(D3DRS_CULLMODE, on ? D3DCULL_CW : D3DCULL_NONE);
        break;
    case STATE_CULL_COUNTER_CLOCKWISE:
        device->SetRenderState(D3DRS_CULLMODE, on ? D3DCULL_CCW : D3DCULL_NONE);
        break;
    case STATE_CULL_NONE:
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        break;
    case STATE_ADDED_COLOR:
        // The fixed pipeline adds the colour through the texture factor; shaders add their own.
        if (value != 0 && !shaderSupport) {
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
            device->SetRenderState(D3DRS_TEXTUREFACTOR, value);
        } else {
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
        }
        break;
    default:
        break; // texturing (13) lives in the table only; unknown numbers are ignored
    }
}

std::uint32_t DirectX9SceneManager::getRenderState(int state) {
    // Answers from the table, not the device: states set straight on the device, as
    // drawFullScreenQuad does, do not show.
    return state >= 0 && state < 32 ? renderStates[state] : 0;
}

void DirectX9SceneManager::setTextureAddress(int state, std::uint32_t mode, int) {
    static constexpr D3DSAMPLERSTATETYPE kAddress[] = {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV,
                                                       D3DSAMP_ADDRESSW};
    // The check also guards the index into kAddress; other numbers are ignored, and the mode is
    // passed on as Direct3D's own value.
    if (state >= STATE_TEXTURE_ADDRESS_U && state <= STATE_TEXTURE_ADDRESS_W)
        device->SetSamplerState(0, kAddress[state - STATE_TEXTURE_ADDRESS_U], mode);
}

void DirectX9SceneManager::setMaterialColor(std::uint32_t colour) {
    // The lowest byte is red here: 0xFF0000FF gives red 1, green 0, blue 0 and alpha 1. setFog's
    // colour differs, as it goes to Direct3D unchanged, with blue lowest.
    const D3DCOLORVALUE value{float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                              float((colour >> 16) & 0xFF) / 255.0f,
                              float((colour >> 24) & 0xFF) / 255.0f};
    D3DMATERIAL9 material{};
    material.Diffuse = value;
    material.Ambient = value;
    material.Emissive = value;
    material.Power = 0.0f;
    device->SetMaterial(&material);
}

void DirectX9SceneManager::setFog(float start, float end, std::uint32_t colour) {
    // Sets the parameters only; fog shows once STATE_FOG is on.
    device->SetRenderState(D3DRS_FOGCOLOR, colour);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGSTART, floatBits(start));
    device->SetRenderState(D3DRS_FOGEND, floatBits(end));
}

// --- Viewport and scissor ---------------------------------------------------------------------

ViewportRect DirectX9SceneManager::getViewport() {
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    return {std::int32_t(viewport.X), std::int32_t(viewport.Y), std::int32_t(viewport.Width),
            std::int32_t(viewport.Height)};
}

// Takes top before left, against the x-then-y order that getViewport returns: top 10 and left 20
// become Y 10 and X 20.
void DirectX9SceneManager::setViewport(int top, int left, int width, int height) {
    const D3DVIEWPORT9 viewport{DWORD(left), DWORD(top), DWORD(width), DWORD(height), 0.0f, 1.0f};
    device->SetViewport(&viewport);
}

void DirectX9SceneManager::setScissorRect(float left, float top, float right, float bottom) {
    // The casts cut fractions off towards zero, so 99.9 becomes 99. The rectangle has no effect
    // until STATE_SCISSOR_TEST is on.
    const RECT rect{LONG(left), LONG(top), LONG(right), LONG(bottom)};
    device->SetScissorRect(&rect);
}

Viewport DirectX9SceneManager::deviceViewport() {
    D3DVIEWPORT9 d{};
    device->GetViewport(&d);
    return {d.X, d.Y, d.Width, d.Height, d.MinZ, d.MaxZ};
}

// --- Matrices ---------------------------------------------------------------------------------

void DirectX9SceneManager::setTransform(D3DTRANSFORMSTATETYPE type, const Matrix4f& m) {
    D3DMATRIX matrix;
    std::memcpy(&matrix, m.m, sizeof matrix); // both row-major with row vectors
    device->SetTransform(type, &matrix);
}

Matrix4f DirectX9SceneManager::readTransform(D3DTRANSFORMSTATETYPE type) {
    D3DMATRIX matrix;
    Matrix4f m;
    // A failed read yields the identity rather than garbage.
    if (SUCCEEDED(device->GetTransform(type, &matrix)))
        std::memcpy(m.m, &matrix, sizeof m.m);
    return m;
}

void DirectX9SceneManager::applyWorldTop() {
    if (!worldStack.empty())
        setTransform(D3DTS_WORLD, worldStack.back());
}

// Gives the transforms an entry to work on when nothing was pushed: the empty stack gets an
// identity first.
Matrix4f& DirectX9SceneManager::worldTop() {
    if (worldStack.empty())
        worldStack.emplace_back();
    return worldStack.back();
}

void DirectX9SceneManager::pushMatrix() {
    // The new top equals the old one, so the device needs no call. On an empty stack an identity
    // goes in, and the device learns of it with the next change.
    worldStack.push_back(worldStack.empty() ? Matrix4f() : worldStack.back());
}

void DirectX9SceneManager::popMatrix() {
    if (worldStack.empty())
        return;
    worldStack.pop_back();
    applyWorldTop(); // the last pop leaves the device's world transform as it was
}

void DirectX9SceneManager::loadIdentity() {
    worldTop() = Matrix4f();
    applyWorldTop();
}

void DirectX9SceneManager::translate(float x, float y, float z) {
    Matrix4f& top = worldTop();
    // top is both input and output, so multiply has to cope with aliasing. Entries further down
    // keep their values for popMatrix.
    Matrix4f::multiply(top, translation(x, y, z), top);
    applyWorldTop();
}

void DirectX9SceneManager::scale(float x, float y, float z) {
    Matrix4f& top = worldTop();
    Matrix4f::multiply(top, Matrix4f::scaling(x, y, z), top);
    applyWorldTop();
}

void DirectX9SceneManager::rotate(float degrees, float x, float y, float z) {
    Matrix4f& top = worldTop();
    Matrix4f::multiply(top, Matrix4f::rotationAxis({x, y, z}, degrees * kDegreesToRadians), top);
    applyWorldTop();
}

void DirectX9SceneManager::setMatrix(int type, const float m[16]) {
    switch (type) {
    case MATRIX_PROJECTION:
        setTransform(D3DTS_PROJECTION, fromFloats(m));
        break;
    case MATRIX_VIEW:
        setTransform(D3DTS_VIEW, fromFloats(m));
        break;
    case MATRIX_WORLD:
        // Only the world matrix has a stack; replacing its top lets a later pop bring back the
        // matrix below.
        worldTop() = fromFloats(m);
        applyWorldTop();
        break;
    default:
        Logger::getInstance().error("DirectX9SceneManager::setMatrix() Unknown matrix type\n");
        break;
    }
}

void DirectX9SceneManager::multiplyMatrix(int type, const float m[16]) {
    D3DMATRIX matrix;
    std::memcpy(&matrix, m, sizeof matrix);
    switch (type) {
    case MATRIX_PROJECTION:
        device->MultiplyTransform(D3DTS_PROJECTION, &matrix);
        break;
    case MATRIX_VIEW:
        device->MultiplyTransform(D3DTS_VIEW, &matrix);
        break;
    case MATRIX_WORLD: {
        // Done on the stack and then sent whole, so that the stack and the device do not drift
        // apart.
        Matrix4f& top = worldTop();
        Matrix4f::multiply(top, fromFloats(m), top);
        applyWorldTop();
        break;
    }
    default:
        Logger::getInstance().error("DirectX9SceneManager::multiplyMatrix() Unknown matrix type\n");
        break;
    }
}

void DirectX9SceneManager::getMatrix(int type, float out[16]) {
    static constexpr D3DTRANSFORMSTATETYPE kTypes[] = {D3DTS_PROJECTION, D3DTS_VIEW, D3DTS_WORLD};
    // An unknown type, like a failed read below, leaves out untouched, so callers should fill it
    // beforehand.
    if (type < MATRIX_PROJECTION || type > MATRIX_WORLD)
        return;
    D3DMATRIX matrix;
    if (SUCCEEDED(device->GetTransform(kTypes[type], &matrix)))
        std::memcpy(out, &matrix, sizeof matrix);
}

// --- Camera and 2-D modes ---------------------------------------------------------------------

void DirectX9SceneManager::setViewProjection(Camera* camera) {
    // Without a camera the world stack is left as it is, while the path below resets its top.
    if (!camera) {
        setTransform(D3DTS_VIEW, Matrix4f());
        setTransform(D3DTS_PROJECTION, Matrix4f());
        return;
    }
    setTransform(D3DTS_VIEW,
                 Matrix4f::lookAtRH(camera->getPosition(), camera->getTarget(), upVector));
    // Resets the top entry alone; entries pushed earlier stay on the stack.
    loadIdentity();
    setTransform(D3DTS_PROJECTION,
                 Matrix4f::perspectiveFov(camera->getFov() * kDegreesToRadians, camera->getAspect(),
                                          camera->getNear(), camera->getFar()));
}

void DirectX9SceneManager::applyCamera() {
    setViewProjection(currentCamera);
}

void DirectX9SceneManager::setOrtho2D(int width, int height, float zNear, float zFar) {
    // Moves the origin from the centre to a corner: at width 800, x 0 lands on -400 and x 800 on
    // 400.
    setTransform(D3DTS_VIEW, translation(-float(width) * 0.5f, -float(height) * 0.5f, 0.0f));
    // Bypasses the stack, so the next call that applies the stack's top replaces this identity.
    setTransform(D3DTS_WORLD, Matrix4f());
    setTransform(D3DTS_PROJECTION, Matrix4f::ortho(float(width), float(height), zNear, zFar));
    device->SetRenderState(D3DRS_AMBIENT, kOrthoAmbient);
}

void DirectX9SceneManager::setOrtho2DPixel(int width, int height, float zNear, float zFar) {
    Matrix4f view, projection;
    pixelOrtho(width, height, zNear, zFar, view, projection);
    setTransform(D3DTS_VIEW, view);
    setTransform(D3DTS_WORLD, Matrix4f());
    setTransform(D3DTS_PROJECTION, projection);
    device->SetRenderState(D3DRS_AMBIENT, kOrthoAmbient);
}

Vector3f& DirectX9SceneManager::projectPoint(Vector3f& out, const Vector3f& point,
                                             const Matrix4f* world, const Matrix4f* view,
                                             const Matrix4f* projection) {
    const Matrix4f w = world ? *world : readTransform(D3DTS_WORLD);
    const Matrix4f v = view ? *view : readTransform(D3DTS_VIEW);
    const Matrix4f p = projection ? *projection : readTransform(D3DTS_PROJECTION);
    // The qualifier picks the free function; inside the class the plain name would find this
    // method.
    out = ruvo::projectPoint(point, deviceViewport(), p, v, w);
    return out;
}

Vector3f& DirectX9SceneManager::unprojectPoint(Vector3f& out, const Vector3f& screen) {
    out = ruvo::unprojectPoint(screen, deviceViewport(), readTransform(D3DTS_PROJECTION),
                               readTransform(D3DTS_VIEW), readTransform(D3DTS_WORLD));
    return out;
}

// --- Render targets and read-back -------------------------------------------------------------

void DirectX9SceneManager::releaseTargetSurfaces() {
    releaseAndForget(savedBackBuffer);
    releaseAndForget(savedDepthStencil);
    releaseAndForget(targetSurface);
    releaseAndForget(targetDepthStencil);
}

void DirectX9SceneManager::setRenderTarget(Texture* texture) {
    Logger& log = Logger::getInstance();
    if (!texture || !texture->renderTarget)
        return;
    // Calls do not nest. The surfaces of an earlier call are let go first, and whatever is bound
    // now becomes what resetRenderTarget puts back.
    releaseTargetSurfaces();
    // Direct3D hands the surface over with a reference added, which releaseTargetSurfaces gives
    // back.
    if (FAILED(device->GetRenderTarget(0, &savedBackBuffer)))
        log.error("DirectX9SceneManager::setRenderTarget() could not get previous render "
                  "target.\n");
    device->GetDepthStencilSurface(&savedDepthStencil);
    IDirect3DBaseTexture9* handle = texture->getHandle();
    if (!handle)
        return;
    // Render targets are 2-D textures.
    if (FAILED(static_cast<IDirect3DTexture9*>(handle)->GetSurfaceLevel(0, &targetSurface)))
        log.warning("DirectX9SceneManager::setRenderTarget() Could not get get top level "
                    "surface.\n");
    // Direct3D wants a depth surface at least as large as the target and with the same
    // multisampling, so the texture gets one of its own size.
    device->CreateDepthStencilSurface(texture->width, texture->height, D3DFMT_D24S8,
                                      D3DMULTISAMPLE_NONE, 0, 1, &targetDepthStencil, nullptr);
    // This also resets the viewport to the full size of the new target.
    if (FAILED(device->SetRenderTarget(0, targetSurface)))
        log.warning("DirectX9SceneManager::setRenderTarget() Could not set render target.\n");
    if (targetDepthStencil)
        device->SetDepthStencilSurface(targetDepthStencil);
}

void DirectX9SceneManager::resetRenderTarget() {
    // Puts both saved surfaces back before releasing the references to them.
    device->SetDepthStencilSurface(savedDepthStencil);
    if (FAILED(device->SetRenderTarget(0, savedBackBuffer)))
        Logger::getInstance().warning(
            "DirectX9SceneManager::resetRenderTarget() Could not set render target.\n");
    releaseTargetSurfaces();
}

void DirectX9SceneManager::readBackBufferPixels(std::uint32_t x, std::uint32_t y, int width,
                                                int height, std::uint8_t out[4]) {
    Logger& log = Logger::getInstance();
    // Without an owner the size is 0, so every position is out of range.
    const std::uint32_t windowWidth = owner ? std::uint32_t(std::max(owner->getWidth(), 0)) : 0;
    const std::uint32_t windowHeight = owner ? std::uint32_t(std::max(owner->getHeight(), 0)) : 0;
    // A pixel at the width or the height lies outside the surfaces.
    if (x == 0 || x >= windowWidth || y == 0 || y >= windowHeight || !copySurface) {
        log.warning("DirectX9SceneManager::readBackBufferPixels() Out of screen range\n");
        return;
    }
    // GetRenderTarget adds a reference, so each return after it succeeds has to release the
    // surface. The early returns leave out untouched.
    IDirect3DSurface9* renderTarget = nullptr;
    if (FAILED(device->GetRenderTarget(0, &renderTarget))) {
        log.warning("DirectX9SceneManager::readBackBufferPixels() GetRenderTarget failed\n");
        return;
    }
    D3DSURFACE_DESC desc{};
    renderTarget->GetDesc(&desc);
    IDirect3DSurface9* source = renderTarget;
    // GetRenderTargetData cannot read a multisampled surface, so its samples are first resolved
    // into a plain one.
    if (desc.MultiSampleType != D3DMULTISAMPLE_NONE) {
        if (!resolvedTarget || FAILED(device->StretchRect(renderTarget, nullptr, resolvedTarget,
                                                          nullptr, D3DTEXF_NONE))) {
            log.warning("DirectX9SceneManager::readBackBufferPixels() StretchRect failed\n");
            renderTarget->Release();
            return;
        }
        source = resolvedTarget;
    }
    if (FAILED(device->GetRenderTargetData(source, copySurface))) {
        log.warning("DirectX9SceneManager::readBackBufferPixels() GetRenderTargetData failed\n");
        renderTarget->Release();
        return;
    }
    // Only the first pixel is read: keep the rectangle within the copy.
    D3DSURFACE_DESC copy{};
    copySurface->GetDesc(&copy);
    // Adding in 64 bits keeps a large width from overflowing. With a copy 800 wide, x 799 and
    // width 50 end at 800; a width of 0 still covers one pixel.
    const LONG right =
        LONG(std::min<std::int64_t>(std::int64_t(x) + std::max(width, 1), copy.Width));
    const LONG bottom =
        LONG(std::min<std::int64_t>(std::int64_t(y) + std::max(height, 1), copy.Height));
    const RECT rect{LONG(x), LONG(y), right, bottom};
    D3DLOCKED_RECT locked{};
    // If the copy is smaller than the window, a position can pass the first check and still lie
    // outside it.
    if (x >= copy.Width || y >= copy.Height ||
        FAILED(copySurface->LockRect(&locked, &rect, D3DLOCK_READONLY))) {
        log.error("DirectX9SceneManager::readBackBufferPixels() Lock backbuffer surface failed\n");
        renderTarget->Release();
        return;
    }
    std::memcpy(out, locked.pBits, 4); // blue, green, red, alpha
    copySurface->UnlockRect();
    std::swap(out[0], out[2]);
    // The fourth byte comes out as 0 whatever alpha the surface held.
    out[3] = 0;
    renderTarget->Release();
}

// --- Immediate drawing ------------------------------------------------------------------------

void DirectX9SceneManager::drawTriangleListUP(std::uint32_t fvf, const void* vertices,
                                              int primitiveCount, int stride) {
    device->SetFVF(fvf);
    // Direct3D unsets stream 0 after drawing from memory, so a vertex buffer bound before has to
    // be bound again.
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(primitiveCount), vertices, UINT(stride));
}

void DirectX9SceneManager::drawTriangleStripUP(std::uint32_t fvf, const void* vertices,
                                               int primitiveCount, int stride) {
    device->SetFVF(fvf);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, UINT(primitiveCount), vertices, UINT(stride));
}

void DirectX9SceneManager::drawStrip(const void* vertices, std::uint32_t fvf, int stride) {
    drawTriangleStripUP(fvf, vertices, 2, stride);
}

void DirectX9SceneManager::drawBillboard(const Vector3f& centre, const float view[16], float size) {
    const BillboardCorners c = billboardCorners(centre, view, size, size);
    // The corners are reordered into a strip: the pair at u 0, then the pair at u 1, each from v 1
    // to v 0.
    const TexturedVertex strip[4] = {{c.corner[3].x, c.corner[3].y, c.corner[3].z, 0.0f, 1.0f},
                                     {c.corner[1].x, c.corner[1].y, c.corner[1].z, 0.0f, 0.0f},
                                     {c.corner[2].x, c.corner[2].y, c.corner[2].z, 1.0f, 1.0f},
                                     {c.corner[0].x, c.corner[0].y, c.corner[0].z, 1.0f, 0.0f}};
    drawStrip(strip, kTexturedFvf, sizeof(TexturedVertex));
}

void DirectX9SceneManager::drawQuad(float halfWidth, float halfHeight) {
    const TexturedVertex strip[4] = {{-halfWidth, -halfHeight, 0.0f, 0.0f, 1.0f},
                                     {-halfWidth, halfHeight, 0.0f, 0.0f, 0.0f},
                                     {halfWidth, -halfHeight, 0.0f, 1.0f, 1.0f},
                                     {halfWidth, halfHeight, 0.0f, 1.0f, 0.0f}};
    drawStrip(strip, kTexturedFvf, sizeof(TexturedVertex));
}

void DirectX9SceneManager::drawFullScreenQuad(float width, float height) {
    for (DWORD sampler = 0; sampler < 2; ++sampler) {
        device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    }
    // These go to the device past the table and are not put back, so later drawing has to set what
    // it needs.
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_BLENDOP, renderStates[STATE_BLEND_OPERATION]);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The half-pixel shift centres texels on pixels: a width of 800 spans -0.5 to 799.5. The top
    // of the picture lies at the larger y.
    const TexturedVertex strip[4] = {{-0.5f, -0.5f, 0.0f, 0.0f, 1.0f},
                                     {-0.5f, height - 0.5f, 0.0f, 0.0f, 0.0f},
                                     {width - 0.5f, -0.5f, 0.0f, 1.0f, 1.0f},
                                     {width - 0.5f, height - 0.5f, 0.0f, 1.0f, 0.0f}};
    drawStrip(strip, kTexturedFvf, sizeof(TexturedVertex));
}

void DirectX9SceneManager::drawSkyBox(float hx, float hy, float hz, int) {
    struct Face {
        Vector3f normal;
        Vector3f corners[4];
    };
    // Opposite faces list their corners in the same order, so from inside one winds clockwise and
    // the other counter-clockwise. All six show only with culling off.
    const Face faces[6] = {
        {{0, 0, 1}, {{-hx, -hy, hz}, {-hx, hy, hz}, {hx, -hy, hz}, {hx, hy, hz}}},
        {{0, 0, -1}, {{-hx, -hy, -hz}, {-hx, hy, -hz}, {hx, -hy, -hz}, {hx, hy, -hz}}},
        {{-1, 0, 0}, {{-hx, -hy, -hz}, {-hx, hy, -hz}, {-hx, -hy, hz}, {-hx, hy, hz}}},
        {{1, 0, 0}, {{hx, -hy, -hz}, {hx, hy, -hz}, {hx, -hy, hz}, {hx, hy, hz}}},
        {{0, -1, 0}, {{-hx, -hy, -hz}, {-hx, -hy, hz}, {hx, -hy, -hz}, {hx, -hy, hz}}},
        {{0, 1, 0}, {{-hx, hy, -hz}, {-hx, hy, hz}, {hx, hy, -hz}, {hx, hy, hz}}},
    };
    for (const Face& face : faces) {
        SkyBoxVertex strip[4];
        for (int i = 0; i < 4; ++i) {
            const Vector3f& p = face.corners[i];
            // The texture coordinate is the position: a cube-map lookup.
            strip[i] = {p.x, p.y, p.z, face.normal.x, face.normal.y, face.normal.z, p.x, p.y, p.z};
        }
        drawStrip(strip, kSkyBoxFvf, sizeof(SkyBoxVertex));
    }
}

// --- The splash picture -----------------------------------------------------------------------

void DirectX9SceneManager::paintPixels(const std::uint32_t* pixels, int pitch, int width,
                                       int height, int x, int y) {
    // pitch is in bytes and may include padding: a picture 100 wide needs at least 400.
    if (!device || !pixels || width <= 0 || height <= 0 || pitch < width * 4)
        return;
    // As a paint under an exclusive full-screen device: while frames are presented they are what
    // the screen shows, and the picture appears only once they stop (a long load).
    const bool framesCame = presentedFrames != framesAtLastPaint;
    // The count is noted on each paint that gets this far, so the first paint after a frame only
    // records it and the next one, with no frame between, draws.
    framesAtLastPaint = presentedFrames;
    if (framesCame)
        return;
    // One texture serves every paint of a picture of its size.
    if (splashTexture && (splashWidth != width || splashHeight != height))
        releaseAndForget(splashTexture);
    if (!splashTexture) {
        // An extended device has no managed pool; its texture is dynamic so that it can be locked.
        if (FAILED(device->CreateTexture(
                UINT(width), UINT(height), 1, extended ? D3DUSAGE_DYNAMIC : 0, D3DFMT_A8R8G8B8,
                extended ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &splashTexture, nullptr))) {
            splashTexture = nullptr;
            return;
        }
        splashWidth = width;
        splashHeight = height;
    }
    IDirect3DTexture9* picture = splashTexture;
    // The driver's row pitch can exceed the picture's, so the rows are copied one by one.
    D3DLOCKED_RECT locked{};
    if (FAILED(picture->LockRect(0, &locked, nullptr, extended ? D3DLOCK_DISCARD : 0)))
        return;
    // 0xAARRGGBB words are A8R8G8B8 texels.
    for (int row = 0; row < height; ++row)
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + std::size_t(row) * locked.Pitch,
                    reinterpret_cast<const std::uint8_t*>(pixels) + std::size_t(row) * pitch,
                    std::size_t(width) * 4);
    picture->UnlockRect(0);

    // What the picture changes is put back afterwards, so the next frame finds its states.
    static constexpr D3DRENDERSTATETYPE kStates[] = {
        D3DRS_LIGHTING,         D3DRS_ZENABLE,   D3DRS_ZWRITEENABLE,    D3DRS_CULLMODE,
        D3DRS_ALPHABLENDENABLE, D3DRS_FOGENABLE, D3DRS_ALPHATESTENABLE, D3DRS_SCISSORTESTENABLE};
    static constexpr D3DTEXTURESTAGESTATETYPE kStageStates[] = {D3DTSS_COLOROP, D3DTSS_COLORARG1,
                                                                D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1};
    static constexpr D3DSAMPLERSTATETYPE kSamplerStates[] = {D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER,
                                                             D3DSAMP_MIPFILTER};
    // Arrays sized from the lists keep saving and restoring in step. A state newly changed below
    // has to join its list, or it leaks into the next frame.
    DWORD states[std::size(kStates)], stageStates[std::size(kStageStates)],
        samplerStates[std::size(kSamplerStates)], fvf = 0;
    for (std::size_t i = 0; i < std::size(kStates); ++i)
        device->GetRenderState(kStates[i], &states[i]);
    for (std::size_t i = 0; i < std::size(kStageStates); ++i)
        device->GetTextureStageState(0, kStageStates[i], &stageStates[i]);
    for (std::size_t i = 0; i < std::size(kSamplerStates); ++i)
        device->GetSamplerState(0, kSamplerStates[i], &samplerStates[i]);
    device->GetFVF(&fvf);
    // Read from the device rather than the stack: the picture's transforms bypass the stack, which
    // therefore needs no repair.
    const Matrix4f world = readTransform(D3DTS_WORLD);
    const Matrix4f view = readTransform(D3DTS_VIEW);
    const Matrix4f projection = readTransform(D3DTS_PROJECTION);
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);

    // A paint can come in the middle of a frame, whose open scene is then used.
    const bool ownScene = !inScene;
    if (ownScene)
        device->BeginScene();
    // x and y count in back-buffer pixels, whatever viewport was set.
    const int targetWidth = int(presentParameters.BackBufferWidth);
    const int targetHeight = int(presentParameters.BackBufferHeight);
    const D3DVIEWPORT9 whole{0, 0, DWORD(targetWidth), DWORD(targetHeight), 0.0f, 1.0f};
    device->SetViewport(&whole);
    Matrix4f pixelView, pixelProjection;
    pixelOrtho(targetWidth, targetHeight, 0.0f, 1.0f, pixelView, pixelProjection);
    setTransform(D3DTS_WORLD, Matrix4f());
    setTransform(D3DTS_VIEW, pixelView);
    setTransform(D3DTS_PROJECTION, pixelProjection);
    // Zero switches each of these off, but the cull mode has no zero value and needs D3DCULL_NONE.
    for (D3DRENDERSTATETYPE state : kStates)
        device->SetRenderState(state, state == D3DRS_CULLMODE ? DWORD(D3DCULL_NONE) : 0);
    // SELECTARG1 passes the texel through without tinting by the vertex colour.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // The picture is drawn texel for pixel, so no filtering is wanted.
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device->SetTexture(0, picture);
    const float left = float(x), top = float(y);
    const float right = float(x + width), bottom = float(y + height);
    const TexturedVertex strip[4] = {{left, top, 0.0f, 0.0f, 0.0f},
                                     {right, top, 0.0f, 1.0f, 0.0f},
                                     {left, bottom, 0.0f, 0.0f, 1.0f},
                                     {right, bottom, 0.0f, 1.0f, 1.0f}};
    drawStrip(strip, kTexturedFvf, sizeof(TexturedVertex));
    device->SetTexture(0, nullptr);
    // Shown now, also in the middle of a frame that waits for a load; that frame goes on in a
    // new scene.
    device->EndScene();
    // Not counted in presentedFrames, or the next paint would take this one for a frame and skip
    // itself.
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // inScene is left set here, so the outer frame's scene has to be open again to match it.
    if (!ownScene)
        device->BeginScene();

    for (std::size_t i = 0; i < std::size(kStates); ++i)
        device->SetRenderState(kStates[i], states[i]);
    for (std::size_t i = 0; i < std::size(kStageStates); ++i)
        device->SetTextureStageState(0, kStageStates[i], stageStates[i]);
    for (std::size_t i = 0; i < std::size(kSamplerStates); ++i)
        device->SetSamplerState(0, kSamplerStates[i], samplerStates[i]);
    if (fvf != 0) // 0 means a declaration was set, which stays
        device->SetFVF(fvf);
    setTransform(D3DTS_WORLD, world);
    setTransform(D3DTS_VIEW, view);
    setTransform(D3DTS_PROJECTION, projection);
    device->SetViewport(&viewport);
}

} // namespace ruvo
