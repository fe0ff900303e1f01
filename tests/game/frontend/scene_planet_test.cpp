// The planet scene on the sample store: its content and load, icon picking (locked, far side,
// main menu), clicks that start a fly-to and its arrival, the wheel zoom and the idle return,
// the drag with its fling, rest and automatic spin, the faults of a zero drag time and a drag
// back to its start, the cursor leaving, the intro hint, the figure's path by level, the
// critters' and the UFO's cycles, the clouds and the feature switches.
#include "planet_fixture.h"

#include "game/support/screen_driver.h"

#include "graphics/clouds.h"
#include "gui/container.h"
#include "gui/control.h"
#include "gui/menu_manager.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "support/test_support.h"
#include "ui/cutscene_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using grv::ScenePlanet;
using planettest::PlanetHarness;

class Planet : public PlanetHarness {
protected:
    // The record of lid 90 made out of the sample list's last level (the list is short).
    grv::LevelRecord& lastLevel() {
        grv::LevelRecord* last = profile().findLevelByLid(90);
        if (!last) {
            last = profile().findLevelByLid(8);
            last->lid = 90;
        }
        return *last;
    }
    int commandsSent(int command) {
        return int(std::count(frontEnd.calls.begin(), frontEnd.calls.end(),
                              "command " + std::to_string(command) + " 0"));
    }
    int drawsOfAFrame() {
        session->clearCalls();
        frame();
        return callCount("DrawIndexedPrimitive") + callCount("DrawPrimitiveUP") +
               callCount("DrawPrimitive");
    }
    // A drag from one point to another over a few frames, released at once (a throw) or after
    // a resting frame.
    void drag(int fromX, int toX, int steps, bool rest) {
        planet->onPointerMove(fromX, 360);
        planet->onPointerDown(fromX, 360, ruvo::BUTTON_LEFT);
        frame();
        for (int i = 1; i <= steps; ++i) {
            planet->onPointerMove(fromX + (toX - fromX) * i / steps, 360);
            frame();
        }
        if (rest)
            frame();
        planet->onPointerUp(toX, 360, ruvo::BUTTON_LEFT);
    }
    // The dialog's next button clicked through the scene, as the player clicks it.
    void clickHintNext() {
        grv::CutsceneMenu* dialog = planet->getHintDialog();
        ruvo::GUI::Control* next =
            scenetest::findControl(dialog->getMenuManager().getActive(), "cutscene-next");
        ASSERT_NE(next, nullptr);
        const ruvo::Vector2f at = next->GetAbsoluteRect().center();
        const auto x = std::int32_t(at.x), y = std::int32_t(at.y);
        planet->onPointerMove(x, y);
        frame();
        planet->onPointerDown(x, y, ruvo::BUTTON_LEFT);
        planet->onPointerUp(x, y, ruvo::BUTTON_LEFT);
        frame();
    }
    void escapeOnPage(int page);
    // Next until the hint leaves its state (a first click may only finish the page).
    void nextPage() {
        const std::int32_t before = planet->getHintState();
        for (int i = 0; i < 3 && planet->getHintState() == before; ++i)
            ASSERT_NO_FATAL_FAILURE(clickHintNext());
    }
};

