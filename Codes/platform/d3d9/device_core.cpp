// The shared device: states and their Direct3D 9 defaults, bindings, creation rules, scenes,
// the lost-device cycle and Reset.
#include "d3d9/device_core.h"

#include "d3d9/direct3d.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace d3d9 {

namespace {

// Larger buffers and surfaces are refused rather than allocated.
constexpr UINT kMaxBufferBytes = 256u << 20;
// Upper bound for each side of the back buffer and of surfaces made by createSurface. Textures are
// bounded by the device caps instead, in checkTextureCreation.
constexpr UINT kMaxSurfaceSize = 16384;

// Render states are stored as DWORDs, so a float state goes in as its raw bits: 1.0f becomes
// 0x3F800000, not the integer 1.
DWORD floatBits(float value) {
    return std::bit_cast<DWORD>(value);
}

D3DMATRIX identity() {
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// Plain row-by-column product a * b, built in a separate result, so a caller may assign it back to
// one of its operands, as MultiplyTransform does.
D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

// Takes a reference on the new object before giving back the old one's.
template <class T> void bind(T*& slot, T* object) {
    // With the order reversed, rebinding the object already in the slot could drop its last
    // reference and destroy it just before it is stored again. Null on either side is allowed, so
    // binding null simply empties the slot.
    if (object)
        object->AddRef();
    if (slot)
        slot->Release();
    slot = object;
}

// D3DPOOL_SCRATCH and unknown values fail here, and so does any creation call that goes through
// checkPool.
bool validPool(D3DPOOL pool) {
    return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM;
}

RECT wholeRect(const D3DSURFACE_DESC& desc) {
    return {0, 0, LONG(desc.Width), LONG(desc.Height)};
}

// Rectangles that do not overlap give an inverted result, with left >= right or top >= bottom.
// Callers must test it with isEmpty before using it.
RECT intersect(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Counts inverted rectangles as empty too, which is what intersect returns for inputs that do not
// meet.
bool isEmpty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// A rectangle of a surface, or the whole surface for null; false when it lies outside.
bool resolveRect(const RECT* given, const D3DSURFACE_DESC& desc, RECT& out) {
    // The output is written before the check, so it holds the caller's rectangle even when the
    // result is false. On a 640 by 480 surface {600, 0, 640, 480} passes, while {600, 0, 641, 480}
    // fails on its right edge.
    out = given ? *given : wholeRect(desc);
    return out.left >= 0 && out.top >= 0 && out.right <= LONG(desc.Width) &&
           out.bottom <= LONG(desc.Height) && !isEmpty(out);
}

// Surfaces hand out their device as a pointer and the other objects as a reference. Being a plain
// function, this overload is preferred to the template for a Surface, so ours can treat both kinds
// alike.
const DeviceCore* ownerOf(const Surface& surface) {
    return surface.device();
}
template <class T> const DeviceCore* ownerOf(const T& object) {
    return &object.device();
}

// The layer's own object behind an interface pointer, when it belongs to this device.
template <class T, class U> T* ours(U* object, const DeviceCore* device) {
    // dynamic_cast turns null into null, so null, an object of another class and an object of
    // another device all give nullptr. Setters that accept null as "unbind" must therefore test
    // the original pointer as well, as in "pDecl && !declaration".
    T* concrete = dynamic_cast<T*>(object);
    return concrete && ownerOf(*concrete) == device ? concrete : nullptr;
}

} // namespace

// Shared tail of the Create calls: builds the object and turns a failed allocation into
// E_OUTOFMEMORY with a null output. Other exceptions pass through. The output pointer must already
// have been checked, because it is written without a test.
template <class T, class I, class... A> HRESULT DeviceCore::create(I** out, A&&... arguments) {
    try {
        *out = new T(std::forward<A>(arguments)...);
    } catch (const std::bad_alloc&) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

DeviceCore::DeviceCore(const Creation& creation)
    : creation(creation),
      deviceCaps(creation.direct3D->capsFor(creation.adapter, creation.deviceType)),
      callSink(creation.direct3D->sink()) {
    // The device keeps its Direct3D object alive for as long as it lives; the destructor gives
    // this reference back as its last step.
    creation.direct3D->AddRef();
}

// Bindings go first, then the device's own references on the implicit surfaces. Surfaces still
// listed after that are detached, and the list is emptied. The inner block ends the lock before
// the Direct3D object is released.
DeviceCore::~DeviceCore() {
    {
        DeviceLock guard(deviceMutex);
        releaseBindings();
        dropImplicitSurfaces();
        for (Surface* surface : implicitSurfaces)
            surface->detach();
        implicitSurfaces.clear();
    }
    creation.direct3D->Release();
}

// Second half of construction, kept apart so that it can report failure. The surfaces must exist
// before applyDefaultState, which binds the back buffer and reads its size for the viewport.
HRESULT DeviceCore::initialise() {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = checkPresentParameters(creation.parameters); FAILED(hr))
        return hr;
    if (HRESULT hr =
            makeImplicitSurfaces(creation.parameters, implicitBackBuffer, implicitDepthStencil);
        FAILED(hr))
        return hr;
    applyDefaultState();
    return D3D_OK;
}

// Validates the parameters and fills in defaults in place: an unknown format becomes X8R8G8B8 and
// a back buffer count of 0 becomes 1. The caller's structure may thus have changed even when the
// call fails, which is why Reset passes a copy.
HRESULT DeviceCore::checkPresentParameters(D3DPRESENT_PARAMETERS& p) const {
    // A zero size is refused rather than taken from the window, so the application must give the
    // size explicitly.
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 || p.BackBufferWidth > kMaxSurfaceSize ||
        p.BackBufferHeight > kMaxSurfaceSize)
        return D3DERR_INVALIDCALL;
    if (p.BackBufferFormat == D3DFMT_UNKNOWN)
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (p.BackBufferCount == 0)
        p.BackBufferCount = 1;
    // This test comes after the defaults, so 0 back buffers has already become 1 here. Counts 1 to
    // 3 pass, and discard is the one swap effect accepted.
    if (!isColorFormat(p.BackBufferFormat) || p.BackBufferCount > 3 ||
        p.SwapEffect != D3DSWAPEFFECT_DISCARD)
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = checkMultisample(p.BackBufferFormat, p.MultiSampleType, p.MultiSampleQuality);
        FAILED(hr))
        return hr;
    // The automatic depth buffer gets the same sample type and quality as the back buffer, since
    // the two are used together. Both formats must therefore support that setting.
    if (p.EnableAutoDepthStencil) {
        if (p.AutoDepthStencilFormat != D3DFMT_D24S8)
            return D3DERR_INVALIDCALL;
        return checkMultisample(D3DFMT_D24S8, p.MultiSampleType, p.MultiSampleQuality);
    }
    return D3D_OK;
}

