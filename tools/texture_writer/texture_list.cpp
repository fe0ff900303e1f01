// The texture list's parser and writer.
#include "texture_list.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

namespace tools {

namespace {

// Turns the text of a texture list into RGBA pictures in memory, then writes them to disk. The
// parser goes line by line: an entry line appends one or more pictures, and a shape line draws
// straight onto the last one, so the order of lines decides the result. Colours travel as packed
// 0xRRGGBBAA values and are stored as R, G, B, A bytes. The writer takes the finished pictures,
// encodes cubes as DXT1 in a DDS file and the rest as PNG, and stops at the first one it can't
// write.
constexpr int kMaxSide = 4096;

// Index 0 is red and 3 is alpha: for 0x11223344, index 1 shifts right by 16 and the cast keeps
// 0x22.
std::uint8_t channel(std::uint32_t rgba, int index) {
    return std::uint8_t(rgba >> (24 - 8 * index));
}

std::uint32_t mix(std::uint32_t a, std::uint32_t b, int step, int steps) {
    // A gradient one pixel wide or tall comes in with steps 0; returning the first colour avoids a
    // division by zero.
    if (steps <= 0)
        return a;
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        int ca = channel(a, i), cb = channel(b, i);
        // Step 0 gives a and step == steps gives b exactly; between them the division truncates,
        // so 0 to 255 at step 1 of 3 is 85.
        int c = ca + (cb - ca) * step / steps;
        out = out << 8 | std::uint32_t(c);
    }
    return out;
}

void setPixel(ListedTexture& t, int x, int y, std::uint32_t rgba) {
    // There is no bounds check here: callers clip x and y to the picture first.
    std::uint8_t* p = &t.rgba[(std::size_t(y) * t.width + x) * 4];
    for (int i = 0; i < 4; ++i)
        p[i] = channel(rgba, i);
}

// "Over" compositing of a colour with coverage a (0..1) onto the pixel.
void blendPixel(ListedTexture& t, int x, int y, std::uint32_t rgba, float a) {
    std::uint8_t* p = &t.rgba[(std::size_t(y) * t.width + x) * 4];
    // Coverage scales the colour's own alpha, so a half-transparent colour at coverage 0.5 adds
    // about a quarter.
    float sa = a * channel(rgba, 3) / 255.0f;
    float da = p[3] / 255.0f;
    float oa = sa + da * (1 - sa);
    for (int i = 0; i < 3; ++i) {
        // Stored colours are not premultiplied, so the weighted sum is divided by the resulting
        // alpha. Over a fully transparent pixel this leaves the new colour undimmed; with both
        // alphas 0 the test avoids 0 / 0.
        float c = oa > 0 ? (channel(rgba, i) * sa + p[i] * da * (1 - sa)) / oa : 0;
        p[i] = std::uint8_t(std::lround(std::clamp(c, 0.0f, 255.0f)));
    }
    p[3] = std::uint8_t(std::lround(oa * 255));
}

void fillRect(ListedTexture& t, int x, int y, int w, int h, std::uint32_t a, std::uint32_t b,
              bool horizontal) {
    // Only the loop bounds are clipped; gradient steps still count from the unclipped x and y.
    // With x = -2 and w = 5 the first visible column is step 2 of 4, the middle of the gradient. A
    // zero or negative w or h draws nothing.
    for (int py = std::max(0, y); py < std::min(t.height, y + h); ++py)
        for (int px = std::max(0, x); px < std::min(t.width, x + w); ++px)
            setPixel(t, px, py, horizontal ? mix(a, b, px - x, w - 1) : mix(a, b, py - y, h - 1));
}

// FNV-1a: a name's steady shade.
std::uint32_t nameHash(const std::string& name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return h;
}

// The colour lightened or darkened by the name, one channel nudged further.
std::uint32_t shade(std::uint32_t rgba, const std::string& name) {
    const std::uint32_t h = nameHash(name);
    // The low three bits pick a factor from 0.65 to 1.35 and the bits above them pick the nudged
    // channel. A hash of 13 gives 1.15 and green, so a channel of 100 becomes 115, or 155 for
    // green.
    const float factor = 0.65f + 0.1f * float(h % 8);
    const int nudged = int((h >> 3) % 3);
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        float c = channel(rgba, i) * factor + (i == nudged ? 40.0f : 0.0f);
        out = out << 8 | std::uint32_t(std::lround(std::clamp(c, 0.0f, 255.0f)));
    }
    return out << 8 | channel(rgba, 3);
}

