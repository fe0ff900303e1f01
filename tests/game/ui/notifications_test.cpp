// The notifications of a screen, on the scene harness: the farm level's menu holds them over its
// "store/gui/game_play.ui" (the bare windows "shop", "planet_menu" and "collections-exchange"
// of the sample layouts and the dialog's "cutscene" are loaded beside it), the renderer's real
// projection places the world-anchored arrows through the HUD's matrices, and the arrows follow
// real entities. Time is the application channel, moved 20 ms a step (or as a test says) without
// the level's own frame, and the notifications are updated once a step.
#include "game/support/scene_harness.h"

#include "core/timer.h"
#include "gameplay/scene_game_play.h"
#include "gui/button.h"
#include "gui/container.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "resource/locale_manager.h"
#include "resource/mo_mesh.h"
#include "ui/game_menu.h"
#include "ui/hint.h"
#include "ui/icon_tables.h"
#include "ui/notifications.h"
#include "world/building.h"
#include "world/item.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using grv::Hint;
using grv::NotifyControl;
using grv::UINotifications;
using ruvo::Rect;
using ruvo::Vector3f;
using ruvo::GUI::Control;
using ruvo::GUI::Image;
using ruvo::GUI::Window;

// Used to rebuild the world arrow's sideways sway, 50 * sin(pi * phase) * cos(pi * phase),
// independently of the code under test.
constexpr float kPi = 3.14159265358979f;

// Fixture that puts a fixed camera into the HUD and moves time by hand, so a test can work out
// where a control must stand and compare. Expected places come from screenOf(), which uses the
// same three matrices the menu was given. The level, menu and HUD pointers are borrowed, since the
// level holds the menu, so no test deletes them.
class Notifications : public scenetest::SceneHarness {
protected:
    // The language is set before the scene is made, because the tests compare captions with their
    // English text. A fatal failure here keeps the test body from running, so the bodies can use
    // level, menu and hud without testing them again.
    void SetUp() override {
        SceneHarness::SetUp();
        ruvo::LocaleManager::getInstance().Load();
        ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage("English"));
        level = &makeScene<grv::SceneGamePlay>(1);
        menu = level->gameMenu.get();
        ruvo::GUI::MenuManager& manager = menu->getHudManager();
        // These layouts supply the windows behind types 1 to 4 of the window arrows; type 0 is the
        // HUD, which comes with the level's menu. They are loaded without a handler.
        for (const char* layout :
             {"store/gui/notify_sample_shop.ui", "store/gui/notify_sample_planet.ui",
              "store/gui/notify_sample_exchange.ui", "store/gui/game_cutscene.ui"})
            manager.loadMenu(layout, nullptr);
        hud = menu->windowOf(grv::NOTIFY_WINDOW_HUD);
        ASSERT_NE(hud, nullptr);
        // The camera the level's world pass hands the HUD: looking down at the field.
        world = ruvo::Matrix4f();
        // The eye stands at y -900 and height 1200, looks at the origin and takes z as up, so a
        // higher world point shows higher on the screen, at a smaller y.
        view = ruvo::Matrix4f::lookAtRH({0.0f, -900.0f, 1200.0f}, {0.0f, 0.0f, 0.0f},
                                        {0.0f, 0.0f, 1.0f});
        // The aspect must match the 1280 x 720 viewport in screenOf(), or the expected pixels
        // would drift from the drawn ones.
        projection = ruvo::Matrix4f::perspectiveFov(0.8f, 1280.0f / 720.0f, 10.0f, 10000.0f);
        menu->setHudTransform1(world);
        menu->setHudTransform2(view);
        menu->setHudTransform3(projection);
    }

    // Where the HUD's matrices show a world point, in window pixels.
    Vector3f screenOf(const Vector3f& point) const {
        // The size is written out because the tests also turn fractions of the window into pixels
        // with the same 1280 and 720.
        ruvo::Viewport viewport;
        viewport.width = 1280;
        viewport.height = 720;
        return ruvo::projectPoint(point, viewport, projection, view, world);
    }

    // The channel changes only when the timer is updated, so between two steps this stays constant
    // and can be compared exactly with a start time stamped in the last step.
    static std::uint32_t now() {
        return ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME].time;
    }
    // One step of ms on the application channel, then the notifications' update.
    void step(bool animate = true, win::DWORD ms = kFrameMs) {
        // The order matters: the tick moves, the timer reads it, and only then do the
        // notifications update. Updating the menu before the timer would give it the previous
        // step's time.
        advanceTick(ms);
        ruvo::Timer::getInstance().update();
        menu->update(animate);
    }
    // Each step counts 20 ms for lifetimes but at most 9 ms for phases, so 100 steps are 2000 ms
    // of life and only 0.9 s of movement.
    void steps(int count, bool animate = true) {
        for (int i = 0; i < count; ++i)
            step(animate);
    }
    // Steps until condition holds (tested before each); the steps it took, or -1 with a
    // failure.
    int runSteps(const std::function<bool()>& condition, int most) {
        // The bound is inclusive so that the condition is tested once more after the last step:
        // with most = 200 there are up to 201 tests and 200 steps.
        for (int done = 0; done <= most; ++done) {
            if (condition())
                return done;
            if (done < most)
                step();
        }
        // This failure does not stop the test by itself. Callers wrap the result in ASSERT_GE(...,
        // 0), so the -1 ends the test there.
        ADD_FAILURE() << "the condition did not hold within " << most << " steps";
        return -1;
    }
    // One frame of the menu as the level runs it: time moves, then the menu renders (its
    // notifications, the HUD, the dialog).
    void render() {
        // Unlike step(), this does not call update(): the menu's render updates its notifications
        // itself, and a second update would move them twice in one frame.
        advanceTick(kFrameMs);
        ruvo::Timer::getInstance().update();
        menu->render();
    }
    // Only addresses are compared and the control is never read, so a pointer to a control that
    // has already left the HUD can be passed.
    bool inHud(Control* control) const {
        for (Control* child : hud->GetContainer()->GetChildren())
            if (child == control)
                return true;
        return false;
    }
    Control* coin() const { return hud->GetContainer()->FindChild("coin"); }
    // Drawn over every other child of its container (the order itself changes at the next
    // draw).
    static bool inFront(Control* control) {
        // The control must already lie in a container; the parent is used without a null test. An
        // equal z index counts as not in front, since the order between equals is not settled by
        // the index.
        auto* container = dynamic_cast<ruvo::GUI::Container*>(control->GetParent());
        for (Control* child : container->GetChildren())
            if (child != control && child->GetZIndex() >= control->GetZIndex())
                return false;
        return true;
    }
    // A label without text gives an empty string, because a u16string cannot be built from a null
    // pointer.
    static std::u16string captionOf(Hint* hint) {
        const char16_t* text = hint->getCaption().GetText();
        return text ? text : u"";
    }

    grv::SceneGamePlay* level = nullptr;
    grv::GameMenu* menu = nullptr;
    Window* hud = nullptr;
    // Kept after SetUp so that screenOf() projects with exactly what the menu received. A test
    // that changes one must hand it to the menu again.
    ruvo::Matrix4f world, view, projection;
};

