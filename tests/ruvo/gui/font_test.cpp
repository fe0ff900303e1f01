// Glyph atlases over the sample font and the store's Japanese and Korean second faces: the
// character lists per language, the two kinds of replacement, the atlas size, measuring and
// wrapping in a rect, font scales; on the recording renderer: the text chunks and their passes,
// every character of the second faces' lists in its cell, the device's size limit, the cell
// limit, the font rebuilt in place and its atlas across a device reset, and the developer
// overlay.
#include "gui/font.h"
#include "gui/menu_manager.h"
#include "gui/skin.h"
#include "gui/text.h"
#include "gui/window.h"

#include "graphics/texture.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "gui/glyph_sets.h"
#include "gui/gui_material.h"
#include "gui_fixture.h"
#include "ruvo/graphics/renderer_fixture.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using namespace ruvo::GUI;
using guitest::rectIs;

std::unique_ptr<Glyphs> sampleGlyphs(std::int32_t size = 16) {
    guitest::Resource font = guitest::sampleFont();
    return std::make_unique<Glyphs>(*font, size);
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override { guitest::useTestLanguages(); }
    // A case that chose another language gives English back: the character lists of every
    // font built later follow the language.
    void TearDown() override { guitest::useTestLanguages(); }
    guitest::ScreenSize screen{1024, 768};
};

TEST_F(FontTest, CharacterListsFollowTheLanguage) {
    testsupport::LogCapture log;
    auto english = sampleGlyphs();
    EXPECT_EQ(english->getGlyphCount(), 78 + 52 + 64 + 161);
    EXPECT_EQ(english->getLargestCode(), 0x2122);
    EXPECT_NE(english->recordOf(0x0410), 0); // Cyrillic
    EXPECT_NE(english->recordOf(0x00E9), 0); // accented
    EXPECT_EQ(english->recordOf(0x00A1), 0); // the first record
    EXPECT_EQ(english->recordOf(u' '), 77);
    EXPECT_GT(english->getLineHeight(), 10);

    // The second faces of the build's store: the base list and the language's own list.
    guitest::useTestLanguages("Japanese");
    auto japanese = sampleGlyphs();
    EXPECT_EQ(japanese->getGlyphCount(), 130 + 724);
    EXPECT_EQ(japanese->getLargestCode(), 0xFF1F);
    EXPECT_NE(japanese->recordOf(0x4E00), 0); // a kanji
    guitest::useTestLanguages("Korean");
    auto korean = sampleGlyphs();
    EXPECT_EQ(korean->getGlyphCount(), 130 + 654);
    EXPECT_EQ(korean->getLargestCode(), 0xD798);
    // The ellipsis is in both lists: it keeps the later record.
    EXPECT_EQ(korean->recordOf(0x2026), 130);
    for (const Glyphs* glyphs : {japanese.get(), korean.get()}) {
        EXPECT_EQ(glyphs->recordOf(0x0410), 0); // no Cyrillic
        EXPECT_EQ(glyphs->recordOf(0x00E9), 0); // no accented letters
    }
    EXPECT_FALSE(log.contains("FT_New_Face failed")) << log.text();

    // Without the second face the atlas holds the base list only, after a log line.
    guitest::InFolder folder;
    folder.copyFrom(guitest::kSampleFont);
    guitest::useTestLanguages("Japanese");
    auto withoutFace = sampleGlyphs();
    EXPECT_TRUE(log.contains("Glyphs::Glyphs() FT_New_Face failed (there is probably a problem "
                             "with font file)\n"));
    EXPECT_EQ(withoutFace->getGlyphCount(), 130);
    EXPECT_EQ(withoutFace->getLargestCode(), 0x2122);
    EXPECT_EQ(withoutFace->recordOf(0x0410), 0);
}

