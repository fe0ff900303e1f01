// Fuzz target: a binary skeletal ".mobsa" animation read from arbitrary bytes, then played on a
// one-mesh model for a few steps.
#include "fuzz_resource.h"
#include "resource/mo_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Resource resource = fuzzing::memoryResource(data, size, "store/models/fuzz.mobsa");
    if (!resource)
        return 0;
    ruvo::MOSkeletalAnimation animation;
    animation.LoadFromResource(*resource);
    fuzzing::play(animation);
    return 0;
}
