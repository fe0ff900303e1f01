// SHA-256 and AES-256 of the profile files over Nettle.
#include "profile/profile_cipher.h"

#include <nettle/aes.h>
#include <nettle/sha2.h>

namespace grv {

// Derives the profile key by repeated SHA-256 and runs AES-256 over whole blocks with it. The pass
// phrase goes through deriveProfileKey, whose result a ProfileCipher expands once into both
// schedules for use by its two block methods.
Sha256Digest sha256(const void* first, std::size_t firstSize, const void* second,
                    std::size_t secondSize) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, firstSize, static_cast<const std::uint8_t*>(first));
    if (second && secondSize > 0)
        sha256_update(&context, secondSize, static_cast<const std::uint8_t*>(second));
    Sha256Digest digest;
    sha256_digest(&context, digest.size(), digest.data());
    return digest;
}

ProfileKey deriveProfileKey(const char* passPhrase, std::size_t passLength) {
    ProfileKey key{};
    for (int round = 0; round < 12; ++round)
        key = sha256(key.data(), key.size(), passPhrase, passPhrase ? passLength : 0);
    return key;
}

struct ProfileCipher::Schedules {
    aes256_ctx encrypt;
    aes256_ctx decrypt;
};

ProfileCipher::ProfileCipher(const ProfileKey& key) : schedules(std::make_unique<Schedules>()) {
    aes256_set_encrypt_key(&schedules->encrypt, key.data());
    aes256_set_decrypt_key(&schedules->decrypt, key.data());
}

// Defined here because unique_ptr needs the complete Schedules type to delete it, and the header
// only declares it.
ProfileCipher::~ProfileCipher() = default;

void ProfileCipher::encryptBlocks(std::uint8_t* destination, const std::uint8_t* source,
                                  std::size_t blocks) const {
    // Nettle treats a run of blocks independently, which is ECB.
    aes256_encrypt(&schedules->encrypt, blocks * kBlockSize, destination, source);
}

void ProfileCipher::decryptBlocks(std::uint8_t* destination, const std::uint8_t* source,
                                  std::size_t blocks) const {
    aes256_decrypt(&schedules->decrypt, blocks * kBlockSize, destination, source);
}

} // namespace grv