TEST_F(FontTest, ReplacementsAndSkippedCodes) {
    auto glyphs = sampleGlyphs();
    EXPECT_EQ(&glyphs->GetGlyph(0x2013), &glyphs->GetGlyph(u'-'));
    EXPECT_EQ(&glyphs->GetGlyph(0x201C), &glyphs->GetGlyph(u'"'));
    EXPECT_EQ(&glyphs->GetGlyph(0x201D), &glyphs->GetGlyph(u'"'));
    // A code in no list (U+0108 lies between the accented runs) takes the first record.
    EXPECT_EQ(&glyphs->GetGlyph(0x0108), &glyphs->GetGlyph(0x00A1));
    const float a = glyphs->GetTextWidth(1.0f, u"a");
    EXPECT_GT(a, 0.0f);
    EXPECT_EQ(glyphs->GetTextWidth(1.0f, u"a\x0108"), a + glyphs->GetGlyph(0x00A1).advance);
    // A code above the largest one is skipped without advance, as are line feeds.
    EXPECT_EQ(glyphs->GetTextWidth(1.0f, u"a\x3042\n"), a);
    EXPECT_EQ(glyphs->GetTextWidth(2.0f, u"aa"), 4.0f * a);
    EXPECT_EQ(glyphs->GetTextWidthN(1.0f, u"aaaa", 2), 2.0f * a);
    EXPECT_EQ(glyphs->GetTextWidthN(1.0f, u"a", 5), a);
    EXPECT_EQ(glyphs->GetTextWidthF(1.0f, u"%s%s", u"a", u"a"), 2.0f * a);
}

TEST_F(FontTest, AtlasSizeIsLoggedAndAFailedBuildHasNoGlyphs) {
    testsupport::LogCapture log;
    auto glyphs = sampleGlyphs(16);
    EXPECT_TRUE(log.contains("Font textures size: 1024x128\n")) << log.text();
    EXPECT_EQ(glyphs->getPixelSize(), 16);
    EXPECT_FLOAT_EQ(glyphs->getLineHeightV(), glyphs->getLineHeight() / 128.0f);
    EXPECT_EQ(glyphs->getAtlas(), nullptr); // no renderer here

    struct Case {
        std::string bytes;
        const char* name;
        const char* logged;
    };
    const Case cases[] = {
        {"not a font", "store/fonts/bad.ttf",
         "Glyphs::Glyphs() FT_New_Face failed (there is probably a problem with font file)\n"},
    };
    for (const Case& c : cases) {
        guitest::Resource resource = guitest::textResource(c.bytes, c.name);
        Glyphs failed(*resource, 16);
        EXPECT_EQ(failed.getGlyphCount(), 0);
        EXPECT_EQ(failed.getLargestCode(), 0);
        EXPECT_EQ(failed.GetTextWidth(1.0f, u"abc"), 0.0f);
        EXPECT_TRUE(log.contains(c.logged));
    }
    ruvo::ResourceData missing("store/fonts/gone.ttf");
    Glyphs none(missing, 16);
    EXPECT_TRUE(log.contains("Glyphs::Glyphs() Can not load font resource\n"));
    guitest::Resource font = guitest::sampleFont();
    Glyphs zero(*font, 0);
    EXPECT_TRUE(log.contains("Glyphs::Glyphs() Error setting font size\n"));
    EXPECT_EQ(zero.getGlyphCount(), 0);
}

