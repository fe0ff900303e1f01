// Edits, images and labels on the recording renderer with the default skin: the edit's key
// table, limit, blinking cursor and text; the image's coordinates by UV mode, padding and
// opacity; the label's text rect, properties and fade; and every standard control built from
// the sample layout.
#include "gui/button.h"
#include "gui/edit.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/menu_manager.h"
#include "gui/window.h"

#include "controls_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace ruvo::GUI;
using guitest::rectIs;

// Builds a key event from the two values these tests vary, the key code and the character it
// yields, with the other fields 0. Keys without a character, such as Backspace, pass 0 for it.
ruvo::KeyEvent key(std::uint16_t code, char16_t character) {
    return ruvo::KeyEvent{0, code, 0, character};
}

// Image, label and layout cases use this fixture as well as those for edits: they need the same
// skin, window size and recorded chunks.
class EditTest : public guitest::ControlsTest {
protected:
    // The edit is placed absolutely, so the numbers given to SetRect are screen pixels: 240 wide
    // and 40 high from (100, 100). Expected values below are worked out from these.
    std::unique_ptr<Edit> makeEdit() {
        auto edit = std::make_unique<Edit>("player", &area);
        edit->set_positioning(POSITIONING_ABSOLUTE);
        edit->SetRect(100, 100, 340, 140);
        edit->SetSkin(skin, "default");
        return edit;
    }
    void type(Edit& edit, const std::u16string& characters) {
        // A lower-case letter is sent with its capital's code, as a keyboard does: 'a' is 97, less
        // 32 gives 65, the code of 'A'. Other characters are their own code, so a '.' typed here
        // would arrive as 46, which is Delete.
        for (char16_t c : characters)
            edit.OnKeyDown(key(c >= u'a' && c <= u'z' ? c - 32 : c, c));
    }
    // Returns a reference into the timer itself, so adding to its time moves the application clock
    // on without any waiting.
    ruvo::TimerChannel& clock() {
        return ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME];
    }
};

TEST_F(EditTest, KeyTable) {
    auto edit = makeEdit();
    struct Case {
        std::uint16_t code;
        char16_t character;
        bool taken;
    };
    // Letters and digits are taken whatever the key code, accented and Cyrillic ones included.
    // Space, punctuation, a key without a character and the signs U+00D7 and U+00A1 are refused.
    // The '1' key with '!' shows that the character decides, not the code.
    const Case cases[] = {
        {'A', u'a', true},    {'Z', u'Z', true},    {'7', u'7', true},     {0xDE, 0x00E9, true},
        {0xBA, 0x0416, true}, {0xC0, 0x00DF, true}, {' ', u' ', false},    {0xBD, u'-', false},
        {'1', u'!', false},   {0x10, 0, false},     {0xD7, 0x00D7, false}, {0xA1, 0x00A1, false},
        {46, u'.', false}, // Delete
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the size afterwards is 1 or 0 for this key alone.
        edit->SetText(u"");
        edit->OnKeyDown(key(c.code, c.character));
        EXPECT_EQ(edit->GetText().size(), c.taken ? 1u : 0u) << int(c.character);
    }
    // Kana and Hangul count as letters too; the static test is asked directly, without an edit or
    // a key event.
    EXPECT_TRUE(Edit::isLetterOrDigit(0x3042));
    EXPECT_TRUE(Edit::isLetterOrDigit(0xAC00));
}

