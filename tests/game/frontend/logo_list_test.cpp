// The splash's logo list: how the lines of "store/logo.ini" become logos, the fixed last logo,
// and the per-frame step of a logo's fade-in, display time and hand-over.
#include "frontend/splash_logo.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using grv::SplashLogo;

struct Line {
    std::string picture;
    float display;
    float fade;
};

std::vector<Line> linesOf(const std::vector<SplashLogo>& logos) {
    std::vector<Line> out;
    for (const SplashLogo& logo : logos)
        out.push_back({logo.picture, logo.display, logo.fade});
    return out;
}

void expectLines(const std::string& text, const std::vector<Line>& expected) {
    const std::vector<Line> got = linesOf(grv::parseLogoList(text));
    ASSERT_EQ(got.size(), expected.size()) << "text: " << testing::PrintToString(text);
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].picture, expected[i].picture) << testing::PrintToString(text) << " #" << i;
        EXPECT_FLOAT_EQ(got[i].display, expected[i].display)
            << testing::PrintToString(text) << " #" << i;
        EXPECT_FLOAT_EQ(got[i].fade, expected[i].fade) << testing::PrintToString(text) << " #" << i;
    }
}

TEST(LogoList, LinesAsTheSplashReadsThem) {
    struct Case {
        std::string text;
        std::vector<Line> logos;
    };
    const Case cases[] = {
        {"a=2.5;1.25;store/a.png", {{"store/a.png", 2.5f, 1.25f}}},
        // Carriage returns end the picture only; every line feed starts a line.
        {"a=1;2;x.png\r\nb=3;4;y.png\r\n", {{"x.png", 1, 2}, {"y.png", 3, 4}, {"", 0, 0}}},
        {"a=1;2;x.png\nb=3;4;y.png", {{"x.png", 1, 2}, {"y.png", 3, 4}}},
        // Comments start in the very first character; an empty line is an entry.
        {"# note\n #not a comment\n\n", {{"", 0, 0}, {"", 0, 0}, {"", 0, 0}}},
        {"#only", {}},
        {"", {{"", 0, 0}}},
        // Missing parts are 0 and empty; the key runs to the first "=".
        {"key", {{"", 0, 0}}},
        {"key=3", {{"", 3, 0}}},
        {"key=3;4", {{"", 3, 4}}},
        {"k;e;y=1;2;p", {{"p", 1, 2}}},
        {"a=b=1;2;p", {{"p", 0, 2}}},
        // Numbers: blanks skipped, read to the first character that does not fit.
        {"a=  1.5s;\t2e1x;p", {{"p", 1.5f, 20}}},
        {"a=-.5;+3.;p", {{"p", -0.5f, 3}}},
        {"a=1e;2e+;p", {{"p", 1, 2}}},
        {"a=nan;inf;p", {{"p", 0, 0}}},
        {"a=0x10;.;p", {{"p", 0, 0}}},
        {"a=;;", {{"", 0, 0}}},
        // The picture is the rest of the line, its ";" included, up to a carriage return.
        {"a=1;2;p;q r\rjunk", {{"p;q r", 1, 2}}},
        {"a=1;2;\r", {{"", 1, 2}}},
    };
    for (const Case& c : cases)
        expectLines(c.text, c.logos);
}

