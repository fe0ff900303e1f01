// The texture-crunch kit's two calls, over our own ".crn" container: the magic word "GCRN",
// the length of the DDS file image as a little-endian uint32, then that image compressed with
// zlib, up to the end of the file. The DDS image is what the crunch kit makes: DXT1, DXT3 or
// DXT5 blocks, sides of at most kMaxSide, one face or six; its length must fit its own header.
// Anything else (crunch-compressed files made by other tools among them) is refused with a note
// to the log hook.
#pragma once

#include <cstdint>
#include <functional>

namespace crn {

constexpr char kMagic[4] = {'G', 'C', 'R', 'N'};
constexpr std::uint32_t kHeaderSize = 8;
// The crunch kit's largest level.
constexpr std::uint32_t kMaxSide = 4096;

// A new block holding the DDS file image and its size in *ddsSize; null (and a note) when the
// bytes are not our container. Release the block with crnlib_free.
void* decompressCrnToDds(const void* data, std::uint32_t size, std::uint32_t* ddsSize);
void crnlib_free(void* block);

// Where the layer's notes go (one line each); the default writes them to the standard error.
void setLogHook(std::function<void(const char* line)> hook);

} // namespace crn
