// The hint bubble's layouts on the screen driver: the sixteen layouts' sizes, part rects,
// visibility, pictures, texts and effects, the narrow sizes, and the medal modes on wide and
// 4 : 3 windows.
#include "hint_fixture.h"

#include "gui/font.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/panel.h"
#include "gui/skin.h"
#include "ui/icon_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace ruvo::GUI;
using namespace hinttest;
using guitest::rectIs;

// ---- Layouts ------------------------------------------------------------------------------------

struct Placement {
    HintPart part;
    // Left, top, width and height as the part stores them, in fractions of the bubble. A part may
    // reach past the edge: layout 5's first icon ends at 0.35356 + 0.79484 = 1.1484 of the height.
    float left, top, width, height;
};

// One row of the table: what a bubble must look like after setLayout(type). Parts left out of the
// lists are simply not checked for that layout.
struct LayoutCase {
    std::int32_t type;
    // Compared with the numbers GetWidth and GetHeight return. Most are fractions of the window,
    // but layout 11 stores 330 by 143, and layout 12 stores 0.33 * 1280 = 422.4 by 0.25 * 720 =
    // 180.
    float width, height;
    std::vector<Placement> placements;
    // Parts the layout must turn on; the test hides them first, so a layout that leaves them alone
    // fails.
    std::vector<HintPart> shown;
    // Parts the layout must turn off; the test shows them first.
    std::vector<HintPart> hidden;
    const char* captionSkin; // null: the layout leaves the caption's skin alone
};

