// The profile file container: header, enciphered blocks and check sum.
#include "profile/profile_archive.h"

#include "core/build_week.h"
#include "core/logger.h"
#include "core/murmur_hash.h"
#include "core/safe_file.h"
#include "profile/profile_cipher.h"
#include "system/system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace grv {

namespace {

// Turns a profile's byte stream into a file image and back. Saving enciphers the buffer in place
// behind its length and block count, puts the header in front and the check sum behind, and hands
// the image over to replace the file. Loading reads the whole file, checks size, sum and counts,
// and only then copies the blocks into the buffer and deciphers them there. Both directions share
// the one buffer, whose position says how much to save and whose end says how far a reader may go.
constexpr std::int32_t kBlock = static_cast<std::int32_t>(ProfileCipher::kBlockSize);

// Copied with memcpy because the words sit at arbitrary byte offsets, where a direct cast could
// read misaligned.
std::uint32_t readWord(const std::uint8_t* bytes) {
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint32_t checkSum(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t sum = 0;
    MurmurHash3_x86_32(bytes, static_cast<int>(size), 0, &sum);
    return sum;
}

// Rounds up: 0 bytes need 0 blocks, 16 need 1 and 17 need 2. The 64-bit sum keeps a length near
// the 32-bit limit, as a damaged file may claim, from wrapping to a small count.
std::uint64_t blocksFor(std::uint64_t length) {
    return (length + kBlock - 1) / kBlock;
}

// The whole file, or false when it is missing, not a plain file, or empty. A file above the
// limit is reported through tooLarge before anything is allocated for it.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, bool& tooLarge) {
    tooLarge = false;
    int file = ::open(win::toNativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    // The open descriptor is examined, not the path, so the type and size belong to the very file
    // that is read below.
    struct stat info;
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        ::close(file);
        return false;
    }
    if (info.st_size > ProfileArchive::kMaxFileSize) {
        ::close(file);
        // True is returned with no bytes so that loadFromFile logs the file as corrupted; a false
        // would be passed on without a log entry.
        tooLarge = true;
        return true;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(file, bytes.data() + got, bytes.size() - got);
        // A read interrupted by a signal is simply repeated; an error or an early end stops the
        // loop with what has arrived.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(file);
    // A file that shrank while being read is checked as what was actually there.
    bytes.resize(got);
    return true;
}

} // namespace

// These are the values for a new file. loadFromFile replaces all six words, so an archive that
// loads and then saves writes the loaded header, build week included.
ProfileArchive::ProfileArchive(std::string passPhrase_) : passPhrase(std::move(passPhrase_)) {
    header[0] = kMagic;
    header[1] = 1;
    header[2] = 4;
    header[3] = 0;
    header[4] = static_cast<std::uint32_t>(getBuildWeek());
    header[5] = 2;
}

int ProfileArchive::getBuildWeek() {
    return ::getBuildWeek();
}

// Clamps the length to the phrase, so the key derivation cannot read past its end. Zero or less
// gives 0, a key made without the phrase.
int ProfileArchive::passLengthFor(int passLength) const {
    if (passLength <= 0)
        return 0;
    return std::min(passLength, static_cast<int>(passPhrase.size()));
}

// The position, not the end, says how much is sealed. With 20 bytes written there are 2 blocks, so
// the result is 8 + 32 = 40 bytes, of which the last 12 were zeros before enciphering.
void ProfileArchive::encryptData(int passLength) {
    ProfileCipher cipher(
        deriveProfileKey(passPhrase.c_str(), static_cast<std::size_t>(passLengthFor(passLength))));
    std::int32_t length = buffer.position;
    std::int32_t blocks = static_cast<std::int32_t>(blocksFor(static_cast<std::uint32_t>(length)));
    std::vector<std::uint8_t> sealed(8 + static_cast<std::size_t>(blocks) * kBlock, 0);
    std::uint32_t prefix[2] = {static_cast<std::uint32_t>(length),
                               static_cast<std::uint32_t>(blocks)};
    std::memcpy(sealed.data(), prefix, sizeof prefix);
    // The last chunk is zero-padded in place before it is enciphered.
    std::memcpy(sealed.data() + 8, buffer.data.data(), static_cast<std::size_t>(length));
    cipher.encryptBlocks(sealed.data() + 8, sealed.data() + 8, static_cast<std::size_t>(blocks));
    buffer.data = std::move(sealed);
    buffer.capacity = static_cast<std::int32_t>(buffer.data.size());
    buffer.position = buffer.capacity;
    buffer.end = buffer.capacity;
}

bool ProfileArchive::decryptData(int passLength) {
    std::uint32_t prefix[2] = {0, 0};
    if (buffer.end < 8)
        return false;
    std::memcpy(prefix, buffer.data.data(), sizeof prefix);
    // Widened to 64 bits so that a huge claimed block count cannot wrap and pass the test below.
    std::uint64_t blockBytes = static_cast<std::uint64_t>(prefix[1]) * kBlock;
    if (8 + blockBytes > static_cast<std::uint64_t>(buffer.end))
        return false;
    ProfileCipher cipher(
        deriveProfileKey(passPhrase.c_str(), static_cast<std::size_t>(passLengthFor(passLength))));
    std::vector<std::uint8_t> plain(static_cast<std::size_t>(buffer.capacity), 0);
    cipher.decryptBlocks(plain.data(), buffer.data.data() + 8, prefix[1]);
    buffer.data = std::move(plain);
    buffer.position = 0;
    // The end takes in the zero padding: a stream of 20 bytes can be read up to 32.
    buffer.end = static_cast<std::int32_t>(blockBytes);
    return true;
}

bool ProfileArchive::saveToFile(const std::string& path) {
    encryptData(static_cast<int>(passPhrase.size()));
    std::vector<std::uint8_t> image(kHeaderSize + buffer.data.size() + 4);
    std::memcpy(image.data(), header, kHeaderSize);
    std::memcpy(image.data() + kHeaderSize, buffer.data.data(), buffer.data.size());
    // The sum covers header, counts and enciphered blocks, all but its own last 4 bytes, so it
    // must come after everything else is in place.
    std::uint32_t sum = checkSum(image.data(), image.size() - 4);
    std::memcpy(image.data() + image.size() - 4, &sum, sizeof sum);
    bool saved = ruvo::saveFileReplacing(path, image.data(), image.size());
    // The buffer now holds enciphered bytes, and a second save would encipher them again; the
    // caller writes the stream anew for each save.
    buffer.reset();
    if (!saved)
        ruvo::Logger::getInstance().error("Profile '%s' saving failed\n", path.c_str());
    return saved;
}

bool ProfileArchive::loadFromFile(const std::string& path) {
    std::vector<std::uint8_t> file;
    bool tooLarge = false;
    if (!readWholeFile(path, file, tooLarge))
        return false;
    ruvo::Logger& log = ruvo::Logger::getInstance();
    // The structure is checked before anything in the file is used: the size must be that of a
    // whole number of blocks, the sum must match, and the block count must be the one the plain
    // length needs.
    std::size_t size = file.size();
    // The overhead is 24 + 8 + 4 = 36 bytes, so two blocks make a 68-byte file. The minimum is
    // tested before the subtraction, which would wrap on a shorter file, and before the words are
    // read.
    if (tooLarge || size < static_cast<std::size_t>(kOverhead) || (size - kOverhead) % kBlock) {
        log.error("Profile '%s' is corrupted\n", path.c_str());
        return false;
    }
    std::uint32_t stored = readWord(file.data() + size - 4);
    std::uint32_t length = readWord(file.data() + kHeaderSize);
    std::uint32_t blocks = readWord(file.data() + kHeaderSize + 4);
    if (checkSum(file.data(), size - 4) != stored || blocks != (size - kOverhead) / kBlock ||
        blocks != blocksFor(length)) {
        log.error("Profile '%s' is corrupted\n", path.c_str());
        return false;
    }

    // The archive changes from here on: if the last check fails, the header and buffer already
    // hold the refused file's contents, so they must not be used after a false.
    std::memcpy(header, file.data(), kHeaderSize);
    std::size_t sealedSize = size - kHeaderSize - 4;
    buffer.capacity += static_cast<std::int32_t>(size);
    buffer.data.assign(static_cast<std::size_t>(buffer.capacity), 0);
    std::memcpy(buffer.data.data(), file.data() + kHeaderSize, sealedSize);
    buffer.position = 0;
    buffer.end = static_cast<std::int32_t>(sealedSize);
    // The result needs no test, since the checks above make the sealed size exactly 8 + 16 x
    // blocks.
    decryptData(static_cast<int>(passPhrase.size()));

    // Under another pass phrase the blocks decipher to noise, which the zero padding shows.
    bool padded = true;
    // With a length of 20 in two blocks, bytes 20 to 31 must be zero.
    for (std::uint32_t i = length; i < blocks * static_cast<std::uint32_t>(kBlock); ++i)
        padded &= buffer.data[i] == 0;
    if (header[0] != kMagic || !padded) {
        log.error("Profile version '%s' is incorrect\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace grv
