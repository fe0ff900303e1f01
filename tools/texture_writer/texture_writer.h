// The texture writer: encoders for the image files the engine reads (PNG through libpng, JPEG
// through libjpeg, uncompressed TGA, DDS with any header and payload) and our ".crn" container
// (the magic word "GCRN", the DDS length, the DDS image compressed with zlib). Every encoder
// returns the whole file image, or an empty one when the description cannot be encoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

using Bytes = std::vector<std::uint8_t>;

struct PngDescription {
    int width = 0;
    int height = 0;
    int colorType = 6; // libpng's PNG_COLOR_TYPE_* (0 grey, 2 RGB, 3 palette, 4 grey-alpha, 6 RGBA)
    int bitDepth = 8;
    Bytes pixels;      // packed rows, top row first, in the file's own layout (16-bit big-endian)
    Bytes palette;     // RGB triples, for colour type 3
    Bytes transparent; // the tRNS chunk: alpha per palette entry (type 3)
};
Bytes encodePng(const PngDescription& image);

// components 1 (grey), 3 (RGB) or 4 (CMYK); quality 1 to 100; progressive writes the scans
// of libjpeg's simple progression instead of one sequential scan.
Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels, int quality = 90,
                 bool progressive = false);

// An uncompressed true-colour TGA: the 18-byte header, then the pixels as given.
Bytes encodeTga(int width, int height, int bitsPerPixel, const Bytes& pixels);

// A DDS file: "DDS ", the 124-byte header from these fields, then data.
struct DdsDescription {
    std::uint32_t headerSize = 124;
    std::uint32_t flags = 0x1007; // caps, height, width, pixel format
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth = 0;
    std::uint32_t mipCount = 0;
    std::uint32_t formatFlags = 0x4; // four-character code
    std::string fourCC = "DXT5";
    std::uint32_t bitCount = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    std::uint32_t caps2 = 0;
    Bytes data;
};
Bytes encodeDds(const DdsDescription& dds);
constexpr std::uint32_t kDdsCubeMap = 0x200;      // caps2
constexpr std::uint32_t kDdsDepthFlag = 0x800000; // flags

// DXT1 blocks of an opaque RGBA picture (top row first, width and height multiples of 4): per
// block the lightest and darkest colours and the two between them, each pixel its nearest.
Bytes encodeDxt1(int width, int height, const Bytes& rgba);

// Bytes of one level of DXT blocks (8 bytes a block for DXT1, 16 for DXT3 and DXT5).
std::uint32_t dxtLevelSize(std::uint32_t width, std::uint32_t height, std::uint32_t blockBytes);

Bytes encodeCrn(const Bytes& dds);

bool readFileBytes(const std::string& path, Bytes& out);
bool writeFileBytes(const std::string& path, const Bytes& bytes);

} // namespace tools
