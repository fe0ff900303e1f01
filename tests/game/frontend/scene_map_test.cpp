// The world map on the scene harness with the sample store's board and a fixture level list:
// the panels of the givers with levels at their tags (nudged by the window size) and rebuilt on
// a resize, the camera, the location icons by the unlock bytes, the first-visit help, F1 with
// and without the developer marker, Escape, the trees on their tags, a damaged board and the
// tear-down while the music plays.
#include "frontend/scene_map.h"

#include "game/support/level_list.h"
#include "game/support/scene_harness.h"

#include "frontend/front_end_codes.h"
#include "graphics/camera.h"
#include "gui/button.h"
#include "gui/container.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "profile/levels_database.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "support/test_support.h"
#include "ui/map_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using grv::SceneMap;
using ruvo::Rect;

// The tests set up the profile, the content store or the window size, build a map, step frames,
// and then read the scene's public fields and its controls by name. Control names tie the two
// sides together: a giver's code, 0 to 8, gives the number in its panel and list names and the
// word in its button name. Set-up that the load must see has to come before loaded(); later
// changes to the levels or the window size reach the panels only through a rebuild. Pointers to
// controls last no longer than the panels they came from, so they are looked up again after a
// rebuild.
ruvo::ContentManager& content() {
    return ruvo::ContentManager::getInstance();
}

// The alien's two levels and a third of the grandma's beside the sample's one level of every
// other giver.
const char kFixtureLevels[] = R"(<levels>
  <level lid="201" name="t_alien_1" localizedName="$level_2_first_harvest" giver="alien" scene="scene_village"/>
  <level lid="202" name="t_alien_2" localizedName="$level_3_market_day" giver="alien" scene="scene_town"/>
  <level lid="203" name="t_grandma" localizedName="$level_4_mayors_order" giver="grandma" scene="scene_town"/>
</levels>)";

// The index is the giver code, so the order matters: code 3 must give "button-head". If
// kGiverCount grew without a new name here, the last entry would be null and giverButton() would
// append a null pointer to a string.
constexpr const char* kGiverNames[SceneMap::kGiverCount] = {
    "granddad", "grandma", "pet", "head", "confect", "mayor", "chef", "trader", "alien"};

class SceneMapTest : public scenetest::SceneHarness {
protected:
    // The marker folder is set through a static call and would outlive the test that set it, so it
    // is reset here. Some tests have already destroyed their scene by now, so destroyScene() also
    // has to cope with having none.
    void TearDown() override {
        destroyScene();
        ruvo::GUI::setDeveloperMarkerFolder("");
        SceneHarness::TearDown();
    }

    // A failure is reported but does not stop the test. Levels added after the load show on the
    // map only once the panels are built again.
    void addLevels(const char* xml) { EXPECT_TRUE(scenetest::addLevels(profile(), xml)); }

    // The load itself builds the panels and sets the help's visibility, so tests can check both
    // without running a frame. The reference is dead after destroyScene().
    SceneMap& loaded() {
        auto& map = makeScene<SceneMap>();
        map.load();
        return map;
    }

    // Gives null both when there is no container and when there is no such child, so a test can
    // check that a control is absent. Level buttons are not looked up here but in the container of
    // their giver's list.
    static ruvo::GUI::Control* inContainer(SceneMap& map, const std::string& name) {
        ruvo::GUI::Container* container = map.getMenu().panelContainer();
        return container ? container->FindChild(name.c_str()) : nullptr;
    }
    // Looks in the map window, where the help controls and the cutscene buttons are, and not in
    // the panel container.
    static ruvo::GUI::Control* inMap(SceneMap& map, const char* name) {
        ruvo::GUI::Window* window = map.getMenu().mapWindow();
        return window ? window->GetContainer()->FindChild(name) : nullptr;
    }
    static ruvo::GUI::Control* giverButton(SceneMap& map, std::int32_t giver) {
        return inContainer(map, std::string("button-") + kGiverNames[giver]);
    }
    // The givers that have a button on the map.
    static std::vector<std::int32_t> giversShown(SceneMap& map) {
        std::vector<std::int32_t> shown;
        // Goes through the codes in rising order, so the result can be compared directly with a
        // sorted list.
        for (std::int32_t giver = 0; giver < SceneMap::kGiverCount; ++giver)
            if (giverButton(map, giver))
                shown.push_back(giver);
        return shown;
    }
    // A missing tag gives a default vector, so it shows up as a wrong position and not as a crash.
    // The ground itself must be loaded.
    static ruvo::Vector3f tagPosition(SceneMap& map, std::int32_t giver) {
        const ruvo::MOTag* tag = map.ground->getTag(SceneMap::giverTagName(giver));
        return tag ? tag->position : ruvo::Vector3f{};
    }
    // Changes only the size the owner reports. The panels stay where they are until buildPanels()
    // or onResize() runs, while the camera picks the size up on the next frame.
    void resizeTo(std::int32_t w, std::int32_t h) {
        owner().setWidth(w);
        owner().setHeight(h);
    }
};

