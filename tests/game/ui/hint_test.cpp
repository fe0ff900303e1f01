// The hint bubble on the screen driver: the content rect, placement near the right edge, the
// one-second wait and visibility, what each layout draws in which order, the storage grid, the
// texts, times and icons, and the skin.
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

// ---- Content rect and placement -----------------------------------------------------------------

TEST_F(HintTest, TheContentRectByLayoutAndMedalMode) {
    Hint& hint = makeHint();
    hint.setText(u"$animal_buy_info_feel");
    hint.setLayout(10);
    hint.set_left(0.25f);
    hint.set_top(0.5f);
    EXPECT_TRUE(rectIs(hint.getContentRect(), 0, 0, 0, 0)); // no mode yet
    // The lambda reads the caption's place at each call, so it stays right after a change of
    // layout or mode has moved the text. The margins are written out here as 15 across and 10
    // down, so a change to the bubble's own margins makes the test fail.
    const auto captioned = [&] {
        return grown(hint.getCaption().GetAbsoluteRect(), {15, 10, 15, 10});
    };
    struct Case {
        std::int32_t mode;
        bool bubble; // else the caption's
    };
    // With layout 10 the mode decides: 0 and 1 give the framed caption, 2 and 3 the whole bubble.
    // Before a mode was set the rect was empty, so a caller has to set the mode as well as the
    // layout to get a usable rect.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}}) {
        hint.setMedalLayout(c.mode);
        const ruvo::Rect want = c.bubble ? hint.GetAbsoluteRect() : captioned();
        EXPECT_TRUE(rectIs(hint.getContentRect(), want.left, want.top, want.right, want.bottom))
            << "mode " << c.mode;
    }
    // The mode outlives its layout; layout 12 always shows its caption.
    hint.setLayout(4);
    // Mode 3, left by the last turn of the loop, still holds under layout 4, so the whole bubble
    // is expected. The rect is taken anew, after the layout change.
    const ruvo::Rect bubble = hint.GetAbsoluteRect();
    EXPECT_TRUE(
        rectIs(hint.getContentRect(), bubble.left, bubble.top, bubble.right, bubble.bottom));
    hint.setLayout(12);
    const ruvo::Rect text = captioned();
    EXPECT_TRUE(rectIs(hint.getContentRect(), text.left, text.top, text.right, text.bottom));
    // Mode 9 is none of the four known ones. Layout 12 would hide that, as it ignores the mode, so
    // the layout goes back to 4, where an unknown mode gives an empty rect.
    hint.setMedalLayout(9);
    hint.setLayout(4);
    EXPECT_TRUE(rectIs(hint.getContentRect(), 0, 0, 0, 0));
}

// The content's top left lands 40 pixels right of and below the point, the content taken as
// centred in the bubble (the text is, across; down, the bubble's top is reckoned so); near the
// right edge the bubble moves left until the content ends 20 pixels inside the window.
TEST_F(HintTest, ShowTextPlacesTheTextBesideThePointAndInsideTheWindow) {
    Hint& hint = makeHint();
    hint.showText(100, 200, u"$animal_buy_info_feel");
    EXPECT_EQ(hint.getLayout(), 12);
    EXPECT_EQ(hint.GetPositioningField(), POSITIONING_ABSOLUTE);
    EXPECT_EQ(std::u16string(hint.getCaption().GetText()), u"Eats");
    EXPECT_TRUE(hint.IsVisible());
    EXPECT_TRUE(hint.isAppearPending());
    EXPECT_EQ(hint.getAppearDelay(), 1000);
    // The point's x of 100 plus 40 puts the content's left edge at 140.
    ruvo::Rect content = hint.getContentRect();
    EXPECT_NEAR(content.left, 140.0f, 0.01f);
    // The bubble is a quarter of the 720 pixel window high, 180 pixels. Content 40 high at y 200
    // would put the top at 200 + 40 - (180 - 40) / 2 = 170. The lambda holds content by reference,
    // so content has to be read again after each showText before topFor is called.
    const auto topFor = [&](float y) {
        const float h = 0.25f * 720, contentHeight = content.bottom - content.top;
        return y + 40.0f - (h - contentHeight) / 2.0f;
    };
    EXPECT_NEAR(hint.GetY(), topFor(200), 0.01f);

    // From x 1100 the content would start at 1140, which leaves only 120 pixels up to the limit of
    // 1280 - 20 = 1260. The text is wider than that, so all three points end at the same right
    // edge, while the top still follows y alone.
    for (float x : {1100.0f, 1200.0f, 1279.0f}) {
        hint.showText(x, 300, u"A text that needs some room");
        content = hint.getContentRect();
        EXPECT_NEAR(content.right, 1260.0f, 0.01f) << x;
        EXPECT_NEAR(hint.GetY(), topFor(300), 0.01f) << x;
    }
    // Far enough from the edge it stays where the point puts it.
    hint.showText(800, 300, u"A text that needs some room");
    // 800 + 40 = 840, and the same text ends before 1260 from there, so no shift is applied.
    content = hint.getContentRect();
    EXPECT_NEAR(content.left, 840.0f, 0.01f);
    EXPECT_LT(content.right, 1260.0f);
}

