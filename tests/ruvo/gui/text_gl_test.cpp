// Wrapped, shadowed text drawn by a font over the sample font's atlas on the GL device, and
// Japanese and Korean captions over the atlases of their second faces.
#include "gui/font.h"
#include "gui/menu_manager.h"
#include "gui/text.h"

#include "core/device_manager.h"
#include "gl_fixture.h"
#include "gl_frame.h"
#include "graphics/renderer.h"
#include "resource/resource_manager.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace ruvo::GUI;

TEST(TextGl, WrappedShadowedTextInARect) {
    guitest::useTestLanguages();
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    d3d9test::Image picture;
    guitest::runOneFrame(256, 192, [&] {
        ruvo::Renderer& renderer = *device.getRenderer();
        registerFontContent();
        Glyphs* glyphs = ruvo::ContentManager::getInstance().LoadFont(guitest::kSampleFont, 16);
        ASSERT_NE(glyphs, nullptr);
        MenuManager layer(&device, 256, 192); // for the 2-D projection
        Font font(glyphs, "DejaVuSans.ttf");
        font.SetSize(64); // 64 / 16 x 192 / 768: the atlas's own size
        font.colour = 0xFFFFFFFF;
        font.shadowOffset = 2.0f;
        font.shadowColour = 0xFF000000;
        renderer.setClearColor(0xFF6080A0);
        renderer.clear();
        layer.setOrthoProjection();
        renderer.setRenderState(ruvo::STATE_LIGHTING, 0);
        font.DrawTextInRect(0, 0, u"Wrapped text in a narrow rect", 1, -1, 1, {48, 16, 208, 176});
        renderer.flush();
        picture = d3d9test::readRenderTarget(renderer.getDevice());
    });

    ASSERT_EQ(picture.width, 256);
    EXPECT_TRUE(d3d9test::matchesPicture(picture, "gui_wrapped_text"));
    // White text, a black shadow below it, and rows of each line apart.
    int white = 0, black = 0;
    int firstRow = -1, lastRow = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t p = picture.at(x, y);
            if (d3d9test::near(p, 0xFFFFFF, 40)) {
                ++white;
                if (firstRow < 0)
                    firstRow = y;
                lastRow = y;
            } else if (d3d9test::near(p, 0x000000, 40)) {
                ++black;
            }
            if (x < 46 || x > 210) { // the text stays inside the rect
                EXPECT_TRUE(d3d9test::near(p, 0x6080A0)) << x << ", " << y;
            }
        }
    EXPECT_GT(white, 30);
    EXPECT_GT(black, 30);
    EXPECT_GT(lastRow - firstRow, 10); // more than one line
}

// A short Japanese and a short Korean caption, each over the atlas of its language's second
// face.
TEST(TextGl, JapaneseAndKoreanCaptions) {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    d3d9test::Image picture;
    guitest::runOneFrame(256, 96, [&] {
        ruvo::Renderer& renderer = *device.getRenderer();
        MenuManager layer(&device, 256, 96);
        renderer.setClearColor(0xFF203040);
        renderer.clear();
        layer.setOrthoProjection();
        renderer.setRenderState(ruvo::STATE_LIGHTING, 0);
        struct Line {
            const char* language;
            const char16_t* text;
            ruvo::Rect rect;
        };
        const Line lines[] = {
            {"Japanese", u"ようこそ農場へ", {0, 0, 256, 48}},
            {"Korean", u"농장에 오신 것을 환영합니다", {0, 48, 256, 96}},
        };
        for (const Line& line : lines) {
            guitest::useTestLanguages(line.language);
            guitest::Resource resource = guitest::sampleFont();
            Glyphs glyphs(*resource, 16);
            ASSERT_EQ(glyphs.getGlyphCount(), line.language[0] == 'J' ? 130 + 724 : 130 + 654);
            Font font(&glyphs, "DejaVuSans.ttf");
            font.SetSize(128); // 128 / 16 x 96 / 768: the atlas's own size
            font.colour = 0xFFFFFFFF;
            Caption caption;
            caption.SetText(line.text);
            caption.Draw(font, line.rect);
            renderer.flush(); // while the atlas is alive
        }
        picture = d3d9test::readRenderTarget(renderer.getDevice());
    });
    guitest::useTestLanguages();

    ASSERT_EQ(picture.width, 256);
    EXPECT_TRUE(d3d9test::matchesPicture(picture, "gui_japanese_korean_captions"));
    // Both halves carry glyphs.
    int lit[2] = {0, 0};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (!d3d9test::near(picture.at(x, y), 0x203040, 60))
                ++lit[y < 48 ? 0 : 1];
    EXPECT_GT(lit[0], 100);
    EXPECT_GT(lit[1], 100);
}

// The hook of "J" reaches further left than the margin between its cell and the one of "I"
// before it: the copy into the atlas stops at the margin, so the "I" shows nothing of it.
TEST(TextGl, GlyphBitmapsStayInsideTheirCells) {
    guitest::useTestLanguages();
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    d3d9test::Image picture;
    float advance = 0.0f;
    guitest::runOneFrame(256, 192, [&] {
        ruvo::Renderer& renderer = *device.getRenderer();
        registerFontContent();
        Glyphs* glyphs = ruvo::ContentManager::getInstance().LoadFont(guitest::kSampleFont, 100);
        ASSERT_NE(glyphs, nullptr);
        const GlyphRecord& i = glyphs->GetGlyph(u'I');
        const GlyphRecord& j = glyphs->GetGlyph(u'J');
        ASSERT_EQ(i.topV, j.topV); // neighbours on one row of the atlas
        ASSERT_FLOAT_EQ(i.rightU + 3.0f / kAtlasWidth, j.leftU);
        advance = i.advance;
        MenuManager layer(&device, 256, 192);
        renderer.setClearColor(0xFF000000);
        renderer.clear();
        layer.setOrthoProjection();
        renderer.setRenderState(ruvo::STATE_LIGHTING, 0);
        glyphs->DrawText(0xFFFFFFFF, 100, 20, 1.0f, u"I");
        renderer.flush();
        picture = d3d9test::readRenderTarget(renderer.getDevice());
    });

    ASSERT_EQ(picture.width, 256);
    // The stem lies in the left two thirds of the cell; its right third stays empty.
    int stem = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 100; x < 100 + static_cast<int>(advance); ++x) {
            const bool lit = !d3d9test::near(picture.at(x, y), 0x000000, 40);
            if (x < 100 + static_cast<int>(advance * 2.0f / 3.0f))
                stem += lit ? 1 : 0;
            else
                EXPECT_FALSE(lit) << x << ", " << y;
        }
    EXPECT_GT(stem, 500);
}

} // namespace
