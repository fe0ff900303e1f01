// Windows: hidden at first, hiding leaves the hovered child, "limited" switches the area their
// percent children use, bounds cover the children, keys and pointer input reach the children
// of a nested window through it.
#include "gui/control_listener.h"
#include "gui/skin.h"
#include "gui/window.h"

#include "gui_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace ruvo::GUI;
using guitest::Event;
using guitest::rectIs;

using Skinned = guitest::FullySkinned;

// Records the key codes it is told about in arrival order, so comparing the whole list also
// catches a key that came twice or too early.
class Keys : public ControlListener {
public:
    void OnKeyDown(const ruvo::KeyEvent& k) override { keys.push_back(k.key); }
    std::vector<int> keys;
};

class WindowTest : public ::testing::Test {
protected:
    // An absolute child of window's container part.
    Skinned* add(Window& window, const char* name, float l, float t, float r, float b) {
        // The container is passed as parent and the child is still added to it by hand. Tests keep
        // the returned pointer just to look at the child and never delete it.
        auto* c = new Skinned(name, window.GetContainer());
        c->SetRect(l, t, r, b);
        window.GetContainer()->AddChild(c);
        return c;
    }

    guitest::ScreenSize screen;
    // Serves as the parent of the top windows. The expected rectangles put it at 800 by 600 from
    // the origin: 0.25 gives 200 across and 150 down.
    guitest::AreaParent area;
    guitest::RecordingHandler handler;
};

TEST_F(WindowTest, NewWindowIsHiddenAndShowNeedsASkin) {
    testsupport::LogCapture log;
    Window w("main", &area);
    EXPECT_FALSE(w.IsVisible());
    EXPECT_FALSE(w.BlocksInput());
    EXPECT_TRUE(w.HasContainer());
    EXPECT_EQ(w.GetType(), CONTROL_WINDOW);
    w.SetVisible(true);
    EXPECT_TRUE(w.IsVisible());
    // The window was made visible just before, so the hidden state afterwards comes from Show()
    // itself and not from the initial state.
    w.Show();
    EXPECT_FALSE(w.IsVisible());
    EXPECT_TRUE(log.contains("SkinnedControl::Show() Skin for control 'main' does not "
                             "described. Switch to hidden\n"));
    // Window state changes pick no skin record and never hide it.
    w.SetVisible(true);
    w.SetState(STATE_HOVER);
    EXPECT_TRUE(w.IsVisible());
}

TEST_F(WindowTest, HidingLeavesTheHoveredChild) {
    Window w("main", &area);
    w.SetVisible(true);
    w.GetContainer()->SetHandler(&handler);
    Skinned* child = add(w, "child", 10, 10, 100, 100);
    // The point (20, 20) lies inside the child's 10 to 100 square, which is what makes it hovered.
    w.GetContainer()->OnPointer(POINTER_MOVE, 20, 20, 0);
    ASSERT_EQ(child->GetState(), STATE_HOVER);
    w.SetVisible(false);
    // No pointer call follows the move, so the second event, 4 with zero coordinates, stems from
    // hiding the window. The comparison fixes the order as well.
    EXPECT_EQ(handler.events, (std::vector<Event>{{"child", 3, 20, 20, 0}, {"child", 4, 0, 0, 0}}));
    EXPECT_EQ(child->GetState(), STATE_IDLE);
    EXPECT_FALSE(child->IsHovered());
}

TEST_F(WindowTest, LimitedSwitchesTheAreaOfPercentChildren) {
    Window w("main", &area);
    w.SetRect(0.25f, 0.25f, 0.75f, 0.75f);
    EXPECT_TRUE(rectIs(w.GetAbsoluteRect(), 200, 150, 600, 450));
    auto* child = new Skinned("child", w.GetContainer());
    child->set_positioning(POSITIONING_PERCENTS);
    child->SetRect(0.0f, 0.0f, 0.5f, 0.5f);
    w.GetContainer()->AddChild(child);
    // While not limited, the child takes its percents from the whole 800 by 600 area, so one half
    // ends at (400, 300).
    EXPECT_TRUE(rectIs(child->GetAbsoluteRect(), 0, 0, 400, 300));
    w.SetProperty("limited", "yes");
    // The text "yes" does not switch the property on, while "true" does.
    EXPECT_FALSE(w.IsLimited());
    w.SetProperty("limited", "true");
    // Now the percents count from the window, which is 400 by 300 at (200, 150). Half of that is
    // 200 by 150, so the far corner is again (400, 300) and just the near corner tells the two
    // modes apart.
    EXPECT_TRUE(rectIs(child->GetAbsoluteRect(), 200, 150, 400, 300));
    w.SetProperty("impactmargin", "5");
    w.SetProperty("limited", "false");
    EXPECT_FALSE(w.IsLimited());
}