TEST_F(Planet, LoadsItsContentIconsDecorationsAndCloudsWithoutAWarning) {
    drawExtra = nullptr;
    planet.reset();
    testsupport::LogCapture log;
    makePlanet();
    EXPECT_EQ(log.count("class=\"warning\"") + log.count("class=\"error\""), 0) << log.text();

    ruvo::Camera& camera = *planet->getCamera();
    EXPECT_EQ(camera.getNear(), 1.0f);
    EXPECT_EQ(camera.getFar(), 7071.0f);
    EXPECT_EQ(camera.getFov(), 25.0f);
    EXPECT_EQ(camera.getPosition().z, 1900.0f);
    EXPECT_EQ(planet->getZoomStep(), 3);

    ruvo::MOModel* body = ruvo::ContentManager::getInstance().LoadModel("store/models/planet.mob");
    ASSERT_EQ(planet->getIconSpheres().size(), 4u);
    for (std::int32_t id = 1; id <= 4; ++id) {
        const ScenePlanet::IconSphere& icon = planet->getIconSpheres()[std::size_t(id - 1)];
        EXPECT_EQ(icon.id, id);
        EXPECT_EQ(icon.radius, 100.0f);
        const ruvo::MOTag* tag = body->getTag("tag_icon_" + std::to_string(id));
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(icon.position.x, tag->position.x);
        EXPECT_EQ(icon.position.z, tag->position.z);
    }
    // Every decoration tag once, in the four kinds' order, each of a variant 0 to 3.
    const char* const prefixes[] = {"tag_tree_planet", "tag_tree_autumn", "tag_tree_winter",
                                    "tag_grass"};
    std::size_t expected = 0;
    for (const char* prefix : prefixes)
        expected += body->getTagsByPrefix(prefix).size();
    ASSERT_GT(expected, 40u);
    ASSERT_EQ(planet->getDecorations().size(), expected);
    std::int32_t lastKind = 0;
    std::vector<int> variants(4, 0);
    for (const auto& decoration : planet->getDecorations()) {
        EXPECT_GE(decoration->kind, lastKind);
        lastKind = decoration->kind;
        EXPECT_EQ(decoration->tag.name.rfind(prefixes[decoration->kind], 0), 0u);
        ASSERT_GE(decoration->variant, 0);
        ASSERT_LE(decoration->variant, 3);
        ++variants[std::size_t(decoration->variant)];
    }
    for (int count : variants)
        EXPECT_GT(count, 0);
    // Three rows of clouds, and a second fill adds none.
    EXPECT_EQ(planet->getClouds()->clouds.size(), 32u);
    planet->createClouds();
    EXPECT_EQ(planet->getClouds()->clouds.size(), 32u);
    EXPECT_EQ(planet->getClouds()->shapes.size(), 9u);
}

