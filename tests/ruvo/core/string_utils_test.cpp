/*
 * Checks the text helpers: narrow and wide formatting with their length limits, conversion between
 * encodings, in-place edits, splitting, searching, and copies made on the heap. Each test calls
 * the functions directly and compares whole results, so the limits and return codes written here
 * are the contract that callers see. The cases share no state; only the first one also reads the
 * log, through a capture that must exist before the call that writes to it.
 */
#include "core/string_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/test_support.h"

TEST(Strprintf, FormatsAndCutsLongOutputWithOneLogEntry) {
    const char* empty = "";
    EXPECT_EQ(ruvo::strprintf(empty, 0), "");
    EXPECT_EQ(ruvo::strprintf("%s-%03d", "ab", 7), "ab-007");
    testsupport::LogCapture log;
    std::string longText(300, 'q');
    std::string cut = ruvo::strprintf("%s", longText.c_str());
    // 300 characters come back as 259, one less than the 260 named in the log entry.
    EXPECT_EQ(cut, std::string(259, 'q'));
    EXPECT_EQ(log.count("std::string __cdecl strprintf(const char * format, ...) -&gt; len == 260"),
              0); // logged as it is, not escaped
    EXPECT_EQ(log.count("std::string __cdecl strprintf(const char * format, ...) -> len == 260"),
              1);
    // pathprintf does not have that limit: 300 characters, the slash and the x all arrive.
    EXPECT_EQ(ruvo::pathprintf("%s/%s", longText.c_str(), "x").size(), 302u);
}

TEST(Wstrprintf, WideAndNarrowArgumentsAndTheCut) {
    // In a wide format %s takes UTF-16 text and %hs takes narrow text.
    EXPECT_EQ(ruvo::wstrprintf(u"%s=%d %hs %c%%", u"name", -12, "narrow", u'Z'),
              u"name=-12 narrow Z%");
    EXPECT_EQ(ruvo::wstrprintf(u"%5.2f|%-3d|%x", 3.14159, 4, 255u), u" 3.14|4  |ff");
    std::u16string longText(3000, u'w');
    // The wide limit is larger than the narrow one: 3000 units are cut to 2047.
    EXPECT_EQ(ruvo::wstrprintf(u"%s", longText.c_str()).size(), 2047u);
    EXPECT_EQ(ruvo::wstrprintf(u"\u00e9\u4e2d"), u"\u00e9\u4e2d");
}

TEST(TextConversion, NarrowWideRoundTrip) {
    EXPECT_EQ(ruvo::toWString(""), u"");
    // One byte becomes one UTF-16 unit of the same value, so E9 turns into U+00E9. This is not
    // UTF-8 decoding, where a lone E9 would be an error.
    EXPECT_EQ(ruvo::toWString("abc\xE9"), u"abc\u00e9");
    EXPECT_EQ(ruvo::toString(u"abc\u00e9"), "abc\xE9");
    EXPECT_EQ(ruvo::makeString(nullptr), "");
    EXPECT_EQ(ruvo::makeString("x"), "x");
}

TEST(Utf8, DecodesCountsAndRejects) {
    auto bytes = [](const char* s) { return reinterpret_cast<const unsigned char*>(s); };
    const char* smile = "\xF0\x9F\x98\x80";
    char16_t out[4] = {};
    // The character is U+1F600, which needs a surrogate pair. Room for one unit gives -1, room for
    // two writes D83D DE00, and a capacity of 0 asks only for the length needed.
    EXPECT_EQ(ruvo::utf8ToUtf16(bytes(smile), 4, out, 1), -1);
    EXPECT_EQ(ruvo::utf8ToUtf16(bytes(smile), 4, out, 2), 2);
    EXPECT_EQ(out[0], 0xD83D);
    EXPECT_EQ(out[1], 0xDE00);
    EXPECT_EQ(ruvo::utf8ToUtf16(bytes(smile), 4, out, 0), 2);

    // The length counts UTF-16 units, not bytes: the five bytes of the second case give 2.
    // Malformed input gives -2, distinct from the -1 for a short buffer.
    struct Case {
        const char* text;
        int length;
    } cases[] = {
        {"abc", 3},
        {"\xC3\xA9\xE4\xB8\xAD", 2},
        {"\xC0\x80", -2},         // overlong zero
        {"\xE0\x80\x80", -2},     // overlong three-byte
        {"\xF4\x90\x80\x80", -2}, // above U+10FFFF
        {"\xF5\x80\x80\x80", -2}, // invalid lead
        {"\xE4\xB8", -2},         // runs past the end
        {"\xC3\x28", -2},         // bad continuation
        {"\xED\xA0\x80", 1},      // a lone surrogate is taken as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(ruvo::utf8Utf16Length(bytes(c.text), strlen(c.text)), c.length) << c.text;
    EXPECT_EQ(ruvo::utf8ToUtf16(std::string("a\xC3\xA9")), u"a\u00e9");
}

TEST(StringEdits, ReplaceSplitFind) {
    std::string text = "aaa";
    // Replaced text is not searched again; otherwise an "a" that turns into "aa" would keep
    // matching without end.
    ruvo::replaceAll(text, "a", "aa");
    EXPECT_EQ(text, "aaaaaa");
    text = "abc";
    // An empty search text changes nothing.
    ruvo::replaceAll(text, "", "x");
    EXPECT_EQ(text, "abc");
    std::u16string wide = u"one two one";
    ruvo::replaceAll(wide, u"one", u"1");
    EXPECT_EQ(wide, u"1 two 1");

    // The second argument is a set of separator characters, not one separator string, and empty
    // pieces are dropped.
    EXPECT_EQ(ruvo::splitString(",,a, b,,c ", ", "), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(ruvo::splitString("", ",").empty());
    EXPECT_EQ(ruvo::splitString(std::string(400, 'z') + ",y", ",").size(), 2u);

    std::string chars = "a.b.c";
    // The end pointer is exclusive: the dot at index 3 is the first character outside the range
    // and stays.
    ruvo::replaceChar(chars.data(), chars.data() + 3, '.', '/');
    EXPECT_EQ(chars, "a/b.c");

    std::size_t index = 99;
    const char16_t* hello = u"hello";
    EXPECT_EQ(ruvo::findWChar(hello, 5, u'l', index), hello + 2);
    EXPECT_EQ(index, 2u);
    // On a miss the index holds how many units were looked at, here the limit of 3.
    EXPECT_EQ(ruvo::findWChar(hello, 3, u'o', index), nullptr);
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(ruvo::findWChar(hello, 50, u'z', index), nullptr);
    EXPECT_EQ(index, 5u); // stops at the terminator
}

TEST(StringCopies, DuplicatesAndNull) {
    // The caller owns the copy and releases it with std::free, so it must come from malloc and not
    // from new.
    char* copy = ruvo::strdup("text");
    EXPECT_STREQ(copy, "text");
    std::free(copy);
    EXPECT_EQ(ruvo::strdup(nullptr), nullptr);
    char16_t* wcopy = ruvo::wcsdup(u"wide");
    EXPECT_EQ(std::u16string(wcopy), u"wide");
    std::free(wcopy);
    EXPECT_EQ(ruvo::wcsdup(nullptr), nullptr);
    int block[4] = {1, 2, 3, 4};
    // The size is in bytes. Checking the last element shows that the whole array was cleared, not
    // just four bytes.
    ruvo::zeroMemory(block, sizeof block);
    EXPECT_EQ(block[3], 0);
}
