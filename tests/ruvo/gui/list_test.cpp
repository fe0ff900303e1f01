// Lists and their scroll bars on the recording renderer with the default skin: the scroll bar's
// place, rows, content and slider, wheel steps and drags, grid rows by alignment, hidden items,
// column and row layouts, input reaching the items, and lists without area.
#include "gui/list.h"
#include "gui/panel.h"
#include "gui/window.h"

#include "controls_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ruvo::GUI;
using guitest::rectIs;

class ListTest : public guitest::ControlsTest {
protected:
    // A list of width x height pixels at (100, 50) holding count panels of the cell's size.
    std::unique_ptr<List> makeList(float width, float height, int count, bool grid = true) {
        auto list = std::make_unique<List>("goods", &area);
        list->set_positioning(POSITIONING_ABSOLUTE);
        list->SetRect(100, 50, 100 + width, 50 + height);
        list->SetSkin(skin, "ignored");
        if (grid)
            list->SetGridLayout();
        for (int i = 0; i < count; ++i) {
            auto* item = new Panel(("item" + std::to_string(i)).c_str(), list->GetPartParent());
            item->SetRect(0, 0, 0.25f, 0.25f);
            item->SetSkin(skin, "default");
            list->AddItem(item);
        }
        return list;
    }
    Control* item(List& list, int i) { return list.GetContainer()->GetChildren()[std::size_t(i)]; }
};

