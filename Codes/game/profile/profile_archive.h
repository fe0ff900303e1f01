// ProfileArchive: the in-memory form of a profile file. A 24-byte plain header (magic "grv" and
// NUL, then 1, 4, 0, the build week and 2), the payload's byte stream enciphered with AES-256
// block by block under a key derived from the pass phrase, and a MurmurHash3 check sum over
// everything before it. The pass phrase comes from the archive's owner.
#pragma once

#include "profile/profile_buffer.h"

#include <cstdint>
#include <string>

namespace grv {

class ProfileArchive {
public:
    static constexpr std::uint32_t kMagic = 0x00767267; // "grv" and NUL, read little-endian
    static constexpr std::int32_t kHeaderSize = 24;
    // Header, {plain length, block count} and the check sum around the blocks.
    static constexpr std::int32_t kOverhead = kHeaderSize + 8 + 4;
    // Profiles are a few kilobytes; anything this large is not one.
    static constexpr std::int64_t kMaxFileSize = 16 * 1024 * 1024;

    explicit ProfileArchive(std::string passPhrase);
    ProfileArchive(const ProfileArchive&) = delete;
    ProfileArchive& operator=(const ProfileArchive&) = delete;

    ProfileBuffer& getBuffer() { return buffer; }

    // The buffer's bytes up to the position become {plain length, block count} and the blocks;
    // the position and the capacity are then 8 + 16 x blocks.
    void encryptData(int passLength);
    // The reverse: the blocks named by the first 8 bytes are deciphered into a block of the
    // current capacity, read from position 0 up to 16 x blocks. False, with nothing changed,
    // when the buffer holds fewer blocks than it claims.
    bool decryptData(int passLength);

    // Writes the file beside a temporary copy and renames it into place, so a failure (logged)
    // leaves any old file as it was. The buffer is reset afterwards either way.
    bool saveToFile(const std::string& path);
    // Reads, checks and deciphers a file. An empty or unopenable file is false without a log
    // entry; a damaged one is refused as corrupted, a foreign one as incorrect.
    bool loadFromFile(const std::string& path);

    static int getBuildWeek();

    std::uint32_t header[6];

private:
    int passLengthFor(int passLength) const;

    ProfileBuffer buffer;
    std::string passPhrase;
};

// The pass phrase the game's profiles are written under (a build setting).
const char* profilePassPhrase();

} // namespace grv