HRESULT DeviceCore::checkMultisample(D3DFORMAT format, D3DMULTISAMPLE_TYPE type,
                                     DWORD quality) const {
    // Valid qualities run from 0 to levels - 1: with 4 levels, quality 3 passes and 4 fails.
    // Starting at 0 means that no quality passes unless the query reports some level.
    DWORD levels = 0;
    if (FAILED(creation.direct3D->checkMultisample(format, type, &levels)) || quality >= levels)
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

// Creates the back buffer and, if asked for, the depth buffer into the caller's variables without
// touching the current ones. Reset relies on this to keep the old pair until the new one is
// complete.
HRESULT DeviceCore::makeImplicitSurfaces(const D3DPRESENT_PARAMETERS& p, Surface*& color,
                                         Surface*& depth) {
    D3DSURFACE_DESC desc{p.BackBufferFormat, D3DRTYPE_SURFACE,  D3DUSAGE_RENDERTARGET,
                         D3DPOOL_DEFAULT,    p.MultiSampleType, p.MultiSampleQuality,
                         p.BackBufferWidth,  p.BackBufferHeight};
    color = depth = nullptr;
    try {
        color = Surface::makeImplicit(*this, desc);
        if (p.EnableAutoDepthStencil) {
            // Only format and usage differ for the depth buffer; size, pool and multisampling
            // carry over from the colour description, which keeps the two compatible.
            desc.Format = p.AutoDepthStencilFormat;
            desc.Usage = D3DUSAGE_DEPTHSTENCIL;
            depth = Surface::makeImplicit(*this, desc);
        }
    } catch (const std::bad_alloc&) {
        // If the depth buffer is what failed, the colour surface already exists and must be given
        // back. depth is still null then, so on failure the caller receives two null pointers.
        if (color)
            color->Release();
        color = nullptr;
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

// Gives back the references the device itself owns. The render target and depth bindings hold
// references of their own, so a surface can outlive this call. Clearing the pointers makes a
// second call do nothing.
void DeviceCore::dropImplicitSurfaces() {
    if (implicitBackBuffer)
        implicitBackBuffer->Release();
    if (implicitDepthStencil)
        implicitDepthStencil->Release();
    implicitBackBuffer = nullptr;
    implicitDepthStencil = nullptr;
}

// The list holds plain pointers and takes no reference, so an entry has to be removed with
// forgetImplicitSurface before its surface goes away.
void DeviceCore::registerImplicitSurface(Surface* surface) {
    DeviceLock guard(deviceMutex);
    implicitSurfaces.push_back(surface);
}

void DeviceCore::forgetImplicitSurface(Surface* surface) {
    DeviceLock guard(deviceMutex);
    std::erase(implicitSurfaces, surface);
}

// Tells whether anyone but the device still refers to an implicit surface, by comparing its count
// with the references the device can account for.
bool DeviceCore::implicitSurfacesHeldElsewhere() const {
    for (const Surface* surface : implicitSurfaces) {
        ULONG deviceHolds = 0;
        // One reference for owning the surface and one for each slot it is bound to. A back buffer
        // that is also the render target explains 2; a count of 3 means that somebody else holds
        // one, so a plain device must refuse Reset.
        if (surface == implicitBackBuffer || surface == implicitDepthStencil)
            ++deviceHolds;
        if (surface == current.renderTarget)
            ++deviceHolds;
        if (surface == current.depthStencil)
            ++deviceHolds;
        if (surface->refCount() > deviceHolds)
            return true;
    }
    return false;
}

// Empties the bound slots through bind, so each reference is given back and the pointer cleared.
// Calling it again is harmless, which Reset relies on: applyDefaultState runs it a second time.
void DeviceCore::releaseBindings() {
    bind(current.declaration, static_cast<VertexDeclaration*>(nullptr));
    bind(current.stream.buffer, static_cast<VertexBuffer*>(nullptr));
    bind(current.indices, static_cast<IndexBuffer*>(nullptr));
    for (IDirect3DBaseTexture9*& texture : current.textures)
        bind(texture, static_cast<IDirect3DBaseTexture9*>(nullptr));
    // These pointers hold no reference of their own. They mirror current.textures and are just
    // cleared; releasing them would give the same reference back twice.
    for (BaseTexture*& object : current.textureObjects)
        object = nullptr;
    bind(current.renderTarget, static_cast<Surface*>(nullptr));
    bind(current.depthStencil, static_cast<Surface*>(nullptr));
    bind(current.vertexShader, static_cast<VertexShader*>(nullptr));
    bind(current.pixelShader, static_cast<PixelShader*>(nullptr));
}

// Puts the device in its initial state, for initialise and for Reset. creation.parameters and the
// implicit surfaces must already be the new ones, because both are read here.
void DeviceCore::applyDefaultState() {
    // This must come before the state is replaced. The assignment below overwrites the pointers
    // without releasing them, and the objects they refer to would leak.
    releaseBindings();
    current = DeviceState{};
    // Whatever a back end derived from the earlier state is out of date, so everything is marked
    // as changed.
    changes = kChangeAll;
    DWORD* rs = current.renderStates;
    // Direct3D 9 turns depth testing on by default only when the device was created with an
    // automatic depth buffer.
    rs[D3DRS_ZENABLE] = creation.parameters.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = 1;
    rs[D3DRS_ALPHATESTENABLE] = 0;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAREF] = 0;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_ALPHABLENDENABLE] = 0;
    rs[D3DRS_FOGENABLE] = 0;
    rs[D3DRS_SPECULARENABLE] = 0;
    rs[D3DRS_FOGCOLOR] = 0;
    rs[D3DRS_FOGTABLEMODE] = D3DFOG_NONE;
    // Float-valued states pass through floatBits, and a reader must undo the same conversion. The
    // fog range starts out as 0 to 1.
    rs[D3DRS_FOGSTART] = floatBits(0.0f);
    rs[D3DRS_FOGEND] = floatBits(1.0f);
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_LIGHTING] = 1;
    rs[D3DRS_AMBIENT] = 0;
    rs[D3DRS_COLORVERTEX] = 1;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_MULTISAMPLEANTIALIAS] = 1;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_SCISSORTESTENABLE] = 0;
    rs[D3DRS_SLOPESCALEDEPTHBIAS] = floatBits(0.0f);
    rs[D3DRS_DEPTHBIAS] = floatBits(0.0f);

    for (DWORD stage = 0; stage < kMaxTextureStages; ++stage) {
        DWORD* tss = current.textureStageStates[stage];
        // Stage 0 modulates the texture with the current colour and the later stages are disabled,
        // so by default a single texture is applied.
        tss[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        tss[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        tss[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        tss[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        tss[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        tss[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    }
    for (DWORD* samp : current.samplerStates) {
        samp[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        samp[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        samp[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        samp[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        samp[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        samp[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        samp[D3DSAMP_MAXMIPLEVEL] = 0;
        samp[D3DSAMP_MAXANISOTROPY] = 1;
    }
    // The three matrices start as identity, so positions pass through unchanged until the
    // application sets its own.
    current.world = current.view = current.projection = identity();
    // Binding adds a reference on top of the one the device owns. implicitSurfacesHeldElsewhere
    // counts both. The depth buffer may be null here, which leaves its slot empty.
    bind(current.renderTarget, implicitBackBuffer);
    bind(current.depthStencil, implicitDepthStencil);
    coverTarget();
}

// Makes viewport and scissor span the whole render target, with depth range 0 to 1. A render
// target must be bound, as it is used without a null test. SetRenderTarget also ends here, so an
// application must set its own viewport after changing targets.
void DeviceCore::coverTarget() {
    const D3DSURFACE_DESC& desc = current.renderTarget->desc();
    current.viewport = {0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    current.scissorRect = wholeRect(desc);
}

// Puts the device into the lost state on request. lostPolls is how many TestCooperativeLevel calls
// still answer "lost"; negative values count as 0. With 2, the first two polls return
// D3DERR_DEVICELOST and the third D3DERR_DEVICENOTRESET.
void DeviceCore::loseDevice(int lostPolls) {
    DeviceLock guard(deviceMutex);
    cooperative = Cooperation::Lost;
    lostPollsLeft = std::max(0, lostPolls);
}

// ---- Scenes, presenting, lost devices ----

HRESULT DeviceCore::TestCooperativeLevel() {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("TestCooperativeLevel"); FAILED(hr))
        return hr;
    switch (cooperative) {
    case Cooperation::Ok:
        return D3D_OK;
    case Cooperation::Lost:
        // Polling is what moves a lost device on. Until the counter has run out and one more poll
        // has been made, Reset keeps answering D3DERR_DEVICELOST, so an application cannot skip
        // this call.
        if (lostPollsLeft > 0) {
            --lostPollsLeft;
            return D3DERR_DEVICELOST;
        }
        cooperative = Cooperation::NotReset;
        return D3DERR_DEVICENOTRESET;
    // This state lasts until Reset succeeds or loseDevice is called again; further polls do not
    // change it.
    case Cooperation::NotReset:
        break;
    }
    return D3DERR_DEVICENOTRESET;
}

// Rebuilds the implicit surfaces and returns to default state. Checks and allocations come first
// and the old surfaces are given up last, so a failure leaves bindings and surfaces as they were,
// though the device may then be marked as needing a reset.
HRESULT DeviceCore::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("Reset", pPresentationParameters); FAILED(hr))
        return hr;
    if (!pPresentationParameters)
        return D3DERR_INVALIDCALL;
    // Too early: the device has to reach NotReset through TestCooperativeLevel first. Neither this
    // refusal nor the null one above changes the cooperative state.
    if (cooperative == Cooperation::Lost)
        return D3DERR_DEVICELOST;
    // The plain device cannot keep default-pool resources across a reset: a failed reset
    // leaves it waiting for another.
    if (!creation.extended && (defaultPoolCount > 0 || implicitSurfacesHeldElsewhere())) {
        // Applies even if the device was working before: drawing and presenting stop until a later
        // Reset succeeds. The application can release what it still holds and try again.
        cooperative = Cooperation::NotReset;
        return D3DERR_INVALIDCALL;
    }
    // Working on a copy keeps the caller's structure untouched if anything fails. The completed
    // version, with defaults filled in, is written back on success.
    D3DPRESENT_PARAMETERS parameters = *pPresentationParameters;
    if (HRESULT hr = checkPresentParameters(parameters); FAILED(hr)) {
        cooperative = Cooperation::NotReset;
        return hr;
    }
    Surface* color;
    Surface* depth;
    // The new pair is created while the old one still exists, so running out of memory here loses
    // nothing. On the other hand, both pairs take up memory for a moment.
    if (HRESULT hr = makeImplicitSurfaces(parameters, color, depth); FAILED(hr)) {
        cooperative = Cooperation::NotReset;
        return hr;
    }
    // From here on nothing returns an error. The slots let go of the old surfaces first, then the
    // device drops its own references and adopts the new pair, whose initial references it now
    // owns.
    releaseBindings();
    dropImplicitSurfaces();
    implicitBackBuffer = color;
    implicitDepthStencil = depth;
    // Must be stored before applyDefaultState, which reads EnableAutoDepthStencil from it to
    // choose the depth test default.
    creation.parameters = parameters;
    *pPresentationParameters = parameters;
    applyDefaultState();
    // A scene left open ends with the reset, so the application has to call BeginScene again
    // before it draws.
    sceneBegun = false;
    cooperative = Cooperation::Ok;
    // Runs last, so the hook sees the new surfaces, the default state and a device that is back to
    // Ok.
    onReset();
    return D3D_OK;
}

DeviceHold::DeviceHold(IDirect3DDevice9* device)
    // Every device of this layer is a DeviceCore.
    : held(device ? &static_cast<DeviceCore*>(device)->mutex() : nullptr) {
    // Locks in the constructor and unlocks in the destructor, so the device stays locked for the
    // lifetime of this object. For a null device nothing is held and both steps are skipped.
    if (held)
        static_cast<DeviceMutex*>(held)->lock();
}

DeviceHold::~DeviceHold() {
    if (held)
        static_cast<DeviceMutex*>(held)->unlock();
}

// Works in two steps: onPresent runs under the device lock, onPresentDone after it has been
// released. The rectangles, window and dirty region go to enter and are not handed to the hooks.
HRESULT DeviceCore::Present(const RECT* pSourceRect, const RECT* pDestRect,
                            HWND hDestWindowOverride, const RGNDATA* pDirtyRegion) {
    {
        DeviceLock guard(deviceMutex);
        if (HRESULT hr = enter("Present", pSourceRect, pDestRect, hDestWindowOverride,
                               static_cast<const void*>(pDirtyRegion));
            FAILED(hr))
            return hr;
        // Covers the not-reset state as well: Present answers "lost" for both, and
        // TestCooperativeLevel is where the application learns which one it is.
        if (cooperative != Cooperation::Ok)
            return D3DERR_DEVICELOST;
        onPresent();
    }
    // Outside the lock, so other threads can use the device while this hook runs. An override must
    // not assume that the device state stays still.
    onPresentDone();
    return D3D_OK;
}

// Scenes do not nest: a second call without EndScene fails. The flag is what checkDraw tests
// before it allows a draw. The cooperative state is not looked at, so a lost device still opens
// and closes scenes.
HRESULT DeviceCore::BeginScene() {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("BeginScene"); FAILED(hr))
        return hr;
    if (sceneBegun)
        return D3DERR_INVALIDCALL;
    sceneBegun = true;
    return D3D_OK;
}

HRESULT DeviceCore::EndScene() {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("EndScene"); FAILED(hr))
        return hr;
    if (!sceneBegun)
        return D3DERR_INVALIDCALL;
    sceneBegun = false;
    return D3D_OK;
}

HRESULT DeviceCore::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                          DWORD Stencil) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("Clear", Count, pRects, Flags, Color, Z, Stencil); FAILED(hr))
        return hr;
    const DWORD all = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    // A count without rectangles is refused, and so are rectangles with a count of 0. At least one
    // known flag must be set and no unknown one.
    if ((Count > 0) != (pRects != nullptr) || (Flags & all) == 0 || (Flags & ~all) != 0)
        return D3DERR_INVALIDCALL;
    if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !current.depthStencil)
        return D3DERR_INVALIDCALL;
    // Written as a negated range test so that NaN fails too; testing Z < 0 || Z > 1 would let it
    // through.
    if (!(Z >= 0.0f && Z <= 1.0f))
        return D3DERR_INVALIDCALL;
    // On a lost device a valid clear succeeds without doing anything, so the application can
    // finish its frame and find out from Present. Invalid arguments have already been reported
    // above.
    if (cooperative != Cooperation::Ok)
        return D3D_OK;
    const D3DVIEWPORT9& vp = current.viewport;
    // A clear is limited to the viewport, and to the scissor rectangle when scissoring is on. With
    // viewport 0,0 to 800,600, scissor 100,100 to 200,200 and a given rectangle 150,50 to 300,150,
    // the part cleared is 150,100 to 200,150.
    RECT area{LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)};
    if (current.renderStates[D3DRS_SCISSORTESTENABLE])
        area = intersect(area, current.scissorRect);
    // The vector is a member shared between calls, which works because the device lock is held
    // until the hook returns. onClear must copy the rectangles if it needs them later.
    std::vector<RECT>& rects = clearRects; // kept, so a frame's clears allocate nothing
    rects.clear();
    // Without rectangles the whole limited area is cleared, unless the scissor leaves nothing of
    // it.
    if (Count == 0 && !isEmpty(area))
        rects.push_back(area);
    for (DWORD i = 0; i < Count; ++i) {
        RECT r = intersect(area, {pRects[i].x1, pRects[i].y1, pRects[i].x2, pRects[i].y2});
        if (!isEmpty(r))
            rects.push_back(r);
    }
    // If every rectangle was clipped away there is nothing to do: the hook is skipped and the call
    // still succeeds.
    if (!rects.empty())
        onClear(rects, Flags, Color, Z, Stencil);
    return D3D_OK;
}

// ---- States ----

HRESULT DeviceCore::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("SetRenderState", State, Value); FAILED(hr))
        return hr;
    // The state number indexes the array directly, so this bound protects the memory after it. The
    // value itself is stored without being checked.
    if (State >= kRenderStateCount)
        return D3DERR_INVALIDCALL;
    // States are not sorted by what they affect: any real change marks all four groups. Setting
    // the value already stored marks nothing, which spares the back end work for redundant calls.
    if (current.renderStates[State] != Value)
        changes |= kChangeRaster | kChangeLighting | kChangeFog | kChangeStages;
    current.renderStates[State] = Value;
    return D3D_OK;
}

