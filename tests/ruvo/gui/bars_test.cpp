// Panels, progress bars and track bars on the recording renderer with the default skin: the
// progress clamps and fills, the parts following the bar, the track bar's values, its drag and
// event 13 with its floats, zero-sized bars, the game's goals panel and combometer, and every
// class of the sample layout.
#include "gui/bars.h"
#include "gui/list.h"
#include "gui/menu_manager.h"
#include "gui/panel.h"
#include "gui/window.h"

#include "controls_fixture.h"
#include "support/test_support.h"
#include "ui/game_controls.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace ruvo::GUI;
using guitest::rectIs;

class BarsTest : public guitest::ControlsTest {
protected:
    // Bars give their parts an area in percents (and in the view plane), so they are placed
    // in fractions of the 800 x 600 window here.
    std::unique_ptr<ProgressBar> makeProgress() {
        auto bar = std::make_unique<ProgressBar>("growth", &area);
        bar->SetRect(0.125f, 0.25f, 0.425f, 0.29f); // (100, 150) to (340, 174)
        bar->SetSkin(skin, "default");
        return bar;
    }
    // A 240 x 30 track bar at (100, 150) in a window.
    TrackBar* addTrack(Window& window) {
        auto* bar = new TrackBar("volume", window.GetContainer());
        bar->SetRect(0.125f, 0.25f, 0.425f, 0.3f);
        bar->SetSkin(skin, "default");
        window.GetContainer()->AddChild(bar);
        return bar;
    }
};

TEST_F(BarsTest, ProgressIsClampedAndFillsTheScale) {
    auto bar = makeProgress();
    SkinnedControl* scale = bar->GetScalePart();
    EXPECT_EQ(scale->get_maxWidth(), 1);
    struct Case {
        float x;
        std::uint8_t percent;
        float width;
    };
    for (const Case& c : {Case{1.5f, 100, 1.0f}, Case{0.5f, 50, 0.5f}, Case{-0.5f, 0, 0.0f},
                          Case{0.25f, 25, 0.25f}}) {
        bar->SetProgress(c.x);
        EXPECT_EQ(bar->GetPercent(), c.percent) << c.x;
        EXPECT_EQ(scale->GetWidth(), c.width) << c.x;
    }
    bar->SetPercent(150);
    EXPECT_EQ(bar->GetPercent(), 100);
    EXPECT_EQ(scale->GetWidth(), 1.0f);
    bar->SetPercent(-20);
    EXPECT_EQ(bar->GetPercent(), 0);

    // Upright: from the bottom up.
    bar->set_orientation(1);
    EXPECT_EQ(scale->GetOrientation(), 1);
    bar->SetProgress(0.4f);
    EXPECT_FLOAT_EQ(scale->GetY(), 0.6f);
    EXPECT_FLOAT_EQ(scale->GetHeight(), 0.4f);
    // SetPercent fills as SetProgress does, wherever the body's picture sits in its atlas
    // (here an eighth of the atlas in from its left edge).
    SkinnedControl* body = bar->GetBodyPart();
    body->MakeElementPrivate(); // a copy of the record this test may change
    ASSERT_NE(body->GetCurrentState(), nullptr);
    for (float bodyU : {0.0f, 0.125f, 0.5f}) {
        body->GetCurrentState()->uv[0].x = bodyU;
        bar->SetPercent(40);
        EXPECT_FLOAT_EQ(scale->GetY(), 0.6f) << bodyU;
        EXPECT_FLOAT_EQ(scale->GetHeight(), 0.4f) << bodyU;
        bar->SetPercent(100);
        EXPECT_FLOAT_EQ(scale->GetY(), 0.0f) << bodyU;
        EXPECT_FLOAT_EQ(scale->GetHeight(), 1.0f) << bodyU;
    }
    // In the view plane the horizontal fill grows from the right.
    bar->set_orientation(0);
    bar->set_positioning(POSITIONING_ORIENTED);
    EXPECT_EQ(scale->GetPositioning(), POSITIONING_ORIENTED);
    bar->SetProgress(0.3f);
    EXPECT_FLOAT_EQ(scale->GetX(), 0.7f);
}

