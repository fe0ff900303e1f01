// The profile file container: the golden files, round trips, damaged and foreign files, and
// saves that fail without losing the old file.
#include "profile/profile_archive.h"

#include "core/murmur_hash.h"
#include "core/safe_file.h"
#include "profile_fixtures.h"
#include "support/test_support.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using grv::ProfileArchive;
using profiletest::fromHex;
using profiletest::kPass;
using profiletest::toHex;

// A payload of no bytes needs no blocks, so this image is the bare 36 bytes around the blocks. The
// next one has two blocks and comes to 36 + 32 = 68 bytes.
const char* const kEmptyGolden =
    "677276000100000004000000000000007a0000000200000000000000000000006c6dd6c8";
const char* const kSeventeenGolden =
    "677276000100000004000000000000007a000000020000001100000002000000f3dfc54eb47c4c611faaf895d6"
    "b2efec2817c4fa45ac24a9a964f06be0f29aff66368caf";

std::string bytesOf(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Seventeen bytes are one more than a 16-byte block holds, so the file needs a second block with
// 15 bytes of padding.
std::vector<std::uint8_t> seventeen() {
    std::vector<std::uint8_t> payload;
    for (std::uint8_t i = 1; i <= 17; ++i)
        payload.push_back(i);
    return payload;
}

// The image with its check sum recomputed, so only the structure is wrong.
std::string resummed(std::string image) {
    std::uint32_t sum = 0;
    MurmurHash3_x86_32(image.data(), static_cast<int>(image.size() - 4), 0, &sum);
    std::memcpy(image.data() + image.size() - 4, &sum, 4);
    return image;
}

// Copies the word in the machine's own byte order. The tests use offset 24 for the plain length
// and 28 for the block count.
void putWord(std::string& image, std::size_t offset, std::uint32_t value) {
    std::memcpy(image.data() + offset, &value, 4);
}

class ProfileArchiveTest : public ::testing::Test {
protected:
    std::string file(const std::string& name) const { return folder.path() + "/" + name; }

    // Each load uses a new archive, so nothing left from an earlier file can affect the result.
    bool load(const std::string& path, const char* pass = kPass) {
        ProfileArchive archive(pass);
        return archive.loadFromFile(path);
    }

    bool save(const std::string& path, const std::vector<std::uint8_t>& payload,
              const char* pass = kPass) {
        ProfileArchive archive(pass);
        archive.getBuffer().write(payload.data(), static_cast<std::int32_t>(payload.size()));
        return archive.saveToFile(path);
    }

    // GoogleTest builds a new fixture for each test, so every test starts with its own folder and
    // file names can be reused between tests.
    testsupport::TempFolder folder{"grv-profile"};
};

TEST_F(ProfileArchiveTest, GoldenFilesAreWrittenByteForByte) {
    ASSERT_TRUE(save(file("empty.sav"), {}));
    EXPECT_EQ(toHex(testsupport::readFile(file("empty.sav"))), kEmptyGolden);
    ASSERT_TRUE(save(file("seventeen.sav"), seventeen()));
    EXPECT_EQ(toHex(testsupport::readFile(file("seventeen.sav"))), kSeventeenGolden);
    // The golden files hold 122 in header word 4, so another build week would change their bytes.
    EXPECT_EQ(ProfileArchive::getBuildWeek(), 122);
}

TEST_F(ProfileArchiveTest, GoldenFilesReadBackWithThePaddingReadable) {
    testsupport::writeFile(file("empty.sav"), bytesOf(fromHex(kEmptyGolden)));
    testsupport::writeFile(file("seventeen.sav"), bytesOf(fromHex(kSeventeenGolden)));
    testsupport::LogCapture log;

    ProfileArchive empty(kPass);
    ASSERT_TRUE(empty.loadFromFile(file("empty.sav")));
    EXPECT_EQ(empty.getBuffer().getEnd(), 0);

    ProfileArchive archive(kPass);
    ASSERT_TRUE(archive.loadFromFile(file("seventeen.sav")));
    EXPECT_EQ(archive.header[0], ProfileArchive::kMagic);
    EXPECT_EQ(archive.header[4], 122u);
    grv::ProfileBuffer& buffer = archive.getBuffer();
    // The readable end is the end of the blocks, 32, and not the 17 bytes written. A caller that
    // needs the exact length has to store it in the payload.
    EXPECT_EQ(buffer.getEnd(), 32);
    // Filled with 0xCC so that the zeros expected after byte 17 must have come from the read.
    std::vector<std::uint8_t> plain(32, 0xCC);
    ASSERT_EQ(buffer.read(plain.data(), 32), 32);
    std::vector<std::uint8_t> expected = seventeen();
    expected.resize(32, 0);
    EXPECT_EQ(plain, expected);
    EXPECT_EQ(log.text(), "");
}

TEST_F(ProfileArchiveTest, PayloadsOf0To100BytesRoundTrip) {
    for (int length = 0; length <= 100; ++length) {
        SCOPED_TRACE(length);
        std::vector<std::uint8_t> payload(length);
        // The pattern depends on the length, so a file left over from the previous round could not
        // pass for the new one.
        for (int i = 0; i < length; ++i)
            payload[i] = static_cast<std::uint8_t>(i * 37 + length);
        ASSERT_TRUE(save(file("round.sav"), payload));
        // Rounds up to whole 16-byte blocks: 0 bytes need none, 16 need one and 17 need (17 + 15)
        // / 16 = 2, a file of 68 bytes.
        int blocks = (length + 15) / 16;
        EXPECT_EQ(testsupport::readFile(file("round.sav")).size(), 36u + 16u * blocks);

        ProfileArchive archive(kPass);
        ASSERT_TRUE(archive.loadFromFile(file("round.sav")));
        std::vector<std::uint8_t> back(length);
        EXPECT_EQ(archive.getBuffer().read(back.data(), length), length);
        EXPECT_EQ(back, payload);
    }
    EXPECT_FALSE(std::filesystem::exists(ruvo::temporaryPathFor(file("round.sav"))));
}

// Tries the 255 other values at each of the 68 positions, 17340 files in all. Changes to the magic
// and to the sum itself are included, and each must be reported as corrupted, which shows that the
// sum is checked before the header is interpreted.
TEST_F(ProfileArchiveTest, EverySingleByteChangeOfTheGoldenFileIsRefused) {
    std::string golden = bytesOf(fromHex(kSeventeenGolden));
    testsupport::LogCapture log;
    int changes = 0;
    for (std::size_t at = 0; at < golden.size(); ++at) {
        for (int value = 0; value < 256; ++value) {
            if (static_cast<std::uint8_t>(golden[at]) == value)
                continue;
            std::string damaged = golden;
            damaged[at] = static_cast<char>(value);
            testsupport::writeFile(file("damaged.sav"), damaged);
            ASSERT_FALSE(load(file("damaged.sav"))) << "byte " << at << " = " << value;
            ++changes;
        }
    }
    EXPECT_EQ(log.count("Profile '" + file("damaged.sav") + "' is corrupted\n"), changes);
}

TEST_F(ProfileArchiveTest, ARightSumOverAWrongMagicIsIncorrect) {
    // With the sum made right again, the load gets as far as the magic and gives a different
    // message from the one for damage.
    std::string image = bytesOf(fromHex(kSeventeenGolden));
    image[0] = 'G';
    testsupport::writeFile(file("magic.sav"), resummed(image));
    testsupport::LogCapture log;
    EXPECT_FALSE(load(file("magic.sav")));
    EXPECT_TRUE(log.contains("Profile version '" + file("magic.sav") + "' is incorrect\n"));
    EXPECT_FALSE(log.contains("corrupted"));
}

TEST_F(ProfileArchiveTest, FilesOfTheWrongShapeAreRefusedAsCorrupted) {
    std::string golden = bytesOf(fromHex(kSeventeenGolden));
    std::string moreBlocks = golden;
    // Three blocks need 36 + 48 = 84 bytes, but the file still has 68.
    putWord(moreBlocks, 28, 3);
    std::string longerPlain = golden;
    // A plain length of 33 needs three blocks, while the header still says two.
    putWord(longerPlain, 24, 33);
    // Here the file size and the block count agree, 84 bytes and three blocks, but a plain length
    // of 17 needs just two.
    std::string grownFile = golden + std::string(16, '\0');
    putWord(grownFile, 28, 3);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The resummed cases carry a right sum, so their refusal must come from the shape checks. The
    // 52-byte one has room for a single block while its header still promises two.
    const Case cases[] = {
        {"3 bytes", golden.substr(0, 3)},
        {"27 bytes", golden.substr(0, 27)},
        {"35 bytes", golden.substr(0, 35)},
        {"52 bytes", resummed(golden.substr(0, 52))},
        {"69 bytes", golden + "x"},
        {"a block count beyond the file", resummed(moreBlocks)},
        {"a plain length needing more blocks", resummed(longerPlain)},
        {"a block count the plain length does not need", resummed(grownFile)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(file("shape.sav"), c.bytes);
        testsupport::LogCapture log;
        EXPECT_FALSE(load(file("shape.sav")));
        EXPECT_TRUE(log.contains("Profile '" + file("shape.sav") + "' is corrupted\n"));
    }
}

TEST_F(ProfileArchiveTest, AnOversizeFileIsRefusedBeforeItIsRead) {
    std::string path = file("huge.sav");
    testsupport::writeFile(path, "");
    std::filesystem::resize_file(path, 17u * 1024 * 1024); // sparse
    testsupport::LogCapture log;
    EXPECT_FALSE(load(path));
    EXPECT_TRUE(log.contains("Profile '" + path + "' is corrupted\n"));

    // A whole, well-formed file above the limit is refused all the same: the limit, not the
    // shape, turns it away.
    std::vector<std::uint8_t> payload(16u * 1024 * 1024, 0x5A);
    ASSERT_TRUE(save(path, payload));
    // The message and the path are the same as above, so a second capture is needed to prove that
    // this load logged it as well.
    testsupport::LogCapture whole;
    EXPECT_FALSE(load(path));
    EXPECT_TRUE(whole.contains("Profile '" + path + "' is corrupted\n"));
}

// A file of no bytes counts as absent rather than damaged: the load fails without a log entry,
// while the 3-byte file above is reported as corrupted.
TEST_F(ProfileArchiveTest, EmptyMissingAndUnreadablePathsAreSilent) {
    testsupport::writeFile(file("zero.sav"), "");
    testsupport::LogCapture log;
    EXPECT_FALSE(load(file("zero.sav")));
    EXPECT_FALSE(load(file("missing.sav")));
    EXPECT_FALSE(load(folder.path()));
    EXPECT_EQ(log.text(), "");
}

TEST_F(ProfileArchiveTest, AnotherPassPhraseReadsAsIncorrect) {
    const char* other = "00112233445566778899aabbccddeeff";
    ASSERT_TRUE(save(file("other.sav"), seventeen(), other));
    EXPECT_TRUE(load(file("other.sav"), other));
    testsupport::LogCapture log;
    // The sum covers the stored bytes and needs no pass phrase, so it still matches. The wrong
    // phrase shows up after that check, with the same message as a wrong magic.
    EXPECT_FALSE(load(file("other.sav")));
    EXPECT_TRUE(log.contains("Profile version '" + file("other.sav") + "' is incorrect\n"));
}

TEST_F(ProfileArchiveTest, SavingResetsTheBuffer) {
    ProfileArchive archive(kPass);
    // 3000 bytes make the buffer grow past its first 1024, so the capacity check below proves that
    // the save shrinks it back.
    std::vector<std::uint8_t> big(3000, 7);
    archive.getBuffer().write(big.data(), 3000);
    ASSERT_TRUE(archive.saveToFile(file("reset.sav")));
    EXPECT_EQ(archive.getBuffer().getPosition(), 0);
    EXPECT_EQ(archive.getBuffer().getCapacity(), 1024);
}

TEST_F(ProfileArchiveTest, ASavedFileReplacesTheOldOne) {
    ASSERT_TRUE(save(file("p.sav"), {1, 2, 3}));
    ASSERT_TRUE(save(file("p.sav"), seventeen()));
    EXPECT_EQ(toHex(testsupport::readFile(file("p.sav"))), kSeventeenGolden);
}

TEST_F(ProfileArchiveTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
    std::string path = file("keep.sav");
    ASSERT_TRUE(save(path, seventeen()));
    const std::string old = testsupport::readFile(path);
    for (ruvo::SaveStep step : {ruvo::SaveStep::CREATE, ruvo::SaveStep::WRITE,
                                ruvo::SaveStep::FLUSH, ruvo::SaveStep::RENAME}) {
        SCOPED_TRACE(static_cast<int>(step));
        // The hook is asked at each save step and answers true for the chosen one, which makes
        // that step fail.
        ruvo::setSaveFaultHook([step](ruvo::SaveStep at) { return at == step; });
        testsupport::LogCapture log;
        ProfileArchive archive(kPass);
        archive.getBuffer().write("new", 3);
        bool saved = archive.saveToFile(path);
        // The hook is global, so it is removed before any check runs; left in place it would also
        // fail later saves.
        ruvo::setSaveFaultHook({});
        EXPECT_FALSE(saved);
        // The buffer is reset after a failed save too, so the payload must be written again before
        // another try.
        EXPECT_EQ(archive.getBuffer().getPosition(), 0);
        EXPECT_TRUE(log.contains("Profile '" + path + "' saving failed\n"));
        EXPECT_EQ(testsupport::readFile(path), old);
        EXPECT_FALSE(std::filesystem::exists(ruvo::temporaryPathFor(path)));
    }

    // A folder that cannot take files (here, one that is a plain file).
    testsupport::writeFile(file("plain"), "x");
    testsupport::LogCapture log;
    EXPECT_FALSE(save(file("plain/p.sav"), seventeen()));
    EXPECT_TRUE(log.contains("Profile '" + file("plain/p.sav") + "' saving failed\n"));
    // Nothing but the kept file and the plain file is left in the folder.
    int entries = 0;
    // The loop just counts entries; maybe_unused silences the warning about the variable.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++entries;
    EXPECT_EQ(entries, 2);
}

} // namespace
