// The device both back ends share: Direct3D 9's states with their defaults, the bound objects,
// resource creation with Direct3D 9's rules and limits, scenes, the lost / not-reset / ok cycle
// and Reset. What a back end does with pixels (clearing, drawing, presenting, copying between
// surfaces) comes through the hooks at the end of the class; the core itself draws nothing.
//
// Every call takes the device's one (recursive) mutex, so resources may be created and filled
// on another thread, as the multithreaded Direct3D 9 device allows.
#pragma once

#include "d3d9/resources.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace d3d9 {

class Direct3D;

// The device's mutex: recursive, as a call may make others, and nearly free for the thread
// that already holds it (one comparison), so a run of calls under a DeviceHold pays for one
// lock.
class DeviceMutex {
public:
    void lock() {
        const std::thread::id me = std::this_thread::get_id();
        if (owner.load(std::memory_order_relaxed) == me) {
            ++depth;
            return;
        }
        inner.lock();
        owner.store(me, std::memory_order_relaxed);
        depth = 1;
    }
    void unlock() {
        if (--depth != 0)
            return;
        owner.store(std::thread::id(), std::memory_order_relaxed);
        inner.unlock();
    }

private:
    std::mutex inner;
    std::atomic<std::thread::id> owner{};
    unsigned depth = 0; // only its owner reads or writes it
};
using DeviceLock = std::lock_guard<DeviceMutex>;

struct StreamSource {
    VertexBuffer* buffer = nullptr;
    UINT offset = 0;
    UINT stride = 0;
};

// Everything a draw depends on. Bound objects are held by the device (one reference each).
struct DeviceState {
    DWORD renderStates[kRenderStateCount];
    DWORD textureStageStates[kMaxTextureStages][kTextureStageStateCount];
    DWORD samplerStates[kMaxSamplers][kSamplerStateCount];
    D3DMATRIX world, view, projection;
    D3DMATERIAL9 material;
    D3DVIEWPORT9 viewport;
    RECT scissorRect;
    DWORD fvf;                      // 0 while a declaration is set
    VertexDeclaration* declaration; // null while an FVF is set
    StreamSource stream;            // stream 0, the only one
    IndexBuffer* indices;
    IDirect3DBaseTexture9* textures[kMaxSamplers];
    BaseTexture* textureObjects[kMaxSamplers]; // the layer's objects behind textures
    Surface* renderTarget;
    Surface* depthStencil;
    VertexShader* vertexShader;
    PixelShader* pixelShader;
    float vertexConstantsF[kDeviceCaps.MaxVertexShaderConst][4];
    float pixelConstantsF[kMaxPixelShaderConstantsF][4];
    int vertexConstantsI[kMaxShaderConstantsI][4];
    int pixelConstantsI[kMaxShaderConstantsI][4];
};

// One draw as the core resolved it against the bound state.
struct DrawCall {
    D3DPRIMITIVETYPE type;
    UINT primitiveCount;
    bool indexed;
    UINT startVertex;     // DrawPrimitive
    INT baseVertex;       // DrawIndexedPrimitive
    UINT minIndex;        // DrawIndexedPrimitive
    UINT numVertices;     // DrawIndexedPrimitive
    UINT startIndex;      // DrawIndexedPrimitive
    const void* vertices; // DrawPrimitiveUP: the caller's memory, else null
    UINT stride;          // of the vertices drawn
};

class DeviceCore : public Counted<IDirect3DDevice9Ex> {
public:
    struct Creation {
        Direct3D* direct3D;
        UINT adapter;
        D3DDEVTYPE deviceType;
        HWND focusWindow;
        DWORD behaviorFlags;
        D3DPRESENT_PARAMETERS parameters;
        bool extended; // made by CreateDeviceEx
    };