// Layouts 1 to 15: the bubble's size and, for a few parts, rect, visibility and the caption's
// skin. Each part the layout shows starts hidden and each it hides starts shown; the first timer,
// which only layouts 0 and 1 use, keeps what it had in the others.
TEST_F(HintTest, EachLayoutSizesTheBubbleAndArrangesItsParts) {
    const LayoutCase cases[] = {
        {1,
         0.28672f,
         0.31944f,
         {{P::Icon3, 0.62943f, 0.26087f, 0.24523f, 0.3913f},
          {P::IconBack1, 0.12262f, 0.26087f, 0.24523f, 0.3913f},
          {P::Timer2, 0.58856f, 0.75217f, 0.33787f, 0.17826f},
          {P::Label3, 0.69755f, 0.78696f, 0.19619f, 0.11304f},
          {P::BackPanel, 0.03542f, 0.06087f, 0.92098f, 0.16522f}},
         {P::Icon1, P::Icon3},
         {P::Icon2},
         "label-default"},
        {2, 0.269531f, 0.256944f, {}, {}, {P::Icon1, P::Icon2, P::Icon3}, nullptr},
        {3,
         0.22343f,
         0.44027f,
         {{P::Icon1, 0.50349f, 0.13564f, 0.44755f, 0.40378f},
          {P::Caption, 0.04895f, 0.05362f, 0.90209f, 0.0757f},
          {P::Label3, 0.04895f, 0.56151f, 0.44755f, 0.40378f}},
         {P::Icon1, P::Icon3, P::Label2, P::Label3},
         {},
         "label-default"},
        {4,
         0.22343f,
         0.19861f,
         {{P::Caption, 0.03146f, 0.17482f, 0.93706f, 0.16783f},
          {P::Label2, 0.04895f, 0.37062f, 0.8986f, 0.53846f}},
         {P::Label2},
         {},
         "label-default"},
        {5,
         0.22343f,
         0.19861f,
         {{P::Caption, 0.03146f, 0.17482f, 0.93706f, 0.16783f},
          {P::Icon1, 0.26287f, 0.35356f, 0.45426f, 0.79484f}},
         {P::Icon1},
         {},
         "label-default"},
        {6,
         0.22343f,
         0.28f,
         {{P::Caption, 0.03146f, 0.08982f, 0.93706f, 0.08783f},
          {P::Label2, 0.04895f, 0.25562f, 0.8986f, 0.13846f},
          {P::Icon1, 0.26287f, 0.45356f, 0.45426f, 0.5358f}},
         {P::Label2, P::Icon1},
         {},
         "label-default"},
        {7,
         0.22343f,
         0.19861f,
         {{P::Arrow2, 0.42657f, 0.50349f, 0.15734f, 0.30769f},
          {P::Icon1, 0.23776f, 0.43356f, 0.23426f, 0.47552f},
          {P::Icon3, 0.52797f, 0.43356f, 0.23426f, 0.47552f},
          {P::Label2, 0.23776f, 0.72027f, 0.23426f, 0.12587f}},
         {P::Icon1, P::Icon3},
         {},
         "label-default"},
        {8,
         0.22343f,
         0.19861f,
         {{P::Arrow1, 0.27972f, 0.50349f, 0.15734f, 0.30769f},
          {P::Arrow2, 0.57342f, 0.50349f, 0.15734f, 0.30769f},
          {P::Icon2, 0.38461f, 0.43356f, 0.23426f, 0.47552f},
          {P::Label3, 0.38461f, 0.72027f, 0.23426f, 0.12587f}},
         {P::Icon1, P::Icon2, P::Icon3},
         {},
         "label-default"},
        {9,
         0.16953f,
         0.15f,
         {{P::Caption, 0.01843f, 0.4074f, 0.95852f, 0.19444f}},
         {},
         {},
         "label-large"},
        {10,
         0.16953f,
         0.15f,
         {{P::Cup, 0.74654f, 0.39814f, 0.26728f, 0.62962f},
          {P::Clock, 0.19354f, 0.47222f, 0.19354f, 0.38888f},
          {P::Label2, 0.43778f, 0.58333f, 0.20276f, 0.16666f},
          {P::Caption, 0.02304f, 0.12962f, 0.95852f, 0.19444f}},
         {},
         {},
         "label-default"},
        {11,
         330.0f,
         143.0f,
         {{P::Caption, 0.07575f, 0.18181f, 0.83333f, 0.60839f}},
         {},
         {},
         "label-default"},
        {12,
         0.33f * 1280,
         0.25f * 720,
         {{P::Caption, 0, 0, 1, 1}},
         {P::SmallWood},
         {},
         "label-default"},
        {13,
         0.25781f,
         0.19861f,
         {{P::Caption, 0.07575f, 0.18181f, 0.83333f, 0.60839f}},
         {},
         {},
         "label-default"},
        {14,
         0.25781f,
         0.19861f,
         {{P::Caption, 0.02912f, 0.13986f, 0.94174f, 0.14685f},
          {P::Icon1, 0.3398f, 0.34265f, 0.31067f, 0.67132f},
          {P::Round1, 0.54045f, 0.58741f, 0.11003f, 0.23776f}},
         {P::Icon1},
         {},
         "label-medium"},
        {15,
         0.25781f,
         0.19861f,
         {{P::Icon1, 0.18122f, 0.34265f, 0.31067f, 0.67132f},
          {P::Round1, 0.38187f, 0.58741f, 0.11003f, 0.23776f},
          {P::Icon3, 0.48543f, 0.34265f, 0.31067f, 0.67132f},
          {P::Round2, 0.68284f, 0.58741f, 0.11003f, 0.23776f}},
         {P::Icon1, P::Icon3},
         {},
         "label-default"},
    };
    // A new bubble for every row, so nothing an earlier layout placed, hid or re-skinned can make
    // a later row pass.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE("layout " + std::to_string(c.type));
        Hint& hint = makeHint();
        for (HintPart p : c.shown)
            hint.part(p)->SetVisible(false);
        for (HintPart p : c.hidden)
            hint.part(p)->SetVisible(true);
        Control* timer = hint.part(P::Timer1);
        // SetRect takes right and bottom edges, not a size. The rect runs from 0.1 to 0.3 and from
        // 0.2 to 0.4, which is why the check at the end of the loop expects a width and height of
        // 0.2.
        timer->SetRect(0.1f, 0.2f, 0.3f, 0.4f);
        timer->SetVisible(false);
        if (c.captionSkin) // the layout must give it its own
            hint.getCaption().SetSkin(menus().getSkin(), "label-medium");

        hint.setLayout(c.type);
        EXPECT_EQ(hint.getLayout(), c.type);
        EXPECT_NEAR(hint.GetWidth(), c.width, 1e-4f);
        EXPECT_NEAR(hint.GetHeight(), c.height, 1e-4f);
        for (const Placement& p : c.placements)
            EXPECT_TRUE(placed(hint.part(p.part), p.left, p.top, p.width, p.height))
                << nameOf(p.part);
        for (HintPart p : c.shown)
            EXPECT_TRUE(hint.part(p)->IsVisible()) << nameOf(p);
        for (HintPart p : c.hidden)
            EXPECT_FALSE(hint.part(p)->IsVisible()) << nameOf(p);
        if (c.captionSkin) {
            // Compares element pointers: the caption must use the very element that the skin
            // lookup finds under this name.
            EXPECT_EQ(hint.getCaption().GetElement(), labelSkin(c.captionSkin));
        }
        // Layout 1 places the first timer itself, so it is left out here. For the other rows both
        // the rect and the hidden state must have survived setLayout.
        if (c.type != 1) {
            EXPECT_TRUE(placed(timer, 0.1f, 0.2f, 0.2f, 0.2f));
            EXPECT_FALSE(timer->IsVisible());
        }
    }
}