std::uint32_t darker(std::uint32_t rgba) {
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i)
        out = out << 8 | std::uint32_t(channel(rgba, i) / 2);
    return out << 8 | channel(rgba, 3);
}

// A test on the text alone: two dots in a row are refused wherever they stand, so "a..b.png" fails
// just as "../x.png" does.
bool insideStore(const std::string& path) {
    return !path.empty() && path[0] != '/' && path.find("..") == std::string::npos;
}

} // namespace

bool parseColour(const std::string& text, std::uint32_t& rgba) {
    if (text.size() != 6 && text.size() != 8)
        return false;
    std::uint32_t value = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        value = value << 4 | std::uint32_t(d);
    }
    // Six digits get an alpha of FF below them, so FF8000 becomes 0xFF8000FF. The output is set
    // only on success.
    rgba = text.size() == 6 ? (value << 8 | 0xFF) : value;
    return true;
}

bool parseTextureList(const std::string& text, std::vector<ListedTexture>& out,
                      std::string& error) {
    // Earlier contents are dropped. After a failure the entries read so far remain, so the result
    // must be checked before the list is used.
    out.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool afterFamily = false;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in a message matches the line in the
        // file.
        ++number;
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string shape;
        if (!(words >> shape))
            continue;
        auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why + ": " + line;
            return false;
        };
        if (shape == "texture") {
            ListedTexture t;
            if (!(words >> t.path >> t.width >> t.height) || t.width < 1 || t.height < 1 ||
                t.width > kMaxSide || t.height > kMaxSide)
                return bad("bad texture line");
            if (!insideStore(t.path))
                return bad("the path must stay inside the store");
            t.rgba.assign(std::size_t(t.width) * t.height * 4, 0);
            out.push_back(std::move(t));
            afterFamily = false;
            continue;
        }
        if (shape == "cube") {
            ListedTexture t;
            int size = 0;
            // kMaxSide / 6 is 682, so the largest size is 680 and its stacked picture is 4080
            // tall. Multiples of 4 are needed because encodeDxt1 takes whole 4 x 4 blocks, and
            // they keep a block from spanning two faces.
            if (!(words >> t.path >> size) || size < 4 || size % 4 || size > kMaxSide / 6)
                return bad("bad cube line");
            if (!insideStore(t.path))
                return bad("the path must stay inside the store");
            if (t.path.size() < 4 || t.path.compare(t.path.size() - 4, 4, ".dds") != 0)
                return bad("a cube map is a .dds file");
            t.width = size;
            t.height = 6 * size;
            t.cube = true;
            t.rgba.assign(std::size_t(t.width) * t.height * 4, 0);
            out.push_back(std::move(t));
            afterFamily = false;
            continue;
        }
        if (shape == "family") {
            std::string folder, colour, name;
            int w = 0, h = 0;
            std::uint32_t rgba = 0;
            if (!(words >> folder >> w >> h >> colour) || w < 1 || h < 1 || w > kMaxSide ||
                h > kMaxSide || !parseColour(colour, rgba))
                return bad("bad family line");
            if (!insideStore(folder))
                return bad("the path must stay inside the store");
            bool any = false;
            while (words >> name) {
                if (name.find('/') != std::string::npos || name.find("..") != std::string::npos)
                    return bad("a family name is a file name");
                ListedTexture t;
                t.path = folder + "/" + name + ".png";
                t.width = w;
                t.height = h;
                t.rgba.assign(std::size_t(w) * h * 4, 0);
                const std::uint32_t face = shade(rgba, name);
                // A sixteenth of the shorter side, but at least one pixel: 64 x 48 gives 3, and 8
                // x 8 gives 1.
                const int thick = std::max(1, std::min(w, h) / 16);
                // The whole tile is painted dark first and the face laid over it, inset by the
                // frame. On a tile 2 pixels wide the inset is empty and only the frame colour
                // shows.
                fillRect(t, 0, 0, w, h, darker(face), darker(face), false);
                fillRect(t, thick, thick, w - 2 * thick, h - 2 * thick, face, face, false);
                out.push_back(std::move(t));
                any = true;
            }
            if (!any)
                return bad("a family without names");
            afterFamily = true;
            continue;
        }
        if (out.empty())
            return bad("a shape before the first texture");
        if (afterFamily)
            return bad("a shape after a family line");
        // The reference stays valid because nothing is appended to the vector while a shape is
        // drawn.
        ListedTexture& t = out.back();
        int x = 0, y = 0, w = 0, h = 0, r = 0, thick = 0;
        std::string c1, c2;
        std::uint32_t a = 0, b = 0;
        if (shape == "fill") {
            if (!(words >> c1) || !parseColour(c1, a))
                return bad("bad fill line");
            fillRect(t, 0, 0, t.width, t.height, a, a, false);
        } else if (shape == "gradient" || shape == "hgradient") {
            if (!(words >> x >> y >> w >> h >> c1 >> c2) || !parseColour(c1, a) ||
                !parseColour(c2, b) || w < 0 || h < 0)
                return bad("bad " + shape + " line");
            fillRect(t, x, y, w, h, a, b, shape == "hgradient");
        } else if (shape == "rect") {
            if (!(words >> x >> y >> w >> h >> c1) || !parseColour(c1, a) || w < 0 || h < 0)
                return bad("bad rect line");
            fillRect(t, x, y, w, h, a, a, false);
        } else if (shape == "frame") {
            if (!(words >> x >> y >> w >> h >> thick >> c1) || !parseColour(c1, a) || w < 0 ||
                h < 0 || thick < 1)
                return bad("bad frame line");
            // Top, bottom, left and right bars. They overlap at the corners, which doesn't show
            // even with a translucent colour because fillRect replaces pixels.
            fillRect(t, x, y, w, thick, a, a, false);
            fillRect(t, x, y + h - thick, w, thick, a, a, false);
            fillRect(t, x, y, thick, h, a, a, false);
            fillRect(t, x + w - thick, y, thick, h, a, a, false);
        } else if (shape == "circle" || shape == "soft") {
            if (!(words >> x >> y >> r >> c1) || !parseColour(c1, a) || r < 0)
                return bad("bad " + shape + " line");
            // Both ends are inclusive, so a disc is 2r + 1 pixels across and a circle of radius 0
            // is a single pixel.
            for (int py = std::max(0, y - r); py <= std::min(t.height - 1, y + r); ++py)
                for (int px = std::max(0, x - r); px <= std::min(t.width - 1, x + r); ++px) {
                    const double d2 = double(px - x) * (px - x) + double(py - y) * (py - y);
                    if (d2 > double(r) * r)
                        continue;
                    if (shape == "circle") {
                        setPixel(t, px, py, a);
                    } else if (r > 0) {
                        // f runs from 1 at the centre to 0 at the rim, and the smoothstep curve
                        // flattens both ends: three quarters of the way out, f = 0.25 gives a
                        // coverage of about 0.16. Radius 0 never gets here, which avoids dividing
                        // by it.
                        const float f = 1.0f - float(std::sqrt(d2) / r);
                        blendPixel(t, px, py, a, f * f * (3 - 2 * f));
                    }
                }
        } else {
            return bad("unknown shape");
        }
        std::string extra;
        if (words >> extra)
            return bad("trailing words");
    }
    if (out.empty()) {
        error = "no texture in the list";
        return false;
    }
    return true;
}

