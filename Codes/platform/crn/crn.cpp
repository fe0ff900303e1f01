// Reading our ".crn" container: every length is checked against the bytes actually there, and
// the stream must inflate to exactly the length the header gives.
#include "crn/crn.h"

#include <zlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace crn {

namespace {

// Deflate cannot expand beyond about 1032 bytes per input byte; a larger claim is corrupt.
constexpr std::uint64_t kMaxExpansion = 1032;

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
