// The story scene's drawn frame over the sample store: the culling switches in their order, the
// feature switches, the trees at their tags, the shadows, the picking, the hidden small
// characters, the highlights, and the credits' scroll, fade and end.
#include "core/feature_table.h"
#include "core/timer.h"
#include "game/frontend/scene_game_brief_fixture.h"
#include "gameplay/env_tree_tag.h"
#include "graphics/camera.h"
#include "graphics/renderer.h"
#include "gui/menu_manager.h"
#include "resource/locale_manager.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"
#include "ui/brief_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using briefscene::SceneGameBriefTest;
using grv::SceneGameBrief;

// std::to_string keeps six decimals, so vectors compared through it are equal to that precision,
// and a failed check prints both as readable numbers.
std::string text(const ruvo::Vector3f& v) {
    return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
}

// Exact comparison with no tolerance, element by element. It suits a matrix that is handed over as
// it is, not one computed again by another route.
bool same(const ruvo::Matrix4f& a, const ruvo::Matrix4f& b) {
    return std::equal(std::begin(a.m), std::end(a.m), std::begin(b.m));
}

// The walkers stay where a test puts them.
void stopWalking(SceneGameBrief& scene) {
    // The credits take a character's matrix from its path model, so a slot without one no longer
    // overwrites the position a test writes into the transform. Call it after loading, once the
    // slots are filled.
    for (auto& path : scene.pathModels)
        path.reset();
}

// The scene with its world pass marked, so a trace can keep what that pass alone switches.
class TracedBrief : public SceneGameBrief {
public:
    using SceneGameBrief::SceneGameBrief;
    // The flag is up just while the base pass runs, so lines the renderer traces elsewhere in the
    // frame arrive with it down. The qualified call keeps the override from calling itself.
    void renderWorld(bool drawWorld, bool groundPass) override {
        inWorld = true;
        SceneGameBrief::renderWorld(drawWorld, groundPass);
        inWorld = false;
    }
    bool inWorld = false;
};

class SceneGameBriefFrameTest : public SceneGameBriefTest {
protected:
    // Undoes what a test may leave behind when a fatal assertion ends it early. The trace goes
    // first because its callback holds references to locals of the function that set it.
    void TearDown() override {
        if (renderer)
            renderer->trace = nullptr;
        // The device may still hold the menu manager taken from the scene's own menu in giveFont,
        // so it is detached before the base TearDown destroys the scene.
        owner().setMenuManager(nullptr);
        SceneGameBriefTest::TearDown();
    }

    // The world pass's culling switches (27, 29) and its particle pass.
    std::vector<std::string> traceWorld(TracedBrief& scene) {
        std::vector<std::string> lines;
        // The callback refers to the local list and to the scene, so it must be removed before
        // this function returns.
        renderer->trace = [&](const std::string& line) {
            if (!scene.inWorld)
                return;
            // rfind with position 0 is a prefix test. The space after the number keeps longer
            // state numbers out: "state 270 1" does not begin with "state 27 ".
            if (line == "particles" || line.rfind("state 27 ", 0) == 0 ||
                line.rfind("state 29 ", 0) == 0)
                lines.push_back(line);
        };
        frame();
        renderer->trace = nullptr;
        return lines;
    }

    // The GUI's default font is the skin's of the device's menu manager; the credits in
    // English.
    void giveFont(SceneGameBrief& scene) {
        // A fatal assertion leaves this helper alone and not the calling test, which goes on
        // without a font.
        ASSERT_NE(scene.menu, nullptr);
        ruvo::LocaleManager::getInstance().Load();
        ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage("English"));
        owner().setMenuManager(&scene.menu->getMenuManager());
    }

    // Replaces the whole table, so features named by an earlier call are forgotten. An empty text
    // leaves the features on, and a row with "-" switches its feature off.
    static void features(const char* table) {
        ruvo::FeatureTable::getInstance().loadFromText(table);
    }
};

