// Text helpers used across the engine and the game: printf-style formatting into narrow and
// wide strings, narrow/wide/UTF-8 conversion, replacement and splitting. Wide strings are
// UTF-16. None of these hold state.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ruvo {

// printf-style into a 260-byte buffer: output beyond 259 characters is cut, and the cut is
// logged. Meant for short texts only; never build a file path with it (see pathprintf).
std::string strprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// printf-style with no length limit: for file paths and anything that must not be cut.
std::string pathprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Wide printf-style into 2048 UTF-16 units (longer output is cut to 2047, silently). As in the
// wide printf this system was written for, %s and %c take wide arguments (const char16_t*,
// char16_t); %hs and %hc take narrow ones. Numbers format as in printf.
std::u16string wstrprintf(const char16_t* format, ...);
// The same over an argument list (left untouched: the function works on a copy).
std::u16string vwstrprintf(const char16_t* format, va_list args);

// Each byte becomes one unit and back (plain byte values, as the C locale of the original
// platform did). toString stops at the first unit above 0xFF.
std::u16string toWString(const std::string& text);
std::string toString(const std::u16string& text);

// UTF-16 units needed for a UTF-8 run; -2 for an invalid sequence or a value above U+10FFFF.
std::int32_t utf8Utf16Length(const unsigned char* bytes, std::size_t length);
// With outputCount 0 returns utf8Utf16Length; else the units written, -1 when the output is
// full before the input ends, -2 when the input is invalid. The output is not terminated.
std::int32_t utf8ToUtf16(const unsigned char* bytes, std::size_t length, char16_t* output,
                         std::size_t outputCount);
// Whole-string form; invalid input gives the units decoded before the fault.
std::u16string utf8ToUtf16(const std::string& text);

std::string makeString(const char* text);

// Replaces every occurrence left to right; the inserted text is never searched again.
void replaceAll(std::string& text, const std::string& from, const std::string& to);
void replaceAll(std::u16string& text, const std::u16string& from, const std::u16string& to);

// Splits at any of the delimiter characters; empty tokens are skipped. No length limit.
std::vector<std::string> splitString(const std::string& text, const std::string& delimiters);

// Replaces one character by another in [begin, end).
void replaceChar(char* begin, char* end, char from, char to);
void replaceChar(std::string& text, char from, char to);

// Looks for ch among the first n units of a NUL-terminated wide text. Returns its position, or
// null; index receives where it was found, or where the search stopped.
const char16_t* findWChar(const char16_t* text, std::size_t n, char16_t ch, std::size_t& index);

std::size_t wcsLength(const char16_t* text);

void zeroMemory(void* pointer, std::size_t count);
// Copies from the C allocator (release with free); null gives null.
char* strdup(const char* text);
char16_t* wcsdup(const char16_t* text);

} // namespace ruvo
