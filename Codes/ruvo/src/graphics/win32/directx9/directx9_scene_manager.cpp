// The Direct3D 9 renderer's device: the Direct3D object, the capability log and the device's
// creation, the window restyle, lost-device recovery, reset and release, the buffer factories,
// the splash painting and the emitter counts.
#include "graphics/win32/directx9/directx9_scene_manager.h"

#include "core/device_manager.h"
#include "core/feature_table.h"
#include "core/file_utils.h"
#include "core/logger.h"
#include "d3d9/dxerr.h"
#include "graphics/particle_manager.h"
#include "graphics/win32/directx9/directx9_primitives.h"
#include "graphics/win32/directx9/directx9_texture.h"
#include "graphics/win32/directx9/directx9_vertex_format.h"
#include "resource/resource_manager.h"
#include "system/system.h"
#include "window/window.h"

#include <algorithm>
#include <cstring>

namespace ruvo {

using namespace d3d9;

namespace {

// Direct3D's version tokens carry the shader kind in the high word, so version 0.0 is not a plain
// zero and needs these values to compare with.
constexpr DWORD kNoVertexShaders = 0xFFFE0000;
constexpr DWORD kNoPixelShaders = 0xFFFF0000;
// Without D3DCREATE_FPU_PRESERVE Direct3D may switch the calling thread's floating-point unit to
// single precision, which would degrade double arithmetic elsewhere in the program.
constexpr DWORD kHardwareFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE;
constexpr DWORD kSoftwareFlags = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE;
constexpr win::WPARAM kIconBig = 1;
constexpr int kWindowIcon = 1002;

const char* yesNo(bool value) {
    return value ? "true" : "false";
}

// Takes the pointer by reference and nulls it, so releasing the same member twice does no harm.
template <class T> void releaseAndForget(T*& object) {
    if (object)
        object->Release();
    object = nullptr;
}

win::HWND windowOf(DeviceManager* owner) {
    return owner ? owner->getWindow() : nullptr;
}

} // namespace

DirectX9SceneManager::DirectX9SceneManager(DeviceManager* owner) : Renderer(owner) {}

DirectX9SceneManager::~DirectX9SceneManager() {
    // The handler captures this renderer, so it is removed before anything it would paint with is
    // released.
    if (win::HWND window = windowOf(owner))
        win::setPaintHandler(window, nullptr);
    // The game never destroys its renderer; a test's renderer gives its objects back.
    releaseTargetSurfaces();
    // Surfaces made on the device are given back before releaseDevice() lets go of the device
    // itself.
    releaseAndForget(resolvedTarget);
    releaseAndForget(copySurface);
    releaseDevice();
}

// --- The Direct3D object and the device -------------------------------------------------------

bool DirectX9SceneManager::createDirect3D() {
    Logger& log = Logger::getInstance();
    win::OSVERSIONINFOA version;
    bool tryExtended = false;
    // Only an NT system of major version 5 or later gets its version logged, and only from version
    // 6 is the extended interface tried. Version 5 goes straight to the plain one.
    if (win::GetVersionExA(&version) && version.dwPlatformId == win::VER_PLATFORM_WIN32_NT &&
        version.dwMajorVersion > 4) {
        log.warning("Major version OS:%i - %s", static_cast<int>(version.dwMajorVersion),
                    version.szCSDVersion);
        tryExtended = version.dwMajorVersion >= 6;
    } else {
        log.warning("GetVersionEx - FAILED");
    }

    Library* library = loadLibrary("d3d9.dll");
    // A library that failed to load makes each lookup null, so both creation attempts are passed
    // over and the function returns false.
    auto lookUp = [library](const char* name) {
        return library ? getProcAddress(library, name) : nullptr;
    };
    // The function is looked up at run time because systems before version 6 lack it, and linking
    // to it directly would stop the program from starting there.
    if (tryExtended) {
        log.warning("Init %s...", "Direct3DCreate9Ex");
        if (auto create =
                reinterpret_cast<Direct3DCreate9ExFunction>(lookUp("Direct3DCreate9Ex"))) {
            IDirect3D9Ex* made = nullptr;
            if (create(D3D_SDK_VERSION, &made) == D3D_OK && made) {
                // Both pointers name one object with one reference. It is released through
                // direct3D, and direct3DEx is merely cleared.
                direct3DEx = made;
                direct3D = made;
                extended = true;
            }
        }
    }
    // Reached with no object when the extended interface was not tried, was not found or failed.
    if (!direct3D) {
        log.warning("Init %s...", "Direct3DCreate9");
        if (auto create = reinterpret_cast<Direct3DCreate9Function>(lookUp("Direct3DCreate9")))
            direct3D = create(D3D_SDK_VERSION);
    }
    return direct3D != nullptr;
}

void DirectX9SceneManager::logCapabilities(const D3DCAPS9& caps) {
    Logger& log = Logger::getInstance();
    // The low word holds the version, major in its high byte and minor in its low one: 0xFFFF0300
    // is logged as 3.0.
    log.warning("PixelShaderVersion = %i.%i", int((caps.PixelShaderVersion >> 8) & 0xFF),
                int(caps.PixelShaderVersion & 0xFF));
    log.warning("VertexShaderVersion = %i.%i", int((caps.VertexShaderVersion >> 8) & 0xFF),
                int(caps.VertexShaderVersion & 0xFF));
    log.warning("MaxTextureWidth = %i", int(caps.MaxTextureWidth));
    log.warning("TextureCaps NONPOW2:%s",
                yesNo(caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL));
    log.warning("TextureCaps POW2:%s", yesNo(caps.TextureCaps & D3DPTEXTURECAPS_POW2));
    log.warning("TextureCaps MIPMAP:%s", yesNo(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP));
}

void DirectX9SceneManager::chooseMultisampling() {
    win::SYSTEM_INFO system;
    win::GetSystemInfo(&system);
    Logger::getInstance().warning("Processors = %d\n", int(system.dwNumberOfProcessors));
    // The processor count stands in for the machine's speed: one processor asks for no
    // multisampling, two for 2 samples and more for 4.
    multiSampleType = system.dwNumberOfProcessors == 1   ? D3DMULTISAMPLE_NONE
                      : system.dwNumberOfProcessors == 2 ? D3DMULTISAMPLE_2_SAMPLES
                                                         : D3DMULTISAMPLE_4_SAMPLES;
    multiSampleQuality = 0;
    // Set to none before the checks, so that each early exit leaves parameters a device can be
    // created with.
    presentParameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    presentParameters.MultiSampleQuality = 0;
    // The back buffer format and the windowed flag are read here, so they must be filled in before
    // this method is called.
    if (FAILED(direct3D->CheckDeviceMultiSampleType(
            D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, presentParameters.BackBufferFormat,
            presentParameters.Windowed, multiSampleType, &multiSampleQuality)))
        return;
    // The depth surface must take the same type, or neither is multisampled.
    if (SUCCEEDED(direct3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
                                                       D3DFMT_D24S8, presentParameters.Windowed,
                                                       multiSampleType, nullptr))) {
        presentParameters.MultiSampleType = multiSampleType;
        // The check returned the number of quality levels, while the parameter is an index
        // starting at 0: 4 levels allow 0 to 3. The test for 0 keeps the unsigned value from
        // wrapping.
        presentParameters.MultiSampleQuality = multiSampleQuality > 0 ? multiSampleQuality - 1 : 0;
    }
}

