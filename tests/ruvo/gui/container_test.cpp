// The container's pointer and key roads: which child takes an event, hover, press, click and
// focus, the numbered events and their senders, the consumed-pointer answer, drawing order and
// the bookkeeping of removed and detached children.
#include "gui/container.h"
#include "gui/control_listener.h"
#include "gui/skin.h"
#include "gui/window.h"

#include "gui_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ruvo::GUI;
using guitest::Event;

// Counts its wheel steps and records its draws.
class Skinned : public guitest::FullySkinned {
public:
    using FullySkinned::FullySkinned;
    void OnWheelForward(std::int32_t, std::int32_t) override { ++wheelForward; }
    void OnWheelBack(std::int32_t, std::int32_t) override { ++wheelBack; }
    // Replaces the real drawing by a note of the name, so the order in which a container draws its
    // children can be compared as a list. An unnamed child is noted as an empty string.
    void Draw() override { draws.push_back(GetName() ? GetName() : ""); }
    int wheelForward = 0;
    int wheelBack = 0;
    // Shared by all instances, because the order runs across several children. It also lives on
    // from one test to the next, so it must be cleared before each draw that is to be checked.
    static std::vector<std::string> draws;
};
std::vector<std::string> Skinned::draws;

// Counts the calls a control makes to its listener. They are separate from the numbered events
// that the container sends to its handler, and several tests below expect one without the other.
class Clicks : public ControlListener {
public:
    void OnClick(std::int32_t, std::int32_t) override { ++clicks; }
    void OnRelease() override { ++releases; }
    void OnDisabledInput() override { ++disabled; }
    void OnFocusIn() override { ++focusIn; }
    void OnFocusOut() override { ++focusOut; }
    void OnKeyDown(const ruvo::KeyEvent& k) override {
        keys.push_back(k.key);
        released.push_back(k.released);
    }
    int clicks = 0;
    std::vector<int> released;
    int releases = 0;
    int disabled = 0;
    int focusIn = 0;
    int focusOut = 0;
    std::vector<int> keys;
};

// Counting click and disabled-click sounds of the test's own, given to a control.
struct Sounds {
    // The paths are registered in the scope before the control is given them, since the control
    // finds its sounds by name. The tag keeps the paths of one test apart from those of another.
    Sounds(Control& control, const std::string& tag) {
        scope.addSound("store/sounds/test_click_" + tag, &click);
        scope.addSound("store/sounds/test_nothing_" + tag, &nothing);
        control.SetClickSound("store/sounds/test_click_" + tag);
        control.SetDisabledClickSound("store/sounds/test_nothing_" + tag);
    }
    guitest::CountingSound click; // outlive the scope that lists them
    guitest::CountingSound nothing;
    // Members are destroyed in reverse order, so the scope declared last goes first and never
    // lists a sound that is already gone. Keep it below the two sounds.
    guitest::ContentScope scope;
};

class ContainerTest : public ::testing::Test {
protected:
    Skinned* add(const char* name, float left, float top, float right, float bottom) {
        // AddChild hands the child over to the container, so tests do not delete it. The returned
        // pointer stays usable until the container deletes the child.
        auto* c = new Skinned(name, &container);
        c->SetRect(left, top, right, bottom);
        container.AddChild(c);
        return c;
    }
    void down(int x, int y, int button = ruvo::BUTTON_LEFT) {
        container.OnPointer(POINTER_DOWN, x, y, button);
    }
    void up(int x, int y, int button = ruvo::BUTTON_LEFT) {
        container.OnPointer(POINTER_UP, x, y, button);
    }
    void move(int x, int y) { container.OnPointer(POINTER_MOVE, x, y, 0); }

    void SetUp() override { container.SetHandler(&handler); }

    guitest::ScreenSize screen;
    guitest::AreaParent area;
    guitest::RecordingHandler handler;
    // Declared last so that it is destroyed first, while the handler and the parent area it points
    // to are still alive.
    Container container{&area};
};

