// The particle device and atlases on Direct3D 9: the vertex ring and quad indices, the pass's
// saved states, the stand-alone camera, the atlas textures and the quads written into the ring.
#include "graphics/particle_device.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "core/matrix.h"
#include "d3d9/d3d9.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "particles/particles.h"
#include "resource/resource_manager.h"

#include <cmath>
#include <cstring>

namespace ruvo {

using namespace d3d9;

namespace {

// Takes the pointer by reference so that the caller's own variable becomes null; a second call, or
// one after a failed creation, then does nothing.
template <class Object> void releaseAndClear(Object*& object) {
    if (object)
        object->Release();
    object = nullptr;
}

void setTransform(IDirect3DDevice9* device, D3DTRANSFORMSTATETYPE type, const Matrix4f& m) {
    D3DMATRIX matrix;
    std::memcpy(&matrix, m.m, sizeof matrix); // both row-major with row vectors
    device->SetTransform(type, &matrix);
}

// A left-handed perspective projection.
Matrix4f perspectiveFovLH(float fovY, float aspect, float zn, float zf) {
    // ys is the cotangent of half the vertical angle. For 0.4712389 (27 degrees) it is about
    // 4.165, so at distance 840 the top edge of the view lies 840 / 4.165, about 202 units, above
    // the axis.
    const float ys = 1.0f / std::tan(fovY * 0.5f);
    Matrix4f out = Matrix4f::scaling(ys / aspect, ys, zf / (zf - zn));
    out.m[11] = 1.0f;
    // m[11] moves the view depth into w. With zn = 0, as setDefaultCamera passes, this term
    // vanishes and the depth after the division is 1 at any distance, so points beyond zf are not
    // clipped either.
    out.m[14] = -zn * zf / (zf - zn);
    out.m[15] = 0.0f;
    return out;
}

} // namespace

// ---- MP_Device_WRAP --------------------------------------------------------------------------

MP_Device_WRAP::MP_Device_WRAP(DeviceManager* owner)
    : MP_Device(owner ? owner->getWidth() : 0, owner ? owner->getHeight() : 0),
      renderer(owner ? owner->getRenderer() : nullptr),
      device(renderer ? renderer->getDevice() : nullptr) {}

MP_Device_WRAP::~MP_Device_WRAP() {
    // A non-null writePointer means the lock from beginQuads is still open and an Unlock is due
    // before the buffer goes.
    if (writePointer && vertexRing)
        vertexRing->Unlock();
    writePointer = nullptr;
    releaseAndClear(vertexRing);
    releaseAndClear(quadIndices);
}

// May be called again: the old buffers are given back first, so none leaks. The atlases lose their
// textures as well, and nothing in this call loads them again.
bool MP_Device_WRAP::create() {
    releaseResources();
    InitBuffer();
    return true;
}

void MP_Device_WRAP::releaseResources() {
    releaseAtlases();
    if (writePointer && vertexRing)
        vertexRing->Unlock();
    writePointer = nullptr;
    // Both counters restart so that the next beginQuads locks segment 0, the one that discards on
    // an Ex device.
    quadsInSegment = 0;
    segment = 0;
    releaseAndClear(vertexRing);
    releaseAndClear(quadIndices);
}

void MP_Device_WRAP::InitBuffer() {
    Logger& log = Logger::getInstance();
    // The ring takes 4 segments of 512 quads, 4 vertices each, 24 bytes a vertex: 196608 bytes.
    // Without it beginQuads finds nothing to lock, addQuad drops its quads and endQuads has
    // nothing to draw.
    if (!renderer || !renderer->createVertexBuffer(kRingBytes, 0, kVertexFormat,
                                                   BUFFER_POOL_MANAGED, &vertexRing, nullptr)) {
        vertexRing = nullptr;
        log.error("MP_DEvice::InitBuffer() Vertex buffer initialization failed.\n");
    }
    if (!renderer || !renderer->createIndexBuffer(kIndexBytes, 0, D3DFMT_INDEX16,
                                                  BUFFER_POOL_MANAGED, &quadIndices, nullptr)) {
        quadIndices = nullptr;
        log.error("MP_DEvice::InitBuffer() Index buffer initialization failed.\n");
        return;
    }
    void* memory = nullptr;
    const DWORD flags = renderer->isDeviceEx() ? D3DLOCK_DISCARD : 0;
    if (FAILED(quadIndices->Lock(0, kIndexBytes, &memory, flags)) || !memory)
        return;
    auto* index = static_cast<std::uint16_t*>(memory);
    // The two triangles of a quad share the diagonal from corner 0 to corner 2. Quad 2 gets 8, 9,
    // 10, 11, 8, 10. The highest index is 4 * 511 + 3 = 2047; the later segments reuse these
    // indices through the base vertex in endQuads.
    for (std::uint16_t q = 0; q < kQuadsPerSegment; ++q) {
        const std::uint16_t first = std::uint16_t(4 * q);
        const std::uint16_t quad[6] = {
            first, std::uint16_t(first + 1), std::uint16_t(first + 2), std::uint16_t(first + 3),
            first, std::uint16_t(first + 2)};
        std::memcpy(index + 6 * q, quad, sizeof quad);
    }
    quadIndices->Unlock();
}

// The old states are kept in single members, so passes cannot nest: a second beginScene before
// endScene would save the pass's own states over the frame's.
void MP_Device_WRAP::beginScene() {
    if (!device)
        return;
    device->GetSamplerState(0, D3DSAMP_ADDRESSU, &addressU);
    device->GetSamplerState(0, D3DSAMP_ADDRESSV, &addressV);
    device->GetTextureStageState(0, D3DTSS_COLORARG1, &colorArg1);
    device->GetTextureStageState(0, D3DTSS_COLORARG2, &colorArg2);
    device->GetTextureStageState(0, D3DTSS_COLOROP, &colorOp);
    device->GetTextureStageState(0, D3DTSS_ALPHAARG1, &alphaArg1);
    device->GetTextureStageState(0, D3DTSS_ALPHAARG2, &alphaArg2);
    device->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp);
    device->GetRenderState(D3DRS_SRCBLEND, &srcBlend);
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &alphaBlendEnable);
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    device->GetRenderState(D3DRS_ZENABLE, &zEnable);
    device->GetRenderState(D3DRS_CULLMODE, &cullMode);

    // Clamping keeps filtering at the atlas border from picking up texels of the opposite edge.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    // Colour and alpha are both texture times vertex colour: a texel alpha of 0.5 with a vertex
    // alpha of 0.5 gives 0.25. These stages count only without a pixel shader, which beginDraw
    // switches off.
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // Only the source factor is fixed for the whole pass; setAdditive picks the destination factor
    // for each group.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    // Without a depth test, later quads cover earlier ones, so the order of drawing decides what
    // is in front.
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    device->SetRenderState(D3DRS_ALPHAREF, 0);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // Quads show from both sides, so the winding of their corners does not matter.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