// Tries the extended interface first and the plain one when that gave no device. Success is judged
// by whether a device exists, and a failure returns the code of the last attempt.
HRESULT DirectX9SceneManager::createDevice(UINT adapter, D3DDEVTYPE type, DWORD flags) {
    HWND window = windowOf(owner);
    // The flag makes Direct3D guard its calls with a lock, which is needed when resources are made
    // on a thread other than the drawing one.
    flags |= D3DCREATE_MULTITHREADED;
    HRESULT hr = D3DERR_INVALIDCALL;
    if (direct3DEx) {
        hr = direct3DEx->CreateDeviceEx(adapter, type, window, flags, &presentParameters, nullptr,
                                        &deviceEx);
        // As with the Direct3D object, device and deviceEx share one reference, held through
        // device.
        if (deviceEx)
            device = deviceEx;
    }
    if (!device)
        hr = direct3D->CreateDevice(adapter, type, window, flags, &presentParameters, &device);
    return device ? D3D_OK : hr;
}

// Needs createDirect3D() to have succeeded. The order matters: capabilities decide the flags, the
// present parameters must be complete before the device is created, and the surfaces need the
// device. A failure returns false at once and leaves what was already made to releaseDevice().
bool DirectX9SceneManager::onApplicationInit() {
    Logger& log = Logger::getInstance();
    if (!direct3D)
        return false;
    FeatureTable::getInstance().Load();

    // Zeroed first, so that a failed query reads as a device without features instead of random
    // bits.
    D3DCAPS9 caps{};
    direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    logCapabilities(caps);
    // One missing shader kind is enough here, whereas the choice of software vertex processing
    // further down needs both to be missing.
    const bool noShaders =
        caps.VertexShaderVersion == kNoVertexShaders || caps.PixelShaderVersion == kNoPixelShaders;
    padPow2 = true;
    // The driver must be able to generate mipmaps. A device with shaders must also report both
    // texture flags, which together mean that sizes other than powers of two are allowed under
    // conditions. One with unrestricted support lacks the POW2 flag and so gets false.
    autoMipmaps = (caps.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP) &&
                  (noShaders || ((caps.TextureCaps & D3DPTEXTURECAPS_POW2) &&
                                 (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL)));
    maxActiveLights = caps.MaxActiveLights;
    if (!(caps.RasterCaps & D3DPRASTERCAPS_DEPTHBIAS) ||
        !(caps.RasterCaps & D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS))
        log.warning("DirectX9SceneManager::onApplicationInit() DEPTHBIAS and SLOPESCALEDEPTHBIAS "
                    "not supported by device\n");

    presentParameters = D3DPRESENT_PARAMETERS{};
    presentParameters.BackBufferWidth = owner ? UINT(owner->getWidth()) : 0;
    presentParameters.BackBufferHeight = owner ? UINT(owner->getHeight()) : 0;
    presentParameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    presentParameters.BackBufferCount = 1;
    // Direct3D allows multisampling only with this swap effect. In return the back buffer's
    // contents are undefined after a present, so a frame can't build on the previous one.
    presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParameters.hDeviceWindow = windowOf(owner);
    presentParameters.Windowed = !(owner && owner->isFullscreen());
    presentParameters.EnableAutoDepthStencil = 1;
    // chooseMultisampling() checks this same depth format by name, so a change here must be made
    // there too.
    presentParameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Depth and stencil values are not kept across a present, so a frame has to clear them before
    // relying on them.
    presentParameters.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    presentParameters.FullScreen_RefreshRateInHz = 0;
    presentParameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    chooseMultisampling();

    // A performance-analysis adapter takes over, with the reference device type.
    UINT adapter = D3DADAPTER_DEFAULT;
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    D3DADAPTER_IDENTIFIER9 identifier{};
    // The first match wins; without one the default adapter and the hardware type stay.
    for (UINT i = 0, count = direct3D->GetAdapterCount(); i < count; ++i) {
        D3DADAPTER_IDENTIFIER9 candidate{};
        if (SUCCEEDED(direct3D->GetAdapterIdentifier(i, 0, &candidate)) &&
            std::strstr(candidate.Description, "PerfHUD")) {
            adapter = i;
            type = D3DDEVTYPE_REF;
            break;
        }
    }
    direct3D->GetAdapterIdentifier(adapter, 0, &identifier);
    // Forces an end on the text, which is used as a C string in the log and for adapterName.
    identifier.Description[sizeof identifier.Description - 1] = '\0';
    log.warning("Adapter = %s\n", identifier.Description);
    adapterName = identifier.Description;

    DWORD flags =
        caps.VertexShaderVersion == kNoVertexShaders && caps.PixelShaderVersion == kNoPixelShaders
            ? kSoftwareFlags
            : kHardwareFlags;
    log.warning("DeviceManager::InitDirectX() selectedAdapter:%i  processing:%i \n", int(adapter),
                int(flags));
    log.warning("DeviceManager::InitDirectX() d3dpp.BackBufferCount:%i\n",
                int(presentParameters.BackBufferCount));
    log.warning("DeviceManager::InitDirectX() d3dpp.BackBufferFormat:%i\n",
                int(presentParameters.BackBufferFormat));
    log.warning("DeviceManager::InitDirectX() d3dpp.BackBufferWidth:%i\n",
                int(presentParameters.BackBufferWidth));
    log.warning("DeviceManager::InitDirectX() d3dpp.BackBufferHeight:%i\n",
                int(presentParameters.BackBufferHeight));
    log.warning("DeviceManager::InitDirectX() d3dpp.MultiSampleType:%i\n",
                int(presentParameters.MultiSampleType));
    log.warning("DeviceManager::InitDirectX() d3dpp.MultiSampleQuality:%i\n",
                int(presentParameters.MultiSampleQuality));
    log.warning("DeviceManager::InitDirectX() d3dpp.Windowed:%s\n",
                yesNo(presentParameters.Windowed));

    HRESULT hr = createDevice(adapter, type, flags);
    // Creation with hardware vertex processing can fail although shaders are reported, so it is
    // repeated once in software. When software was the first choice a repeat would change nothing.
    if (FAILED(hr) && flags == kHardwareFlags)
        hr = createDevice(adapter, type, kSoftwareFlags);
    if (FAILED(hr)) {
        log.error("DeviceManager::InitDirectX()::DirectX device creation failed. Error (%s): %s\n",
                  DXGetErrorString(hr), DXGetErrorDescription(hr));
        return false;
    }

    // Both kinds must reach 2.0: vertex shaders 3.0 with pixel shaders 1.4 give no support. The
    // feature table is asked only after that, so it can switch shaders off but not on, and a file
    // named noshaders overrules both.
    shaderSupport = caps.VertexShaderVersion >= D3DVS_VERSION(2, 0) &&
                    caps.PixelShaderVersion >= D3DPS_VERSION(2, 0);
    if (shaderSupport)
        shaderSupport = FeatureTable::getInstance().isEnabled("SHADER");
    if (fileExists("noshaders"))
        shaderSupport = false;
    log.warning("DeviceManager::onApplicationInit() Shader support: %d\n", shaderSupport ? 1 : 0);

    restyleWindow(int(presentParameters.BackBufferWidth), int(presentParameters.BackBufferHeight));

    // Must come before createCopySurface(), which takes its size and format from this target.
    if (!createResolvedTarget()) {
        log.error("DirectX9SceneManager::onApplicationInit() Create resolved RenderTarget "
                  "failed\n");
        return false;
    }
    if (!createCopySurface()) {
        log.error("DirectX9SceneManager::onApplicationInit() CreateOffscreenPlainSurface "
                  "failed\n");
        return false;
    }

    // Nothing can paint the window beside the device: the splash comes here to be drawn.
    if (win::HWND window = windowOf(owner))
        win::setPaintHandler(
            window, [this](const std::uint32_t* pixels, int pitch, int width, int height, int x,
                           int y) { paintPixels(pixels, pitch, width, height, x, y); });

    // A new device starts with Direct3D's own defaults, so the renderer's states are applied
    // before the first present. resetDevice() does the same, because a reset loses them.
    applyDefaultStates();
    particles = true;
    clearColor = 0xFF000000;
    present();
    return true;
}