TEST_F(ContainerTest, TopMostChildUnderThePointerTakesThePress) {
    Skinned* a = add("a", 0, 0, 100, 100);
    Skinned* b = add("b", 50, 50, 150, 150);
    // The point (75, 75) lies in both squares. b was added later and so lies on top: it takes the
    // press alone, and a does not even change its state.
    down(75, 75);
    EXPECT_EQ(container.GetPressed(), b);
    EXPECT_EQ(a->GetState(), STATE_IDLE);
    EXPECT_EQ(b->GetState(), STATE_PRESSED);
    // A recorded event reads as sender, event number and three values. For the pointer events
    // these are x, y and 0, and number 2 is the press.
    EXPECT_EQ(handler.of({GUI_EVENT_PRESS}), (std::vector<Event>{{"b", 2, 75, 75, 0}}));
    EXPECT_TRUE(container.IsPointerConsumed());

    // A hidden child is skipped: the one below takes the event.
    b->SetVisible(false);
    up(75, 75);
    down(20, 70);
    EXPECT_EQ(container.GetPressed(), a);
}

TEST_F(ContainerTest, TheEdgesOfAChildAreInsideIt) {
    Skinned* a = add("a", 10, 20, 110, 70);
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {
        {10, 20, true},   {110, 70, true}, {110, 20, true}, {10, 70, true},  {110, 45, true},
        {111, 45, false}, {9, 45, false},  {60, 71, false}, {60, 19, false},
    };
    for (const Case& c : cases) {
        down(c.x, c.y);
        EXPECT_EQ(container.GetPressed(), c.inside ? a : nullptr) << c.x << ", " << c.y;
        // Releases outside every child, which clears the pressed child. Without it a case that
        // should hit nothing would still find the child pressed by the case before.
        up(500, 500);
    }
}

TEST_F(ContainerTest, ClickIsPressAndReleaseOnTheSameChild) {
    Skinned* a = add("a", 0, 0, 100, 100);
    move(10, 10);
    down(10, 10);
    up(12, 14);
    // The release is at another point than the press, and the click carries the release's point
    // (12, 14). The press event comes first, although its number 2 is the higher one.
    EXPECT_EQ(handler.of({1, 2}), (std::vector<Event>{{"a", 2, 10, 10, 0}, {"a", 1, 12, 14, 0}}));
    EXPECT_EQ(container.GetPressed(), nullptr);
    EXPECT_EQ(container.GetFocused(), a);
    // Focus taken by the press outlasts the click, and the state goes back to hover, not to idle,
    // because the pointer is still over the child.
    EXPECT_EQ(a->GetState(), STATE_HOVER);
}

TEST_F(ContainerTest, PressOnOneReleaseOnAnotherRaisesNoClick) {
    Skinned* a = add("a", 0, 0, 100, 100);
    Skinned* b = add("b", 200, 0, 300, 100);
    Clicks onB;
    b->SetListener(&onB);
    down(10, 10);
    move(250, 10);
    up(250, 10);
    EXPECT_TRUE(handler.of({GUI_EVENT_CLICK}).empty());
    // Listener and handler disagree here. The listener of b hears a click because b was hovered at
    // the release, while the handler's click event also needs the press to have been on b. The
    // press on a stays open until a release outside.
    EXPECT_EQ(onB.clicks, 1); // hovered when released
    EXPECT_EQ(container.GetPressed(), a);

    // Released outside every child: the pressed child is released and focus cleared.
    up(500, 500);
    EXPECT_EQ(container.GetPressed(), nullptr);
    EXPECT_EQ(container.GetFocused(), nullptr);
    EXPECT_FALSE(a->IsPressed());
    EXPECT_TRUE(handler.of({GUI_EVENT_CLICK}).empty());
}

TEST_F(ContainerTest, UnnamedControlsChangeStateButRaiseNoEvents) {
    // The name decides only about the handler's events. A child without one still changes state,
    // calls its listener and consumes the pointer.
    Skinned* quiet = add(nullptr, 0, 0, 100, 100);
    Clicks listener;
    quiet->SetListener(&listener);
    move(10, 10);
    down(10, 10);
    up(10, 10);
    EXPECT_TRUE(handler.events.empty());
    EXPECT_EQ(listener.clicks, 1);
    EXPECT_EQ(quiet->GetState(), STATE_HOVER);
    // It still blocks the pointer.
    down(10, 10);
    EXPECT_TRUE(container.IsPointerConsumed());
}