bool writeTextureList(const std::vector<ListedTexture>& list, const std::string& root,
                      std::string& error) {
    for (const ListedTexture& t : list) {
        const std::filesystem::path file = std::filesystem::path(root) / t.path;
        std::error_code ec;
        // With an error code this reports failure without throwing; a missing folder then shows up
        // as a failed write below.
        std::filesystem::create_directories(file.parent_path(), ec);
        if (t.cube) {
            DdsDescription dds;
            // A cube map's header gives the size of one face, not of the stacked picture.
            dds.width = dds.height = std::uint32_t(t.width);
            dds.mipCount = 1;
            dds.fourCC = "DXT1";
            dds.caps2 = kDdsCubeMap;
            // The faces are opaque: the sky shows no alpha.
            Bytes opaque = t.rgba;
            for (std::size_t i = 3; i < opaque.size(); i += 4)
                opaque[i] = 255;
            // Blocks are encoded row by row from the top, so the stacked picture comes out as one
            // whole face after another. At size 8 each face is 4 blocks, or 32 bytes.
            dds.data = encodeDxt1(t.width, t.height, opaque);
            if (dds.data.empty() || !writeFileBytes(file.string(), encodeDds(dds))) {
                error = "can't write " + file.string();
                return false;
            }
            continue;
        }
        PngDescription png;
        png.width = t.width;
        png.height = t.height;
        // PNG colour type 6 is RGBA, matching the four bytes a pixel held in t.rgba.
        png.colorType = 6;
        png.pixels = t.rgba;
        const Bytes bytes = encodePng(png);
        // An empty result means the encoder refused the picture. Files written for earlier entries
        // stay on disk.
        if (bytes.empty() || !writeFileBytes(file.string(), bytes)) {
            error = "can't write " + file.string();
            return false;
        }
    }
    return true;
}

} // namespace tools
