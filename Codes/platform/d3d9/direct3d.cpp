// The Direct3D object, its creators and the stand-in for loading the run-time library.
#include "d3d9/direct3d.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>

namespace d3d9 {

namespace {

// Truncates rather than fails: at most size - 1 characters are copied, so the terminator has room.
// With size 4, "OpenGL" becomes "Ope" plus the null. The size must be at least 1, because size - 1
// is unsigned and would wrap at 0.
void copyText(char* destination, std::size_t size, const std::string& text) {
    std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(destination, text.data(), length);
    destination[length] = '\0';
}

// Counts how many of the three vertex processing modes are requested. createDevice accepts a count
// of exactly 1, so naming none (0) or combining hardware with software (2) is refused.
int vertexProcessingFlags(DWORD flags) {
    return int((flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0) +
           int((flags & D3DCREATE_HARDWARE_VERTEXPROCESSING) != 0) +
           int((flags & D3DCREATE_MIXED_VERTEXPROCESSING) != 0);
}

} // namespace

Direct3D::Direct3D(bool extended, Profile profile, DeviceFactory factory, CallSink* sink)
    : extendedMode(extended), answers(std::move(profile)), deviceFactory(factory), callSink(sink) {}

// Passing this check is what makes answers.adapters[adapter] a valid index elsewhere. With no
// adapters in the profile every index fails, 0 included.
bool Direct3D::validAdapter(UINT adapter, D3DDEVTYPE type) const {
    return adapter < answers.adapters.size() && (type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF);
}

// One caps record serves all adapters and device types; just the two identifying fields are
// overwritten, in a copy, so the profile itself stays unchanged.
D3DCAPS9 Direct3D::capsFor(UINT adapter, D3DDEVTYPE type) const {
    D3DCAPS9 caps = answers.caps;
    caps.DeviceType = type;
    caps.AdapterOrdinal = adapter;
    return caps;
}

HRESULT Direct3D::checkMultisample(D3DFORMAT format, D3DMULTISAMPLE_TYPE type,
                                   DWORD* levels) const {
    // No multisampling counts as one quality level even if the profile doesn't list it; other
    // types start at 0, meaning unavailable. A matching profile entry replaces this starting
    // value, and the last match wins.
    DWORD found = type == D3DMULTISAMPLE_NONE ? 1 : 0;
    for (const MultisampleSupport& entry : answers.multisample)
        if (entry.format == format && entry.type == type)
            found = entry.qualityLevels;
    // Written on the unavailable path too, so the caller then reads 0 levels along with
    // D3DERR_NOTAVAILABLE.
    if (levels)
        *levels = found;
    return found ? D3D_OK : D3DERR_NOTAVAILABLE;
}

UINT Direct3D::GetAdapterCount() {
    // The result is dropped because this method returns a count and has no HRESULT to pass a
    // failure through.
    enterCall(callSink, "GetAdapterCount");
    return UINT(answers.adapters.size());
}

HRESULT Direct3D::GetAdapterIdentifier(UINT Adapter, DWORD Flags,
                                       D3DADAPTER_IDENTIFIER9* pIdentifier) {
    if (HRESULT hr = enterCall(callSink, "GetAdapterIdentifier", Adapter, Flags); FAILED(hr))
        return hr;
    // The caller names no device type here, so HAL is passed to satisfy that half of the check and
    // leave the range test on Adapter.
    if (!pIdentifier || !validAdapter(Adapter, D3DDEVTYPE_HAL))
        return D3DERR_INVALIDCALL;
    *pIdentifier = {};
    copyText(pIdentifier->Driver, sizeof pIdentifier->Driver, "OpenGL 2.1");
    copyText(pIdentifier->Description, sizeof pIdentifier->Description, answers.adapters[Adapter]);
    // Names count from 1 while adapters count from 0: adapter 0 is "DISPLAY1".
    copyText(pIdentifier->DeviceName, sizeof pIdentifier->DeviceName,
             "DISPLAY" + std::to_string(Adapter + 1));
    return D3D_OK;
}

HRESULT Direct3D::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) {
    if (HRESULT hr = enterCall(callSink, "GetDeviceCaps", Adapter, DeviceType); FAILED(hr))
        return hr;
    if (!pCaps || !validAdapter(Adapter, DeviceType))
        return D3DERR_INVALIDCALL;
    *pCaps = capsFor(Adapter, DeviceType);
    return D3D_OK;
}

HRESULT Direct3D::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType,
                                             D3DFORMAT SurfaceFormat, BOOL Windowed,
                                             D3DMULTISAMPLE_TYPE MultiSampleType,
                                             DWORD* pQualityLevels) {
    if (HRESULT hr = enterCall(callSink, "CheckDeviceMultiSampleType", Adapter, DeviceType,
                               SurfaceFormat, Windowed, MultiSampleType);
        FAILED(hr))
        return hr;
    // Windowed plays no part in the answer; format and type decide it.
    if (!validAdapter(Adapter, DeviceType))
        return D3DERR_INVALIDCALL;
    return checkMultisample(SurfaceFormat, MultiSampleType, pQualityLevels);
}