TEST_F(ContainerTest, KeysGoToTheFocusedChildAndAlwaysReachTheHandler) {
    // With nothing focused the handler still gets both keys, and the sender is recorded as
    // "(null)". The first argument chooses the event: false gives 12 for a press, true gives 11
    // for a release. Key, second value and character follow in that order.
    container.OnKey(false, ruvo::KeyEvent{0, 27, 512, 0});
    container.OnKey(true, ruvo::KeyEvent{1, 27, 0, 0});
    EXPECT_EQ(handler.events,
              (std::vector<Event>{{"(null)", 12, 27, 512, 0}, {"(null)", 11, 27, 0, 0}}));

    Skinned* a = add("a", 0, 0, 100, 100);
    Clicks listener;
    a->SetListener(&listener);
    container.SetFocus(a);
    handler.events.clear();
    // The event itself says 1, a release, but comes in by the press road. The container sets the
    // flag from its own argument, so the listener reads 0.
    container.OnKey(false, ruvo::KeyEvent{1, 65, 0, u'a'}); // the flag comes from the road
    EXPECT_EQ(listener.keys, (std::vector<int>{65}));
    EXPECT_EQ(listener.released, (std::vector<int>{0}));
    EXPECT_EQ(handler.events, (std::vector<Event>{{"a", 12, 65, 0, u'a'}}));

    // A focused, pressed or hovered child that became hidden is let go at the next event.
    move(10, 10);
    down(10, 10);
    ASSERT_EQ(container.GetPressed(), a);
    // Hiding the child does not itself tell the container. The stale pressed, focused and hovered
    // pointers are dropped when the next event comes in, here a move to the same point.
    a->SetVisible(false);
    move(10, 10);
    EXPECT_EQ(container.GetPressed(), nullptr);
    EXPECT_EQ(container.GetFocused(), nullptr);
    EXPECT_EQ(container.GetHovered(), nullptr);
}

TEST_F(ContainerTest, HoverEnterMoveAndLeave) {
    add("a", 0, 0, 100, 100);
    // The first move over a child is reported as an enter, number 3, and not also as a move;
    // number 5 starts with the second one.
    move(10, 10);
    move(20, 30);
    move(500, 400); // leaves the hovered rect: event 4 at (0, 0)
    EXPECT_EQ(handler.events,
              (std::vector<Event>{{"a", 3, 10, 10, 0}, {"a", 5, 20, 30, 0}, {"a", 4, 0, 0, 0}}));
    EXPECT_EQ(container.GetHovered(), nullptr);
}

TEST_F(ContainerTest, DisabledChildPlaysItsDisabledSoundAndRaisesDisabledEvents) {
    Skinned* a = add("a", 0, 0, 100, 100);
    Sounds sounds(*a, "b");
    a->SetEnabled(false);
    move(10, 10);
    move(11, 10);
    down(10, 10);
    up(10, 10);
    move(300, 300);
    // Each disabled event has the number of its normal counterpart plus five: enter 3 becomes 8,
    // move 5 becomes 10, press 2 becomes 7, click 1 becomes 6 and leave 4 becomes 9.
    EXPECT_EQ(handler.events, (std::vector<Event>{{"a", 8, 10, 10, 0},
                                                  {"a", 10, 11, 10, 0},
                                                  {"a", 7, 10, 10, 0},
                                                  {"a", 6, 10, 10, 0},
                                                  {"a", 9, 0, 0, 0}}));
    // The sound belongs to the press. The release raises its event but does not play the sound a
    // second time.
    EXPECT_EQ(sounds.nothing.plays, 1);
    EXPECT_EQ(sounds.click.plays, 0);
    EXPECT_EQ(container.GetPressed(), nullptr);
}

TEST_F(ContainerTest, APressOnADisabledChildNeedsNoMoveBeforeIt) {
    Skinned* a = add("a", 0, 0, 100, 100);
    Sounds sounds(*a, "c");
    Clicks listener;
    a->SetListener(&listener);
    a->SetEnabled(false);
    // The child is found from the press's own coordinates, without a hover set up by an earlier
    // move. Listener, event and sound all follow, yet a disabled child never becomes the pressed
    // one.
    down(10, 10); // nothing hovered yet
    EXPECT_EQ(handler.events, (std::vector<Event>{{"a", 7, 10, 10, 0}}));
    EXPECT_EQ(listener.disabled, 1);
    EXPECT_EQ(sounds.nothing.plays, 1);
    EXPECT_EQ(sounds.click.plays, 0);
    EXPECT_EQ(container.GetPressed(), nullptr);
    up(10, 10);
    EXPECT_EQ(handler.of({6}), (std::vector<Event>{{"a", 6, 10, 10, 0}}));
    // The listener is told of disabled input twice, once for the press and once for the release.
    EXPECT_EQ(listener.disabled, 2);
}

