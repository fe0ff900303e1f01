// Fuzz target for the particle kit's lead-in cache reader. The first byte chooses: odd, the
// rest is read as it is; even, the rest gets the header and check sum of a real cache of the
// emitter below, so the fuzzer reaches the layers and particles behind them.
#include "particles/kit_internal.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kEffect[] = R"(<particles version="1">
  <atlas image="a.png" width="16" height="16">
    <frame name="dot" x="0" y="0" width="16" height="16"/>
  </atlas>
  <emitter name="rain" duration="1000" interval="50 100" fps="20">
    <layer texture="dot" rate="30" max="64" life="300 900" speed="1 3" spread="30"/>
    <layer texture="dot" rate="5" max="8" life="100"/>
  </emitter>
</particles>)";

struct Emitter {
    ptc::detail::EffectFile file;
    std::int32_t signature = 0;
    std::uint64_t hash = 0;

    Emitter() {
        std::string error;
        ptc::detail::parseEffectFile(kEffect, sizeof kEffect - 1, file, error);
        // The header a real cache of this emitter carries.
        const std::int32_t handle = ptc::openFileFromMemory(kEffect, sizeof kEffect - 1);
        const std::int32_t e = ptc::loadEmitter(handle, "rain");
        signature = ptc::getSignature(e);
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ptc-cache-fuzz-XXXXXX";
        if (char* folder = mkdtemp(pattern.data())) {
            const std::string path = std::string(folder) + "/mp0";
            ptc::toLeadInEnd(e, 1.0, path.c_str());
            std::vector<std::uint8_t> bytes;
            std::string reason;
            bool removable = false;
            if (ptc::detail::readCacheFile(path.c_str(), bytes, reason, removable) == 1 &&
                bytes.size() >= 20)
                std::memcpy(&hash, bytes.data() + 12, 8);
            unlink(path.c_str());
            rmdir(folder);
        }
        ptc::reset();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (ptc::setLogHook([](const char*) {}), true);
    (void)quiet;
    static const Emitter emitter;
    if (size == 0 || emitter.file.emitters.empty())
        return 0;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 1) == 0 && bytes.size() >= 56) {
        const std::uint32_t version = 1;
        std::memcpy(bytes.data(), "PTLC", 4);
        std::memcpy(bytes.data() + 4, &version, 4);
        std::memcpy(bytes.data() + 8, &emitter.signature, 4);
        std::memcpy(bytes.data() + 12, &emitter.hash, 8);
        ptc::detail::Hasher sum;
        sum.bytes(bytes.data(), bytes.size() - 8);
        std::memcpy(bytes.data() + bytes.size() - 8, &sum.value, 8);
    }
    ptc::detail::SimulationState state;
    std::string reason;
    ptc::detail::decodeLeadIn(bytes.data(), bytes.size(), *emitter.file.emitters[0],
                              emitter.signature, emitter.hash, state, reason);
    return 0;
}
