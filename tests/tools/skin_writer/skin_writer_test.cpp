// The skin writer: descriptions to ".moss" bytes, regions to grid coordinates, the colour byte
// order, refusals, and the round trip through the dumper.
#include "skin_writer.h"
#include "texture_writer.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// Puts skin descriptions through parseSkinDescription, writeSkin and dumpSkin, and checks the
// parsed values, the written bytes and the error texts. The fixture fills a temporary folder with
// two PNG atlases before each test, since atlas lines name their files relative to that folder.
// The first two tests share one description; the refusal test assembles short faulty ones and
// stops at the parser.
tools::Bytes png(int width, int height) {
    tools::PngDescription image;
    image.width = width;
    image.height = height;
    image.pixels.assign(std::size_t(width) * height * 4, 0x80);
    return tools::encodePng(image);
}

class SkinWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.path() + "/store/textures");
        // Both sides are powers of two, so this atlas is accepted. A failed assertion here keeps
        // the test body from running without its files.
        ASSERT_TRUE(
            tools::writeFileBytes(folder.path() + "/store/textures/atlas.png", png(64, 32)));
        // A side of 48 is no power of two, so this readable PNG is there to be refused.
        ASSERT_TRUE(tools::writeFileBytes(folder.path() + "/store/textures/odd.png", png(48, 32)));
    }
    bool parse(const std::string& text, tools::SkinDescription& out, std::string& error) {
        return tools::parseSkinDescription(text, folder.path(), out, error);
    }
    testsupport::TempFolder folder;
};

// State 0 takes the left half of the 64 by 32 atlas with four different borders, so that two
// swapped sides would show; state 5 takes the right half and carries its own font.
const char* const kDescription =
    "# a skin\n"
    "font sans.ttf 18 FF8000 shadow 2 00000080\n"
    "atlas ui/atlas store/textures/atlas.png\n"
    "entry 1 default\n"
    "element button-body\n"
    "state 0 ui/atlas region 0 0 32 32 borders 4 6 8 10\n"
    "state 5 ui/atlas region 32 0 32 32 borders 0 0 0 0 font serif.ttf "
    "12 10203040 outline 1.5 FFFFFF\n"
    "entry 10 scrollbar-default\n"
    "element scroll-body\n";

TEST_F(SkinWriterTest, RegionsBecomeGridCoordinatesAndColoursAreStoredAbgr) {
    tools::SkinDescription skin;
    std::string error;
    ASSERT_TRUE(parse(kDescription, skin, error)) << error;
    EXPECT_EQ(skin.defaultFont.name, "sans.ttf");
    EXPECT_EQ(skin.defaultFont.size, 18);
    EXPECT_EQ(skin.defaultFont.colour, 0xFF0080FFu); // FF8000 opaque: red in the low byte
    EXPECT_EQ(skin.defaultFont.shadowColour, 0x80000000u);
    EXPECT_EQ(skin.defaultFont.shadowOffset, 2.0f);
    ASSERT_EQ(skin.entries.size(), 2u);
    const tools::SkinStateDescription& idle = skin.entries[0].elements[0].states[0];
    // Columns 0, 4, 24, 32 of 64; rows 0, 6, 22, 32 of 32.
    const float u[4] = {0.0f, 4 / 64.0f, 24 / 64.0f, 0.5f};
    // Borders run left, top, right, bottom: the region's 32 less 8 gives column 24, and less 10
    // gives row 22.
    const float v[4] = {0.0f, 6 / 32.0f, 22 / 32.0f, 1.0f};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            // The 16 grid points lie row by row as u, v pairs, so row 2, column 1 is found at 18
            // and 19.
            EXPECT_FLOAT_EQ(idle.uv[2 * (4 * row + column)], u[column]);
            EXPECT_FLOAT_EQ(idle.uv[2 * (4 * row + column) + 1], v[row]);
        }
    const tools::SkinStateDescription& checked = skin.entries[0].elements[0].states[1];
    EXPECT_EQ(checked.index, 5);
    ASSERT_TRUE(checked.hasFont);
    EXPECT_EQ(checked.font.colour, 0x40302010u);
    EXPECT_EQ(checked.font.outlineWidth, 1.5f);
    EXPECT_EQ(checked.font.outlineColour, 0xFFFFFFFFu);

    const tools::Bytes moss = tools::writeSkin(skin);
    ASSERT_GT(moss.size(), 5u);
    // The literal holds a zero byte in the middle, so the five bytes are compared by count and not
    // as a string.
    EXPECT_EQ(std::memcmp(moss.data(), "mos\0\3", 5), 0);
    // The atlas is packed whole at the end.
    const tools::Bytes& image = skin.atlases[0].image;
    EXPECT_TRUE(std::equal(image.begin(), image.end(), moss.end() - std::ptrdiff_t(image.size())));
}

