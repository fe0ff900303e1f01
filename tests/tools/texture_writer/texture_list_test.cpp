// The texture list: shapes, colours, blending and refusals, and the PNG files it writes.
#include "texture_list.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Parses texture lists into pixels in memory and compares single pixels; for a PNG and a cube map
// it also checks the files written under a temporary folder. pixel() packs red, green, blue and
// alpha from the top byte down, so its result reads like the colours in the lists. Parsing comes
// first and writeTextureList takes its result, while the refusal cases stop at the parser and
// check that a message is left.
std::uint32_t pixel(const tools::ListedTexture& t, int x, int y) {
    const std::uint8_t* p = &t.rgba[(std::size_t(y) * t.width + x) * 4];
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

TEST(TextureList, ShapesAreDrawnInOrderAndClipped) {
    std::vector<tools::ListedTexture> list;
    std::string error;
    ASSERT_TRUE(tools::parseTextureList("texture store/a.png 8 4\n"
                                        "fill 102030\n"
                                        "rect 6 2 10 10 FF000080 # clipped at the edge\n"
                                        "gradient 0 0 1 4 000000 3030307F\n"
                                        "hgradient 2 0 4 1 000000FF 300000FF\n"
                                        "texture store/b/c.png 5 5\n"
                                        "circle 2 2 1 00FF00\n",
                                        list, error))
        << error;
    ASSERT_EQ(list.size(), 2u);
    const auto& a = list[0];
    EXPECT_EQ(a.path, "store/a.png");
    // Only the fill reaches this pixel, and its six-digit colour gets the alpha FF.
    EXPECT_EQ(pixel(a, 4, 3), 0x102030FFu);
    // The rectangle replaces the fill, alpha included, instead of blending with it.
    EXPECT_EQ(pixel(a, 7, 3), 0xFF000080u);
    EXPECT_EQ(pixel(a, 0, 0), 0x000000FFu);
    EXPECT_EQ(pixel(a, 0, 3), 0x3030307Fu);
    // Four rows make three steps: the colour has risen by 0x30 / 3 = 0x10, and the alpha is 255 -
    // 42 = 213, or 0xD5.
    EXPECT_EQ(pixel(a, 0, 1), 0x101010D5u); // a third of the way: -128 / 3 truncates to -42
    EXPECT_EQ(pixel(a, 2, 0), 0x000000FFu);
    EXPECT_EQ(pixel(a, 5, 0), 0x300000FFu);
    const auto& c = list[1];
    EXPECT_EQ(pixel(c, 2, 2), 0x00FF00FFu);
    // A distance equal to the radius still counts as inside; (1, 1) is about 1.41 away and keeps
    // the zero of an undrawn pixel.
    EXPECT_EQ(pixel(c, 2, 1), 0x00FF00FFu);
    EXPECT_EQ(pixel(c, 1, 1), 0u); // outside the radius
}

TEST(TextureList, SoftDiscFadesToItsRim) {
    std::vector<tools::ListedTexture> list;
    std::string error;
    ASSERT_TRUE(
        tools::parseTextureList("texture s.png 21 21\nsoft 10 10 10 FFFFFF\n", list, error));
    const auto& t = list[0];
    EXPECT_EQ(pixel(t, 10, 10), 0xFFFFFFFFu);
    // The cast keeps the low byte, the alpha. The pixel is 5 of 10 from the centre, and the wide
    // bounds leave the exact curve of the fade open.
    const std::uint8_t mid = std::uint8_t(pixel(t, 15, 10));
    EXPECT_GT(mid, 0x40);
    EXPECT_LT(mid, 0xC0);
    // This pixel is exactly 10 from the centre, on the rim, where only the alpha is required to be
    // 0.
    EXPECT_EQ(pixel(t, 0, 10) & 0xFF, 0u);
    EXPECT_EQ(pixel(t, 0, 0), 0u);
}

TEST(TextureList, MalformedListsAreRefusedWithTheLine) {
    const char* cases[] = {
        "",
        "rect 0 0 1 1 FFFFFF\n",
        "texture a.png 0 4\n",
        "texture a.png 5000 4\n",
        "texture ../a.png 4 4\n",
        "texture /a.png 4 4\n",
        "texture a.png 4 4\nfill FFF\n",
        "texture a.png 4 4\nfill GGGGGG\n",
        "texture a.png 4 4\nrect 0 0 -1 1 FFFFFF\n",
        "texture a.png 4 4\nstar 1 1 1 FFFFFF\n",
        "texture a.png 4 4\ncircle 1 1 1 FFFFFF 7\n",
        "texture a.png 4 4\nframe 0 0 4 4 0 FFFFFF\n",
    };
    for (const char* text : cases) {
        std::vector<tools::ListedTexture> list;
        std::string error;
        EXPECT_FALSE(tools::parseTextureList(text, list, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(TextureList, FamiliesAreFramedTilesShadedByName) {
    std::vector<tools::ListedTexture> list;
    std::string error;
    ASSERT_TRUE(tools::parseTextureList("family store/icons 32 16 806040 cow sheep\n"
                                        "family store/icons/set 8 8 80604080 cow\n"
                                        "texture store/after.png 2 2\nfill 102030\n",
                                        list, error))
        << error;
    // A family gives one texture for each of its names, in order: 2 + 1, and the plain texture
    // after them.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].path, "store/icons/cow.png");
    EXPECT_EQ(list[1].path, "store/icons/sheep.png");
    EXPECT_EQ(list[2].path, "store/icons/set/cow.png");
    EXPECT_EQ(list[3].path, "store/after.png");
    EXPECT_EQ(list[0].width, 32);
    EXPECT_EQ(list[0].height, 16);
    const std::uint32_t face = pixel(list[0], 16, 8);
    const std::uint32_t rim = pixel(list[0], 0, 0);
    EXPECT_EQ(face & 0xFF, 0xFFu);
    EXPECT_NE(face, rim);
    // The frame is the face at half strength, as thick as a sixteenth of the shorter side.
    for (int shift : {8, 16, 24})
        EXPECT_EQ((rim >> shift) & 0xFF, ((face >> shift) & 0xFF) / 2);
    EXPECT_EQ(pixel(list[0], 1, 8), pixel(list[0], 16, 8)); // 1 pixel thick at 16
    // Names shade the same colour differently, the same name alike; the alpha stays.
    EXPECT_NE(pixel(list[1], 16, 8), face);
    // Setting both alphas to FF leaves only the colours to compare, since this family was given
    // the alpha 80.
    EXPECT_EQ(pixel(list[2], 4, 4) | 0xFF, face | 0xFF);
    EXPECT_EQ(pixel(list[2], 4, 4) & 0xFF, 0x80u);

    // The last case shows that a shape can't follow a family line directly.
    const char* bad[] = {
        "family store/icons 32 32 806040\n",
        "family store/icons 0 32 806040 a\n",
        "family store/icons 32 32 80604 a\n",
        "family ../icons 32 32 806040 a\n",
        "family store/icons 32 32 806040 a/b\n",
        "family store/icons 32 32 806040 ..\n",
        "family store/icons 32 32 806040 a\nfill 000000\n",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(tools::parseTextureList(text, list, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(TextureList, WritesPngFilesUnderTheRoot) {
    testsupport::TempFolder dir;
    std::vector<tools::ListedTexture> list;
    std::string error;
    ASSERT_TRUE(tools::parseTextureList("texture store/x/y.png 2 2\nfill FF0000\n", list, error));
    // The folders store and x don't exist yet, so the writer has to create them.
    ASSERT_TRUE(tools::writeTextureList(list, dir.path(), error)) << error;
    tools::Bytes bytes;
    ASSERT_TRUE(tools::readFileBytes(dir.path() + "/store/x/y.png", bytes));
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 'P');
}

TEST(TextureList, CubeMapsAreSixFacesOfDxt1Blocks) {
    testsupport::TempFolder dir;
    std::vector<tools::ListedTexture> list;
    std::string error;
    // Face +x red, face -z (the last) a two-colour stripe; the rest a grey with alpha, which
    // the file drops.
    ASSERT_TRUE(tools::parseTextureList("cube store/sky/a.dds 8\n"
                                        "fill 80808040\n"
                                        "rect 0 0 8 8 FF0000\n"
                                        "rect 0 40 2 8 0000FF\n"
                                        "rect 2 40 6 8 FFFFFF\n",
                                        list, error))
        << error;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].cube);
    EXPECT_EQ(list[0].width, 8);
    // The faces are stacked in one column, 6 * 8 = 48 rows, so the last one starts at row 40,
    // where the list draws its stripe.
    EXPECT_EQ(list[0].height, 48);
    ASSERT_TRUE(tools::writeTextureList(list, dir.path(), error)) << error;
    tools::Bytes bytes;
    ASSERT_TRUE(tools::readFileBytes(dir.path() + "/store/sky/a.dds", bytes));
    // Puts four bytes together lowest first, whatever the host's byte order; at + 3 must lie
    // inside the file, which the size check below settles before the first use.
    auto word = [&](std::size_t at) {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
               std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
    };
    // Six faces of four 8-byte blocks each after the 128-byte header.
    ASSERT_EQ(bytes.size(), 128u + 6 * 4 * 8);
    EXPECT_EQ(word(0), 0x20534444u); // "DDS "
    EXPECT_EQ(word(12), 8u);         // height: one face
    EXPECT_EQ(word(16), 8u);
    EXPECT_EQ(word(84), 0x31545844u); // "DXT1"
    EXPECT_EQ(word(112) & tools::kDdsCubeMap, tools::kDdsCubeMap);
    // Face +x: every block one colour, pure red in 5:6:5.
    for (int block = 0; block < 4; ++block) {
        // The low half of a block's first word is its first end colour; red alone is 31 << 11 =
        // 0xF800.
        EXPECT_EQ(word(128 + block * 8) & 0xFFFF, 0xF800u);
        // Index 0 for all 16 pixels picks the first end colour.
        EXPECT_EQ(word(128 + block * 8 + 4), 0u);
    }
    // Face -z's first block: white and blue ends, the left half nearest blue (index 1).
    const std::size_t last = 128 + 5 * 32;
    // The greater end colour comes first, which in DXT1 selects the mode with four colours.
    EXPECT_EQ(word(last) & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(word(last) >> 16, 0x001Fu);
    // Two bits a pixel, leftmost lowest: 1, 1, 0, 0 gives binary 00000101, or 05 a row.
    EXPECT_EQ(word(last + 4), 0x05050505u); // each row: blue, blue, white, white

    const char* bad[] = {
        "cube store/a.png 8\n",
        "cube store/a.dds 6\n",
        "cube store/a.dds 0\n",
        "cube ../a.dds 8\n",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(tools::parseTextureList(text, list, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

} // namespace