    explicit DeviceCore(const Creation& creation);
    ~DeviceCore() override;
    // Makes the back buffer and depth surface and applies the default states; fails (and the
    // device is released) when the present parameters cannot be honoured.
    HRESULT initialise();

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const RGNDATA* pDirtyRegion) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                  DWORD Stencil) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                 DWORD* pValue) override;
    HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
    HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) override;
    HRESULT SetViewport(const D3DVIEWPORT9* pViewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* pViewport) override;
    HRESULT SetScissorRect(const RECT* pRect) override;
    HRESULT SetFVF(DWORD FVF) override;
    HRESULT GetFVF(DWORD* pFVF) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                    IDirect3DVertexDeclaration9** ppDecl) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override;
    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer9** ppVertexBuffer,
                               HANDLE* pSharedHandle) override;
    HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DIndexBuffer9** ppIndexBuffer,
                              HANDLE* pSharedHandle) override;
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                            UINT OffsetInBytes, UINT Stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                          UINT PrimitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex,
                                 UINT MinVertexIndex, UINT NumVertices, UINT startIndex,
                                 UINT primCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                            const void* pVertexStreamZeroData,
                            UINT VertexStreamZeroStride) override;
    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                          D3DPOOL Pool, IDirect3DTexture9** ppTexture,
                          HANDLE* pSharedHandle) override;
    HRESULT CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                D3DFORMAT Format, D3DPOOL Pool,
                                IDirect3DVolumeTexture9** ppVolumeTexture,
                                HANDLE* pSharedHandle) override;
    HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format,
                              D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture,
                              HANDLE* pSharedHandle) override;
    HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                               D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                               BOOL Lockable, IDirect3DSurface9** ppSurface,
                               HANDLE* pSharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                      D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                      BOOL Discard, IDirect3DSurface9** ppSurface,
                                      HANDLE* pSharedHandle) override;
    HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                        IDirect3DSurface9** ppSurface,
                                        HANDLE* pSharedHandle) override;
    HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
    HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
    HRESULT StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                        IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                        D3DTEXTUREFILTERTYPE Filter) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget,
                                IDirect3DSurface9* pDestSurface) override;
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
    HRESULT CreateVertexShader(const void* pFunction, UINT FunctionSize,
                               IDirect3DVertexShader9** ppShader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) override;
    HRESULT CreatePixelShader(const void* pFunction, UINT FunctionSize,
                              IDirect3DPixelShader9** ppShader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) override;
    HRESULT SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData,
                                     UINT Vector4fCount) override;
    HRESULT SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData,
                                    UINT Vector4fCount) override;
    HRESULT SetVertexShaderConstantI(UINT StartRegister, const int* pConstantData,
                                     UINT Vector4iCount) override;
    HRESULT SetPixelShaderConstantI(UINT StartRegister, const int* pConstantData,
                                    UINT Vector4iCount) override;

    // ---- For back ends and tests ----
    const DeviceState& state() const { return current; }
    bool isExtended() const { return creation.extended; }
    DWORD behaviorFlags() const { return creation.behaviorFlags; }
    UINT adapter() const { return creation.adapter; }
    D3DDEVTYPE deviceType() const { return creation.deviceType; }
    HWND focusWindow() const { return creation.focusWindow; }
    const D3DPRESENT_PARAMETERS& presentParameters() const { return creation.parameters; }
    const D3DCAPS9& caps() const { return deviceCaps; }
    bool inScene() const { return sceneBegun; }
    Surface* backBuffer() const { return implicitBackBuffer; }
    Surface* autoDepthStencil() const { return implicitDepthStencil; }
    int defaultPoolResources() const { return defaultPoolCount.load(); }
    CallSink* sink() const { return callSink; }
    DeviceMutex& mutex() const { return deviceMutex; }

    // Bookkeeping of resources and implicit surfaces (resources.cpp).
    void countDefaultPoolResource(int delta) { defaultPoolCount += delta; }
    void registerImplicitSurface(Surface* surface);
    void forgetImplicitSurface(Surface* surface);
    void generateMipSubLevels(BaseTexture& texture) { onGenerateMipSubLevels(texture); }
    // A lockable render target about to be locked: its memory image takes what was drawn.
    void readSurface(Surface& surface) { onReadSurface(surface); }

