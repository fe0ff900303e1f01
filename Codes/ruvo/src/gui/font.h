// ruvo::GUI::Font: a styled view of a glyph atlas (text colour, display size, shadow and
// outline). Until the glyph atlases exist a font is only its name and style.
#pragma once

#include <cstdint>
#include <string>

namespace ruvo::GUI {

class Font {
public:
    explicit Font(const char* name) : name(name ? name : "") {}
    virtual ~Font() = default;

    const std::string& GetName() const { return name; }

    std::uint32_t colour = 0xFFFFFFFF; // alpha in the high byte
    std::int32_t size = 16;
    std::uint32_t outlineColour = 0xFF000000;
    float outlineWidth = 0.0f;
    std::uint32_t shadowColour = 0xFF000000;
    float shadowOffset = 0.0f;

private:
    std::string name;
};

} // namespace ruvo::GUI
