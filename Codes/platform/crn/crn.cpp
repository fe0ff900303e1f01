// Reading our ".crn" container: every length is checked against the bytes actually there, and
// the stream must inflate to exactly the length the header gives.
#include "crn/crn.h"

#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace crn {

namespace {

// Deflate cannot expand beyond about 1032 bytes per input byte; a larger claim is corrupt.
constexpr std::uint64_t kMaxExpansion = 1032;

constexpr std::uint32_t kDdsHeaderSize = 128;

std::uint32_t fourCC(const char (&code)[5]) {
    return std::uint32_t(std::uint8_t(code[0])) | std::uint32_t(std::uint8_t(code[1])) << 8 |
           std::uint32_t(std::uint8_t(code[2])) << 16 | std::uint32_t(std::uint8_t(code[3])) << 24;
}

std::function<void(const char*)>& logHook() {
    static std::function<void(const char*)> hook;
    return hook;
}

void note(const char* format, ...) __attribute__((format(printf, 1, 2)));
void note(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (logHook())
        logHook()(line);
    else
        std::fputs(line, stderr);
}

std::uint32_t readLittleEndian32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

// Inflates the first count bytes of the stream into out; false when the stream gives fewer.
bool inflateStart(const std::uint8_t* packed, uLong packedSize, std::uint8_t* out, uInt count) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(packed);
    stream.avail_in = uInt(packedSize);
    stream.next_out = out;
    stream.avail_out = count;
    int result = Z_OK;
    while (stream.avail_out > 0 && result == Z_OK)
        result = inflate(&stream, Z_NO_FLUSH);
    inflateEnd(&stream);
    return stream.avail_out == 0;
}

// The largest DDS image the container may hold for the DDS header it starts with: what the
// crunch kit itself makes (DXT1, DXT3 or DXT5 blocks, sides up to kMaxSide, a full mip chain at
// most, one face or a cube's six); 0 for any other header.
std::uint64_t largestDds(const std::uint8_t* header) {
    const std::uint32_t height = readLittleEndian32(header + 12);
    const std::uint32_t width = readLittleEndian32(header + 16);
    const std::uint32_t mipCount = readLittleEndian32(header + 28);
    const std::uint32_t code = readLittleEndian32(header + 84);
    const bool cube = readLittleEndian32(header + 112) & 0x200;
    std::uint64_t blockBytes = 0;
    if (code == fourCC("DXT1"))
        blockBytes = 8;
    else if (code == fourCC("DXT3") || code == fourCC("DXT5"))
        blockBytes = 16;
    if (std::memcmp(header, "DDS ", 4) != 0 || readLittleEndian32(header + 4) != 124 ||
        !blockBytes || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return 0;
    std::uint64_t levels = 0;
    std::uint32_t w = width, h = height;
    for (std::uint32_t level = 0; level < std::max(mipCount, 1u); ++level) {
        levels += std::uint64_t((w + 3) / 4) * ((h + 3) / 4) * blockBytes;
        if (w == 1 && h == 1)
            break;
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    return kDdsHeaderSize + levels * (cube ? 6 : 1);
}

} // namespace

void* decompressCrnToDds(const void* data, std::uint32_t size, std::uint32_t* ddsSize) {
    if (ddsSize)
        *ddsSize = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!bytes || !ddsSize || size < kHeaderSize) {
        note("decompressCrnToDds() CRN data of %u bytes is too short\n", size);
        return nullptr;
    }
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
        note("decompressCrnToDds() Unknown CRN format; only our own containers are read\n");
        return nullptr;
    }
    std::uint32_t length = readLittleEndian32(bytes + 4);
    uLong packed = size - kHeaderSize;
    if (length == 0 || length > packed * kMaxExpansion) {
        note("decompressCrnToDds() DDS length %u does not fit %lu compressed bytes\n", length,
             packed);
        return nullptr;
    }
    // The DDS header inside says how large the image can be, before anything is allocated.
    std::uint8_t header[kDdsHeaderSize];
    if (length < kDdsHeaderSize ||
        !inflateStart(bytes + kHeaderSize, packed, header, sizeof header)) {
        note("decompressCrnToDds() Corrupt CRN data (no DDS header)\n");
        return nullptr;
    }
    const std::uint64_t largest = largestDds(header);
    if (largest == 0 || length > largest) {
        note("decompressCrnToDds() DDS length %u does not fit the DDS header it holds\n", length);
        return nullptr;
    }
    void* block = std::malloc(length);
    if (!block) {
        note("decompressCrnToDds() Out of memory for %u bytes\n", length);
        return nullptr;
    }
    uLongf written = length;
    uLong consumed = packed;
    int result = uncompress2(static_cast<Bytef*>(block), &written, bytes + kHeaderSize, &consumed);
    if (result != Z_OK || written != length || consumed != packed) {
        note("decompressCrnToDds() Corrupt CRN data (%s)\n",
             result != Z_OK ? zError(result) : "length mismatch");
        std::free(block);
        return nullptr;
    }
    *ddsSize = length;
    return block;
}

void crnlib_free(void* block) {
    std::free(block);
}

void setLogHook(std::function<void(const char* line)> hook) {
    logHook() = std::move(hook);
}

} // namespace crn
