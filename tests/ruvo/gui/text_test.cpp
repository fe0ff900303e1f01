// Caption text: keys in SetText and SetTextV, escapes, formats, counts, nested and looping keys,
// texts from layouts, texts and arguments kept as given, drawing limits and the text rect Layout
// computes.
#include "core/string_utils.h"
#include "gui/button.h"
#include "gui/font.h"
#include "gui/label.h"
#include "gui/text.h"

#include "gui_fixture.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ruvo::GUI;

// A null text is a state of its own, apart from the empty text. Building a string from a null
// pointer would be undefined, so it is turned into "(null)", which a test can compare.
std::u16string textOf(const Caption& caption) {
    return caption.GetText() ? caption.GetText() : u"(null)";
}

// Each test gets a fresh caption from the fixture, but calls within one test share it: a later set
// replaces what an earlier one left, and alignment or limits carry on.
class CaptionTest : public ::testing::Test {
protected:
    // The locale manager is a single shared instance, so the table and English are loaded again
    // before each test, whatever language another test selected.
    void SetUp() override { guitest::useTestLanguages(); }
    // Returns a copy, so a result stays valid after the caption is set again. A count of 0 means
    // the whole text.
    std::u16string set(const char16_t* text, std::int32_t count = 0) {
        caption.SetText(text, count);
        return textOf(caption);
    }
    // The arguments are not checked against the format by type: a %s here needs a char16_t string.
    std::u16string format(const char16_t* format, ...) {
        va_list args;
        va_start(args, format);
        caption.SetTextV(format, args);
        va_end(args);
        return textOf(caption);
    }
    Caption caption;
};