HRESULT DeviceCore::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("GetRenderState", State); FAILED(hr))
        return hr;
    if (State >= kRenderStateCount || !pValue)
        return D3DERR_INVALIDCALL;
    *pValue = current.renderStates[State];
    return D3D_OK;
}

HRESULT DeviceCore::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("SetTextureStageState", Stage, Type, Value); FAILED(hr))
        return hr;
    // Both numbers index a two-dimensional array, so both are checked. The setter and getter share
    // these limits, and the getter also demands an output pointer.
    if (Stage >= kMaxTextureStages || Type >= kTextureStageStateCount)
        return D3DERR_INVALIDCALL;
    if (current.textureStageStates[Stage][Type] != Value)
        changes |= kChangeStages;
    current.textureStageStates[Stage][Type] = Value;
    return D3D_OK;
}

HRESULT DeviceCore::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                         DWORD* pValue) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("GetTextureStageState", Stage, Type); FAILED(hr))
        return hr;
    if (Stage >= kMaxTextureStages || Type >= kTextureStageStateCount || !pValue)
        return D3DERR_INVALIDCALL;
    *pValue = current.textureStageStates[Stage][Type];
    return D3D_OK;
}

HRESULT DeviceCore::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("SetSamplerState", Sampler, Type, Value); FAILED(hr))
        return hr;
    if (Sampler >= kMaxSamplers || Type >= kSamplerStateCount)
        return D3DERR_INVALIDCALL;
    // Samplers share the change flag of the texture stages, so either kind of change makes the
    // back end look at both again.
    if (current.samplerStates[Sampler][Type] != Value)
        changes |= kChangeStages;
    current.samplerStates[Sampler][Type] = Value;
    return D3D_OK;
}

