// The control base: geometry by positioning mode, the hit rect, limits, states, effects, the
// screen resize, the pointer handlers with their listener calls and sounds, and the skinned
// control's choice of state record.
#include "core/murmur_hash.h"
#include "gui/control.h"
#include "gui/control_listener.h"
#include "gui/skin.h"

#include "gui_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ruvo::GUI;
using guitest::rectIs;

// Keeps the calls as text in one list, so a test can check the order between different callbacks
// and not just their number.
class Recorder : public ControlListener {
public:
    void OnRelease() override { calls.push_back("release"); }
    void OnKeyUp(const ruvo::KeyEvent& k) override {
        calls.push_back("up " + std::to_string(k.key));
    }
    void OnKeyDown(const ruvo::KeyEvent& k) override {
        calls.push_back("down " + std::to_string(k.key));
    }
    void OnFocusIn() override { calls.push_back("focus in"); }
    void OnFocusOut() override { calls.push_back("focus out"); }
    void OnPress(std::int32_t x, std::int32_t y) override {
        calls.push_back("press " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnClick(std::int32_t x, std::int32_t y) override {
        calls.push_back("click " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnMove(std::int32_t, std::int32_t) override { calls.push_back("move"); }
    void OnDisabledInput() override { calls.push_back("disabled"); }
    std::vector<std::string> calls;
};

class ControlTest : public ::testing::Test {
protected:
    guitest::ScreenSize screen{1024, 768};
    // The parent is 400 wide and 300 high and starts at (100, 50). The percent rects expected
    // below are worked out from these numbers.
    guitest::AreaParent parent{{100.0f, 50.0f, 500.0f, 350.0f}};
};

TEST_F(ControlTest, NewControlDefaults) {
    Control c(CONTROL_BUTTON, "ok", &parent);
    // In the default percent mode a width and height of 1 mean the whole size of the parent.
    EXPECT_EQ(c.GetWidth(), 1.0f);
    EXPECT_EQ(c.GetHeight(), 1.0f);
    EXPECT_EQ(c.GetX(), 0.0f);
    EXPECT_EQ(c.GetY(), 0.0f);
    EXPECT_TRUE(c.IsVisible());
    EXPECT_TRUE(c.IsEnabled());
    EXPECT_TRUE(c.IsFocusable());
    EXPECT_EQ(c.GetOpacity(), 1.0f);
    EXPECT_EQ(c.GetState(), STATE_IDLE);
    EXPECT_EQ(c.GetPositioning(), POSITIONING_PERCENTS);
    EXPECT_EQ(c.get_maxWidth(), 1024);
    EXPECT_EQ(c.get_maxHeight(), 1024);
    EXPECT_EQ(c.GetScreenWidth(), 1024);
    EXPECT_FALSE(c.BlocksInput());
    EXPECT_STREQ(c.GetName(), "ok");
    EXPECT_EQ(c.GetNameHash(), ruvo::murmurHash(std::string("ok")));

    // A null name is allowed and has the hash 0, both when set later and when given to the
    // constructor.
    c.SetName(nullptr);
    EXPECT_EQ(c.GetName(), nullptr);
    EXPECT_EQ(c.GetNameHash(), 0u);
    Control unnamed(CONTROL_LABEL, nullptr, &parent);
    EXPECT_EQ(unnamed.GetName(), nullptr);
}

TEST_F(ControlTest, ScreenRectByPositioningMode) {
    Control c(CONTROL_BUTTON, "b", &parent);
    c.set_left(0.25f);
    c.set_top(0.5f);
    c.SetWidth(0.5f);
    c.SetHeight(0.1f);
    // Position and size are shares of the parent. Left is 100 + 0.25 * 400 = 200 and right 200 +
    // 0.5 * 400 = 400; top is 50 + 0.5 * 300 = 200 and bottom 200 + 0.1 * 300 = 230. GetRect keeps
    // to the plain shares.
    EXPECT_TRUE(rectIs(c.GetAbsoluteRect(), 200.0f, 200.0f, 400.0f, 230.0f));
    EXPECT_TRUE(rectIs(c.GetRect(), 0.25f, 0.5f, 0.75f, 0.6f));

    c.SetRect(10.0f, 20.0f, 110.0f, 50.0f);
    struct Case {
        std::int32_t mode;
        ruvo::Rect expected;
    };
    // The same four numbers are read by each mode in turn. Two modes return them unchanged without
    // asking the parent, while oriented percents and an unknown mode give an empty rect.
    const Case cases[] = {
        {POSITIONING_ABSOLUTE, {10.0f, 20.0f, 110.0f, 50.0f}},
        {POSITIONING_ORIENTED, {10.0f, 20.0f, 110.0f, 50.0f}},
        {POSITIONING_ORIENTED_PERCENTS, {0.0f, 0.0f, 0.0f, 0.0f}},
        {-1, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& k : cases) {
        c.set_positioning(k.mode);
        const ruvo::Rect& e = k.expected;
        EXPECT_TRUE(rectIs(c.GetAbsoluteRect(), e.left, e.top, e.right, e.bottom)) << k.mode;
    }

    // An attached control is always placed in pixels.
    c.set_positioning(POSITIONING_PERCENTS);
    // Attaching changes the mode itself, so the numbers that were shares a moment ago are now
    // taken as pixels.
    c.SetAttached(true);
    EXPECT_EQ(c.GetPositioning(), POSITIONING_ABSOLUTE);
    EXPECT_TRUE(rectIs(c.GetAbsoluteRect(), 10.0f, 20.0f, 110.0f, 50.0f));
}

TEST_F(ControlTest, WithoutParentPercentRectIsEmptyAndControlHides) {
    testsupport::LogCapture log;
    Control c(CONTROL_BUTTON, "orphan", nullptr);
    // This getter has side effects: in percent mode without a parent it returns an empty rect,
    // logs the reason and hides the control. The visibility check has to come after it.
    EXPECT_TRUE(rectIs(c.GetAbsoluteRect(), 0, 0, 0, 0));
    EXPECT_FALSE(c.IsVisible());
    EXPECT_TRUE(log.contains("Control::GetControlAbsoluteRect() Element parent did not exist."));
}

TEST_F(ControlTest, ImpactRectUsesTheMovedLeftEdge) {
    Control c(CONTROL_BUTTON, "b", &parent);
    c.set_positioning(POSITIONING_ABSOLUTE);
    c.SetRect(0.0f, 0.0f, 100.0f, 20.0f);
    EXPECT_TRUE(rectIs(c.GetImpactRect(), 0, 0, 100, 20));
    // The margins are shares of the size. The left edge moves to 0.1 * 100 = 10, and the right
    // margin is then measured on the remaining width of 90: 100 - 0.1 * 90 = 91, not 90.
    c.SetImpactRect(0.1f, 0.0f, -0.1f, 0.0f);
    EXPECT_TRUE(rectIs(c.GetImpactRect(), 10.0f, 0.0f, 91.0f, 20.0f));
    // The same holds downwards: the top moves to 0.5 * 20 = 10, which leaves a height of 10, and
    // the bottom becomes 20 + 1.0 * 10 = 30.
    c.SetImpactRect(0.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_TRUE(rectIs(c.GetImpactRect(), 0.0f, 10.0f, 100.0f, 30.0f));
}

TEST_F(ControlTest, SizeLimits) {
    testsupport::LogCapture log;
    Control c(CONTROL_PANEL, "p", &parent);
    c.SetWidth(300.0f);
    c.SetHeight(200.0f);

    c.set_minWidth(0.0f); // refused
    EXPECT_EQ(c.get_minWidth(), 0);
    EXPECT_EQ(log.count("GUI::Control::set_minWidth() Minimal width must be greater than null "
                        "and less than maximal width value\n"),
              1);
    c.set_minWidth(2000.0f); // above the maximum
    EXPECT_EQ(log.count("GUI::Control::set_minWidth()"), 2);

    // The width takes the limit with its fraction, 120.7, while the stored limit is cut to 120.
    // The width can thus lie slightly above the maximum that is reported.
    c.set_maxWidth(120.7f); // shrinks the width, stores whole pixels
    EXPECT_EQ(c.GetWidth(), 120.7f);
    EXPECT_EQ(c.get_maxWidth(), 120);
    c.set_minWidth(150.9f); // above the maximum
    EXPECT_EQ(c.get_minWidth(), 0);
    // Accepted, since 50.5 lies below the maximum of 120. It is stored as 50, and the width is
    // left alone because it is already larger.
    c.set_minWidth(50.5f);
    EXPECT_EQ(c.get_minWidth(), 50);
    EXPECT_EQ(c.GetWidth(), 120.7f);
    c.set_maxWidth(40.0f); // below the minimum: refused
    EXPECT_EQ(c.get_maxWidth(), 120);
    EXPECT_TRUE(log.contains("GUI::Control::set_maxWidth() Maximal width must be greater than "
                             "minimal width value\n"));

    // The height of 200 lies below the new minimum and is raised to it. The maximum of 100 tried
    // next falls under that minimum, so it is refused and 1024 stays.
    c.set_minHeight(250.0f); // grows the height
    EXPECT_EQ(c.GetHeight(), 250.0f);
    EXPECT_EQ(c.get_minHeight(), 250);
    c.set_maxHeight(100.0f);
    EXPECT_EQ(c.get_maxHeight(), 1024);
    EXPECT_TRUE(log.contains("GUI::Control::set_maxHeight()"));
    c.set_minHeight(-3.0f);
    EXPECT_TRUE(log.contains("GUI::Control::set_minHeight()"));
    // The size setters themselves do not check the limits.
    c.SetWidth(5000.0f);
    EXPECT_EQ(c.GetWidth(), 5000.0f);
}

TEST_F(ControlTest, StatesOpacityAndId) {
    testsupport::LogCapture log;
    Control c(CONTROL_BUTTON, "b", &parent);
    c.OnPointerEnter(0, 1, 1);
    EXPECT_EQ(c.GetState(), STATE_HOVER);
    // Disabling also drops the hover, and while disabled the state cannot be changed by SetState.
    // Enabling therefore ends in idle, not in the hover from before.
    c.SetEnabled(false);
    EXPECT_EQ(c.GetState(), STATE_DISABLED);
    EXPECT_FALSE(c.IsHovered());
    c.SetState(STATE_PRESSED);
    EXPECT_EQ(c.GetState(), STATE_DISABLED);
    c.SetEnabled(true);
    EXPECT_EQ(c.GetState(), STATE_IDLE);

    c.SetOpacity(1.5f);
    EXPECT_EQ(c.GetOpacity(), 1.0f);
    c.SetOpacity(-0.2f);
    EXPECT_EQ(c.GetOpacity(), 0.0f);

    // The id can be set once. A second call returns false, logs and keeps the first value.
    EXPECT_TRUE(c.set_id(7));
    EXPECT_FALSE(c.set_id(8));
    EXPECT_EQ(c.get_id(), 7);
    EXPECT_TRUE(log.contains("GUI::Control::set_id() Id already set and cannot be changed\n"));

    const std::uint8_t blob[3] = {1, 2, 3};
    c.SetUserData(blob, 3);
    ASSERT_NE(c.GetUserData(), nullptr);
    EXPECT_EQ(static_cast<const std::uint8_t*>(c.GetUserData())[2], 3);
    c.FreeUserData();
    EXPECT_EQ(c.GetUserData(), nullptr);
}

TEST_F(ControlTest, FadeOutEndsHiddenAtFullOpacityAndFadeInEndsShown) {
    Control c(CONTROL_IMAGE, "i", &parent);
    c.SetEffect(EFFECT_FADE_OUT);
    guitest::frameDelta(125);
    c.Update();
    EXPECT_FLOAT_EQ(c.GetOpacity(), 0.5f);
    EXPECT_TRUE(c.IsVisible());
    // The frame time is still 125 ms, so this second step completes the 250 ms of the fade. The
    // control is hidden and its opacity put back to 1, so that it is not transparent when it is
    // next shown.
    c.Update();
    EXPECT_FALSE(c.IsVisible());
    EXPECT_EQ(c.GetOpacity(), 1.0f);
    EXPECT_EQ(c.GetEffect(), EFFECT_NONE);

    c.SetEffect(EFFECT_FADE_IN);
    EXPECT_TRUE(c.IsVisible());
    EXPECT_EQ(c.GetOpacity(), 0.0f);
    guitest::frameDelta(100);
    c.Update();
    EXPECT_FLOAT_EQ(c.GetOpacity(), 0.4f);
    // 200 ms more would bring the opacity to 0.4 + 0.8 = 1.2. It stops at 1 and the effect ends.
    guitest::frameDelta(200);
    c.Update();
    EXPECT_EQ(c.GetOpacity(), 1.0f);
    EXPECT_EQ(c.GetEffect(), EFFECT_NONE);
    guitest::frameDelta(0);
}

TEST_F(ControlTest, BlinkAndPulseOpacity) {
    Control c(CONTROL_IMAGE, "i", &parent);
    c.SetEffect(EFFECT_BLINK);
    EXPECT_EQ(c.GetOpacity(), 0.5f);
    // The blink's clock counts seconds: half a second in, the opacity is full. Adding 0.75 takes
    // it past its end of 1, and it starts again from 0 without carrying the rest over. The effect
    // goes on until another is set.
    guitest::frameDelta(500);
    c.Update();
    EXPECT_NEAR(c.GetOpacity(), 1.0f, 1e-6f);
    guitest::frameDelta(750); // 1.25 wraps to 0
    c.Update();
    EXPECT_NEAR(c.GetOpacity(), 0.0f, 1e-6f);
    EXPECT_EQ(c.GetEffect(), EFFECT_BLINK);

    // The pulse by its clock (2 s per period): rise, then two dips to 0.875.
    struct Step {
        std::int32_t ms; // added
        float opacity;
    };
    // The steps add up to 2000 ms, one period. Each share of it, such as 500 / 2000 = 0.25 or 125
    // / 2000 = 0.0625, is exact in a float, so the clock stands at exactly 1 after the last step
    // and the pulse is still running.
    const Step steps[] = {{500, 0.5f}, {500, 1.0f},   {250, 0.875f}, {125, 0.9375f},
                          {125, 1.0f}, {250, 0.875f}, {250, 1.0f}};
    c.SetEffect(EFFECT_PULSE);
    EXPECT_EQ(c.GetOpacity(), 0.0f);
    float t = 0.0f;
    for (const Step& s : steps) {
        guitest::frameDelta(s.ms);
        c.Update();
        // Kept only to name the step in a failure message; the control runs its own clock.
        t += s.ms / 2000.0f;
        EXPECT_NEAR(c.GetOpacity(), s.opacity, 1e-5f) << "t = " << t;
    }
    EXPECT_EQ(c.GetEffect(), EFFECT_PULSE);
    guitest::frameDelta(10); // past the end
    c.Update();
    EXPECT_EQ(c.GetEffect(), EFFECT_NONE);
    EXPECT_EQ(c.GetOpacity(), 1.0f);
    guitest::frameDelta(0);
}

TEST_F(ControlTest, AttachedControlFollowsItsTarget) {
    Control target(CONTROL_BUTTON, "t", &parent);
    target.set_positioning(POSITIONING_ABSOLUTE);
    target.SetRect(40.0f, 30.0f, 140.0f, 60.0f);
    Control follower(CONTROL_PANEL, "f", &parent);
    follower.SetAttached(true);
    follower.SetAttachTarget(&target);
    follower.SetAttachMargins(5.0f, 4.0f, 3.0f, 2.0f);
    guitest::frameDelta(0);
    // The follower gets its rect from Update, even in a frame of no length. Margins widen the
    // target's rect outwards: 40 - 5 = 35, 30 - 4 = 26, 140 + 3 = 143 and 60 + 2 = 62.
    follower.Update();
    EXPECT_TRUE(rectIs(follower.GetAbsoluteRect(), 35.0f, 26.0f, 143.0f, 62.0f));
}

TEST_F(ControlTest, ScreenResizeKeepsPixelSize) {
    Control c(CONTROL_PANEL, "p", &parent);
    c.SetWidth(0.5f);
    c.SetHeight(0.25f);
    c.set_left(0.1f);
    // Twice the screen each way halves the shares: 0.5 * 1024 / 2048 = 0.25 and 0.25 * 768 / 1536
    // = 0.125. The position is not scaled.
    c.OnScreenResize(2048, 1536);
    EXPECT_FLOAT_EQ(c.GetWidth(), 0.25f);
    EXPECT_FLOAT_EQ(c.GetHeight(), 0.125f);
    EXPECT_FLOAT_EQ(c.GetX(), 0.1f);
    EXPECT_EQ(c.GetScreenWidth(), 2048);
    // A zero size keeps the control's size rather than making it infinite.
    c.OnScreenResize(0, 0);
    EXPECT_FLOAT_EQ(c.GetWidth(), 0.25f);
    // The zero size has been taken as the current one, so there is no old size to scale from. The
    // width stays 0.25 and does not return to 0.5.
    c.OnScreenResize(1024, 768);
    EXPECT_FLOAT_EQ(c.GetWidth(), 0.25f);
}

TEST_F(ControlTest, PointerHandlersNotifyTheListenerAndPlayTheRightSound) {
    guitest::CountingSound click; // outlives the scope that lists it
    guitest::CountingSound nothing;
    guitest::ContentScope scope;
    scope.addSound("store/sounds/test_click_a", &click);
    scope.addSound("store/sounds/test_nothing_a", &nothing);
    Recorder recorder;
    Control c(CONTROL_BUTTON, "b", &parent);
    c.SetListener(&recorder);
    c.SetClickSound("store/sounds/test_click_a");
    c.SetDisabledClickSound("store/sounds/test_nothing_a");
    // Makes sure the name led to the test's own sound; otherwise the counts below would say
    // nothing.
    ASSERT_EQ(c.GetClickSound(), &click);

    // The handlers are called directly, without a container. The enter comes first because the
    // release takes the control back to hover and reports a click, which needs the pointer to be
    // over it.
    c.OnPointerEnter(0, 5, 6);
    c.OnPointerDown(0, 5, 6);
    EXPECT_EQ(c.GetState(), STATE_PRESSED);
    c.OnPointerUp(0, 5, 6);
    EXPECT_EQ(c.GetState(), STATE_HOVER);
    c.OnPointerMove(0, 7, 8);
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"press 5,6", "click 5,6", "release", "move"}));
    EXPECT_EQ(click.plays, 1);
    click.playing = true; // a playing sound is not started again
    c.OnPointerDown(0, 5, 6);
    EXPECT_EQ(click.plays, 1);
    click.playing = false;

    recorder.calls.clear();
    c.SetEnabled(false);
    c.OnPointerDown(0, 5, 6);
    c.OnPointerUp(0, 5, 6);
    // A move over a disabled control tells the listener nothing, so the two calls recorded are
    // those of the press and the release. Only the press plays the sound.
    c.OnPointerMove(0, 5, 6);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"disabled", "disabled"}));
    EXPECT_EQ(nothing.plays, 1);
    EXPECT_EQ(click.plays, 1);