// The key ends at a space, "!" or "," but not at ")". An unknown key leaves a Not_Found text in
// its place.
TEST_F(CaptionTest, KeysInSetText) {
    struct Case {
        const char16_t* text;
        const char16_t* shown;
    };
    // Translations are scanned again: "$cheer" gives "well$bang done", its "$bang" gives "!", and
    // the result is "well! done". The escaped percent sign comes out doubled, also when it stems
    // from a translation, as in "$percent".
    const Case cases[] = {
        {u"$hello", u"Hello"},
        {u"$hello!", u"Hello!"},
        {u"$hello, you", u"Hello, you"},
        {u"($hello)", u"(Not_Found:hello)"}, // the key runs to the ")"
        {u"$nested", u"Hello there"},        // a translation's key is resolved too
        {u"$cheer", u"well! done"},
        {u"\\$hello", u"\\$hello"},
        {u"$missing.", u"Not_Found:missing."},
        {u"one\\ntwo", u"one\ntwo"},
        {u"100\\%", u"100%%"},
        {u"$percent", u"50%%"},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(set(c.text), c.shown) << ruvo::toString(std::u16string(c.text));
    // Null replaces the earlier text with no text at all, while the u"" of the last case is stored
    // as a text.
    EXPECT_EQ(set(nullptr), u"(null)");
    EXPECT_FALSE(caption.HasText());
}

// A positive count cuts the text, so 5 of "abcdefgh" gives "abcde". A count past the end stops at
// the end, and a negative one takes the whole text, as 0 does.
TEST_F(CaptionTest, CountsTakeTheFirstCharactersAndNeverPassTheEnd) {
    EXPECT_EQ(set(u"abcdefgh", 5), u"abcde");
    EXPECT_EQ(set(u"abc", 50), u"abc");
    EXPECT_EQ(set(u"abc", -2), u"abc");
}

TEST_F(CaptionTest, LoopingKeysAreBounded) {
    testsupport::LogCapture log;
    // Each round turns "$loop" into "again $loop", so the text gains one "again " per key and
    // would never come to an end without the bound.
    const std::u16string shown = set(u"$loop");
    EXPECT_EQ(shown.rfind(u"again again again", 0), 0u);
    EXPECT_NE(shown.find(u"$loop"), std::u16string::npos); // what is left stays as written
    EXPECT_TRUE(log.contains("Caption::SetText() More than 64 keys in '$loop'"));
}

// SetTextV ends keys by its own rule: "(" ends one, but a comma belongs to it, so "$hello, %s"
// looks up "hello," and fails. An escaped percent sign ends up single here, where SetText leaves
// two.
TEST_F(CaptionTest, KeysAndFormatsInSetTextV) {
    EXPECT_EQ(format(u"$hello(%d)", 3), u"Hello(3)");
    EXPECT_EQ(format(u"$hello, %s", u"you"), u"Not_Found:hello, you"); // no stop at ","
    EXPECT_EQ(format(u"%s", u"$hello"), u"Hello"); // the argument's key, by the final SetText
    EXPECT_EQ(format(u"$hello and $nested", 0), u"Hello and Hello there");
    EXPECT_EQ(format(u"100\\% of %d", 7), u"100% of 7");
    EXPECT_EQ(format(u"\\$hello %d", 1), u"\\$hello 1");
    EXPECT_EQ(format(u"a\\nb"), u"a\nb");
    EXPECT_EQ(format(u""), u"");
    // The text is empty at this point, yet it counts as present: HasText asks for a text, not for
    // characters.
    EXPECT_TRUE(caption.HasText());
    // A null format stores an empty text, unlike SetText, where null leaves none.
    EXPECT_EQ(format(nullptr), u"");
    caption.SetTextF(u"%d%%", 5);
    EXPECT_EQ(textOf(caption), u"5%");
}

TEST_F(CaptionTest, LiteralTextsAreStoredAsGiven) {
    // These are inputs that the other setters would change: keys, a loop, directives and both
    // kinds of escape.
    const char16_t* texts[] = {u"$hello", u"a%sb",  u"one\\ntwo", u"100\\%",
                               u"%d%%",   u"$loop", u"\\$hello",  u""};
    for (const char16_t* text : texts) {
        caption.SetLiteralText(text);
        EXPECT_EQ(textOf(caption), text) << ruvo::toString(std::u16string(text));
        EXPECT_TRUE(caption.HasText());
    }
    // Null clears the caption here too, whereas the empty literal above counts as a text.
    caption.SetLiteralText(nullptr);
    EXPECT_FALSE(caption.HasText());
}

TEST_F(CaptionTest, LiteralArgumentsGoInAsGivenWhileTheFormatIsTranslated) {
    auto literals = [&](const char16_t* format, const char16_t* argument) {
        caption.SetTextWithLiteralsF(format, argument);
        return textOf(caption);
    };
    struct Case {
        const char16_t* format;
        const char16_t* argument;
        const char16_t* shown;
    };
    // Expansion has to finish with the format before the arguments go in. In "$nested %s" with
    // "$hello" the format's key becomes "Hello there", while the same kind of key in the argument
    // stays as written.
    const Case cases[] = {
        {u"%s", u"$hello", u"$hello"},
        {u"%s", u"a%sb", u"a%sb"},
        {u"%s", u"one\\ntwo 100\\%", u"one\\ntwo 100\\%"},
        {u"$hello, %s!", u"$nested", u"Not_Found:hello, $nested!"}, // no stop at ",", as SetTextV
        {u"$nested %s", u"$hello", u"Hello there $hello"},          // the translation's key too
        {u"$percent %s", u"x", u"50% x"},
        {u"a\\nb %s c", u"d\\ne", u"a\nb d\\ne c"},
        {u"100\\% %s", u"%", u"100% %"},
        {u"\\$hello %s", u"$hello", u"\\$hello $hello"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(literals(c.format, c.argument), c.shown) << ruvo::toString(c.format);
    caption.SetTextWithLiteralsF(u"%d of %s", 3, u"$hello");
    EXPECT_EQ(textOf(caption), u"3 of $hello");
    // Padding counts the literal's characters: "ab" gets three spaces before it to fill 5, "$x"
    // one after it to fill 3. 2.25 is exact in binary, so the tie rounds to the even digit, 2.2.
    caption.SetTextWithLiteralsF(u"[%5s|%-3s|%.1f]", u"ab", u"$x", 2.25);
    EXPECT_EQ(textOf(caption), u"[   ab|$x |2.2]");
    caption.SetTextWithLiteralsF(nullptr);
    EXPECT_EQ(textOf(caption), u"");
    EXPECT_TRUE(caption.HasText());

    // With arguments that hold nothing to expand, both format paths agree.
    const char16_t* formats[] = {u"$hello(%s)", u"$nested and %s", u"100\\% of %s", u"a\\nb %s",
                                 u"%s%%",       u"$percent %s",    u"\\$hello %s"};
    // "plain" has no "$", backslash or percent sign, so the last SetText pass of the other path
    // finds nothing in the argument to change.
    for (const char16_t* f : formats) {
        EXPECT_EQ(literals(f, u"plain"), format(f, u"plain")) << ruvo::toString(f);
    }
}

TEST_F(CaptionTest, LabelsAndButtonCaptionsReachTheLiteralPath) {
    Label label("name", nullptr);
    // The test table has no such key, so a lookup would show up as a Not_Found text.
    label.SetLiteralText(u"$npc_chef");
    EXPECT_EQ(std::u16string(label.GetText()), u"$npc_chef");
    label.SetTextWithLiteralsF(u"$hello %s", u"a%sb");
    EXPECT_EQ(std::u16string(label.GetText()), u"Hello a%sb");
    Button button("button", nullptr);
    // The record is the button's own caption, not a copy: what is set through it is what
    // GetCaption returns.
    button.GetCaptionRecord().SetLiteralText(u"$hello");
    EXPECT_EQ(std::u16string(button.GetCaption()), u"$hello");
}

TEST_F(CaptionTest, LayoutTextsAreFormatsWithoutArguments) {
    // With no arguments to read, %s, %d and %n must stay as plain characters. Doubled and escaped
    // percent signs both become one, and keys are still translated.
    caption.SetTextFromLayout(u"%s and %d and %n, 100%% \\% $hello");
    EXPECT_EQ(textOf(caption), u"%s and %d and %n, 100% % Hello");
    caption.SetTextFromLayout(u"");
    EXPECT_EQ(textOf(caption), u"");
}

TEST_F(CaptionTest, LayoutPlacesTheTextInTheCachedRect) {
    guitest::ScreenSize screen(1024, 768);
    guitest::Resource resource = guitest::sampleFont();
    // The resource, glyphs and font are declared in order of use, so each is destroyed before the
    // one it was made from.
    Glyphs glyphs(*resource, 16);
    Font font(&glyphs, "DejaVuSans.ttf");
    const float width = glyphs.GetTextWidth(1.0f, u"Hi %");
    const float lh = static_cast<float>(glyphs.getLineHeight());
    caption.SetText(u"Hi %");
    caption.CacheRect({100, 50, 300, 150});
    caption.SetMargins(4, 6, 8, 10);
    struct Case {
        std::int32_t h, v;
        ruvo::Rect expected;
    };
    // Margins run left, top, right, bottom. Centring uses the middle of the whole rect, (200,
    // 100), and ignores them; the far alignment subtracts the right or bottom margin along with
    // the text's size. Right and bottom stay at 300 - 8 and 150 - 10 whatever the alignment.
    const Case cases[] = {
        {0, 0, {104, 56, 292, 140}},
        {1, 1, {200 - width * 0.5f, 100 - lh * 0.5f, 292, 140}},
        {2, 2, {300 - (width + 8), 150 - (lh + 10), 292, 140}},
    };
    for (const Case& c : cases) {
        caption.horizontalAlignment = c.h;
        caption.SetVerticalAlignment(c.v);
        caption.Layout(font);
        const ruvo::Rect& e = c.expected;
        EXPECT_TRUE(guitest::rectIs(caption.GetLayoutRect(), e.left, e.top, e.right, e.bottom))
            << c.h;
    }
    // A text wider than the rect starts at the left margin.
    caption.SetText(u"a much longer text than the rect holds");
    // Right alignment would put a text 250 wide at 300 - 258 = 42; the left edge is held at 100 +
    // 4 instead.
    caption.horizontalAlignment = 2;
    caption.Layout(font);
    EXPECT_EQ(caption.GetLayoutRect().left, 104.0f);
    caption.ResetHorizontalAlignment();
    EXPECT_EQ(caption.horizontalAlignment, 0);
}

// The font has no glyphs, so this checks the caching alone. A limit of 0 leaves Draw before the
// rect is stored; -1 stands for no limit and lets it through.
TEST_F(CaptionTest, DrawCachesTheRectUnlessTheLimitIsZero) {
    Font font(nullptr, "none");
    caption.SetText(u"abc");
    caption.characterLimit = 0;
    caption.Draw(font, {1, 2, 3, 4});
    EXPECT_TRUE(guitest::rectIs(caption.GetCachedRect(), 0, 0, 0, 0));
    caption.characterLimit = -1;
    caption.Draw(font, {1, 2, 3, 4});
    EXPECT_TRUE(guitest::rectIs(caption.GetCachedRect(), 1, 2, 3, 4));
}

} // namespace