// Makes a target with the back buffer's size and format but no multisampling, so that a
// multisampled picture can be resolved into it. Any earlier target is released first.
bool DirectX9SceneManager::createResolvedTarget() {
    releaseAndForget(resolvedTarget);
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(device->GetRenderTarget(0, &backBuffer)))
        return false;
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    // GetRenderTarget added a reference. Keeping it would hold the back buffer and make a later
    // Reset fail.
    backBuffer->Release();
    return SUCCEEDED(device->CreateRenderTarget(
        desc.Width, desc.Height, desc.Format, D3DMULTISAMPLE_NONE, 0, 0, &resolvedTarget, nullptr));
}

// Makes a system-memory surface for reading pictures back. Direct3D copies a render target only
// into a surface of equal size and format, hence the description taken from resolvedTarget.
bool DirectX9SceneManager::createCopySurface() {
    releaseAndForget(copySurface);
    if (!resolvedTarget)
        return false;
    D3DSURFACE_DESC desc{};
    resolvedTarget->GetDesc(&desc);
    return SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                         D3DPOOL_SYSTEMMEM, &copySurface, nullptr));
}

// Can be called with no device or more than once, since each pointer is tested or cleared. The
// shared meshes and the pool's buffers go before the device they were made on.
void DirectX9SceneManager::releaseDevice() {
    // What was made on the device goes with it; bound buffers would keep the device alive.
    if (device) {
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
    }
    releasePoolBuffers();
    releaseAndForget(splashTexture);
    DirectXCylinder::releaseShared();
    DirectXSphere::releaseShared();
    releaseAndForget(device);
    // Only cleared, as the reference it shared was released through device just above.
    deviceEx = nullptr;
    releaseAndForget(direct3D);
    direct3DEx = nullptr;
}