HRESULT DeviceCore::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("GetSamplerState", Sampler, Type); FAILED(hr))
        return hr;
    if (Sampler >= kMaxSamplers || Type >= kSamplerStateCount || !pValue)
        return D3DERR_INVALIDCALL;
    *pValue = current.samplerStates[Sampler][Type];
    return D3D_OK;
}

// Maps a state to the stored matrix. Only the world, view and projection matrices are kept; for
// others it gives null, which the three callers turn into D3DERR_INVALIDCALL.
D3DMATRIX* DeviceCore::transform(D3DTRANSFORMSTATETYPE state) {
    switch (state) {
    case D3DTS_WORLD:
        return &current.world;
    case D3DTS_VIEW:
        return &current.view;
    case D3DTS_PROJECTION:
        return &current.projection;
    }
    return nullptr;
}

HRESULT DeviceCore::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("SetTransform", State, pMatrix); FAILED(hr))
        return hr;
    D3DMATRIX* target = transform(State);
    if (!target || !pMatrix)
        return D3DERR_INVALIDCALL;
    // Compares bytes, not numbers: 0.0 and -0.0 count as different. That costs at most an unneeded
    // update and cannot miss a change.
    if (std::memcmp(target, pMatrix, sizeof *target) != 0)
        changes |= kChangeTransforms;
    *target = *pMatrix;
    return D3D_OK;
}

HRESULT DeviceCore::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("GetTransform", State); FAILED(hr))
        return hr;
    D3DMATRIX* source = transform(State);
    if (!source || !pMatrix)
        return D3DERR_INVALIDCALL;
    *pMatrix = *source;
    return D3D_OK;
}

// The given matrix goes on the left of the stored one. Direct3D treats positions as row vectors,
// so the new matrix is applied first: multiplying a translation onto a stored rotation moves the
// object and then rotates it.
HRESULT DeviceCore::MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("MultiplyTransform", State, pMatrix); FAILED(hr))
        return hr;
    D3DMATRIX* target = transform(State);
    if (!target || !pMatrix)
        return D3DERR_INVALIDCALL;
    *target = multiply(*pMatrix, *target);
    // Marked without comparing, so multiplying by identity also counts as a change.
    changes |= kChangeTransforms;
    return D3D_OK;
}

HRESULT DeviceCore::SetMaterial(const D3DMATERIAL9* pMaterial) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("SetMaterial", pMaterial); FAILED(hr))
        return hr;
    if (!pMaterial)
        return D3DERR_INVALIDCALL;
    // As in SetTransform, a byte comparison keeps the lighting group unmarked when the same
    // material is set again.
    if (std::memcmp(&current.material, pMaterial, sizeof current.material) != 0)
        changes |= kChangeLighting;
    current.material = *pMaterial;
    return D3D_OK;
}

HRESULT DeviceCore::SetViewport(const D3DVIEWPORT9* pViewport) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("SetViewport", pViewport); FAILED(hr))
        return hr;
    if (!pViewport)
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& target = current.renderTarget->desc();
    const D3DVIEWPORT9& v = *pViewport;
    // The sums are made in 64 bits because 32 bits could wrap: X = 0xFFFFFFFF with Width = 2 would
    // give 1 and seem to fit. The negated depth tests refuse NaN. MinZ may be greater than MaxZ.
    if (std::uint64_t(v.X) + v.Width > target.Width ||
        std::uint64_t(v.Y) + v.Height > target.Height || !(v.MinZ >= 0.0f && v.MinZ <= 1.0f) ||
        !(v.MaxZ >= 0.0f && v.MaxZ <= 1.0f))
        return D3DERR_INVALIDCALL;
    current.viewport = v;
    // The viewport is grouped with the transforms, and setting it marks them even if nothing
    // differs.
    changes |= kChangeTransforms;
    return D3D_OK;
}

HRESULT DeviceCore::GetViewport(D3DVIEWPORT9* pViewport) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("GetViewport"); FAILED(hr))
        return hr;
    if (!pViewport)
        return D3DERR_INVALIDCALL;
    *pViewport = current.viewport;
    return D3D_OK;
}

HRESULT DeviceCore::SetScissorRect(const RECT* pRect) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("SetScissorRect", pRect); FAILED(hr))
        return hr;
    if (!pRect)
        return D3DERR_INVALIDCALL;
    // Stored as given, without comparing it to the render target. Clear intersects it with the
    // viewport, so parts outside do no harm there.
    current.scissorRect = *pRect;
    changes |= kChangeRaster;
    return D3D_OK;
}

// ---- Vertex input ----

