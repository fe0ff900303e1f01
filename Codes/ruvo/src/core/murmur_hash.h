// MurmurHash3, 32-bit x86 variant, as published. The system keys names with it (seed 0;
// shader constants use their own seed). A wide string is hashed over its UTF-16LE bytes.
#pragma once

#include <cstdint>
#include <string>

void MurmurHash3_x86_32(const void* key, int length, std::uint32_t seed, void* out);

namespace ruvo {

std::uint32_t murmurHash(const std::string& text, std::uint32_t seed = 0);
std::uint32_t murmurHash(const std::u16string& text, std::uint32_t seed = 0);

} // namespace ruvo