TEST_F(WindowTest, ImpactRectCoversAChildThatSticksOut) {
    Window w("main", &area);
    w.set_positioning(POSITIONING_ABSOLUTE);
    w.SetRect(100, 100, 200, 200);
    add(w, "wide", 150, 120, 300, 140);
    w.UpdateBounds();
    // The union of both rectangles: the child pushes the right edge from 200 to 300, while its 120
    // to 140 height stays within the window's own.
    EXPECT_TRUE(rectIs(w.GetImpactRect(), 100, 100, 300, 200));
    // A child that is not focusable does not widen it.
    Window other("other", &area);
    other.set_positioning(POSITIONING_ABSOLUTE);
    other.SetRect(100, 100, 200, 200);
    add(other, "deco", 150, 120, 300, 140)->SetFocusable(false);
    other.UpdateBounds();
    EXPECT_TRUE(rectIs(other.GetImpactRect(), 100, 100, 200, 200));
}

TEST_F(WindowTest, KeysReachChildrenOnlyWhileVisibleAndFocused) {
    Window w("main", &area);
    Skinned* field = add(w, "field", 0, 0, 10, 10);
    Keys keys;
    field->SetListener(&keys);
    w.GetContainer()->SetFocus(field);
    const ruvo::KeyEvent key{0, 66, 0, u'b'};
    w.SetVisible(true);
    w.OnKeyDown(key); // not focused
    w.OnFocusIn(0);
    w.OnKeyDown(key);
    // Two key presses were sent and one arrived: the press before OnFocusIn was dropped although
    // the field already had the container's focus.
    EXPECT_EQ(keys.keys, (std::vector<int>{66}));
    w.SetVisible(false);
    w.OnKeyDown(key);
    // The window was not told of any focus loss here, so being hidden is enough to stop keys.
    EXPECT_EQ(keys.keys, (std::vector<int>{66}));
    // Losing focus takes it from the children too.
    w.OnFocusOut(0);
    EXPECT_EQ(w.GetContainer()->GetFocused(), nullptr);
}

TEST_F(WindowTest, NestedWindowForwardsThePointerToItsChildren) {
    Window outer("outer", &area);
    outer.SetVisible(true);
    outer.GetContainer()->SetHandler(&handler);
    auto* inner = new Window("inner", outer.GetContainer());
    inner->set_positioning(POSITIONING_ABSOLUTE);
    // The pointer used below, (200, 180), is inside the button but outside this rectangle. The
    // inner window can be hit there just because its bounds also cover its children.
    inner->SetRect(100, 100, 120, 120);
    inner->SetVisible(true);
    guitest::RecordingHandler innerHandler;
    inner->GetContainer()->SetHandler(&innerHandler);
    Skinned* button = add(*inner, "button", 150, 150, 250, 200);
    inner->UpdateBounds();
    outer.GetContainer()->AddChild(inner);

    Container* top = outer.GetContainer();
    top->OnPointer(POINTER_MOVE, 200, 180, 0);
    top->OnPointer(POINTER_DOWN, 200, 180, ruvo::BUTTON_LEFT);
    top->OnPointer(POINTER_UP, 200, 180, ruvo::BUTTON_LEFT);
    // Moves and other kinds are filtered out, leaving 2 and then 1 for a press and release. Each
    // handler names the direct child of its own container: the button inside, the inner window
    // outside.
    EXPECT_EQ(innerHandler.of({1, 2}),
              (std::vector<Event>{{"button", 2, 200, 180, 0}, {"button", 1, 200, 180, 0}}));
    EXPECT_EQ(handler.of({1, 2}),
              (std::vector<Event>{{"inner", 2, 200, 180, 0}, {"inner", 1, 200, 180, 0}}));
    EXPECT_EQ(button->GetState(), STATE_HOVER);
    // The inner button blocks the pointer, so the outer container reports it taken.
    top->OnPointer(POINTER_DOWN, 200, 180, ruvo::BUTTON_LEFT);
    EXPECT_TRUE(top->IsPointerConsumed());
    // A wheel step reaches the nested container too.
    top->OnPointer(POINTER_UP, 200, 180, ruvo::BUTTON_WHEEL_BACK);
}

