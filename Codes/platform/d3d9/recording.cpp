// The recording device's pixel work in memory, and the session: call log and injected results.
#include "d3d9/recording.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace d3d9::recording {

namespace {

class Recorder final : public CallSink {
public:
    void record(const char* call, std::string arguments) override {
        std::lock_guard<std::mutex> lock(mutex);
        if (open)
            log.push_back({call, std::move(arguments)});
    }

    HRESULT injected(const char* call) override {
        std::lock_guard<std::mutex> lock(mutex);
        if (!open)
            return D3D_OK;
        auto found = queued.find(call);
        if (found == queued.end() || found->second.empty())
            return D3D_OK;
        HRESULT result = found->second.front();
        found->second.pop_front();
        return result;
    }

    mutable std::mutex mutex;
    bool open = false;
    Setup setup;
    std::vector<Call> log;
    std::map<std::string, std::deque<HRESULT>, std::less<>> queued;
    RecordingDevice* lastDevice = nullptr;
};

Recorder& recorder() {
    static Recorder* instance = new Recorder; // objects may report to it until exit
    return *instance;
}

DeviceCore* makeRecordingDevice(const DeviceCore::Creation& creation) {
    return new RecordingDevice(creation);
}

void fill(Plane& plane, const RECT& rect, DWORD value) {
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        std::uint8_t* row = plane.data() + std::size_t(y) * plane.rowPitch();
        for (LONG x = rect.left; x < rect.right; ++x)
            std::memcpy(row + std::size_t(x) * 4, &value, 4);
    }
    plane.touch();
}

} // namespace

RecordingDevice::RecordingDevice(const Creation& creation) : DeviceCore(creation) {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (creation.direct3D->sink() == &r)
        r.lastDevice = this;
}

RecordingDevice::~RecordingDevice() {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.lastDevice == this)
        r.lastDevice = nullptr;
}

void RecordingDevice::onClear(const std::vector<RECT>& rects, DWORD flags, D3DCOLOR color, float z,
                              DWORD stencil) {
    const DeviceState& s = state();
    if ((flags & D3DCLEAR_TARGET) && isColorFormat(s.renderTarget->desc().Format))
        for (const RECT& rect : rects)
            fill(s.renderTarget->plane(), rect, color);
    // D24S8 keeps depth in the high 24 bits and stencil in the low 8; clip to the surface,
    // which may be smaller than the render target.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && s.depthStencil) {
        Plane& depth = s.depthStencil->plane();
        RECT bounds{0, 0, LONG(depth.width()), LONG(depth.height())};
        for (const RECT& rect : rects) {
            RECT r{std::max(rect.left, bounds.left), std::max(rect.top, bounds.top),
                   std::min(rect.right, bounds.right), std::min(rect.bottom, bounds.bottom)};
            for (LONG y = r.top; y < r.bottom; ++y)
                for (LONG x = r.left; x < r.right; ++x) {
                    std::uint8_t* texel =
                        depth.data() + std::size_t(y) * depth.rowPitch() + std::size_t(x) * 4;
                    DWORD value;
                    std::memcpy(&value, texel, 4);
                    if (flags & D3DCLEAR_ZBUFFER)
                        value = (value & 0xFF) | DWORD(std::lround(z * 0xFFFFFF)) << 8;
                    if (flags & D3DCLEAR_STENCIL)
                        value = (value & ~0xFFu) | (stencil & 0xFF);
                    std::memcpy(texel, &value, 4);
                }
        }
        depth.touch();
    }
}

void RecordingDevice::onStretchRect(Surface& source, const RECT& from, Surface& dest,
                                    const RECT& to, D3DTEXTUREFILTERTYPE) {
    // Point sampling between surfaces of one colour format; a resolve is a plain copy here.
    if (source.desc().Format != dest.desc().Format)
        return;
    Plane& in = source.plane();
    Plane& out = dest.plane();
    LONG fromWidth = from.right - from.left, fromHeight = from.bottom - from.top;
    LONG toWidth = to.right - to.left, toHeight = to.bottom - to.top;
    for (LONG y = 0; y < toHeight; ++y) {
        LONG sy = from.top + LONG(std::int64_t(y) * fromHeight / toHeight);
        for (LONG x = 0; x < toWidth; ++x) {
            LONG sx = from.left + LONG(std::int64_t(x) * fromWidth / toWidth);
            std::memcpy(out.data() + std::size_t(to.top + y) * out.rowPitch() +
                            std::size_t(to.left + x) * 4,
                        in.data() + std::size_t(sy) * in.rowPitch() + std::size_t(sx) * 4, 4);
        }
    }
    out.touch();
}

void RecordingDevice::onGetRenderTargetData(Surface& renderTarget, Surface& dest) {
    // Same size and format, checked by the core.
    std::memcpy(dest.plane().data(), renderTarget.plane().data(), dest.plane().size());
    dest.plane().touch();
}

Session::Session(Setup setup) {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.open = true;
    r.setup = std::move(setup);
    r.log.clear();
    r.queued.clear();
    r.lastDevice = nullptr;
}

Session::~Session() {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.open = false;
    r.setup = Setup{};
    r.log.clear();
    r.queued.clear();
    r.lastDevice = nullptr;
}

Setup& Session::setup() {
    return recorder().setup;
}

void Session::queueResults(const std::string& call, const std::vector<HRESULT>& results) {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::deque<HRESULT>& queue = r.queued[call];
    queue.insert(queue.end(), results.begin(), results.end());
}

void Session::failNext(const std::string& call, HRESULT result, int times) {
    queueResults(call, std::vector<HRESULT>(std::max(0, times), result));
}

std::vector<Call> Session::calls() const {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.log;
}

std::vector<std::string> Session::names() const {
    std::vector<std::string> names;
    for (const Call& call : calls())
        names.push_back(call.name);
    return names;
}

int Session::count(const std::string& call) const {
    std::vector<Call> log = calls();
    return int(std::count_if(log.begin(), log.end(),
                             [&](const Call& entry) { return entry.name == call; }));
}

void Session::clearCalls() {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.log.clear();
}

RecordingDevice* Session::device() const {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.lastDevice;
}

RecordingDevice* recordingDevice(IDirect3DDevice9* device) {
    return dynamic_cast<RecordingDevice*>(device);
}

Backend backend() {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.open)
        return {Profile{}, makeRecordingDevice, nullptr, true, true, true};
    return {r.setup,
            makeRecordingDevice,
            &r,
            r.setup.libraryPresent,
            r.setup.create9Present,
            r.setup.create9ExPresent};
}

} // namespace d3d9::recording