TEST_F(FontTest, TextInARectWrapsAndMeasures) {
    auto glyphs = sampleGlyphs();
    const float lh = static_cast<float>(glyphs->getLineHeight());
    const float a = glyphs->GetTextWidth(1.0f, u"a");
    const float b = glyphs->GetTextWidth(1.0f, u"b");
    const ruvo::Rect rect{0, 0, 400, 300};

    // "a\n\nb": three lines, 32 pixels apart, centred as one line of width a + b.
    const float top = 150.0f - lh * 0.5f;
    EXPECT_TRUE(rectIs(glyphs->MeasureTextInRect(1.0f, u"a\n\nb", rect, 0, -1), 0, top,
                       std::max(a, b), top + 96.0f));
    // A limit of 3 on "ab\ncd" ends after the line feed.
    EXPECT_TRUE(
        rectIs(glyphs->MeasureTextInRect(1.0f, u"ab\ncd", rect, 0, 3), 0, top, a + b, top + 32.0f));
    // Right-aligned lines end at the rect's right edge, each by its own width.
    EXPECT_TRUE(rectIs(glyphs->MeasureTextInRect(1.0f, u"ab", rect, 2, -1), 400 - a - b, top, 400,
                       top + 32.0f));
    EXPECT_TRUE(rectIs(glyphs->MeasureTextInRect(1.0f, u"b\nab", rect, 2, -1), 400 - a - b, top,
                       400, top + 64.0f));
    // An empty text gives the anchor point at the middle height.
    EXPECT_TRUE(rectIs(glyphs->MeasureTextInRect(1.0f, u"", rect, 2, -1), 400, 150, 400, 150));
    EXPECT_TRUE(rectIs(glyphs->MeasureTextInRect(1.0f, u"", rect, 1, -1), 200, 150, 200, 150));
    EXPECT_TRUE(rectIs(glyphs->MeasureTextInRect(1.0f, u"abc", {0, 0, 0, 10}, 0, -1), 0, 5, 0, 5));

    // A word wider than the rect: the rest of the text from it on is one line past the rect.
    const float word = glyphs->GetTextWidth(1.0f, u"enormousword");
    const float small = glyphs->GetTextWidth(1.0f, u"tiny ") + 1.0f;
    const ruvo::Rect narrow{10, 0, 10 + small, 300};
    const float lines = std::ceil(glyphs->GetTextWidth(1.0f, u"tiny enormousword more") / small);
    const float wrappedTop = 150.0f - lh * lines * 0.5f;
    const ruvo::Rect measured =
        glyphs->MeasureTextInRect(1.0f, u"tiny enormousword more", narrow, 0, -1);
    EXPECT_TRUE(rectIs(measured, 10, wrappedTop,
                       10 + glyphs->GetTextWidth(1.0f, u"enormousword more"), wrappedTop + 64));
    EXPECT_GT(measured.right, 10 + word);

    // A wrapped line keeps its trailing space in the width it is centred by.
    const float line = glyphs->GetTextWidth(1.0f, u"aaa ");
    const ruvo::Rect centred{0, 0, line + 2.0f, 300};
    const ruvo::Rect first = glyphs->MeasureGlyphInRect(1.0f, u"aaa bbb", centred, 1);
    EXPECT_FLOAT_EQ(first.left, (line + 2.0f) * 0.5f - line * 0.5f);
    // The cell of the last of the first count characters.
    const ruvo::Rect second = glyphs->MeasureGlyphInRect(1.0f, u"aaa bbb", centred, 6);
    EXPECT_FLOAT_EQ(second.right - second.left, b);
    EXPECT_GT(second.top, first.top);
}

TEST_F(FontTest, FontScalesWithTheWindowHeight) {
    auto glyphs = sampleGlyphs();
    Font font(glyphs.get(), "DejaVuSans.ttf");
    EXPECT_EQ(font.GetSize(), 16);
    EXPECT_EQ(font.GetScale(), 1.0f);
    EXPECT_EQ(font.GetEffectiveScale(), 1.0f);
    guitest::ScreenSize::set(1920, 1080);
    EXPECT_FLOAT_EQ(font.GetEffectiveScale(), 1.40625f);
    EXPECT_FLOAT_EQ(font.GetLineHeight(), glyphs->getLineHeight() * 1.40625f);
    font.SetSize(24);
    EXPECT_FLOAT_EQ(font.GetScale(), 1.5f);
    font.colour = 0x80FF0000;
    font.shadowOffset = 2.0f;
    Font copy(font);
    EXPECT_EQ(copy.GetSize(), 24);
    EXPECT_EQ(copy.colour, 0x80FF0000u);
    EXPECT_EQ(copy.shadowOffset, 2.0f);
    EXPECT_EQ(copy.GetName(), "DejaVuSans.ttf");

    Font empty(nullptr, "none");
    EXPECT_EQ(empty.GetLineHeight(), 0.0f);
    EXPECT_EQ(empty.GetTextWidthF(u"abc"), 0.0f);
    EXPECT_TRUE(rectIs(empty.MeasureTextInRect({0, 0, 10, 10}, u"a", 0, -1), 0, 0, 0, 0));
}