HRESULT DeviceCore::SetFVF(DWORD FVF) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("SetFVF", FVF); FAILED(hr))
        return hr;
    // An FVF code and a declaration replace one another: this drops the declaration, and
    // SetVertexDeclaration sets the code to 0. At most one describes the vertices, and checkDraw
    // refuses to draw when neither is set.
    bind(current.declaration, static_cast<VertexDeclaration*>(nullptr));
    // A declaration leaves the stored code at 0, so going back from one to a nonzero FVF is seen
    // as a change even if the same code was in use earlier.
    if (current.fvf != FVF)
        changes |= kChangeLighting; // whether vertices bring a colour
    current.fvf = FVF;
    return D3D_OK;
}

HRESULT DeviceCore::GetFVF(DWORD* pFVF) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("GetFVF"); FAILED(hr))
        return hr;
    if (!pFVF)
        return D3DERR_INVALIDCALL;
    *pFVF = current.fvf;
    return D3D_OK;
}

// Copies elements up to the end marker, checking them on the way, and hands the copy to the new
// object. The caller's array is not needed after the call.
HRESULT DeviceCore::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                            IDirect3DVertexDeclaration9** ppDecl) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("CreateVertexDeclaration", static_cast<const void*>(pVertexElements));
        FAILED(hr))
        return hr;
    if (!ppDecl || !pVertexElements)
        return D3DERR_INVALIDCALL;
    *ppDecl = nullptr;
    std::vector<D3DVERTEXELEMENT9> elements;
    for (UINT i = 0;; ++i) {
        // The limit is tested before the element is read, so an array without an end marker is not
        // read past kMaxDeclarationElements entries. The marker counts towards the limit, which
        // leaves room for one element less.
        if (i == kMaxDeclarationElements)
            return D3DERR_INVALIDCALL; // no end marker
        const D3DVERTEXELEMENT9& e = pVertexElements[i];
        if (e.Stream == 0xFF)
            break;
        if (e.Stream >= deviceCaps.MaxStreams || e.Type >= D3DDECLTYPE_UNUSED ||
            e.Method != D3DDECLMETHOD_DEFAULT)
            return D3DERR_INVALIDCALL;
        // A usage and index pair names one shader or pipeline input, so it may appear just once.
        // The scan over the accepted elements is quadratic, but the list is short.
        for (const D3DVERTEXELEMENT9& other : elements)
            if (other.Usage == e.Usage && other.UsageIndex == e.UsageIndex)
                return D3DERR_INVALIDCALL;
        elements.push_back(e);
    }
    return create<VertexDeclaration>(ppDecl, *this, std::move(elements));
}

HRESULT DeviceCore::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("SetVertexDeclaration", pDecl); FAILED(hr))
        return hr;
    // Null is a valid argument that unbinds the declaration, while a foreign object is an error.
    // The test below tells the two apart.
    VertexDeclaration* declaration = ours<VertexDeclaration>(pDecl, this);
    if (pDecl && !declaration)
        return D3DERR_INVALIDCALL;
    bind(current.declaration, declaration);
    current.fvf = 0;
    changes |= kChangeLighting;
    return D3D_OK;
}

// Pool rules shared by buffers and textures. Extended (Direct3D 9Ex) devices have no managed pool,
// and managed resources cannot be dynamic.
HRESULT DeviceCore::checkPool(D3DPOOL pool, DWORD usage) const {
    if (!validPool(pool) || (pool == D3DPOOL_MANAGED && creation.extended) ||
        (pool == D3DPOOL_MANAGED && (usage & D3DUSAGE_DYNAMIC)))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT DeviceCore::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer9** ppVertexBuffer,
                                       HANDLE* pSharedHandle) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("CreateVertexBuffer", Length, Usage, FVF, Pool); FAILED(hr))
        return hr;
    // Shared handles are not supported. A nonzero FVF asks for room for at least one vertex of
    // that layout; with FVF 0 the layout is unknown and any nonzero length will do.
    if (!ppVertexBuffer || pSharedHandle || Length == 0 || (FVF && Length < fvfStride(FVF)))
        return D3DERR_INVALIDCALL;
    *ppVertexBuffer = nullptr;
    if (HRESULT hr = checkPool(Pool, Usage); FAILED(hr))
        return hr;
    // A well-formed request that is too large reports lack of video memory rather than an invalid
    // call, so the application can tell the two apart.
    if (Length > kMaxBufferBytes)
        return D3DERR_OUTOFVIDEOMEMORY;
    return create<VertexBuffer>(ppVertexBuffer, *this, Length, Usage, FVF, Pool);
}

HRESULT DeviceCore::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DIndexBuffer9** ppIndexBuffer,
                                      HANDLE* pSharedHandle) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("CreateIndexBuffer", Length, Usage, Format, Pool); FAILED(hr))
        return hr;
    // The buffer must hold at least one index: 4 bytes for 32-bit indices, 2 for 16-bit ones.
    if (!ppIndexBuffer || pSharedHandle || (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32) ||
        Length < (Format == D3DFMT_INDEX32 ? 4u : 2u))
        return D3DERR_INVALIDCALL;
    *ppIndexBuffer = nullptr;
    if (HRESULT hr = checkPool(Pool, Usage); FAILED(hr))
        return hr;
    if (Length > kMaxBufferBytes)
        return D3DERR_OUTOFVIDEOMEMORY;
    return create<IndexBuffer>(ppIndexBuffer, *this, Length, Usage, Format, Pool);
}

HRESULT DeviceCore::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                    UINT OffsetInBytes, UINT Stride) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("SetStreamSource", StreamNumber, pStreamData, OffsetInBytes, Stride);
        FAILED(hr))
        return hr;
    VertexBuffer* buffer = ours<VertexBuffer>(pStreamData, this);
    // The offset is compared with the length only when there is a buffer. Whether the vertices fit
    // is decided per draw in checkDraw, since that depends on the stride and the vertex range.
    if (StreamNumber >= deviceCaps.MaxStreams || (pStreamData && !buffer) ||
        (buffer && OffsetInBytes > buffer->length()))
        return D3DERR_INVALIDCALL;
    // Null unbinds the buffer, yet the offset and stride are still stored. No change flag is
    // raised, so code that goes by the flags will not notice a new buffer.
    bind(current.stream.buffer, buffer);
    current.stream.offset = OffsetInBytes;
    current.stream.stride = Stride;
    return D3D_OK;
}

HRESULT DeviceCore::SetIndices(IDirect3DIndexBuffer9* pIndexData) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("SetIndices", pIndexData); FAILED(hr))
        return hr;
    IndexBuffer* buffer = ours<IndexBuffer>(pIndexData, this);
    if (pIndexData && !buffer)
        return D3DERR_INVALIDCALL;
    bind(current.indices, buffer);
    return D3D_OK;
}

// ---- Draws ----

