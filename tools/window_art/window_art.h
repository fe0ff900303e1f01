// The window art writer: the game cursor from a pixel-art description and the splash picture
// from a list of shapes, written as ".cur" and 24-bit BMP files.
#pragma once

#include "window/cursor_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Lines of "hotspot X Y", "colour C RRGGBB|AARRGGBB" and, after "pixels", one row of colour
// characters per line; "#" starts a comment. False with a reason for a malformed description.
bool parseCursorArt(const std::string& text, win::CursorImage& out, std::string& error);

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB, top row first
};

// Lines of "size W H", then shapes drawn in order: "gradient X Y W H TOP BOTTOM",
// "rect X Y W H COLOUR", "circle X Y R COLOUR" (colours RRGGBB); shapes are clipped.
bool parsePicture(const std::string& text, Picture& out, std::string& error);

// A bottom-up, uncompressed 24-bit BMP file.
std::vector<std::uint8_t> encodeBmp(const Picture& picture);

} // namespace tools
