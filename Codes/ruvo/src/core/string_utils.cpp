// Text formatting and conversion.
#include "core/string_utils.h"

#include "core/logger.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ruvo {

// Formats, converts, searches and splits narrow and wide text, with results depending on the
// arguments alone. The narrow formatters hand the whole format to vsnprintf, while vwstrprintf
// walks a UTF-16 format itself, lays out text conversions by hand and passes numeric ones to
// snprintf one at a time. Two conversion families stand side by side: toWString and toString map
// bytes to units unchanged, and the UTF-8 functions share decodeUtf8, which validates each
// sequence before any unit is produced from it. The duplicating helpers at the end allocate with
// malloc, so their results belong to the caller.
std::string strprintf(const char* format, ...) {
    if (!format || !*format)
        return {};
    char buffer[260] = {};
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so a result of 260 already means
    // one character was lost to the terminator.
    if (n >= static_cast<int>(sizeof buffer))
        Logger::getInstance().error(
            "std::string __cdecl strprintf(const char * format, ...) -> len == 260");
    return buffer;
}

std::string pathprintf(const char* format, ...) {
    if (!format || !*format)
        return {};
    va_list args;
    va_start(args, format);
    // Measuring consumes the list it reads, so it works on a copy and args stays fresh for the
    // pass that writes.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // The extra character gives vsnprintf room for its terminator; the second resize takes it
        // off again, so size() counts the text alone.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

namespace {

constexpr size_t kWideLimit = 2047;

// Appends narrow text as units, byte per unit.
void appendBytes(std::u16string& out, const char* text, size_t n) {
    // The cast keeps bytes of 0x80 and above positive: 0xE9 becomes unit 0x00E9, where a signed
    // char would widen to 0xFFE9.
    for (size_t i = 0; i < n; ++i)
        out.push_back(static_cast<unsigned char>(text[i]));
}

} // namespace

std::u16string wstrprintf(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::u16string out = vwstrprintf(format, args);
    va_end(args);
    return out;
}

std::u16string vwstrprintf(const char16_t* format, va_list source) {
    std::u16string out;
    if (!format || !*format)
        return out;
    va_list args;
    va_copy(args, source);
    // The limit is tested between pieces only, so a single long conversion can overshoot it; the
    // resize at the end trims that excess.
    for (const char16_t* p = format; *p && out.size() < kWideLimit; ++p) {
        if (*p != u'%') {
            out.push_back(*p);
            continue;
        }
        // One conversion: flags, width, precision, length, conversion letter. Numbers are
        // handed to snprintf with the same conversion, narrowed.
        const char16_t* convStart = p;
        const char16_t* q = p + 1;
        std::string spec = "%";
        bool leftAlign = false;
        while (*q && *q < 128 && std::strchr("-+ #0", static_cast<char>(*q))) {
            // Remembered apart from spec because text conversions are padded by hand below, while
            // numbers leave alignment to snprintf.
            leftAlign |= *q == u'-';
            spec.push_back(static_cast<char>(*q++));
        }
        // Reads a width or precision from digits or, for a star, from the next argument, and
        // copies it into spec as it goes. The result is -1 when none is given; "12" builds up as
        // 1, then 1 * 10 + 2.
        auto takeNumber = [&]() -> int {
            if (*q == u'*') {
                ++q;
                int value = va_arg(args, int);
                spec += std::to_string(value);
                return value;
            }
            int value = -1;
            while (*q >= u'0' && *q <= u'9') {
                value = (value < 0 ? 0 : value * 10) + (*q - u'0');
                spec.push_back(static_cast<char>(*q++));
            }
            return value;
        };
        int width = takeNumber();
        int precision = -1;
        if (*q == u'.') {
            spec.push_back('.');
            ++q;
            // A point without digits counts as precision 0, so "%.s" prints no text at all.
            precision = std::max(takeNumber(), 0);
        }
        std::string length;
        while (*q && *q < 128 && std::strchr("hlLzjtqI64", static_cast<char>(*q)))
            length.push_back(static_cast<char>(*q++));
        if (length == "I64")
            length = "ll"; // Windows' 64-bit length
        const char16_t conv = *q;
        // A format that ends inside a conversion drops that conversion and keeps what came before:
        // "50%" gives "50".
        if (!conv)
            break;
        // Leaves p on the conversion letter, so the loop's own ++p moves to the character after
        // it, also when a case ends in continue.
        p = q;
        const bool narrowArg = length == "h";
        char buffer[512];
        int n = 0;
        switch (conv) {
        case u'%':
            out.push_back(u'%');
            // continue belongs to the outer loop: the output is already in place, and the append
            // of buffer after the switch is for numbers only.
            continue;
        case u's':
        case u'S': {
            // %S swaps the sense, as in the wide printf of the original platform.
            bool narrow = (conv == u's') == narrowArg;
            std::u16string text;
            if (narrow) {
                const char* s = va_arg(args, const char*);
                text = toWString(s ? s : "(null)");
            } else {
                const char16_t* s = va_arg(args, const char16_t*);
                text = s ? std::u16string(s) : u"(null)";
            }
            // Precision cuts before width pads: "%5.2s" over "abc" gives three spaces and "ab".
            if (precision >= 0 && text.size() > static_cast<size_t>(precision))
                text.resize(static_cast<size_t>(precision));
            size_t pad = width > 0 && static_cast<size_t>(width) > text.size()
                             ? static_cast<size_t>(width) - text.size()
                             : 0;
            if (!leftAlign)
                out.append(pad, u' ');
            out += text;
            if (leftAlign)
                out.append(pad, u' ');
            continue;
        }
        case u'c':
        case u'C': {
            // Character arguments arrive promoted to int in a variable argument list, so they must
            // be read as int.
            int ch = va_arg(args, int);
            out.push_back(static_cast<char16_t>(narrowArg ? static_cast<unsigned char>(ch) : ch));
            continue;
        }
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o':
            spec += length;
            spec.push_back(static_cast<char>(conv));
            // Each argument must be read with the size it was passed in, or the reads after it may
            // go astray. Types shorter than int arrive promoted, so h and hh belong to the last
            // branch.
            if (length == "ll" || length == "j" || length == "q")
                n = std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, long long));
            else if (length == "l" || length == "z" || length == "t")
                n = std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, long));
            else
                n = std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, int));
            break;
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            // A float arrives promoted to double, so only L calls for another argument type; other
            // length letters are left out of spec.
            if (length == "L") {
                spec += "L";
                spec.push_back(static_cast<char>(conv));
                n = std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, long double));
            } else {
                spec.push_back(static_cast<char>(conv));
                n = std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, double));
            }
            break;
        case u'p':
            spec.push_back('p');
            n = std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, void*));
            break;
        default:
            // An unknown conversion is shown as written and consumes no argument.
            out.append(convStart, static_cast<size_t>(q - convStart + 1));
            continue;
        }
        // snprintf reports the uncut length, so the copy is held to the 511 characters buffer can
        // carry. A negative result, its error sign, adds nothing.
        if (n > 0)
            appendBytes(out, buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
    }
    va_end(args);
    if (out.size() > kWideLimit)
        out.resize(kWideLimit);
    return out;
}

