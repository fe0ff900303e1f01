// The profile byte stream: growth, bounded reads and length-prefixed strings.
#include "profile/profile_archive.h"
#include "profile/profile_buffer.h"

#include "support/test_support.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using grv::ProfileArchive;
using grv::ProfileBuffer;

// One row of the growth table: the sizes written in turn, then the capacity and position expected
// after the last write.
struct GrowthCase {
    const char* name;
    std::vector<int> writes;
    int capacity;
    int position;
};

TEST(ProfileBuffer, GrowsBy1024WhileTheWriteWouldReachTheEnd) {
    // The buffer grows while position + size + 1 is at least the capacity, which keeps one spare
    // byte. 1022 + 1 = 1023 stays within 1024, but 1023 + 1 = 1024 does not and adds a block. For
    // 2047 the sum is 2048, so one step to 2048 is still too small and a second gives 3072.
    const GrowthCase cases[] = {
        {"nothing", {}, 1024, 0},
        {"1022 bytes keep the first block", {1022}, 1024, 1022},
        {"1023 bytes leave no spare byte", {1023}, 2048, 1023},
        {"1024 bytes", {1024}, 2048, 1024},
        {"two writes meeting the edge", {1000, 23}, 2048, 1023},
        {"2047 bytes grow twice", {2047}, 3072, 2047},
        {"3000 bytes at once", {3000}, 3072, 3000},
        {"zero and negative sizes write nothing", {0, -4}, 1024, 0},
    };
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileBuffer buffer;
        for (int size : c.writes) {
            // A negative size cannot size a vector, so such cases get one byte, which also keeps
            // the pointer passed to write() valid.
            std::vector<std::uint8_t> bytes(size > 0 ? size : 1, 0xAB);
            buffer.write(bytes.data(), size);
        }
        EXPECT_EQ(buffer.getCapacity(), c.capacity);
        EXPECT_EQ(buffer.getPosition(), c.position);
        EXPECT_EQ(buffer.getEnd(), c.position);
    }
}

TEST(ProfileBuffer, ItemsAreLittleEndianMemoryImagesAndStringsCarryA16BitLength) {
    ProfileBuffer buffer;
    buffer.writeItem(std::int32_t{0x01020304});
    buffer.writeItem(std::uint8_t{0xFE});
    buffer.writeItem(1.0f);
    buffer.writeString("");
    buffer.writeString("ab");
    buffer.writeWideString(u"\u00e9\u20ac");
    // The empty string is just its two length bytes. The wide string's length counts UTF-16 units,
    // not bytes: 2 units, then 4 bytes of text.
    const std::uint8_t expected[] = {0x04, 0x03, 0x02, 0x01, 0xFE, 0x00, 0x00,
                                     0x80, 0x3F, 0x00, 0x00, 0x02, 0x00, 'a',
                                     'b',  0x02, 0x00, 0xE9, 0x00, 0xAC, 0x20};
    // Checked first with ASSERT so that the comparison below does not read past what was written.
    ASSERT_EQ(buffer.getPosition(), static_cast<int>(sizeof expected));
    EXPECT_EQ(std::memcmp(buffer.getData(), expected, sizeof expected), 0);

    buffer.reset();
    EXPECT_EQ(buffer.getPosition(), 0);
    EXPECT_EQ(buffer.getCapacity(), 1024);
}

TEST(ProfileBuffer, WhileWritingNothingIsReadable) {
    ProfileBuffer buffer;
    buffer.writeItem(std::int32_t{5});
    std::int32_t value = 77;
    // While writing, the end moves along with the position, so no bytes lie ahead to read. A read
    // of size 0 still succeeds and returns 0.
    EXPECT_EQ(buffer.readItem(value), -1);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(buffer.read(&value, 0), 0);
}

// A stream as the loader sees it: written, enciphered and deciphered again, so the readable end
// is the end of the blocks.
std::unique_ptr<ProfileArchive> loaded(const std::function<void(ProfileBuffer&)>& fill) {
    auto archive = std::make_unique<ProfileArchive>("0123456789abcdef0123456789abcdef");
    fill(archive->getBuffer());
    archive->encryptData(32);
    // EXPECT is used because ASSERT can return only from a void function, and this one hands back
    // the archive.
    EXPECT_TRUE(archive->decryptData(32));
    return archive;
}

// Moves the read position forward. A failed ASSERT leaves just this helper, and the calling test
// goes on.
void skip(ProfileBuffer& buffer, int bytes) {
    std::vector<std::uint8_t> sink(bytes);
    ASSERT_EQ(buffer.read(sink.data(), bytes), bytes);
}