HRESULT DeviceCore::checkDraw(const DrawCall& draw, std::uint64_t count) const {
    // Applies to every kind of draw: an open scene, something to draw and a vertex layout from
    // either an FVF code or a declaration.
    if (!sceneBegun || count == 0 || (!current.fvf && !current.declaration))
        return D3DERR_INVALIDCALL;
    // Draws from caller memory bring their own vertices and stride, so the bound buffers do not
    // matter to them and their size cannot be checked.
    if (draw.vertices)
        return D3D_OK;
    const StreamSource& stream = current.stream;
    if (!stream.buffer || stream.stride == 0)
        return D3DERR_INVALIDCALL;
    // Every vertex the draw may read lies within the bound buffers.
    std::int64_t first = draw.indexed ? std::int64_t(draw.baseVertex) + draw.minIndex
                                      : std::int64_t(draw.startVertex);
    // An indexed draw states its vertex range itself; the index values are not read to confirm it.
    // For other draws, the range is as long as the vertex count of the primitives.
    std::uint64_t vertices = draw.indexed ? draw.numVertices : count;
    // With a 320-byte buffer, offset 0 and stride 32, six vertices from vertex 4 end at (4 + 6) *
    // 32 = 320 and pass; from vertex 5 they end at 352 and fail. A base of -5 with minimum index 3
    // starts at -2 and is refused.
    if (first < 0 ||
        stream.offset + (std::uint64_t(first) + vertices) * stream.stride > stream.buffer->length())
        return D3DERR_INVALIDCALL;
    // For indexed draws count is the number of indices: 6 of them from index 30 need 36 * 2 = 72
    // bytes in a 16-bit buffer.
    if (draw.indexed &&
        (!current.indices ||
         (draw.startIndex + count) * current.indices->indexSize() > current.indices->length()))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT DeviceCore::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                  UINT PrimitiveCount) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("DrawPrimitive", PrimitiveType, StartVertex, PrimitiveCount); FAILED(hr))
        return hr;
    // Drawing nothing succeeds before any other check, even outside a scene or without a buffer.
    if (PrimitiveCount == 0)
        return D3D_OK;
    // The null vertex pointer is what tells checkDraw to test the bound buffers. The stride is
    // copied so that a back end finds it in the same field for both kinds of draw.
    DrawCall draw{PrimitiveType, PrimitiveCount,       false, StartVertex, 0, 0, 0, 0,
                  nullptr,       current.stream.stride};
    if (HRESULT hr = checkDraw(draw, primitiveVertices(PrimitiveType, PrimitiveCount)); FAILED(hr))
        return hr;
    // The arguments are checked first even on a lost device, so mistakes show up regardless of its
    // state. A valid draw then succeeds without drawing.
    if (cooperative == Cooperation::Ok)
        onDraw(draw);
    return D3D_OK;
}

HRESULT DeviceCore::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex,
                                         UINT MinVertexIndex, UINT NumVertices, UINT startIndex,
                                         UINT primCount) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("DrawIndexedPrimitive", PrimitiveType, BaseVertexIndex, MinVertexIndex,
                           NumVertices, startIndex, primCount);
        FAILED(hr))
        return hr;
    if (primCount == 0)
        return D3D_OK;
    DrawCall draw{PrimitiveType,  primCount,   true,       0,       BaseVertexIndex,
                  MinVertexIndex, NumVertices, startIndex, nullptr, current.stream.stride};
    if (HRESULT hr = checkDraw(draw, primitiveVertices(PrimitiveType, primCount)); FAILED(hr))
        return hr;
    if (cooperative == Cooperation::Ok)
        onDraw(draw);
    return D3D_OK;
}

HRESULT DeviceCore::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                    const void* pVertexStreamZeroData,
                                    UINT VertexStreamZeroStride) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("DrawPrimitiveUP", PrimitiveType, PrimitiveCount, pVertexStreamZeroData,
                           VertexStreamZeroStride);
        FAILED(hr))
        return hr;
    // Comes before the primitive count is looked at, so unlike in the other draws a null pointer
    // fails even for zero primitives.
    if (!pVertexStreamZeroData || VertexStreamZeroStride == 0)
        return D3DERR_INVALIDCALL;
    HRESULT result = D3D_OK;
    if (PrimitiveCount > 0) {
        DrawCall draw{PrimitiveType,         PrimitiveCount,        false, 0, 0, 0, 0, 0,
                      pVertexStreamZeroData, VertexStreamZeroStride};
        result = checkDraw(draw, primitiveVertices(PrimitiveType, PrimitiveCount));
        if (SUCCEEDED(result) && cooperative == Cooperation::Ok)
            onDraw(draw);
    }
    // Direct3D 9 leaves stream 0 unset after this call, so the application must bind its buffer
    // again. It happens on success, including for zero primitives or a lost device; a refused draw
    // keeps the binding.
    if (SUCCEEDED(result)) {
        bind(current.stream.buffer, static_cast<VertexBuffer*>(nullptr));
        current.stream.offset = current.stream.stride = 0;
    }
    return result;
}

// ---- Textures and surfaces ----

HRESULT DeviceCore::checkTextureCreation(UINT width, UINT height, UINT depth, UINT& levels,
                                         DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                         const UINT maxSize[3]) const {
    // maxSize holds the limits for width, height and depth in that order. Flat textures pass a
    // depth of 1 with a limit of 1.
    if (width == 0 || height == 0 || depth == 0 || width > maxSize[0] || height > maxSize[1] ||
        depth > maxSize[2])
        return D3DERR_INVALIDCALL;
    if (!isColorFormat(format) && !isBlockFormat(format))
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = checkPool(pool, usage); FAILED(hr))
        return hr;
    // Render targets live in the default pool, need a colour format rather than a block-compressed
    // one, and cannot be dynamic.
    if (usage & D3DUSAGE_RENDERTARGET) {
        if (pool != D3DPOOL_DEFAULT || !isColorFormat(format) || (usage & D3DUSAGE_DYNAMIC))
            return D3DERR_INVALIDCALL;
    }
    UINT chain = fullChainLevels(width, height, depth);
    // levels is both input and output. With generated mipmaps 0 and 1 are accepted and become 1.
    // Otherwise 0 asks for the full chain, and a number beyond that chain is refused.
    if (usage & D3DUSAGE_AUTOGENMIPMAP) {
        if (levels > 1 || pool == D3DPOOL_SYSTEMMEM)
            return D3DERR_INVALIDCALL;
        levels = 1; // the generated levels are not visible
    } else if (levels == 0) {
        levels = chain;
    } else if (levels > chain) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT DeviceCore::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage,
                                  D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture,
                                  HANDLE* pSharedHandle) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("CreateTexture", Width, Height, Levels, Usage, Format, Pool); FAILED(hr))
        return hr;
    if (!ppTexture || pSharedHandle)
        return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    const UINT maxSize[3] = {deviceCaps.MaxTextureWidth, deviceCaps.MaxTextureHeight, 1};
    // Levels is this function's own copy and is passed by reference, so a 0 from the application
    // has become the real count by the time the texture is created below.
    if (HRESULT hr = checkTextureCreation(Width, Height, 1, Levels, Usage, Format, Pool, maxSize);
        FAILED(hr))
        return hr;
    return create<Texture>(ppTexture, *this, Width, Height, Levels, Usage, Format, Pool);
}