// The text is shown as written: it is not a format.
TEST_F(HintTest, ShowTextTakesAPercentAsWritten) {
    Hint& hint = makeHint();
    hint.showText(10, 10, u"100% %s %d sure");
    EXPECT_EQ(std::u16string(hint.getCaption().GetText()), u"100% %s %d sure");
    // A null text empties the caption here, whereas setText(nullptr) leaves the caption as it was.
    hint.showText(10, 10, nullptr);
    EXPECT_EQ(std::u16string(hint.getCaption().GetText()), u"");
}

TEST_F(HintTest, APlacedBubbleIsFirstDrawnWhenASecondHasPassed) {
    Hint& hint = makeHint();
    hint.showText(300, 300, u"$animal_buy_info_feel");
    const int none = draws();
    // Forty-nine frames of 20 ms make 980 ms, so 20 ms of the delay are left after the loop. The
    // check sits inside the loop so that a bubble drawn too early is reported with its time.
    for (int i = 1; i < 50; ++i) {
        frame(); // 20 ms each
        ASSERT_EQ(draws(), none) << "drawn after " << i * 20 << " ms";
    }
    EXPECT_EQ(hint.getAppearDelay(), 20);
    // The fiftieth frame brings the total to 1000 ms. The wait ends and the bubble is drawn within
    // this same frame, not in the one after.
    frame();
    EXPECT_GT(draws(), none);
    EXPECT_FALSE(hint.isAppearPending());
    EXPECT_EQ(hint.getAppearDelay(), 0);
}

TEST_F(HintTest, ABubblePlacedAndHiddenWithinASecondIsNeverDrawn) {
    Hint& hint = makeHint();
    const int none = draws();
    hint.showText(300, 300, u"$animal_buy_info_feel");
    // Thirty frames are 600 ms, so the bubble is hidden with the wait still running. The hundred
    // frames that follow add two seconds, far more than the rest of the wait, and must not bring
    // it up.
    frames(30);
    hint.SetVisible(false);
    frames(100);
    EXPECT_EQ(draws(), none);
    EXPECT_EQ(renderer->getChunkCount(), 0);
    // Shown again from hidden: the wait is over at once.
    hint.SetVisible(true);
    EXPECT_FALSE(hint.isAppearPending());
    frame();
    EXPECT_GT(draws(), none);
}

