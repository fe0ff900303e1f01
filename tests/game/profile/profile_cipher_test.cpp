// The cipher wiring against the published examples, and the profile key.
#include "profile/profile_cipher.h"

#include "profile/profile_archive.h"
#include "profile_fixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using profiletest::fromHex;
using profiletest::toHex;

TEST(ProfileCipher, Aes256MatchesTheStandardsExampleBothWays) {
    // FIPS-197, appendix C.3.
    auto keyBytes = fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    grv::ProfileKey key;
    // The 64 hex digits above give 32 bytes, and the copy takes key.size() of them, so the key
    // type may not grow past 32 bytes without reading beyond the vector.
    std::memcpy(key.data(), keyBytes.data(), key.size());
    grv::ProfileCipher cipher(key);
    auto plain = fromHex("00112233445566778899aabbccddeeff");
    std::vector<std::uint8_t> sealed(16), opened(16);
    cipher.encryptBlocks(sealed.data(), plain.data(), 1);
    EXPECT_EQ(toHex(sealed), "8ea2b7ca516745bfeafc49904b496089");
    cipher.decryptBlocks(opened.data(), sealed.data(), 1);
    EXPECT_EQ(opened, plain);

    // Blocks are independent (ECB), and in-place work is allowed.
    std::vector<std::uint8_t> two = plain;
    two.insert(two.end(), plain.begin(), plain.end());
    cipher.encryptBlocks(two.data(), two.data(), 2);
    // The same 16 bytes come out twice. A chaining mode would make the second half differ, and so
    // would an in-place call that disturbed the second block while it wrote the first.
    EXPECT_EQ(toHex(two), "8ea2b7ca516745bfeafc49904b4960898ea2b7ca516745bfeafc49904b496089");
}

TEST(ProfileCipher, Sha256MatchesTheStandardsExamples) {
    // FIPS 180-4: the one-block and the two-block message.
    std::string abc = "abc";
    EXPECT_EQ(toHex(grv::sha256(abc.data(), abc.size())),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // This message has 56 bytes. With the padding byte and the 8-byte length it needs 65, one more
    // than a block of 64, so the padding spills into a second block.
    std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(toHex(grv::sha256(two.data(), two.size())),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // Split over the two ranges, the digest is that of the whole.
    EXPECT_EQ(grv::sha256(two.data(), 10, two.data() + 10, two.size() - 10),
              grv::sha256(two.data(), two.size()));
}

TEST(ProfileCipher, KeyDerivationMatchesTheGoldenKeys) {
    const char* pass = profiletest::kPass;
    EXPECT_EQ(toHex(grv::deriveProfileKey(pass, std::strlen(pass))),
              "edd6c0caf33dbab02b4fc5f6457514341a05fc36579473d4049751241f299694");
    // The same pointer with length 0 gives another fixed key, so the length argument decides how
    // much is read, not the terminator.
    EXPECT_EQ(toHex(grv::deriveProfileKey(pass, 0)),
              "dcb20558bd220be59a3d7f0091a128adb350093364276bcc7efd1ffebe16111e");
}

TEST(ProfileCipher, TheBuildsPassPhraseIsTheStoredProfilesOne) {
    // The comparison is by characters, since the two pointers may differ.
    EXPECT_STREQ(grv::profilePassPhrase(), profiletest::kPass);
}

} // namespace