// Nothing is decoded here: the UTF-8 bytes C3 A9 become the two units 00C3 and 00A9, not the
// single 00E9 that utf8ToUtf16 gives.
std::u16string toWString(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    appendBytes(out, text.data(), text.size());
    return out;
}

std::string toString(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t unit : text) {
        if (unit > 0xFF)
            break; // what the conversion could not take ends the result
        out.push_back(static_cast<char>(unit));
    }
    return out;
}

namespace {

// Decodes one code point at bytes[pos]; returns its byte length, or 0 for an invalid sequence.
size_t decodeUtf8(const unsigned char* bytes, size_t length, size_t pos, std::uint32_t& value) {
    unsigned char lead = bytes[pos];
    if (lead < 0x80) {
        value = lead;
        return 1;
    }
    size_t count;
    std::uint32_t minimum;
    // C0 and C1 could start only overlong forms, F5 and above would pass U+10FFFF, and 80 to BF
    // are continuation bytes; as leads they all reach the rejecting branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the input is refused before its missing bytes would be
    // read.
    if (pos + count > length)
        return 0;
    for (size_t i = 1; i < count; ++i) {
        unsigned char b = bytes[pos + i];
        if (b < 0x80 || b > 0xBF)
            return 0;
        // Each continuation byte adds six bits. For E2 82 AC the value goes from 0x2 to 0x82 to
        // 0x20AC.
        value = (value << 6) | (b & 0x3F);
    }
    // The minimum catches overlong forms: E0 80 AF decodes to 0x2F, which is below the 0x800 that
    // three bytes must reach.
    if (value < minimum || value > 0x10FFFF)
        return 0;
    return count;
}

} // namespace

std::int32_t utf8Utf16Length(const unsigned char* bytes, std::size_t length) {
    std::int32_t units = 0;
    for (size_t pos = 0; pos < length;) {
        std::uint32_t value;
        size_t n = decodeUtf8(bytes, length, pos, value);
        if (n == 0)
            return -2;
        // Values above 0xFFFF take a surrogate pair, hence two units.
        units += value > 0xFFFF ? 2 : 1;
        pos += n;
    }
    return units;
}