// --- The window -------------------------------------------------------------------------------

void DirectX9SceneManager::restyleWindow(int width, int height) {
    using namespace win;
    win::HWND window = windowOf(owner);
    const bool fullscreen = owner && owner->isFullscreen();
    // The width and height are meant for the client area; the final size, with the frame added, is
    // set at the end once the styles are known.
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, width, height, SWP_SHOWWINDOW);
    int left = 0;
    int top = 0;
    if (fullscreen) {
        // In fullscreen a popup has no caption or border, so the picture covers the whole window
        // from the corner 0, 0.
        SetWindowLongPtrA(window, GWL_EXSTYLE, WS_EX_APPWINDOW);
        SetWindowLongPtrA(window, GWL_STYLE, LONG_PTR(WS_POPUP | WS_VISIBLE));
    } else {
        SetWindowLongPtrA(window, GWL_EXSTYLE, 0);
        SetWindowLongPtrA(window, GWL_STYLE, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
        SendMessageA(window, WM_SETICON, kIconBig,
                     reinterpret_cast<LPARAM>(LoadIconA(GetModuleHandleA(nullptr), kWindowIcon)));
        win::RECT desktop;
        GetWindowRect(GetDesktopWindow(), &desktop);
        // Centres the client area: a width of 1280 on a desktop of 1920 gives left 320. A height
        // of 1200 on 1080 gives top -60, which becomes 32.
        left = desktop.right / 2 - width / 2;
        top = desktop.bottom / 2 - height / 2;
        if (top < 0)
            top = 32; // keep the caption on the screen
    }
    // Grows the rectangle by the caption and borders so that the client area keeps the requested
    // size. It reads the styles back from the window, so it must follow the calls that set them.
    win::RECT outer{left, top, left + width, top + height};
    AdjustWindowRectEx(&outer, DWORD(GetWindowLongPtrA(window, GWL_STYLE)), false,
                       DWORD(GetWindowLongPtrA(window, GWL_EXSTYLE)));
    SetWindowPos(window, HWND_NOTOPMOST, outer.left, outer.top, outer.right - outer.left,
                 outer.bottom - outer.top, SWP_SHOWWINDOW);
    // Empties the window's update region, so UpdateWindow sends a paint message only if something
    // has invalidated the window again.
    ValidateRect(window, nullptr);
    UpdateWindow(window);
}

