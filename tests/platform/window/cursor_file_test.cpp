// The ".cur" reader and writer: round trips, indexed and 24-bit images with their masks, size
// choice and scaling, and every kind of damaged file refused without harm.
#include "window/cursor_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as the file format stores numbers: 0x1234 becomes 0x34, 0x12. Bits above the
// sixteenth are dropped.
void put16(Bytes& b, std::uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

// Low half first, so 0x11223344 is stored as 44 33 22 11.
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A one-image cursor file around a hand-made bitmap: rows are given bottom-up, as stored.
Bytes cursorFile(int width, int height, int bits, const std::vector<std::uint32_t>& palette,
                 const Bytes& colourRows, const Bytes& maskRows, int hotX = 0, int hotY = 0) {
    // The image is built before the file around it, because the directory entry has to state its
    // size in bytes.
    Bytes image;
    put32(image, 40);
    put32(image, width);
    // The header counts the colour rows and the mask rows together, so a cursor 2 pixels high is
    // stored with height 4.
    put32(image, height * 2);
    put16(image, 1);
    put16(image, bits);
    // Sixteen bytes of zeros: compression (none), image size and the two resolutions.
    for (int i = 0; i < 4; ++i)
        put32(image, 0);
    put32(image, static_cast<std::uint32_t>(palette.size()));
    put32(image, 0);
    for (std::uint32_t c : palette)
        put32(image, c);
    // Rows go in exactly as given, with no padding or length check, so a caller can pass too few
    // bytes to make a damaged file.
    image.insert(image.end(), colourRows.begin(), colourRows.end());
    image.insert(image.end(), maskRows.begin(), maskRows.end());

    Bytes file;
    put16(file, 0);
    // Type 2 marks a cursor; an icon has 1 here and is refused by the reader.
    put16(file, 2);
    put16(file, 1);
    // Width and height take one byte each in the directory, so this helper suits sizes below 256.
    file.push_back(width);
    file.push_back(height);
    file.push_back(0);
    file.push_back(0);
    // In a cursor's directory entry these two fields hold the hot spot, where an icon has planes
    // and bit count.
    put16(file, hotX);
    put16(file, hotY);
    put32(file, static_cast<std::uint32_t>(image.size()));
    // The image starts right after the 6-byte file header and the single 16-byte directory entry:
    // 6 + 16 = 22.
    put32(file, 22);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

// Pixels with an odd x + y are opaque and the others fully clear, so a shift by one pixel in
// either direction shows. The hot spot has different x and y to reveal a swap; at size 4 its y of
// 5 lies outside the image.
win::CursorImage checker(int size) {
    win::CursorImage image;
    image.width = image.height = size;
    image.hotX = 3;
    image.hotY = 5;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.pixels.push_back((x + y) % 2 ? 0xFF10A020u : 0x00000000u);
    return image;
}

// The one size is asked for both ways. Cases that leave it at 0 expect the image at its own size,
// unscaled.
bool decode(const Bytes& bytes, win::CursorImage& out, std::string& error, int size = 0) {
    return win::decodeCursorFile(bytes, size, size, out, error);
}

} // namespace

TEST(CursorFile, RoundTripKeepsPixelsAndHotSpot) {
    win::CursorImage original = checker(48);
    original.pixels[1] = 0x80FF0000u; // half transparent stays as it is
    Bytes bytes = win::encodeCursorFile(original);
    win::CursorImage read;
    std::string error;
    ASSERT_TRUE(decode(bytes, read, error, 48)) << error;
    EXPECT_EQ(read.width, 48);
    EXPECT_EQ(read.height, 48);
    EXPECT_EQ(read.hotX, 3);
    EXPECT_EQ(read.hotY, 5);
    EXPECT_EQ(read.pixels, original.pixels);
}

TEST(CursorFile, SmallerImageIsScaledWithItsHotSpot) {
    Bytes bytes = win::encodeCursorFile(checker(16));
    win::CursorImage read;
    std::string error;
    ASSERT_TRUE(decode(bytes, read, error, 48)) << error;
    EXPECT_EQ(read.width, 48);
    // From 16 to 48 is a factor of 3, so hot spot (3, 5) becomes (9, 15), and target column 3
    // comes from source column 1.
    EXPECT_EQ(read.hotX, 9);
    EXPECT_EQ(read.hotY, 15);
    EXPECT_EQ(read.pixels[0], 0u);            // source (0, 0)
    EXPECT_EQ(read.pixels[3], 0xFF10A020u);   // source (1, 0)
    EXPECT_EQ(read.pixels[48 * 47 + 47], 0u); // source (15, 15)
}

TEST(CursorFile, IndexedAndTrueColourImagesUseTheirMask) {
    // 2 x 2, one bit per pixel, palette black and white; bottom row: white black; top: black
    // white. The mask takes out the bottom-left pixel. Rows are padded to four bytes.
    Bytes colours = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
    Bytes mask = {0x80, 0, 0, 0, 0x00, 0, 0, 0};
    Bytes oneBit = cursorFile(2, 2, 1, {0x000000, 0xFFFFFF}, colours, mask, 1, 1);
    win::CursorImage read;
    std::string error;
    ASSERT_TRUE(decode(oneBit, read, error)) << error;
    // The result is top-down while the file is bottom-up. The highest bit is the leftmost pixel:
    // 0x80 gives white, black for the bottom row and 0x40 gives black, white for the top one. The
    // set mask bit turns the bottom-left white pixel into 0.
    EXPECT_EQ(read.pixels, (std::vector<std::uint32_t>{0xFF000000u, 0xFFFFFFFFu, 0u, 0xFF000000u}));
    EXPECT_EQ(read.hotX, 1);

    // 1 x 1 at 24 bits: blue, green, red bytes; mask keeps it.
    Bytes trueColour = cursorFile(1, 1, 24, {}, {0x30, 0x20, 0x10, 0}, {0, 0, 0, 0});
    ASSERT_TRUE(decode(trueColour, read, error)) << error;
    EXPECT_EQ(read.pixels, std::vector<std::uint32_t>{0xFF102030u});

    // 32 bits without any alpha: opaque unless masked.
    Bytes noAlpha = cursorFile(1, 1, 32, {}, {0x30, 0x20, 0x10, 0}, {0x80, 0, 0, 0});
    ASSERT_TRUE(decode(noAlpha, read, error)) << error;
    EXPECT_EQ(read.pixels, std::vector<std::uint32_t>{0u});
}

TEST(CursorFile, HotSpotOutsideTheImageIsClamped) {
    win::CursorImage image = checker(8);
    image.hotX = 200;
    image.hotY = 9;
    win::CursorImage read;
    std::string error;
    // An 8 x 8 image has positions 0 to 7, so both 200 and 9 must end as 7. The case holds whether
    // the writer or the reader does the clamping.
    ASSERT_TRUE(decode(win::encodeCursorFile(image), read, error)) << error;
    EXPECT_EQ(read.hotX, 7);
    EXPECT_EQ(read.hotY, 7);
}

TEST(CursorFile, DamagedFilesAreRefusedWithAReason) {
    const Bytes good = win::encodeCursorFile(checker(4));
    // Overwrites bytes in a copy of the good file, leaving its length alone. Nothing checks the
    // range, so the patch must fit inside the file.
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> with) {
        Bytes b = good;
        for (std::size_t i = 0; i < with.size(); ++i)
            b[at + i] = with[i];
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    // Offsets used below: type at 2, image count at 4, image size at 14, image offset at 18, image
    // header at 22. Within that header, width is at 4, height at 8, bit count at 14 and
    // compression at 16. Patching one byte of the width is enough for zero, as a width of 4 has
    // its other bytes zero already. The palette case has 257 entries where 8 bits allow 256; the
    // short pixels are 12 bytes where 2 x 2 x 4 needs 16.
    const Case cases[] = {
        {"empty", {}, "not a cursor file"},
        {"icon, not cursor", patched(2, {1}), "not a cursor file"},
        {"no images", patched(4, {0, 0}), "bad image directory"},
        {"directory past the end", patched(4, {0xFF, 0x0F}), "bad image directory"},
        {"image offset past the end", patched(18, {0xFF, 0xFF, 0, 0}), "past the end"},
        {"image size past the end", patched(14, {0xFF, 0xFF, 0xFF, 0x7F}), "past the end"},
        {"PNG image", patched(22, {0x89, 'P', 'N', 'G'}), "PNG"},
        {"header size too big", patched(22, {0xFF, 0xFF, 0, 0}), "header size"},
        {"compressed", patched(22 + 16, {1}), "compressed"},
        {"zero width", patched(22 + 4, {0}), "bad image size"},
        {"huge height", patched(22 + 8, {0xFF, 0xFF, 0xFF, 0x7F}), "bad image size"},
        {"16-bit", patched(22 + 14, {16}), "unsupported bit count"},
        {"palette larger than the bits allow",
         cursorFile(1, 1, 8, std::vector<std::uint32_t>(257), {0, 0, 0, 0}, {0, 0, 0, 0}),
         "bad palette"},
        {"pixels cut short", cursorFile(2, 2, 32, {}, Bytes(12), {}), "image data cut short"},
        {"mask missing", cursorFile(1, 1, 24, {}, Bytes(4), {}), "mask cut short"},
    };
    for (const Case& c : cases) {
        win::CursorImage read;
        std::string error;
        EXPECT_FALSE(decode(c.bytes, read, error)) << c.what;
        // Matching the reason shows that each file was refused by the check it was made for and
        // not by another one on the way.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(CursorFile, EveryTruncationFailsCleanly) {
    const Bytes good = win::encodeCursorFile(checker(8));
    // Stops one byte short of the full length, so losing even the last byte must be noticed. Each
    // prefix is its own vector, which ends exactly at the cut.
    for (std::size_t length = 0; length < good.size(); ++length) {
        win::CursorImage read;
        std::string error;
        EXPECT_FALSE(decode(Bytes(good.begin(), good.begin() + length), read, error)) << length;
    }
}