// Swing values are pixels: the arrows are moved by up to 50 away from their resting place and are
// back at it when the phase reaches 1.
TEST_F(Notifications, TheSwingRunsZeroFiftyZeroOverOneCycle) {
    EXPECT_NEAR(NotifyControl::swingAt(0.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(NotifyControl::swingAt(0.25f), 25.0f, 1e-3f);
    EXPECT_NEAR(NotifyControl::swingAt(0.5f), 50.0f, 1e-4f);
    EXPECT_NEAR(NotifyControl::swingAt(1.0f), 0.0f, 1e-4f);
}

// The cap keeps a long frame from making the controls jump. Arrows run at 0.5 cycles a second and
// queued bubbles at 1.5, so a capped step adds 0.0045 or 0.0135 to the phase.
TEST_F(Notifications, AFrameMovesThePhaseAtMostNineMillisecondsWorth) {
    NotifyControl* arrow = menu->arrowAtPoint("point", nullptr, 0.0f, 0.0f, 0.0f, 0);
    NotifyControl* bubble = menu->queueTextHint("bubble", u"$money_low_popup", 400, nullptr);
    step(true, 500);
    // The 500 ms step counts as 9 ms: 0.009 * 0.5 = 0.0045.
    EXPECT_NEAR(arrow->getPhase(), 0.009f * 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(bubble->getPhase(), 0.0f) << "the slide-in's first step starts it at 0";
    step(true, 500);
    EXPECT_NEAR(arrow->getPhase(), 0.009f, 1e-6f);
    // One moving step so far, as the first only set the start: 0.009 * 1.5 = 0.0135.
    EXPECT_NEAR(bubble->getPhase(), 0.009f * 1.5f, 1e-6f);
    // Below the cap the real time counts: 0.006 s * 0.5 = 0.003.
    step(true, 6);
    EXPECT_NEAR(arrow->getPhase(), 0.009f + 0.003f, 1e-6f) << "6 ms move it by 6 ms";

    // Arrows wrap past a whole cycle; a queued bubble's phase does not.
    arrow->setPhase(0.999f);
    bubble->setPhase(0.999f);
    // The arrow would reach 0.999 + 0.0045 = 1.0035 and is put back to exactly 0, without keeping
    // the 0.0035 left over. The bubble goes on to 1.0125, since a phase of 1 or more is what ends
    // its slide.
    step();
    EXPECT_FLOAT_EQ(arrow->getPhase(), 0.0f);
    EXPECT_GT(bubble->getPhase(), 1.0f);
}

// One notification of each moving kind is made, then the same set is checked with animation off
// and on. The phase runs on in both cases; the flag decides whether the swing is applied and which
// bubbles show.
TEST_F(Notifications, WhileStillTheArrowsRestAndOnlyTheScreenArrowsBubblesShow) {
    Window* planet = menu->windowOf(grv::NOTIFY_WINDOW_PLANET);
    ASSERT_NE(planet, nullptr);
    auto* target = new ruvo::GUI::Button("planet-target", planet->GetContainer());
    // Absolute positioning makes the rectangle plain pixels, so the arrow's place follows from it:
    // right edge 700, middle height 320.
    target->set_positioning(ruvo::GUI::POSITIONING_ABSOLUTE);
    target->SetRect(600.0f, 300.0f, 700.0f, 340.0f);
    planet->GetContainer()->AddChild(target);
    auto item = grv::Item::create(301);
    ASSERT_NE(item, nullptr);
    // The model's size is part of the expected anchor height below, so the test cannot go on
    // without it.
    ASSERT_NE(item->model, nullptr);
    item->setPosition(150.0f, 50.0f, 0.0f);
    // The messages' camera: the renderer's current one.
    renderer->setMatrix(ruvo::MATRIX_VIEW, view.m);
    // Fly messages project through these renderer matrices, while the arrows use the ones given to
    // the HUD. Both are set to the same camera so that screenOf() serves for either.
    renderer->setMatrix(ruvo::MATRIX_PROJECTION, projection.m);

    NotifyControl* point = menu->arrowAtPoint("point", u"$money_low_popup", 100.0f, 0.0f, 0.0f, 3);
    NotifyControl* follow =
        menu->arrowAtEntity("entity", u"$money_low_popup", item.get(), 0, 330, 150, 0);
    NotifyControl* screen =
        menu->arrowWithHintOnWindow(0, "screen", u"$money_low_popup", 2, 330, 150, 400.0f, 200.0f);
    NotifyControl* control = menu->arrowOnWindow(2, "control", u"$money_low_popup", target, 2);
    NotifyControl* planetArrow =
        menu->arrowWithHintOnWindow(2, "planet", u"$money_low_popup", 2, 330, 150, 300.0f, 500.0f);
    NotifyControl* inWorld = menu->arrowInWorld(200.0f, 0.0f, 0.0f, 301, 0, "world");
    NotifyControl* message = menu->flyMessage(0.0f, 0.0f, 0.0f, u"+20");
    ASSERT_TRUE(point && follow && screen && control && planetArrow && inWorld && message);
    // The same builder gives two kinds: on the HUD a plain screen arrow, on the planet window one
    // with the hint kind. They treat their bubbles in opposite ways while still.
    EXPECT_EQ(screen->getKind(), grv::NOTIFY_SCREEN_ARROW);
    EXPECT_EQ(planetArrow->getKind(), grv::NOTIFY_SCREEN_ARROW_HINT);

    // 30 capped steps bring the phase to about 0.135. The assertion after it makes sure that a
    // swing wrongly applied would be larger than 5 pixels and so could not hide in the tolerances.
    steps(30, false); // the phase well inside its cycle: a swing would show
    ASSERT_GT(NotifyControl::swingAt(point->getPhase()), 5.0f);

    const Vector3f p = screenOf({100.0f, 0.0f, 0.0f});
    EXPECT_NEAR(point->getArrow()->GetX(), p.x, 1e-2f); // side 3, swing 0
    EXPECT_NEAR(point->getArrow()->GetY(), p.y - 32.0f, 1e-2f);
    // With slot 0 the anchor is the entity's position raised by the model's largest size, so the
    // arrow stands over the model. The 64-pixel arrow is centred on that point and ends at it: x -
    // 32, y - 64.
    const Vector3f e = screenOf(follow->getEntity()->getPosition() +
                                Vector3f{0.0f, 0.0f, item->model->getMaxSize()});
    EXPECT_NEAR(follow->getArrow()->GetX(), e.x - 32.0f, 1e-2f); // side 0
    EXPECT_NEAR(follow->getArrow()->GetY(), e.y - 64.0f, 1e-2f);
    EXPECT_FLOAT_EQ(screen->getArrow()->GetX(), 400.0f);
    EXPECT_FLOAT_EQ(control->getArrow()->GetX(), 700.0f);
    // Side 2 of a control puts the arrow at its right edge, centred on its height: (300 + 340) / 2
    // - 32 = 288.
    EXPECT_FLOAT_EQ(control->getArrow()->GetY(), 320.0f - 32.0f);
    EXPECT_FLOAT_EQ(planetArrow->getArrow()->GetX(), 300.0f);
    for (NotifyControl* hidden : {point, follow, control, planetArrow})
        EXPECT_FALSE(hidden->getHintWindow()->IsVisible()) << hidden->getName();
    // The screen arrow's bubble stands still at its place (side 2: 200 x 100).
    Window* bubble = screen->getHintWindow();
    EXPECT_TRUE(bubble->IsVisible());
    // The bubble starts 82 pixels to the right of the arrow's x of 400, and is 200 x 100 although
    // 330 x 150 was passed to the builder.
    EXPECT_FLOAT_EQ(bubble->GetX(), 482.0f);
    EXPECT_FLOAT_EQ(bubble->GetY(), 200.0f);
    EXPECT_FLOAT_EQ(bubble->GetWidth(), 200.0f);
    EXPECT_FLOAT_EQ(bubble->GetHeight(), 100.0f);
    // World arrows and messages move as ever.
    const float phase = inWorld->getPhase();
    // The arrow asked for at x 200 rests at 100, since the builder moves a positive x by -100. The
    // sway around it is at most 25 either way, and goes on although the steps were not animated.
    EXPECT_NEAR(inWorld->getArrow()->GetX(),
                100.0f + 50.0f * std::sin(kPi * phase) * std::cos(kPi * phase), 1e-3f);
    const float elapsed = float(now() - message->getStartTime());
    // The window's y is a fraction of the height, hence the 720. The message rises one pixel every
    // 10 ms, so after the 30 steps of 20 ms it stands 60 pixels higher.
    EXPECT_NEAR(message->getHintWindow()->GetY() * 720.0f, screenOf({}).y - elapsed / 10.0f, 1e-2f);

    // Animated: the swing shows, the screen arrow's bubble goes, the others' come.
    step(true);
    // Read after the step, because the step first advances the phase and then places the arrows
    // with it. Each arrow moves away from its target: to the right on side 3 of a point, upwards
    // on side 0.
    const float s = NotifyControl::swingAt(point->getPhase());
    EXPECT_NEAR(point->getArrow()->GetX(), p.x + s, 1e-2f);
    EXPECT_NEAR(follow->getArrow()->GetY(), e.y - 64.0f - s, 1e-2f);
    EXPECT_FLOAT_EQ(screen->getArrow()->GetX(), 400.0f + s);
    EXPECT_FLOAT_EQ(control->getArrow()->GetX(), 700.0f + s);
    EXPECT_FLOAT_EQ(planetArrow->getArrow()->GetX(), 300.0f + s);
    EXPECT_FALSE(bubble->IsVisible());
    for (NotifyControl* shown : {point, follow, control, planetArrow})
        EXPECT_TRUE(shown->getHintWindow()->IsVisible()) << shown->getName();
}

TEST_F(Notifications, AnchoredBubblesStandBesideTheirArrows) {
    // Kind 3 on each side: the arrow's turn and place, the bubble beyond it.
    struct Case {
        std::int32_t side, uv;
        float dx, dy; // the arrow's top-left from the projection, swing 0
    };
    // The arrow is 64 x 64. Sides 0, 2 and 3 touch the point from above, left and right; on side 1
    // the arrow's top lies 64 pixels below it.
    const Case cases[] = {{0, 1, -32.0f, -64.0f},
                          {1, 3, -32.0f, 64.0f},
                          {2, 0, -64.0f, -32.0f},
                          {3, 2, 0.0f, -32.0f}};
    // The notifications of the previous side are cleared first, so each arrow is measured alone
    // and the test for the front has only the HUD's other children to compare with.
    for (const Case& c : cases) {
        menu->clear();
        NotifyControl* n =
            menu->arrowAtPoint("p", u"$money_low_popup", -50.0f, 80.0f, 0.0f, c.side);
        n->setPhase(-1.0f); // the step's phase is 0 again: no swing
        // No time passes, so the update sees an elapsed time of 0 and the phase stays at 0, where
        // the swing is 0 too.
        advanceTick(0);
        ruvo::Timer::getInstance().update();
        n->update(true);
        const Vector3f sp = screenOf({-50.0f, 80.0f, 0.0f});
        Image* arrow = n->getArrow();
        EXPECT_EQ(arrow->uvMode, c.uv) << c.side;
        EXPECT_EQ(arrow->GetPositioning(), ruvo::GUI::POSITIONING_ABSOLUTE);
        EXPECT_NEAR(arrow->GetX(), sp.x + c.dx, 1e-2f) << c.side;
        EXPECT_NEAR(arrow->GetY(), sp.y + c.dy, 1e-2f) << c.side;
        EXPECT_TRUE(inFront(arrow)) << c.side;
        auto* hint = n->getHint();
        // The hint's window can be larger than the content drawn in it. The expected places
        // therefore use the content's size and take half the difference off to get back to the
        // window's corner.
        const Rect content = hint->getContentRect();
        const Rect own = hint->GetAbsoluteRect();
        const float cw = content.right - content.left, ch = content.bottom - content.top;
        const Rect a = arrow->GetAbsoluteRect();
        switch (c.side) {
        case 0:
            // The content is centred over the arrow. The gap of 114 is the arrow's 64 plus the
            // full swing of 50, so the arrow just reaches the content at its highest point and
            // never covers it.
            EXPECT_NEAR(hint->GetX(), (a.left + a.right) / 2.0f - cw / 2.0f, 1e-2f);
            EXPECT_NEAR(hint->GetY(), sp.y - 114.0f - ch - ((own.bottom - own.top) - ch) / 2.0f,
                        1e-2f);
            break;
        case 1:
            // On this side the bubble's top is level with the projected point itself, not with the
            // arrow.
            EXPECT_NEAR(hint->GetY(), sp.y, 1e-2f);
            break;
        case 2:
            // The same rule as on side 0, turned to the left: the content ends 114 pixels before
            // the point.
            EXPECT_NEAR(hint->GetX(), sp.x - 114.0f - cw - ((own.right - own.left) - cw) / 2.0f,
                        1e-2f);
            break;
        case 3:
            EXPECT_NEAR(hint->GetX(), sp.x + 114.0f, 1e-2f);
            // Here the whole window's height is used for centring, not the content's, unlike the
            // sideways centring on side 0.
            EXPECT_NEAR(hint->GetY(), (a.top + a.bottom) / 2.0f - (own.bottom - own.top) / 2.0f,
                        1e-2f);
            break;
        }
    }
}

// The anchor depends on the slot and on whether the building's slot is empty: a filled one is
// measured by its model, an empty one by a fixed distance.
TEST_F(Notifications, AnEntityArrowAimsBesideTheBuildingBySlot) {
    // Slot 3 widens by 1.3; an empty slot stands 100 beside, at the ground.
    grv::Building& mixer = level->registerBuilding(std::make_unique<grv::Building>(110, 1, 3));
    mixer.setPosition(300.0f, 100.0f, 0.0f);
    ASSERT_NE(mixer.model, nullptr);
    mixer.emptySlot = 0; // a bought mixer
    NotifyControl* n = menu->arrowAtEntity("m", nullptr, &mixer, 3, 330, 150, 0);
    ASSERT_NE(n, nullptr);
    // These are the values straight after the builder, before any update: the arrow has a starting
    // turn and a z of 200. The first update brings the z to 0, as checked below.
    EXPECT_EQ(n->getArrow()->uvMode, 1);
    EXPECT_FLOAT_EQ(n->getArrow()->GetZ(), 200.0f);
    // As before, -1 makes the next update begin the cycle at 0, and the arrow is placed without a
    // swing.
    n->setPhase(-1.0f);
    n->update(false);
    // Half of the model's width, widened by the slot's factor: a model 200 wide would put the
    // anchor 130 beside the centre. Its height is half of getSizeY().
    const float w = mixer.model->getMaxSizeXY() / 2.0f * 1.3f;
    const Vector3f sp = screenOf({300.0f + w, 100.0f, mixer.model->getSizeY() / 2.0f});
    EXPECT_NEAR(n->getArrow()->GetX(), sp.x, 1e-2f);
    EXPECT_NEAR(n->getArrow()->GetY(), sp.y - 32.0f, 1e-2f);
    EXPECT_FLOAT_EQ(n->getArrow()->GetZ(), 0.0f);

    mixer.emptySlot = 1;
    // The side of a living arrow can be changed, and the next update uses it. Side 2 lies on the
    // negative x side, so the anchor is 300 - 100 = 200 whatever the model's size.
    n->setAnchorSide(2);
    n->update(false);
    const Vector3f empty = screenOf({200.0f, 100.0f, 0.0f});
    EXPECT_NEAR(n->getArrow()->GetX(), empty.x - 64.0f, 1e-2f);
    EXPECT_NEAR(n->getArrow()->GetY(), empty.y - 32.0f, 1e-2f);

    // Lowered while a text shows: the arrow's top 16 pixels below the anchor.
    NotifyControl* low = menu->arrowAtEntity("low", u"$money_low_popup", &mixer, 0, 330, 150, 1);
    // The slot is still empty and slot 0 adds no sideways distance, so the anchor is the
    // building's own position. Without the lowering the arrow's top would stand 64 pixels above it
    // instead of 16 below.
    low->update(true);
    EXPECT_NEAR(low->getArrow()->GetY(), screenOf({300.0f, 100.0f, 0.0f}).y + 16.0f, 1e-2f);
}

// The entity keeps a list of what follows it. Its destructor tells the notification, which only
// drops its pointer; the controls leave the HUD when the owner next updates.
TEST_F(Notifications, DeletingTheEntityReleasesArrowAndBubbleAtTheNextUpdate) {
    auto item = grv::Item::create(302);
    ASSERT_NE(item, nullptr);
    NotifyControl* n =
        menu->arrowAtEntity("follow", u"$money_low_popup", item.get(), 1, 330, 150, 0);
    ASSERT_NE(n, nullptr);
    // Both addresses are kept now, because n is not used any more once the update has dropped the
    // notification.
    Image* arrow = n->getArrow();
    Control* bubble = n->getHintWindow();
    ASSERT_EQ(item->getRelatedObjects().size(), 1u);
    steps(5);
    EXPECT_TRUE(inHud(arrow));
    item.reset();
    // The cleared pointer is what keeps the next update from reading the position of a deleted
    // entity.
    EXPECT_EQ(n->getEntity(), nullptr);
    EXPECT_TRUE(menu->contains("follow")) << "until the next update";
    step();
    EXPECT_FALSE(menu->contains("follow"));
    EXPECT_FALSE(inHud(arrow));
    EXPECT_FALSE(inHud(bubble));
    // The arrow and its bubble, each removed once. A second removal of either would show here as a
    // larger count.
    EXPECT_EQ(hud->GetContainer()->GetRemovedCount(), 2u);
}

// The opposite order to the test above: the notifications die while the entity lives. They must
// take themselves off its list, or its destructor would call into deleted objects.
TEST_F(Notifications, TheOwnerGoingFirstLeavesTheEntityNothingToCall) {
    auto item = grv::Item::create(301);
    ASSERT_NE(item, nullptr);
    {
        // A list of its own, apart from the menu's, so that it can be destroyed inside the test.
        // It needs the menu manager to find the HUD window the arrows go into.
        UINotifications owner;
        owner.setMenuManager(&menu->getHudManager());
        ASSERT_NE(owner.arrowAtEntity("a", nullptr, item.get(), 0, 330, 150, 0), nullptr);
        NotifyControl* released = owner.arrowAtEntity("b", nullptr, item.get(), 0, 330, 150, 0);
        released->release();
        released->release(); // once only
        // Two arrows were registered and one was released, so one entry is left. The repeated
        // release must not take the other arrow's entry with it.
        EXPECT_EQ(item->getRelatedObjects().size(), 1u);
    }
    // The lists went without releasing: the arrows stay with the HUD, the entity forgets them.
    EXPECT_TRUE(item->getRelatedObjects().empty());
    item.reset(); // calls nobody
}

// Only the head of the queue is shown. The next bubble waits hidden, with phase and lifetime
// untouched, until the one before it has slid out completely.
TEST_F(Notifications, TwoQueuedBubblesShowOneAfterTheOther) {
    NotifyControl* first = menu->queueTextHint("first", u"$money_low_popup", 400, nullptr);
    NotifyControl* second = menu->queueIconHint("second", u"$money_low_popup", 3);
    ASSERT_TRUE(first && second);
    Hint* a = first->getHint();
    Hint* b = second->getHint();
    EXPECT_EQ(a->getLayout(), grv::HINT_NOTICE);
    EXPECT_EQ(a->GetPositioning(), ruvo::GUI::POSITIONING_PERCENTS);
    // Positions are fractions of the window, so this sets the bubble against the right edge: a
    // width of 0.25 would give an x of 0.75.
    EXPECT_FLOAT_EQ(a->GetX(), 1.0f - a->GetWidth());
    // A text hint takes its icon from the entity table, an icon hint from the achievement table,
    // so the numbers 400 and 3 belong to different id ranges.
    EXPECT_EQ(a->getIcon(1)->GetTexture(), grv::getEntityIcon(400));
    EXPECT_EQ(b->getIcon(1)->GetTexture(), grv::getAchievementIcon(3));
    EXPECT_EQ(captionOf(a), u"Not enough money!");
    EXPECT_EQ(first->getOwner(), menu);
    EXPECT_TRUE(first->isVisible() && a->IsVisible());
    EXPECT_FALSE(second->isVisible() || b->IsVisible());

    // In from above the top edge, at rest by phase 1.
    step();
    // The first step only sets the phase to 0, so the bubble is exactly one height above the edge
    // and not yet moving.
    EXPECT_FLOAT_EQ(a->GetY(), -a->GetHeight());
    EXPECT_EQ(first->getSlideState(), grv::SLIDE_IN);
    // At 0.0135 a step the slide needs 75 moving steps after the first one. The limit of 200
    // leaves room without letting a stuck slide run for ever.
    ASSERT_GE(runSteps([&] { return first->getSlideState() == grv::SLIDE_RESTING; }, 200), 0);
    EXPECT_FLOAT_EQ(a->GetY(), 0.0f);
    // Resting, then out once 3000 ms have passed since it was made.
    const std::uint32_t made = first->getStartTime();
    // The 3000 ms are counted from the making, slide-in included, which is about 150 steps of 20
    // ms altogether.
    ASSERT_GE(runSteps([&] { return first->getSlideState() == grv::SLIDE_OUT; }, 400), 0);
    EXPECT_GT(now() - made, 3000u);
    EXPECT_LE(now() - made, 3000u + 2 * kFrameMs);
    // The lifetime is cleared when the slide-out starts; from here the slide, not the clock, ends
    // the bubble.
    EXPECT_EQ(first->getLifetime(), 0u);
    EXPECT_FALSE(second->isVisible());
    EXPECT_FLOAT_EQ(second->getPhase(), 0.0f) << "waiting bubbles do not age";

    ASSERT_GE(runSteps([&] { return !menu->containsQueued("first"); }, 200), 0);
    EXPECT_FLOAT_EQ(a->GetY(), -a->GetHeight());
    EXPECT_FALSE(inHud(a));
    // The second starts its own life now, sliding in at once.
    ASSERT_EQ(menu->getQueued().size(), 1u);
    EXPECT_TRUE(second->isVisible() && b->IsVisible());
    // The start is stamped again when the bubble's turn comes. With the time of its making, its
    // 3000 ms would already be over and it would leave at once.
    EXPECT_EQ(second->getStartTime(), now());
    EXPECT_EQ(second->getSlideState(), grv::SLIDE_IN);
    EXPECT_EQ(second->getLifetime(), 3000u);
}

TEST_F(Notifications, ProlongRestartsARestingBubbleAndTurnsASlideOutBack) {
    NotifyControl* n = menu->queueTextHint("n", u"$money_low_popup", 400, nullptr);
    Hint* hint = n->getHint();
    ASSERT_GE(runSteps([&] { return n->getSlideState() == grv::SLIDE_RESTING; }, 200), 0);
    // 400 ms of rest, so that a start time which was not renewed would differ from now().
    steps(20);
    n->prolong();
    EXPECT_EQ(n->getStartTime(), now());
    EXPECT_EQ(n->getLifetime(), 3000u);
    EXPECT_EQ(n->getSlideState(), grv::SLIDE_RESTING);

    ASSERT_GE(runSteps([&] { return n->getSlideState() == grv::SLIDE_OUT; }, 400), 0);
    // 20 steps bring the bubble only about a quarter of the way out. The two assertions on its
    // height make sure it is caught between both ends.
    steps(20);
    const float out = hint->GetY();
    ASSERT_LT(out, 0.0f);
    ASSERT_GT(out, -hint->GetHeight());
    const float phase = n->getPhase();
    n->prolong();
    EXPECT_EQ(n->getSlideState(), grv::SLIDE_IN);
    // The phase is mirrored to avoid a jump: a bubble 0.27 of the way out stands where one 0.73 of
    // the way in does.
    EXPECT_FLOAT_EQ(n->getPhase(), 1.0f - phase);
    step(); // back in from where it stood
    // One capped step of the slide, 0.009 * 1.5 = 0.0135 of the bubble's height, downwards from
    // where it was turned back.
    EXPECT_NEAR(hint->GetY(), out + hint->GetHeight() * 0.0135f, 1e-5f);
    ASSERT_GE(runSteps([&] { return n->getSlideState() == grv::SLIDE_RESTING; }, 200), 0);
    EXPECT_FLOAT_EQ(hint->GetY(), 0.0f);
    EXPECT_EQ(n->getLifetime(), 3000u);

    // Just told to slide out, not moved yet: it stays in, at rest again by the next step.
    n->setSlideState(grv::SLIDE_OUT_START);
    // Nothing has moved yet in this state, so there is no slide to reverse and the bubble must not
    // leave its resting place.
    n->prolong();
    step();
    EXPECT_EQ(n->getSlideState(), grv::SLIDE_RESTING);
    EXPECT_FLOAT_EQ(hint->GetY(), 0.0f);
}

// A linked arrow has no life of its own: it is hidden while its bubble waits, shown with it and
// released with it.
TEST_F(Notifications, ALinkedArrowShowsExactlyWhileItsBubbleDoes) {
    // This bubble occupies the head of the queue, so that the linked one has to wait and the
    // arrow's hidden time can be observed.
    menu->queueTextHint("before", u"$money_low_popup", 400, nullptr);
    NotifyControl* arrow = menu->arrowOnWindow(0, "linked_arrow", nullptr, coin(), 2);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getLifetime(), 0u);
    // A limit is set on purpose, to show that linking takes it away. Otherwise the arrow could run
    // out while its bubble still waits in the queue.
    arrow->setLifetime(5000);
    NotifyControl* bubble = menu->queueTextHint("linked", u"$money_low_popup", 400, arrow);
    EXPECT_EQ(bubble->getLinkedName(), "linked_arrow");
    EXPECT_EQ(arrow->getLifetime(), 0u) << "unlimited while linked";
    Image* image = arrow->getArrow();
    EXPECT_FALSE(image->IsVisible());

    // The bubble ahead needs about 150 steps of life and some 75 to slide out, so 500 are enough
    // for the turn to come.
    for (int i = 0; i < 500 && !bubble->isVisible(); ++i) {
        EXPECT_FALSE(image->IsVisible());
        step();
    }
    ASSERT_TRUE(bubble->isVisible());
    for (int i = 0; i < 400 && menu->containsQueued("linked"); ++i) {
        step();
        // Tested again after the step, because the bubble may end in that very step and take the
        // arrow's image off the HUD.
        if (menu->containsQueued("linked")) {
            EXPECT_TRUE(image->IsVisible());
        }
    }
    EXPECT_FALSE(menu->containsQueued("linked"));
    // Released is not yet gone: the arrow stays in the list, marked as finished, until the next
    // update drops it. That is why n step follows before contains() is asked.
    EXPECT_TRUE(arrow->isFinished()) << "released with its bubble";
    EXPECT_FALSE(inHud(image));
    step();
    EXPECT_FALSE(menu->contains("linked_arrow"));

    // A bubble that links nothing leaves unnamed arrows alone.
    NotifyControl* unnamed = menu->arrowInWorld(100.0f, 0.0f, 0.0f, 1, 0, nullptr);
    // This builder takes no arrow to link. Neither showing its bubble nor clearing the queue may
    // hide or release an arrow that merely has no name.
    menu->queueIconHint("icon", u"$money_low_popup", 0);
    steps(3);
    EXPECT_TRUE(unnamed->isVisible());
    menu->clearQueued();
    EXPECT_FALSE(unnamed->isFinished());
}

TEST_F(Notifications, AFlyMessageRisesAHundredPixelsInASecondAndEndsTwoThirdsOpaque) {
    // The text holds a percent sign on purpose: passed on as a format, it would read an argument
    // that is not there.
    NotifyControl* n = menu->flyMessage(120.0f, -40.0f, 30.0f, u"+%d 20");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->getKind(), grv::NOTIFY_FLY_MESSAGE);
    // No lifetime is set, because the flight itself ends the message after 1000 ms.
    EXPECT_EQ(n->getLifetime(), 0u);
    Window* message = n->getHintWindow();
    EXPECT_STREQ(message->GetName(), "message");
    EXPECT_TRUE(inHud(message));
    EXPECT_EQ(message->GetParent(), hud->GetContainer());
    auto* count = dynamic_cast<ruvo::GUI::Label*>(message->GetContainer()->FindChild("count"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(std::u16string(count->GetText()), u"+%d 20") << "the text is no format";

    // The renderer's current camera places it: the level's, as the HUD's.
    renderer->setMatrix(ruvo::MATRIX_VIEW, view.m);
    renderer->setMatrix(ruvo::MATRIX_PROJECTION, projection.m);
    const Vector3f start = screenOf({120.0f, -40.0f, 30.0f});
    const std::uint32_t made = n->getStartTime();
    float top = 0.0f, opacity = 0.0f;
    // The message has no name, so it is looked up by the empty one. The 2000 ms limit ends the
    // loop if the message never finishes.
    while (menu->contains("") && now() - made < 2000) {
        step(false);
        // Taken after every step, so that the values left after the loop are those of the step
        // that ended the flight.
        top = message->GetY() * 720.0f;
        opacity = message->GetOpacity();
    }
    // 50 steps of 20 ms come to exactly 1000, so the end falls on a step and needs no tolerance.
    EXPECT_EQ(now() - made, 1000u);
    EXPECT_NEAR(message->GetX() * 1280.0f, start.x, 1e-2f);
    EXPECT_NEAR(top, start.y - 100.0f, 1e-2f);
    EXPECT_NEAR(opacity, 2.0f / 3.0f, 1e-5f);
    EXPECT_FALSE(inHud(message));
}

TEST_F(Notifications, AFlyMessageNeedsItsTemplateButNotItsLabel) {
    // Under the store, where the content manager reads: a folder of the test's own.
    testsupport::TempFolder folder("grv-notify", "store/gui");
    // The stream is a temporary and is closed at the end of its statement, so the file is complete
    // on disk before its path is returned.
    auto write = [&](const char* name, const std::string& text) {
        const std::string path = folder.path() + "/" + name;
        std::ofstream(path) << text;
        return path;
    };
    // Counted beforehand, so that a half-built message left in the HUD by a failed load would be
    // noticed.
    const std::size_t before = hud->GetContainer()->GetChildren().size();
    // Three ways to fail: no file, a document cut off before its closing tags, and a valid one
    // whose root is a label where a window is needed.
    const std::vector<std::string> broken = {
        folder.path() + "/missing.ui",
        write("damaged.ui", "<ui version=\"0.1\"><widget class=\"RUVOWindow\" name=\"x\">"),
        write("label.ui", "<ui version=\"0.1\"><widget class=\"RUVOLabel\" name=\"count\"/></ui>"),
    };
    for (const std::string& path : broken) {
        menu->setFlyMessageTemplate(path);
        EXPECT_EQ(menu->flyMessage(0.0f, 0.0f, 0.0f, u"+20"), nullptr) << path;
    }
    EXPECT_EQ(hud->GetContainer()->GetChildren().size(), before);
    EXPECT_TRUE(menu->getShown().empty());

    menu->setFlyMessageTemplate(
        write("bare.ui", "<ui version=\"0.1\"><widget class=\"RUVOWindow\" name=\"bare\"><property>"
                         "<visible>true</visible></property></widget></ui>"));
    NotifyControl* bare = menu->flyMessage(0.0f, 0.0f, 0.0f, u"+20");
    ASSERT_NE(bare, nullptr);
    // 60 steps are 1200 ms, longer than the 1000 ms flight, so the message without its label must
    // have run to its end.
    steps(60);
    EXPECT_TRUE(menu->getShown().empty()) << "it flew and ended";
}

// Names need not be unique. Look-ups and removal go through the list in the order of making and
// stop at the first match.
TEST_F(Notifications, LookUpsAndRemovalTakeTheFirstOfANameAndBuildersWithoutIdsMakeNothing) {
    NotifyControl* one = menu->arrowAtPoint("twin", nullptr, 0.0f, 0.0f, 0.0f, 0);
    NotifyControl* two = menu->arrowAtPoint("twin", nullptr, 10.0f, 0.0f, 0.0f, 0);
    Image* first = one->getArrow();
    EXPECT_TRUE(menu->contains("twin"));
    EXPECT_EQ(menu->find("twin"), one);
    EXPECT_FALSE(menu->containsQueued("twin"));
    EXPECT_EQ(menu->findQueued("twin"), nullptr);
    EXPECT_EQ(menu->find("nobody"), nullptr);
    // Removing an unknown name does nothing; both twins must still be there for the next call.
    menu->remove("nobody");
    menu->remove("twin");
    EXPECT_EQ(menu->find("twin"), two);
    EXPECT_FALSE(inHud(first));
    ASSERT_EQ(menu->getShown().size(), 1u);

    // A builder that refuses must not leave a control behind, so the number of the HUD's children
    // is compared before and after.
    const std::size_t children = hud->GetContainer()->GetChildren().size();
    EXPECT_EQ(menu->arrowInWorld(50.0f, 0.0f, 0.0f, 0, 0, "none"), nullptr);
    // With both ids 0 the builder returns before linking. Had it linked first, the arrow would now
    // be hidden and wait for a bubble that was never made.
    EXPECT_EQ(menu->queueIngredientsHint("none", 0, 0, two), nullptr);
    EXPECT_EQ(hud->GetContainer()->GetChildren().size(), children);
    EXPECT_EQ(two->getLifetime(), 0u);
    EXPECT_TRUE(two->isVisible()) << "nothing was linked";

    menu->queueTextHint("q", u"$money_low_popup", 400, nullptr);
    menu->queueTextHint("q", u"$money_low_popup", 401, nullptr);
    EXPECT_EQ(menu->findQueued("q"), menu->getQueued()[0].get());
    // The address is fetched before the reset, since the notification itself goes with the list.
    Image* second = two->getArrow();
    menu->resetHud();
    EXPECT_TRUE(menu->getShown().empty());
    EXPECT_TRUE(menu->getQueued().empty());
    EXPECT_FALSE(inHud(second));
}

// A second id of 0 means one ingredient: the bubble then takes the layout with a single icon. With
// two ids the second picture goes into icon 3, not 2.
TEST_F(Notifications, TheIngredientsBubbleShowsOneOrBothIcons) {
    NotifyControl* both = menu->queueIngredientsHint("both", 302, 303, nullptr);
    NotifyControl* one = menu->queueIngredientsHint("one", 304, 0, nullptr);
    ASSERT_TRUE(both && one);
    EXPECT_EQ(both->getHint()->getLayout(), grv::HINT_NOTICE_TWO);
    EXPECT_EQ(both->getHint()->getIcon(1)->GetTexture(), grv::getEntityIcon(302));
    EXPECT_EQ(both->getHint()->getIcon(3)->GetTexture(), grv::getEntityIcon(303));
    EXPECT_EQ(one->getHint()->getLayout(), grv::HINT_NOTICE);
    EXPECT_EQ(one->getHint()->getIcon(1)->GetTexture(), grv::getEntityIcon(304));
    // Shorter than the 3000 ms of the text hints.
    EXPECT_EQ(both->getLifetime(), 2000u);
    EXPECT_EQ(captionOf(both->getHint()), u"Not enough goods to start!");
}

TEST_F(Notifications, WindowArrowsLieInTheirWindowsAndStandAtOnce) {
    struct Case {
        std::int32_t type;
        const char* window;
        bool bubble;
    };
    // The type picks the window. All five calls pass a text, but only the planet window's arrow
    // gets a bubble.
    const Case cases[] = {{0, nullptr, false},
                          {1, "shop", false},
                          {2, "planet_menu", true},
                          {3, "cutscene", false},
                          {4, "collections-exchange", false}};
    Rect target{500.0f, 400.0f, 580.0f, 440.0f};
    for (const Case& c : cases) {
        Window* window = c.window ? menu->getHudManager().getWindow(c.window) : hud;
        ASSERT_NE(window, nullptr) << c.type;
        auto* control = new ruvo::GUI::Button("target", window->GetContainer());
        control->set_positioning(ruvo::GUI::POSITIONING_ABSOLUTE);
        control->SetRect(target.left, target.top, target.right, target.bottom);
        window->GetContainer()->AddChild(control);
        const std::string name = "window_" + std::to_string(c.type);
        // The sides of a control are mirrored against those of a point: side 3 here is to the left
        // of the control, with the turn that side 2 has at a point.
        NotifyControl* n = menu->arrowOnWindow(c.type, name, u"$money_low_popup", control, 3);
        ASSERT_NE(n, nullptr) << c.type;
        EXPECT_EQ(n->getParent(), window);
        EXPECT_EQ(n->getHintWidth(), 330);
        EXPECT_EQ(n->getHintHeight(), 150);
        Image* arrow = n->getArrow();
        EXPECT_STREQ(arrow->GetName(), name.c_str());
        EXPECT_EQ(arrow->uvMode, 0);
        EXPECT_TRUE(inFront(arrow)) << c.type;
        // Its first step ran before it was appended: left of the control, unswung.
        EXPECT_FLOAT_EQ(arrow->GetX(), target.left - 64.0f);
        EXPECT_FLOAT_EQ(arrow->GetY(), 420.0f - 32.0f);
        EXPECT_EQ(n->getHintWindow() != nullptr, c.bubble) << c.type;
    }

    // No arrow on side 0; side 1 points up, standing above the control (the bubble centred
    // above the arrow); side 2 points left.
    Control* planetTarget =
        menu->getHudManager().getWindow("planet_menu")->GetContainer()->FindChild("target");
    // The notification is still made, only its image is missing, so code that goes through arrows
    // has to expect a null one.
    EXPECT_EQ(menu->arrowOnWindow(2, "none", nullptr, planetTarget, 0)->getArrow(), nullptr);
    NotifyControl* up = menu->arrowOnWindow(2, "up", u"$money_low_popup", planetTarget, 1);
    EXPECT_EQ(up->getArrow()->uvMode, 3);
    EXPECT_FLOAT_EQ(up->getArrow()->GetX(), 540.0f - 32.0f);
    EXPECT_FLOAT_EQ(up->getArrow()->GetY(), 400.0f - 64.0f);
    // Close to the middle of the cycle, where the swing is near its 50 pixels, so that a bubble
    // wrongly moving along with the arrow would be far off.
    up->setPhase(0.49f);
    up->update(true);
    const float s = NotifyControl::swingAt(up->getPhase());
    EXPECT_FLOAT_EQ(up->getArrow()->GetY(), 400.0f - 64.0f - s);
    Hint* hint = up->getHint();
    const Rect c = hint->getContentRect();
    EXPECT_NEAR(hint->GetX(), 540.0f - (c.right - c.left) / 2.0f, 1e-3f);
    const Rect own = hint->GetAbsoluteRect();
    const float ch = c.bottom - c.top;
    // The distance is counted from the control's top, not from the swung arrow, so the bubble
    // stands still while the arrow moves below it.
    EXPECT_NEAR(hint->GetY(), 400.0f - 114.0f - ch - ((own.bottom - own.top) - ch) / 2.0f, 1e-3f);
    EXPECT_EQ(menu->arrowOnWindow(2, "left", nullptr, planetTarget, 2)->getArrow()->uvMode, 2);
}

TEST_F(Notifications, ScreenArrowsStartWhereTheirSideSays) {
    struct Case {
        std::int32_t side, uv;
        float left, top;
    };
    // The given point is (300, 200). The arrow is centred on its height, 200 - 32 = 168, and only
    // side 3 moves it left by its width, 300 - 64 = 236.
    const Case cases[] = {{1, 3, 300.0f, 168.0f}, {2, 2, 300.0f, 168.0f}, {3, 0, 236.0f, 168.0f}};
    for (const Case& c : cases) {
        NotifyControl* n = menu->arrowWithHintOnWindow(1, "s", u"$money_low_popup", c.side, 330,
                                                       150, 300.0f, 200.0f);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->getKind(), grv::NOTIFY_SCREEN_ARROW);
        EXPECT_EQ(n->getParent(), menu->getHudManager().getWindow("shop"));
        EXPECT_EQ(n->getArrow()->uvMode, c.uv) << c.side;
        EXPECT_FLOAT_EQ(n->getArrow()->GetX(), c.left) << c.side;
        EXPECT_FLOAT_EQ(n->getArrow()->GetY(), c.top) << c.side;
        EXPECT_EQ(n->getHint()->getLayout(), grv::HINT_TUTORIAL);
    }
    NotifyControl* planet =
        menu->arrowWithHintOnWindow(2, "p", u"$money_low_popup", 2, 330, 150, 300.0f, 200.0f);
    // The planet window uses another bubble layout than the shop, although the builder and its
    // arguments are of the same form.
    EXPECT_EQ(planet->getHint()->getLayout(), grv::HINT_PLAIN);

    // Hint only: while animated the bubble takes its stored size.
    NotifyControl* bare =
        menu->arrowWithHintOnWindow(0, "b", u"$money_low_popup", 0, 330, 150, 300.0f, 200.0f);
    EXPECT_EQ(bare->getArrow(), nullptr);
    step();
    // The size passed to the builder is applied by the animated step; a still one would give the
    // HUD's bubble 200 x 100 on side 2.
    EXPECT_FLOAT_EQ(bare->getHintWindow()->GetWidth(), 330.0f);
    EXPECT_FLOAT_EQ(bare->getHintWindow()->GetHeight(), 150.0f);
}

TEST_F(Notifications, TheBuildersWithoutCallersLayOutAndExpire) {
    NotifyControl* still = menu->arrowWithHintOnScreen(0.7f, 0.4f, u"$money_low_popup");
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->getKind(), grv::NOTIFY_STILL);
    Image* arrow = still->getArrow();
    EXPECT_EQ(arrow->GetPositioning(), ruvo::GUI::POSITIONING_PERCENTS);
    EXPECT_FLOAT_EQ(arrow->GetWidth(), 64.0f / 1280.0f);
    EXPECT_FLOAT_EQ(arrow->GetHeight(), 64.0f / 720.0f);
    // The point 0.7 gets its arrow 100 pixels to the left, 0.7 - 0.078125 = 0.621875. The point
    // 0.2 below gets it the same distance to the right.
    EXPECT_FLOAT_EQ(arrow->GetX(), 0.7f - 100.0f / 1280.0f);
    EXPECT_EQ(arrow->uvMode, 1);
    EXPECT_EQ(still->getHint()->getLayout(), grv::HINT_ARROW_TEXT);
    EXPECT_FLOAT_EQ(still->getHint()->GetX(), 0.7f);
    EXPECT_FLOAT_EQ(still->getHint()->GetY(), 0.4f - 0.08f);
    EXPECT_FALSE(inFront(arrow)) << "not brought to front";
    EXPECT_FLOAT_EQ(menu->arrowWithHintOnScreen(0.2f, 0.4f, u"x")->getArrow()->GetX(),
                    0.2f + 100.0f / 1280.0f);

    NotifyControl* world = menu->arrowWithHintInWorld(-30.0f, 5.0f, 7.0f, u"$money_low_popup");
    EXPECT_EQ(world->getKind(), grv::NOTIFY_WORLD_ARROW);
    // A negative x is moved by +100, -30 to 70, and a positive one by -100, 30 to -70. The arrow's
    // turn changes with the sign.
    EXPECT_FLOAT_EQ(world->getPosition().x, 70.0f);
    EXPECT_EQ(world->getArrow()->uvMode, 2);
    Hint* bubble = world->getHint();
    EXPECT_EQ(bubble->getLayout(), grv::HINT_TUTORIAL);
    EXPECT_EQ(bubble->GetPositioning(), ruvo::GUI::POSITIONING_PROJECTED);
    // The bubble is placed from the moved position, not from the x that was passed in: 70 + 410 =
    // 480.
    EXPECT_FLOAT_EQ(bubble->GetX(), 70.0f + 410.0f);
    EXPECT_FLOAT_EQ(bubble->GetY(), 5.0f);
    EXPECT_FLOAT_EQ(bubble->GetZ(), 7.0f);
    NotifyControl* right = menu->arrowInWorld(30.0f, 5.0f, 7.0f, 0, 2, nullptr);
    EXPECT_FLOAT_EQ(right->getPosition().x, -70.0f);
    EXPECT_EQ(right->getArrow()->uvMode, 0);
    EXPECT_EQ(right->getArrow()->GetPositioning(), ruvo::GUI::POSITIONING_PROJECTED);

    // 2000 ms of life each.
    ASSERT_GE(runSteps([&] { return !menu->contains(""); }, 200), 0);
    EXPECT_FALSE(inHud(arrow));
    EXPECT_TRUE(menu->getShown().empty());
}

// A repeated notice must not pile up: the second call finds the pair by name and prolongs the
// bubble instead of adding to the queue.
TEST_F(Notifications, TheNoMoneyNoticePointsAtTheCoinAndQueuesItsBubble) {
    level->showNoMoney();
    NotifyControl* arrow = menu->find("notify_no_money_arrow");
    NotifyControl* bubble = menu->findQueued("notify_no_money");
    ASSERT_TRUE(arrow && bubble);
    EXPECT_EQ(arrow->getKind(), grv::NOTIFY_CONTROL_ARROW);
    EXPECT_EQ(arrow->getTarget(), coin());
    const Rect c = coin()->GetAbsoluteRect();
    EXPECT_FLOAT_EQ(arrow->getArrow()->GetX(), c.right);
    // Half the coin's height less half the arrow's 64 pixels centres the arrow beside the coin.
    EXPECT_FLOAT_EQ(arrow->getArrow()->GetY(), (c.top + c.bottom) / 2.0f - 32.0f);
    EXPECT_EQ(arrow->getArrow()->uvMode, 2) << "pointing at the coin";
    EXPECT_EQ(bubble->getLinkedName(), "notify_no_money_arrow");
    EXPECT_EQ(bubble->getHint()->getIcon(1)->GetTexture(), grv::getEntityIcon(400));
    EXPECT_EQ(captionOf(bubble->getHint()), u"Not enough money!");
    // The linked arrow is shown only with its bubble; nothing else is queued, so the bubble's turn
    // comes at once.
    render();
    EXPECT_TRUE(arrow->getArrow()->IsVisible());

    // 2000 ms, well inside the bubble's 3000, so the second call meets a notice that is still
    // showing.
    steps(100);
    const std::size_t children = hud->GetContainer()->GetChildren().size();
    level->showNoMoney();
    EXPECT_EQ(menu->getShown().size(), 1u);
    EXPECT_EQ(menu->getQueued().size(), 1u);
    EXPECT_EQ(hud->GetContainer()->GetChildren().size(), children);
    EXPECT_EQ(bubble->getStartTime(), now());
    EXPECT_EQ(bubble->getLifetime(), 3000u);
}

// Here the level's status decides whether the menu animates, so the test goes through render() and
// not through step(), which passes the flag directly.
TEST_F(Notifications, TheFreezingTutorialDialogStillsTheHudsNotifications) {
    NotifyControl* n = menu->arrowOnWindow(0, "a", nullptr, coin(), 2);
    level->resetStatus();
    level->overwriteStatus(grv::GAME_STATUS_TUTORIAL_DIALOG);
    // 30 frames take the phase to where a swing would be plainly visible, so an arrow still at the
    // coin's edge has really been held.
    for (int i = 0; i < 30; ++i)
        render();
    EXPECT_FLOAT_EQ(n->getArrow()->GetX(), coin()->GetAbsoluteRect().right);
    level->overwriteStatus(grv::GAME_STATUS_PLAY);
    render();
    // The phase went on during the dialog, so the first frame of play already shows the swing that
    // belongs to it.
    EXPECT_FLOAT_EQ(n->getArrow()->GetX(),
                    coin()->GetAbsoluteRect().right + NotifyControl::swingAt(n->getPhase()));
}

TEST_F(Notifications, TheHudLayoutLoadsWithoutAComplaint) {
    testsupport::LogCapture log;
    // A second menu on the same level, made after the capture began, so that the log holds its
    // loading alone.
    grv::GameMenu another(level, level);
    another.load();
    // The animal help the menu makes notes its preview size; nothing else is said.
    std::string text = log.text();
    const std::string note = "\t\t<li class=\"warning\">Animals RT size 512x512\n</li>\n";
    // The note is cut out only if it is there, and everything left is compared with nothing, so
    // any new message from the loading fails the test.
    if (const std::size_t at = text.find(note); at != std::string::npos)
        text.erase(at, note.size());
    EXPECT_EQ(text, "");
    ASSERT_NE(another.windowOf(grv::NOTIFY_WINDOW_HUD), nullptr);
    // A window type nobody has: logged, and nothing made.
    EXPECT_EQ(another.arrowOnWindow(7, "x", nullptr, coin(), 2), nullptr);
    EXPECT_TRUE(log.contains("UINotifications: no window of type 7"));
}

// A store that lost its layouts: the menu, the HUD layout's own handler, is not deleted with
// the handlers left without a window; it loads what it can, logs what it misses and draws.
TEST_F(Notifications, AHudWithoutItsLayoutsLoadsAndDraws) {
    // Changes the working directory for one scope. The store is looked up relative to it, so
    // inside an empty folder every layout is missing.
    struct InFolder {
        explicit InFolder(const std::string& path) { std::filesystem::current_path(path); }
        ~InFolder() { std::filesystem::current_path(back); }
        // A member's initializer runs before the constructor's body, so this holds the old folder
        // although the constructor changes it at once.
        const std::filesystem::path back = std::filesystem::current_path();
    };
    // Declared outside the inner scope, so the working directory has been changed back before this
    // folder is removed.
    testsupport::TempFolder empty;
    testsupport::LogCapture log;
    {
        // Made before the menu and so destroyed after it: the menu is also torn down without its
        // store.
        const InFolder storeless(empty.path());
        grv::GameMenu bare(level, level);
        bare.load();
        EXPECT_EQ(bare.windowOf(grv::NOTIFY_WINDOW_HUD), nullptr);
        // Drawing must get by without a HUD window, which is null at this point.
        bare.render();
    }
    EXPECT_TRUE(log.contains("Can't locate resource 'store/gui/game_play.ui'")) << log.text();
}

} // namespace
