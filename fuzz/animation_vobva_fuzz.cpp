// Fuzz target: a compact per-vertex ".vobva" animation read from arbitrary bytes, then played on a
// one-mesh model for a few steps.
#include "fuzz_resource.h"
#include "resource/mo_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Resource resource = fuzzing::memoryResource(data, size, "store/models/fuzz.vobva");
    if (!resource)
        return 0;
    ruvo::MOPervertexAnimation animation;
    animation.LoadFromResource(*resource);
    fuzzing::play(animation);
    return 0;
}
