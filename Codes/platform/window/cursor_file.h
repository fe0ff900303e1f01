// The ".cur" cursor file: a directory of images, each a device-independent bitmap (colour rows
// bottom-up, then a 1-bit transparency mask) with a hot spot. The reader takes uncompressed
// 1-, 4-, 8-, 24- and 32-bit images and refuses the rest; the writer makes one 32-bit image.
// No SDL here, so the data tools can write cursors too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win {

struct CursorImage {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB, top row first
};

// Picks the image nearest width x height (0 x 0: the first), scales it to that size when it
// differs (the hot spot with it). False with a reason when the bytes are not a cursor we read.
bool decodeCursorFile(const std::vector<std::uint8_t>& bytes, int width, int height,
                      CursorImage& out, std::string& error);
// Sizes from 1 to 256; pixels with alpha 0 are masked out.
std::vector<std::uint8_t> encodeCursorFile(const CursorImage& image);

} // namespace win