// What only some layouts do: textures, texts, effects, focus and the frame.
TEST_F(HintTest, LayoutsGiveTheirPartsPicturesTextsAndEffects) {
    // One bubble goes through several layouts in turn, so each step also shows that a layout
    // replaces what the one before it left behind.
    Hint& hint = makeHint();
    hint.setText(u"kept");
    hint.setText2(u"kept");
    // Layout 3 writes its own headings into labels 2 and 3, overwriting the "kept" given to label
    // 2, but doesn't touch the caption.
    hint.setLayout(3);
    EXPECT_EQ(std::u16string(hint.getLabel2().GetText()), u"Gives");
    EXPECT_EQ(std::u16string(hint.getLabel3().GetText()), u"Eats");
    EXPECT_EQ(std::u16string(hint.getCaption().GetText()), u"kept");

    hint.setLayout(7);
    // The caption still held "kept" and label 2 held "Gives", so both empty strings prove that
    // layout 7 clears them.
    EXPECT_EQ(std::u16string(hint.getCaption().GetText()), u"");
    EXPECT_EQ(std::u16string(hint.getLabel2().GetText()), u"");
    auto* arrow1 = static_cast<Image*>(hint.part(P::Arrow1));
    auto* arrow2 = static_cast<Image*>(hint.part(P::Arrow2));
    // Textures are compared by pointer, which relies on the content manager returning the same
    // texture for the same path.
    EXPECT_EQ(arrow1->GetTexture(), texture("store/textures/ui/hints/arrow_green"));
    EXPECT_EQ(arrow2->GetTexture(), texture("store/textures/ui/hint_arrow"));
    // Gives layout 8 a text to clear; "Eats" from layout 3 would otherwise still be there.
    hint.setText3(u"kept");
    hint.setLayout(8);
    // The first arrow serves as a plus sign here: layout 8 shows three icons, with this picture
    // between the first and second and the arrow between the second and third. A layout using the
    // arrow again must set its picture again.
    EXPECT_EQ(arrow1->GetTexture(), texture("store/textures/ui/hint_plus"));
    EXPECT_EQ(std::u16string(hint.getLabel3().GetText()), u"");

    auto* round1 = static_cast<Image*>(hint.part(P::Round1));
    auto* round2 = static_cast<Image*>(hint.part(P::Round2));
    // Read before layout 14 to pin the picture it replaces: plain round first, pling afterwards.
    EXPECT_EQ(round1->GetTexture(), texture("store/textures/ui/hints/round"));
    hint.setLayout(14);
    EXPECT_EQ(round1->GetTexture(), texture("store/textures/ui/hints/pling"));
    EXPECT_EQ(round1->GetEffect(), EFFECT_BLINK);
    // Layout 14 has one badge, so the second must not blink until layout 15 uses both.
    EXPECT_EQ(round2->GetEffect(), EFFECT_NONE);
    hint.setLayout(15);
    EXPECT_EQ(round2->GetTexture(), texture("store/textures/ui/hints/pling"));
    EXPECT_EQ(round2->GetEffect(), EFFECT_BLINK);

    auto* cup = static_cast<Image*>(hint.part(P::Cup));
    // Puts a silver cup in first, as a medal mode could have done, so that layout 10 has to bring
    // back the gold one.
    cup->SetImage("store/textures/ui/hints/silver_cup");
    hint.setLayout(10);
    EXPECT_EQ(cup->GetTexture(), texture("store/textures/ui/hints/gold_cup"));

    EXPECT_TRUE(hint.IsFocusable());
    Control* wood = hint.part(P::SmallWood);
    // The small wood starts detached and is attached by layout 12, which at the same time makes
    // the bubble unable to take the focus.
    EXPECT_FALSE(wood->IsAttached());
    hint.setLayout(12);
    EXPECT_FALSE(hint.IsFocusable());
    EXPECT_TRUE(wood->IsAttached());
}

