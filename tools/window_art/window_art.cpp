// Parsing the window art descriptions and writing BMP files.
#include "window_art.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace tools {

namespace {

// Turns line-based text descriptions into pixel arrays, and a picture into BMP bytes. Both parsers
// first reduce the text to trimmed, comment-free lines, then read each line's leading word to
// decide how the rest is handled. The cursor parser gathers colours and rows and resolves them
// once all lines are read, while the picture parser paints straight onto its canvas, so later
// shapes cover earlier ones. On failure they return false with the reason in error, and the output
// may be partly filled.
constexpr int kMaxPictureSide = 8192;

bool parseColour(const std::string& text, bool withAlpha, std::uint32_t& out) {
    // With at most eight characters, all hex digits, std::stoul cannot throw and the value fits 32
    // bits.
    if ((text.size() != 6 && !(withAlpha && text.size() == 8)) ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    out = static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
    // Six digits mean an opaque colour: "FF8000" becomes 0xFFFF8000, whereas "80FF8000" keeps its
    // own alpha of 0x80.
    if (text.size() == 6 && withAlpha)
        out |= 0xFF000000u;
    return true;
}

// The lines without comments and surrounding blanks; empty lines are dropped.
std::vector<std::string> contentLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The cut applies to pixel rows too, so '#' cannot serve as a colour character. Without a
        // '#', find gives npos and the whole line stays.
        line = line.substr(0, line.find('#'));
        // Files are read in binary, so '\r' is stripped here; otherwise CRLF sources would gain an
        // extra character per pixel row.
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            continue;
        line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
        lines.push_back(line);
    }
    return lines;
}

// BMP numbers are little-endian.
void put(std::vector<std::uint8_t>& b, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

// Blends each 8-bit channel separately and drops alpha. Step 0 gives a and step == steps gives b;
// 0x00 to 0xFF at step 1 of 4 gives 63. The channels are signed ints so that falling values work
// as well, and the max avoids dividing by zero for a shape one row high.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, int step, int steps) {
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int ca = (a >> shift) & 0xFF;
        int cb = (b >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>(ca + (cb - ca) * step / std::max(steps, 1)) << shift;
    }
    return out;
}

} // namespace

bool parseCursorArt(const std::string& text, win::CursorImage& out, std::string& error) {
    std::map<char, std::uint32_t> colours;
    std::vector<std::string> rows;
    bool inPixels = false;
    out = win::CursorImage();
    for (const std::string& line : contentLines(text)) {
        // Once "pixels" is seen there is no way back: every later line is a row, even one that
        // starts with a keyword.
        if (inPixels) {
            rows.push_back(line);
            continue;
        }
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "hotspot") {
            if (!(words >> out.hotX >> out.hotY)) {
                error = "bad hotspot line: " + line;
                return false;
            }
        } else if (word == "colour") {
            std::string key, value;
            std::uint32_t argb;
            if (!(words >> key >> value) || key.size() != 1 || !parseColour(value, true, argb)) {
                error = "bad colour line: " + line;
                return false;
            }
            // A repeated character replaces its earlier colour.
            colours[key[0]] = argb;
        } else if (word == "pixels") {
            inPixels = true;
        } else {
            error = "unknown line: " + line;
            return false;
        }
    }
    // The empty test must come first, since rows[0] is read right after it and sets the width for
    // all rows.
    if (rows.empty() || rows.size() > 256 || rows[0].size() > 256) {
        error = "the pixel rows must number 1 to 256, each 1 to 256 long";
        return false;
    }
    out.width = static_cast<int>(rows[0].size());
    out.height = static_cast<int>(rows.size());
    for (const std::string& row : rows) {
        if (row.size() != rows[0].size()) {
            error = "pixel rows differ in length";
            return false;
        }
        for (char c : row) {
            auto found = colours.find(c);
            if (found == colours.end()) {
                error = std::string("no colour for '") + c + "'";
                return false;
            }
            out.pixels.push_back(found->second);
        }
    }
    // This can only be checked once the size is known; a cursor 32 wide accepts hotX from 0 to 31.
    if (out.hotX < 0 || out.hotY < 0 || out.hotX >= out.width || out.hotY >= out.height) {
        error = "the hot spot lies outside the cursor";
        return false;
    }
    return true;
}