HRESULT DeviceCore::CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels,
                                        DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                        IDirect3DVolumeTexture9** ppVolumeTexture,
                                        HANDLE* pSharedHandle) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr =
            enter("CreateVolumeTexture", Width, Height, Depth, Levels, Usage, Format, Pool);
        FAILED(hr))
        return hr;
    // Volume textures cannot be render targets, so this is refused before the general rules, which
    // would allow it.
    if (!ppVolumeTexture || pSharedHandle || (Usage & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    *ppVolumeTexture = nullptr;
    const UINT extent = deviceCaps.MaxVolumeExtent;
    const UINT maxSize[3] = {extent, extent, extent};
    if (HRESULT hr =
            checkTextureCreation(Width, Height, Depth, Levels, Usage, Format, Pool, maxSize);
        FAILED(hr))
        return hr;
    return create<VolumeTexture>(ppVolumeTexture, *this, Width, Height, Depth, Levels, Usage,
                                 Format, Pool);
}

HRESULT DeviceCore::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                      D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture,
                                      HANDLE* pSharedHandle) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("CreateCubeTexture", EdgeLength, Levels, Usage, Format, Pool);
        FAILED(hr))
        return hr;
    if (!ppCubeTexture || pSharedHandle || (Usage & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    *ppCubeTexture = nullptr;
    // Cube faces are square, so the width limit serves for both directions.
    const UINT maxSize[3] = {deviceCaps.MaxTextureWidth, deviceCaps.MaxTextureWidth, 1};
    if (HRESULT hr =
            checkTextureCreation(EdgeLength, EdgeLength, 1, Levels, Usage, Format, Pool, maxSize);
        FAILED(hr))
        return hr;
    return create<CubeTexture>(ppCubeTexture, *this, EdgeLength, Levels, Usage, Format, Pool);
}

// Last step for standalone surfaces of all kinds. The callers hold the lock and have checked the
// output pointer and set it to null, so it stays null if the size is refused or memory runs out.
HRESULT DeviceCore::createSurface(const D3DSURFACE_DESC& desc, bool lockable,
                                  IDirect3DSurface9** ppSurface) {
    if (desc.Width == 0 || desc.Height == 0 || desc.Width > kMaxSurfaceSize ||
        desc.Height > kMaxSurfaceSize)
        return D3DERR_INVALIDCALL;
    try {
        *ppSurface = Surface::makeStandalone(*this, desc, lockable);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT DeviceCore::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                       D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                       BOOL Lockable, IDirect3DSurface9** ppSurface,
                                       HANDLE* pSharedHandle) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("CreateRenderTarget", Width, Height, Format, MultiSample,
                           MultisampleQuality, Lockable);
        FAILED(hr))
        return hr;
    // A multisampled target cannot be lockable, as its samples have no plain pixel layout to hand
    // to the CPU.
    if (!ppSurface || pSharedHandle || !isColorFormat(Format) ||
        (Lockable && MultiSample != D3DMULTISAMPLE_NONE))
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    if (HRESULT hr = checkMultisample(Format, MultiSample, MultisampleQuality); FAILED(hr))
        return hr;
    D3DSURFACE_DESC desc{Format,
                         D3DRTYPE_SURFACE,
                         D3DUSAGE_RENDERTARGET,
                         D3DPOOL_DEFAULT,
                         MultiSample,
                         MultisampleQuality,
                         Width,
                         Height};
    return createSurface(desc, Lockable != 0, ppSurface);
}

HRESULT DeviceCore::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              D3DMULTISAMPLE_TYPE MultiSample,
                                              DWORD MultisampleQuality, BOOL Discard,
                                              IDirect3DSurface9** ppSurface,
                                              HANDLE* pSharedHandle) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("CreateDepthStencilSurface", Width, Height, Format, MultiSample,
                           MultisampleQuality, Discard);
        FAILED(hr))
        return hr;
    if (!ppSurface || pSharedHandle || Format != D3DFMT_D24S8)
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    if (HRESULT hr = checkMultisample(Format, MultiSample, MultisampleQuality); FAILED(hr))
        return hr;
    D3DSURFACE_DESC desc{Format,
                         D3DRTYPE_SURFACE,
                         D3DUSAGE_DEPTHSTENCIL,
                         D3DPOOL_DEFAULT,
                         MultiSample,
                         MultisampleQuality,
                         Width,
                         Height};
    return createSurface(desc, false, ppSurface);
}

HRESULT DeviceCore::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                D3DPOOL Pool, IDirect3DSurface9** ppSurface,
                                                HANDLE* pSharedHandle) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("CreateOffscreenPlainSurface", Width, Height, Format, Pool); FAILED(hr))
        return hr;
    // No managed pool here: offscreen surfaces are either in the default pool or in system memory,
    // the latter being what GetRenderTargetData needs as its destination.
    if (!ppSurface || pSharedHandle || !isColorFormat(Format) ||
        (Pool != D3DPOOL_DEFAULT && Pool != D3DPOOL_SYSTEMMEM))
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    D3DSURFACE_DESC desc{Format, D3DRTYPE_SURFACE, 0, Pool, D3DMULTISAMPLE_NONE, 0, Width, Height};
    // Offscreen surfaces are made lockable without asking, since that is how an application fills
    // or reads them.
    return createSurface(desc, true, ppSurface);
}

HRESULT DeviceCore::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("GetRenderTarget", RenderTargetIndex); FAILED(hr))
        return hr;
    if (RenderTargetIndex != 0 || !ppRenderTarget)
        return D3DERR_INVALIDCALL;
    *ppRenderTarget = current.renderTarget;
    // The caller gets a reference of its own and must release it. If it keeps the back buffer,
    // implicitSurfacesHeldElsewhere sees the extra reference and a plain device refuses Reset.
    current.renderTarget->AddRef();
    return D3D_OK;
}

HRESULT DeviceCore::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("SetRenderTarget", RenderTargetIndex, pRenderTarget); FAILED(hr))
        return hr;
    // Null is refused along with foreign surfaces, so once initialise has succeeded a render
    // target stays bound. coverTarget, SetViewport and GetRenderTarget rely on that.
    Surface* surface = ours<Surface>(pRenderTarget, this);
    if (RenderTargetIndex != 0 || !surface || !(surface->desc().Usage & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    bind(current.renderTarget, surface);
    // A new target can differ in size, format and sampling, so everything is marked rather than
    // picking out groups.
    changes = kChangeAll;
    coverTarget();
    return D3D_OK;
}

HRESULT DeviceCore::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("GetDepthStencilSurface"); FAILED(hr))
        return hr;
    if (!ppZStencilSurface)
        return D3DERR_INVALIDCALL;
    *ppZStencilSurface = current.depthStencil;
    // Having no depth buffer is a normal state with a result code of its own. The output has
    // already been set to null at this point.
    if (!current.depthStencil)
        return D3DERR_NOTFOUND;
    current.depthStencil->AddRef();
    return D3D_OK;
}

HRESULT DeviceCore::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("SetDepthStencilSurface", pNewZStencil); FAILED(hr))
        return hr;
    Surface* surface = ours<Surface>(pNewZStencil, this);
    // Unlike the render target, the depth buffer may be unbound with null. Clear then refuses the
    // depth and stencil flags.
    if (pNewZStencil && (!surface || !(surface->desc().Usage & D3DUSAGE_DEPTHSTENCIL)))
        return D3DERR_INVALIDCALL;
    bind(current.depthStencil, surface);
    changes = kChangeAll;
    return D3D_OK;
}

HRESULT DeviceCore::StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                                D3DTEXTUREFILTERTYPE Filter) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr =
            enter("StretchRect", pSourceSurface, pSourceRect, pDestSurface, pDestRect, Filter);
        FAILED(hr))
        return hr;
    Surface* source = ours<Surface>(pSourceSurface, this);
    Surface* dest = ours<Surface>(pDestSurface, this);
    // Copying a surface onto itself is refused, even between separate rectangles. The filters up
    // to linear are none, point and linear.
    if (!source || !dest || source == dest || Filter > D3DTEXF_LINEAR)
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& from = source->desc();
    const D3DSURFACE_DESC& to = dest->desc();
    RECT sourceRect, destRect;
    // The destination must be a render target without multisampling, while the source may be
    // multisampled, so this call can also resolve samples. Both rectangles are filled in by
    // resolveRect as part of the test, and null stands for the whole surface.
    if (from.Pool != D3DPOOL_DEFAULT || !isColorFormat(from.Format) ||
        !(to.Usage & D3DUSAGE_RENDERTARGET) || to.MultiSampleType != D3DMULTISAMPLE_NONE ||
        !resolveRect(pSourceRect, from, sourceRect) || !resolveRect(pDestRect, to, destRect))
        return D3DERR_INVALIDCALL;
    if (cooperative == Cooperation::Ok)
        onStretchRect(*source, sourceRect, *dest, destRect, Filter);
    return D3D_OK;
}