TEST_F(Planet, IconsArePickedOnlyWhenUnlockedOnTheNearSideAndOutsideTheMainMenu) {
    // At the starting view the player's farm (icon 4) faces the camera and the town (icon 1)
    // lies on the far side, behind the ball.
    struct Case {
        const char* what;
        std::int32_t icon;
        bool unlocked;
        std::int32_t state;
        std::int32_t hovered;
    } cases[] = {
        {"near, unlocked", 4, true, grv::FRONTEND_STATE_PLANET_MENU, 4},
        {"near, locked", 4, false, grv::FRONTEND_STATE_PLANET_MENU, 0},
        {"near, main menu", 4, true, grv::FRONTEND_STATE_MAIN_MENU, 0},
        {"far side", 1, true, grv::FRONTEND_STATE_PLANET_MENU, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makePlanet();
        unlockAll(profile(), c.unlocked);
        frontEnd.screenState = c.state;
        frame();
        std::int32_t x, y;
        pointAt(c.icon, x, y);
        EXPECT_EQ(planet->getHoveredIcon(), c.hovered);
    }
    // A locked location's icon meshes are hidden; unlocked ones show.
    ruvo::MOModel* body = ruvo::ContentManager::getInstance().LoadModel("store/models/planet.mob");
    unlockAll(profile(), false);
    profile().setUnlockFlag(1, true); // the player's farm
    frame();
    EXPECT_EQ(body->getMesh("planet_icon_4")->visible, 1);
    EXPECT_EQ(body->getMesh("icon_4_flowers")->visible, 1);
    EXPECT_EQ(body->getMesh("planet_icon_1")->visible, 0);
    EXPECT_EQ(body->getMesh("planet_icon_2")->visible, 0);
    EXPECT_EQ(body->getMesh("planet")->visible, 1);
}

TEST_F(Planet, AReleaseAtThePressPointOverAnIconFliesThereAndOnePixelOffDoesNot) {
    unlockAll(profile());
    frame();
    std::int32_t x, y;
    pointAt(4, x, y);
    ASSERT_EQ(planet->getHoveredIcon(), 4);
    // One pixel off: a drag, no flight.
    planet->onPointerDown(x, y, ruvo::BUTTON_LEFT);
    planet->onPointerUp(x + 1, y, ruvo::BUTTON_LEFT);
    EXPECT_FALSE(planet->isFlying());
    frame();
    pointAt(4, x, y);
    planet->onPointerDown(x, y, ruvo::BUTTON_LEFT);
    planet->onPointerUp(x, y, ruvo::BUTTON_LEFT);
    EXPECT_TRUE(planet->isFlying());
    EXPECT_EQ(planet->getTargetDistance(), 600.0f);
    EXPECT_EQ(planet->getZoomStep(), 3); // the step is the wheel's, not the flight's
    // Icon 4 is the player's farm: type 2, command 11.
    ASSERT_GE(runUntil([&] { return !planet->isFlying(); }, 600), 0);
    EXPECT_EQ(commandsSent(11), 1);
    EXPECT_EQ(frontEnd.calls.size(), 1u);
}

TEST_F(Planet, EachFlightEndsAtItsPresetAndTheNearDistanceAndSendsItsCommandOnce) {
    const std::int32_t commands[] = {13, 10, 11, 12};
    for (std::int32_t type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        makePlanet();
        frontEnd.calls.clear();
        frame();
        planet->startFlyToLocation(type);
        // Not there yet after a second, and there within the ten seconds.
        frames(50);
        EXPECT_TRUE(planet->isFlying());
        EXPECT_EQ(frontEnd.calls.size(), 0u);
        const int took = runUntil([&] { return !planet->isFlying(); }, 510);
        ASSERT_GE(took, 0);
        EXPECT_EQ(planet->getCamera()->getPosition().z, 600.0f);
        // The arrival frame's spin step turns it on by a hair after the arrival test.
        EXPECT_LT(angleBetween(orientation(), ScenePlanet::presetOf(type)), 0.004f);
        frames(20);
        EXPECT_EQ(commandsSent(commands[type]), 1);
        EXPECT_EQ(frontEnd.calls.size(), 1u);
    }
    // After the turn the location's icon stands in front of the close-up camera.
    unlockAll(profile());
    for (std::int32_t id = 1; id <= 4; ++id) {
        SCOPED_TRACE(id);
        makePlanet();
        frame();
        planet->startFlyToLocation(ScenePlanet::typeOfIcon(id));
        ASSERT_GE(runUntil([&] { return !planet->isFlying(); }, 510), 0);
        const ruvo::Vector3f at = screenOf(iconPosition(id));
        EXPECT_NEAR(at.x, width / 2.0f, width * 0.1f);
        EXPECT_NEAR(at.y, height / 2.0f, height * 0.2f);
    }
}

TEST_F(Planet, APressOrAWheelStepCancelsAFlightWhereThePlanetIs) {
    for (int wheel : {0, int(ruvo::BUTTON_WHEEL_BACK)}) {
        SCOPED_TRACE(wheel);
        makePlanet();
        frontEnd.calls.clear();
        frame();
        planet->startFlyToLocation(3);
        frames(30);
        const ruvo::Quaternionf there = orientation();
        if (wheel)
            planet->onPointerUp(640, 360, wheel);
        else
            planet->onPointerDown(640, 360, ruvo::BUTTON_LEFT);
        EXPECT_FALSE(planet->isFlying());
        if (!wheel)
            planet->onPointerUp(640, 360, ruvo::BUTTON_LEFT);
        frame();
        // Only the slow spin moves it on: nowhere near the preset.
        EXPECT_LT(angleBetween(orientation(), there), 0.01f);
        frames(600);
        EXPECT_EQ(frontEnd.calls.size(), 0u);
    }
}

TEST_F(Planet, WheelStepsWithinTwoHundredMillisecondsCountOnceAndStayInRange) {
    frame();
    const float distances[] = {600.0f, 1033.3334f, 1466.6667f, 1900.0f};
    auto wheel = [&](int button) { planet->onPointerUp(640, 360, button); };
    auto later = [&] {
        advanceTick(201);
        frame();
    };
    wheel(ruvo::BUTTON_WHEEL_FORWARD);
    wheel(ruvo::BUTTON_WHEEL_FORWARD); // too soon
    EXPECT_EQ(planet->getZoomStep(), 2);
    EXPECT_FLOAT_EQ(planet->getTargetDistance(), distances[2]);
    later();
    wheel(ruvo::BUTTON_WHEEL_FORWARD);
    EXPECT_EQ(planet->getZoomStep(), 1);
    EXPECT_FLOAT_EQ(planet->getTargetDistance(), distances[1]);
    // The early one restarts the wait.
    advanceTick(150);
    frame();
    wheel(ruvo::BUTTON_WHEEL_FORWARD);
    EXPECT_EQ(planet->getZoomStep(), 1);
    advanceTick(150);
    frame();
    wheel(ruvo::BUTTON_WHEEL_FORWARD);
    EXPECT_EQ(planet->getZoomStep(), 1);
    later();
    wheel(ruvo::BUTTON_WHEEL_FORWARD);
    EXPECT_EQ(planet->getZoomStep(), 0);
    EXPECT_EQ(planet->getTargetDistance(), distances[0]);
    later();
    wheel(ruvo::BUTTON_WHEEL_FORWARD);
    EXPECT_EQ(planet->getZoomStep(), 0);
    // The camera arrives exactly, tilted towards the surface below 1000.
    frames(100);
    ruvo::Camera& camera = *planet->getCamera();
    EXPECT_EQ(camera.getPosition().z, 600.0f);
    EXPECT_EQ(camera.getPosition().y, -400.0f);
    EXPECT_EQ(camera.getTarget().z, 350.0f);
    for (int step = 1; step <= 3; ++step) {
        later();
        wheel(ruvo::BUTTON_WHEEL_BACK);
        EXPECT_EQ(planet->getZoomStep(), step);
        EXPECT_FLOAT_EQ(planet->getTargetDistance(), distances[step]);
    }
    later();
    wheel(ruvo::BUTTON_WHEEL_BACK);
    EXPECT_EQ(planet->getZoomStep(), 3);
    frames(100);
    EXPECT_EQ(camera.getPosition().z, 1900.0f);
    EXPECT_EQ(camera.getTarget().z, 0.0f);
}

TEST_F(Planet, TenSecondsWithoutPointerEventsZoomBackOut) {
    frame();
    planet->onPointerUp(640, 360, ruvo::BUTTON_WHEEL_FORWARD);
    ASSERT_EQ(planet->getZoomStep(), 2);
    frames(499); // 9.98 s
    EXPECT_EQ(planet->getZoomStep(), 2);
    planet->onPointerMove(600, 300); // any pointer event starts the count again
    frames(499);
    EXPECT_EQ(planet->getZoomStep(), 2);
    frames(2);
    EXPECT_EQ(planet->getZoomStep(), 3);
    EXPECT_EQ(planet->getTargetDistance(), 1900.0f);
}

TEST_F(Planet, TheSpinStartsAfterTenIdleSecondsAndSpeedsUpToItsLimit) {
    // After the view reset the spin may start at once; it speeds up after 0.6 s.
    frames(25);
    EXPECT_EQ(planet->getSpinSpeed(), 0.0f);
    frames(20);
    EXPECT_GT(planet->getSpinSpeed(), 0.0f);
    frames(200);
    EXPECT_EQ(planet->getSpinSpeed(), ScenePlanet::kSpinLimit);
    EXPECT_GT(angleBetween(orientation(), ruvo::Quaternionf::identity()), 0.01f);

    // A drag that rests before its release stops it, and the planet stays for ten seconds.
    drag(600, 700, 3, true);
    EXPECT_EQ(planet->getSpinSpeed(), 0.0f);
    frame();
    const ruvo::Matrix4f after = planet->getRotation();
    frames(495);
    EXPECT_EQ(turnBetween(planet->getRotation(), after), 0.0f);
    frames(60);
    EXPECT_GT(turnBetween(planet->getRotation(), after), 1e-4f);
}

TEST_F(Planet, AQuickThrowKeepsTurningAndSlowsDownWhileARestingReleaseThrowsNothing) {
    frame();
    drag(500, 620, 3, true);
    frame();
    ruvo::Matrix4f before = planet->getRotation();
    frames(20);
    EXPECT_EQ(turnBetween(planet->getRotation(), before), 0.0f);

    drag(500, 620, 3, false);
    EXPECT_EQ(planet->getInertia(), 0.1f); // the fling, at most 0.1
    frame();
    before = planet->getRotation();
    frame();
    const float early = turnBetween(planet->getRotation(), before);
    EXPECT_GT(early, 1e-4f);
    frames(100);
    before = planet->getRotation();
    frame();
    const float late = turnBetween(planet->getRotation(), before);
    EXPECT_GT(late, 0.0f);
    EXPECT_LT(late, early * 0.5f);
    EXPECT_EQ(planet->getInertia(), 0.005f);
}

TEST_F(Planet, AZeroDragTimeAndADragBackToItsStartLeaveTheRotationFinite) {
    frame();
    // A throw first, so the drag quaternion is not the identity.
    drag(500, 620, 3, false);
    frames(3);
    // Press and release in one frame where the throw ended: no time and no distance for the
    // fling (0 / 0).
    planet->onPointerDown(620, 360, ruvo::BUTTON_LEFT);
    planet->onPointerUp(620, 360, ruvo::BUTTON_LEFT);
    frames(5);
    EXPECT_TRUE(finite(planet->getRotation()));
    EXPECT_TRUE(std::isfinite(planet->getInertia()));
    // Out and straight back in the last frame: the arcball gives (0, 0, 0, 0).
    planet->onPointerDown(500, 360, ruvo::BUTTON_LEFT);
    frame();
    planet->onPointerMove(620, 360);
    frame();
    planet->onPointerMove(500, 360);
    frame();
    EXPECT_EQ(planet->dragRotation.w, 0.0f);
    planet->onPointerUp(500, 360, ruvo::BUTTON_LEFT);
    frames(5);
    EXPECT_TRUE(finite(planet->getRotation()));
    // And the spin comes back after the idle time.
    frames(560);
    EXPECT_GT(planet->getSpinSpeed(), 0.0f);
    EXPECT_TRUE(finite(planet->getRotation()));
}

TEST_F(Planet, TheCursorLeavingTheWindowEndsADrag) {
    frame();
    planet->onPointerDown(500, 360, ruvo::BUTTON_LEFT);
    planet->onPointerMove(560, 360);
    frame();
    ASSERT_TRUE(planet->isDragging());
    planet->cursorInside = false;
    frame();
    // Released at the press point: the drag is over and later moves do not take it up.
    EXPECT_FALSE(planet->isDragging());
    planet->cursorInside = true;
    planet->onPointerMove(700, 360);
    frame();
    EXPECT_FALSE(planet->isDragging());
    // Without leaving, the same drag goes on.
    planet->onPointerDown(500, 360, ruvo::BUTTON_LEFT);
    planet->onPointerMove(560, 360);
    frame();
    frame();
    EXPECT_TRUE(planet->isDragging());
}

TEST_F(Planet, TheIntroHintShowsOnceAfterTheLastLevelWithTwoPagesOrEscape) {
    grv::LevelRecord& last = lastLevel();
    // Not done yet, or hints off: no hint.
    planet->onEnter();
    EXPECT_EQ(planet->getHintState(), 0);
    last.flags |= grv::LevelRecord::FLAG_DONE;
    profile().setHintsOff(true);
    planet->onEnter();
    EXPECT_EQ(planet->getHintState(), 0);
    EXPECT_FALSE(planet->isBusy());
    profile().setHintsOff(false);

    planet->onEnter();
    ASSERT_EQ(planet->getHintState(), 1);
    EXPECT_TRUE(planet->isBusy());
    grv::CutsceneMenu* dialog = planet->getHintDialog();
    EXPECT_EQ(dialog->getMode(), grv::CUTSCENE_MODE_TUTORIAL);
    frames(80);
    // The planet takes no pointer input meanwhile.
    planet->onPointerDown(200, 200, ruvo::BUTTON_LEFT);
    planet->onPointerUp(220, 200, ruvo::BUTTON_LEFT);
    EXPECT_FALSE(planet->isDragging());
    planet->onPointerUp(640, 360, ruvo::BUTTON_WHEEL_FORWARD);
    EXPECT_EQ(planet->getZoomStep(), 3);

    const int saves = profile().getSaveCalls();
    ASSERT_NO_FATAL_FAILURE(nextPage());
    EXPECT_EQ(planet->getHintState(), 2);
    EXPECT_FALSE(profile().isHelpNotificationDone(41));
    ASSERT_NO_FATAL_FAILURE(nextPage());
    EXPECT_EQ(planet->getHintState(), 0);
    EXPECT_FALSE(planet->isBusy());
    EXPECT_TRUE(profile().isHelpNotificationDone(41));
    EXPECT_EQ(profile().getSaveCalls(), saves + 1);
    planet->onEnter();
    EXPECT_EQ(planet->getHintState(), 0);
}

// Escape on either page does what the last "next" does; other keys do nothing.
void Planet::escapeOnPage(int page) {
    lastLevel().flags |= grv::LevelRecord::FLAG_DONE;
    planet->onEnter();
    ASSERT_EQ(planet->getHintState(), 1);
    frames(80);
    if (page == 2) {
        ASSERT_NO_FATAL_FAILURE(nextPage());
    }
    ASSERT_EQ(planet->getHintState(), page);
    planet->onKeyReleased('A', 0, 0);
    EXPECT_EQ(planet->getHintState(), page);
    const int saves = profile().getSaveCalls();
    planet->onKeyReleased(ScenePlanet::kKeyEscape, 0, 0);
    EXPECT_EQ(planet->getHintState(), 0);
    EXPECT_TRUE(profile().isHelpNotificationDone(41));
    EXPECT_EQ(profile().getSaveCalls(), saves + 1);
}

TEST_F(Planet, EscapeClosesTheHintOnItsFirstPage) {
    escapeOnPage(1);
}

TEST_F(Planet, EscapeClosesTheHintOnItsSecondPage) {
    escapeOnPage(2);
}

TEST_F(Planet, TheFigureWalksThePathOfTheLatestOpenLevel) {
    // The sample list opens lid 1 only; its record stands in for each latest level.
    grv::LevelRecord* first = profile().findLevelByLid(1);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(profile().getLatestOpenLevel(), first);
    // With no open level the path runs, but no tag is chosen, so the figure is not drawn.
    first->flags = 0;
    planet->onEnter();
    EXPECT_EQ(planet->getFigureTag(), nullptr);
    first->flags = grv::LevelRecord::FLAG_OPEN;
    struct Case {
        std::int32_t lid;
        const char* tag;
    } cases[] = {{1, "tag_npc_2"},  {15, "tag_npc_2"}, {16, "tag_npc_4"},  {20, "tag_npc_4"},
                 {21, "tag_npc_1"}, {50, "tag_npc_1"}, {51, "tag_npc_3"},  {80, "tag_npc_3"},
                 {81, "tag_npc_2"}, {90, "tag_npc_2"}, {120, "tag_npc_2"}, {70, "tag_npc_3"},
                 {91, "tag_npc_3"}};
    for (const Case& c : cases) {
        first->lid = c.lid;
        planet->onEnter();
        ASSERT_NE(planet->getFigureTag(), nullptr) << c.lid;
        EXPECT_STREQ(planet->getFigureTag(), c.tag) << c.lid;
    }
    first->lid = 1;
}

TEST_F(Planet, ExactlyOneCritterPathPlaysAndThePathsTakeTurns) {
    std::vector<int> order;
    for (int i = 0; i < 800; ++i) {
        frame();
        int playing = 0, which = -1;
        for (int p = 0; p < 3; ++p)
            if (planet->critterPaths[std::size_t(p)]->playing) {
                ++playing;
                which = p;
            }
        ASSERT_EQ(playing, 1) << "frame " << i;
        if (order.empty() || order.back() != which) {
            order.push_back(which);
            // The walk starts at once with the last path.
            if (which == 2) {
                EXPECT_EQ(stringFromNamePointer(planet->hare->currentAnimation), "walk");
                EXPECT_EQ(stringFromNamePointer(planet->squirrel->currentAnimation), "walk");
            }
        }
    }
    ASSERT_GE(order.size(), 4u);
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], int(i % 3));
}

