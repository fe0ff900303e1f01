// Fuzz target of the glyph-atlas builder (ruvo::GUI::Glyphs over FreeType): any bytes give an
// atlas, with glyphs or none, whose tables agree with each other and whose texts measure and lay
// out without reaching outside them; then texts drawn with it in a frame on the recording device,
// as labels and the HUD draw theirs.
#include "draw_harness.h"
#include "fuzz_support.h"
#include "gui/font.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 22))
        return 0;
    fuzzsupport::quietEngine();
    fuzzsupport::DrawHarness& harness = fuzzsupport::DrawHarness::get();
    fuzzsupport::Resource resource =
        fuzzsupport::memoryResource(data, size, "store/fonts/fuzz.ttf");
    // The pixel size from the first byte, so sizes vary too.
    const std::int32_t pixelSize = size ? 4 + data[0] % 60 : 16;
    ruvo::GUI::Glyphs glyphs(*resource, pixelSize);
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
    harness.frame([&] {
        glyphs.DrawText(0xFFFFFFFF, 5.0f, 5.0f, 1.0f, text);
        glyphs.DrawTextF(0xFF00FF00, 5.0f, 40.0f, 2.0f, u"%d / %s", 42, u"\x3042");
        glyphs.DrawTextClipped(0xFFFF0000, -20.0f, 5.0f, 1.0f, text, rect);
        glyphs.DrawTextInRect(0x80FFFFFF, 0.0f, 0.0f, 1.0f, text, rect, 1, -1, 1);
    });
    return 0;
}