TEST(FormatWithoutArguments, OnlyDoublePercentIsFilledIn) {
    EXPECT_EQ(formatWithoutArguments(u"100%% %s %d %n %"), u"100% %s %d %n %");
    EXPECT_EQ(formatWithoutArguments(nullptr), u"");
}

// ---- On the recording renderer ----------------------------------------------------------------

class FontRendererTest : public renderertest::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        startOrFail();
        guitest::useTestLanguages();
        guitest::ScreenSize::set(1024, 768);
        registerFontContent();
        registerSkinContent();
        ruvo::ContentManager::getInstance().pushScope("font-test");
    }
    // Atlases go with the scope, before the device they were made on.
    void TearDown() override {
        ruvo::ContentManager::getInstance().popScope();
        ruvo::ContentManager::getInstance().releaseSkins();
        RendererTest::TearDown();
    }
    std::int32_t chunks() { return renderer->getChunkCount(); }
    ruvo::DirectXGeometryChunk* chunk(std::int32_t i) { return renderer->getChunk(i); }
    const ScreenVertex* vertices(std::int32_t i) {
        return static_cast<const ScreenVertex*>(chunk(i)->getPendingVertices());
    }
};

TEST_F(FontRendererTest, PassesShadowOutlineAndTextWithTheTextsAlpha) {
    Glyphs* glyphs = ruvo::ContentManager::getInstance().LoadFont(guitest::kSampleFont, 16);
    ASSERT_NE(glyphs, nullptr);
    ASSERT_NE(glyphs->getAtlas(), nullptr);
    guitest::ScreenSize::set(1920, 1080); // a scale of 1.40625: the shadow stays 2 pixels
    Font font(glyphs, "DejaVuSans.ttf");
    font.colour = 0x80FFFFFF;
    font.shadowOffset = 2.0f;
    font.shadowColour = 0xFF112233;
    font.outlineWidth = 1.0f;
    font.outlineColour = 0xFF445566;
    const std::int32_t before = chunks();
    font.DrawTextInRect(0, 0, u"Hi", 0, -1, 1, {100, 100, 500, 200});
    ASSERT_EQ(chunks(), before + 6);
    EXPECT_EQ(chunk(before)->getMaterial().colour, 0x80112233u);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(chunk(before + i)->getMaterial().colour, 0x80445566u);
    const ruvo::MOMaterial& text = chunk(before + 5)->getMaterial();
    EXPECT_EQ(text.colour, 0x80FFFFFFu);
    EXPECT_EQ(text.blend, 1);
    EXPECT_EQ(text.depthTest, 0);
    EXPECT_EQ(text.litMaterial, 1);
    EXPECT_EQ(text.getTexture("diffuse"), glyphs->getAtlas());
    EXPECT_EQ(chunk(before + 5)->getVertexCount(), 8);
    EXPECT_EQ(chunk(before + 5)->getIndexCount(), 12);
    const ScreenVertex* shadow = vertices(before);
    const ScreenVertex* shown = vertices(before + 5);
    EXPECT_FLOAT_EQ(shadow[0].y - shown[0].y, 2.0f);
    EXPECT_FLOAT_EQ(shadow[0].x, shown[0].x);
    EXPECT_FLOAT_EQ(vertices(before + 1)[0].x, shown[0].x - 1.0f);
    // The cell is the advance wide and the scaled line height tall.
    const float s = 1.40625f;
    EXPECT_FLOAT_EQ(shown[1].x - shown[0].x, glyphs->GetGlyph(u'H').advance * s);
    EXPECT_FLOAT_EQ(shown[2].y - shown[0].y, glyphs->getLineHeight() * s);
    EXPECT_FLOAT_EQ(shown[2].v - shown[0].v, glyphs->getLineHeightV());

    // DrawTextF: the shadow and the text, no outline.
    const std::int32_t f = chunks();
    font.DrawTextF(10, 10, u"%d", 42);
    EXPECT_EQ(chunks(), f + 2);
    EXPECT_EQ(chunk(f)->getMaterial().colour, 0xFF112233u);
}

