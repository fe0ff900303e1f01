// The size arithmetic of texture loading, kept apart from the device: the graphics-quality
// downscale of decoded images and their mip-level count, the fitting of DDS images to the
// device's maximum size, the power-of-two correction and the bytes of DXT levels.
#pragma once

#include <cstdint>

namespace ruvo {

// Names exempt from the quality downscale (they contain "npcs" or "items_storage").
bool isQualityExempt(const char* name);

// Divides both sides by the quality level when mipmaps are on and both sides are above 128
// texels. Levels 0 and below, and exempt textures, divide by 1.
void applyQualityDownscale(std::uint32_t& width, std::uint32_t& height, std::int32_t quality,
                           bool mipmaps, bool exempt);

// How often both sides halve while both stay above 32; 0 for an odd width or without mipmaps.
std::int32_t reducedLevelCount(std::uint32_t width, std::uint32_t height, bool mipmaps);

// Halves both sides while the width, then while the height, exceeds the maximum; returns the
// number of halvings.
std::int32_t fitToMaximum(std::uint32_t& width, std::uint32_t& height, std::uint32_t maxWidth,
                          std::uint32_t maxHeight);

// The next power of two at or above value (value itself when it is one, 0 for 0).
std::uint32_t nextPowerOfTwo(std::uint32_t value);

// Bytes of a level of 4 x 4 blocks.
std::uint64_t dxtLevelBytes(std::uint32_t width, std::uint32_t height, std::uint32_t blockBytes);

} // namespace ruvo