TEST_F(EditTest, ElevenCharactersBlinkAndBackspace) {
    auto edit = makeEdit();
    edit->OnFocusIn(0);
    EXPECT_TRUE(edit->IsBlinking());
    type(*edit, u"abcdefghijk");
    EXPECT_EQ(edit->GetText(), u"abcdefghijk"); // at once, before any draw
    EXPECT_EQ(edit->GetCursor(), 11);

    // The cursor blinks off after 500 ms; a twelfth letter adds nothing but shows it again.
    clock().time += 600;
    // The draw has to come between moving the clock and looking at the cursor, so that the edit
    // meets the new time. 600 ms is past the blink interval once, but not twice.
    edit->Draw();
    EXPECT_FALSE(edit->IsCursorVisible());
    type(*edit, u"l");
    EXPECT_EQ(edit->GetText(), u"abcdefghijk");
    EXPECT_TRUE(edit->IsCursorVisible());

    // Code 8 is Backspace and takes the last character off. Delete, code 46, leaves the text as it
    // is.
    edit->OnKeyDown(key(8, 0));
    EXPECT_EQ(edit->GetText(), u"abcdefghij");
    edit->OnKeyDown(key(46, 0));
    EXPECT_EQ(edit->GetText(), u"abcdefghij");

    // Backspace on an empty edit changes nothing, the blink included.
    edit->SetText(u"");
    clock().time += 600;
    edit->Draw();
    // The cursor must be off at this point, or the check after Backspace could not tell an
    // untouched blink from a restarted one.
    ASSERT_FALSE(edit->IsCursorVisible());
    edit->OnKeyDown(key(8, 0));
    EXPECT_FALSE(edit->IsCursorVisible());

    edit->OnFocusOut(0);
    EXPECT_FALSE(edit->IsBlinking());
    EXPECT_FALSE(edit->IsCursorVisible());
}

TEST_F(EditTest, SetTextKeepsLongTextsAndTranslatesKeys) {
    auto edit = makeEdit();
    // The limit of eleven holds for typing only: SetText keeps all 26 characters, and the letter
    // typed after them is refused because the text is already over the limit.
    edit->SetText(u"a text of more than eleven");
    type(*edit, u"x");
    EXPECT_EQ(edit->GetText(), u"a text of more than eleven");
    // A word starting with $ is a language key, replaced by its text from the test languages. The
    // cursor then stands behind the replacement, at 5, and not behind the six characters passed
    // in.
    edit->SetText(u"$hello");
    EXPECT_EQ(edit->GetText(), u"Hello");
    EXPECT_EQ(edit->GetCursor(), 5);
    edit->SetProperty("text", "Farmer");
    EXPECT_EQ(edit->GetText(), u"Farmer");
    testsupport::LogCapture log;
    // The capture has to exist before this call to catch its line. The message carries the Button
    // prefix for an edit too.
    edit->SetSkin(skin, "nowhere");
    EXPECT_TRUE(log.contains("GUI::Button::SetSkin() Skin 'nowhere' not found in container\n"));
}

TEST_F(EditTest, CursorIsDrawnOnTopAfterTheText) {
    auto edit = makeEdit();
    Font* font = edit->GetCurrentState()->font;
    ASSERT_NE(font, nullptr);
    edit->OnFocusIn(0);
    const ruvo::Rect r = edit->GetTextRect();

    // Without text: 32 pixels wide around the middle of the text rect, a line high.
    renderer->flush();
    // The middle of the rect 100 to 340 is 220, and 16 pixels to each side give 204 and 236.
    // Vertically the middle of 100 to 140 is 120, with half a line above and below.
    edit->Draw();
    const float line = font->GetLineHeight();
    EXPECT_TRUE(rectIs(lastIndexedDrawBounds(), 204, 120 - line / 2, 236, 120 + line / 2));

    // After each letter the cursor is a square standing on the end of the centred text.
    for (const std::u16string& typed :
         {std::u16string(u"W"), std::u16string(u"Wil"), std::u16string(u"Wilhelmina")}) {
        edit->SetText(u"");
        type(*edit, typed);
        renderer->flush();
        edit->Draw();
        // The text was flushed before the cursor, which is flushed too.
        EXPECT_EQ(chunks(), 0);
        // Measured as the edit draws it: alignment 1 is centred, and -1 sets no character limit.
        const ruvo::Rect text = font->MeasureTextInRect(r, typed.c_str(), 1, -1);
        const ruvo::Rect cursor = lastIndexedDrawBounds();
        // The square's side is the text's height and its centre lies on the text's right end. A
        // text 32 high ending at x = 260 would have its cursor from 244 to 276.
        const float half = (text.bottom - text.top) * 0.5f;
        EXPECT_FLOAT_EQ((cursor.left + cursor.right) * 0.5f, text.right)
            << std::string(typed.begin(), typed.end());
        EXPECT_FLOAT_EQ(cursor.left, text.right - half);
        EXPECT_FLOAT_EQ(cursor.top, text.top);
        EXPECT_FLOAT_EQ(cursor.bottom, text.bottom);
    }

    // The shipped picture is made for that square.
    ruvo::Texture* picture =
        ruvo::ContentManager::getInstance().LoadTexture2D("store/textures/ui/text_cursor");
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(picture->width, 4u);
    EXPECT_EQ(picture->width, picture->height);

    EXPECT_TRUE(rectIs(edit->GetTextRect(), 100, 100, 340, 140));
    // Padding is a fraction, not pixels. The right one is taken from the width the left one
    // leaves, 216 and not 240, so equal fractions give unequal margins: 24 on the left, 21.6 on
    // the right.
    edit->SetPadding(0.1f, 0.0f, 0.1f, 0.0f);
    // left = 100 + 240 x 0.1; right = 340 - (340 - 124) x 0.1.
    EXPECT_TRUE(rectIs(edit->GetTextRect(), 124, 100, 318.4f, 140));
}