// The two characters matter to the expected list: each adds the same four lines, its shadow's
// three switches and the one that leaves culling off again.
TEST_F(SceneGameBriefFrameTest, AHubFrameSwitchesCullingInItsOrder) {
    latestLid(36); // the cook and the mayor
    auto& scene = loaded<TracedBrief>(SceneGameBrief::kTownHub);
    frame(); // the first frame opens the scene and draws nothing
    const std::vector<std::string> lines = traceWorld(scene);
    const std::vector<std::string> expected = {
        "state 29 1", // 2: no culling
        "state 27 0", // 9: the location two-sided
        "state 27 1", // 10: the trails one-sided
        "state 27 0", // 12: the characters two-sided,
        "state 29 1", //     the cook's shadow, drawn from the pool at once
        "state 27 0", //     (the pool's own switches)
        "state 27 1", //
        "state 29 1", //     and culling left off for the cook
        "state 29 1", //     the mayor's shadow
        "state 27 0", //
        "state 27 1", //
        "state 29 1", //
        "state 27 1", // 15: the trees one-sided
        "state 27 0", // 16: fountains, snowman, lamp glow, photo
        "state 27 1", // 17: the car
        "state 27 0", // 18: grass and weather
        "state 29 1", // 19: the props
        "particles",  // 23: after the menu
    };
    // Order and length both count, so a redundant switch that is added or dropped fails the test
    // even when the resulting render state is the same.
    EXPECT_EQ(lines, expected);
}

// A model's animation time serves as the sign that it is being processed: it moves on with the
// feature on and stands still with it off. Running both ways proves that the model does animate,
// so the "off" result means something.
TEST_F(SceneGameBriefFrameTest, EachFeatureSwitchesItsModelsOff) {
    struct Case {
        const char* feature;
        std::int32_t id;
        std::function<ruvo::MOModel*(SceneGameBrief&)> model;
    };
    // One feature may govern several models: the cloud switch covers both layers and the god rays,
    // and the wind switch covers the weather in scene 4 and the sand in scene 7.
    const Case cases[] = {
        {"SCENE_BRIEF_CLOUD", 4, [](SceneGameBrief& s) { return s.cloudModels[0]; }},
        {"SCENE_BRIEF_CLOUD", 4, [](SceneGameBrief& s) { return s.cloudModels[1]; }},
        {"SCENE_BRIEF_CLOUD", 4, [](SceneGameBrief& s) { return s.godraysModel; }},
        {"SCENE_BRIEF_GRASS", 5, [](SceneGameBrief& s) { return s.grassModel; }},
        {"SCENE_BRIEF_WIND", 4, [](SceneGameBrief& s) { return s.weatherModel; }},
        {"SCENE_BRIEF_WIND", 7, [](SceneGameBrief& s) { return s.sandModel; }},
    };
    for (const Case& c : cases) {
        for (bool on : {true, false}) {
            SCOPED_TRACE(std::string(c.feature) + (on ? " on" : " off") + " in " +
                         std::to_string(c.id));
            // The joined string is a temporary that lives to the end of this full expression, so
            // the pointer from c_str() is valid for the length of the call and must not be kept in
            // a variable.
            features(on ? "" : (std::string("Feature type,metha\n") + c.feature + ",-\n").c_str());
            auto& scene = loaded(c.id);
            ruvo::MOModel* model = c.model(scene);
            // Required in both rounds: a feature that is off stops the model's animation but does
            // not keep the model from being loaded.
            ASSERT_NE(model, nullptr);
            frames(2);
            const float before = model->time;
            frame();
            EXPECT_EQ(model->time != before, on);
            destroyScene();
        }
    }
}