TEST_F(BarsTest, PartsFollowTheBar) {
    auto bar = makeProgress();
    // The parts fill the bar's rect.
    EXPECT_TRUE(rectIs(bar->GetBodyPart()->GetAbsoluteRect(), 100, 150, 340, 174));
    bar->SetOpacity(0.25f);
    EXPECT_EQ(bar->GetUpBodyPart()->GetOpacity(), 0.25f);
    bar->Hide();
    EXPECT_FALSE(bar->GetBodyPart()->IsVisible());
    bar->Show();
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_TRUE(bar->GetScalePart()->IsVisible());
    const std::int32_t before = chunks();
    bar->Draw();
    EXPECT_EQ(chunks(), before + 3); // body, fill, glaze
    // The parts take their places when the bar moves.
    bar->set_left(5.0f);
    EXPECT_EQ(bar->GetScalePart()->GetX(), 0.0f);
    // In pixels the parts have no area.
    bar->set_positioning(POSITIONING_ABSOLUTE);
    EXPECT_TRUE(
        rectIs(static_cast<ParentControl*>(bar->GetPartParent())->GetAreaRect(), 0, 0, 0, 0));
}

TEST_F(BarsTest, BarsStayVisibleThroughWindowSwitchesAndHover) {
    Window window("w", &area);
    window.SetVisible(true);
    auto* progress = new ProgressBar("p", window.GetContainer());
    progress->SetSkin(skin, "default");
    window.GetContainer()->AddChild(progress);
    TrackBar* track = addTrack(window);
    window.GetContainer()->Activate();
    window.GetContainer()->OnPointer(POINTER_MOVE, 120, 110, 0);
    window.GetContainer()->Deactivate();
    EXPECT_TRUE(progress->IsVisible());
    EXPECT_TRUE(track->IsVisible());
}

TEST_F(BarsTest, TrackBarValues) {
    Window window("w", &area);
    TrackBar* bar = addTrack(window);
    bar->SetValue(1.0f);
    EXPECT_FLOAT_EQ(bar->GetValue(), 0.86f);
    EXPECT_FLOAT_EQ(bar->GetPointRight(), 1.0f);
    bar->SetValue(0.0f);
    EXPECT_NEAR(bar->GetValue(), 1.0f / 240.0f, 1e-7f); // one pixel
    bar->SetValue(0.5f);
    EXPECT_FLOAT_EQ(bar->GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(bar->GetPointRight(), 0.64f);

    // No width: the value a screen sets is kept, within the range.
    bar->SetRect(0.125f, 0.25f, 0.125f, 0.3f);
    bar->SetValue(0.3f);
    EXPECT_FLOAT_EQ(bar->GetValue(), 0.3f);
    bar->SetValue(2.0f);
    EXPECT_FLOAT_EQ(bar->GetValue(), 0.86f);
    bar->SetValue(-1.0f);
    EXPECT_FLOAT_EQ(bar->GetValue(), 0.0f);
    bar->Draw();
    EXPECT_FLOAT_EQ(bar->GetValue(), 0.0f);
    // No height either: the point gets none rather than an infinite one.
    bar->SetRect(0.125f, 0.25f, 0.425f, 0.25f);
    bar->Draw();
    EXPECT_EQ(bar->GetPointPart()->GetHeight(), 0.0f);
}

TEST_F(BarsTest, DraggingSendsEventThirteenOncePerFrameWithItsFloats) {
    Window window("w", &area);
    window.SetVisible(true);
    guitest::RecordingHandler handler;
    window.GetContainer()->SetHandler(&handler);
    TrackBar* bar = addTrack(window);
    bar->Draw(); // the point takes its size
    // A square of the bar's height x 0.14 x 8, centred on the bar's middle.
    EXPECT_TRUE(
        rectIs(bar->GetPointPart()->GetAbsoluteRect(), 100, 165 - 16.8f, 133.6f, 165 + 16.8f));
    Container* top = window.GetContainer();
    top->OnPointer(POINTER_MOVE, 120, 165, 0);
    top->OnPointer(POINTER_DOWN, 120, 165, 1);
    owner().dispatchPointerButton(false, ruvo::BUTTON_LEFT, 120, 165);
    top->OnPointer(POINTER_MOVE, 220, 165, 0);
    owner().dispatchPointerMove(220, 165);
    bar->Draw();
    const float sent = bar->GetValue();
    bar->Draw(); // no move since: no second event
    const float expected = 0.07f + (220.0f - 100.0f - 33.6f) / 240.0f;
    EXPECT_NEAR(bar->GetValue(), expected, 1e-4f);
    const std::vector<guitest::Event> changes = handler.of({GUI_EVENT_TRACK_BAR_CHANGED});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].sender, "volume");
    EXPECT_EQ(eventFloat(changes[0].a), sent); // bit for bit
    EXPECT_EQ(eventFloat(changes[0].b), 220.0f);
    EXPECT_EQ(bar->GetPointPart()->GetState(), STATE_PRESSED);

    // Dragged past the right end: 1 - 0.95 of the point's width.
    top->OnPointer(POINTER_MOVE, 600, 165, 0);
    owner().dispatchPointerMove(600, 165);
    bar->Draw();
    EXPECT_FLOAT_EQ(bar->GetValue(), 1.0f - 0.95f * 0.14f);
    EXPECT_EQ(handler.of({GUI_EVENT_TRACK_BAR_CHANGED}).size(), 2u);

    // Released outside the bar: the drag ends with the next frame.
    owner().dispatchPointerButton(true, ruvo::BUTTON_LEFT, 600, 300);
    bar->Draw();
    EXPECT_FALSE(bar->IsDragging());
}

