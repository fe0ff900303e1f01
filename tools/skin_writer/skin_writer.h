// The skin writer: turns a readable skin description into a ".moss" skin file (the format is
// described in Codes/ruvo/src/gui/skin.h), and the dumper turns a ".moss" file back into a
// description, for round trips. A description is a list of lines ("#" starts a comment):
//   font NAME SIZE COLOUR [shadow OFFSET COLOUR] [outline WIDTH COLOUR]
//       the skin's default font (required, first); NAME is a file under "store/fonts/"
//   atlas NAME FILE
//       an atlas packed into the skin; FILE is a power-of-two PNG (or a DDS, JPEG or TGA,
//       which only the "uv" form below can address), relative to the description's root
//   entry TYPE NAME            a skin entry: the control type code and the entry name
//   element NAME               an element of the last entry
//   state INDEX ATLAS (region X Y W H | uv U0 V0 ... U15 V15) borders L T R B [font ...]
//       a state record of the last element; a region is given in atlas pixels and becomes the
//       texture coordinates of the 4 x 4 nine-slice grid with these borders; the optional font
//       takes the arguments of the font line.
// Colours are written RRGGBB or RRGGBBAA (opaque when the alpha is left out) and stored as
// 0xAABBGGRR, red in the low byte, as the engine hands font colours to the renderer.
#pragma once

#include "texture_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct SkinFont {
    std::string name;
    int size = 16;
    std::uint32_t colour = 0xFFFFFFFF; // 0xAABBGGRR
    float shadowOffset = 0.0f;
    std::uint32_t shadowColour = 0xFF000000;
    float outlineWidth = 0.0f;
    std::uint32_t outlineColour = 0xFF000000;
};

struct SkinStateDescription {
    int index = 0;
    std::string atlas;
    bool hasFont = false;
    SkinFont font;
    float uv[32] = {}; // u0, v0, u1, v1, ... row by row from the top left
    std::int32_t borders[4] = {0, 0, 0, 0};
};

struct SkinElementDescription {
    std::string name;
    std::vector<SkinStateDescription> states;
};

struct SkinEntryDescription {
    int type = 0;
    std::string name;
    std::vector<SkinElementDescription> elements;
};

struct SkinAtlasDescription {
    std::string name;
    std::string file;
    std::int32_t resourceType = 20; // the engine's ResourceType: 20 PNG, 21 JPEG, 22 TGA, 23 DDS
    Bytes image;
};

struct SkinDescription {
    SkinFont defaultFont;
    std::vector<SkinEntryDescription> entries;
    std::vector<SkinAtlasDescription> atlases;
};

// Reads the atlas files from root; false with a reason (naming the line) for a malformed
// description, a missing file, a name longer than 64 bytes or an atlas that is not a power of
// two.
bool parseSkinDescription(const std::string& text, const std::string& root, SkinDescription& out,
                          std::string& error);
Bytes writeSkin(const SkinDescription& skin);
// The description of a skin file in the "uv" form; atlas i goes to file "atlasI.EXT" (its image
// in atlases[i]). False with a reason for a file the engine would refuse.
bool dumpSkin(const Bytes& moss, std::string& text, std::vector<SkinAtlasDescription>& atlases,
              std::string& error);

} // namespace tools