TEST_F(ContainerTest, LeavingWhilePressedIdlesComingBackShowsPressedAndOnlyAReturnClicks) {
    Skinned* a = add("a", 0, 0, 100, 100);
    Clicks listener;
    a->SetListener(&listener);
    move(10, 10);
    down(10, 10);
    // The press is kept while the pointer is away and only the look changes: idle outside, pressed
    // again on the way back. Whether a click follows is decided by where the pointer is at the
    // release.
    move(200, 200); // out, still pressed
    EXPECT_EQ(a->GetState(), STATE_IDLE);
    move(20, 20); // back
    EXPECT_EQ(a->GetState(), STATE_PRESSED);
    move(200, 200);
    up(200, 200); // released after it left: a release, no click
    EXPECT_EQ(listener.clicks, 0);
    EXPECT_EQ(listener.releases, 1);
    EXPECT_EQ(a->GetState(), STATE_IDLE);

    down(10, 10);
    move(200, 200);
    move(20, 20);
    up(20, 20); // released over it after coming back: a click
    EXPECT_EQ(listener.clicks, 1);
    EXPECT_EQ(handler.of({GUI_EVENT_CLICK}).size(), 1u);
    EXPECT_EQ(a->GetState(), STATE_HOVER);
}

TEST_F(ContainerTest, FocusingTheFocusedChildFiresNothing) {
    Skinned* a = add("a", 0, 0, 100, 100);
    Clicks listener;
    a->SetListener(&listener);
    container.SetFocus(a);
    // Focusing the child that already has the focus does nothing, whether it is asked for directly
    // or comes from a press. The listener therefore hears one focus-in for all four attempts, and
    // the focus-out only when the focus is cleared.
    container.SetFocus(a);
    down(10, 10); // a press and a click focus it again
    up(10, 10);
    EXPECT_EQ(listener.focusIn, 1);
    EXPECT_EQ(listener.focusOut, 0);
    container.SetFocus(nullptr);
    EXPECT_EQ(listener.focusOut, 1);
}

TEST_F(ContainerTest, DrawingUpdatesEveryVisibleChildBeforeItDraws) {
    Skinned* shown = add("shown", 0, 0, 10, 10);
    Skinned* hidden = add("hidden", 0, 0, 10, 10);
    shown->SetEffect(EFFECT_FADE_IN);
    hidden->SetEffect(EFFECT_FADE_IN);
    // Hidden after the effect is set, because starting a fade-in shows the control again. The
    // other order would leave both children visible.
    hidden->SetVisible(false);
    // A fade takes 250 ms, so one frame of 125 ms gives an opacity of 0.5. Draw is replaced in
    // this class, so the step must come from the container. The frame time is shared by the tests
    // and is set back to 0 afterwards.
    guitest::frameDelta(125);
    container.Draw();
    guitest::frameDelta(0);
    EXPECT_FLOAT_EQ(shown->GetOpacity(), 0.5f);
    EXPECT_EQ(hidden->GetOpacity(), 0.0f); // effects run only while shown
}

TEST_F(ContainerTest, WheelStepsReachTheEnabledChildUnderThePointer) {
    Skinned* a = add("a", 0, 0, 100, 100);
    // Wheel steps arrive as pointer releases with a button of their own. They go to the child
    // under the point without a move before them, and they must not pass for a click: the handler
    // records no event at all.
    up(10, 10, ruvo::BUTTON_WHEEL_FORWARD);
    up(10, 10, ruvo::BUTTON_WHEEL_BACK);
    up(10, 10, ruvo::BUTTON_WHEEL_BACK);
    EXPECT_EQ(a->wheelForward, 1);
    EXPECT_EQ(a->wheelBack, 2);
    a->SetEnabled(false);
    up(10, 10, ruvo::BUTTON_WHEEL_BACK);
    EXPECT_EQ(a->wheelBack, 2);
    EXPECT_TRUE(handler.events.empty());
}

TEST_F(ContainerTest, UnblockingChildDoesNotTakeThePointer) {
    auto* plain = new Control(CONTROL_IMAGE, "image", &container);
    plain->set_positioning(POSITIONING_ABSOLUTE);
    plain->SetRect(0, 0, 100, 100);
    container.AddChild(plain);
    // Taking a press and consuming the pointer are two answers. A plain control becomes the
    // pressed child and raises its event, but as it does not block input the pointer is reported
    // as not consumed.
    down(10, 10);
    EXPECT_EQ(container.GetPressed(), plain);
    EXPECT_FALSE(container.IsPointerConsumed());
    EXPECT_EQ(handler.of({GUI_EVENT_PRESS}).size(), 1u);
}