void DirectX9SceneManager::pumpMessages() {
    win::MSG message;
    // PeekMessage doesn't wait, so this handles what is queued and returns as soon as the queue is
    // empty.
    while (win::PeekMessageA(&message, nullptr, 0, 0, win::PM_REMOVE)) {
        win::TranslateMessage(&message);
        win::DispatchMessageA(&message);
    }
}

// --- Lost device and reset --------------------------------------------------------------------

void DirectX9SceneManager::recoverLostDevice(HRESULT presentResult) {
    // Any result other than a lost device returns at once. For a lost one the call blocks until
    // the device can be used again.
    if (presentResult != D3DERR_DEVICELOST)
        return;
    // The loop below holds up the game's own message handling, so messages are pumped here to keep
    // the window responding, also to the switch back that ends the loss.
    pumpMessages();
    for (;;) {
        win::Sleep(500);
        // D3DERR_DEVICELOST means a reset isn't possible yet, and D3DERR_DEVICENOTRESET that it
        // now is. A driver error is logged and the waiting goes on.
        HRESULT state = device->TestCooperativeLevel();
        if (state == D3DERR_DRIVERINTERNALERROR) {
            Logger::getInstance().error("Driver error while device reset\n");
        } else if (state == D3DERR_DEVICELOST) {
            pumpMessages();
        } else if (state == D3DERR_DEVICENOTRESET) {
            resetDevice();
            // The device itself is asked instead of using resetDevice()'s result, which is also a
            // failure when just the resolved target couldn't be made. If the device is still not
            // ready, the next round tries again after half a second.
            if (device->TestCooperativeLevel() == D3D_OK)
                break;
        } else if (state == D3D_OK) {
            break; // the device came back by itself: waiting on would never end
        }
    }
    if (!inScene) {
        device->BeginScene();
        inScene = true; // the next frame goes on in this scene
    }
    win::Sleep(2000);
}

