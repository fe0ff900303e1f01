// The six UTF-16 character lists a glyph atlas is built from: punctuation and digits (78, the
// space last), Latin letters (52), Cyrillic letters (64), accented Latin and extra Cyrillic
// letters (161), Japanese (724) and Korean (654). The base set is the punctuation followed by the
// Latin letters, so its first character is U+00A1.
#pragma once

#include <cstddef>

namespace ruvo::GUI {

struct GlyphSet {
    const char16_t* codes;
    std::size_t count;
};

GlyphSet punctuationSet();
GlyphSet latinSet();
GlyphSet cyrillicSet();
GlyphSet accentedSet();
GlyphSet japaneseSet();
GlyphSet koreanSet();

} // namespace ruvo::GUI