// A window subclass that blocks input (as a game bubble might): a child holding a container
// leaves the answer to its own container, so only a blocking control inside it takes the pointer.
class BlockingWindow : public Window {
public:
    BlockingWindow(const char* name, ParentControl* parent) : Window(name, parent) {
        blocksInput = true;
    }
};

TEST_F(ContainerTest, ChildWithAContainerLeavesThePointerToWhatItHolds) {
    auto* window = new BlockingWindow("bubble", &container);
    window->set_positioning(POSITIONING_ABSOLUTE);
    window->SetRect(0, 0, 200, 200);
    window->SetVisible(true);
    window->SetParent(&container);
    container.AddChild(window);
    move(10, 10);
    ASSERT_EQ(container.GetHovered(), window);
    EXPECT_FALSE(container.IsPointerConsumed());
    down(10, 10);
    ASSERT_EQ(container.GetPressed(), window);
    EXPECT_FALSE(container.IsPointerConsumed());
    up(10, 10);

    // Until now the window was hovered and pressed without consuming the pointer, although its own
    // flag is set. Once a blocking child lies under the point in the window's container, the same
    // outer container answers true.
    auto* inner = new Skinned("inner", window->GetContainer());
    inner->set_positioning(POSITIONING_ABSOLUTE);
    inner->SetRect(100, 100, 150, 150);
    window->GetContainer()->AddChild(inner);
    window->GetContainer()->SetHandler(&handler);
    window->UpdateBounds();
    move(120, 120);
    move(121, 121);
    EXPECT_TRUE(container.IsPointerConsumed());
}

TEST_F(ContainerTest, BroughtToFrontDrawsLastFromTheNextDrawOn) {
    Skinned* a = add("a", 0, 0, 10, 10);
    add("b", 0, 0, 10, 10);
    add("c", 0, 0, 10, 10);
    Skinned::draws.clear();
    container.Draw();
    EXPECT_EQ(Skinned::draws, (std::vector<std::string>{"a", "b", "c"}));
    a->SetVisible(true);
    container.BringChildToFront(a);
    Skinned::draws.clear();
    // Two draws in a row show that the new order is lasting and that the child has moved: a
    // appears once in each draw, last both times.
    container.Draw();
    container.Draw();
    EXPECT_EQ(Skinned::draws, (std::vector<std::string>{"b", "c", "a", "b", "c", "a"}));
    // Sent to the back, a is drawn first again, and a hidden child not at all.
    container.SendChildToBack(a);
    container.FindChild("c")->SetVisible(false);
    Skinned::draws.clear();
    container.Draw();
    EXPECT_EQ(Skinned::draws, (std::vector<std::string>{"a", "b"}));
    // Now a is first: it takes hits last.
    down(5, 5);
    // All three children share one rect, and hits are tried in the reverse of the drawing order. c
    // is on top but hidden, so b takes the press ahead of a.
    EXPECT_STREQ(container.GetPressed()->GetName(), "b");

    container.EnableRenderHook(true);
    container.Draw();
    // Four draws came before this one without leaving a call. The handler's render call comes only
    // after the hook is switched on.
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"render"}));
}

TEST_F(ContainerTest, FindRemoveDetachAndDelete) {
    Skinned* a = add("a", 0, 0, 100, 100);
    Skinned* b = add("b", 0, 0, 100, 100);
    EXPECT_EQ(container.FindChild("a"), a);
    EXPECT_EQ(container.FindChild("zz"), nullptr);
    EXPECT_EQ(container.FindChild(nullptr), nullptr);

    // Detaching forgets every reference to the child.
    move(10, 10);
    down(10, 10);
    ASSERT_EQ(container.GetPressed(), b);
    ASSERT_EQ(container.GetHovered(), b);
    ASSERT_EQ(container.GetFocused(), b);
    EXPECT_TRUE(container.DetachChild(b));
    EXPECT_EQ(container.GetPressed(), nullptr);
    EXPECT_EQ(container.GetHovered(), nullptr);
    EXPECT_EQ(container.GetFocused(), nullptr);
    EXPECT_EQ(container.GetHit(), nullptr);
    EXPECT_FALSE(container.DetachChild(b));
    // A detached child is no longer the container's to delete, so the test takes it over. b was
    // the upper one; with it gone, the next move finds a at the same place.
    std::unique_ptr<Control> owned(b);
    move(11, 11); // must not reach the detached child
    EXPECT_EQ(container.GetHovered(), a);

    // Removing differs from detaching: the child leaves the list at once but is kept aside, and is
    // deleted only by DeleteRemoved. That is why a can still be passed to RemoveChild on the next
    // line, which answers false.
    EXPECT_TRUE(container.RemoveChildByName("a"));
    EXPECT_FALSE(container.RemoveChild(a));
    EXPECT_EQ(container.GetRemovedCount(), 1u);
    EXPECT_TRUE(container.GetChildren().empty());
    container.DeleteRemoved();
    EXPECT_EQ(container.GetRemovedCount(), 0u);
    EXPECT_EQ(container.GetHovered(), nullptr);
}

