// Fuzz target: a ".mom" material read from arbitrary bytes (no renderer: textures and programs
// are not made, every element is still parsed).
#include "fuzz_support.h"
#include "resource/mo_material.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::Resource resource =
        fuzzsupport::memoryResource(data, size, "store/models/materials/fuzz.mom");
    ruvo::MOMaterial material;
    material.LoadFromResource(*resource);
    material.apply();
    return 0;
}
