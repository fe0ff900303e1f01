// The Direct3D object: adapters, capabilities and multisample checks, answered before any device
// exists, and the creation of devices. The plain and the extended object are one class in two
// modes; the back end that made the object decides which device it creates.
#pragma once

#include "d3d9/device_core.h"

#include <string>
#include <vector>

namespace d3d9 {

// A multisample type that works for a format (single sampling always works, with 1 level).
struct MultisampleSupport {
    D3DFORMAT format;
    D3DMULTISAMPLE_TYPE type;
    DWORD qualityLevels;
};

// What a Direct3D object reports: the GL device's fixed set, or what a test chose.
struct Profile {
    D3DCAPS9 caps = kDeviceCaps;
    std::vector<std::string> adapters{kAdapterDescription};
    std::vector<MultisampleSupport> multisample{
        {D3DFMT_X8R8G8B8, D3DMULTISAMPLE_2_SAMPLES, 1},
        {D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 1},
        {D3DFMT_A8R8G8B8, D3DMULTISAMPLE_2_SAMPLES, 1},
        {D3DFMT_A8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 1},
        {D3DFMT_D24S8, D3DMULTISAMPLE_2_SAMPLES, 1},
        {D3DFMT_D24S8, D3DMULTISAMPLE_4_SAMPLES, 1},
    };
};

class Direct3D final : public Counted<IDirect3D9Ex> {
public:
    // Null when the back end cannot make a device for the window (CreateDevice then fails).
    using DeviceFactory = DeviceCore* (*)(const DeviceCore::Creation& creation);
    Direct3D(bool extended, Profile profile, DeviceFactory factory, CallSink* sink);

    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags,
                                 D3DADAPTER_IDENTIFIER9* pIdentifier) override;
    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override;
    HRESULT CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                       BOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType,
                                       DWORD* pQualityLevels) override;
    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                         DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice9** ppReturnedDeviceInterface) override;
    HRESULT CreateDeviceEx(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                           DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                           D3DDISPLAYMODEEX* pFullscreenDisplayMode,
                           IDirect3DDevice9Ex** ppReturnedDeviceInterface) override;

    bool isExtended() const { return extendedMode; }
    const Profile& profile() const { return answers; }
    CallSink* sink() const { return callSink; }
    D3DCAPS9 capsFor(UINT adapter, D3DDEVTYPE type) const;
    HRESULT checkMultisample(D3DFORMAT format, D3DMULTISAMPLE_TYPE type, DWORD* levels) const;

private:
    bool validAdapter(UINT adapter, D3DDEVTYPE type) const;
    HRESULT createDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD flags,
                         D3DPRESENT_PARAMETERS* parameters, bool extendedDevice,
                         DeviceCore** device);

    bool extendedMode;
    Profile answers;
    DeviceFactory deviceFactory;
    CallSink* callSink;
};

// What the creators make (backend.cpp): the answers, the device, where calls are reported,
// and which parts of the run-time library are there.
struct Backend {
    Profile profile;
    Direct3D::DeviceFactory factory;
    CallSink* sink = nullptr;
    bool libraryPresent = true;
    bool create9Present = true;
    bool create9ExPresent = true;
};
Backend selectBackend();

} // namespace d3d9