TEST_F(BarsTest, TrackBarOutsideAWindowSendsNothing) {
    guitest::RecordingHandler handler;
    Container plain(&area);
    plain.SetHandler(&handler);
    auto* bar = new TrackBar("volume", &plain);
    bar->set_positioning(POSITIONING_ABSOLUTE);
    bar->SetRect(100, 100, 340, 130);
    plain.AddChild(bar);
    bar->OnPointerDown(0, 120, 115);
    bar->OnPointerMove(0, 200, 115);
    owner().dispatchPointerMove(200, 115);
    bar->Draw();
    EXPECT_TRUE(handler.events.empty());
}

TEST_F(BarsTest, PanelDrawsItsBodyAndTheGameClassesAreAPanelAndABar) {
    Panel panel("background", &area);
    panel.SetSkin(skin, "default");
    std::int32_t before = chunks();
    panel.Draw();
    EXPECT_EQ(chunks(), before + 1);
    panel.SetVisible(false);
    before = chunks();
    panel.Draw();
    EXPECT_EQ(chunks(), before);
    testsupport::LogCapture log;
    panel.SetSkin(skin, "nowhere");
    EXPECT_TRUE(log.contains("GUI::Panel::SetSkin() Skin 'nowhere' not found in container\n"));
    ProgressBar bar("b", &area);
    bar.SetSkin(skin, "nowhere");
    EXPECT_TRUE(
        log.contains("GUI::ProgressBar::SetSkin() Skin 'nowhere' not found in container\n"));
    TrackBar track("t", &area);
    track.SetSkin(skin, "nowhere");
    EXPECT_TRUE(log.contains("GUI::CheckBox::SetSkin() Skin 'nowhere' not found in container\n"));
    ScrollBar scroll("", &area);
    scroll.SetSkin(skin, "nowhere");
    EXPECT_TRUE(log.contains("GUI::ScrollBar::SetSkin() Skin 'nowhere' not found in container\n"));

    std::unique_ptr<Control> goals(grv::createGoalsPanel("goals", &area));
    std::unique_ptr<Control> combometer(grv::createCombometer("combo", &area));
    EXPECT_NE(dynamic_cast<Panel*>(goals.get()), nullptr);
    EXPECT_NE(dynamic_cast<ProgressBar*>(combometer.get()), nullptr);
}

TEST_F(BarsTest, SampleLayoutBuildsTheListAndTheBars) {
    testsupport::LogCapture log;
    MenuManager manager(&owner(), 800, 600);
    Window* sample = loadSample(manager);
    ASSERT_NE(sample, nullptr);
    Container* c = sample->GetContainer();
    EXPECT_NE(dynamic_cast<Panel*>(c->FindChild("background")), nullptr);
    EXPECT_NE(dynamic_cast<ProgressBar*>(c->FindChild("growth")), nullptr);
    EXPECT_NE(dynamic_cast<TrackBar*>(c->FindChild("volume")), nullptr);
    auto* goods = dynamic_cast<List*>(c->FindChild("goods"));
    ASSERT_NE(goods, nullptr);
    EXPECT_EQ(goods->GetTableAlign(), 2);
    EXPECT_NE(goods->GetScrollBar().GetSlider()->GetCurrentState(), nullptr);
    EXPECT_FALSE(log.contains("not found")) << log.text();
    EXPECT_FALSE(log.contains("Undefined control class")) << log.text();
    manager.switchMenu("sample");
    manager.render();
    manager.render();
}

} // namespace