// Layout 0 chooses its height and its second icon's parts by whether icon 2 has a picture;
// the setters without relayout leave it until the next relayout.
TEST_F(HintTest, TheProductionLayoutFollowsTheSecondIcon) {
    Hint& hint = makeHint();
    // Hidden beforehand so that its place in the list below shows layout 0 turning it on.
    hint.part(P::BackPanel)->SetVisible(false);
    // The icon is set before the layout, because layout 0 looks at whether icon 2 has a picture
    // when it picks the height.
    hint.setIcon2(324);
    hint.setLayout(0);
    // The four values are x, y, width and height, not edges. Layout 0 also sets the position, so a
    // caller wanting another place must set left and top after it.
    EXPECT_TRUE(rectIs({hint.GetX(), hint.GetY(), hint.GetWidth(), hint.GetHeight()}, 0.40078f,
                       0.27778f, 0.19922f, 0.41666f));
    for (HintPart p : {P::Icon1, P::IconBack1, P::Icon2, P::IconBack2, P::Icon3, P::IconBack3,
                       P::Arrow1, P::Timer1, P::BackPanel, P::Caption, P::Label2})
        EXPECT_TRUE(hint.part(p)->IsVisible()) << nameOf(p);
    EXPECT_TRUE(placed(hint.part(P::IconBack2), 0.05882f, 0.49667f, 0.35294f, 0.3f));
    EXPECT_TRUE(placed(hint.part(P::Icon1), 0.05882f, 0.18333f, 0.35294f, 0.3f));
    EXPECT_TRUE(placed(hint.part(P::Timer1), 0.26275f, 0.81f, 0.48627f, 0.13667f));
    EXPECT_TRUE(placed(hint.part(P::Label2), 0.4196f, 0.81714f, 0.27843f, 0.11428f));
    EXPECT_EQ(hint.getCaption().GetElement(), labelSkin("label-default"));

    // Setting the icon through setIcon2 lays the bubble out again at once: the height drops from
    // 0.41666 to 0.29167, and the remaining parts get new fractions because these are relative to
    // the shorter bubble.
    hint.setIcon2(0); // cleared: the shorter bubble without the second icon
    EXPECT_EQ(hint.getIcon(2)->GetTexture(), nullptr);
    EXPECT_NEAR(hint.GetHeight(), 0.29167f, 1e-5f);
    EXPECT_FALSE(hint.getIcon(2)->IsVisible());
    EXPECT_FALSE(hint.getIconBack(2)->IsVisible());
    // Besides being hidden, the second icon's back is collapsed to an empty rect.
    EXPECT_TRUE(placed(hint.part(P::IconBack2), 0, 0, 0, 0));
    EXPECT_TRUE(placed(hint.part(P::Icon3), 0.58824f, 0.27143f, 0.35294f, 0.42857f));
    EXPECT_TRUE(placed(hint.part(P::Arrow1), 0.30588f, 0.24286f, 0.39216f, 0.47619f));
    EXPECT_TRUE(placed(hint.part(P::Caption), 0.0f, 0.06667f, 1.0f, 0.18095f));
    EXPECT_TRUE(placed(hint.part(P::BackPanel), 0.05098f, 0.06667f, 0.93333f, 0.18095f));

    // Unlike setIcon2, this setter changes the picture and leaves the arrangement alone, so height
    // and visibility stay out of step with the icon until relayout runs.
    hint.setSecondIcon(324); // no relayout yet
    EXPECT_NEAR(hint.GetHeight(), 0.29167f, 1e-5f);
    EXPECT_FALSE(hint.getIcon(2)->IsVisible());
    // Runs the current layout again, which now finds a picture in icon 2 and returns to the tall
    // form.
    hint.relayout();
    EXPECT_NEAR(hint.GetHeight(), 0.41666f, 1e-5f);
    EXPECT_TRUE(hint.getIcon(2)->IsVisible());

    // The upgrade layout: its own place, icon 2 hidden.
    hint.setLayout(1);
    EXPECT_NEAR(hint.GetX(), 0.23203f, 1e-5f);
    EXPECT_NEAR(hint.GetY(), 0.39167f, 1e-5f);
    EXPECT_FALSE(hint.getIcon(2)->IsVisible());
}