// SetVisible acts only on a change, applyVisible always; showing from hidden cancels the wait,
// hiding never does.
TEST_F(HintTest, VisibilityAndTheWait) {
    struct Case {
        const char* name;
        void (*steps)(Hint&);
        bool visible, pending;
    };
    // Each row starts from a bubble just placed, visible and waiting. SetVisible(false) on a
    // hidden bubble changes nothing, so the wait survives, but applyVisible on a hidden bubble
    // ends the wait even when it is given false. On a visible bubble applyVisible(true) leaves the
    // wait alone.
    const Case cases[] = {
        {"placed", [](Hint&) {}, true, true},
        {"placed, SetVisible(true)", [](Hint& h) { h.SetVisible(true); }, true, true},
        {"placed, applyVisible(true)", [](Hint& h) { h.applyVisible(true); }, true, true},
        {"placed, hidden", [](Hint& h) { h.SetVisible(false); }, false, true},
        {"placed, hidden twice",
         [](Hint& h) {
             h.SetVisible(false);
             h.SetVisible(false);
         },
         false, true},
        {"placed, hidden, applyVisible(false)",
         [](Hint& h) {
             h.SetVisible(false);
             h.applyVisible(false);
         },
         false, false},
        {"placed, hidden, applyVisible(true)",
         [](Hint& h) {
             h.applyVisible(false);
             h.applyVisible(true);
         },
         true, false},
        {"placed, hidden, Show()",
         [](Hint& h) {
             h.Hide();
             h.Show();
         },
         true, false},
    };
    for (const Case& c : cases) {
        // A bubble of its own for each row, placed by showText, so no visibility or wait is
        // carried over from the row before.
        Hint& hint = makeHint();
        hint.showText(300, 300, u"x");
        c.steps(hint);
        EXPECT_EQ(hint.IsVisible(), c.visible) << c.name;
        EXPECT_EQ(hint.isAppearPending(), c.pending) << c.name;
    }
    // The capture opens before the bubble is made, so an error logged while making or showing it
    // counts too.
    testsupport::LogCapture log;
    // This bubble was never placed by showText, so it starts hidden and has no wait to finish.
    Hint& plain = makeHint();
    EXPECT_FALSE(plain.IsVisible());
    plain.Show(); // a bubble has no skin state of its own: Show must not hide it
    EXPECT_TRUE(plain.IsVisible());
    EXPECT_FALSE(plain.isAppearPending());
    EXPECT_EQ(log.count("class=\"error\""), 0) << log.text();
}

// The bubble raises no events of its own: the screen hears nothing when the pointer crosses it.
TEST_F(HintTest, TheBubbleRaisesNoEvents) {
    Hint& hint = makeHint();
    hint.setLayout(4);
    hint.set_left(0.25f);
    hint.set_top(0.25f);
    hint.applyVisible(true);
    frame();
    // Events raised while the bubble was set up and first drawn are dropped, so the count below
    // covers the pointer alone.
    screen.events.clear();
    const ruvo::Vector2f at = hint.GetAbsoluteRect().center();
    screen.onPointerMove(std::int32_t(at.x), std::int32_t(at.y));
    screen.onPointerDown(std::int32_t(at.x), std::int32_t(at.y), ruvo::BUTTON_LEFT);
    screen.onPointerUp(std::int32_t(at.x), std::int32_t(at.y), ruvo::BUTTON_LEFT);
    // Being hovered proves that the pointer did reach the bubble. Without this check the empty
    // event list would also pass if the pointer had missed it.
    EXPECT_TRUE(hint.IsHovered());
    EXPECT_TRUE(screen.events.empty()) << screen.events.size();
}

// ---- Drawing ------------------------------------------------------------------------------------

std::vector<HintPart> withBody(std::vector<HintPart> parts) {
    // The body goes in front because it has to be painted before the parts that lie on it. Layouts
    // 10 and 12 are listed without this helper, as they start with the small wood panel and have
    // no body.
    parts.insert(parts.begin(), P::Body);
    return parts;
}

