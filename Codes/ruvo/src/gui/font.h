// ruvo::GUI::Font: a styled view of a glyph atlas (text colour, display size, shadow and
// outline). Until the glyph atlases exist a font has no glyphs: it keeps its name and style
// and draws nothing.
#pragma once

#include <cstdint>
#include <string>

namespace ruvo::GUI {

class Glyphs;

class Font {
public:
    Font(Glyphs* glyphs, const char* name) : glyphs(glyphs), name(name ? name : "") {}
    virtual ~Font() = default;

    void SetSize(std::int32_t value) { size = value; }
    std::int32_t GetSize() const { return size; }
    Glyphs* GetGlyphs() const { return glyphs; }
    const std::string& GetName() const { return name; }

    std::uint32_t colour = 0xFFFFFFFF; // alpha in the high byte
    std::uint32_t outlineColour = 0xFF000000;
    float outlineWidth = 0.0f;
    std::uint32_t shadowColour = 0xFF000000;
    float shadowOffset = 0.0f;

private:
    Glyphs* glyphs = nullptr; // the content manager's
    std::string name;
    std::int32_t size = 16;
};

// The glyphs of a font file at a pixel size, shared through the content manager; none yet.
inline Glyphs* loadFontGlyphs(const std::string&, std::int32_t) {
    return nullptr;
}

} // namespace ruvo::GUI