TEST_F(EditTest, ImageCoordinatesByModeAndPadding) {
    Image image("portrait", &area);
    image.set_positioning(POSITIONING_ABSOLUTE);
    image.SetRect(10, 20, 74, 84);
    ruvo::Texture* picture = texture(100, 50, 28, 14); // padded to 128 x 64
    ASSERT_TRUE(image.SetTexture(picture));
    // The picture fills only part of the padded texture, so its far edges lie at U and V instead
    // of 1. Coordinates beyond them would show the padding.
    const float U = 100.0f / 128.0f;
    const float V = 50.0f / 64.0f;
    EXPECT_FLOAT_EQ(U, 0.78125f);
    // Points at the image's own coordinates, so what UpdateUV writes later is read through it
    // without asking again.
    const ruvo::Vector2f* uv = image.GetUV();
    EXPECT_EQ(uv[0].y, V);
    EXPECT_EQ(uv[2].x, U);
    // uvMode is a plain field: setting it changes no coordinates until UpdateUV is called. The
    // half turn swaps both axes within the picture's part, so corner 0 goes from y = V to y = 0.
    image.uvMode = 2; // a half turn
    image.UpdateUV();
    EXPECT_EQ(uv[0].x, U);
    EXPECT_EQ(uv[0].y, 0.0f);
    EXPECT_EQ(uv[1].y, V);
    EXPECT_EQ(uv[3].x, 0.0f);
    image.uvMode = 7; // unknown: unchanged
    image.UpdateUV();
    EXPECT_EQ(uv[0].x, U);

    image.SetOpacity(0.5f);
    // Emptying the renderer first means that a count of 0 after the draw is the image's own doing.
    renderer->flush();
    image.Draw();
    EXPECT_EQ(chunks(), 0); // drawn and flushed at once
    // The device's material took the colour 0x7FFFFFFF (alpha 127).
    EXPECT_FLOAT_EQ(state().material.Diffuse.a, 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(state().material.Diffuse.r, 1.0f);

    EXPECT_TRUE(image.SetImageRegion(picture, 0, 0, 50, 25));
    // A null texture is refused with false, yet the image does not keep the picture it had:
    // GetTexture gives null at the end.
    EXPECT_FALSE(image.SetTexture(nullptr));
    EXPECT_FALSE(image.SetImage(nullptr));
    EXPECT_EQ(image.GetTexture(), nullptr);
}

TEST_F(EditTest, LabelHitRectIsItsText) {
    Label label("title", &area);
    label.set_positioning(POSITIONING_ABSOLUTE);
    label.SetRect(100, 100, 500, 200);
    label.SetSkin(skin, "default");
    // A label's absolute rect is that of its text, empty while there is none, whereas GetRect
    // keeps the rect that was set.
    EXPECT_TRUE(rectIs(label.GetAbsoluteRect(), 0, 0, 0, 0)); // no text
    EXPECT_TRUE(rectIs(label.GetRect(), 100, 100, 500, 200));
    label.SetText(u"%d apples", 3);
    EXPECT_EQ(std::u16string(label.GetText()), u"3 apples");
    const ruvo::Rect text = label.GetAbsoluteRect();
    // The text is centred here, so it starts right of 100 and ends left of 500. The impact rect
    // follows the text, so the space around it is not hit.
    EXPECT_GT(text.left, 100.0f);
    EXPECT_LT(text.right, 500.0f);
    EXPECT_TRUE(rectIs(label.GetImpactRect(), text.left, text.top, text.right, text.bottom));

    label.SetProperty("align", "centre");
    EXPECT_EQ(label.horizontalAlignment, 1);
    label.SetProperty("align", "left");
    EXPECT_EQ(label.horizontalAlignment, 0);
    EXPECT_FLOAT_EQ(label.GetAbsoluteRect().left, 100.0f);
    // Text from a property has no arguments: %s stays as written, %% becomes one %, and $hello is
    // translated.
    label.SetProperty("text", "%s and 100%% $hello");
    EXPECT_EQ(std::u16string(label.GetText()), u"%s and 100% Hello");
    // The literal holds a backslash and a percent sign; the label stores that pair as %%.
    label.SetPlainText(u"100\\%");
    EXPECT_EQ(std::u16string(label.GetText()), u"100%%");
    // A null text is ignored and the previous one stays.
    label.SetText(nullptr);
    EXPECT_EQ(std::u16string(label.GetText()), u"100%%");

    // The text fades with the label; the font's alpha is full afterwards.
    Font* font = label.GetCurrentState()->font;
    label.SetOpacity(0.5f);
    const std::int32_t before = chunks();
    label.Draw();
    ASSERT_GT(chunks(), before);
    // The top byte of the colour is its alpha: 0.5 x 255 = 127.5, cut to 127. The font must have
    // its 255 back afterwards, or the next text drawn with it would be faded as well.
    EXPECT_EQ(chunk(chunks() - 1)->getMaterial().colour >> 24, 127u);
    EXPECT_EQ(font->colour >> 24, 255u);
}

TEST_F(EditTest, ALabelDrawsItsTextInItsRectByItsAlignment) {
    Label label("title", &area);
    label.set_positioning(POSITIONING_ABSOLUTE);
    label.SetRect(100, 100, 500, 200);
    label.SetSkin(skin, "default");
    label.SetText(u"Farm");
    Font* font = label.GetCurrentState()->font;
    ASSERT_NE(font, nullptr);
    const float width = font->GetLiteralTextWidth(u"Farm");
    // 150 is the middle of the rect's height, 100 to 200.
    const float top = 150.0f - font->GetLineHeight() * 0.5f; // one line, centred
    struct Case {
        const char* align;
        // The rect runs from 100 to 500: a left-aligned text starts at 100, a centred one half its
        // width before 300, and a right-aligned one its full width before 500.
        float left;
    } cases[] = {{"left", 100.0f}, {"center", 300.0f - width * 0.5f}, {"right", 500.0f - width}};
    for (const Case& c : cases) {
        label.SetProperty("align", c.align);
        // The measured height is the line step of 32 times the scale, not the font's line height,
        // by which the text is centred.
        EXPECT_TRUE(rectIs(label.GetAbsoluteRect(), c.left, top, c.left + width,
                           top + 32.0f * font->GetEffectiveScale()))
            << c.align;
        renderer->flush();
        label.Draw();
        ASSERT_GT(chunks(), 0);
        // The last pass is the text itself (the shadow pass before it is offset).
        ruvo::Rect drawn{1e9f, 1e9f, -1e9f, -1e9f};
        // Takes the smallest box around the vertices of the last chunk, starting from an inverted
        // rect so that the first vertex sets all four sides.
        for (std::int32_t i = 0; i < chunk(chunks() - 1)->getVertexCount(); ++i) {
            const ScreenVertex& v = vertices(chunks() - 1)[i];
            drawn = {std::min(drawn.left, v.x), std::min(drawn.top, v.y),
                     std::max(drawn.right, v.x), std::max(drawn.bottom, v.y)};
        }
        EXPECT_NEAR(drawn.left, c.left, 1e-3f) << c.align;
        EXPECT_NEAR(drawn.right, c.left + width, 1e-3f) << c.align;
        EXPECT_NEAR(drawn.top, top, 1e-3f) << c.align;
    }
    EXPECT_EQ(label.horizontalAlignment, 2);
}

TEST_F(EditTest, SampleLayoutBuildsEveryStandardControl) {
    // Capturing starts before the manager exists, so that messages from loading the skin and the
    // layout are both caught.
    testsupport::LogCapture log;
    MenuManager manager(&owner(), 800, 600);
    Window* sample = loadSample(manager);
    ASSERT_NE(sample, nullptr);
    Container* c = sample->GetContainer();
    EXPECT_NE(dynamic_cast<Label*>(c->FindChild("title")), nullptr);
    auto* ok = dynamic_cast<Button*>(c->FindChild("ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_NE(ok->GetGlyph(), nullptr);
    EXPECT_EQ(ok->GetGlyphScale(), 0.5f);
    EXPECT_EQ(std::u16string(ok->GetCaption()), u"OK");
    EXPECT_NE(dynamic_cast<CheckButton*>(c->FindChild("music")), nullptr);
    EXPECT_NE(dynamic_cast<CheckBox*>(c->FindChild("fullscreen")), nullptr);
    auto* player = dynamic_cast<Edit*>(c->FindChild("player"));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetText(), u"Farmer");
    auto* portrait = dynamic_cast<Image*>(c->FindChild("portrait"));
    ASSERT_NE(portrait, nullptr);
    EXPECT_NE(portrait->GetTexture(), nullptr);
    // static_cast checks nothing at run time, so a name added here must belong to a
    // SkinnedControl.
    for (const char* name : {"title", "ok", "music", "player"})
        EXPECT_NE(static_cast<SkinnedControl*>(c->FindChild(name))->GetCurrentState(), nullptr)
            << name;
    // Nothing missing on the way: no resource, skin entry or class.
    EXPECT_FALSE(log.contains("Can't locate")) << log.text();
    EXPECT_FALSE(log.contains("not found")) << log.text();
    EXPECT_FALSE(log.contains("Undefined control class")) << log.text();
    manager.switchMenu("sample");
    manager.render();
}

TEST_F(EditTest, SampleLayoutKeepsItsControlsApartInsideThePanel) {
    // Touching the outer edge counts as inside, but a rect without width or height fails, so a
    // control that collapsed is found too.
    auto inside = [](const ruvo::Rect& r, const ruvo::Rect& outer) {
        return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right &&
               r.bottom <= outer.bottom && r.right > r.left && r.bottom > r.top;
    };
    // Two rects are apart when one ends before the other begins on either axis. Sharing an edge is
    // allowed: 0 to 50 and 50 to 90 are apart.
    auto apart = [](const ruvo::Rect& a, const ruvo::Rect& b) {
        return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
    };
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{800, 600}}) {
        // The window size is set before the manager loads the layout, since font scales, and with
        // them the labels' text rects, depend on it.
        guitest::ScreenSize::set(width, height);
        MenuManager manager(&owner(), width, height);
        Window* sample = loadSample(manager);
        ASSERT_NE(sample, nullptr);
        Container* c = sample->GetContainer();
        const ruvo::Rect panel = c->FindChild("background")->GetAbsoluteRect();
        std::vector<std::pair<std::string, ruvo::Rect>> placed;
        for (Control* child : c->GetChildren()) {
            const std::string name = child->GetName();
            // The background is the panel the others are held against and lies under them, so it
            // is left out, as is inner.
            if (name == "background" || name == "inner")
                continue;
            placed.emplace_back(name, child->GetAbsoluteRect()); // a label's: its text
            EXPECT_TRUE(inside(placed.back().second, panel)) << name << " at " << width;
        }
        // Each pair is compared once: j starts after i, so no control is tested against itself.
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_TRUE(apart(placed[i].second, placed[j].second))
                    << placed[i].first << " and " << placed[j].first << " at " << width;
    }
    guitest::ScreenSize::set(800, 600);
}

} // namespace