TEST_F(ListTest, ScrollBarLiesInsideTheRightEdge) {
    auto list = makeList(400, 300, 0);
    list->Draw();
    ScrollBar& bar = list->GetScrollBar();
    EXPECT_FLOAT_EQ(bar.GetX(), 0.925f);
    EXPECT_FLOAT_EQ(bar.GetY(), 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(bar.GetWidth(), 0.05f);
    EXPECT_FLOAT_EQ(bar.GetHeight(), 280.0f / 300.0f);
    EXPECT_TRUE(rectIs(bar.GetAbsoluteRect(), 470, 60, 490, 340));
}

TEST_F(ListTest, NineItemsMakeThreeRowsAndNoSlider) {
    auto list = makeList(400, 300, 9);
    list->Draw();
    ScrollBar& bar = list->GetScrollBar();
    EXPECT_FLOAT_EQ(bar.GetSlider()->GetHeight(), 1.0f); // 225 of content in 300
    // Four to a row: the fifth starts the second row.
    EXPECT_FLOAT_EQ(item(*list, 4)->GetX(), 0.0f);
    EXPECT_FLOAT_EQ(item(*list, 4)->GetY(), 0.25f);
    EXPECT_FLOAT_EQ(item(*list, 3)->GetX(), 0.75f);
    EXPECT_FLOAT_EQ(item(*list, 8)->GetY(), 0.5f);
}

TEST_F(ListTest, TwentyItemsScrollByTheWheel) {
    auto list = makeList(400, 300, 20);
    list->Draw();
    ScrollBar& bar = list->GetScrollBar();
    EXPECT_FLOAT_EQ(bar.GetSlider()->GetHeight(), 0.8f); // 300 of 375
    EXPECT_EQ(bar.GetOffset(), 0.0f);
    list->OnWheelBack(0, 0);
    EXPECT_FLOAT_EQ(bar.GetOffset(), 3.75f); // 0.05 of the 75 pixels beyond the view
    list->Draw();
    EXPECT_FLOAT_EQ(item(*list, 0)->GetY(), -3.75f / 300.0f);
    list->OnWheelBack(0, 0);
    list->Draw();
    EXPECT_FLOAT_EQ(item(*list, 0)->GetY(), -7.5f / 300.0f);
    EXPECT_FLOAT_EQ(bar.GetSlider()->GetY(), 0.2f * 0.1f);
    list->OnWheelForward(0, 0);
    list->OnWheelForward(0, 0);
    list->OnWheelForward(0, 0);
    EXPECT_EQ(bar.GetPosition(), 0.0f);

    // Without its scroll bar the list does not scroll.
    list->HideScrollBar();
    list->OnWheelBack(0, 0);
    EXPECT_EQ(bar.GetPosition(), 0.0f);
}

TEST_F(ListTest, TheSliderIsDrawnOverTheItems) {
    auto list = makeList(400, 300, 20);
    list->Draw();
    // The last thing drawn is the slider: 0.8 of the bar (470, 60) to (490, 340), at its top.
    EXPECT_TRUE(rectIs(lastIndexedDrawBounds(), 470, 60, 490, 284));
    list->OnWheelBack(0, 0);
    list->OnWheelBack(0, 0);
    list->Draw();
    EXPECT_TRUE(rectIs(lastIndexedDrawBounds(), 470, 65.6f, 490, 289.6f)); // 0.02 further down
    // Nothing to scroll: no slider over the items.
    auto few = makeList(400, 300, 9);
    few->Draw();
    EXPECT_FALSE(rectIs(lastIndexedDrawBounds(), 470, 60, 490, 340));
}

TEST_F(ListTest, OffsetsOfAtMostFiveHundredthsOfAPixelDrawAsNone) {
    // Four rows of 75.03 pixels: 0.12 pixels beyond the 300-pixel view.
    auto list = makeList(400, 300, 16);
    list->SetRowHeight(0.2501f);
    list->Draw();
    list->OnWheelBack(0, 0); // 0.05 of 0.12 pixels
    list->Draw();
    EXPECT_GT(list->GetScrollBar().GetOffset(), 0.0f);
    EXPECT_EQ(item(*list, 0)->GetY(), 0.0f);
    for (int i = 0; i < 19; ++i)
        list->OnWheelBack(0, 0);
    list->Draw();
    EXPECT_FLOAT_EQ(list->GetScrollBar().GetPosition(), 1.0f);
    EXPECT_NEAR(item(*list, 0)->GetY(), -0.12f / 300.0f, 1e-6f);
}

TEST_F(ListTest, ItemsAboveTheTopAndBelowTheBottomAreHidden) {
    auto list = makeList(400, 300, 40); // ten rows of 75: 450 beyond the view
    list->Draw();
    EXPECT_TRUE(item(*list, 0)->IsVisible());
    EXPECT_FALSE(item(*list, 20)->IsVisible()); // row 5 starts below the bottom
    for (int i = 0; i < 8; ++i)
        list->OnWheelBack(0, 0); // position 0.4: an offset of 180
    list->Draw();
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(item(*list, i)->IsVisible()) << i; // rows 0 and 1 end above the top
    EXPECT_TRUE(item(*list, 8)->IsVisible());           // row 2 crosses it
    EXPECT_NEAR(item(*list, 8)->GetY(), -0.1f, 1e-5f);

    // A hidden item takes no press, even where it lies.
    list->GetContainer()->OnPointer(POINTER_DOWN, 110, 10, 1);
    EXPECT_EQ(list->GetContainer()->GetPressed(), nullptr);
    list->GetContainer()->OnPointer(POINTER_DOWN, 110, 55, 1);
    EXPECT_EQ(list->GetContainer()->GetPressed(), item(*list, 8));
}

TEST_F(ListTest, GridRowsStartByTheTableAlignment) {
    auto list = makeList(400, 300, 6);
    list->Draw();
    EXPECT_FLOAT_EQ(item(*list, 0)->GetX(), 0.0f); // "right" (the default, 0): the left edge
    list->SetProperty("tablealign", "left");
    EXPECT_EQ(list->GetTableAlign(), 1);
    list->Draw();
    EXPECT_FLOAT_EQ(item(*list, 4)->GetX(), 0.0f);
    list->SetProperty("tablealign", "center");
    list->Draw();
    EXPECT_FLOAT_EQ(item(*list, 0)->GetX(), 0.0f);  // a full row of four
    EXPECT_FLOAT_EQ(item(*list, 4)->GetX(), 0.25f); // two left: centred
    EXPECT_FLOAT_EQ(item(*list, 5)->GetX(), 0.5f);
    list->SetProperty("tablealign", "middle");
    EXPECT_EQ(list->GetTableAlign(), 2);
}

TEST_F(ListTest, ColumnAndRowLayouts) {
    auto column = makeList(400, 300, 3, false);
    column->Draw();
    EXPECT_FLOAT_EQ(item(*column, 1)->GetY(), 0.25f);
    EXPECT_FLOAT_EQ(item(*column, 2)->GetY(), 0.5f);
    EXPECT_FLOAT_EQ(item(*column, 2)->GetX(), 0.0f);
}

TEST_F(ListTest, InputReachesTheItems) {
    Window window("w", &area);
    window.SetVisible(true);
    auto owned = makeList(400, 300, 5);
    List* list = owned.release();
    list->SetParent(window.GetContainer());
    window.GetContainer()->AddChild(list);
    guitest::RecordingHandler handler;
    list->SetItemsHandler(&handler);
    list->Draw();
    Container* top = window.GetContainer();
    top->OnPointer(POINTER_MOVE, 150, 60, 0);
    top->OnPointer(POINTER_DOWN, 150, 60, 1);
    top->OnPointer(POINTER_UP, 150, 60, 1);
    EXPECT_EQ(handler.of({1}), (std::vector<guitest::Event>{{"item0", 1, 150, 60, 0}}));
    EXPECT_TRUE(top->IsPointerConsumed()); // the item is a skinned control
    // The wheel over the list scrolls it (here there is nothing to scroll).
    top->OnPointer(POINTER_UP, 150, 60, 5);
    EXPECT_EQ(list->GetScrollBar().GetPosition(), 0.05f);
    list->DeleteAll();
    EXPECT_TRUE(list->GetContainer()->GetChildren().empty());
    EXPECT_EQ(list->GetScrollBar().GetPosition(), 0.0f);
}

// Every item of a column has its place as soon as it is added and after each scroll, drawn or
// not: one below the view never waits at a stale place (the top, where it was made) to catch
// the clicks meant for the first item.
TEST_F(ListTest, ItemsBelowAColumnsViewArePlacedBeforeTheyAreDrawn) {
    Window window("w", &area);
    window.SetVisible(true);
    List* list = makeList(400, 300, 20, false).release(); // 20 items of 75 pixels
    list->SetParent(window.GetContainer());
    window.GetContainer()->AddChild(list);
    guitest::RecordingHandler handler;
    list->SetItemsHandler(&handler);
    Container* top = window.GetContainer();
    auto clickAt = [&](std::int32_t x, std::int32_t y) {
        handler.events.clear();
        top->OnPointer(POINTER_MOVE, x, y, 0);
        top->OnPointer(POINTER_DOWN, x, y, 1);
        top->OnPointer(POINTER_UP, x, y, 1);
        const std::vector<guitest::Event> clicks = handler.of({1});
        return clicks.size() == 1 ? clicks[0].sender : std::string("none");
    };
    // Not drawn yet.
    for (int i : {0, 4, 5, 19})
        EXPECT_FLOAT_EQ(item(*list, i)->GetY(), 0.25f * float(i)) << i;
    EXPECT_EQ(clickAt(150, 60), "item0");
    EXPECT_EQ(clickAt(150, 130), "item1");

    // Drawn, then scrolled by the wheel without a draw: every item moved by the offset.
    list->Draw();
    list->OnWheelBack(0, 0);
    for (int i : {0, 5, 19})
        EXPECT_FLOAT_EQ(item(*list, i)->GetY(), 0.25f * float(i) - 3.75f / 300.0f) << i;
    EXPECT_EQ(clickAt(150, 55), "item0");
    list->Draw(); // drawing places them where they already are
    EXPECT_FLOAT_EQ(item(*list, 19)->GetY(), 0.25f * 19.0f - 3.75f / 300.0f);
}

TEST_F(ListTest, ScrollBarDragsWithThePointerUntilTheButtonIsUp) {
    auto list = makeList(400, 300, 20);
    list->Draw();
    ScrollBar& bar = list->GetScrollBar();
    list->OnPointerDown(0, 480, 100); // on the bar
    EXPECT_TRUE(bar.IsDragging());
    owner().dispatchPointerButton(false, ruvo::BUTTON_LEFT, 480, 100);
    owner().dispatchPointerMove(480, 200); // (200 - 60) / 280 of the bar
    list->Draw();
    EXPECT_FLOAT_EQ(bar.GetPosition(), 0.5f);
    EXPECT_FLOAT_EQ(bar.GetSlider()->GetY(), 0.1f);
    owner().dispatchPointerButton(true, ruvo::BUTTON_LEFT, 480, 1000);
    list->Draw(); // the release ends the drag after this frame, wherever it happened
    EXPECT_FALSE(bar.IsDragging());
}

TEST_F(ListTest, AHiddenScrollBarTakesNoPressAndNoWheel) {
    auto list = makeList(400, 300, 20);
    list->HideScrollBar();
    list->Draw();
    ScrollBar& bar = list->GetScrollBar();
    list->OnPointerDown(0, 480, 100); // where the bar would lie
    EXPECT_FALSE(bar.IsDragging());
    list->OnPointerUp(0, 480, 100);
    list->OnWheelBack(480, 100);
    EXPECT_EQ(bar.GetPosition(), 0.0f);
    EXPECT_EQ(item(*list, 0)->GetY(), 0.0f);
}

TEST_F(ListTest, ListsWithoutAreaOrColumnsDivideByNothing) {
    auto empty = makeList(0, 300, 5);
    const std::int32_t before = chunks();
    empty->Draw();
    EXPECT_EQ(chunks(), before);
    auto flat = makeList(400, 0, 5);
    flat->Draw();

    struct Case {
        float width;
        std::int32_t perRow;
    };
    for (const Case& c : {Case{0.0f, 1}, Case{-0.5f, 1}, Case{1.5f, 1}, Case{0.3f, 3}}) {
        auto list = makeList(400, 300, 4);
        list->SetColumnWidth(c.width);
        list->Draw();
        // One row per perRow items.
        const float second = item(*list, c.perRow)->GetY();
        EXPECT_FLOAT_EQ(second, 0.25f) << c.width;
        EXPECT_TRUE(std::isfinite(item(*list, 3)->GetX())) << c.width;
    }

    // A scroll bar of no height does not turn the pointer into a position.
    ScrollBar bar("", &area);
    bar.set_positioning(POSITIONING_ABSOLUTE);
    bar.SetRect(0, 10, 20, 10);
    bar.SetContentSize(500);
    bar.SetViewSize(100);
    bar.OnPointerDown(0, 0, 0);
    bar.Draw();
    EXPECT_EQ(bar.GetPosition(), 0.0f);
    bar.SetContentSize(-3);
    bar.ScrollDown();
    EXPECT_FLOAT_EQ(bar.GetSlider()->GetY(), 0.0f); // all visible: nothing to move
}

} // namespace