// The storage's layout hides the icons; the well's layouts, which share the level's hover
// bubble with it, show their icon again.
TEST_F(HintTest, AnIconHiddenByTheStorageComesBackWithTheWell) {
    Hint& hint = makeHint();
    // Gives the first icon its picture once; switching layouts afterwards changes its visibility
    // without the icon being set again.
    hint.setIcon(101);
    hint.setLayout(2);
    EXPECT_FALSE(hint.getIcon(1)->IsVisible());
    hint.setLayout(5);
    EXPECT_TRUE(hint.getIcon(1)->IsVisible());
    // Hides the icon again, since layout 5 has just shown it and layout 6 would otherwise have
    // nothing to prove.
    hint.setLayout(2);
    hint.setLayout(6);
    EXPECT_TRUE(hint.getIcon(1)->IsVisible());
}

// Parts are fractions of the bubble's own screen rect, through its container's area.
TEST_F(HintTest, PartsAreFractionsOfTheBubble) {
    Hint& hint = makeHint();
    hint.setLayout(5);
    // Set after the layout, then read back in pixels: 0.5 * 1280 = 640 and 0.25 * 720 = 180.
    hint.set_left(0.5f);
    hint.set_top(0.25f);
    const ruvo::Rect bubble = hint.GetAbsoluteRect();
    // The bubble's size in pixels on the 1280 x 720 window, about 286 by 143.
    const float w = 0.22343f * 1280, h = 0.19861f * 720;
    EXPECT_TRUE(rectIs(bubble, 640, 180, 640 + w, 180 + h));
    EXPECT_TRUE(rectIs(hint.GetAreaRect(), bubble.left, bubble.top, bubble.right, bubble.bottom));
    // The container must cover the same area as the bubble, because the parts resolve their
    // fractions against it.
    EXPECT_TRUE(rectIs(hint.GetContainer()->GetAreaRect(), bubble.left, bubble.top, bubble.right,
                       bubble.bottom));
    const ruvo::Rect icon = hint.getIcon(1)->GetAbsoluteRect();
    // In numbers, the icon's left edge is 640 + 0.26287 * 286, about 715, and its bottom is 180 +
    // 1.1484 * 143, about 344. That is below the bubble's own bottom at 323, so parts are not cut
    // to the bubble's rect.
    EXPECT_TRUE(rectIs(icon, 640 + 0.26287f * w, 180 + 0.35356f * h,
                       640 + (0.26287f + 0.45426f) * w, 180 + (0.35356f + 0.79484f) * h));
    // The parts are the bubble's: its container holds none of them.
    EXPECT_TRUE(hint.GetContainer()->GetChildren().empty());
    // Neither the bubble nor its parts carry a name, so code has to reach them through part() and
    // not by a lookup by name.
    EXPECT_EQ(hint.GetName(), nullptr);
    for (HintPart p : kAllParts) {
        const char* name = hint.part(p)->GetName();
        EXPECT_TRUE(!name || !*name) << nameOf(p);
        // The container is the parts' parent although it doesn't list them as children: they take
        // their area from it, while the bubble keeps hold of them.
        EXPECT_EQ(hint.part(p)->GetParent(), hint.GetContainer()) << nameOf(p);
    }
    // A value outside the enum gives null rather than some neighbouring part.
    EXPECT_EQ(hint.part(HintPart(99)), nullptr);
}