TEST_F(ContainerTest, BoundsGrowWithFocusableChildren) {
    container.SetBounds({100, 100, 200, 200});
    // The reversed rect becomes 250 to 300 across and 50 to 120 down. Joined with 100 to 200 both
    // ways it gives 100, 50, 300, 200: bounds grow and do not shrink.
    container.GrowBounds({300, 50, 250, 120}); // given reversed: normalised
    EXPECT_TRUE(guitest::rectIs(container.GetBounds(), 100, 50, 300, 200));
    Skinned* far = add("far", 400, 400, 500, 450);
    far->SetFocusable(false);
    container.SetBounds({0, 0, 10, 10});
    // The one child cannot be focused and so does not count. The bounds set by hand stay as they
    // are, neither growing to (500, 450) nor collapsing.
    container.RecomputeBounds();
    EXPECT_TRUE(guitest::rectIs(container.GetBounds(), 0, 0, 10, 10));
}

TEST_F(ContainerTest, ActivationAndHandlerPassThrough) {
    Skinned* a = add("a", 0, 0, 100, 100);
    move(10, 10);
    down(10, 10);
    // Activating starts afresh: a press and a hover left from before are dropped and the child
    // returns to idle. The handler hears of it as "show", and of the deactivation as "hide".
    container.Activate();
    EXPECT_EQ(container.GetPressed(), nullptr);
    EXPECT_EQ(container.GetHovered(), nullptr);
    EXPECT_EQ(a->GetState(), STATE_IDLE);
    container.Deactivate();
    container.SetHandlerMode(3);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"show", "hide", "mode=3"}));
    EXPECT_EQ(container.GetHandlerInt("x"), 0);
}

TEST(ContainerOwnership, DeletableHandlerGoesWithTheContainerThatOwnsIt) {
    bool destroyed = false;
    {
        auto* handler = new guitest::RecordingHandler(true);
        handler->destroyed = &destroyed;
        Container container(nullptr);
        container.SetHandler(handler);
        // Owning is not enough by itself. The container deletes the handler only if the handler
        // also says that it may be deleted, as this one does with true; the one below lives on the
        // stack, says false, and must survive.
        container.SetOwnsHandler(true);
    }
    EXPECT_TRUE(destroyed);

    guitest::RecordingHandler kept(false);
    bool keptDestroyed = false;
    kept.destroyed = &keptDestroyed;
    {
        Container container(nullptr);
        container.SetHandler(&kept);
        container.SetOwnsHandler(true);
    }
    EXPECT_FALSE(keptDestroyed);
    // keptDestroyed is declared after the handler and is gone before the handler is destroyed.
    // Clearing the pointer keeps the handler from writing to it then.
    kept.destroyed = nullptr;
}

TEST_F(ContainerTest, LayoutTakenFromTheSameNamedChildren) {
    testsupport::LogCapture log;
    Skinned* a = add("a", 0, 0, 100, 100);
    add("b", 0, 0, 100, 100);
    Container fresh(&area);
    auto* newA = new Skinned("a", &fresh);
    newA->SetRect(5, 6, 25, 36);
    fresh.AddChild(newA);
    auto* other = new Skinned("other", &fresh);
    fresh.AddChild(other);
    // Children are matched by name. a takes the new rect and is logged; b has no partner in the
    // fresh container and other has none in this one, so both are passed over in silence.
    container.UpdateLayoutFrom(&fresh);
    EXPECT_TRUE(guitest::rectIs(a->GetRect(), 5, 6, 25, 36));
    EXPECT_EQ(log.count("Update control: "), 1);
    EXPECT_TRUE(log.contains("Update control: a\n"));
}

} // namespace