TEST(ProfileBuffer, ReadsAreBoundedByTheDecipheredBlocks) {
    auto archive = loaded([](ProfileBuffer& b) {
        for (std::uint8_t i = 1; i <= 13; ++i)
            b.writeItem(i);
    });
    ProfileBuffer& buffer = archive->getBuffer();
    // The 13 bytes written fill up to one block of 16, which leaves three bytes of padding to
    // read.
    EXPECT_EQ(buffer.getEnd(), 16);
    std::uint8_t first[13] = {};
    ASSERT_EQ(buffer.read(first, 13), 13);
    EXPECT_EQ(first[12], 13);

    // An int32 with 3 bytes left: -1, destination and position unchanged.
    std::int32_t value = 12345;
    EXPECT_EQ(buffer.readItem(value), -1);
    EXPECT_EQ(value, 12345);
    EXPECT_EQ(buffer.getPosition(), 13);
    // A negative size is refused the same way.
    EXPECT_EQ(buffer.read(&value, -1), -1);
    EXPECT_EQ(buffer.getPosition(), 13);
    // Between the plain length and the end of the blocks lie the padding's zeros.
    std::uint8_t padding[3] = {9, 9, 9};
    EXPECT_EQ(buffer.read(padding, 3), 3);
    EXPECT_EQ(padding[0] | padding[1] | padding[2], 0);
    // All 16 bytes are used up by now, so even a single byte is refused.
    EXPECT_EQ(buffer.readItem(padding[0]), -1);
}

struct StringCase {
    const char* name;
    std::function<void(ProfileBuffer&)> write;
    int skipBytes;      // read before the string
    std::string before; // what the output holds before the read
    std::string after;
};

TEST(ProfileBuffer, StringReadsFollowTheirLength) {
    // The text after the negative length is there to be ignored: the output must keep its old
    // value and not pick up "hello".
    auto negative = [](ProfileBuffer& b) {
        b.writeItem(std::int16_t{-5});
        b.write("hello", 5);
    };
    // The last two cases place the length at the edge of the 16-byte block. After 15 bytes a
    // single byte is left, too few for the 16-bit length, so the output stays. After 14 the length
    // 10 can be read but no byte of the body follows, and the output is emptied.
    const StringCase cases[] = {
        {"a plain string", [](ProfileBuffer& b) { b.writeString("farm"); }, 0, "x", "farm"},
        {"the empty string empties the output", [](ProfileBuffer& b) { b.writeString(""); }, 0,
         "previous", ""},
        {"a negative length leaves the output", negative, 0, "previous", "previous"},
        {"an unreadable length leaves the output",
         [](ProfileBuffer& b) { b.write("123456789012345", 15); }, 15, "previous", "previous"},
        {"a missing body empties the output",
         [](ProfileBuffer& b) {
             b.write("12345678901234", 14);
             b.writeItem(std::int16_t{10});
         },
         14, "previous", ""},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto archive = loaded(c.write);
        ProfileBuffer& buffer = archive->getBuffer();
        skip(buffer, c.skipBytes);
        std::string out = c.before;
        buffer.readString(out);
        EXPECT_EQ(out, c.after);
    }
}

TEST(ProfileBuffer, WideStringsReadBackAsUtf16) {
    auto archive = loaded([](ProfileBuffer& b) {
        // The last character lies outside the basic plane and takes a surrogate pair, so the
        // stored length is 9 units for 8 characters.
        b.writeWideString(u"Gr\u00f6vi\u00e4 \U0001F331");
        b.writeWideString(u"");
        b.writeItem(std::int16_t{-1});
    });
    ProfileBuffer& buffer = archive->getBuffer();
    std::u16string out = u"old";
    buffer.readWideString(out);
    EXPECT_EQ(out, u"Gr\u00f6vi\u00e4 \U0001F331");
    buffer.readWideString(out);
    EXPECT_EQ(out, u"");
    // The output is set anew because the empty string has just cleared it; the negative length
    // that follows must leave "kept" alone.
    out = u"kept";
    buffer.readWideString(out);
    EXPECT_EQ(out, u"kept");
}

TEST(ProfileBuffer, OverlongStringsAreClippedSoTheStreamStaysInStep) {
    testsupport::LogCapture log;
    // The length is a signed 16-bit number, so 40000 would read back as -25536 and count as
    // negative. The number written after each string shows whether the reader is still in step: if
    // the length and the body disagreed, it would come out wrong.
    std::string narrow(40000, 'n');
    std::u16string wide(32768, u'w');
    auto archive = loaded([&](ProfileBuffer& b) {
        b.writeString(narrow);
        b.writeItem(std::int32_t{0x5eed});
        b.writeWideString(wide);
        b.writeItem(std::int32_t{0x0bad});
    });
    ProfileBuffer& buffer = archive->getBuffer();
    std::string narrowOut;
    std::u16string wideOut;
    std::int32_t first = 0, second = 0;
    buffer.readString(narrowOut);
    buffer.readItem(first);
    buffer.readWideString(wideOut);
    buffer.readItem(second);
    EXPECT_EQ(narrowOut, narrow.substr(0, 32767));
    EXPECT_EQ(first, 0x5eed);
    EXPECT_EQ(wideOut, wide.substr(0, 32767));
    EXPECT_EQ(second, 0x0bad);
    EXPECT_EQ(log.count("ProfileBuffer::writeString() String of 40000 bytes clipped to 32767"), 1);
    EXPECT_EQ(log.count("ProfileBuffer::writeWideString() String of 32768 units clipped to 32767"),
              1);

    // 32767 itself is the longest length that reads back, and is not clipped.
    testsupport::LogCapture quiet;
    auto edge = loaded([](ProfileBuffer& b) { b.writeString(std::string(32767, 'e')); });
    std::string edgeOut;
    edge->getBuffer().readString(edgeOut);
    EXPECT_EQ(edgeOut.size(), 32767u);
    EXPECT_FALSE(quiet.contains("clipped"));
}

} // namespace