// The narrow layout sizes are those of two window sizes, not of a shape.
void expectLayoutHeights(grv::Hint& hint, bool narrow) {
    struct Case {
        std::int32_t type;
        float wide, narrow;
    };
    // Layouts 4 and 13 have equal numbers in both columns: their height doesn't depend on the
    // window size.
    const Case cases[] = {{5, 0.19861f, 0.15f},    {6, 0.28f, 0.22f},       {7, 0.19861f, 0.15f},
                          {8, 0.19861f, 0.15f},    {14, 0.19861f, 0.15f},   {15, 0.19861f, 0.15f},
                          {4, 0.19861f, 0.19861f}, {13, 0.19861f, 0.19861f}};
    // The same bubble is reused, so every height must come from the layout being set and not from
    // the one before.
    for (const Case& c : cases) {
        hint.setLayout(c.type);
        EXPECT_NEAR(hint.GetHeight(), narrow ? c.narrow : c.wide, 1e-5f) << "layout " << c.type;
    }
    // Clears the second icon while another layout is active, so layout 0 starts in its form
    // without that icon.
    hint.setIcon2(0);
    hint.setLayout(0);
    EXPECT_NEAR(hint.GetHeight(), narrow ? 0.2f : 0.29167f, 1e-5f);
    hint.setIcon2(324);
    // On a narrow size the second icon makes no difference to the height, 0.2 with or without it;
    // on a wide one it raises the height from 0.29167 to 0.41666.
    EXPECT_NEAR(hint.GetHeight(), narrow ? 0.2f : 0.41666f, 1e-5f);
}

TEST_F(HintTest, WideLayoutHeights) {
    expectLayoutHeights(makeHint(), false);
}
TEST_F(HintAt1024x768, NarrowLayoutHeights) {
    expectLayoutHeights(makeHint(), true);
}
// 1280 x 1024 is 5 : 4 and 1024 x 768 is 4 : 3, yet both take the narrow heights.
TEST_F(HintAt1280x1024, NarrowLayoutHeights) {
    expectLayoutHeights(makeHint(), true);
}
// 1280 / 960 equals 1024 / 768, so a test of the aspect ratio alone would wrongly give this window
// the narrow heights.
TEST_F(HintAt1280x960, FourToThreeButNotANarrowScreenSize) {
    expectLayoutHeights(makeHint(), false);
}

// ---- Medal modes --------------------------------------------------------------------------------