TEST_F(HintTest, EachLayoutDrawsItsPartsInOrder) {
    struct Case {
        std::int32_t type;
        std::vector<HintPart> parts;
    };
    // The order is the painting order, so a later part covers an earlier one. Layouts 0, 1 and 3
    // draw their icons before the caption, while 5 to 8, 14 and 15 draw the caption first. Layout
    // 2 has no row, since its parts depend on what is stored; the storage tests below cover it.
    const Case cases[] = {
        {0, withBody({P::IconBack1, P::IconBack2, P::IconBack3, P::Icon1, P::Icon2, P::Icon3,
                      P::Arrow1, P::Timer1, P::Label2, P::Caption})},
        {1, withBody({P::IconBack1, P::IconBack3, P::Icon1, P::Icon3, P::Arrow1, P::Timer1,
                      P::Arrow2, P::Timer2, P::Label2, P::Label3, P::Caption})},
        {3, withBody({P::Icon1, P::Icon3, P::Caption, P::Label2, P::Label3})},
        {4, withBody({P::Caption, P::Label2})},
        {5, withBody({P::Caption, P::Icon1})},
        {6, withBody({P::Caption, P::Label2, P::Icon1})},
        {7, withBody({P::Caption, P::Arrow2, P::Icon1, P::Icon3, P::Label2})},
        {8, withBody({P::Caption, P::Arrow1, P::Arrow2, P::Icon1, P::Icon2, P::Icon3, P::Label2,
                      P::Label3})},
        {9, withBody({P::Caption})},
        {10, {P::SmallWood, P::Cup, P::Clock, P::Label2, P::Caption}},
        {11, withBody({P::Caption})},
        {12, {P::SmallWood, P::Caption}},
        {13, withBody({P::Caption})},
        {14, withBody({P::Caption, P::Icon1, P::Round1})},
        {15, withBody({P::Caption, P::Icon1, P::Round1, P::Icon3, P::Round2})},
    };
    for (const Case& c : cases) {
        // RecordingHint notes the parts it draws. Comparing the whole list makes a missing, an
        // extra or a swapped part fail.
        auto& hint = makeHint<RecordingHint>();
        hint.setLayout(c.type);
        hint.applyVisible(true);
        frame();
        EXPECT_EQ(hint.parts(), c.parts) << "layout " << c.type;
        hint.applyVisible(false);
    }
}

// Every part takes the bubble's opacity, and the attached frame and the plings their per-frame
// update: the frame follows the caption, the plings blink.
TEST_F(HintTest, PartsTakeTheBubblesOpacityAndTheirUpdate) {
    Hint& hint = makeHint();
    hint.setLayout(4);
    hint.setText(u"$animal_buy_info_feel");
    hint.SetOpacity(0.5f);
    hint.applyVisible(true);
    // The parts receive the opacity during the frame, so it has to run between SetOpacity and the
    // checks.
    frame();
    EXPECT_FLOAT_EQ(hint.getCaption().GetOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(hint.getLabel2().GetOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(hint.getBody()->GetOpacity(), 0.5f);

    // Full opacity again, so that the values read next are not mixed with the half opacity set
    // above.
    hint.SetOpacity(1.0f);
    hint.setLayout(14);
    Control* pling = hint.part(P::Round1);
    std::vector<float> seen;
    // Five frames of 20 ms cover 100 ms, well within the half second in which the sine climbs. A
    // loop much longer than 25 frames would run past the peak and break the strict comparison
    // below.
    for (int i = 0; i < 5; ++i) {
        frame();
        seen.push_back(pling->GetOpacity());
    }
    // sin(pi t) over a second: rising through the first frames.
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]);

    hint.setLayout(12);
    // The small panel is fitted to the caption during the frame. Read before it, its rect would
    // not yet belong to layout 12.
    frame();
    const ruvo::Rect framed = grown(hint.getCaption().GetAbsoluteRect(), hint.getMargins());
    EXPECT_TRUE(rectIs(hint.part(P::SmallWood)->GetAbsoluteRect(), framed.left, framed.top,
                       framed.right, framed.bottom));
}

TEST_F(HintTest, NothingIsDrawnWhileHidden) {
    auto& hint = makeHint<RecordingHint>();
    hint.setLayout(4);
    const int none = draws();
    // Draw is called directly as well as through the frame, so the bubble itself has to refuse
    // while hidden and can't rely on its parent to skip it.
    hint.Draw();
    frame();
    EXPECT_TRUE(hint.drawn.empty());
    EXPECT_EQ(draws(), none);
}

// ---- The storage grid ---------------------------------------------------------------------------

struct Cell {
    // One drawn storage cell: column and row are its place in the grid, tileColumn and tileRow the
    // 48 pixel tile of the atlas it shows. The equality lets whole lists be compared in drawing
    // order.
    int column, row, tileColumn, tileRow;
    bool operator==(const Cell& o) const {
        return column == o.column && row == o.row && tileColumn == o.tileColumn &&
               tileRow == o.tileRow;
    }
};
// Lets a failed comparison print cells in readable form instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Cell& c) {
    return out << "(" << c.column << ", " << c.row << " tile " << c.tileColumn << ", " << c.tileRow
               << ")";
}