// Heights are read from element 14 of the transform, its z translation. Two frames are drawn
// because the first one just opens the scene.
TEST_F(SceneGameBriefFrameTest, TheCloudLayersStandAtTheirHeights) {
    const std::pair<std::int32_t, float> cases[] = {
        {4, 500.0f}, {5, 300.0f}, {6, 300.0f}, {7, 100.0f}, {30, 500.0f}};
    for (const auto& [id, height] : cases) {
        SCOPED_TRACE("scene " + std::to_string(id));
        auto& scene = loaded(id);
        frames(2);
        ASSERT_NE(scene.cloudModels[0], nullptr);
        EXPECT_EQ(scene.cloudModels[0]->transform.m[14], id == 30 ? 100.0f : height);
        EXPECT_EQ(scene.cloudModels[1]->transform.m[12], 0.0f);
        EXPECT_EQ(scene.godraysModel->transform.m[14], 70.0f);
        destroyScene();
    }
}

// The number at the end of a tag chooses the tree, counted from 1, with 0 read as 1; above 4 the
// tag is skipped. The word before it chooses the material: "tag_env_tree_autumn_3" poses tree 2
// with material 1, while "oak" falls back to summer, material 0.
TEST_F(SceneGameBriefFrameTest, TreesStandAtTheTagsThatNameThem) {
    auto& scene = loaded(SceneGameBrief::kTownHub);
    frames(1);
    ASSERT_NE(scene.locationModel, nullptr);
    for (std::size_t i = 0; i < 4; ++i)
        ASSERT_NE(scene.envTrees[i], nullptr) << i;
    // An overlong kind name must make the tag be skipped, although the number 1 after it would be
    // valid.
    const std::string longName(200, 'w');
    struct Case {
        std::string tag;
        int tree;   // -1: skipped
        int season; // 0 summer, 1 autumn, 2 winter
    };
    const Case cases[] = {
        {"tag_env_tree_winter_1", 0, 2}, {"tag_env_tree_autumn_3", 2, 1},
        {"tag_env_tree_oak_2", 1, 0},    {"tag_env_tree_oak_0", 0, 0},
        {"tag_env_tree_oak_4", 3, 0},    {"tag_env_tree_oak_5", -1, 0},
        {"tag_env_tree_oak_-1", -1, 0},  {"tag_env_tree_" + longName + "_1", -1, 0},
        {"tag_env_tree_oak", -1, 0},     {"tag_env_tree_oak_x", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag.substr(0, 40));
        // The tag is added under a plain name and renamed below, so the scene reads the case's
        // name from the tag itself when it draws.
        ruvo::MOTag* tag = scene.locationModel->addTag("test_tree_tag");
        tag->name = c.tag;
        tag->position = {123.0f, 45.0f, 6.0f};
        // The position was written straight into the field, so the tag is marked dirty for its
        // matrix to follow.
        tag->setDirty();
        // Replaces the location's own tags, so at most one tree can be posed in the frame and the
        // other three must stay untouched.
        scene.envTreeTags = {tag};
        // Wipes the pose and material left by the previous case. Without this a skipped tag could
        // not be told from one that posed the same tree again.
        for (auto& tree : scene.envTrees) {
            tree->transform = ruvo::Matrix4f();
            tree->getWrappedMeshByIndex(0)->material = nullptr;
        }
        frame();
        for (std::size_t i = 0; i < 4; ++i) {
            ruvo::MOModel& tree = *scene.envTrees[i];
            const bool drawn = int(i) == c.tree;
            // 0 is the x of the identity matrix set above, so it shows that the tree was not posed
            // in this frame.
            EXPECT_EQ(tree.transform.m[12], drawn ? 123.0f : 0.0f) << i;
            EXPECT_EQ(tree.getWrappedMeshByIndex(0)->material,
                      drawn ? scene.treeMaterials[std::size_t(c.season)] : nullptr)
                << i;
        }
    }
    scene.envTreeTags.clear();
}

