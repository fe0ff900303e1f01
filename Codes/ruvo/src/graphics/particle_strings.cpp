// MP_String and MP_StringW, the particle layer's strings. Records written to files carry a
// 16-bit count of at most 32767 characters; reading checks the count and the bytes there.
#include "graphics/particle_manager.h"

#include "core/string_utils.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwctype>

namespace ruvo {

namespace {

// Counts characters in an MP_String record and 16-bit units in an MP_StringW record, so a wide
// record holds up to 65534 bytes after its count. Both write methods cut to it and readCount
// refuses more, so a record written here passes that check when read back.
constexpr std::size_t kMaxRecord = 32767;

// Stores the low byte first whatever the machine's byte order: 300 (0x012C) becomes 2C 01. Only 16
// bits are kept, so callers must cap count beforehand.
bool writeCount(std::FILE* file, std::size_t count) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(count & 0xFF),
                                    static_cast<unsigned char>(count >> 8)};
    return std::fwrite(bytes, 1, 2, file) == 2;
}

// An oversized count is refused before the callers size a buffer from it, though its two bytes are
// already consumed and count already set.
bool readCount(std::FILE* file, std::size_t& count) {
    unsigned char bytes[2];
    if (std::fread(bytes, 1, 2, file) != 2)
        return false;
    count = std::size_t(bytes[0]) | std::size_t(bytes[1]) << 8;
    return count <= kMaxRecord;
}

// Maps npos to the -1 that the find methods return for no match.
std::int32_t position(std::size_t found) {
    return found == std::string::npos ? -1 : std::int32_t(found);
}

} // namespace

// ---- MP_String -------------------------------------------------------------------------------

MP_String::MP_String(const char* text) : text(text ? text : "") {}

MP_String::MP_String(char character) : text(1, character) {}

MP_String& MP_String::operator=(const char* other) {
    text = other ? other : "";
    return *this;
}

// strcmp stops at the first NUL, while length() counts past it: a string made from the character
// '\0' has length 1 yet compares equal to an empty one.
int MP_String::compare(const MP_String& other) const {
    return std::strcmp(text.c_str(), other.text.c_str());
}

MP_String MP_String::operator+(const MP_String& other) const {
    MP_String out(*this);
    out += other;
    return out;
}

MP_String MP_String::operator+(char character) const {
    MP_String out(*this);
    out += character;
    return out;
}

MP_String& MP_String::operator+=(const MP_String& other) {
    text += other.text;
    return *this;
}

MP_String& MP_String::operator+=(char character) {
    text += character;
    return *this;
}

char MP_String::operator[](std::int32_t index) const {
    if (text.empty())
        return '\0';
    if (index < 0)
        return text.front();
    // An index equal to the length passes this test and reads the terminator. With "abc", 3 gives
    // NUL, 4 gives 'c' and -5 gives 'a'.
    if (index > length())
        return text.back();
    return text.c_str()[index];
}

std::int32_t MP_String::find(char character) const {
    return position(text.find(character));
}

// Null finds nothing; an empty search text matches at 0.
std::int32_t MP_String::find(const char* other) const {
    return other ? position(text.find(other)) : -1;
}

void MP_String::reverse() {
    std::reverse(text.begin(), text.end());
}

void MP_String::toUpper() {
    // The cast matters because toupper is undefined for negative values other than EOF, which a
    // signed char above 127 would become.
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
}

void MP_String::toLower() {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
}

// The start is clamped first, so the room left for the count is never negative. For "particle",
// (6, 5) gives start 6, size 2 and "le"; a negative index becomes 0 without shortening the count.
MP_String MP_String::substring(std::int32_t index, std::int32_t count) const {
    const std::int32_t start = std::clamp(index, 0, length());
    const std::int32_t size = std::clamp(count, 0, length() - start);
    return MP_String(text.substr(std::size_t(start), std::size_t(size)).c_str());
}

MP_String MP_String::left(std::int32_t count) const {
    return substring(0, count);
}

MP_String MP_String::from(std::int32_t index) const {
    // The full length is more than can remain after index, so substring clamps it to the rest.
    return substring(index, length());
}