class HintStorageTest : public HintTest {
protected:
    // One frame of a shown storage bubble; its cells, read back from where they were drawn.
    std::vector<Cell> drawStorage(float step = 0.09565f) {
        // A new recording bubble each time, so the lists hold this one frame only.
        auto& hint = makeHint<RecordingHint>();
        hint.setLayout(2);
        hint.applyVisible(true);
        frame();
        // Kept so that a test can ask for the lines of the same frame afterwards; it is null until
        // drawStorage has run.
        last = &hint;
        std::vector<Cell> cells;
        // Positions are shares of the bubble, and right and bottom hold the width and height, not
        // the far edges. The region is in atlas pixels with real edges, which is why its size is a
        // difference.
        for (const RecordingHint::Drawn& d : hint.of(P::StorageCell)) {
            EXPECT_NEAR(d.rect.right, 0.095652f, 1e-6f);
            EXPECT_NEAR(d.rect.bottom, 0.17838f, 1e-6f);
            EXPECT_NEAR(d.region.right - d.region.left, 48.0f, 1e-6f);
            EXPECT_NEAR(d.region.bottom - d.region.top, 48.0f, 1e-6f);
            // The way back from position to index: a left of 0.124636 less the inset 0.028986 is
            // one step of 0.09565, so column 1. Rounding keeps a small float error from turning
            // 0.9999 into column 0. A region starting at 48 is tile 1.
            cells.push_back({int(std::lround((d.rect.left - 0.028986f) / step)),
                             int(std::lround((d.rect.top - 0.054054f) / 0.17838f)),
                             int(d.region.left / 48.0f), int(d.region.top / 48.0f)});
        }
        hint.applyVisible(false);
        return cells;
    }
    // Here units counts the pieces added, not the room they take: one piece of 308 fills 5. A
    // refused piece ends this helper only, as ASSERT returns just from the function it stands in.
    void store(std::int32_t uid, std::int32_t units) {
        for (std::int32_t i = 0; i < units; ++i)
            ASSERT_TRUE(profile().addItem(uid)) << uid;
    }
    RecordingHint* last = nullptr;
};

TEST_F(HintStorageTest, TheGridIsDrawnFirstAndAloneForAnEmptyStorage) {
    profile().setStorageLevel(1);
    EXPECT_TRUE(drawStorage().empty());
    // Nine vertical and four horizontal lines divide the bubble into 10 columns and 5 rows, the 50
    // cells that the capacity is shared among.
    const auto vertical = last->of(P::LineV);
    const auto horizontal = last->of(P::LineH);
    ASSERT_EQ(vertical.size(), 9u);
    ASSERT_EQ(horizontal.size(), 4u);
    // Lines stand between cells, so the first is one step in, at 0.02 + 0.09565 = 0.11565, and
    // there is none at the outer edges.
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(rectIs(vertical[i].rect, 0.02f + (i + 1) * 0.09565f, 0.02f, 0.011f, 0.96f));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(
            rectIs(horizontal[i].rect, 0.02f, 0.054054f + (i + 1) * 0.17838f, 0.96f, 0.021f));
    // The body, then the lines; no caption, no icons.
    EXPECT_EQ(last->parts().size(), 1u + 9u + 4u);
    EXPECT_EQ(last->parts().front(), P::Body);
}

