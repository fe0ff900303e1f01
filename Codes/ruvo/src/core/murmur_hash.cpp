// MurmurHash3_x86_32, read as little-endian blocks whatever the host order.
#include "core/murmur_hash.h"

#include <cstring>
#include <vector>

namespace {

// r must lie between 1 and 31, because shifting a 32-bit value by 32 is undefined; the callers use
// 13 and 15.
inline std::uint32_t rotl32(std::uint32_t x, int r) {
    return (x << r) | (x >> (32 - r));
}

// Spreads each input bit over the whole word. Every step is reversible, so two different values
// never become equal here.
inline std::uint32_t fmix32(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

// Reading single bytes needs no alignment. The bytes 01 02 03 04 give 0x04030201; the casts keep
// the top byte from being shifted into the sign bit of an int.
inline std::uint32_t readLE32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace

void MurmurHash3_x86_32(const void* key, int length, std::uint32_t seed, void* out) {
    const auto* data = static_cast<const unsigned char*>(key);
    // A length of 11 gives 2 whole blocks and leaves 3 bytes for the tail.
    const int blocks = length / 4;
    std::uint32_t h1 = seed;
    const std::uint32_t c1 = 0xcc9e2d51;
    const std::uint32_t c2 = 0x1b873593;

    for (int i = 0; i < blocks; ++i) {
        std::uint32_t k1 = readLE32(data + i * 4);
        k1 *= c1;
        k1 = rotl32(k1, 15);
        k1 *= c2;
        h1 ^= k1;
        h1 = rotl32(h1, 13);
        h1 = h1 * 5 + 0xe6546b64;
    }

    const unsigned char* tail = data + blocks * 4;
    std::uint32_t k1 = 0;
    // The cases fall through to gather 1 to 3 leftover bytes into k1, which is mixed in once, in
    // case 1. With no bytes left, h1 stays as it is.
    switch (length & 3) {
    case 3:
        k1 ^= static_cast<std::uint32_t>(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k1 ^= static_cast<std::uint32_t>(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k1 ^= tail[0];
        k1 *= c1;
        k1 = rotl32(k1, 15);
        k1 *= c2;
        h1 ^= k1;
    }

    // Without the length, "a" and "a" followed by a zero byte would hash alike, since a zero tail
    // byte leaves k1 unchanged.
    h1 ^= static_cast<std::uint32_t>(length);
    h1 = fmix32(h1);
    std::memcpy(out, &h1, sizeof h1);
}

namespace ruvo {

std::uint32_t murmurHash(const std::string& text, std::uint32_t seed) {
    std::uint32_t h;
    MurmurHash3_x86_32(text.data(), static_cast<int>(text.size()), seed, &h);
    return h;
}

std::uint32_t murmurHash(const std::u16string& text, std::uint32_t seed) {
    std::vector<unsigned char> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        // Low byte first: the unit 0x0041 is hashed as 41 00 on any host.
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    std::uint32_t h;
    MurmurHash3_x86_32(bytes.data(), static_cast<int>(bytes.size()), seed, &h);
    return h;
}

} // namespace ruvo
