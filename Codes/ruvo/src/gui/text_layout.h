// ruvo::GUI::TextLayout: a text laid out in a rect once, as Glyphs::DrawTextInRect places it
// (centred vertically) and Glyphs::MeasureTextInRect measures it: the pen point and code of
// every glyph that gets a cell, and the bounds of those cells. A caption keeps one and lays its
// text out again only when the text, the font's glyphs or scale, the rect, the alignment, the
// character limit or the window size changed; its shadow, outline and text passes and its
// measurements all use the same layout.
#pragma once

#include "core/rect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ruvo::GUI {

struct TextLayout {
    struct Cell {
        float x = 0.0f;
        float y = 0.0f;
        std::uint32_t code = 0;
    };
    std::vector<Cell> cells;
    Rect bounds; // MeasureTextInRect's result

    // What it was laid out for.
    std::uint64_t glyphsSerial = 0; // 0: not laid out
    float scale = 0.0f;
    Rect rect;
    std::int32_t horizontal = 0;
    std::int32_t limit = 0;
    std::int32_t windowWidth = 0;
    std::int32_t windowHeight = 0;
    std::u16string text;
    std::uint32_t layouts = 0; // how many times it was laid out
};

} // namespace ruvo::GUI