std::int32_t utf8ToUtf16(const unsigned char* bytes, std::size_t length, char16_t* output,
                         std::size_t outputCount) {
    // Lets a caller ask for the size first, allocate, and call again with the same input.
    if (outputCount == 0)
        return utf8Utf16Length(bytes, length);
    size_t written = 0;
    for (size_t pos = 0; pos < length;) {
        std::uint32_t value;
        size_t n = decodeUtf8(bytes, length, pos, value);
        if (n == 0)
            return -2;
        if (value > 0xFFFF) {
            // Room for both halves is checked before either is written, so the output never ends
            // in half a pair.
            if (written + 2 > outputCount)
                return -1;
            // U+1F600 less 0x10000 is 0xF600; its upper bits, 0x3D, give D83D, and the low ten
            // bits, 0x200, give DE00. The subtraction leaves the low ten bits alone, so the second
            // line can mask value directly.
            output[written++] = static_cast<char16_t>(((value - 0x10000) >> 10) | 0xD800);
            output[written++] = static_cast<char16_t>((value & 0x3FF) | 0xDC00);
        } else {
            if (written + 1 > outputCount)
                return -1;
            output[written++] = static_cast<char16_t>(value);
        }
        pos += n;
    }
    return static_cast<std::int32_t>(written);
}

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t pos = 0; pos < text.size();) {
        std::uint32_t value;
        size_t n = decodeUtf8(bytes, text.size(), pos, value);
        if (n == 0)
            break;
        if (value > 0xFFFF) {
            out.push_back(static_cast<char16_t>(((value - 0x10000) >> 10) | 0xD800));
            out.push_back(static_cast<char16_t>((value & 0x3FF) | 0xDC00));
        } else {
            out.push_back(static_cast<char16_t>(value));
        }
        pos += n;
    }
    return out;
}

std::string makeString(const char* text) {
    // Building a std::string from a null pointer is undefined, so null becomes an empty string
    // here.
    return text ? std::string(text) : std::string();
}

namespace {

template <typename S> void replaceAllImpl(S& text, const S& from, const S& to) {
    // An empty pattern matches at every position, and the loop below would never finish.
    if (from.empty())
        return;
    // Resuming behind the inserted text lets the replacement contain the pattern: "a" to "aa"
    // turns "aa" into "aaaa" and stops.
    for (size_t pos = text.find(from); pos != S::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

} // namespace

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    replaceAllImpl(text, from, to);
}

void replaceAll(std::u16string& text, const std::u16string& from, const std::u16string& to) {
    replaceAllImpl(text, from, to);
}

std::vector<std::string> splitString(const std::string& text, const std::string& delimiters) {
    std::vector<std::string> tokens;
    // pos always stands on the first character of a token, so a run of delimiters acts as one gap:
    // ",a,,b" split at "," gives "a" and "b". Text made only of delimiters gives an empty list.
    size_t pos = text.find_first_not_of(delimiters);
    while (pos != std::string::npos) {
        size_t end = text.find_first_of(delimiters, pos);
        tokens.push_back(
            text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
    return tokens;
}

void replaceChar(char* begin, char* end, char from, char to) {
    // A null begin ends the loop at once.
    for (char* p = begin; p && p < end; ++p) {
        if (*p == from)
            *p = to;
    }
}

void replaceChar(std::string& text, char from, char to) {
    // The range comes from size(), so characters behind an embedded NUL are replaced too.
    replaceChar(text.data(), text.data() + text.size(), from, to);
}

const char16_t* findWChar(const char16_t* text, std::size_t n, char16_t ch, std::size_t& index) {
    index = 0;
    if (!text)
        return nullptr;
    // The terminator ends the search before it is compared, so looking for NUL itself finds
    // nothing and leaves index at the text's length.
    for (; index < n && text[index]; ++index) {
        if (text[index] == ch)
            return text + index;
    }
    return nullptr;
}

// Null counts as an empty text and gives 0.
std::size_t wcsLength(const char16_t* text) {
    std::size_t n = 0;
    while (text && text[n])
        ++n;
    return n;
}

void zeroMemory(void* pointer, std::size_t count) {
    if (pointer)
        std::memset(pointer, 0, count);
}

char* strdup(const char* text) {
    if (!text)
        return nullptr;
    // The extra byte carries the terminator across; a failed allocation gives null, as a null
    // input does.
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

char16_t* wcsdup(const char16_t* text) {
    if (!text)
        return nullptr;
    size_t n = wcsLength(text) + 1;
    // n counts units, so the allocation and the copy both scale it to bytes.
    auto* copy = static_cast<char16_t*>(std::malloc(n * sizeof(char16_t)));
    if (copy)
        std::memcpy(copy, text, n * sizeof(char16_t));
    return copy;
}

} // namespace ruvo