    c.SetSoundEnabled(false);
    c.OnPointerDown(0, 5, 6);
    EXPECT_EQ(nothing.plays, 1);
}

TEST_F(ControlTest, FocusAndKeysReachTheListener) {
    Recorder recorder;
    Control c(CONTROL_EDIT, "e", &parent);
    c.SetListener(&recorder);
    c.OnFocusIn(0);
    EXPECT_TRUE(c.IsFocused());
    EXPECT_EQ(c.GetState(), STATE_FOCUSED);
    c.OnKeyDown(ruvo::KeyEvent{0, 65, 0, u'a'});
    c.OnKeyUp(ruvo::KeyEvent{1, 65, 0, u'a'});
    c.OnFocusOut(0);
    EXPECT_EQ(c.GetState(), STATE_IDLE);
    // Once the control cannot be focused, the focus-in is ignored entirely: neither the flag nor
    // the listener sees it, so the list below holds a single "focus in".
    c.SetFocusable(false);
    c.OnFocusIn(0);
    EXPECT_FALSE(c.IsFocused());
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"focus in", "down 65", "up 65", "focus out"}));
}

// ---- SkinnedControl ---------------------------------------------------------------------------

SkinElement elementWith(std::initializer_list<int> described) {
    // Marks the given state records as described and leaves the others out. The numbers are state
    // values, 0 for idle and 1 for hover, and must lie within the element's array, as they are not
    // checked.
    SkinElement element;
    for (int i : described)
        element.states[i].described = true;
    return element;
}

