// The skin records a skinned control draws from: a skin element holds one state record per
// visual state (idle, hover, pressed, focused, disabled, checked), each naming its atlas, the
// nine-slice borders, the texture coordinates of the 4 x 4 vertex grid and the text font.
#pragma once

#include "core/vector.h"

#include <cstdint>

namespace ruvo {
class Texture;
}

namespace ruvo::GUI {

class Font;

constexpr std::int32_t kSkinStateCount = 6;

struct SkinState {
    bool described = false;
    std::int32_t borders[4] = {0, 0, 0, 0}; // left, top, right, bottom, in pixels
    Vector2f uv[16];                        // grid vertices, row by row from the top left
    Texture* texture = nullptr;             // the atlas; the content manager's
    Font* font = nullptr;                   // its own (ownsFont) or the skin's default font
    bool ownsFont = false;
};

class SkinElement {
public:
    SkinElement() = default;
    // A copy shares the textures and fonts of the described records and owns no font.
    SkinElement(const SkinElement& other);
    SkinElement& operator=(const SkinElement&) = delete;
    ~SkinElement();

    // Null for an index outside 0..5.
    SkinState* GetState(std::int32_t index);
    const SkinState* GetState(std::int32_t index) const;
    // Deletes the fonts the records own.
    void freeOwnedFonts();

    SkinState states[kSkinStateCount];
};

} // namespace ruvo::GUI