TEST_F(SkinWriterTest, RoundTripThroughTheDumper) {
    tools::SkinDescription skin;
    std::string error;
    ASSERT_TRUE(parse(kDescription, skin, error)) << error;
    const tools::Bytes moss = tools::writeSkin(skin);

    std::string text;
    std::vector<tools::SkinAtlasDescription> atlases;
    ASSERT_TRUE(tools::dumpSkin(moss, text, atlases, error)) << error;
    ASSERT_EQ(atlases.size(), 1u);
    EXPECT_EQ(atlases[0].file, "atlas0.png");
    EXPECT_NE(text.find("entry 10 scrollbar-default\nelement scroll-body\n"), std::string::npos);
    // The dump spells out what the source left to defaults: the FF alpha and an outline of width
    // 0.
    EXPECT_NE(text.find("font sans.ttf 18 FF8000FF shadow 2 00000080 outline 0 000000FF\n"),
              std::string::npos)
        << text;
    // The dumped text names atlas0.png without a folder, so the image has to lie directly in the
    // root before the text is parsed again.
    ASSERT_TRUE(tools::writeFileBytes(folder.path() + "/atlas0.png", atlases[0].image));

    tools::SkinDescription again;
    ASSERT_TRUE(parse(text, again, error)) << error << "\n" << text;
    EXPECT_EQ(tools::writeSkin(again), moss);

    // Damaged files are refused, not dumped.
    for (std::size_t cut : {std::size_t(4), std::size_t(40), moss.size() - 1}) {
        // A cut at 4 ends inside the five opening bytes; the last cut loses a single byte of the
        // atlas image.
        EXPECT_FALSE(tools::dumpSkin(tools::Bytes(moss.begin(), moss.begin() + std::ptrdiff_t(cut)),
                                     text, atlases, error))
            << cut;
    }
}

TEST_F(SkinWriterTest, RefusesWhatTheEngineWouldRefuse) {
    const std::string font = "font sans.ttf 16 FFFFFF\n";
    const std::string atlas = "atlas a store/textures/atlas.png\n";
    struct Case {
        std::string text;
        const char* why;
    };
    // The font and atlas prefixes let the parser get as far as the intended fault. The short uv
    // case has no atlas line at all, yet its message must be about the count of numbers: 16 points
    // need 32.
    const Case cases[] = {
        {"entry 1 default\n", "the default font must come first"},
        {font + "atlas a store/textures/odd.png\n", "power-of-two"},
        {font + "atlas a store/textures/none.png\n", "can't read"},
        {font + "entry 1 " + std::string(65, 'n') + "\n", "bad entry line"},
        {font + atlas + "entry 1 d\nelement e\nstate 6 a region 0 0 8 8 borders 0 0 0 0\n",
         "bad state line"},
        {font + atlas + "entry 1 d\nelement e\nstate 0 a region 0 0 8 8\n", "borders"},
        {font + atlas + "entry 1 d\nelement e\nstate 0 b region 0 0 8 8 borders 0 0 0 0\n",
         "a region needs a PNG atlas"},
        {font + atlas + "state 0 a uv 1 2 borders 0 0 0 0\n", "before the first element"},
        {font + "entry 1 d\nelement e\nstate 0 a uv 1 2 borders 0 0 0 0\n", "32 numbers"},
        {font + "frame 1\n", "unknown line"},
        {"font sans.ttf 300 FFFFFF\n", "bad font line"},
        {"font sans.ttf 16 FFFFFF blur 2\n", "bad font line"},
    };
    for (const Case& c : cases) {
        tools::SkinDescription skin;
        std::string error;
        EXPECT_FALSE(parse(c.text, skin, error)) << c.text;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.text << " -> " << error;
    }
}

} // namespace
