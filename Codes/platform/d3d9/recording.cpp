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

// Stands in for a real driver: device clears, stretches and readbacks become byte copies in
// memory, and calls can be logged and made to fail. One process-wide Recorder holds the state, and
// Session opens, feeds, reads and closes it. backend() hands the Recorder out as the call sink
// only while a session is open; enterCall then records the call and asks for an injected result.
// The Recorder's mutex guards this state, except through the reference that Session::setup()
// returns.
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
        // A used-up queue stays in the map, so an empty one counts the same as no entry. With
        // D3D_OK and then an error queued, the first call goes on and the second fails.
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

// One row is filled texel by texel and copied to the others: scene tests clear a window-sized
// target several times a frame.
void fill(Plane& plane, const RECT& rect, DWORD value) {
    // No clipping is done here, so the caller's rectangle must lie inside the plane. An empty or
    // inverted one writes nothing, though the version still rises.
    if (rect.right > rect.left && rect.bottom > rect.top) {
        const std::size_t pitch = plane.rowPitch();
        const std::size_t bytes = std::size_t(rect.right - rect.left) * 4;
        std::uint8_t* first =
            plane.data() + std::size_t(rect.top) * pitch + std::size_t(rect.left) * 4;
        for (std::size_t at = 0; at < bytes; at += 4)
            std::memcpy(first + at, &value, 4);
        for (LONG y = rect.top + 1; y < rect.bottom; ++y)
            std::memcpy(first + std::size_t(y - rect.top) * pitch, first, bytes);
    }
    plane.touch();
}

} // namespace

RecordingDevice::RecordingDevice(const Creation& creation) : DeviceCore(creation) {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    // A device whose Direct3D object was made outside a session has another sink and does not
    // become the session's device.
    if (creation.direct3D->sink() == &r)
        r.lastDevice = this;
}

RecordingDevice::~RecordingDevice() {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    // An older device going away must not wipe out a newer one.
    if (r.lastDevice == this)
        r.lastDevice = nullptr;
}

void RecordingDevice::onClear(const std::vector<RECT>& rects, DWORD flags, D3DCOLOR color, float z,
                              DWORD stencil) {
    const DeviceState& s = state();
    // fill writes four bytes per texel, so a target in any other format is left untouched.
    if ((flags & D3DCLEAR_TARGET) && isColorFormat(s.renderTarget->desc().Format))
        for (const RECT& rect : rects)
            fill(s.renderTarget->plane(), rect, color);
    // D24S8 keeps depth in the high 24 bits and stencil in the low 8; clip to the surface,
    // which may be smaller than the render target.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && s.depthStencil) {
        Plane& depth = s.depthStencil->plane();
        RECT bounds{0, 0, LONG(depth.width()), LONG(depth.height())};
        // Depth scales to 24 bits and moves above the stencil: z = 1 gives 0xFFFFFF00, while z =
        // 0.5 rounds to 0x800000 and gives 0x80000000.
        const DWORD depthBits = DWORD(std::lround(z * 0xFFFFFF)) << 8;
        const bool both = (flags & D3DCLEAR_ZBUFFER) && (flags & D3DCLEAR_STENCIL);
        const std::size_t pitch = depth.rowPitch();
        for (const RECT& rect : rects) {
            // A rectangle wholly outside the surface comes out empty or inverted, and then neither
            // fill nor the loops below write.
            RECT r{std::max(rect.left, bounds.left), std::max(rect.top, bounds.top),
                   std::min(rect.right, bounds.right), std::min(rect.bottom, bounds.bottom)};
            if (both) {
                fill(depth, r, depthBits | (stencil & 0xFF));
                continue;
            }
            // Little-endian texels: the stencil is byte 0, the depth bytes 1 to 3.
            const std::uint8_t depthBytes[3] = {std::uint8_t(depthBits >> 8),
                                                std::uint8_t(depthBits >> 16),
                                                std::uint8_t(depthBits >> 24)};
            // Only one of the two flags is set here, so false means stencil only. Writing single
            // bytes keeps the other value in each texel.
            const bool clearDepth = flags & D3DCLEAR_ZBUFFER;
            for (LONG y = r.top; y < r.bottom; ++y) {
                std::uint8_t* texel =
                    depth.data() + std::size_t(y) * pitch + std::size_t(r.left) * 4;
                for (LONG x = r.left; x < r.right; ++x, texel += 4) {
                    if (clearDepth) {
                        texel[1] = depthBytes[0];
                        texel[2] = depthBytes[1];
                        texel[3] = depthBytes[2];
                    } else {
                        texel[0] = std::uint8_t(stencil);
                    }
                }
            }
        }
        // The byte-wise path does not go through fill, so the version has to rise here.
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
        // Maps target to source by rounding down: shrinking 4 rows to 2 reads rows 0 and 2,
        // doubling 2 to 4 reads 0, 0, 1, 1. The product is taken in 64 bits so it cannot overflow.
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
    // From here record() drops calls and injected() lets them pass, so objects that outlive the
    // session can still call in.
    r.open = false;
    r.setup = Setup{};
    r.log.clear();
    r.queued.clear();
    r.lastDevice = nullptr;
}

Setup& Session::setup() {
    // Returned without the lock, so changes must not run alongside backend() on another thread.
    return recorder().setup;
}

void Session::queueResults(const std::string& call, const std::vector<HRESULT>& results) {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::deque<HRESULT>& queue = r.queued[call];
    // Appended, so results queued earlier for the same call are used up first.
    queue.insert(queue.end(), results.begin(), results.end());
}

void Session::failNext(const std::string& call, HRESULT result, int times) {
    queueResults(call, std::vector<HRESULT>(std::max(0, times), result));
}

// Returns a copy taken under the lock, so a caller can walk it while other threads still log.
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
    // calls() takes the mutex itself, and it is not recursive, so it must not be held here.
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
    // No reference is added, so the pointer is good only while the device lives.
    return r.lastDevice;
}

RecordingDevice* recordingDevice(IDirect3DDevice9* device) {
    return dynamic_cast<RecordingDevice*>(device);
}

Backend backend() {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Without a session the sink is null, and enterCall then reports nothing and returns D3D_OK.
    if (!r.open)
        return {Profile{}, makeRecordingDevice, nullptr, true, true, true};
    // Copies the setup, so later changes to it reach only back ends requested afterwards.
    return {r.setup,
            makeRecordingDevice,
            &r,
            r.setup.libraryPresent,
            r.setup.create9Present,
            r.setup.create9ExPresent};
}

} // namespace d3d9::recording
