// The crunch kit stand-in: our container round trip, and the refusal (with a note) of anything
// else, crunch files of other tools included.
#include <gtest/gtest.h>

#include "crn/crn.h"
#include "texture_writer.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Collects the kit's log lines for as long as it is in scope. The hook holds this object's
// address, so the destructor clears the hook before the vector goes away, and a Notes must not be
// copied or moved while it is listening.
struct Notes {
    Notes() {
        crn::setLogHook([this](const char* line) { lines.push_back(line); });
    }
    ~Notes() { crn::setLogHook(nullptr); }
    std::vector<std::string> lines;
};

// Builds a one-level DDS file filled with a constant byte. At the default side of 8 the level is 2
// x 2 blocks of 16 bytes, 64 bytes in all. extra appends bytes that the header does not account
// for, and code replaces only the format name, not the data size.
tools::Bytes sampleDds(std::uint32_t side = 8, const char* code = "DXT5", std::size_t extra = 0) {
    tools::DdsDescription d;
    d.width = d.height = side;
    d.mipCount = 1;
    d.fourCC = code;
    d.data = tools::Bytes(tools::dxtLevelSize(side, side, 16) + extra, 0x5A);
    return tools::encodeDds(d);
}

} // namespace

TEST(Crn, ContainerRoundTripGivesTheDdsImageBack) {
    tools::Bytes dds = sampleDds();
    tools::Bytes crn = tools::encodeCrn(dds);
    ASSERT_GT(crn.size(), crn::kHeaderSize);
    EXPECT_EQ(std::memcmp(crn.data(), "GCRN", 4), 0);

    Notes notes;
    std::uint32_t size = 0;
    // The block belongs to the caller until crnlib_free, so the comparison has to come before that
    // call.
    void* block = crn::decompressCrnToDds(crn.data(), std::uint32_t(crn.size()), &size);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(size, dds.size());
    EXPECT_EQ(std::memcmp(block, dds.data(), size), 0);
    crn::crnlib_free(block);
    // A successful conversion must log nothing; a note means a refusal.
    EXPECT_TRUE(notes.lines.empty());
}

TEST(Crn, RefusesEverythingButAnIntactContainer) {
    tools::Bytes crn = tools::encodeCrn(sampleDds());
    // Copies the good container and overwrites bytes 4 to 7, the stored length, lowest byte first:
    // 0x01020304 is written as 04 03 02 01. The stream behind it stays intact, so only the length
    // can cause the refusal.
    auto withLength = [&](std::uint32_t length) {
        tools::Bytes b = crn;
        for (int i = 0; i < 4; ++i)
            b[4 + i] = std::uint8_t(length >> (8 * i));
        return b;
    };
    tools::Bytes flipped = crn;
    flipped[crn.size() - 2] ^= 0x55; // in the stream's check value
    tools::Bytes trailing = crn;
    trailing.push_back(0);
    tools::Bytes otherKit = crn;
    otherKit[0] = 'H'; // another tool's crunch signature
    otherKit[1] = 'x';
    // note is a fragment that must occur in the logged line, which tells apart refusals that all
    // return the same null.
    struct Case {
        const char* what;
        tools::Bytes bytes;
        const char* note;
    } cases[] = {
        {"too short", tools::Bytes(crn.begin(), crn.begin() + 7), "too short"},
        {"another kit's file", otherKit, "Unknown CRN format"},
        {"length zero", withLength(0), "does not fit"},
        {"length beyond any expansion", withLength(0xFFFFFFFF), "does not fit"},
        {"length one short", withLength(std::uint32_t(sampleDds().size() - 1)), "Corrupt"},
        {"length one long", withLength(std::uint32_t(sampleDds().size() + 1)),
         "does not fit the DDS header"},
        // A megabyte after the header of an 8 x 8 image: a few kilobytes that deflate could make
        // into it, but more than the header it holds can need, so nothing is allocated for it.
        {"more than its DDS header needs", tools::encodeCrn(sampleDds(8, "DXT5", 1 << 20)),
         "does not fit the DDS header"},
        {"sides beyond the kit's", tools::encodeCrn(sampleDds(8192)),
         "does not fit the DDS header"},
        {"no DXT blocks", tools::encodeCrn(sampleDds(8, "ATI2")), "does not fit the DDS header"},
        {"shorter than a DDS header", tools::encodeCrn(tools::Bytes(100, 7)), "no DDS header"},
        {"corrupt stream", flipped, "Corrupt"},
        {"truncated stream", tools::Bytes(crn.begin(), crn.end() - 3), "Corrupt"},
        {"bytes after the stream", trailing, "Corrupt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Notes notes;
        // Starts at a nonzero value so that the zero expected below proves the refusing call wrote
        // it.
        std::uint32_t size = 77;
        EXPECT_EQ(crn::decompressCrnToDds(c.bytes.data(), std::uint32_t(c.bytes.size()), &size),
                  nullptr);
        EXPECT_EQ(size, 0u);
        // This is an assertion because the next lines index the first note. Notes is made anew for
        // each case, so lines cannot carry over.
        ASSERT_EQ(notes.lines.size(), 1u);
        EXPECT_NE(notes.lines[0].find(c.note), std::string::npos) << notes.lines[0];
        // rfind with position 0 matches only at the start, so this tests for a prefix.
        EXPECT_EQ(notes.lines[0].rfind("decompressCrnToDds() ", 0), 0u);
    }
}
