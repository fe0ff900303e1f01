// Fuzz target: a XML per-vertex ".moxva" animation read from arbitrary bytes, then played on a
// one-mesh model for a few steps.
#include "animation_harness.h"
#include "resource/mo_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::Resource resource =
        fuzzsupport::memoryResource(data, size, "store/models/fuzz.moxva");
    ruvo::MOPervertexAnimation animation;
    animation.LoadFromResource(*resource);
    fuzzsupport::play(animation);
    return 0;
}