TEST_F(SceneGameBriefFrameTest, WithTheTreeSwitchOffNoTreeIsPosed) {
    features("Feature type,metha\nSCENE_BRIEF_TREE,-\n");
    auto& scene = loaded(SceneGameBrief::kTownHub);
    // With no tags in the scene the trees would keep their marks whatever the switch did, and the
    // test would pass without checking anything.
    ASSERT_FALSE(scene.envTreeTags.empty());
    // 9999 is a mark: posing a tree at a tag would overwrite its x.
    for (auto& tree : scene.envTrees)
        if (tree)
            tree->transform.m[12] = 9999.0f;
    frames(3);
    for (auto& tree : scene.envTrees) {
        if (tree) {
            EXPECT_EQ(tree->transform.m[12], 9999.0f);
        }
    }
}

// Unlike the env trees, where number 5 is skipped, a planet number past the last tree is held at
// it: 9 gives min(8, 3) = 3. A tag with no kind before its number, such as "tag_planet_tree_7",
// does not parse.
TEST_F(SceneGameBriefFrameTest, PlanetTreeTagsReadTheirNumberUpToTheLastTree) {
    struct Case {
        const char* tag;
        int tree;
    };
    const Case cases[] = {{"tag_planet_tree_oak_1", 0},
                          {"tag_planet_tree_oak_0", 0},
                          {"tag_planet_tree_oak_3", 2},
                          {"tag_planet_tree_oak_9", 3},
                          {"tag_planet_tree_7", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::optional<grv::EnvTreeTag> parsed = grv::parseTreeTag(c.tag, "planet");
        EXPECT_EQ(parsed.has_value(), c.tree >= 0);
        if (parsed) {
            // The parser returns the number as written. Counting from 1, reading 0 as the first
            // tree and the upper limit are applied here.
            EXPECT_EQ(std::min(parsed->number > 0 ? parsed->number - 1 : 0, 3), c.tree);
        }
    }
    // The env trees' reading is unchanged: the planet's kind does not read as one.
    EXPECT_FALSE(grv::parseEnvTreeTag("tag_planet_tree_oak_1").has_value());
    EXPECT_TRUE(grv::parseEnvTreeTag("tag_env_tree_oak_1").has_value());
}

// The expected half size is 64 * (1 - z / 64), with the factor held between 0 and 1. At z 32 it is
// 64 * 0.5 = 32; from z 64 up the quad has shrunk to a point, and below the ground it stays at the
// full 64.
TEST_F(SceneGameBriefFrameTest, AShadowShrinksAsItsOwnerRises) {
    struct Case {
        float z;
        float half;
    };
    const Case cases[] = {
        {0.0f, 64.0f}, {32.0f, 32.0f}, {64.0f, 0.0f}, {100.0f, 0.0f}, {-20.0f, 64.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("z " + std::to_string(c.z));
        ruvo::Matrix4f m;
        m.m[12] = 500.0f; // the quad is in the matrix's space: x and y play no part
        m.m[14] = c.z;
        const auto quad = SceneGameBrief::shadowQuad(m, 128.0f);
        const float h = c.half;
        // The corners keep z 5 at every height of the owner; rising changes their x and y alone.
        const float expected[4][5] = {{-h, -h, 5.0f, 0.0f, 0.0f},
                                      {-h, h, 5.0f, 0.0f, 1.0f},
                                      {h, h, 5.0f, 1.0f, 1.0f},
                                      {h, -h, 5.0f, 0.0f, 1.0f}};
        for (std::size_t v = 0; v < 4; ++v) {
            const float got[5] = {quad[v].x, quad[v].y, quad[v].z, quad[v].u, quad[v].v};
            for (std::size_t k = 0; k < 5; ++k)
                EXPECT_EQ(got[k], expected[v][k]) << v << " " << k;
        }
    }
}

TEST_F(SceneGameBriefFrameTest, NoShadowWithoutATextureOrASize) {
    auto& scene = loaded(SceneGameBrief::kTownHub);
    frame();
    ASSERT_NE(scene.shadowTexture, nullptr);
    const ruvo::Matrix4f m;
    // Adds up three kinds of draw call, so the check does not depend on which one the renderer
    // picks. The recorded calls are cleared first, leaving just those of this shadow.
    auto drawsOf = [&](ruvo::Texture* texture, float size) {
        session->clearCalls();
        scene.drawShadow(texture, m, size);
        return callCount("DrawIndexedPrimitive") + callCount("DrawIndexedPrimitiveUP") +
               callCount("DrawPrimitiveUP");
    };
    // The positive case comes first: it shows that the count does notice a shadow, which gives the
    // zeros below their meaning.
    EXPECT_GT(drawsOf(scene.shadowTexture, 128.0f), 0);
    EXPECT_EQ(drawsOf(nullptr, 128.0f), 0);
    EXPECT_EQ(drawsOf(scene.shadowTexture, 0.0f), 0);
    EXPECT_EQ(drawsOf(scene.shadowTexture, -5.0f), 0);
}

// The picking: the pointer's ray against the characters, then the farm's buildings.
class SceneGameBriefPickTest : public SceneGameBriefFrameTest {
protected:
    // Puts the characters of the slots given at the points, every other one far off the ray.
    void stand(SceneGameBrief& scene,
               const std::vector<std::pair<std::size_t, ruvo::Vector3f>>& places) {
        // Everyone is moved away before anyone is placed, so characters left on the ray by an
        // earlier case cannot be picked. Rotation and scale stay as they were.
        for (ruvo::MOModel* npc : scene.npcModels)
            if (npc)
                npc->transform.m[12] = 100000.0f;
        for (const auto& [slot, at] : places) {
            ASSERT_NE(scene.npcModels[slot], nullptr) << slot;
            scene.npcModels[slot]->transform.m[12] = at.x;
            scene.npcModels[slot]->transform.m[13] = at.y;
            scene.npcModels[slot]->transform.m[14] = at.z;
        }
    }
    // The pick id of the frame drawn with the pointer over a world point.
    std::int32_t pickAt(SceneGameBrief& scene, const ruvo::Vector3f& world) {
        // The projection uses the camera as it stands now, while the pick happens in the frame
        // drawn below. The camera must not move between the two, or the pointer would miss the
        // point.
        const ruvo::Vector3f at = screenPoint(world);
        scene.pointerX = std::int32_t(std::lround(at.x));
        scene.pointerY = std::int32_t(std::lround(at.y));
        frame();
        return scene.pickedId;
    }
};

// A character's pick id is its slot plus one, and 0 means nobody. The list order decides between
// overlapping characters, not the distance from the camera.
TEST_F(SceneGameBriefPickTest, TheFirstSphereOnTheRayInListOrderIsPicked) {
    latestLid(36);
    auto& scene = loaded(SceneGameBrief::kTownHub);
    scene.cameraLocked = true; // the camera stands still between the frames below
    stopWalking(scene);
    frames(2);
    ASSERT_NE(scene.camera, nullptr);
    const ruvo::Vector3f eye = scene.camera->getPosition();
    const ruvo::Vector3f look = scene.camera->getTarget();
    const ruvo::Vector3f ahead = look;
    // Halfway between the eye and the target, so it falls on the same pixel as the target and both
    // characters lie on one ray.
    const ruvo::Vector3f nearer = eye + (look - eye) * 0.5f;
    // On the same line but on the other side of the eye, which tells a ray from an endless line: a
    // character here must not be picked.
    const ruvo::Vector3f behind = eye - (look - eye) * 0.5f;
    struct Case {
        const char* what;
        std::vector<std::pair<std::size_t, ruvo::Vector3f>> places;
        ruvo::Vector3f pointer;
        std::int32_t picked;
    };
    const Case cases[] = {
        {"the cook ahead", {{0, ahead}}, ahead, 1},
        {"the mayor ahead", {{1, ahead}}, ahead, 2},
        {"nobody under the pointer", {{0, ahead + ruvo::Vector3f{600.0f, 0.0f, 0.0f}}}, ahead, 0},
        {"behind the camera", {{0, behind}}, ahead, 0},
        // Overlapping on the ray: the first slot wins though the mayor is nearer.
        {"both on the ray", {{0, ahead}, {1, nearer}}, ahead, 1},
        {"the mayor alone near", {{1, nearer}}, ahead, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stand(scene, c.places);
        EXPECT_EQ(pickAt(scene, c.pointer), c.picked);
    }
}

// Buildings have ids from 10 on, apart from the characters' slot plus one: hotspot 0 gives 10 and
// hotspot 4 gives 14.
TEST_F(SceneGameBriefPickTest, ThePlayersFarmPicksItsBuildingsAfterItsCharacters) {
    latestLid(50); // the trader and the avatar
    profile().setHintsOff(true);
    auto& scene = loaded(SceneGameBrief::kPlayerFarmHub);
    scene.cameraLocked = true;
    stopWalking(scene);
    frames(2);
    for (std::size_t i = 0; i < 5; ++i) {
        ASSERT_NE(scene.hotspotTags[i], nullptr);
        // Clears the characters off the ray, since one standing over the building would be picked
        // in its place.
        stand(scene, {});
        SCOPED_TRACE(i);
        EXPECT_EQ(pickAt(scene, scene.hotspotTags[i]->position), 10 + std::int32_t(i));
    }
    // A character over a building is picked first.
    const ruvo::Vector3f gallery = scene.hotspotTags[0]->position;
    // Slot 1 stands on the first building, so the answer must be 1 + 1 = 2 and not 10.
    stand(scene, {{1, gallery}});
    EXPECT_EQ(pickAt(scene, gallery), 2);
    profile().setHintsOff(false);
}

TEST_F(SceneGameBriefPickTest, NothingIsPickedInCutScenesOrTheCredits) {
    for (std::int32_t id : {23, 30}) {
        SCOPED_TRACE(id);
        auto& scene = loaded(id);
        // A mark that must survive: these scenes neither pick anything nor reset the id to 0.
        scene.pickedId = 7;
        frames(2);
        EXPECT_EQ(scene.pickedId, 7);
        destroyScene();
    }
}

// The limit for drawing lies between scale 0.1 and 0.2, while picking ignores it. Whether the cook
// is drawn is read from his animation time, which stands still when he is left out.
TEST_F(SceneGameBriefPickTest, ASmallCharacterIsPickedButNotDrawn) {
    latestLid(36);
    auto& scene = loaded(SceneGameBrief::kTownHub);
    scene.cameraLocked = true;
    stopWalking(scene);
    frames(2);
    ruvo::MOModel* cook = scene.npcModels[0];
    const ruvo::Vector3f ahead = scene.camera->getTarget();
    for (const auto& [scale, drawn] :
         {std::pair{1.0f, true}, std::pair{0.2f, true}, std::pair{0.1f, false}}) {
        SCOPED_TRACE(scale);
        stand(scene, {{0, ahead}});
        cook->scale = {scale, scale, scale};
        // The walk step turns its animation over when it ends: keep one running.
        cook->playAnimation("idle");
        cook->looping = 1;
        // Read after the animation is started, so that a restart is not mistaken for progress made
        // by the frame.
        const float before = cook->time;
        EXPECT_EQ(pickAt(scene, ahead), 1);
        EXPECT_EQ(cook->time != before, drawn);
    }
}

TEST_F(SceneGameBriefFrameTest, OnlyTheCharacterUnderThePointerIsHighlighted) {
    latestLid(36);
    auto& scene = loaded(SceneGameBrief::kTownHub);
    frame();
    // Going from 1 to 2 checks that the old highlight is taken away, and 0 and 5 name neither of
    // the two characters, so both must be dark.
    for (std::int32_t picked : {1, 2, 0, 5}) {
        SCOPED_TRACE(picked);
        scene.pickedId = picked;
        // Called directly and not through a frame, where the picking could replace the id set
        // above.
        scene.updateNpcHighlight();
        for (std::size_t slot = 0; slot < 2; ++slot) {
            const bool lit = std::int32_t(slot) + 1 == picked;
            EXPECT_EQ(scene.npcModels[slot]->getWrappedMeshByIndex(0)->material->highlight,
                      lit ? 1.5f : 0.0f)
                << slot;
            EXPECT_EQ(scene.npcHovered[slot], lit) << slot;
        }
    }
}

// --- The credits ---------------------------------------------------------------------------

TEST_F(SceneGameBriefFrameTest, TheCreditsLoadTheirWalkersAndTheCameraPath) {
    // Set up before the scene is loaded, so that complaints made during loading are caught.
    testsupport::LogCapture capture;
    auto& scene = loaded(SceneGameBrief::kCreditsId);
    for (const char* complaint : {"SceneGameBrief::", "ContentManager::", "MOModel::"})
        EXPECT_EQ(capture.count(complaint), 0) << complaint << "\n" << capture.text();
    // The text starts at 720 * 1.1 = 792 and moves towards smaller values.
    EXPECT_EQ(scene.creditsScroll, 720.0f * 1.1f);
    ASSERT_NE(scene.creditsModel, nullptr);
    EXPECT_EQ(scene.creditsModel->playing, 1);
    EXPECT_EQ(scene.creditsModel->looping, 1);
    const char* const walkers[4] = {"npc_elder", "npc_trader", "npc_mayor", "npc_cook"};
    for (std::size_t slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(slotName(scene, slot), walkers[slot]);
        // Each walks a path of its own.
        ASSERT_NE(scene.pathModels[slot], nullptr);
        EXPECT_EQ(scene.pathModels[slot]->getAnimationCount(), 1);
        for (std::size_t other = 0; other < slot; ++other)
            EXPECT_NE(scene.pathModels[slot], scene.pathModels[other]);
    }
    EXPECT_EQ(slotName(scene, 4), "");

    // The camera rides the path; the characters walk it.
    frames(10);
    ruvo::Matrix4f cam;
    scene.creditsModel->getTag("tag_credits_cam")->getMatrix(cam);
    // Compared as text, to six decimals, whereas the walker's matrix below must match its tag
    // exactly.
    EXPECT_EQ(text(scene.camera->getPosition()), text(cam.getTranslation()));
    EXPECT_EQ(scene.creditsModel->currentAnimation->interpolate, 0);
    ruvo::Matrix4f walk;
    scene.pathModels[0]->getTag("tag_npc_1")->getMatrix(walk);
    EXPECT_TRUE(same(scene.npcModels[0]->transform, walk));
}

TEST_F(SceneGameBriefFrameTest, TheCreditsRiseSixtyPixelsASecond) {
    auto& scene = loaded(SceneGameBrief::kCreditsId);
    giveFont(scene);
    frame(); // opens
    const float start = scene.creditsScroll;
    frames(50); // one second
    // At 50 frames a second each frame moves the text 60 / 50 = 1.2 pixels, and 50 frames add up
    // to 60. The tolerance covers rounding over the repeated steps.
    EXPECT_NEAR(scene.creditsScroll, start - 60.0f, 1e-3);
    EXPECT_GT(scene.creditsRect[3] - scene.creditsRect[1], 0.0f);
    EXPECT_EQ(scene.creditsFade, 120.0f);
    EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_PLAY);
}

// The fade climbs from 120 to 255, which is 135 steps in 2.7 seconds, or 50 a second. That makes
// 135 frames of 1 at 50 frames a second and 54 frames of 2.5 at 20.
TEST_F(SceneGameBriefFrameTest, TheCreditsFadeTakesTheSameTimeAtEveryFrameRate) {
    for (const float fps : {50.0f, 20.0f}) {
        SCOPED_TRACE(fps);
        owner().setFixedFps(fps);
        auto& scene = loaded(SceneGameBrief::kCreditsId);
        giveFont(scene);
        frame();
        // The text has scrolled past the top.
        scene.creditsScroll = -100000.0f;
        // The harness's frame already accounts for kFrameMs, so just the remainder is added: with
        // a 20 ms frame, nothing at 50 frames a second and 30 ms at 20.
        const win::DWORD extra = win::DWORD(1000.0f / fps) - kFrameMs;
        int count = 0;
        // The limit of 1000 frames turns a fade that never ends into a failed check below, not an
        // endless loop.
        while (scene.getStatus() != grv::GAME_STATUS_EXIT && count < 1000) {
            advanceTick(extra);
            frame();
            ++count;
        }
        EXPECT_NEAR(float(count) / fps, 2.7f, 0.03f);
        EXPECT_EQ(scene.creditsFade, 255.0f);
        // The scene's menu goes away with the scene, so the device must let go of it before each
        // round ends, not just in TearDown.
        owner().setMenuManager(nullptr);
        destroyScene();
    }
    // Puts back the harness's own rate, which the loop changed.
    owner().setFixedFps(kFramesPerSecond);
}

TEST_F(SceneGameBriefFrameTest, ATextShorterThanItsStartFadesAtOnce) {
    auto& scene = loaded(SceneGameBrief::kCreditsId);
    giveFont(scene);
    frame();
    // A second frame, because the first one opens the scene and the text's rectangle is needed for
    // its height.
    frame();
    const float height = scene.creditsRect[3] - scene.creditsRect[1];
    ASSERT_GT(height, 0.0f);
    // Still below the window's bottom, yet farther down than the text is high.
    scene.creditsScroll = height + 50.0f;
    frame();
    EXPECT_GT(scene.creditsFade, 120.0f);
    // Now the offset is less than the height, so the fade stops. It keeps the value it had reached
    // and does not fall back to 120.
    scene.creditsScroll = height - 50.0f;
    const float fade = scene.creditsFade;
    frame();
    EXPECT_EQ(scene.creditsFade, fade);
}

// The scroll is put far past the end and 400 frames, eight seconds, are run. With a font the fade
// would be over in 2.7 seconds, so the missing font alone holds the scene.
TEST_F(SceneGameBriefFrameTest, WithoutAFontTheCreditsNeitherScrollNorEnd) {
    auto& scene = loaded(SceneGameBrief::kCreditsId);
    frame();
    scene.creditsScroll = -100000.0f;
    frames(400);
    EXPECT_EQ(scene.creditsScroll, -100000.0f);
    EXPECT_EQ(scene.creditsFade, 120.0f);
    EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_PLAY);
}

TEST_F(SceneGameBriefFrameTest, EscapeAndClicksEndTheCredits) {
    enum Act { PRESS_ESCAPE, RELEASE_ESCAPE, PRESS_SPACE, LEFT, RIGHT, WHEEL };
    struct Case {
        const char* what;
        Act act;
        bool ends;
    };
    const Case cases[] = {
        {"Escape pressed", PRESS_ESCAPE, true}, {"Escape released", RELEASE_ESCAPE, true},
        {"another key", PRESS_SPACE, false},    {"a left click", LEFT, true},
        {"a right click", RIGHT, true},         {"the wheel", WHEEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case loads a scene of its own, as one that has been ended would hide what the next
        // input does.
        auto& scene = loaded(SceneGameBrief::kCreditsId);
        frame();
        switch (c.act) {
        case PRESS_ESCAPE:
            keyPress(27);
            break;
        case RELEASE_ESCAPE:
            key(27);
            break;
        case PRESS_SPACE:
            keyPress(32);
            break;
        case LEFT:
            release(10, 10);
            break;
        case RIGHT:
            release(10, 10, ruvo::BUTTON_RIGHT);
            break;
        case WHEEL:
            wheel(ruvo::BUTTON_WHEEL_FORWARD);
            break;
        }
        // Compares in both directions, so a key or wheel turn that should be ignored fails the
        // test if it ends the credits.
        EXPECT_EQ(scene.getStatus() == grv::GAME_STATUS_EXIT, c.ends);
        destroyScene();
    }
}

} // namespace
