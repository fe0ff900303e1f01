// Fuzz target of the ".cloud" shape loader: any bytes as a cloud file's content.
#include "graphics/clouds.h"
#include "resource/data.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1u << 20)
        return 0;
    // The resource takes over a buffer of its own.
    char* buffer = new char[size ? size : 1];
    if (size)
        std::memcpy(buffer, data, size);
    auto* resource = new ruvo::ResourceData("fuzz.cloud", buffer, std::int32_t(size), 0);
    ruvo::CloudShape shape = ruvo::Clouds::readCloud(*resource, "fuzz.cloud", 12.0f, 30.0f);
    ruvo::deleteResourceData(resource);
    volatile std::size_t parts = shape.size();
    (void)parts;
    return 0;
}