TEST_F(HintStorageTest, CellsAreSharesOfTheCapacityRoundedHalfUp) {
    struct Case {
        const char* name;
        std::int32_t level;                                        // room 100, 250, 600, 1000
        std::vector<std::pair<std::int32_t, std::int32_t>> stored; // uid, units
        std::vector<Cell> cells;
    };
    // Cells are the room taken, divided by the capacity, times 50. One unit of 100 gives 0.5 and
    // rounds to 1; one of 1000 gives 0.05 and is raised to 1. In the mixed row, ten units of 301
    // give 0.5, so one cell, and five bears take 50 units, 2.5, so three. Cells fill a column
    // downwards before the next one starts, so the sixth is at column 1, row 0.
    const Case cases[] = {
        {"one unit, one cell", 1, {{301, 1}}, {{0, 0, 0, 0}}},
        {"at least one cell", 4, {{301, 1}}, {{0, 0, 0, 0}}},
        // 308 takes 5 units: 2.5 cells make 3.
        {"half up", 1, {{308, 1}}, {{0, 0, 1, 3}, {0, 1, 1, 3}, {0, 2, 1, 3}}},
        // Kinds in order 301 to 328 whatever the order stored, the bear (10 units) last.
        {"kinds in order, the bear last",
         4,
         {{5, 5}, {309, 20}, {301, 10}},
         {{0, 0, 0, 0},
          {0, 1, 1, 0},
          {0, 2, 1, 0},
          {0, 3, 1, 0},
          {0, 4, 0, 4},
          {1, 0, 0, 4},
          {1, 1, 0, 4}}},
        {"the egg takes no room", 1, {{306, 3}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset empties the storage; otherwise goods from the row before would add cells to
        // this one. The level is set before storing because it decides how much fits.
        profile().resetLevelState();
        profile().setStorageLevel(c.level);
        for (const auto& [uid, units] : c.stored)
            store(uid, units);
        EXPECT_EQ(drawStorage(), c.cells);
    }
}

// 301 x 95 gives 48 cells and 308 (5 units) 3 more: the grid ends with the second of them.
TEST_F(HintStorageTest, TheGridHoldsExactlyFiftyCells) {
    profile().setStorageLevel(1);
    // 95 of 100 units are 47.5 cells, rounded to 48. With the 5 units of 308 the storage is
    // exactly full, yet the rounded shares add up to 51, one more than the grid has.
    store(301, 95);
    store(308, 1);
    const std::vector<Cell> cells = drawStorage();
    ASSERT_EQ(cells.size(), 50u);
    // Column n / 5 and row n % 5 follow from filling downwards: cell 47 is at column 9, row 2, so
    // two places are left for the other kind.
    for (int n = 0; n < 48; ++n)
        EXPECT_EQ(cells[n], (Cell{n / 5, n % 5, 0, 0})) << n;
    EXPECT_EQ(cells[48], (Cell{9, 3, 1, 3}));
    EXPECT_EQ(cells[49], (Cell{9, 4, 1, 3}));
}

// No capacity to share: the grid, no cells, no division by zero.
TEST_F(HintStorageTest, WithoutCapacityOnlyTheGrid) {
    profile().setStorageLevel(1);
    // The goods go in while there is still room. The bonuses then bring the 100 units of level 1
    // to zero and below it, and both must give the same bare grid.
    store(301, 10);
    for (std::int32_t bonus : {-100, -150}) {
        profile().setStorageBonus(bonus);
        EXPECT_TRUE(drawStorage().empty()) << bonus;
        EXPECT_EQ(last->of(P::LineV).size(), 9u);
    }
}

TEST_F(HintAt1024x768, TheGridsColumnsAreNarrowerAt1024x768) {
    profile().setStorageLevel(1);
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(profile().addItem(301));
    auto& hint = makeHint<RecordingHint>();
    hint.setLayout(2);
    hint.applyVisible(true);
    frame();
    const auto cells = hint.of(P::StorageCell);
    // Twelve of 100 units make six cells. The sixth is the first of the second column, so its left
    // edge shows the narrower step of 0.093.
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_NEAR(cells[5].rect.left, 0.028986f + 0.093f, 1e-6f);
    EXPECT_NEAR(hint.of(P::LineV).at(8).rect.left, 0.02f + 9 * 0.093f, 1e-6f);
}

// ---- Texts, times, icons, skin ------------------------------------------------------------------

TEST_F(HintTest, TextsAreFormatsWithLocalisedKeys) {
    Hint& hint = makeHint();
    // The key is replaced by its text and the number is filled in. The next call shows that a key
    // passed as an argument is translated too.
    hint.setText(u"$animal_buy_info_feel %d", 3);
    EXPECT_EQ(std::u16string(hint.getCaption().GetText()), u"Eats 3");
    hint.setCaption(u"x %s", u"$animal_buy_info_product");
    EXPECT_EQ(std::u16string(hint.getCaption().GetText()), u"x Gives");
    hint.setText2(u"x %d", 12);
    hint.setText3(u"%d%%", 50);
    EXPECT_EQ(std::u16string(hint.getLabel2().GetText()), u"x 12");
    EXPECT_EQ(std::u16string(hint.getLabel3().GetText()), u"50%");
    // Null leaves the caption alone, so the text from setCaption is still there.
    hint.setText(nullptr);
    EXPECT_EQ(std::u16string(hint.getCaption().GetText()), u"x Gives");
}

TEST_F(HintTest, TimesShowMinutesAndSeconds) {
    struct Case {
        std::uint32_t ms;
        const char16_t* text;
    };
    // Part seconds are dropped, and so are whole hours: 4000000 ms are 1:06:40 and read 06:40. The
    // last row is 25 hours, which is capped first and then loses its hours.
    const Case cases[] = {{0, u"00:00"},       {999, u"00:00"},     {75000, u"01:15"},
                          {3599999, u"59:59"}, {3600000, u"00:00"}, {4000000, u"06:40"},
                          {90000000, u"59:59"}}; // a day or more reads 23:59:59
    Hint& hint = makeHint();
    for (const Case& c : cases) {
        hint.setTime(c.ms);
        EXPECT_EQ(std::u16string(hint.getLabel2().GetText()), c.text) << c.ms;
        // setTimeText writes the second label and setSecondTime the third. The two times lie a
        // second apart, so a text taken from the wrong one shows up, except in the last row, where
        // both are capped alike.
        hint.setTimeText(c.ms + 1000);
        hint.setSecondTime(c.ms);
        EXPECT_EQ(std::u16string(hint.getLabel3().GetText()), c.text) << c.ms;
    }
    hint.setTimeText(61000);
    EXPECT_EQ(std::u16string(hint.getLabel2().GetText()), u"01:01");
}

TEST_F(HintTest, IconsComeFromTheEntityAndAchievementTables) {
    Hint& hint = makeHint();
    hint.setLayout(5);
    hint.setIcon1(101);
    EXPECT_EQ(hint.getIcon(1)->GetTexture(), grv::getEntityIcon(101));
    // Checked on its own because two null textures would also compare equal.
    ASSERT_NE(hint.getIcon(1)->GetTexture(), nullptr);
    hint.setIcon3(324);
    EXPECT_EQ(hint.getIcon(3)->GetTexture(), grv::getEntityIcon(324));
    // setThirdIcon and setIcon3 write the same icon, and the later call wins. setIcon, setIcon1
    // and setAchievementIcon share the first one in the same way.
    hint.setThirdIcon(301);
    EXPECT_EQ(hint.getIcon(3)->GetTexture(), grv::getEntityIcon(301));
    hint.setIcon1(0); // cleared, still visible: it draws nothing
    EXPECT_EQ(hint.getIcon(1)->GetTexture(), nullptr);
    EXPECT_TRUE(hint.getIcon(1)->IsVisible());
    hint.setIcon(200);
    EXPECT_EQ(hint.getIcon(1)->GetTexture(), grv::getEntityIcon(200));
    hint.setIcon(0);
    EXPECT_EQ(hint.getIcon(1)->GetTexture(), nullptr);
    hint.setAchievementIcon(3);
    EXPECT_EQ(hint.getIcon(1)->GetTexture(), grv::getAchievementIcon(3));
    ASSERT_NE(hint.getIcon(1)->GetTexture(), nullptr);
    // Icons are numbered from 1 to 3; a number outside gives null, so callers have to check before
    // use.
    EXPECT_EQ(hint.getIcon(4), nullptr);
    EXPECT_EQ(hint.getIconBack(0), nullptr);
}

TEST_F(HintTest, ItsPartsTakeTheGameSkinWithoutComplaint) {
    testsupport::LogCapture log;
    Hint& hint = makeHint();
    EXPECT_EQ(log.count("class=\"warning\""), 0) << log.text();
    EXPECT_EQ(log.count("class=\"error\""), 0) << log.text();
    SkinContainer* skin = hint.getSkin();
    ASSERT_NE(skin, nullptr);
    // Loading the same path again hands back the same container, so comparing pointers shows that
    // the bubble uses the shared skin.
    EXPECT_EQ(skin, ruvo::ContentManager::getInstance().LoadSkin("store/gui/grv.moss"));
    EXPECT_EQ(hint.getFont(), skin->GetDefaultFont());
    EXPECT_EQ(hint.getBody()->GetElement(),
              findSkinElement(skin, CONTROL_WINDOW, "popup-hint-wood", "popup-body", ""));
    // The type is checked before the static_cast below, which would not notice a part of another
    // class.
    EXPECT_EQ(hint.part(P::BackPanel)->GetType(), CONTROL_PANEL);
    EXPECT_EQ(static_cast<Panel*>(hint.part(P::BackPanel))->GetElement(),
              findSkinElement(skin, CONTROL_PANEL, "panel-back-2", "panel-body", ""));
    EXPECT_EQ(static_cast<Panel*>(hint.part(P::SmallWood))->GetElement(),
              findSkinElement(skin, CONTROL_PANEL, "popup-hint-wood-small", "panel-body", ""));
    for (HintPart p : {P::Caption, P::Label2, P::Label3})
        EXPECT_EQ(static_cast<Label*>(hint.part(p))->GetElement(), labelSkin("label-default"))
            << nameOf(p);
    // Every label size has its font, each larger than the one before.
    std::int32_t size = 0;
    // Size starts at zero, so the first font must have a positive size and each next one must
    // exceed it. The element and font are asserted because they are dereferenced straight away.
    for (const char* name : {"label-default", "label-medium", "label-large"}) {
        SkinElement* element = labelSkin(name);
        ASSERT_NE(element, nullptr) << name;
        ASSERT_NE(element->states[0].font, nullptr) << name;
        EXPECT_GT(element->states[0].font->GetSize(), size) << name;
        size = element->states[0].font->GetSize();
    }
    EXPECT_NE(hint.getStorageAtlas(), nullptr);
    // The cells cut 48 pixel tiles from this picture, so its size bounds the tile numbers: 10
    // whole columns and 5 whole rows fit into 512 x 256.
    EXPECT_EQ(hint.getStorageAtlas()->width, 512u);
    EXPECT_EQ(hint.getStorageAtlas()->height, 256u);
    for (HintPart p :
         {P::IconBack1, P::Round1, P::Clock, P::Cup, P::Arrow2, P::Timer1, P::LineH, P::LineV})
        EXPECT_NE(static_cast<Image*>(hint.part(p))->GetTexture(), nullptr) << nameOf(p);
    for (HintPart p : {P::IconBack1, P::IconBack2, P::IconBack3, P::Icon1, P::Icon2, P::Icon3})
        EXPECT_TRUE(hint.part(p)->IsVisible()) << nameOf(p);
}

TEST_F(HintTest, AMissingSkinIsLoggedAndLeavesTheBody) {
    Hint& hint = makeHint();
    SkinElement* wood = hint.getBody()->GetElement();
    // Needed for the comparisons further down: had the bubble no element to begin with,
    // "unchanged" would hold for null as well.
    ASSERT_NE(wood, nullptr);
    testsupport::LogCapture log;
    // The font comes from the container and not from the named entry, so it is still the default
    // one although the name is unknown.
    hint.SetSkin(hint.getSkin(), "nothing");
    EXPECT_TRUE(log.contains("grv::Hint::SetSkin() Skin 'nothing' not found in container\n"));
    EXPECT_EQ(hint.getBody()->GetElement(), wood);
    EXPECT_EQ(hint.getFont(), hint.getSkin()->GetDefaultFont());
    // A panel of that name is not the bubble's type.
    hint.SetSkin(hint.getSkin(), "panel-back-2");
    EXPECT_TRUE(log.contains("grv::Hint::SetSkin() Skin 'panel-back-2' not found in container\n"));
    // Without a container there is no default font either, so the font becomes null while the body
    // keeps its last look.
    hint.SetSkin(nullptr, "popup-hint-wood");
    EXPECT_EQ(hint.getFont(), nullptr);
    EXPECT_TRUE(
        log.contains("grv::Hint::SetSkin() Skin 'popup-hint-wood' not found in container\n"));
    EXPECT_EQ(hint.getBody()->GetElement(), wood);
}

} // namespace
