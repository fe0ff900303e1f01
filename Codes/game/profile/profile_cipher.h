// The two primitives of the profile files, SHA-256 and AES-256 in ECB mode, and the key derived
// from the pass phrase. Nettle does the work; this file is the only one that sees it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace grv {

using Sha256Digest = std::array<std::uint8_t, 32>;
using ProfileKey = std::array<std::uint8_t, 32>;

// SHA-256 over the concatenation of two byte ranges (the second may be empty).
Sha256Digest sha256(const void* first, std::size_t firstSize, const void* second = nullptr,
                    std::size_t secondSize = 0);

// k = 32 zero bytes, then twelve times k = SHA-256(k followed by the pass phrase's bytes). With a
// length of 0 the pass phrase takes no part.
ProfileKey deriveProfileKey(const char* passPhrase, std::size_t passLength);

// AES-256 with both key schedules expanded once, applied block by block (ECB).
class ProfileCipher {
public:
    static constexpr std::size_t kBlockSize = 16;

    explicit ProfileCipher(const ProfileKey& key);
    ~ProfileCipher();
    ProfileCipher(const ProfileCipher&) = delete;
    ProfileCipher& operator=(const ProfileCipher&) = delete;

    // Whole blocks from source to destination; the two may be the same place.
    void encryptBlocks(std::uint8_t* destination, const std::uint8_t* source,
                       std::size_t blocks) const;
    void decryptBlocks(std::uint8_t* destination, const std::uint8_t* source,
                       std::size_t blocks) const;

private:
    struct Schedules;
    std::unique_ptr<Schedules> schedules;
};

} // namespace grv
