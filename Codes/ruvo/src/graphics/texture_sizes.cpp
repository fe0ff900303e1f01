// The size arithmetic of texture loading.
#include "graphics/texture_sizes.h"

#include <cstring>

namespace ruvo {

// Works out texture sizes and matches names without touching a device or keeping anything between
// calls. The downscale and the fitting change the caller's width and height in place; the others
// only return a result.
bool isQualityExempt(const char* name) {
    return name && (std::strstr(name, "npcs") || std::strstr(name, "items_storage"));
}

void applyQualityDownscale(std::uint32_t& width, std::uint32_t& height, std::int32_t quality,
                           bool mipmaps, bool exempt) {
    if (!mipmaps || width <= 128 || height <= 128)
        return;
    // Levels run from 1 up; anything below divides by 1 rather than by zero or a negative.
    std::uint32_t divisor = quality < 1 || exempt ? 1 : std::uint32_t(quality);
    width /= divisor;
    height /= divisor;
}

std::int32_t reducedLevelCount(std::uint32_t width, std::uint32_t height, bool mipmaps) {
    if (!mipmaps || width % 2 != 0)
        return 0;
    std::int32_t levels = 0;
    // 256 x 128 goes to 128 x 64 and 64 x 32, then stops at the height: 2 levels.
    while (width > 32 && height > 32) {
        width /= 2;
        height /= 2;
        ++levels;
    }
    return levels;
}

std::int32_t fitToMaximum(std::uint32_t& width, std::uint32_t& height, std::uint32_t maxWidth,
                          std::uint32_t maxHeight) {
    std::int32_t skipped = 0;
    while (width > maxWidth) {
        width /= 2;
        height /= 2;
        ++skipped;
    }
    while (height > maxHeight) {
        width /= 2;
        height /= 2;
        ++skipped;
    }
    return skipped;
}

std::uint32_t nextPowerOfTwo(std::uint32_t value) {
    std::uint32_t power = 1;
    if (value == 0)
        return 0;
    // The bound keeps the shift from running out to zero and looping forever; values above it give
    // 0x80000000.
    while (power < value && power < 0x80000000u)
        power <<= 1;
    return power;
}

std::uint64_t dxtLevelBytes(std::uint32_t width, std::uint32_t height, std::uint32_t blockBytes) {
    // Partial blocks count whole: 5 x 5 texels take 2 x 2 blocks, 32 bytes at 8 each.
    return ((std::uint64_t(width) + 3) / 4) * ((std::uint64_t(height) + 3) / 4) * blockBytes;
}

} // namespace ruvo