// The second faces of the build's store draw every character of their language's list into
// its own cell: at least one texel of the cell is more than half covered. The missing-glyph
// image of Ume Gothic is a faint dot, so a character the face lacked would show none.
TEST_F(FontRendererTest, SecondFacesDrawEveryCharacterOfTheirList) {
    // Ume Gothic has no glyphs for these five of the Japanese list (two small kana, the two
    // combining sound marks and the "yori" ligature): they get its missing-glyph image.
    const std::u16string umeLacks = u"\u3095\u3096\u3099\u309A\u309F";
    struct Case {
        const char* language;
        GlyphSet list;
        const char* size;
    };
    const Case cases[] = {
        {"Japanese", japaneseSet(), "Font textures size: 1024x512\n"},
        {"Korean", koreanSet(), "Font textures size: 1024x512\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        guitest::useTestLanguages(c.language);
        testsupport::LogCapture log;
        auto glyphs = sampleGlyphs(16);
        EXPECT_TRUE(log.contains(c.size)) << log.text();
        ASSERT_NE(glyphs->getAtlas(), nullptr);
        auto* texture = static_cast<d3d9::IDirect3DTexture9*>(glyphs->getAtlas()->getHandle());
        ASSERT_NE(texture, nullptr);
        d3d9::D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, d3d9::D3DLOCK_READONLY), d3d9::D3D_OK);
        const auto* texels = static_cast<const std::uint8_t*>(locked.pBits);
        const float height = static_cast<float>(glyphs->getAtlas()->height);
        std::int32_t drawn = 0;
        for (std::size_t i = 0; i < c.list.count; ++i) {
            const char16_t code = c.list.codes[i];
            const std::int32_t index = glyphs->recordOf(code);
            ASSERT_NE(index, 0) << std::hex << std::uint32_t(code);
            const GlyphRecord& record = glyphs->GetGlyph(code);
            const int left = static_cast<int>(std::lround(record.leftU * kAtlasWidth));
            const int right = static_cast<int>(std::lround(record.rightU * kAtlasWidth));
            const int top = static_cast<int>(std::lround(record.topV * height));
            bool inked = false;
            for (int y = top; y < top + glyphs->getLineHeight() && !inked; ++y)
                for (int x = left; x < right && !inked; ++x)
                    inked = texels[std::size_t(y) * std::size_t(locked.Pitch) + 4u * x + 3] > 128;
            const bool lacking =
                c.list.codes == japaneseSet().codes && umeLacks.find(code) != std::u16string::npos;
            EXPECT_EQ(inked, !lacking) << std::hex << std::uint32_t(code);
            drawn += inked ? 1 : 0;
        }
        texture->UnlockRect(0);
        EXPECT_EQ(std::size_t(drawn), c.list.count - (c.list.codes == japaneseSet().codes ? 5 : 0));
    }
}

