// ruvo::GUI::Caption: the text record every text-showing control carries (labels are built on
// it; buttons, check buttons and edits hold one; screens keep their own). It owns one UTF-16
// string and turns what it is given into what it shows:
// - "$key" is replaced by the current language's text for key (a missing key shows as
//   "Not_Found:key"); a key ends at a space, tab, line break, "!" or "." and, in SetText, at
//   ","; in SetTextV at "(" or ")". "\$" is kept as written and starts no key.
// - The two characters "\n" become a line break.
// - SetTextV fills in a printf-style format (wide: %s takes a wide string) in which "\%" prints
//   "%"; SetText stores "\%" as "%%".
// - Texts from layouts go through SetTextFromLayout: a format without arguments, where "%%"
//   prints "%" and every other directive is shown as written.
// - A player's own text (a profile name) must show as typed: SetLiteralText stores a text as
//   given, and SetTextWithLiteralsV fills a format's arguments in as given, after the format's
//   own keys and escapes were handled. SetTextV instead looks keys up in its result, arguments
//   included.
// Draw always centres the text vertically in the rect; the vertical alignment is Layout's.
// Draw and MeasureText lay the text out once and keep that layout until the text, the font's
// glyphs or scale, the rect, the alignment, the character limit or the window size changes.
#pragma once

#include "core/rect.h"
#include "core/vector.h"
#include "gui/text_layout.h"

#include <cstdarg>
#include <cstdint>
#include <string>

namespace ruvo::GUI {

class Font;

class Caption {
public:
    Caption() = default;
    Caption(const Caption&) = delete;
    Caption& operator=(const Caption&) = delete;
    ~Caption() = default;

    // Null clears the text. count < 1 takes the whole text; a larger count than the text has is
    // cut to its length.
    void SetText(const char16_t* text, std::int32_t count = 0);
    // Null or empty: the empty text.
    void SetTextV(const char16_t* format, va_list args);
    void SetTextF(const char16_t* format, ...);
    // As SetTextV with no arguments to fill in.
    void SetTextFromLayout(const char16_t* format);
    // Stored as given: no key looked up, no "\n" or "\%" rewritten. Null clears the text.
    void SetLiteralText(const char16_t* value);
    // A format whose keys (also those its translations name) and escapes are handled before the
    // arguments are filled in; what the arguments hold goes in as given. Null or empty: the
    // empty text.
    void SetTextWithLiteralsV(const char16_t* format, va_list args);
    void SetTextWithLiteralsF(const char16_t* format, ...);
    // When the character limit is not 0: the text in rect, aligned, centred vertically.
    void Draw(Font& font, const Rect& rect);
    // The bounds of the text's cells as Draw lays them out in rect (the font's
    // MeasureTextInRect); the zero rect when the font has no glyphs.
    Rect MeasureText(Font& font, const Rect& rect);
    void Draw3D(Font& font, const Vector3f& p0, const Vector3f& p1, const Vector3f& p2);
    // The text rect inside the cached rect with the margins.
    void Layout(Font& font);
    void CacheRect(const Rect& rect);
    void SetMargins(float left, float top, float right, float bottom);
    void SetVerticalAlignment(std::int32_t value);
    void ResetHorizontalAlignment() { horizontalAlignment = 0; }

    // Null when there is no text.
    const char16_t* GetText() const { return hasText ? text.c_str() : nullptr; }
    bool HasText() const { return hasText; }
    // The rect Layout computed.
    const Rect& GetLayoutRect() const { return textRect; }
    const Rect& GetCachedRect() const { return cachedRect; }
    // The layout Draw and MeasureText keep.
    const TextLayout& GetTextLayout() const { return laidOut; }

    std::int32_t verticalAlignment = 1;   // 0 top, 1 centre, 2 bottom (Layout only)
    std::int32_t horizontalAlignment = 1; // 0 left, 1 centre, 2 right
    Rect margins;                         // pixels, for Layout
    std::int32_t characterLimit = -1;     // -1 all, 0 nothing

private:
    // The format with its keys replaced and "\%" doubled; false for a null or empty format,
    // which leaves the empty text.
    bool prepareFormat(const char16_t* format, std::u16string& work);

    Rect textRect;
    TextLayout laidOut;
    std::u16string text;
    bool hasText = false;
    Rect cachedRect;
};

} // namespace ruvo::GUI