protected:
    enum class Cooperation { Ok, Lost, NotReset };
    // The device is lost: TestCooperativeLevel answers D3DERR_DEVICELOST lostPolls times, then
    // D3DERR_DEVICENOTRESET until a Reset succeeds; Present answers D3DERR_DEVICELOST.
    void loseDevice(int lostPolls);
    Cooperation cooperation() const { return cooperative; }

    // The groups of states a draw applies that changed since the back end last took them.
    enum StateChange : std::uint32_t {
        kChangeRaster = 1,     // depth, blending, alpha test, culling, scissor, shading, bias
        kChangeTransforms = 2, // matrices and viewport
        kChangeLighting = 4,   // lighting states, material, whether vertices bring a colour
        kChangeFog = 8,
        kChangeStages = 16, // texture stages, samplers, textures, the texture factor
        kChangeAll = 31,
    };
    std::uint32_t takeChanges() {
        const std::uint32_t taken = changes;
        changes = 0;
        return taken;
    }

    // ---- Back-end hooks, called with the mutex held after the core checked the call ----
    // rects: the parts of the render target to clear (already within viewport and scissor).
    virtual void onClear(const std::vector<RECT>& rects, DWORD flags, D3DCOLOR color, float z,
                         DWORD stencil);
    virtual void onDraw(const DrawCall& draw);
    virtual void onPresent();
    // After a successful onPresent, without the mutex: the wait for the window's swap, which
    // other threads' creation calls need not share.
    virtual void onPresentDone();
    // After Reset made the new back buffer and depth surface and restored the defaults.
    virtual void onReset();
    virtual void onStretchRect(Surface& source, const RECT& sourceRect, Surface& dest,
                               const RECT& destRect, D3DTEXTUREFILTERTYPE filter);
    virtual void onGetRenderTargetData(Surface& renderTarget, Surface& dest);
    virtual void onGenerateMipSubLevels(BaseTexture& texture);
    virtual void onReadSurface(Surface& surface);

private:
    template <class... A> HRESULT enter(const char* call, const A&... values) {
        return enterCall(callSink, call, values...);
    }
    template <class T, class I, class... A> HRESULT create(I** out, A&&... arguments);
    template <class T, std::size_t N>
    HRESULT setRegisters(const char* call, T (&registers)[N][4], UINT start, const T* data,
                         UINT count);
    HRESULT checkPresentParameters(D3DPRESENT_PARAMETERS& parameters) const;
    HRESULT checkMultisample(D3DFORMAT format, D3DMULTISAMPLE_TYPE type, DWORD quality) const;
    HRESULT checkPool(D3DPOOL pool, DWORD usage) const;
    HRESULT checkTextureCreation(UINT width, UINT height, UINT depth, UINT& levels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool, const UINT maxSize[3]) const;
    HRESULT checkDraw(const DrawCall& draw, std::uint64_t count) const;
    HRESULT createSurface(const D3DSURFACE_DESC& desc, bool lockable,
                          IDirect3DSurface9** ppSurface);
    HRESULT makeImplicitSurfaces(const D3DPRESENT_PARAMETERS& parameters, Surface*& color,
                                 Surface*& depth);
    void dropImplicitSurfaces();
    void applyDefaultState();
    void releaseBindings();
    void coverTarget(); // viewport and scissor rectangle over the whole render target
    bool implicitSurfacesHeldElsewhere() const;
    D3DMATRIX* transform(D3DTRANSFORMSTATETYPE state);

    Creation creation;
    D3DCAPS9 deviceCaps;
    CallSink* callSink;
    mutable DeviceMutex deviceMutex;
    DeviceState current{};
    Surface* implicitBackBuffer = nullptr;
    Surface* implicitDepthStencil = nullptr;
    std::vector<Surface*> implicitSurfaces; // alive, for detaching at destruction
    std::vector<RECT> clearRects;           // Clear's parts of the target, reused
    std::uint32_t changes = kChangeAll;     // StateChange bits, see takeChanges
    std::atomic<int> defaultPoolCount{0};
    bool sceneBegun = false;
    Cooperation cooperative = Cooperation::Ok;
    int lostPollsLeft = 0;
};

} // namespace d3d9