TEST_F(HintAt1024x768, TheCaptionOnlyMedalModeFramesTheLargeCaption) {
    Hint& hint = makeHint();
    // The medal modes adjust what layout 10 has laid out, so the layout comes first.
    hint.setLayout(10);
    hint.setText(u"$animal_buy_info_product");
    // A time is set although this mode hides the clock and its label.
    hint.setTime(61000);
    hint.setMedalLayout(1);
    EXPECT_EQ(hint.getMedalMode(), 1);
    for (HintPart p : {P::Cup, P::Clock, P::Label2})
        EXPECT_FALSE(hint.part(p)->IsVisible()) << nameOf(p);
    // The large skin and the rect below are the same as layout 9's, the layout with a caption
    // alone.
    EXPECT_EQ(hint.getCaption().GetElement(), labelSkin("label-large"));
    EXPECT_TRUE(placed(hint.part(P::Caption), 0.01843f, 0.4074f, 0.95852f, 0.19444f));
    Control* wood = hint.part(P::SmallWood);
    EXPECT_TRUE(wood->IsVisible());
    EXPECT_TRUE(wood->IsAttached());

    // Drawn, the small wood frames the caption's text with the margins: what the content rect
    // says the bubble shows.
    hint.applyVisible(true);
    // The wood gets its frame while the bubble is drawn, so it has to be visible and one frame
    // must pass before the rects are read.
    frame();
    const ruvo::Rect text = hint.getCaption().GetAbsoluteRect();
    // Guards the comparison below: around an empty caption the margins alone would still give a
    // matching frame.
    EXPECT_GT(text.right - text.left, 10.0f);
    // 15 pixels are added at the left and right and 10 at the top and bottom, so a text of 200 by
    // 20 would be framed by 230 by 40.
    const ruvo::Rect framed = grown(text, {15, 10, 15, 10});
    EXPECT_TRUE(
        rectIs(wood->GetAbsoluteRect(), framed.left, framed.top, framed.right, framed.bottom));
    // The content rect has to follow the small wood here, not the larger bubble that layout 10
    // sized.
    const ruvo::Rect content = hint.getContentRect();
    EXPECT_TRUE(rectIs(content, framed.left, framed.top, framed.right, framed.bottom));
}

// One medal mode with the rects expected after it. Which rects apply depends on the window the
// calling fixture opened.
struct MedalCase {
    std::int32_t mode;
    bool narrow;
    std::vector<Placement> placements;
    const char* cup; // the cup's picture; null: hidden
};

// The caption's skin element is passed in because the lookup for it is a member of the fixture,
// which this free function can't call.
void expectMedalModes(Hint& hint, const std::vector<MedalCase>& cases,
                      SkinElement* defaultCaption) {
    for (const MedalCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        // Starts each mode from a full layout 10, so a cup picture or rect from the previous case
        // is not carried over.
        hint.setLayout(10);
        hint.setMedalLayout(1); // attached, things hidden: the mode must undo it
        hint.setMedalLayout(c.mode);
        for (const Placement& p : c.placements)
            EXPECT_TRUE(placed(hint.part(p.part), p.left, p.top, p.width, p.height))
                << nameOf(p.part);
        auto* cup = static_cast<Image*>(hint.part(P::Cup));
        // Mode 0 is the time without a medal: the cup is hidden, while clock and time label stay.
        EXPECT_EQ(cup->IsVisible(), c.cup != nullptr);
        if (c.cup) {
            EXPECT_EQ(cup->GetTexture(), texture(c.cup));
        }
        EXPECT_TRUE(hint.part(P::Clock)->IsVisible());
        EXPECT_TRUE(hint.part(P::Label2)->IsVisible());
        EXPECT_EQ(hint.getCaption().GetElement(), defaultCaption);
        EXPECT_TRUE(placed(hint.part(P::Caption), 0.02304f, 0.12962f, 0.95852f, 0.19444f));
        Control* wood = hint.part(P::SmallWood);
        // Undoes mode 1: the small wood is detached again but visible, and its rect covers the
        // whole bubble instead of the caption's text.
        EXPECT_FALSE(wood->IsAttached());
        EXPECT_TRUE(wood->IsVisible());
        EXPECT_TRUE(placed(wood, 0, 0, 1, 1));
    }
}

