// The window art writer: cursor and picture descriptions, their mistakes, and BMP files that the
// window layer reads back.
#include "window_art.h"

#include "support/test_support.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <string>

// Sends cursor and picture descriptions through their parsers and checks pixels and error texts;
// the last test also writes a picture as a BMP file and loads it through the window layer, after
// starting that with initVideo. Cursor pixels carry their alpha in the top byte, while the parsed
// picture's pixels are compared as plain red, green and blue.
TEST(WindowArt, CursorArtBecomesPixelsWithItsHotSpot) {
    win::CursorImage image;
    std::string error;
    ASSERT_TRUE(tools::parseCursorArt("# an arrow\nhotspot 1 0\ncolour . 00000000\n"
                                      "colour k 102030\ncolour s 80000000\npixels\n"
                                      ".k\nks\n",
                                      image, error))
        << error;
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.hotX, 1);
    // Rows run from the top. Six digits get the alpha FF, and in eight digits the alpha comes
    // first: 80000000 is half-transparent black.
    EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{0, 0xFF102030u, 0xFF102030u, 0x80000000u}));
    EXPECT_FALSE(win::encodeCursorFile(image).empty());
}

TEST(WindowArt, MistakesInDescriptionsAreNamed) {
    // Each pair is a description and a piece of its message. The hot spot at 5 can be judged only
    // after the rows have shown that the cursor is two wide.
    const char* cursors[][2] = {
        {"colour . 000000\npixels\n", "the pixel rows must number"},
        {"colour . 000000\npixels\n..\n.\n", "differ in length"},
        {"colour . 000000\npixels\n.x\n", "no colour for 'x'"},
        {"colour .. 000000\n", "bad colour line"},
        {"colour . 0000\n", "bad colour line"},
        {"hotspot 5 0\ncolour . 000000\npixels\n..\n", "outside the cursor"},
        {"shape\n", "unknown line"},
    };
    for (auto& c : cursors) {
        win::CursorImage image;
        std::string error;
        EXPECT_FALSE(tools::parseCursorArt(c[0], image, error)) << c[0];
        EXPECT_NE(error.find(c[1]), std::string::npos) << error;
    }
    const char* pictures[][2] = {
        {"rect 0 0 1 1 000000\n", "before the size"},
        {"size 0 10\n", "bad size line"},
        {"size 9000 10\n", "bad size line"},
        {"size 2 2\nrect 0 0 -1 1 000000\n", "bad rect line"},
        {"size 2 2\ncircle 0 0 1 00000\n", "bad circle line"},
        {"size 2 2\ntriangle 0 0 1\n", "unknown shape"},
        {"", "no size line"},
    };
    for (auto& c : pictures) {
        tools::Picture picture;
        std::string error;
        EXPECT_FALSE(tools::parsePicture(c[0], picture, error)) << c[0];
        EXPECT_NE(error.find(c[1]), std::string::npos) << error;
    }
}

TEST(WindowArt, PictureShapesAreClippedAndReadBackFromTheBmp) {
    tools::Picture picture;
    std::string error;
    ASSERT_TRUE(tools::parsePicture("size 5 3\ngradient 0 0 5 3 000000 0000FF\n"
                                    "rect 3 1 10 10 FF0000\ncircle 0 0 1 00FF00\n",
                                    picture, error))
        << error;
    EXPECT_EQ(picture.pixels[0], 0x00FF00u);         // circle over the gradient
    EXPECT_EQ(picture.pixels[5 * 2 + 0], 0x0000FFu); // gradient's last row
    // Row 1 of rows 0 to 2 gives 255 * 1 / 2 = 127, or 7F.
    EXPECT_EQ(picture.pixels[5 * 1 + 2], 0x00007Fu); // halfway
    EXPECT_EQ(picture.pixels[5 * 2 + 4], 0xFF0000u); // rect cut at the edge

    const testsupport::TempFolder temp("art");

    const std::string path = temp.path() + "/picture.bmp";
    std::vector<std::uint8_t> bytes = tools::encodeBmp(picture);
    // Building the string from a range keeps the zero bytes of the file.
    testsupport::writeFile(path, std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(win::initVideo());
    // Width and height 0 ask for the file's own size, which the checks below expect.
    win::HBITMAP bitmap = static_cast<win::HBITMAP>(
        win::LoadImageA(nullptr, path.c_str(), win::IMAGE_BITMAP, 0, 0, win::LR_LOADFROMFILE));
    ASSERT_NE(bitmap, nullptr);
    win::BITMAP info;
    ASSERT_GT(win::GetObjectA(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);
    // Rows are stepped by the bitmap's own row size and counted from the top: in a bottom-up
    // bitmap this row would be the picture's first, whose last pixel is black.
    const auto* row = static_cast<const std::uint8_t*>(info.bmBits) + 2 * info.bmWidthBytes;
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(row)[4], 0xFFFF0000u);
    win::DeleteObject(bitmap);
}