// Direct3D refuses a Reset while resources of the default pool exist. So the targets, splash and
// font textures are released first, then the window and parameters are updated, and after the
// Reset everything is made again. The copy surface lies in system memory and survives.
int DirectX9SceneManager::resetDevice() {
    if (!device)
        return D3DERR_INVALIDCALL;
    Logger& log = Logger::getInstance();
    releaseAndForget(resolvedTarget);
    releaseAndForget(splashTexture); // made again by the next paint
    ContentManager::getInstance().releaseFontTextures();
    // Render targets of other kinds are left alone. The loop after the reset must test for the
    // same kind, so that what is released here is also recreated.
    for (DirectX9Texture* texture : DirectX9Texture::renderTargets)
        if (texture->kind == 4)
            texture->release();
    log.warning("UpdateWindowSize ono reinit graphic system\n");

    std::int32_t width = std::int32_t(presentParameters.BackBufferWidth);
    std::int32_t height = std::int32_t(presentParameters.BackBufferHeight);
    // When updateWindowSize returns false the game goes fullscreen, so the windowed flag and the
    // sizes are read from the owner only after this call.
    if (owner && !owner->updateWindowSize(&width, &height))
        owner->setFullscreen(true);
    presentParameters.Windowed = !(owner && owner->isFullscreen());
    if (owner) {
        presentParameters.BackBufferWidth = UINT(owner->getWidth());
        presentParameters.BackBufferHeight = UINT(owner->getHeight());
    }
    // The window is restyled before the Reset, so that it already has the style and size the new
    // parameters describe.
    restyleWindow(int(presentParameters.BackBufferWidth), int(presentParameters.BackBufferHeight));
    log.warning("Reinit to %dx%d %d\n", int(presentParameters.BackBufferWidth),
                int(presentParameters.BackBufferHeight), presentParameters.Windowed ? 1 : 0);

    HRESULT hr = device->Reset(&presentParameters);
    if (FAILED(hr))
        return hr; // what was released stays so until a later reset succeeds
    // A failure here is returned at the end, but the remaining steps still run so that textures,
    // states and fonts come back.
    hr = createResolvedTarget() ? D3D_OK : E_FAIL;
    // The copy surface follows the back buffer's size, or every read-back after a size change
    // would fail.
    D3DSURFACE_DESC copy{}, target{};
    if (copySurface)
        copySurface->GetDesc(&copy);
    if (resolvedTarget)
        resolvedTarget->GetDesc(&target);
    // The surface is kept when nothing changed. After a change from 1024 x 768 to 1280 x 720 the
    // descriptions differ and it is made anew; a missing one is made as well.
    if (resolvedTarget && (!copySurface || copy.Width != target.Width ||
                           copy.Height != target.Height || copy.Format != target.Format))
        createCopySurface();
    for (DirectX9Texture* texture : DirectX9Texture::renderTargets)
        if (texture->kind == 4)
            texture->recreate();
    applyDefaultStates();
    ContentManager::getInstance().restoreFontTextures();
    return hr;
}