// Text cut to the limit still returns true; a failed write can leave part of a record in the file.
bool MP_String::write(std::FILE* file) const {
    const std::size_t count = std::min(text.size(), kMaxRecord);
    return file && writeCount(file, count) && std::fwrite(text.data(), 1, count, file) == count;
}

// Neither count nor limit is applied, so read cannot take this output back.
bool MP_String::writeCharacters(std::FILE* file) const {
    return file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

bool MP_String::read(std::FILE* file) {
    std::size_t count = 0;
    if (!file || !readCount(file, count))
        return false;
    // Filled apart from the member so that a short read leaves the old text in place; the file
    // position has moved all the same. A count of 0 succeeds and empties the text.
    std::string read(count, '\0');
    if (std::fread(read.data(), 1, count, file) != count)
        return false;
    text = read.c_str(); // up to a NUL inside the record, as a C string would hold it
    return true;
}

// ---- MP_StringW ------------------------------------------------------------------------------

MP_StringW::MP_StringW(const char16_t* other) : text(other ? other : u"") {}

MP_StringW::MP_StringW(const char* other) : text(toWString(other ? other : "")) {}

MP_StringW::MP_StringW(char character) : text(toWString(std::string(1, character))) {}

// narrowCopy is not carried over, since getNarrowCopy rebuilds it from the text at each call.
MP_StringW& MP_StringW::operator=(const MP_StringW& other) {
    text = other.text;
    return *this;
}

MP_StringW& MP_StringW::operator=(const char16_t* other) {
    text = other ? other : u"";
    return *this;
}

MP_StringW& MP_StringW::operator=(const char* other) {
    text = toWString(other ? other : "");
    return *this;
}

MP_StringW MP_StringW::operator+(const MP_StringW& other) const {
    MP_StringW out(*this);
    out += other;
    return out;
}

MP_StringW& MP_StringW::operator+=(const MP_StringW& other) {
    text += other.text;
    return *this;
}

std::int32_t MP_StringW::find(const char16_t* other) const {
    return other ? position(text.find(other)) : -1;
}

void MP_StringW::reverse() {
    std::reverse(text.begin(), text.end());
}

void MP_StringW::toUpper() {
    // Units are converted one by one, so the length never changes and the halves of a surrogate
    // pair are looked up separately.
    for (char16_t& c : text)
        c = char16_t(std::towupper(wint_t(c)));
}

void MP_StringW::toLower() {
    for (char16_t& c : text)
        c = char16_t(std::towlower(wint_t(c)));
}

// The pointer leads into this object's own buffer, so a caller needing two results from one object
// must copy the first.
const char* MP_StringW::getNarrowCopy() const {
    narrowCopy = toString(text);
    return narrowCopy.c_str();
}

bool MP_StringW::write(std::FILE* file) const {
    const std::size_t count = std::min(text.size(), kMaxRecord);
    if (!file || !writeCount(file, count))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        // Low byte first, as in the count: unit 0x0141 is written as 41 01.
        const unsigned char bytes[2] = {static_cast<unsigned char>(text[i] & 0xFF),
                                        static_cast<unsigned char>(text[i] >> 8)};
        if (std::fwrite(bytes, 1, 2, file) != 2)
            return false;
    }
    return true;
}

bool MP_StringW::read(std::FILE* file) {
    std::size_t count = 0;
    if (!file || !readCount(file, count))
        return false;
    std::string bytes(count * 2, '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return false;
    std::u16string read;
    for (std::size_t i = 0; i < count; ++i) {
        // Without the unsigned casts a byte such as E9 could sign-extend and fill the high bits;
        // with them E9 00 gives 0x00E9.
        const char16_t unit = char16_t(static_cast<unsigned char>(bytes[2 * i]) |
                                       static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
        // The whole record was read above, so stopping at a zero unit still leaves the file at the
        // record's end.
        if (unit == 0)
            break;
        read.push_back(unit);
    }
    text = std::move(read);
    return true;
}

} // namespace ruvo
