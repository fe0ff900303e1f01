// The sample store's texture list: a readable list of small images drawn from shapes, written as
// RGBA PNG files. Each entry starts with "texture PATH W H" (PATH relative to the store's parent,
// "store/textures/x.png"); shapes follow and are drawn in order, clipped, over transparent black:
//   fill COLOUR
//   gradient X Y W H TOP BOTTOM   (top to bottom)
//   hgradient X Y W H LEFT RIGHT  (left to right)
//   rect X Y W H COLOUR
//   circle X Y R COLOUR
//   soft X Y R COLOUR             (a disc whose alpha falls to 0 at its rim)
//   frame X Y W H T COLOUR        (a rectangle's outline, T pixels thick)
// Colours are RRGGBB (opaque) or RRGGBBAA; shapes replace the pixels they cover, except "soft",
// which is blended over them. "#" starts a comment.
// A cube map starts with "cube PATH SIZE" (PATH ending ".dds", SIZE a multiple of 4): its shapes
// draw on a picture SIZE wide and six faces tall, the faces +x, -x, +y, -y, +z and -z from the
// top, written as one level of DXT1 blocks in a DDS cube map.
// A family of icons is one line, "family FOLDER W H COLOUR NAME...": a W x H picture
// "FOLDER/NAME.png" per name, a flat tile of COLOUR shaded by the name (so neighbours differ)
// in a frame of a darker shade. No shapes follow a family line.
#pragma once

#include "texture_writer.h"

#include <string>
#include <vector>

namespace tools {

struct ListedTexture {
    std::string path;
    int width = 0;
    int height = 0;
    Bytes rgba;        // top row first
    bool cube = false; // six faces of width x width, stacked
};

// RRGGBB (opaque) or RRGGBBAA into 0xRRGGBBAA; false for anything else.
bool parseColour(const std::string& text, std::uint32_t& rgba);

// False with a reason (naming the line) for a malformed list.
bool parseTextureList(const std::string& text, std::vector<ListedTexture>& out, std::string& error);

// Writes every entry as a PNG under root (root + "/" + path), making its folders.
bool writeTextureList(const std::vector<ListedTexture>& list, const std::string& root,
                      std::string& error);

} // namespace tools