TEST_F(Planet, TheUfoStealsInEightLightStepsThenTakesTheNextPath) {
    std::vector<int> paths;
    std::vector<int> steps;
    for (int i = 0; i < 3000 && paths.size() < 5; ++i) {
        frame();
        if (paths.empty() || paths.back() != planet->ufoPathIndex)
            paths.push_back(planet->ufoPathIndex);
        if (steps.empty() || steps.back() != planet->ufoLightStep)
            steps.push_back(planet->ufoLightStep);
        // The light only works while the path rests.
        if (planet->ufoPath->playing) {
            EXPECT_TRUE(planet->ufoLightStep == 0 || !planet->ufoLight->playing);
        }
    }
    ASSERT_GE(paths.size(), 5u);
    EXPECT_EQ(paths, (std::vector<int>{1, 2, 3, 1, 2}));
    ASSERT_GE(steps.size(), 9u);
    EXPECT_EQ(std::vector<int>(steps.begin(), steps.begin() + 9),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_EQ(stringFromNamePointer(planet->ufoPath->currentAnimation),
              "animation_" + std::to_string(planet->ufoPathIndex));
}

TEST_F(Planet, EachFeatureSwitchRemovesItsDraws) {
    unlockAll(profile());
    frames(2);
    const int all = drawsOfAFrame();
    for (const char* feature : {"PLANET_TREE", "PLANET_GRASS", "PLANET_STONE", "PLANET_CLOUD",
                                "PLANET_TREE_LOWER", "PLANET_GRASS_LOWER"}) {
        SCOPED_TRACE(feature);
        switchOff(feature);
        frame();
        EXPECT_LT(drawsOfAFrame(), all);
        ruvo::FeatureTable::getInstance().loadFromText("");
    }
    EXPECT_EQ(drawsOfAFrame(), all);
    // The animation switches freeze the trees and grass.
    switchOff("PLANET_ANIMATION_TREE");
    const float time = planet->trees[0]->time;
    frames(5);
    EXPECT_EQ(planet->trees[0]->time, time);
    ruvo::FeatureTable::getInstance().loadFromText("");
    frames(5);
    EXPECT_NE(planet->trees[0]->time, time);
}

TEST_F(Planet, DecorationsBehindThePlanetAreNotDrawn) {
    // Turned half round, the front decorations go behind: fewer draws than at the start.
    frames(2);
    const int front = drawsOfAFrame();
    planet->startFlyToLocation(1); // the town lies on the far side at the start
    ASSERT_GE(runUntil([&] { return !planet->isFlying(); }, 510), 0);
    planet->onPointerDown(1, 1, ruvo::BUTTON_LEFT); // hold it still
    planet->onPointerUp(1, 1, ruvo::BUTTON_LEFT);
    int seen = 0;
    const float* m = planet->getRotation().m;
    for (const auto& decoration : planet->getDecorations()) {
        const ruvo::Vector3f& p = decoration->tag.position;
        seen += p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14] >= -180.0f ? 1 : 0;
    }
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, int(planet->getDecorations().size()));
    EXPECT_NE(drawsOfAFrame(), front);
}