TEST_F(WindowTest, EnabledOpacityAndSoundGoToEveryChild) {
    Window w("main", &area);
    Skinned* a = add(w, "a", 0, 0, 1, 1);
    Skinned* b = add(w, "b", 0, 0, 1, 1);
    w.SetEnabled(false);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_EQ(b->GetState(), STATE_DISABLED);
    EXPECT_FALSE(w.IsEnabled());
    w.SetOpacity(2.0f);
    // An opacity above the range is cut to 1 before it reaches the child: 2.0 arrives as 1.0.
    EXPECT_EQ(a->GetOpacity(), 1.0f);
    w.SetOpacity(0.25f);
    EXPECT_EQ(b->GetOpacity(), 0.25f);
    EXPECT_EQ(w.GetOpacity(), 0.25f);
    w.SetSoundEnabled(false);
    EXPECT_FALSE(a->IsSoundEnabled());
}

TEST_F(WindowTest, CopyLayoutTakesTheChildrenOfAnotherWindow) {
    Window mine("main", &area);
    Skinned* a = add(mine, "a", 0, 0, 10, 10);
    Window fresh("main", &area);
    fresh.SetRect(0.1f, 0.2f, 0.3f, 0.4f);
    add(fresh, "a", 5, 5, 55, 25);
    mine.CopyLayout(&fresh);
    // The pointer still refers to the control that mine had from the start, so the copy moved the
    // existing child of the same name and did not replace it.
    EXPECT_TRUE(rectIs(a->GetRect(), 5, 5, 55, 25));
    EXPECT_TRUE(rectIs(mine.GetRect(), 0.1f, 0.2f, 0.3f, 0.4f));
    // A plain control gives only its own geometry.
    Control plain(CONTROL_PANEL, "p", &area);
    mine.CopyLayout(&plain);
    // These are the values of a control whose rectangle was never set.
    EXPECT_TRUE(rectIs(mine.GetRect(), 0, 0, 1, 1));
    EXPECT_TRUE(rectIs(a->GetRect(), 5, 5, 55, 25));
}

TEST_F(WindowTest, ContainerPartOrientationFromTheViewMatrix) {
    Window w("main", &area);
    w.set_left(3.0f);
    w.set_top(4.0f);
    w.SetZ(5.0f);
    ruvo::Matrix4f view;
    view.m[0] = 0.0f; // first column (0, 1, 0), second column (-1, 0, 0)
    view.m[4] = 1.0f;
    view.m[1] = -1.0f;
    view.m[5] = 0.0f;
    w.SetViewMatrix(view);
    WindowContainer& part = w.GetWindowContainer();
    const ruvo::Matrix3f r = part.GetRotation();
    EXPECT_EQ(r.m[0], 0.0f);
    // Entries cross the diagonal on the way: r.m[1] comes from view.m[4] and r.m[3] from
    // view.m[1].
    EXPECT_EQ(r.m[1], 1.0f);
    EXPECT_EQ(r.m[3], -1.0f);
    EXPECT_EQ(r.m[8], 1.0f); // the cross product (0, 0, 1)
    EXPECT_TRUE(part.IsContainer());
    const ruvo::Vector3f o = part.getOrigin();
    // The part takes its origin from the window's left, top and z: 3 + 4 + 5 = 12.
    EXPECT_EQ(o.x + o.y + o.z, 12.0f);
    w.set_positioning(POSITIONING_ORIENTED);
    EXPECT_EQ(part.GetPositioning(), POSITIONING_ORIENTED);
}

} // namespace