// A caption lays its text out once and draws its shadow, outline and text passes, and
// measures, from that layout: the same cells the font's DrawTextInRect makes pass by pass. It
// lays out again after each change of what the layout depends on, and only then.
TEST_F(FontRendererTest, ACaptionLaysItsTextOutOncePerChangeAndDrawsAsTheFontDoes) {
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    Glyphs* glyphs = content.LoadFont(guitest::kSampleFont, 16);
    ASSERT_NE(glyphs, nullptr);
    Font font(glyphs, "DejaVuSans.ttf");
    font.shadowOffset = 2.0f;
    font.outlineWidth = 1.0f;
    Caption caption;
    caption.SetText(u"Three eggs wait here\nand more");
    ruvo::Rect rect{40, 30, 200, 130};

    // The chunks of one draw, as the vertices they hold.
    auto drawn = [&](auto draw) {
        const std::int32_t before = chunks();
        draw();
        std::vector<std::vector<float>> out;
        for (std::int32_t i = before; i < chunks(); ++i) {
            const auto* v = static_cast<const float*>(chunk(i)->getPendingVertices());
            out.emplace_back(v, v + chunk(i)->getVertexCount() * 5);
        }
        return out;
    };
    auto same = [](const std::vector<std::vector<float>>& a,
                   const std::vector<std::vector<float>>& b) -> ::testing::AssertionResult {
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << a.size() << " chunks, " << b.size();
        for (std::size_t c = 0; c < a.size(); ++c) {
            if (a[c].size() != b[c].size())
                return ::testing::AssertionFailure() << "chunk " << c << " sizes differ";
            for (std::size_t i = 0; i < a[c].size(); ++i)
                if (std::fabs(a[c][i] - b[c][i]) > 1e-3f)
                    return ::testing::AssertionFailure()
                           << "chunk " << c << " float " << i << ": " << a[c][i] << ", " << b[c][i];
        }
        return ::testing::AssertionSuccess();
    };
    // Drawn and measured twice: one layout, and the font's passes and measure.
    auto check = [&](std::uint32_t layouts) {
        for (int frame = 0; frame < 2; ++frame) {
            const auto byCaption = drawn([&] { caption.Draw(font, rect); });
            const auto byFont = drawn([&] {
                font.DrawTextInRect(rect.left, rect.top, caption.GetText(),
                                    caption.horizontalAlignment, caption.characterLimit, 1, rect);
            });
            EXPECT_EQ(byCaption.size(), 6u);
            EXPECT_TRUE(same(byCaption, byFont));
            const ruvo::Rect m = font.MeasureTextInRect(
                rect, caption.GetText(), caption.horizontalAlignment, caption.characterLimit);
            const ruvo::Rect c = caption.MeasureText(font, rect);
            EXPECT_TRUE(rectIs(c, m.left, m.top, m.right, m.bottom));
        }
        EXPECT_EQ(caption.GetTextLayout().layouts, layouts);
    };
    {
        SCOPED_TRACE("first");
        check(1);
    }
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"text", [&] { caption.SetText(u"Other words here"); }},
        {"rect",
         [&] {
             rect = {60, 30, 160, 130};
         }},
        {"alignment", [&] { caption.horizontalAlignment = 2; }},
        {"limit", [&] { caption.characterLimit = 7; }},
        {"size", [&] { font.SetSize(24); }},
        {"window", [&] { guitest::ScreenSize::set(1280, 720); }},
        {"glyphs rebuilt larger in place", [&] { content.LoadFont(guitest::kSampleFont, 20); }},
    };
    std::uint32_t layouts = 1;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        check(++layouts);
    }
    // The same text set again, and the colours and passes, need no new layout.
    caption.SetText(u"Other words here");
    font.colour = 0x80FF0000;
    font.shadowOffset = 0.0f;
    font.outlineWidth = 3.0f;
    drawn([&] { caption.Draw(font, rect); });
    EXPECT_EQ(caption.GetTextLayout().layouts, layouts);
    // An alignment outside 0 to 2 keeps each pass's own pen: drawn pass by pass as the font does.
    caption.horizontalAlignment = 5;
    EXPECT_TRUE(same(drawn([&] { caption.Draw(font, rect); }), drawn([&] {
                         font.DrawTextInRect(rect.left, rect.top, caption.GetText(), 5,
                                             caption.characterLimit, 1, rect);
                     })));
}

