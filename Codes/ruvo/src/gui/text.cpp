// Caption text: keys, escapes, formats, drawing and layout.
#include "gui/text.h"

#include "core/logger.h"
#include "core/string_utils.h"
#include "gui/font.h"
#include "resource/locale_manager.h"

#include <algorithm>
#include <cstring>

namespace ruvo::GUI {

namespace {

// Translations may name keys again; a text that leads back to itself stops here.
constexpr int kMaxKeyReplacements = 64;

// The current language's text of key, as UTF-16.
std::u16string translation(const std::u16string& key) {
    return utf8ToUtf16(LocaleManager::getInstance().getString(toString(key)));
}

bool endsKey(char16_t c, const char16_t* stops) {
    for (const char16_t* s = stops; *s; ++s)
        if (c == *s)
            return true;
    return false;
}

// Where the key starting after the "$" at dollar ends.
std::size_t keyEnd(const std::u16string& text, std::size_t dollar, const char16_t* stops) {
    std::size_t end = dollar + 1;
    while (end < text.size() && !endsKey(text[end], stops))
        ++end;
    return end;
}

bool escaped(const std::u16string& text, std::size_t at) {
    return at > 0 && text[at - 1] == u'\\';
}

// SetTextV's keys: left to right, the inserted texts not searched again.
void replaceFormatKeys(std::u16string& work) {
    static const char16_t stops[] = u" \n\r\t.!()";
    for (std::size_t i = 0; i < work.size();) {
        if (work[i] != u'$' || escaped(work, i)) {
            ++i;
            continue;
        }
        const std::size_t end = keyEnd(work, i, stops);
        const std::u16string value = translation(work.substr(i + 1, end - i - 1));
        work.replace(i, end - i, value);
        i += value.size();
    }
}

// SetText's keys: searched again from the start after each replacement, so translations may
// use keys; a text that leads back to itself stops after kMaxKeyReplacements (logged with
// source, the text as given).
void expandKeys(std::u16string& work, const std::u16string& source) {
    static const char16_t stops[] = u" \n\r\t!.,";
    int replacements = 0;
    std::size_t from = 0;
    while (true) {
        const std::size_t dollar = work.find(u'$', from);
        if (dollar == std::u16string::npos)
            break;
        if (escaped(work, dollar)) {
            from = dollar + 1;
            continue;
        }
        if (++replacements > kMaxKeyReplacements) {
            Logger::getInstance().warning("Caption::SetText() More than %d keys in '%s': the rest "
                                          "stay as written\n",
                                          kMaxKeyReplacements, toString(source).c_str());
            break;
        }
        const std::size_t end = keyEnd(work, dollar, stops);
        work.replace(dollar, end - dollar, translation(work.substr(dollar + 1, end - dollar - 1)));
        from = 0;
    }
}

bool isOneOf(char16_t c, const char* set) {
    return c != 0 && c < 128 && std::strchr(set, static_cast<char>(c)) != nullptr;
}

// Just past the printf directive starting at the "%" at start, read as vwstrprintf reads it:
// flags, width, precision, length, then one conversion character.
std::size_t directiveEnd(const std::u16string& format, std::size_t start) {
    std::size_t i = start + 1;
    while (i < format.size() && isOneOf(format[i], "-+ #0"))
        ++i;
    auto number = [&] {
        if (i < format.size() && format[i] == u'*')
            ++i;
        else
            while (i < format.size() && format[i] >= u'0' && format[i] <= u'9')
                ++i;
    };
    number();
    if (i < format.size() && format[i] == u'.') {
        ++i;
        number();
    }
    while (i < format.size() && isOneOf(format[i], "hlLzjtqI64"))
        ++i;
    return std::min(i + 1, format.size());
}

} // namespace

void Caption::SetText(const char16_t* source, std::int32_t count) {
    if (!source) {
        text.clear();
        hasText = false;
        return;
    }
    const std::size_t size = wcsLength(source);
    const std::size_t n =
        count < 1 ? size : std::min(size, static_cast<std::size_t>(count)); // never past the end
    std::u16string work(source, n);
    expandKeys(work, std::u16string(source, n));
    replaceAll(work, u"\\n", u"\n");
    replaceAll(work, u"\\%", u"%%");
    text = std::move(work);
    hasText = true;
}

void Caption::SetLiteralText(const char16_t* value) {
    text = value ? value : u"";
    hasText = value != nullptr;
}

void Caption::SetTextWithLiteralsV(const char16_t* format, va_list args) {
    std::u16string work;
    if (!prepareFormat(format, work))
        return;
    // Each run of text between two directives is treated as SetTextV's result would be (keys,
    // "\n", "\%"), then made a format again; the directives stay for the arguments.
    std::u16string literal;
    std::u16string out;
    auto flush = [&] {
        expandKeys(literal, literal);
        replaceAll(literal, u"\\n", u"\n");
        replaceAll(literal, u"\\%", u"%%");
        replaceAll(literal, u"%", u"%%");
        out += literal;
        literal.clear();
    };
    for (std::size_t i = 0; i < work.size(); ++i) {
        if (work[i] != u'%') {
            literal.push_back(work[i]);
            continue;
        }
        if (i + 1 < work.size() && work[i + 1] == u'%') {
            literal.push_back(u'%');
            ++i;
            continue;
        }
        flush();
        const std::size_t end = directiveEnd(work, i);
        out.append(work, i, end - i);
        i = end - 1;
    }
    flush();
    text = vwstrprintf(out.c_str(), args);
    hasText = true;
}

void Caption::SetTextWithLiteralsF(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    SetTextWithLiteralsV(format, args);
    va_end(args);
}

bool Caption::prepareFormat(const char16_t* format, std::u16string& work) {
    if (!format || !*format) {
        text.clear();
        hasText = true;
        return false;
    }
    work = format;
    replaceFormatKeys(work);
    replaceAll(work, u"\\%", u"%%");
    return true;
}

void Caption::SetTextV(const char16_t* format, va_list args) {
    std::u16string work;
    if (prepareFormat(format, work))
        SetText(vwstrprintf(work.c_str(), args).c_str());
}

void Caption::SetTextF(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    SetTextV(format, args);
    va_end(args);
}

void Caption::SetTextFromLayout(const char16_t* format) {
    std::u16string work;
    if (prepareFormat(format, work))
        SetText(formatWithoutArguments(work.c_str()).c_str());
}

void Caption::Draw(Font& font, const Rect& rect) {
    if (characterLimit == 0)
        return;
    CacheRect(rect);
    // Another horizontal alignment keeps each pass's own pen, which the passes do not share.
    if (horizontalAlignment < 0 || horizontalAlignment > 2) {
        font.DrawTextInRect(rect.left, rect.top, GetText(), horizontalAlignment, characterLimit, 1,
                            rect);
        return;
    }
    font.DrawLayout(
        font.LayoutTextInRect(laidOut, GetText(), horizontalAlignment, characterLimit, rect));
}

Rect Caption::MeasureText(Font& font, const Rect& rect) {
    if (!font.GetGlyphs())
        return {};
    return font.LayoutTextInRect(laidOut, GetText(), horizontalAlignment, characterLimit, rect)
        .bounds;
}

void Caption::Draw3D(Font& font, const Vector3f& p0, const Vector3f& p1, const Vector3f& p2) {
    font.DrawText3D(p0, p1, p2, GetText());
}

namespace {

// One axis of Layout: the text's extent of size inside [low, high] with its margins.
void placeAlong(float low, float high, float size, float marginLow, float marginHigh,
                std::int32_t alignment, float& outLow, float& outHigh) {
    if (alignment < 0 || alignment > 2)
        return;
    if (alignment == 0)
        outLow = low + marginLow;
    else if (alignment == 1)
        outLow = low + (high - low) * 0.5f - size * 0.5f;
    else
        outLow = high - (size + marginHigh);
    if (alignment != 0 && outLow < low)
        outLow = low + marginLow;
    outHigh = high - marginHigh;
}

} // namespace

void Caption::Layout(Font& font) {
    const Rect& r = cachedRect;
    placeAlong(r.left, r.right, font.GetLiteralTextWidth(GetText()), margins.left, margins.right,
               horizontalAlignment, textRect.left, textRect.right);
    placeAlong(r.top, r.bottom, font.GetLineHeight(), margins.top, margins.bottom,
               verticalAlignment, textRect.top, textRect.bottom);
}

void Caption::CacheRect(const Rect& rect) {
    if (rect != cachedRect)
        cachedRect = rect;
}

void Caption::SetMargins(float left, float top, float right, float bottom) {
    const Rect value{left, top, right, bottom};
    if (value != margins)
        margins = value;
}

void Caption::SetVerticalAlignment(std::int32_t value) {
    if (value != verticalAlignment)
        verticalAlignment = value;
}

} // namespace ruvo::GUI
