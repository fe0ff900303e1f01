// The recording device: the d3d9 interface with no GL, for tests that need no pixels. It keeps
// Direct3D 9's default states and whatever is set, the bytes written to resources (a clear
// fills the render target's bytes, StretchRect and GetRenderTargetData copy them), and, while
// a session is open, a log of every call. The session also chooses what the Direct3D object
// reports (capabilities and their size limits, adapters, multisample support, which parts of
// the run-time library exist) and makes calls fail on demand:
//
//     d3d9::recording::Setup setup;                 // the fixed capability set by default
//     setup.caps.PixelShaderVersion = d3d9::D3DPS_VERSION(1, 4);
//     d3d9::recording::Session session(setup);      // the creators now make recording objects
//     session.failNext("CreateDevice", d3d9::D3DERR_NOTAVAILABLE);  // the first one fails
//     ... code under test ...
//     session.count("DrawPrimitive"); session.device()->loseDevice(2);
#pragma once

#include "d3d9/direct3d.h"

#include <string>
#include <vector>

namespace d3d9::recording {

struct Setup : Profile {
    bool libraryPresent = true;   // loadLibrary("d3d9.dll") finds it
    bool create9Present = true;   // getProcAddress finds "Direct3DCreate9"
    bool create9ExPresent = true; // and "Direct3DCreate9Ex"
};

struct Call {
    std::string name;      // the call's Direct3D name ("SetRenderState")
    std::string arguments; // comma separated; objects as "#serial", data pointers as "data"
    std::string text() const { return name + "(" + arguments + ")"; }
};

class RecordingDevice final : public DeviceCore {
public:
    explicit RecordingDevice(const Creation& creation);
    ~RecordingDevice() override;
    // TestCooperativeLevel answers D3DERR_DEVICELOST lostPolls times, then
    // D3DERR_DEVICENOTRESET until a Reset succeeds; Present answers D3DERR_DEVICELOST.
    using DeviceCore::loseDevice;

protected:
    void onClear(const std::vector<RECT>& rects, DWORD flags, D3DCOLOR color, float z,
                 DWORD stencil) override;
    void onStretchRect(Surface& source, const RECT& sourceRect, Surface& dest, const RECT& destRect,
                       D3DTEXTUREFILTERTYPE filter) override;
    void onGetRenderTargetData(Surface& renderTarget, Surface& dest) override;
};

// One session at a time; the objects made during it keep reporting to it until it closes.
class Session {
public:
    explicit Session(Setup setup = {});
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // Read by each Direct3D object when it is created.
    Setup& setup();
    // Results for the next calls of that name, in order: D3D_OK lets a call go on as usual,
    // anything else is returned at once (a creation call then makes nothing).
    void queueResults(const std::string& call, const std::vector<HRESULT>& results);
    void failNext(const std::string& call, HRESULT result, int times = 1);

    std::vector<Call> calls() const;
    std::vector<std::string> names() const;
    int count(const std::string& call) const;
    void clearCalls();
    // The recording device made last in this session, while it lives.
    RecordingDevice* device() const;
};

RecordingDevice* recordingDevice(IDirect3DDevice9* device);

// The creators' recording back end: the open session's setup, or the fixed answers and no log.
Backend backend();

} // namespace d3d9::recording
