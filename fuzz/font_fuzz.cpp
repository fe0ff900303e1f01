// Fuzz target of the glyph-atlas builder (ruvo::GUI::Glyphs over FreeType): any bytes give an
// atlas, with glyphs or none, whose tables agree with each other and whose texts measure and lay
// out without reaching outside them.
#include "gui/font.h"
#include "resource/data.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 22))
        return 0;
    char* buffer = new char[size + 1];
    if (size)
        std::memcpy(buffer, data, size);
    buffer[size] = 0;
    ruvo::ResourceData resource("store/fonts/fuzz.ttf", buffer, std::int32_t(size), 0);
    // The pixel size from the first byte, so sizes vary too.
    const std::int32_t pixelSize = size ? 4 + data[0] % 60 : 16;
    ruvo::GUI::Glyphs glyphs(resource, pixelSize);
    if (glyphs.getGlyphCount() == 0) {
        if (glyphs.getLargestCode() != 0 || glyphs.GetTextWidth(1.0f, u"abc") != 0.0f)
            std::abort();
        return 0;
    }
    for (std::uint32_t code = 0; code <= std::uint32_t(glyphs.getLargestCode()); ++code)
        if (glyphs.recordOf(code) < 0 || glyphs.recordOf(code) >= glyphs.getGlyphCount())
            std::abort();
    const char16_t text[] = u"Wrapped \x2013 text\n\n\x201C in \x3042 a rect\x00A1";
    const ruvo::Rect rect{10, 10, 60, 200};
    const ruvo::Rect measured = glyphs.MeasureTextInRect(1.0f, text, rect, 1, -1);
    if (measured.left != measured.left || measured.top != measured.top) // NaN
        std::abort();
    glyphs.MeasureGlyphInRect(1.5f, text, rect, 7);
    return 0;
}
