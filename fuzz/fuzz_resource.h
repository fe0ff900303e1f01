// What the loaders' fuzz targets share: the input as a memory resource of the given name
// (whose extension sets its type), or null for inputs too large to be worth reading.
#pragma once

#include "resource/data.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace fuzzing {

struct ResourceDeleter {
    void operator()(ruvo::ResourceData* resource) const { ruvo::deleteResourceData(resource); }
};
using Resource = std::unique_ptr<ruvo::ResourceData, ResourceDeleter>;

inline Resource memoryResource(const std::uint8_t* data, std::size_t size, const char* name) {
    if (size > (1u << 20))
        return nullptr;
    char* buffer = new char[size + 1];
    std::memcpy(buffer, data, size);
    buffer[size] = 0;
    return Resource(new ruvo::ResourceData(name, buffer, std::int32_t(size), 0));
}

} // namespace fuzzing