// Needs an earlier beginScene: without one it would write the zeros the fields start with.
void MP_Device_WRAP::endScene() {
    if (!device)
        return;
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, addressU);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, addressV);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, colorArg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, colorArg2);
    device->SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, alphaArg1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, alphaArg2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
    device->SetRenderState(D3DRS_SRCBLEND, srcBlend);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, alphaBlendEnable);
    device->SetRenderState(D3DRS_LIGHTING, lighting);
    device->SetRenderState(D3DRS_ZENABLE, zEnable);
    device->SetRenderState(D3DRS_CULLMODE, cullMode);
}

// A device that is back but still waiting for its reset counts as lost too, and so does having no
// device.
bool MP_Device_WRAP::isLost() {
    return !device || device->TestCooperativeLevel() != D3D_OK;
}

void MP_Device_WRAP::setDefaultCamera() {
    if (!device)
        return;
    // Direct3D 9 takes viewport depths within 0 to 1 only.
    D3DVIEWPORT9 viewport{0,    0,   DWORD(width > 0 ? width : 0), DWORD(height > 0 ? height : 0),
                          0.0f, 1.0f};
    device->SetViewport(&viewport);
    setTransform(device, D3DTS_WORLD, Matrix4f());
    // A height of zero falls back to a square aspect instead of dividing by zero.
    const float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    setTransform(device, D3DTS_PROJECTION, perspectiveFovLH(0.4712389f, aspect, 0.0f, 100.0f));
    // From 840 units back, the 27 degree angle shows a strip of the z = 0 plane about 403 units
    // high, centred on the origin.
    const Matrix4f view =
        Matrix4f::lookAtLH({0.0f, 0.0f, -840.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    setTransform(device, D3DTS_VIEW, view);
    // The kit gets the same view matrix as the device, so both work from one camera.
    ptc::setViewMatrix(view.m);
}

// ---- MP_Atlas_WRAP ---------------------------------------------------------------------------

MP_Atlas_WRAP::MP_Atlas_WRAP(MP_Device_WRAP* device, std::int32_t width, std::int32_t height,
                             const char* imageName)
    : MP_Atlas(width, height, imageName), device(device) {
    // The member is meant here, as the parameter of the same name hides it. A named atlas gets no
    // render target even when its picture fails to load; getTexture then gives null.
    if (!this->imageName.isEmpty()) {
        Texture* loaded =
            ContentManager::getInstance().LoadTexture2D(textureName(imageName).getText(), true);
        if (!loaded)
            return;
        loaded->ownedByManager = false;
        texture = loaded->getHandle();
        // This reference keeps the picture alive for the atlas; release gives it back.
        if (texture)
            texture->AddRef();
        return;
    }
    Renderer* renderer = device ? device->getRenderer() : nullptr;
    if (width <= 0 || height <= 0 || !renderer)
        return;
    // The contents of a new render target are undefined, so it is cleared before the first
    // particle picture lands in it. clear reads the member, which must be set by then.
    target = renderer->createTexture();
    if (target && target->GenTexture(std::uint32_t(width), std::uint32_t(height),
                                     std::int32_t(TextureKind::RenderTarget)))
        clear(nullptr);
}

// The manager calls release before deleting an atlas, so this is often the second call and finds
// both pointers null.
MP_Atlas_WRAP::~MP_Atlas_WRAP() {
    MP_Atlas_WRAP::release();
}

// Only the last dot counts: "fire.v2.png" gives "store/textures/particles/fire.v2." and "smoke"
// gives "store/textures/particles/smoke.".
MP_String MP_Atlas_WRAP::textureName(const char* imageName) {
    const MP_String name(imageName);
    std::int32_t dot = -1;
    for (std::int32_t i = 0; i < name.length(); ++i)
        if (name[i] == '.')
            dot = i;
    const MP_String stem = dot >= 0 ? name.left(dot + 1) : name + '.';
    return MP_String("store/textures/particles/") + stem;
}

// Size and name stay, so the atlas keeps its place in the manager's list and can be made anew from
// them.
void MP_Atlas_WRAP::release() {
    releaseAndClear(texture);
    delete target;
    target = nullptr;
}

// The target is asked each time instead of caching its pointer, since a device reset replaces the
// texture behind it.
IDirect3DBaseTexture9* MP_Atlas_WRAP::getTexture() const {
    return target ? target->getHandle() : texture;
}

void MP_Atlas_WRAP::clear(const std::int32_t* rectangle) {
    IDirect3DDevice9* d3d = device ? device->getDevice() : nullptr;
    auto* surfaceTexture = target ? static_cast<IDirect3DTexture9*>(target->getHandle()) : nullptr;
    if (!d3d || !surfaceTexture)
        return;
    // GetRenderTarget adds a reference, so each path after this point has to release the saved
    // surface.
    IDirect3DSurface9* saved = nullptr;
    if (FAILED(d3d->GetRenderTarget(0, &saved)))
        return;
    // Setting a render target resets the viewport; the frame goes on with its own.
    D3DVIEWPORT9 viewport{};
    const bool hadViewport = SUCCEEDED(d3d->GetViewport(&viewport));
    IDirect3DSurface9* level = nullptr;
    if (SUCCEEDED(surfaceTexture->GetSurfaceLevel(0, &level)) &&
        SUCCEEDED(d3d->SetRenderTarget(0, level))) {
        // Clear is limited by the viewport, and SetRenderTarget has just widened that to the whole
        // surface, so the null case reaches all of it.
        if (rectangle) {
            // Direct3D wants edges where the caller gives sizes: x 64, y 32, width 128, height 16
            // becomes 64, 32, 192, 48.
            const D3DRECT area{rectangle[0], rectangle[1], rectangle[0] + rectangle[2],
                               rectangle[1] + rectangle[3]};
            d3d->Clear(1, &area, D3DCLEAR_TARGET, 0, 1.0f, 0);
        } else {
            d3d->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        }
        d3d->SetRenderTarget(0, saved);
        if (hadViewport)
            d3d->SetViewport(&viewport);
    }
    releaseAndClear(level);
    saved->Release();
}

void MP_Atlas_WRAP::clearRectangle(const ptc::AtlasChange& change) {
    const std::int32_t rectangle[4] = {change.x, change.y, change.width, change.height};
    clear(rectangle);
}

// Binds what the draws of one emitter share. It has to come before the groups, each of which then
// runs beginQuads, setAdditive, addQuad and endQuads.
void MP_Atlas_WRAP::beginDraw(MP_Emitter*) {
    IDirect3DDevice9* d3d = device ? device->getDevice() : nullptr;
    if (!d3d)
        return;
    // A device reset gave the render target back empty.
    if (target && target->takeRecreatedFlag())
        clear(nullptr);
    d3d->SetVertexShader(nullptr);
    d3d->SetPixelShader(nullptr);
    d3d->SetFVF(MP_Device_WRAP::kVertexFormat);
    // The stream starts at the ring's beginning for all segments; endQuads reaches a segment by
    // its base vertex, so nothing is bound again between draws.
    d3d->SetStreamSource(0, device->getVertexRing(), 0, sizeof(MP_Vertex));
    d3d->SetIndices(device->getQuadIndices());
    d3d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    d3d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d3d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d3d->SetTexture(0, getTexture());
}

void MP_Atlas_WRAP::beginQuads() {
    if (!device)
        return;
    // Cleared before the lock is tried: if it fails, the null pointer makes addQuad drop the quads
    // and the zero count makes endQuads skip the draw.
    device->quadsInSegment = 0;
    device->writePointer = nullptr;
    IDirect3DVertexBuffer9* ring = device->getVertexRing();
    if (!ring)
        return;
    DWORD flags = 0;
    // The driver never waits for a segment still being drawn: the ring's start discards, the
    // later segments promise not to touch what is in use.
    if (device->getRenderer() && device->getRenderer()->isDeviceEx())
        flags = device->segment == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
    void* memory = nullptr;
    // A segment is 49152 bytes, so segment 2 is locked from byte 98304.
    if (SUCCEEDED(ring->Lock(UINT(device->segment) * MP_Device_WRAP::kSegmentBytes,
                             MP_Device_WRAP::kSegmentBytes, &memory, flags)))
        device->writePointer = static_cast<MP_Vertex*>(memory);
}

void MP_Atlas_WRAP::addQuad(const ptc::ParticleQuad& quad) {
    if (!device || !device->writePointer)
        return;
    MP_Vertex* vertex = device->writePointer + 4 * device->quadsInSegment;
    for (const ptc::QuadCorner& corner : quad.corners)
        *vertex++ = MP_Vertex{corner.x, corner.y, corner.z, quad.colour, corner.u, corner.v};
    // A full segment is drawn at once and the next one opened: a group of 1300 quads goes out as
    // 512, 512 and 276.
    if (++device->quadsInSegment == MP_Device_WRAP::kQuadsPerSegment) {
        endQuads();
        beginQuads();
    }
}

void MP_Atlas_WRAP::endQuads() {
    if (!device)
        return;
    // The unlock has to precede the draw, as Direct3D 9 does not draw from a locked vertex buffer.
    if (device->writePointer) {
        device->getVertexRing()->Unlock();
        device->writePointer = nullptr;
    }
    // After a group of exactly 512 quads the newly opened segment is still empty: it is unlocked,
    // but neither drawn nor used up.
    const std::int32_t quads = device->quadsInSegment;
    if (quads <= 0)
        return;
    device->quadsInSegment = 0;
    // The base vertex moves 2048 per segment. Ten quads in segment 3 draw from vertex 6144, with
    // 40 vertices and 20 triangles.
    if (IDirect3DDevice9* d3d = device->getDevice())
        d3d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST,
                                  device->segment * 4 * MP_Device_WRAP::kQuadsPerSegment, 0,
                                  UINT(quads) * 4, 0, UINT(quads) * 2);
    // Advances only after quads were written, and wraps from 3 to 0.
    device->segment = (device->segment + 1) % MP_Device_WRAP::kSegments;
}

void MP_Atlas_WRAP::setAdditive(bool additive) {
    if (IDirect3DDevice9* d3d = device ? device->getDevice() : nullptr)
        d3d->SetRenderState(D3DRS_DESTBLEND, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
}

} // namespace ruvo
