// Lead-in cache files: an emitter's whole simulation state at its lead-in end, in its own frame.
// Little-endian: "PTLC", version (uint32), signature (int32), hash (uint64), play position and
// time (float64), generator (uint64), layer count (uint32); per layer the owed fraction
// (float64), the particle count (uint32) and the particles (birth float64, then life, position,
// velocity, acceleration, angle, spin and scale as float32); last a FNV-1a check sum (uint64)
// of everything before it. The files live in a shared temporary folder, so they are read and
// written with care: never through a symbolic link, only a regular file of this user, created
// exclusively.
#include "particles/kit_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace ptc::detail {

namespace {

constexpr char kMagic[4] = {'P', 'T', 'L', 'C'};
constexpr std::uint32_t kVersion = 1;
// One float64 birth and 13 float32 values (life, three vectors of three, angle, spin, scale) make
// 60 bytes. decodeLeadIn multiplies this by the particle count before it reads, so a field added
// to encodeLeadIn must be counted here too.
constexpr std::size_t kParticleBytes = 8 + 13 * 4;
// The fields from the magic to the layer count, 48 bytes. decodeLeadIn checks the size against
// this once and then reads the whole header without asking has() again.
constexpr std::size_t kHeaderBytes = 4 + 4 + 4 + 8 + 8 + 8 + 8 + 4;
// Eight layers of 4096 particles fit well within this.
constexpr std::size_t kMaxCacheBytes = 4 << 20;

// Builds the file byte by byte with shifts, so the order does not depend on the machine:
// u32(0x01020304) appends 04 03 02 01. Floats go through their bit patterns and so come back
// exactly.
class Writer {
public:
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i)
            bytes.push_back(std::uint8_t(v >> (8 * i)));
    }
    void f32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u64(bits);
    }
    std::vector<std::uint8_t> bytes;
};

// The mirror of Writer over borrowed bytes, which must outlive it. The read methods do not check
// bounds: the caller has to know from has() or an earlier size check that enough bytes are left.
class Reader {
public:
    Reader(const std::uint8_t* bytes, std::size_t size) : bytes(bytes), size(size) {}
    // Written as a subtraction because at + count could wrap for a huge count, while at stays at
    // or below size as long as callers ask first.
    bool has(std::size_t count) const { return size - at >= count; }
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t(bytes[at++]) << (8 * i);
        return v;
    }
    std::uint64_t u64() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= std::uint64_t(bytes[at++]) << (8 * i);
        return v;
    }
    float f32() {
        const std::uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    double f64() {
        const std::uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    std::size_t position() const { return at; }

private:
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t at = 0;
};

} // namespace

// The order of the writes is the file format: decodeLeadIn reads the same fields in the same
// order, and a change to either needs the other changed and a new kVersion.
std::vector<std::uint8_t> encodeLeadIn(const SimulationState& state, std::int32_t signature,
                                       std::uint64_t hash) {
    Writer w;
    w.bytes.insert(w.bytes.end(), kMagic, kMagic + 4);
    w.u32(kVersion);
    w.u32(std::uint32_t(signature));
    w.u64(hash);
    w.f64(state.playPosition);
    w.f64(state.time);
    w.u64(state.random);
    w.u32(std::uint32_t(state.layers.size()));
    for (const LayerState& layer : state.layers) {
        w.f64(layer.carry);
        w.u32(std::uint32_t(layer.particles.size()));
        for (const Particle& p : layer.particles) {
            w.f64(p.birth);
            w.f32(p.life);
            for (const Vec3& v : {p.position, p.velocity, p.accel}) {
                w.f32(v.x);
                w.f32(v.y);
                w.f32(v.z);
            }
            w.f32(p.angle);
            w.f32(p.spin);
            w.f32(p.scale);
        }
    }
    // Taken before the sum itself is appended, so it covers everything from the magic to the last
    // particle.
    Hasher sum;
    sum.bytes(w.bytes.data(), w.bytes.size());
    w.u64(sum.value);
    return w.bytes;
}