TEST_F(FontRendererTest, AtlasTheDeviceRefusesLeavesNoGlyphs) {
    // 128 pixels need an atlas of 1024 x 8192, above the device's 4096.
    testsupport::LogCapture log;
    Glyphs* glyphs = ruvo::ContentManager::getInstance().LoadFont(guitest::kSampleFont, 128);
    ASSERT_NE(glyphs, nullptr);
    EXPECT_TRUE(log.contains("Glyphs::Glyphs() Font texture 1024x8192 could not be created\n"))
        << log.text();
    EXPECT_EQ(glyphs->getGlyphCount(), 0);
    EXPECT_EQ(glyphs->getAtlas(), nullptr);
    const std::int32_t before = chunks();
    glyphs->DrawText(0xFFFFFFFF, 0, 0, 1.0f, u"abc");
    glyphs->DrawTextInRect(0xFFFFFFFF, 0, 0, 1.0f, u"abc", {0, 0, 100, 100}, 0, -1, 0);
    EXPECT_EQ(chunks(), before);
}

// The second faces' atlases fit the device's 4096 rows up to 64 pixels; a larger one is refused
// with the same log line as any other atlas.
TEST_F(FontRendererTest, SecondFaceAtlasesAndTheDevicesLimit) {
    struct Case {
        const char* language;
        std::int32_t size;
        const char* logged;
        bool made;
    };
    const Case cases[] = {
        {"Japanese", 64, "Font textures size: 1024x4096\n", true},
        {"Korean", 48, "Font textures size: 1024x2048\n", true},
        {"Japanese", 96, "Glyphs::Glyphs() Font texture 1024x16384 could not be created\n", false},
        {"Korean", 96, "Glyphs::Glyphs() Font texture 1024x8192 could not be created\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.size));
        guitest::useTestLanguages(c.language);
        testsupport::LogCapture log;
        auto glyphs = sampleGlyphs(c.size);
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        EXPECT_EQ(glyphs->getAtlas() != nullptr, c.made);
        EXPECT_EQ(glyphs->getGlyphCount() > 130, c.made);
    }
}

TEST_F(FontRendererTest, OneCallDrawsAtMostTheCellLimit) {
    Glyphs* glyphs = ruvo::ContentManager::getInstance().LoadFont(guitest::kSampleFont, 16);
    const std::u16string many(3000, u'a');
    const std::int32_t before = chunks();
    glyphs->DrawTextInRect(0xFFFFFFFF, 0, 0, 0.01f, many.c_str(), {0, 0, 1000, 1000}, 0, -1, 0);
    ASSERT_EQ(chunks(), before + 1);
    EXPECT_EQ(chunk(before)->getIndexCount(), 2730 * 6); // the static index buffer's cells
    // Nothing is drawn into a rect without width or for an empty text.
    glyphs->DrawTextInRect(0xFFFFFFFF, 0, 0, 1.0f, u"abc", {0, 0, 0, 10}, 0, -1, 0);
    glyphs->DrawTextInRect(0xFFFFFFFF, 0, 0, 1.0f, u"", {0, 0, 10, 10}, 0, -1, 0);
    glyphs->DrawText(0xFFFFFFFF, 0, 0, 1.0f, u"\n\r");
    EXPECT_EQ(chunks(), before + 1);
    // A clipped line stops at the first glyph outside the clip rect.
    glyphs->DrawTextClipped(0xFFFFFFFF, 0, 0, 1.0f, u"aaaaaaaa",
                            {0, 0, glyphs->GetTextWidth(1.0f, u"aa") + 1.0f, 100});
    EXPECT_EQ(chunk(before + 1)->getVertexCount(), 12); // the third one still has a corner in
}

TEST_F(FontRendererTest, FontIsRebuiltLargerInPlaceAndItsAtlasSurvivesAReset) {
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    Glyphs* small = content.LoadFont(guitest::kSampleFont, 12);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(content.LoadFont(guitest::kSampleFont, 10), small);
    EXPECT_EQ(small->getPixelSize(), 12);
    const float narrow = small->GetTextWidth(1.0f, u"abc");
    Glyphs* large = content.LoadFont(guitest::kSampleFont, 24);
    EXPECT_EQ(large, small);
    EXPECT_EQ(small->getPixelSize(), 24);
    EXPECT_GT(small->GetTextWidth(1.0f, u"abc"), narrow);
    ruvo::Texture* atlas = small->getAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_FALSE(atlas->mipmaps);

    EXPECT_EQ(renderer->resetDevice(), 0);
    EXPECT_EQ(small->getAtlas(), atlas);
    EXPECT_NE(atlas->getHandle(), nullptr);
}

// A font keeps its display size when the atlas it shares is rebuilt at a larger pixel size:
// its scale follows the atlas, with no SetSize needed.
TEST_F(FontRendererTest, AFontKeepsItsSizeWhenItsAtlasIsRebuiltLarger) {
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    Glyphs* glyphs = content.LoadFont(guitest::kSampleFont, 16);
    ASSERT_NE(glyphs, nullptr);
    Font font(glyphs, "DejaVuSans.ttf");
    font.SetSize(16);
    const float width = font.GetTextWidthF(u"Collect twelve eggs");
    const float lineHeight = font.GetLineHeight();
    ASSERT_GT(width, 0.0f);

    ASSERT_EQ(content.LoadFont(guitest::kSampleFont, 32), glyphs);
    ASSERT_EQ(glyphs->getPixelSize(), 32);
    EXPECT_EQ(font.GetSize(), 16);
    EXPECT_FLOAT_EQ(font.GetScale(), 0.5f);
    // The same text within the rounding of the larger glyphs' advances.
    EXPECT_NEAR(font.GetTextWidthF(u"Collect twelve eggs"), width, width * 0.05f);
    EXPECT_NEAR(font.GetLineHeight(), lineHeight, lineHeight * 0.1f);
    // Drawn at that size too: the cell is half the larger glyph's advance wide.
    const std::int32_t before = chunks();
    font.DrawText(10.0f, 10.0f, u"W");
    ASSERT_EQ(chunks(), before + 1);
    const ScreenVertex* shown = vertices(before);
    EXPECT_FLOAT_EQ(shown[1].x - shown[0].x, glyphs->GetGlyph(u'W').advance * 0.5f);
    EXPECT_FLOAT_EQ(shown[2].y - shown[0].y, glyphs->getLineHeight() * 0.5f);
}

TEST_F(FontRendererTest, OverlayNeedsTheMarkerFileAndASkin) {
    testsupport::TempFolder folder;
    setDeveloperMarkerFolder(folder.path());
    auto withWindow = [](MenuManager& manager) {
        auto* window = new Window("main", &manager);
        manager.registerWindow("main", "store/gui/main.ui", window);
        manager.switchMenu("main");
    };
    {
        MenuManager plain(&owner(), 800, 600);
        plain.onApplicationInit();
        withWindow(plain);
        const std::int32_t before = chunks();
        plain.render();
        EXPECT_EQ(chunks(), before); // no marker file
    }
    testsupport::writeFile(folder.path() + "/plowtinkered.jovs", "");
    {
        MenuManager developer(&owner(), 800, 600);
        withWindow(developer);
        std::int32_t before = chunks();
        developer.render();
        EXPECT_EQ(chunks(), before); // no skin yet
        developer.onApplicationInit();
        before = chunks();
        developer.render();
        // Five lines, each with the default font's shadow.
        EXPECT_EQ(chunks(), before + 10);
    }
    setDeveloperMarkerFolder("");
}

} // namespace
