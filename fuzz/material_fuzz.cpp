// Fuzz target: a ".mom" material read from arbitrary bytes (no renderer: textures and programs
// are not made, every element is still parsed).
#include "fuzz_resource.h"
#include "resource/mo_material.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Resource resource =
        fuzzing::memoryResource(data, size, "store/models/materials/fuzz.mom");
    if (!resource)
        return 0;
    ruvo::MOMaterial material;
    material.LoadFromResource(*resource);
    material.apply();
    return 0;
}