// Checks run from the cheapest and most general to the single values, and each failure sets
// reason. The state is built in a local and moved to out at the very end, so a refused file leaves
// out as it was.
bool decodeLeadIn(const std::uint8_t* bytes, std::size_t size, const EmitterDefinition& definition,
                  std::int32_t signature, std::uint64_t hash, SimulationState& out,
                  std::string& reason) {
    // The smallest possible file is a header and the check sum, 56 bytes. This also keeps the
    // subtractions of 8 and 12 below from wrapping.
    if (!bytes || size < kHeaderBytes + 8 || size > kMaxCacheBytes) {
        reason = "wrong size";
        return false;
    }
    if (std::memcmp(bytes, kMagic, 4) != 0) {
        reason = "not a lead-in cache";
        return false;
    }
    Hasher sum;
    sum.bytes(bytes, size - 8);
    Reader tail(bytes + size - 8, 8);
    if (tail.u64() != sum.value) {
        reason = "check sum mismatch";
        return false;
    }
    // Skips the 4 bytes of magic and leaves out the 8 of the check sum, hence size - 12; the
    // trailing-bytes test at the end uses the same figure.
    Reader r(bytes + 4, size - 12);
    if (r.u32() != kVersion) {
        reason = "unknown version";
        return false;
    }
    if (std::int32_t(r.u32()) != signature || r.u64() != hash) {
        reason = "state of another emitter";
        return false;
    }
    SimulationState state;
    state.playPosition = r.f64();
    state.time = r.f64();
    state.random = r.u64();
    const std::uint32_t layers = r.u32();
    // The layer count must equal the definition's, since the loop below indexes definition.layers
    // with it.
    if (!std::isfinite(state.playPosition) || !std::isfinite(state.time) ||
        state.playPosition < 0.0 || state.time < 0.0 || layers != definition.layers.size()) {
        reason = "bad header values";
        return false;
    }
    state.layers.resize(layers);
    for (std::uint32_t i = 0; i < layers; ++i) {
        LayerState& layer = state.layers[i];
        // 12 is the owed fraction (8 bytes) and the particle count (4).
        if (!r.has(12)) {
            reason = "truncated";
            return false;
        }
        layer.carry = r.f64();
        const std::uint32_t count = r.u32();
        // The negated form also refuses a NaN, for which both comparisons are false. The count is
        // held to the layer's own limit before anything is allocated for it.
        if (!(layer.carry >= 0.0 && layer.carry < 1.0) ||
            count > std::uint32_t(definition.layers[i].max)) {
            reason = "bad layer values";
            return false;
        }
        if (!r.has(std::size_t(count) * kParticleBytes)) {
            reason = "truncated";
            return false;
        }
        layer.particles.resize(count);
        for (Particle& p : layer.particles) {
            p.birth = r.f64();
            p.life = r.f32();
            for (Vec3* v : {&p.position, &p.velocity, &p.accel}) {
                v->x = r.f32();
                v->y = r.f32();
                v->z = r.f32();
            }
            p.angle = r.f32();
            p.spin = r.f32();
            p.scale = r.f32();
            // No particle may be born after the saved time, and the negated tests on life and
            // scale catch NaN as well as zero and negative values.
            if (!std::isfinite(p.birth) || p.birth > state.time || !(p.life > 0.0f) ||
                !std::isfinite(p.life) || !finite(p.position) || !finite(p.velocity) ||
                !finite(p.accel) || !std::isfinite(p.angle) || !std::isfinite(p.spin) ||
                !(p.scale > 0.0f) || !std::isfinite(p.scale)) {
                reason = "bad particle values";
                return false;
            }
        }
        removeDead(layer, state.time);
    }
    if (r.position() != size - 12) {
        reason = "trailing bytes";
        return false;
    }
    out = std::move(state);
    return true;
}

// Returns 1 with the bytes, 0 when there is no such file, and -1 with a reason otherwise. An empty
// file gives 1 and no bytes, which decodeLeadIn then refuses by its size.
int readCacheFile(const char* path, std::vector<std::uint8_t>& bytes, std::string& reason,
                  bool& removable) {
    removable = false;
    // Non-blocking, so a FIFO planted under the name cannot stall the game.
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return 0;
        reason = errno == ELOOP ? "a symbolic link" : std::strerror(errno);
        return -1;
    }
    struct stat info {};
    // Asks about the open descriptor and not the path, so the answer holds for the very file that
    // is read below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        ::close(fd);
        return -1;
    }
    if (info.st_uid != ::geteuid()) {
        reason = "owned by another user";
        ::close(fd);
        return -1;
    }
    // Set only once the file is known to be regular and this user's, so a caller can tell a bad
    // file it may delete from one it must leave alone.
    removable = true;
    if (info.st_size < 0 || std::uint64_t(info.st_size) > kMaxCacheBytes) {
        reason = "too large";
        ::close(fd);
        return -1;
    }
    bytes.resize(std::size_t(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        // A read may return fewer bytes than asked for, so it goes on from got; a signal only
        // repeats the call, and an end of file that comes too early shows up as a short read.
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    if (got != bytes.size()) {
        reason = "short read";
        return -1;
    }
    return 1;
}

bool writeCacheFile(const char* path, const std::vector<std::uint8_t>& bytes, std::string& reason) {
    // With O_EXCL an existing file makes the open fail, so a damaged cache has to be removed
    // before its replacement is written.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    std::size_t put = 0;
    while (put < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        put += std::size_t(n);
    }
    // Closed before the result is judged, because some file systems report a failed write only
    // here. A partial file is then unlinked, so it does not block the next exclusive create.
    const bool closed = ::close(fd) == 0;
    if (put != bytes.size() || !closed) {
        reason = "write failed";
        ::unlink(path);
        return false;
    }
    return true;
}

} // namespace ptc::detail