const char kSilver[] = "store/textures/ui/hints/silver_cup";
const char kGold[] = "store/textures/ui/hints/gold_cup";

// The narrow rects widen the cup from 0.26728 to 0.39728 and the clock from 0.19354 to 0.26, since
// the same fraction of a narrower window is fewer pixels. Without a cup, mode 0 moves the clock
// and label to the right, the clock from 0.16354 to 0.2611.
TEST_F(HintAt1024x768, MedalModesTakeTheirNarrowRects) {
    expectMedalModes(makeHint(),
                     {{0,
                       true,
                       {{P::Clock, 0.2611f, 0.48148f, 0.26f, 0.38888f},
                        {P::Label2, 0.52534f, 0.58333f, 0.20276f, 0.16666f}},
                       nullptr},
                      {2,
                       true,
                       {{P::Cup, 0.74654f, 0.45f, 0.39728f, 0.62962f},
                        {P::Clock, 0.16354f, 0.5f, 0.26f, 0.38888f},
                        {P::Label2, 0.43778f, 0.58333f, 0.20276f, 0.16666f}},
                       kSilver},
                      {3, true, {{P::Cup, 0.74654f, 0.45f, 0.39728f, 0.62962f}}, kGold}},
                     labelSkin("label-default"));
}

// The wide cup rect equals the one layout 10 sets, so modes 2 and 3 must keep or restore it; mode
// 0 moves the clock from 0.19354 to 0.2811.
TEST_F(HintTest, MedalModesTakeTheirWideRects) {
    expectMedalModes(makeHint(),
                     {{0, false, {{P::Clock, 0.2811f, 0.48148f, 0.19354f, 0.38888f}}, nullptr},
                      {2,
                       false,
                       {{P::Cup, 0.74654f, 0.39814f, 0.26728f, 0.62962f},
                        {P::Clock, 0.19354f, 0.47222f, 0.19354f, 0.38888f}},
                       kSilver},
                      {3, false, {{P::Cup, 0.74654f, 0.39814f, 0.26728f, 0.62962f}}, kGold}},
                     labelSkin("label-default"));
}

// 1280 x 960 is not one of the layout table's narrow sizes, but its shape is narrow for medals.
TEST_F(HintAt1280x960, MedalModesFollowTheWindowsShape) {
    // Layout 10 itself uses the wide table on this window, so the narrow cup rect must come from
    // setMedalLayout. The two functions decide about narrowness by different rules, and changing
    // one doesn't change the other.
    expectMedalModes(makeHint(),
                     {{2, true, {{P::Cup, 0.74654f, 0.45f, 0.39728f, 0.62962f}}, kSilver}},
                     labelSkin("label-default"));
}

TEST_F(HintTest, OtherMedalModesAreOnlyStored) {
    Hint& hint = makeHint();
    EXPECT_EQ(hint.getMedalMode(), grv::HINT_MEDAL_NONE);
    hint.setLayout(10);
    // Hidden by hand, so a mode that touched the cup as 2 and 3 do would show it again.
    hint.part(P::Cup)->SetVisible(false);
    // A number without a case is remembered and returned by getMedalMode, but visibility and rects
    // stay as layout 10 and the line above left them.
    hint.setMedalLayout(7);
    EXPECT_EQ(hint.getMedalMode(), 7);
    EXPECT_FALSE(hint.part(P::Cup)->IsVisible());
    EXPECT_TRUE(placed(hint.part(P::Cup), 0.74654f, 0.39814f, 0.26728f, 0.62962f));
}

} // namespace