// A skinned control whose look lies in inner parts, as check boxes and bars have it.
class PartsOnly : public SkinnedControl {
public:
    using SkinnedControl::SkinnedControl;

protected:
    // Tells the base class that having no state record is normal for this control, so it does not
    // hide for want of one.
    bool HasOwnElement() const override { return false; }
};

TEST_F(ControlTest, SkinnedControlPicksDescribedRecordsAndHidesWithoutOne) {
    testsupport::LogCapture log;
    SkinnedControl c(CONTROL_BUTTON, "skinned", &parent, false);
    EXPECT_TRUE(c.BlocksInput());
    // Without an element there is nothing to draw, so showing the control hides it and logs the
    // name. Further down the same call succeeds, once a described record has been picked.
    c.Show();
    EXPECT_FALSE(c.IsVisible());
    EXPECT_TRUE(log.contains("SkinnedControl::Show() Skin for control 'skinned' does not "
                             "described. Switch to hidden\n"));

    c.SetElementsSkin(nullptr);
    EXPECT_TRUE(log.contains("SetElementsSkin state is NULL\n"));

    SkinElement element = elementWith({1, 2});
    // Taking an element selects the record of the current state at once. Idle is not among the
    // described ones, so there is no record until the hover state is set.
    c.SetElementsSkin(&element);
    EXPECT_EQ(c.GetCurrentState(), nullptr); // idle is not described
    c.SetState(STATE_HOVER);
    EXPECT_EQ(c.GetCurrentState(), &element.states[1]);
    c.SetState(STATE_IDLE); // undescribed: the previous record stays
    EXPECT_EQ(c.GetCurrentState(), &element.states[1]);
    c.SetState(9); // outside 0..5
    EXPECT_EQ(c.GetCurrentState(), &element.states[1]);
    c.Show();
    EXPECT_TRUE(c.IsVisible());

    // A fresh control, because the one above keeps its earlier record as a fallback. With no
    // record at all, a mere change of state is enough to hide it.
    SkinnedControl bare(CONTROL_BUTTON, "bare", &parent, false);
    bare.SetState(STATE_HOVER);
    EXPECT_FALSE(bare.IsVisible());
}