bool parsePicture(const std::string& text, Picture& out, std::string& error) {
    out = Picture();
    for (const std::string& line : contentLines(text)) {
        std::istringstream words(line);
        std::string shape;
        words >> shape;
        if (shape == "size") {
            if (!(words >> out.width >> out.height) || out.width < 1 || out.height < 1 ||
                out.width > kMaxPictureSide || out.height > kMaxPictureSide) {
                error = "bad size line: " + line;
                return false;
            }
            // Starts a black canvas; a second size line discards everything drawn so far. Since
            // both sides are at least 1, a non-empty pixel array also serves as the sign that the
            // size was given.
            out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
            continue;
        }
        if (out.pixels.empty()) {
            error = "shapes before the size: " + line;
            return false;
        }
        int x, y, w, h;
        std::string first, second;
        std::uint32_t top = 0, bottom = 0;
        bool ok;
        if (shape == "gradient") {
            ok = static_cast<bool>(words >> x >> y >> w >> h >> first >> second) &&
                 parseColour(first, false, top) && parseColour(second, false, bottom);
        } else if (shape == "rect") {
            ok = static_cast<bool>(words >> x >> y >> w >> h >> first) &&
                 parseColour(first, false, top);
            // Equal end colours make the shared gradient loop below paint a flat fill.
            bottom = top;
        } else if (shape == "circle") {
            ok = static_cast<bool>(words >> x >> y >> w >> first) && parseColour(first, false, top);
            // The third number is the radius; copying it lets the size check below serve all
            // shapes.
            h = w;
        } else {
            error = "unknown shape: " + line;
            return false;
        }
        if (!ok || w < 0 || h < 0) {
            error = "bad " + shape + " line: " + line;
            return false;
        }
        if (shape == "circle") {
            const long long r = w;
            // The bounds include both ends, so radius 2 spans 5 pixels and radius 0 paints one.
            // Offset (1,1) gives 2 <= 4 and is painted, (2,1) gives 5 and is not. The squares are
            // taken in long long because they can exceed an int.
            for (int py = std::max(0, y - w); py <= std::min(out.height - 1, y + w); ++py)
                for (int px = std::max(0, x - w); px <= std::min(out.width - 1, x + w); ++px)
                    if ((long long)(px - x) * (px - x) + (long long)(py - y) * (py - y) <= r * r)
                        out.pixels[static_cast<std::size_t>(py) * out.width + px] = top;
            continue;
        }
        // Here the far edge is excluded: x = -2 with w = 5 paints columns 0 to 2. The blend step
        // counts from the unclipped y, so a gradient cut off at the top keeps its slope instead of
        // restarting at the canvas edge.
        for (int py = std::max(0, y); py < std::min(out.height, y + h); ++py)
            for (int px = std::max(0, x); px < std::min(out.width, x + w); ++px)
                out.pixels[static_cast<std::size_t>(py) * out.width + px] =
                    mix(top, bottom, py - y, h - 1);
    }
    if (out.pixels.empty()) {
        error = "no size line";
        return false;
    }
    return true;
}

std::vector<std::uint8_t> encodeBmp(const Picture& picture) {
    // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and takes 16.
    const std::uint32_t stride = (static_cast<std::uint32_t>(picture.width) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = stride * static_cast<std::uint32_t>(picture.height);
    std::vector<std::uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    // The file size covers the 14-byte file header and the 40-byte info header, so a 5 by 2
    // picture gives 54 + 32 = 86.
    put(b, 54 + pixelBytes, 4);
    put(b, 0, 4);
    put(b, 54, 4); // pixel data offset
    put(b, 40, 4);
    put(b, static_cast<std::uint32_t>(picture.width), 4);
    put(b, static_cast<std::uint32_t>(picture.height), 4);
    put(b, 1, 2);
    put(b, 24, 2);
    put(b, 0, 4); // uncompressed
    put(b, pixelBytes, 4);
    put(b, 2835, 4); // 72 dpi
    put(b, 2835, 4);
    put(b, 0, 4);
    put(b, 0, 4);
    // The positive height in the header declares bottom-up order, so the last row goes first. Each
    // pixel is stored blue, green, red.
    for (int row = picture.height - 1; row >= 0; --row) {
        std::size_t start = b.size();
        for (int x = 0; x < picture.width; ++x) {
            std::uint32_t rgb = picture.pixels[static_cast<std::size_t>(row) * picture.width + x];
            b.push_back(static_cast<std::uint8_t>(rgb & 0xFF));
            b.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFF));
            b.push_back(static_cast<std::uint8_t>((rgb >> 16) & 0xFF));
        }
        // Fills the row up to the stride with zero bytes, matching the sizes already written in
        // the header.
        b.resize(start + stride, 0);
    }
    return b;
}

} // namespace tools