TEST_F(SceneMapTest, OnlyGiversWithLevelsGetPanelsAtTheirTags) {
    // Starts before the load, because the messages that matter are written during it.
    testsupport::LogCapture capture;
    auto& map = loaded();
    frames(2);
    // Everything the map loads is in the sample store.
    EXPECT_EQ(capture.count("Can't locate"), 0) << capture.text();
    EXPECT_EQ(capture.count("does not exist"), 0) << capture.text();
    EXPECT_EQ(capture.count("not found"), 0) << capture.text();
    ASSERT_NE(map.ground, nullptr);
    EXPECT_EQ(map.location, SceneMap::kSceneId);
    // The sample's levels: one for every giver but the alien.
    EXPECT_EQ(giversShown(map), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(inContainer(map, "list-8"), nullptr);
    EXPECT_EQ(inContainer(map, "panel_8"), nullptr);
    // Three controls a giver, nothing else.
    EXPECT_EQ(map.getMenu().panelContainer()->GetChildren().size(), 8u * 3u);
    // These three must stand exactly on their tags, so they have to be givers without a nudge at
    // the harness's own size. The chef, code 6, is shifted by 50 at each size in the nudge test
    // and would be a poor choice.
    for (std::int32_t giver : {0, 3, 7}) {
        SCOPED_TRACE(kGiverNames[giver]);
        ruvo::GUI::Control* button = giverButton(map, giver);
        ASSERT_NE(button, nullptr);
        const ruvo::Vector3f at = tagPosition(map, giver);
        EXPECT_FLOAT_EQ(button->GetX(), at.x);
        EXPECT_FLOAT_EQ(button->GetY(), at.y);
        EXPECT_FLOAT_EQ(button->GetZ(), at.z);
        EXPECT_NE(inContainer(map, "list-" + std::to_string(giver)), nullptr);
    }
}

TEST_F(SceneMapTest, TheNudgesFollowTheWindowSize) {
    // Without the fixture the alien has no level and so no controls, and the loop over all nine
    // givers would stop at code 8.
    addLevels(kFixtureLevels);
    auto& map = loaded();
    struct Case {
        std::int32_t width, height;
        // Indexed by giver code, then 0 for x and 1 for y. At 1024 x 768 the head, code 3, has
        // {20, -10}: 20 is added to the tag's x and 10 taken from its y.
        float nudge[SceneMap::kGiverCount][2];
    };
    // granddad, grandma, pet, head, confect, mayor, chef, trader, alien
    const Case cases[] = {
        {1024,
         768,
         {{28, 0}, {-28, 0}, {0, 0}, {20, -10}, {0, 0}, {-50, -10}, {50, 0}, {0, 0}, {0, -10}}},
        {1280, 1024, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {-50, -10}, {0, 0}, {50, 0}, {0, 0}, {0, 0}}},
        {1920, 1080, {{-30, 0}, {30, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 0}, {0, 0}, {0, 0}}},
        {1280, 720, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        resizeTo(c.width, c.height);
        // Called directly because resizeTo() moves nothing. The same map is rebuilt for each size,
        // so a nudge must be applied to the tag's position and not to the last result: after four
        // passes the chef is still 50 from its tag, not 200.
        map.buildPanels();
        for (std::int32_t giver = 0; giver < SceneMap::kGiverCount; ++giver) {
            SCOPED_TRACE(kGiverNames[giver]);
            const ruvo::Vector3f at = tagPosition(map, giver);
            // The button, panel and list of a giver must move together by the same nudge.
            for (const std::string& name :
                 {std::string("button-") + kGiverNames[giver], "panel_" + std::to_string(giver),
                  "list-" + std::to_string(giver)}) {
                ruvo::GUI::Control* control = inContainer(map, name);
                ASSERT_NE(control, nullptr) << name;
                EXPECT_FLOAT_EQ(control->GetX(), at.x + c.nudge[giver][0]) << name;
                EXPECT_FLOAT_EQ(control->GetY(), at.y + c.nudge[giver][1]) << name;
            }
        }
    }
    resizeTo(width, height);
}

TEST_F(SceneMapTest, AResizeRebuildsEveryPanelFromTheLevelsAsTheyAreNow) {
    auto& map = loaded();
    frames(2);
    // What a rebuild must undo or bring: a hidden panel, a renamed caption, new levels.
    inContainer(map, "panel_0")->SetVisible(false);
    // The button's name carries the level's index in the profile, not its lid, so the index is
    // looked up by the level's name.
    const std::string first =
        "button-level-" + std::to_string(profile().findIndexByName("1_warm_welcome"));
    auto* level = dynamic_cast<ruvo::GUI::Button*>(
        inContainer(map, "list-0")->GetContainer()->FindChild(first.c_str()));
    ASSERT_NE(level, nullptr);
    level->SetCaptionF(u"changed");
    addLevels(kFixtureLevels);

    // The size passed is the one the window already has, so the rebuild must not depend on the
    // size having changed.
    map.onResize(width, height);
    EXPECT_EQ(giversShown(map), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Nine givers with three controls each make 27. Had the 24 old controls stayed, there would be
    // more.
    EXPECT_EQ(map.getMenu().panelContainer()->GetChildren().size(), 9u * 3u);
    EXPECT_TRUE(inContainer(map, "panel_0")->IsVisible());
    // Looked up again because the rebuild replaces the buttons; the pointer from before onResize()
    // must not be used any more.
    level = dynamic_cast<ruvo::GUI::Button*>(
        inContainer(map, "list-0")->GetContainer()->FindChild(first.c_str()));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(std::u16string(level->GetCaption()), u"1");
    // The grandma has her sample level and lid 203; the alien has lids 201 and 202.
    EXPECT_EQ(inContainer(map, "list-1")->GetContainer()->GetChildren().size(), 2u);
    EXPECT_EQ(inContainer(map, "list-8")->GetContainer()->GetChildren().size(), 2u);
    frames(2);
}

TEST_F(SceneMapTest, TheCameraSettlesOnThePresetAndStandsHigherOnCrowdedSizes) {
    auto& map = loaded();
    struct Case {
        std::int32_t width, height;
        float z;
    };
    // The rows 1280 x 1024 and 1280 x 720 share a width but expect different heights, so the width
    // alone cannot decide the case.
    const Case cases[] = {
        {1024, 768, 700.0f},
        {1280, 1024, 700.0f},
        {1280, 720, SceneMap::kPresetPosition.z},
        {1920, 1080, SceneMap::kPresetPosition.z},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        resizeTo(c.width, c.height);
        // Starting on the preset leaves the easing nothing to do, so the frame shows only the
        // effect of the window size. The raised height of 700 must be there after this one frame.
        map.cameraPosition = SceneMap::kPresetPosition;
        frame();
        ASSERT_NE(map.camera, nullptr);
        EXPECT_FLOAT_EQ(map.camera->getPosition().x, SceneMap::kPresetPosition.x);
        EXPECT_FLOAT_EQ(map.camera->getPosition().y, SceneMap::kPresetPosition.y);
        EXPECT_FLOAT_EQ(map.camera->getPosition().z, c.z);
        EXPECT_FLOAT_EQ(map.camera->getTarget().y, SceneMap::kPresetTarget.y);
        EXPECT_FLOAT_EQ(map.camera->getFov(), SceneMap::kFieldOfView);
    }
    resizeTo(width, height);

    // Off the preset, a frame moves the camera by the frame factor (0.02 at 50 frames a second)
    // of the way there.
    map.cameraPosition = {104.444f, -533.354f, 470.971f};
    map.cameraTarget = {0.0f, -75.478f, 89.866f};
    frame();
    EXPECT_NEAR(map.camera->getPosition().x, 102.444f, 1e-3f);
    EXPECT_NEAR(map.camera->getTarget().z, 87.866f, 1e-3f);
    // The frame must also hand the map's own camera and lights to the renderer.
    EXPECT_EQ(renderer->currentCamera, map.camera);
    EXPECT_EQ(renderer->currentLights, map.lights);
}

TEST_F(SceneMapTest, TheIconsShowExactlyTheUnlockedLocations) {
    auto& map = loaded();
    ASSERT_NE(map.ground, nullptr);
    // Unlock bytes: town, player's farm, village, grand farm; icons: town, grand farm, village,
    // player's farm.
    struct Case {
        std::int32_t byte;
        const char* icon;
    };
    // The bytes and the icons are not in the same order: byte 1 belongs to icon 4 and byte 3 to
    // icon 2.
    const Case cases[] = {
        {0, "planet_icon_1"}, {1, "planet_icon_4"}, {2, "planet_icon_3"}, {3, "planet_icon_2"}};
    const char* icons[] = {"planet_icon_1", "planet_icon_2", "planet_icon_3", "planet_icon_4"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        // Exactly one byte is set at a time. With several set together, two swapped icons would
        // both be visible and the mistake would pass.
        for (std::int32_t byte = 0; byte < 4; ++byte)
            profile().setUnlockFlag(byte, byte == c.byte);
        // The icons follow the bytes when a frame runs, so the meshes are read only after it.
        frame();
        for (const char* icon : icons) {
            ruvo::MOMesh* mesh = map.ground->getMesh(icon);
            ASSERT_NE(mesh, nullptr) << icon;
            EXPECT_EQ(mesh->visible != 0, std::strcmp(icon, c.icon) == 0) << icon;
        }
    }
    for (std::int32_t byte = 0; byte < 4; ++byte)
        profile().setUnlockFlag(byte, false);
    frame();
    for (const char* icon : icons)
        EXPECT_EQ(map.ground->getMesh(icon)->visible, 0) << icon;
}

TEST_F(SceneMapTest, TheFirstVisitHelpShowsUntilHintsGoOffOrALevelIsPicked) {
    struct Case {
        bool hintsOff;
        bool levelPicked;
        bool shown;
    };
    // The first level's mark stays once made: the cases that make it come last.
    const Case cases[] = {
        {false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hintsOff ? "hints off" : "hints on") +
                     (c.levelPicked ? ", a level picked" : ""));
        profile().setHintsOff(c.hintsOff);
        if (c.levelPicked)
            profile().markHelpShown(2);
        // Each case gets a new scene, since the help's visibility is checked as the load left it.
        auto& map = loaded();
        ruvo::GUI::Control* info = inMap(map, "help-info");
        ruvo::GUI::Control* text = inMap(map, "help-text");
        ASSERT_NE(info, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(info->IsVisible(), c.shown);
        EXPECT_EQ(text->IsVisible(), c.shown);
        if (c.shown) {
            // In front of everything else in the map window.
            for (ruvo::GUI::Control* other :
                 map.getMenu().mapWindow()->GetContainer()->GetChildren())
                if (other != info && other != text) {
                    // The comparison is strict, because an equal index would not put the help in
                    // front. The two help controls are not compared with each other.
                    EXPECT_GT(info->GetZIndex(), other->GetZIndex())
                        << (other->GetName() ? other->GetName() : "");
                    EXPECT_GT(text->GetZIndex(), other->GetZIndex())
                        << (other->GetName() ? other->GetName() : "");
                }
        }
        destroyScene();
    }
}

TEST_F(SceneMapTest, TheLoadNotesTheVisitWithHintsOnOnly) {
    // The first load runs with hints off and must leave notification 0 unset. Hints then go back
    // on, and the second load must set it.
    profile().setHintsOff(true);
    loaded();
    profile().setHintsOff(false);
    EXPECT_FALSE(profile().isHelpNotificationDone(0));
    destroyScene();
    loaded();
    EXPECT_TRUE(profile().isHelpNotificationDone(0));
}

TEST_F(SceneMapTest, F1OpensTheDeveloperViewOnlyWithTheMarkerFile) {
    testsupport::TempFolder folder("grv-map-marker");
    ruvo::GUI::setDeveloperMarkerFolder(folder.path());
    auto& map = loaded();
    frame();
    // The cutscene buttons exist without the marker file too, only hidden, so the test checks
    // visibility and not presence.
    ruvo::GUI::Control* cutscene = inMap(map, "button-cheat-cutscene-1");
    ASSERT_NE(cutscene, nullptr);

    // Without the file: only the base's F1 (the fog switch).
    const bool fog = map.renderSwitches[grv::RENDER_FOG];
    // 112 is the key code of F1.
    key(112);
    EXPECT_FALSE(cutscene->IsVisible());
    EXPECT_NE(map.renderSwitches[grv::RENDER_FOG], fog);
    EXPECT_TRUE(frontEnd.requests.empty());

    // The stream is a temporary, so the file is written and closed before the next line. It
    // appears after the load, so the map has to look for it when the key comes and not once at the
    // start.
    std::ofstream(folder.path() + "/" + ruvo::GUI::kDeveloperMarkerFile) << "1";
    keyPress(112); // a press is not the map's
    EXPECT_FALSE(cutscene->IsVisible());
    key(112);
    EXPECT_TRUE(cutscene->IsVisible());
    EXPECT_TRUE(inMap(map, "button-cheat-cutscene-18")->IsVisible());
    // The second F1 switched the fog back, so the base's handling still runs when the developer
    // view opens. The press in between changed nothing.
    EXPECT_EQ(map.renderSwitches[grv::RENDER_FOG], fog);
    EXPECT_TRUE(frontEnd.requests.empty());
    frame();
}

TEST_F(SceneMapTest, EscapeQueuesTheCloudsBackToThePlanet) {
    auto& map = loaded();
    frame();
    // Drops what the front end has recorded so far, so that what follows comes from the keys
    // alone.
    frontEnd.take();
    key('A');
    // 27 is the Escape key; its press alone must not send the map away.
    keyPress(27);
    EXPECT_TRUE(frontEnd.requests.empty());
    key(27);
    ASSERT_FALSE(frontEnd.requests.empty());
    // The number of requests is left open: there must be at least one, and each must be the same
    // request.
    for (std::int32_t request : frontEnd.requests)
        EXPECT_EQ(request, grv::FRONTEND_REQUEST_CLOUDS_TO_PLANET);
    // The map's status only steps when the front end asks.
    EXPECT_EQ(map.getStatus(), grv::GAME_STATUS_TO_OPEN);
    map.update();
    EXPECT_EQ(map.getStatus(), grv::GAME_STATUS_PLAY);
}

TEST_F(SceneMapTest, TheStatusStepOpensAndLeaves) {
    auto& map = loaded();
    // The two passing states step on to the state they lead to, while play and exit are resting
    // states that an update leaves alone.
    const std::pair<grv::GameStatus, grv::GameStatus> steps[] = {
        {grv::GAME_STATUS_TO_OPEN, grv::GAME_STATUS_PLAY},
        {grv::GAME_STATUS_TO_EXIT, grv::GAME_STATUS_EXIT},
        {grv::GAME_STATUS_PLAY, grv::GAME_STATUS_PLAY},
        {grv::GAME_STATUS_EXIT, grv::GAME_STATUS_EXIT},
    };
    for (const auto& [from, to] : steps) {
        // Sets the starting state directly, so no case depends on the result of the one before.
        map.overwriteStatus(from);
        map.update();
        EXPECT_EQ(map.getStatus(), to) << from;
    }
}

TEST_F(SceneMapTest, TheGiversPanelsKeepClearOfEachOtherOnTheSampleBoard) {
    auto& map = loaded();
    frames(2);
    struct Giver {
        std::int32_t code;
        std::vector<Rect> rects;
    };
    std::vector<Giver> givers;
    for (std::int32_t giver : giversShown(map)) {
        Giver g{giver, {}};
        // Only the button and the panel are measured; the list is left out of this check.
        for (const std::string& name :
             {std::string("button-") + kGiverNames[giver], "panel_" + std::to_string(giver)})
            g.rects.push_back(inContainer(map, name)->GetAbsoluteRect());
        givers.push_back(g);
    }
    // With no givers the loops below would have nothing to compare and the test would pass, so the
    // count is fixed first.
    ASSERT_EQ(givers.size(), 8u);
    // Strict comparisons let rectangles touch: if one ends at x 100 and the next begins at 100,
    // they do not overlap.
    const auto overlap = [](const Rect& a, const Rect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    for (const Giver& g : givers)
        for (const Rect& r : g.rects) {
            EXPECT_GE(r.left, 0.0f) << kGiverNames[g.code];
            EXPECT_GE(r.top, 0.0f) << kGiverNames[g.code];
            EXPECT_LE(r.right, float(width)) << kGiverNames[g.code];
            EXPECT_LE(r.bottom, float(height)) << kGiverNames[g.code];
        }
    // Starting at i + 1 takes each pair of givers once, 28 pairs for eight givers. A giver's own
    // button and panel are never compared, so those two may overlap.
    for (std::size_t i = 0; i < givers.size(); ++i)
        for (std::size_t j = i + 1; j < givers.size(); ++j)
            for (const Rect& a : givers[i].rects)
                for (const Rect& b : givers[j].rects)
                    EXPECT_FALSE(overlap(a, b))
                        << kGiverNames[givers[i].code] << " and " << kGiverNames[givers[j].code];
}

TEST_F(SceneMapTest, ALevelButtonOnTheBoardTakesTheClick) {
    auto& map = loaded();
    frames(2);
    const std::int32_t index = profile().findIndexByName("1_warm_welcome");
    ruvo::GUI::Control* level = inContainer(map, "list-0")
                                    ->GetContainer()
                                    ->FindChild(("button-level-" + std::to_string(index)).c_str());
    ASSERT_NE(level, nullptr);
    // The click is given in window coordinates, so the rectangle must be the absolute one and not
    // the position inside the list.
    const Rect r = level->GetAbsoluteRect();
    frontEnd.take();
    click(std::int32_t((r.left + r.right) / 2), std::int32_t((r.top + r.bottom) / 2));
    // The first level is the grand farm's (scene kind 3), and the help is done with.
    EXPECT_EQ(frontEnd.take(), (std::vector<std::string>{"command 3 0"}));
    // Notification 2 is the mark that the first-visit help test sets by hand to hide the help;
    // here the click has to set it.
    EXPECT_TRUE(profile().isHelpNotificationDone(2));
    EXPECT_EQ(profile().getCurrentLevelIndex(), index);
}

TEST_F(SceneMapTest, TreeTagsPickTheirTreeByNumber) {
    struct Case {
        const char* tag;
        std::int32_t tree;
    };
    // The number after the prefix, less one, is the tree, and a result outside 0 to 3 gives -1:
    // "tag_planet_tree_5" would be tree 4. A number of 0, a missing one or an unreadable one falls
    // back to tree 0. Reading stops at the first character that is no digit, so "3_winter" gives
    // 2. The last case does not fit in 32 bits and must still give -1.
    const Case cases[] = {
        {"tag_planet_tree_1", 0},
        {"tag_planet_tree_2", 1},
        {"tag_planet_tree_4", 3},
        {"tag_planet_tree_5", -1},
        {"tag_planet_tree_0", 0},
        {"tag_planet_tree", 0},
        {"tag_planet_tree_x", 0},
        {"tag_planet_tree_3_winter", 2},
        {"tag_planet_tree_-1", -1},
        {"tag_planet_tree_-3", -1},
        {"tag_planet_tree_99999999999", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SceneMap::treeIndexOfTag(c.tag), c.tree) << c.tag;
}

TEST_F(SceneMapTest, TheTreesStandOnTheirTagsInTheirSeasons) {
    auto& map = loaded();
    frame();
    // In the ground's tag order the last tag of each tree places it.
    struct Case {
        std::size_t tree;
        const char* tag;
        std::size_t season; // summer, autumn, winter
    };
    // The tree is the tag's number less one, as treeIndexOfTag() has it, and the ending picks the
    // material: no ending means summer. Trees 0 and 2 share the winter material.
    const Case cases[] = {{0, "tag_planet_tree_1_winter", 2},
                          {1, "tag_planet_tree_2", 0},
                          {2, "tag_planet_tree_3_winter", 2},
                          {3, "tag_planet_tree_4_autumn", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ASSERT_NE(map.trees[c.tree], nullptr);
        const ruvo::MOTag* tag = map.ground->getTag(c.tag);
        ASSERT_NE(tag, nullptr);
        // Elements 12 and 13 of the matrix hold the x and y of the translation.
        EXPECT_FLOAT_EQ(map.trees[c.tree]->transform.m[12], tag->position.x);
        EXPECT_FLOAT_EQ(map.trees[c.tree]->transform.m[13], tag->position.y);
        ASSERT_NE(map.treeMaterials[c.season], nullptr);
        EXPECT_EQ(map.trees[c.tree]->getWrappedMeshByIndex(0)->material,
                  map.treeMaterials[c.season]);
    }
    // The render advanced them by the stopwatch's seconds.
    EXPECT_GT(map.lastStep, 0.0f);
}

TEST_F(SceneMapTest, ABoardWithoutTagsBuildsNoPanelAndSaysWhich) {
    // A board with meshes and trees' tags beyond the four, but no giver's tag.
    auto* board = new ruvo::MOModel();
    // Each of these numbers gives a tree index of -1, which must be skipped and never used to
    // index the trees.
    for (const char* name : {"tag_planet_tree_-1", "tag_planet_tree_-7", "tag_planet_tree_9"})
        board->addTag(name);
    // Must come before the load, so that the map finds this board under the name and does not read
    // the sample's. The test hands the model over and does not delete it.
    ASSERT_TRUE(content().setObject("store/models/map_ground.", ruvo::CONTENT_MODEL, board));
    testsupport::LogCapture capture;
    auto& map = loaded();
    ASSERT_EQ(map.ground, board);
    EXPECT_TRUE(giversShown(map).empty());
    EXPECT_TRUE(map.getMenu().panelContainer()->GetChildren().empty());
    // The eight givers with sample levels each get one message. Exactly one also shows that the
    // load builds the panels a single time.
    for (std::int32_t giver = 0; giver < 8; ++giver)
        EXPECT_EQ(capture.count(std::string("SceneMap::buildPanels() Tag '") +
                                SceneMap::giverTagName(giver) + "' not found"),
                  1)
            << kGiverNames[giver];
    // The alien has no levels: nothing to say.
    EXPECT_EQ(capture.count("Tag 'tag_alien' not found"), 0);
    // No tree stands on a tag outside the four.
    frames(3);
    // The trees are still created, but with no tag to place them their translation stays at zero.
    for (const auto& tree : map.trees) {
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->transform.m[12], 0.0f);
        EXPECT_EQ(tree->transform.m[13], 0.0f);
    }
}

TEST_F(SceneMapTest, TearDownStopsTheMapMusic) {
    auto& map = loaded();
    ruvo::Sound* music = map.getMenu().getSounds().getSound("theme1");
    ASSERT_NE(music, nullptr);
    frames(2);
    EXPECT_TRUE(music->isPlaying());
    // Clears the lines from loading and playing, so that the first line read below is the first
    // thing the tear-down did.
    sound().take();
    destroyScene();
    // The music pointer is not used once the scene is gone; the recorded sound lines tell what
    // happened. The stop has to come first, ahead of any other sound call of the tear-down.
    std::vector<std::string> lines = sound().take();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("stop"), std::string::npos) << lines.front();
}

} // namespace
