// Fuzz target: a ".mom" material read from arbitrary bytes (no renderer: textures and programs
// are not made, every element is still parsed).
#include "resource/data.h"
#include "resource/mo_material.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20))
        return 0;
    char* buffer = new char[size + 1];
    std::memcpy(buffer, data, size);
    buffer[size] = 0;
    ruvo::ResourceData resource("store/models/materials/fuzz.mom", buffer, std::int32_t(size), 0);
    ruvo::MOMaterial material;
    material.LoadFromResource(resource);
    material.apply();
    return 0;
}
