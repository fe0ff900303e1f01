// Skin fixtures: small skins made with the skin writer over a 64 x 64 PNG atlas, as memory
// resources, and the little-endian patching that damages them.
#pragma once

#include "resource/data.h"
#include "skin_writer.h"
#include "texture_writer.h"

#include <cstring>
#include <memory>
#include <string>

namespace guitest {

struct ResourceDeleter {
    void operator()(ruvo::ResourceData* resource) const { ruvo::deleteResourceData(resource); }
};
using Resource = std::unique_ptr<ruvo::ResourceData, ResourceDeleter>;

// Ends in a zero byte, as a read file does: layouts are parsed as text.
inline Resource memoryResource(const tools::Bytes& bytes, const std::string& name) {
    char* buffer = new char[bytes.size() + 1];
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = 0;
    return Resource(
        new ruvo::ResourceData(name.c_str(), buffer, static_cast<std::int32_t>(bytes.size()), 0));
}

inline Resource textResource(const std::string& text, const std::string& name) {
    return memoryResource(tools::Bytes(text.begin(), text.end()), name);
}

// A width x height RGBA PNG of one colour (0xRRGGBBAA).
inline tools::Bytes flatPng(int width, int height, std::uint32_t rgba) {
    tools::PngDescription png;
    png.width = width;
    png.height = height;
    for (int i = 0; i < width * height; ++i)
        for (int c = 0; c < 4; ++c)
            png.pixels.push_back(std::uint8_t(rgba >> (24 - 8 * c)));
    return tools::encodePng(png);
}

// A state over the whole atlas with these borders.
inline tools::SkinStateDescription wholeAtlasState(int index, const std::string& atlas,
                                                   std::int32_t border = 4) {
    tools::SkinStateDescription state;
    state.index = index;
    state.atlas = atlas;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const float edges[4] = {0.0f, border / 64.0f, 1.0f - border / 64.0f, 1.0f};
            state.uv[2 * (4 * row + column)] = edges[column];
            state.uv[2 * (4 * row + column) + 1] = edges[row];
        }
    for (std::int32_t& b : state.borders)
        b = border;
    return state;
}

// A skin with one atlas "test/atlas" and one entry (type, name) of one element with the given
// states.
inline tools::SkinDescription oneEntrySkin(int type, const std::string& entryName,
                                           const std::string& elementName,
                                           std::initializer_list<int> states) {
    tools::SkinDescription skin;
    skin.defaultFont.name = "sans.ttf";
    skin.defaultFont.size = 20;
    tools::SkinEntryDescription entry;
    entry.type = type;
    entry.name = entryName;
    tools::SkinElementDescription element;
    element.name = elementName;
    for (int index : states)
        element.states.push_back(wholeAtlasState(index, "test/atlas"));
    entry.elements.push_back(element);
    skin.entries.push_back(entry);
    tools::SkinAtlasDescription atlas;
    atlas.name = "test/atlas";
    atlas.resourceType = 20;
    atlas.image = flatPng(64, 64, 0x336699FF);
    skin.atlases.push_back(atlas);
    return skin;
}

inline void patchInt32(tools::Bytes& bytes, std::size_t at, std::int32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = std::uint8_t(std::uint32_t(value) >> (8 * i));
}

// Where the first entry's name length lies: after "mos", the version, the default font record
// (name length, name, size, five four-byte values) and the entry count.
inline std::size_t firstEntryOffset(const tools::SkinDescription& skin) {
    return 5 + 4 + skin.defaultFont.name.size() + 1 + 20 + 4;
}

} // namespace guitest