TEST_F(Planet, CommandOneUnfoldsTheMapAndOthersDoNothing) {
    EXPECT_FALSE(planet->isMapUnfolded());
    planet->onCommand(2, 0);
    EXPECT_FALSE(planet->isMapUnfolded());
    frames(2);
    const int folded = drawsOfAFrame();
    planet->onCommand(1, 0);
    EXPECT_TRUE(planet->isMapUnfolded());
    // The map instead of the decorations.
    EXPECT_LT(drawsOfAFrame(), folded);
    planet->onCommand(1, 0);
    EXPECT_FALSE(planet->isMapUnfolded());
    EXPECT_EQ(drawsOfAFrame(), folded);
}

} // namespace

namespace {

TEST_F(Planet, TheSatelliteSoundsAfterTenSecondsAndThenAtRandomWhenDone) {
    const std::string beep = "play store/sounds/sfx_sattelite.wav";
    auto beeps = [&] {
        const std::vector<std::string> lines = sound().take();
        return int(std::count(lines.begin(), lines.end(), beep));
    };
    sound().take();
    frames(495); // 9.9 s
    EXPECT_EQ(beeps(), 0);
    ASSERT_GE(runUntil([&] { return beeps() == 1; }, 10), 0);
    // The next one comes a whole number of seconds up to a minute later...
    const float next = planet->satelliteCountdown;
    EXPECT_GE(next, 0.0f);
    EXPECT_LE(next, 60.0f);
    EXPECT_EQ(next, std::floor(next));
    // ...and not before the quarter-second beep has ended.
    planet->satelliteCountdown = 0.1f;
    frames(10);
    EXPECT_EQ(beeps(), 0);
    frames(5);
    EXPECT_EQ(beeps(), 1);
}

} // namespace