// Shared by both creation methods. On failure *device is null and the caller's parameters are
// untouched; they are written back once initialise has succeeded.
HRESULT Direct3D::createDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD flags,
                               D3DPRESENT_PARAMETERS* parameters, bool extendedDevice,
                               DeviceCore** device) {
    *device = nullptr;
    if (!parameters || !validAdapter(adapter, type) || vertexProcessingFlags(flags) != 1)
        return D3DERR_INVALIDCALL;
    DeviceCore* made;
    try {
        made = deviceFactory({this, adapter, type, window, flags, *parameters, extendedDevice});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (!made) // the back end cannot draw into this window
        return D3DERR_NOTAVAILABLE;
    // Construction and initialisation are separate steps, so a device that fails here already
    // exists and must be given up through Release, not simply forgotten.
    if (HRESULT hr = made->initialise(); FAILED(hr)) {
        made->Release();
        return hr;
    }
    *parameters = made->presentParameters(); // the defaults it filled in
    *device = made;
    return D3D_OK;
}

HRESULT Direct3D::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                               DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                               IDirect3DDevice9** ppReturnedDeviceInterface) {
    if (HRESULT hr = enterCall(callSink, "CreateDevice", Adapter, DeviceType, hFocusWindow,
                               BehaviorFlags, pPresentationParameters);
        FAILED(hr))
        return hr;
    if (!ppReturnedDeviceInterface)
        return D3DERR_INVALIDCALL;
    DeviceCore* device;
    // createDevice nulls its output before any check, so the local needs no initial value and the
    // caller's pointer becomes null on failure.
    HRESULT hr = createDevice(Adapter, DeviceType, hFocusWindow, BehaviorFlags,
                              pPresentationParameters, false, &device);
    *ppReturnedDeviceInterface = device;
    return hr;
}

HRESULT Direct3D::CreateDeviceEx(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                 DWORD BehaviorFlags,
                                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                                 D3DDISPLAYMODEEX* pFullscreenDisplayMode,
                                 IDirect3DDevice9Ex** ppReturnedDeviceInterface) {
    if (HRESULT hr =
            enterCall(callSink, "CreateDeviceEx", Adapter, DeviceType, hFocusWindow, BehaviorFlags,
                      pPresentationParameters, static_cast<const void*>(pFullscreenDisplayMode));
        FAILED(hr))
        return hr;
    if (!ppReturnedDeviceInterface)
        return D3DERR_INVALIDCALL;
    *ppReturnedDeviceInterface = nullptr;
    // An object made by Direct3DCreate9 carries extendedMode false and so refuses here, after the
    // caller's pointer has been cleared.
    if (!extendedMode)
        return D3DERR_INVALIDCALL;
    DeviceCore* device;
    HRESULT hr = createDevice(Adapter, DeviceType, hFocusWindow, BehaviorFlags,
                              pPresentationParameters, true, &device);
    *ppReturnedDeviceInterface = device;
    return hr;
}

// ---- Creators ----

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    Backend backend = selectBackend();
    // enterCall runs first, so a call with the wrong SDK version still reaches the sink. A null
    // result is the sole failure signal, also when the allocation fails.
    if (FAILED(enterCall(backend.sink, "Direct3DCreate9", sdkVersion)) ||
        sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    return new (std::nothrow)
        Direct3D(false, std::move(backend.profile), backend.factory, backend.sink);
}

HRESULT Direct3DCreate9Ex(UINT sdkVersion, IDirect3D9Ex** ppD3D) {
    Backend backend = selectBackend();
    if (HRESULT hr = enterCall(backend.sink, "Direct3DCreate9Ex", sdkVersion); FAILED(hr))
        return hr;
    if (!ppD3D)
        return D3DERR_INVALIDCALL;
    *ppD3D = nullptr;
    if (sdkVersion != D3D_SDK_VERSION)
        return D3DERR_NOTAVAILABLE;
    *ppD3D = new (std::nothrow)
        Direct3D(true, std::move(backend.profile), backend.factory, backend.sink);
    // The nothrow allocation yields null instead of throwing, which is turned into an HRESULT
    // here.
    return *ppD3D ? D3D_OK : E_OUTOFMEMORY;
}

// Has no content: its address serves as a non-null handle.
struct Library {};

Library* loadLibrary(const char* fileName) {
    // Static, so each successful load returns the same pointer and it stays valid after the
    // function returns.
    static Library library;
    Backend backend = selectBackend();
    // The null test must come before strcasecmp. The comparison ignores case but wants the bare
    // name: "D3D9.DLL" matches, a name with a directory in front does not.
    if (FAILED(enterCall(backend.sink, "LoadLibrary", fileName)) || !backend.libraryPresent ||
        !fileName || strcasecmp(fileName, "d3d9.dll") != 0)
        return nullptr;
    return &library;
}

ProcAddress getProcAddress(Library* library, const char* procName) {
    Backend backend = selectBackend();
    if (FAILED(enterCall(backend.sink, "GetProcAddress", procName)) || !library || !procName)
        return nullptr;
    // Export names are case-sensitive, unlike the file name. Each creator has its own presence
    // flag, so a back end can offer Direct3DCreate9 without the Ex one, which then ends in null.
    // The caller must cast the result back to the creator's real signature before calling it.
    if (backend.create9Present && std::strcmp(procName, "Direct3DCreate9") == 0)
        return reinterpret_cast<ProcAddress>(&Direct3DCreate9);
    if (backend.create9ExPresent && std::strcmp(procName, "Direct3DCreate9Ex") == 0)
        return reinterpret_cast<ProcAddress>(&Direct3DCreate9Ex);
    return nullptr;
}

} // namespace d3d9