HRESULT DeviceCore::GetRenderTargetData(IDirect3DSurface9* pRenderTarget,
                                        IDirect3DSurface9* pDestSurface) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("GetRenderTargetData", pRenderTarget, pDestSurface); FAILED(hr))
        return hr;
    Surface* source = ours<Surface>(pRenderTarget, this);
    Surface* dest = ours<Surface>(pDestSurface, this);
    if (!source || !dest)
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& from = source->desc();
    const D3DSURFACE_DESC& to = dest->desc();
    // A straight copy to system memory: nothing is scaled, converted or resolved, so size and
    // format must match and the source must have a single sample.
    if (!(from.Usage & D3DUSAGE_RENDERTARGET) || from.MultiSampleType != D3DMULTISAMPLE_NONE ||
        to.Pool != D3DPOOL_SYSTEMMEM || from.Width != to.Width || from.Height != to.Height ||
        from.Format != to.Format)
        return D3DERR_INVALIDCALL;
    if (cooperative == Cooperation::Ok)
        onGetRenderTargetData(*source, *dest);
    return D3D_OK;
}

HRESULT DeviceCore::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("SetTexture", Stage, pTexture); FAILED(hr))
        return hr;
    // The stage is tested first to keep the array access in range. Comparing addresses is enough
    // because the slot's reference keeps the bound object alive, so no other object can have the
    // same address. Setting null on an empty stage ends here too.
    if (Stage < kMaxSamplers && pTexture == current.textures[Stage])
        return D3D_OK; // bound already (and checked when it was)
    // The pointer may stand for a flat, volume or cube texture, so it is resolved to the common
    // base class and its device compared here, instead of through ours.
    BaseTexture* texture = textureOf(pTexture);
    if (Stage >= kMaxSamplers || (pTexture && (!texture || &texture->device() != this)))
        return D3DERR_INVALIDCALL;
    // The two arrays must change together: textures holds the reference and textureObjects is the
    // same object seen as BaseTexture, valid just as long as that reference lasts.
    bind(current.textures[Stage], pTexture);
    current.textureObjects[Stage] = texture;
    changes |= kChangeStages;
    return D3D_OK;
}

// ---- Shaders ----

HRESULT DeviceCore::CreateVertexShader(const void* pFunction, UINT FunctionSize,
                                       IDirect3DVertexShader9** ppShader) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("CreateVertexShader", pFunction, FunctionSize); FAILED(hr))
        return hr;
    if (!ppShader || !pFunction || FunctionSize == 0)
        return D3DERR_INVALIDCALL;
    // The code and its size go to the shader object unread; nothing is validated here beyond being
    // present.
    return create<VertexShader>(ppShader, *this, pFunction, FunctionSize);
}

HRESULT DeviceCore::SetVertexShader(IDirect3DVertexShader9* pShader) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("SetVertexShader", pShader); FAILED(hr))
        return hr;
    VertexShader* shader = ours<VertexShader>(pShader, this);
    if (pShader && !shader)
        return D3DERR_INVALIDCALL;
    bind(current.vertexShader, shader);
    // Switching between a shader and the fixed pipeline, or between two shaders, changes which
    // states matter, so all groups are marked.
    changes = kChangeAll;
    return D3D_OK;
}

HRESULT DeviceCore::CreatePixelShader(const void* pFunction, UINT FunctionSize,
                                      IDirect3DPixelShader9** ppShader) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("CreatePixelShader", pFunction, FunctionSize); FAILED(hr))
        return hr;
    if (!ppShader || !pFunction || FunctionSize == 0)
        return D3DERR_INVALIDCALL;
    return create<PixelShader>(ppShader, *this, pFunction, FunctionSize);
}

HRESULT DeviceCore::SetPixelShader(IDirect3DPixelShader9* pShader) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter("SetPixelShader", pShader); FAILED(hr))
        return hr;
    PixelShader* shader = ours<PixelShader>(pShader, this);
    // Null is accepted and takes the pixel shader away; a shader that belongs to another device is
    // refused.
    if (pShader && !shader)
        return D3DERR_INVALIDCALL;
    bind(current.pixelShader, shader);
    changes = kChangeAll;
    return D3D_OK;
}

// Copies count registers of four values into a register file.
template <class T, std::size_t N>
HRESULT DeviceCore::setRegisters(const char* call, T (&registers)[N][4], UINT start, const T* data,
                                 UINT count) {
    DeviceLock guard(deviceMutex);
    if (HRESULT hr = enter(call, start, data, count); FAILED(hr))
        return hr;
    // N is deduced from the array, so each register file brings its own limit. With N = 256, start
    // 250 and count 6 fit, while count 7 fails. The sum is made in 64 bits so that a huge start
    // cannot wrap round to a small one.
    if (!data || std::uint64_t(start) + count > N)
        return D3DERR_INVALIDCALL;
    // A register is four values, so 6 float registers copy 6 * 4 * 4 = 96 bytes. No change flag is
    // raised: code that goes by the flags does not learn of new constants.
    std::memcpy(registers[start], data, sizeof(T) * 4 * count);
    return D3D_OK;
}

HRESULT DeviceCore::SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData,
                                             UINT Vector4fCount) {
    // No lock is taken here: just a reference to the array is formed, and setRegisters locks
    // before touching its contents. The name is passed along so that enter receives the public
    // call's name.
    return setRegisters("SetVertexShaderConstantF", current.vertexConstantsF, StartRegister,
                        pConstantData, Vector4fCount);
}

HRESULT DeviceCore::SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData,
                                            UINT Vector4fCount) {
    return setRegisters("SetPixelShaderConstantF", current.pixelConstantsF, StartRegister,
                        pConstantData, Vector4fCount);
}

HRESULT DeviceCore::SetVertexShaderConstantI(UINT StartRegister, const int* pConstantData,
                                             UINT Vector4iCount) {
    return setRegisters("SetVertexShaderConstantI", current.vertexConstantsI, StartRegister,
                        pConstantData, Vector4iCount);
}

HRESULT DeviceCore::SetPixelShaderConstantI(UINT StartRegister, const int* pConstantData,
                                            UINT Vector4iCount) {
    return setRegisters("SetPixelShaderConstantI", current.pixelConstantsI, StartRegister,
                        pConstantData, Vector4iCount);
}

// ---- Back-end hooks: the core keeps state only ----

void DeviceCore::onClear(const std::vector<RECT>&, DWORD, D3DCOLOR, float, DWORD) {}
// Called with the lock held, after checkDraw has passed and only while the device is Ok, so an
// override need not repeat those checks.
void DeviceCore::onDraw(const DrawCall&) {}
void DeviceCore::onPresent() {}
// The one hook in Present that runs without the device lock; an override that reads device state
// has to lock for itself.
void DeviceCore::onPresentDone() {}
void DeviceCore::onReset() {}
// Both rectangles arrive resolved, non-empty and inside their surfaces, so an override need not
// handle null or clip them.
void DeviceCore::onStretchRect(Surface&, const RECT&, Surface&, const RECT&, D3DTEXTUREFILTERTYPE) {
}
void DeviceCore::onGetRenderTargetData(Surface&, Surface&) {}
void DeviceCore::onGenerateMipSubLevels(BaseTexture&) {}
void DeviceCore::onReadSurface(Surface&) {}

} // namespace d3d9