TEST_F(ControlTest, ControlsWithoutOwnElementStayVisible) {
    PartsOnly c(CONTROL_CHECK_BOX, "box", &parent, false);
    c.SetState(STATE_IDLE);
    c.OnPointerEnter(0, 1, 1);
    c.OnPointerLeave(0);
    EXPECT_TRUE(c.IsVisible());
    c.Hide();
    c.Show();
    EXPECT_TRUE(c.IsVisible());
}

TEST_F(ControlTest, PrivateElementIsACopyWithoutFonts) {
    SkinElement element = elementWith({0, 3});
    element.states[3].borders[2] = 7;
    SkinnedControl c(CONTROL_PANEL, "p", &parent, false);
    c.SetElementsSkin(&element);
    // The current record must move along to the copy. If it still pointed into the shared element,
    // changes to the private one would not show.
    c.MakeElementPrivate();
    ASSERT_NE(c.GetElement(), &element);
    EXPECT_EQ(c.GetCurrentState(), &c.GetElement()->states[0]);
    EXPECT_EQ(c.GetElement()->states[3].borders[2], 7);
    // The fonts are still those of the original element. The copy must not count as their owner,
    // or freeing it would take them from the skin.
    EXPECT_FALSE(c.GetElement()->states[3].ownsFont);
    // Replacing the private element frees it and takes the new one.
    SkinElement other = elementWith({0});
    c.SetElementsSkin(&other);
    EXPECT_EQ(c.GetCurrentState(), &other.states[0]);
}

TEST_F(ControlTest, InnerPartIsDeletedWithItsWidget) {
    auto* part = new SkinnedControl(CONTROL_CHECK_BOX, "", &parent, true);
    part->DeleteIfOwnedByWidget(); // leak checker: deleted here
    // This one lives on the stack and is marked as not owned, so the call must leave it alone.
    // Reading its state afterwards is valid only for that reason.
    SkinnedControl kept(CONTROL_CHECK_BOX, "", &parent, false);
    kept.DeleteIfOwnedByWidget();
    EXPECT_TRUE(kept.IsVisible());
}

} // namespace