TEST(LogoList, NumbersBeyondTheFloatRangeAreInfiniteOrZero) {
    EXPECT_EQ(grv::readLogoNumber("1e999"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(grv::readLogoNumber("-1e39"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(grv::readLogoNumber("1e-999"), 0.0f);
    EXPECT_FLOAT_EQ(grv::readLogoNumber("3.4e38"), 3.4e38f);
}

TEST(LogoList, TheFileIsFollowedByTheFixedLogo) {
    const std::vector<SplashLogo> logos = grv::readLogoList();
    ASSERT_EQ(logos.size(), 2u);
    EXPECT_EQ(logos[0].picture, "store/textures/ui/uilogo/logo_grovia.png");
    EXPECT_FLOAT_EQ(logos[0].display, 2.0f);
    EXPECT_FLOAT_EQ(logos[0].fade, 1.5f);
    EXPECT_EQ(logos[1].picture, "store/textures/ui/uilogo/logo_drb.png");
    EXPECT_FLOAT_EQ(logos[1].display, 2.0f);
    EXPECT_FLOAT_EQ(logos[1].fade, 1.5f);
    EXPECT_EQ(logos[1].elapsed, 0.0f);
}

TEST(LogoList, WithoutTheFileOnlyTheFixedLogoShows) {
    testsupport::LogCapture log;
    const std::vector<SplashLogo> logos = grv::readLogoList("store/no_such_logo.ini");
    ASSERT_EQ(logos.size(), 1u);
    EXPECT_EQ(logos[0].picture, grv::kFixedLogoPicture);
    EXPECT_TRUE(log.contains("store/no_such_logo.ini")) << log.text();
}

// The opacity of the current logo over frames of dt, and the index after each.
std::vector<std::string> stepLogos(std::vector<SplashLogo> logos, float dt, int frames) {
    std::uint32_t index = 0;
    std::vector<std::string> out;
    for (int i = 0; i < frames; ++i) {
        const std::int32_t opacity = grv::advanceSplash(logos, index, dt);
        out.push_back(std::to_string(index) + ":" + std::to_string(opacity));
    }
    return out;
}

TEST(LogoStep, FadesInThenCountsItsDisplayDownThenHandsOver) {
    // 1/32 s frames are exact in binary: 8 frames fade, the display of 1/8 s lasts 4 more.
    const std::vector<SplashLogo> logos = {{"a", 0.125f, 0.25f, 0.0f}, {"b", 1.0f, 1.0f, 0.0f}};
    EXPECT_EQ(stepLogos(logos, 1.0f / 32.0f, 15),
              (std::vector<std::string>{"0:31", "0:63", "0:95", "0:127", "0:159", "0:191", "0:223",
                                        "0:255", "0:255", "0:255", "0:255", "0:255", "0:255", "1:0",
                                        "1:7"}));
}

TEST(LogoStep, AFadeOfZeroShowsNothingInItsFirstFrameThenEverything) {
    const std::vector<SplashLogo> logos = {{"a", 0.05f, 0.0f, 0.0f}};
    EXPECT_EQ(stepLogos(logos, 0.02f, 5),
              (std::vector<std::string>{"0:0", "0:255", "0:255", "1:0", "1:255"}));
    // A negative fade is over at once.
    EXPECT_EQ(stepLogos({{"a", 0.01f, -1.0f, 0.0f}}, 0.02f, 1), (std::vector<std::string>{"1:0"}));
}

TEST(LogoStep, ALongFrameCountsAsAThirtiethAndNoTimeAsNone) {
    std::vector<SplashLogo> logos = {{"a", 1.0f, 1.0f, 0.0f}};
    std::uint32_t index = 0;
    EXPECT_EQ(grv::advanceSplash(logos, index, 0.5f), 8); // 255 / 30
    EXPECT_FLOAT_EQ(logos[0].elapsed, 1.0f / 30.0f);
    for (float dt : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        grv::advanceSplash(logos, index, dt);
        EXPECT_FLOAT_EQ(logos[0].elapsed, 1.0f / 30.0f) << dt;
    }
    // Past the end nothing moves.
    index = 1;
    EXPECT_EQ(grv::advanceSplash(logos, index, 0.02f), 255);
    EXPECT_EQ(index, 1u);
}

TEST(LogoStep, InfiniteTimesNeverEndAndNeverOverflow) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(stepLogos({{"a", 1.0f, inf, 0.0f}}, 0.02f, 3),
              (std::vector<std::string>{"0:0", "0:0", "0:0"}));
    // A tiny fade is full at once.
    EXPECT_EQ(stepLogos({{"a", inf, 1e-38f, 0.0f}}, 0.02f, 3),
              (std::vector<std::string>{"0:255", "0:255", "0:255"}));
}

} // namespace