// --- Buffers and capabilities -----------------------------------------------------------------

// The extended device has no managed pool, and its buffers are dynamic.
D3DPOOL DirectX9SceneManager::bufferPool(int pool) const {
    // The default and system-memory kinds map directly. The managed kind and unknown values leave
    // the switch and are decided by the last line.
    switch (pool) {
    case BUFFER_POOL_DEFAULT:
        return D3DPOOL_DEFAULT;
    case BUFFER_POOL_MANAGED:
        break;
    case BUFFER_POOL_SYSTEM_MEMORY:
        return D3DPOOL_SYSTEMMEM;
    default:
        Logger::getInstance().error("VIDEO_MEMORY_POOL undefined");
        break; // taken as the managed kind
    }
    return extended ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
}

DWORD DirectX9SceneManager::bufferUsage(DWORD usage) const {
    // Write-only holds for every buffer made through the two factories below, so code that locks
    // one must not read from it.
    return usage | D3DUSAGE_WRITEONLY | (extended ? D3DUSAGE_DYNAMIC : 0);
}

bool DirectX9SceneManager::createVertexBuffer(std::uint32_t bytes, std::uint32_t usage,
                                              std::uint32_t fvf, int pool,
                                              IDirect3DVertexBuffer9** buffer, void*) {
    // The stream's format and pool go through the same mapping as for index buffers. The unnamed
    // last argument is ignored, and a device must exist.
    return device->CreateVertexBuffer(bytes, bufferUsage(usage), fvf, bufferPool(pool), buffer,
                                      nullptr) == D3D_OK;
}

bool DirectX9SceneManager::createIndexBuffer(std::uint32_t bytes, std::uint32_t usage, int format,
                                             int pool, IDirect3DIndexBuffer9** buffer, void*) {
    // An unknown format is logged and passed on as D3DFMT_UNKNOWN, which the device refuses, so
    // the caller gets false.
    D3DFORMAT deviceFormat = D3DFMT_UNKNOWN;
    if (format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32)
        deviceFormat = D3DFORMAT(format);
    else
        Logger::getInstance().error("INDEX_FORMAT undefined");
    return device->CreateIndexBuffer(bytes, bufferUsage(usage), deviceFormat, bufferPool(pool),
                                     buffer, nullptr) == D3D_OK;
}

void DirectX9SceneManager::getMaxTextureSize(std::uint32_t& width, std::uint32_t& height) {
    // The zeroed structure makes both sizes 0 when there is no Direct3D object, so a caller must
    // be ready for 0.
    D3DCAPS9 caps{};
    if (direct3D)
        direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    width = caps.MaxTextureWidth;
    height = caps.MaxTextureHeight;
}

VertexFormat* DirectX9SceneManager::newVertexFormat() {
    // The new object is made for the current device and handed out; nothing here keeps or deletes
    // it. newVertexBatch() works the same way.
    return new D3DXVertexFormat(device);
}

VertexBatch* DirectX9SceneManager::newVertexBatch() {
    return new D3DXVertexBatch(device);
}

// --- Particles --------------------------------------------------------------------------------

int DirectX9SceneManager::getEmitterCount() {
    return MP_Manager::instance().getEmitterCount();
}

// Running and finishing emitters.
int DirectX9SceneManager::getActiveEmitterCount() {
    MP_Manager& manager = MP_Manager::instance();
    int active = 0;
    // Id 0 marks the end of the walk, so a manager without emitters gives 0 at once.
    for (std::int32_t id = manager.getFirstEmitterId(); id; id = manager.getNextEmitterId(id)) {
        const MP_Emitter* emitter = manager.getEmitter(id);
        if (emitter && emitter->isActive())
            ++active;
    }
    return active;
}

} // namespace ruvo
