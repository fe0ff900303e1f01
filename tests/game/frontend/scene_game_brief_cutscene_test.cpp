// The cut-scenes over the sample store: what each id puts on its stage, the skip on the first
// frame, cut-scene 1 played to its end with the dialog's next button and its edge cases, the
// footprints of a fixture walker, the turn and idle-variant tables, and the ids still without
// a choreography standing idle until skipped.
#include "core/device_manager.h"
#include "core/logger.h"
#include "core/random.h"
#include "core/timer.h"
#include "frontend/cutscene_actions.h"
#include "frontend/scene_game_brief.h"
#include "game/support/screen_driver.h"
#include "graphics/camera.h"
#include "graphics/renderer.h"
#include "graphics/ribbon_trail.h"
#include "gui/label.h"
#include "profile/profile_manager.h"
#include "resource/locale_manager.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "ui/brief_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using grv::SceneGameBrief;

ruvo::ContentManager& content() {
    return ruvo::ContentManager::getInstance();
}

// The scene with the part of the drawing the playback needs: the stages, characters, props and
// the car advanced by the frame, the footprints and the menu drawn (the real drawing does all
// that among much else).
class PlayingScene : public SceneGameBrief {
public:
    using SceneGameBrief::SceneGameBrief;
    void renderWorld(bool, bool) override {
        const auto ms = ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].delta;
        const float seconds = std::clamp(float(ms) / 1000.0f, 0.0f, 0.05f);
        for (ruvo::MOModel* stage : stageModels)
            if (stage)
                stage->update(seconds);
        for (ruvo::MOModel* character : npcModels)
            if (character)
                character->update(seconds);
        for (auto& prop : propModels)
            if (prop)
                prop->update(seconds);
        if (carModel)
            carModel->update(seconds);
        renderFootprints();
        if (menu)
            menu->render();
    }
};

class CutsceneTest : public scenetest::ScreenDriver {
protected:
    void TearDown() override {
        deleteMenus();
        destroyScene();
        scenetest::ScreenDriver::TearDown();
    }

    PlayingScene& loaded(std::int32_t id) {
        auto& scene = makeScene<PlayingScene>(id);
        scene.load();
        if (scene.menu)
            useScreen(scene.menu.get(), &scene.menu->getMenuManager(), Route::Screen, false);
        return scene;
    }

    // The first frame only opens the scene; the cut-scene runs from the second.
    void open(PlayingScene& scene) {
        frame();
        ASSERT_EQ(scene.getStatus(), grv::GAME_STATUS_PLAY);
    }

    static std::string current(const ruvo::MOModel* model) {
        return model && model->currentAnimation ? model->currentAnimation->animationName : "";
    }

    std::u16string shownText() {
        auto* label = dynamic_cast<ruvo::GUI::Label*>(find("cutscene-text"));
        return label && label->GetText() ? label->GetText() : u"";
    }

    // The window is open and settled with its speech in it.
    static bool speechUp(const grv::CutsceneMenu& menu) {
        return menu.getState() == grv::DIALOG_IDLE && menu.isWindowShown() && !menu.isTextPending();
    }

    static bool near(const ruvo::Vector3f& a, const ruvo::Vector3f& b) {
        return ruvo::Vector3f::distance(a, b) < 1e-3f;
    }

    // Once the speech is up: the pointer on "cutscene-next", then several presses before the
    // next frame.
    void pressNextTimes(PlayingScene& scene, int times) {
        ASSERT_GE(
            runUntil([&] { return speechUp(*scene.menu) && clickable("cutscene-next"); }, 300), 0);
        const ruvo::Vector2f at = find("cutscene-next")->GetAbsoluteRect().center();
        const auto x = std::int32_t(at.x), y = std::int32_t(at.y);
        scene.menu->onPointerMove(x, y);
        frame();
        for (int n = 0; n < times; ++n) {
            scene.menu->onPointerDown(x, y, ruvo::BUTTON_LEFT);
            scene.menu->onPointerUp(x, y, ruvo::BUTTON_LEFT);
        }
    }

    void skip(PlayingScene& scene) {
        auto* brief = scene.briefMenu();
        ASSERT_NE(brief, nullptr);
        brief->askSkip();
        frame();
        ASSERT_TRUE(click("button-ok-confirmation"));
    }
};

// --- The stage set-up -------------------------------------------------------------------------

TEST_F(CutsceneTest, EveryIdSetsUpItsStageWithoutMissingData) {
    struct Case {
        std::int32_t id;
        std::int32_t stages;
        std::vector<std::size_t> slots;
        std::vector<std::size_t> props;
        std::size_t trails;
        bool cameraTags;
        std::vector<const char*> extras; // light glow sparks ground smoke shovel photo
    };
    const Case cases[] = {
        {8, 3, {0, 1, 2, 3}, {0, 1, 2, 3}, 5, true, {}},
        {9, 4, {0, 1, 2}, {0, 2}, 0, true, {"light", "glow"}},
        {10, 3, {0, 1, 2}, {0, 1, 2}, 0, false, {"light", "glow"}},
        {11, 1, {0, 1, 2, 3}, {0, 1, 2, 3}, 0, false, {}},
        {13, 1, {0, 1, 2}, {0}, 0, true, {"smoke"}},
        {14, 2, {0, 1}, {}, 0, false, {}},
        {15, 1, {0, 1}, {}, 0, false, {}},
        {16, 2, {0, 1, 2}, {}, 0, false, {}},
        {17, 2, {0, 1}, {}, 0, false, {}},
        {18, 4, {0, 1}, {}, 0, false, {}},
        {20, 2, {0, 1, 2}, {0}, 4, false, {"sparks", "ground"}},
        {21, 1, {0, 1, 2, 3}, {0, 1}, 0, false, {"ground"}},
        {22, 2, {0, 1, 2, 3}, {0, 1}, 0, false, {}},
        // The player's farm keeps its three cows in the first prop slots.
        {23, 5, {0, 1}, {0, 1, 2, 3}, 0, false, {"light", "glow"}},
        {24, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1}, 0, false, {"light", "glow"}},
        {25, 1, {0, 1}, {}, 0, false, {"shovel"}},
        {26, 1, {0}, {0, 1, 2}, 0, false, {"photo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.id));
        testsupport::LogCapture capture;
        auto& scene = loaded(c.id);
        for (const char* missing : {"SceneGameBrief::", "Can't", "failed", "does not exist",
                                    "Animation is empty", "Wrong joints"})
            EXPECT_EQ(capture.count(missing), 0) << missing << "\n" << capture.text();
        for (std::int32_t k = 1; k <= SceneGameBrief::kStageCount; ++k) {
            ruvo::MOModel* stage = scene.stageModels[std::size_t(k - 1)];
            ASSERT_EQ(stage != nullptr, k <= c.stages) << "stage " << k;
            if (!stage)
                continue;
            EXPECT_TRUE(stage->hasAnimation("process")) << k;
            if (k == 1 || (c.id == 22 && k == 2)) {
                EXPECT_EQ(current(stage), "process") << k;
                EXPECT_EQ(stage->playing, 1) << k;
                EXPECT_EQ(stage->looping, k == 2 ? 1 : 0) << k;
            } else {
                EXPECT_EQ(stage->currentAnimation, nullptr) << k;
                EXPECT_EQ(stage->playing, 0) << k;
            }
        }
        std::vector<std::size_t> slots, props;
        for (std::size_t s = 0; s < scene.npcModels.size(); ++s)
            if (scene.npcModels[s])
                slots.push_back(s);
        for (std::size_t p = 0; p < scene.propModels.size(); ++p)
            if (scene.propModels[p])
                props.push_back(p);
        EXPECT_EQ(slots, c.slots);
        EXPECT_EQ(props, c.props);
        std::size_t trails = 0;
        for (const auto& trail : scene.trails)
            trails += trail ? 1 : 0;
        EXPECT_EQ(trails, c.trails);
        EXPECT_EQ(scene.cameraTag != nullptr, c.cameraTags);
        EXPECT_EQ(scene.cameraTargetTag != nullptr, c.cameraTags);
        const std::set<std::string> extras(c.extras.begin(), c.extras.end());
        EXPECT_EQ(scene.ufoLightModel != nullptr, extras.count("light") == 1);
        EXPECT_EQ(scene.ufoGlowModel != nullptr, extras.count("glow") == 1);
        EXPECT_EQ(scene.ufoSparksModel != nullptr, extras.count("sparks") == 1);
        EXPECT_EQ(scene.groundUfoModel != nullptr, extras.count("ground") == 1);
        EXPECT_EQ(scene.smokeTubeModel != nullptr, extras.count("smoke") == 1);
        EXPECT_EQ(scene.shovelModel != nullptr, extras.count("shovel") == 1);
        EXPECT_EQ(scene.photoModel != nullptr, extras.count("photo") == 1);
        EXPECT_TRUE(scene.cameraLocked);
        destroyScene();
    }
}

TEST_F(CutsceneTest, TheFirstCutscenesCastStandsAtItsTags) {
    profile().setAvatar(3);
    auto& scene = loaded(SceneGameBrief::kCutsceneOne);
    ruvo::MOModel* stage = scene.stageModels[0];
    ASSERT_NE(stage, nullptr);
    auto tagMatrix = [&](const char* name) {
        ruvo::Matrix4f m;
        stage->getTag(name)->getMatrix(m);
        return m;
    };
    // The cow a little into its idle, the chickens at their tags, each an own instance.
    ruvo::MOModel* cow = scene.propModels[0].get();
    EXPECT_EQ(current(cow), "idle");
    EXPECT_NEAR(cow->time, 0.3f, 1e-4);
    EXPECT_TRUE(ruvo::Matrix4f::nearlyEquals(cow->transform, tagMatrix("tag_animal_1")));
    for (std::size_t i = 1; i <= 3; ++i) {
        ruvo::MOModel* chicken = scene.propModels[i].get();
        EXPECT_TRUE(chicken->isInstance());
        EXPECT_EQ(current(chicken), "idle");
        EXPECT_EQ(chicken->getAnimationCount(), 5);
        const std::string tag = "tag_chicken_" + std::to_string(i);
        EXPECT_TRUE(ruvo::Matrix4f::nearlyEquals(chicken->transform, tagMatrix(tag.c_str())));
    }
    // The child avatar, the robot idling, the couple moved to the stage's places.
    EXPECT_EQ(scene.npcModels[2], content().LoadModel("store/models/npc_girl.mob"));
    EXPECT_EQ(scene.npcModels[3], content().LoadModel("store/models/npc_helper_2.mob"));
    EXPECT_EQ(current(scene.npcModels[3]), "idle");
    EXPECT_EQ(scene.npcModels[0]->transform.getTranslation().x,
              tagMatrix("tag_npc_1").getTranslation().x);
    EXPECT_EQ(scene.npcModels[1]->transform.getTranslation().y,
              tagMatrix("tag_npc_2").getTranslation().y);
    // The trails: four wheels of width 12 and the robot's of 8, each with the trail texture.
    for (std::size_t i = 0; i < 5; ++i) {
        ASSERT_NE(scene.trails[i], nullptr);
        EXPECT_NE(scene.trails[i]->getTexture(), nullptr);
    }
    EXPECT_NE(scene.sounds.getSound("sfx_truck"), nullptr);
    EXPECT_EQ(scene.cameraTag, stage->getTag("tag_cam_1"));
    EXPECT_EQ(scene.cameraTargetTag, stage->getTag("tag_cam_target_1"));
    auto* brief = scene.briefMenu();
    ASSERT_NE(brief, nullptr);
    EXPECT_TRUE(brief->isCutsceneActive());
    EXPECT_EQ(brief->getLetterboxState(), grv::LETTERBOX_GROWING);
}

TEST_F(CutsceneTest, TheTraderOfTheLastStoryStandsFrozenInMidStride) {
    auto& scene = loaded(24);
    ruvo::MOModel* trader = scene.npcModels[7];
    ASSERT_EQ(trader, content().LoadModel("store/models/npc_trader.mob"));
    EXPECT_EQ(current(trader), "walk");
    EXPECT_NEAR(trader->time, 0.5f, 1e-4);
    EXPECT_EQ(trader->playing, 0);
}

TEST_F(CutsceneTest, IdsWithoutAStageSetUpNothing) {
    for (std::int32_t id : {19, 28, 29}) {
        SCOPED_TRACE("scene " + std::to_string(id));
        auto& scene = loaded(id);
        for (ruvo::MOModel* stage : scene.stageModels)
            EXPECT_EQ(stage, nullptr);
        for (const auto& trail : scene.trails)
            EXPECT_EQ(trail, nullptr);
        for (const auto& prop : scene.propModels)
            EXPECT_EQ(prop, nullptr);
        EXPECT_EQ(scene.cameraTag, nullptr);
        EXPECT_FALSE(scene.cameraLocked);
        destroyScene();
    }
}

TEST_F(CutsceneTest, APlacementAtAMissingStageTagIsSkippedWithOneWarning) {
    auto& scene = loaded(SceneGameBrief::kCutsceneOne);
    ruvo::MOModel* cow = scene.propModels[0].get();
    const ruvo::Matrix4f before = cow->transform;
    testsupport::LogCapture capture;
    for (int i = 0; i < 3; ++i) {
        scene.placeAtStageTag(cow, 1, "tag_nowhere");
        scene.placeAtStageTag(cow, 4, "tag_cam_1"); // cut-scene 1 has three stages
    }
    EXPECT_TRUE(ruvo::Matrix4f::nearlyEquals(cow->transform, before));
    EXPECT_EQ(capture.count("no tag 'stage_1 tag_nowhere'"), 1);
    EXPECT_EQ(capture.count("no tag 'stage_4 tag_cam_1'"), 1);
    EXPECT_EQ(capture.count("SceneGameBrief::stageTag() Scene 8"), 2);
}

// --- The playback -----------------------------------------------------------------------------

TEST_F(CutsceneTest, ASkipOnTheFirstFrameEndsTheSceneBeforeAnythingMoves) {
    auto& scene = loaded(SceneGameBrief::kCutsceneOne);
    auto* brief = scene.briefMenu();
    ASSERT_NE(brief, nullptr);
    // Asked while the scene opens, answered between frames: the first cut-scene frame sees it.
    brief->askSkip();
    open(scene);
    ASSERT_EQ(scene.cutscenePhase, 0);
    ASSERT_NE(find("button-ok-confirmation"), nullptr);
    const ruvo::Matrix4f car = scene.carModel->transform;
    const ruvo::Matrix4f grandpa = scene.npcModels[0]->transform;
    brief->onEvent(find("button-ok-confirmation"), ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    scene.update();
    EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_START_GAME_AFTER_CUT_SCENE);
    EXPECT_TRUE(scene.inCutscene);
    EXPECT_EQ(scene.cutscenePhase, 0);
    EXPECT_TRUE(scene.footprints.empty());
    EXPECT_TRUE(ruvo::Matrix4f::nearlyEquals(scene.carModel->transform, car));
    EXPECT_TRUE(ruvo::Matrix4f::nearlyEquals(scene.npcModels[0]->transform, grandpa));
    EXPECT_TRUE(scene.trails[0]->getVertices().empty());
}

TEST_F(CutsceneTest, TheFirstCutscenePlaysToItsEndOnTheNextButton) {
    auto& scene = loaded(SceneGameBrief::kCutsceneOne);
    open(scene);
    grv::CutsceneMenu& menu = *scene.menu;
    std::vector<std::pair<std::int32_t, std::u16string>> spoken;
    std::int32_t heard = 0;
    bool endSeen = false;
    for (int i = 0; i < 4000 && scene.getStatus() == grv::GAME_STATUS_PLAY; ++i) {
        if (scene.cutscenePhase == 1 && scene.cutsceneStep > 0 && speechUp(menu) &&
            clickable("cutscene-next")) {
            if (scene.cutsceneStep > heard) {
                spoken.emplace_back(menu.getActor(), shownText());
                heard = scene.cutsceneStep;
            }
            // A click shows the rest of a page still being written, or turns it.
            ASSERT_TRUE(click("cutscene-next"));
            continue;
        }
        const bool letterboxGone =
            scene.cutscenePhase == 2 && menu.getLetterboxState() == grv::LETTERBOX_OFF;
        frame();
        if (letterboxGone) {
            // The frame after the letterbox went ends the scene.
            EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_START_GAME_AFTER_CUT_SCENE);
            endSeen = true;
        } else if (scene.getStatus() != grv::GAME_STATUS_PLAY) {
            ADD_FAILURE() << "ended with the letterbox in state " << menu.getLetterboxState();
        }
    }
    EXPECT_TRUE(endSeen);
    EXPECT_EQ(scene.cutsceneStep, 9);
    EXPECT_EQ(scene.cutscenePhase, 2);
    EXPECT_EQ(menu.getFadeAlpha(), 255.0f);
    const ruvo::LocaleManager& locale = ruvo::LocaleManager::getInstance();
    const std::vector<std::pair<std::int32_t, const char*>> expected = {
        {11, "cut_scene_1_text_1"}, {1, "cut_scene_1_text_2"},  {2, "cut_scene_1_text_3"},
        {11, "cut_scene_1_text_4"}, {2, "cut_scene_1_text_5"},  {2, "cut_scene_1_text_6"},
        {10, "cut_scene_1_text_7"}, {11, "cut_scene_1_text_8"},
    };
    ASSERT_EQ(spoken.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(spoken[i].first, expected[i].first) << i;
        EXPECT_EQ(spoken[i].second, locale.getStringW(expected[i].second)) << i;
    }
    // The camera stayed on stage 2 through the run; the truck left tyre tracks, the robot its
    // own.
    EXPECT_TRUE(
        near(scene.camera->getPosition(), scene.stageModels[1]->getTag("tag_cam_1")->position));
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_FALSE(scene.trails[i]->getVertices().empty()) << i;
    // The child's run left prints that are still fading.
    EXPECT_FALSE(scene.footprints.empty());
}

TEST_F(CutsceneTest, TheFirstSpeechWaitsForBothStagesAndTheRobotComesAtTheFifth) {
    auto& scene = loaded(SceneGameBrief::kCutsceneOne);
    open(scene);
    ruvo::MOModel* stage1 = scene.stageModels[0];
    ruvo::MOModel* robot = scene.npcModels[3];
    frames(50);
    EXPECT_EQ(scene.cutsceneStep, 0);
    EXPECT_EQ(scene.cutscenePhase, 1);
    EXPECT_EQ(robot->transform.m[14], 1000.0f);
    // The child rides hidden in the truck until it stops.
    EXPECT_NEAR(scene.npcModels[2]->scale.x, 0.001f, 1e-6);
    // Stage 1 near its end: the first speech comes by itself once it has stopped.
    stage1->time = 14.0f;
    ASSERT_GE(runUntil([&] { return scene.cutsceneStep > 0; }, 200), 0);
    EXPECT_EQ(stage1->playing, 0);
    EXPECT_EQ(scene.cutsceneStep, 1);
    EXPECT_EQ(scene.npcModels[2]->scale.x, 1.0f);
    ruvo::MOTag* stageTwoCamera = scene.stageModels[1]->getTag("tag_cam_1");
    // Three more speeches on the first stage's camera, the robot out of view; the fourth
    // speech done (the next step is 4) shows it at stage 2's place for that frame and turns
    // the camera to stage 2 from the next.
    for (int step = 1; step < 4; ++step) {
        ASSERT_NO_FATAL_FAILURE(pressNextTimes(scene, 4));
        frame();
        EXPECT_EQ(scene.cutsceneStep, step + 1);
        EXPECT_EQ(robot->transform.m[14] < 1000.0f, step == 3) << step;
        frame();
        EXPECT_EQ(scene.cutsceneStep, step + 1);
        EXPECT_EQ(robot->transform.m[14], 1000.0f) << step;
        EXPECT_EQ(near(scene.camera->getPosition(), stageTwoCamera->position), step == 3) << step;
    }
    EXPECT_EQ(scene.stageModels[1]->playing, 0);
    // The fifth speech starts stage 2: from then on the robot rides on it, in view.
    ASSERT_NO_FATAL_FAILURE(pressNextTimes(scene, 2));
    frame();
    ASSERT_EQ(scene.cutsceneStep, 5);
    EXPECT_EQ(scene.stageModels[1]->playing, 1);
    EXPECT_LT(robot->transform.m[14], 1000.0f);
    frames(5);
    EXPECT_TRUE(near(scene.camera->getPosition(), stageTwoCamera->position));
    EXPECT_LT(robot->transform.m[14], 1000.0f);
}

TEST_F(CutsceneTest, IdsWithoutAChoreographyStandIdleUntilSkipped) {
    // Without a location there is no menu to skip with, as before: only the front end ends
    // such a scene. (The catalogue's ids end by themselves, or by a skip: see
    // cutscene_catalogue_test.cpp.)
    auto& scene = loaded(19);
    open(scene);
    frames(200);
    EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_PLAY);
    EXPECT_FALSE(scene.inCutscene);
    EXPECT_EQ(scene.menu, nullptr);
}

// --- Footprints -------------------------------------------------------------------------------

class FootprintTest : public CutsceneTest {
protected:
    void SetUp() override {
        CutsceneTest::SetUp();
        walker.addTag("tag_foot_l");
        walker.addTag("tag_foot_r");
        left = walker.getTag("tag_foot_l");
        right = walker.getTag("tag_foot_r");
        left->position = {5.0f, 0.0f, 0.0f};
        right->position = {-5.0f, 0.0f, 0.0f};
    }
    ruvo::MOModel walker;
    ruvo::MOTag* left = nullptr;
    ruvo::MOTag* right = nullptr;
};

TEST_F(FootprintTest, AFootLeavesOnePrintPerLift) {
    auto& scene = loaded(SceneGameBrief::kCutsceneOne);
    ruvo::Texture* texture = scene.npcTrailTexture;
    // Facing +y at (100, 200, 0): the print lies 9 units behind the foot.
    walker.transform.setTranslation({100.0f, 200.0f, 0.0f});
    struct Step {
        float left, right;
        std::size_t prints;
    };
    const Step steps[] = {
        {0.0f, 0.0f, 0}, {1.5f, 0.0f, 0}, {2.0f, 0.0f, 1}, {3.0f, 0.0f, 1}, {2.0f, 2.0f, 2},
        {1.0f, 2.0f, 2}, {2.0f, 1.0f, 3}, {2.0f, 0.0f, 3}, {0.0f, 0.0f, 3}, {1.6f, 1.6f, 5},
    };
    for (const Step& step : steps) {
        left->position.z = step.left;
        right->position.z = step.right;
        scene.stepFootprints(walker, texture, 1);
        EXPECT_EQ(scene.footprints.size(), step.prints) << step.left << " " << step.right;
    }
    EXPECT_EQ(scene.footFlags[1], 3);
    EXPECT_EQ(scene.footFlags[0], 0);
    const grv::Footprint& first = scene.footprints.front();
    EXPECT_EQ(first.texture, texture);
    EXPECT_EQ(first.age, 0.0f);
    EXPECT_EQ(first.alpha, 1.0f);
    const ruvo::Vector3f at = first.transform.getTranslation();
    EXPECT_NEAR(at.x, 105.0f, 1e-4);
    EXPECT_NEAR(at.y, 191.0f, 1e-4);
    EXPECT_NEAR(at.z, 2.0f, 1e-4);
    // Turned by the fixed half circle (the engine's angles (0, 0, -pi) turn about x).
    EXPECT_NEAR(first.transform.m[0], 1.0f, 1e-5);
    EXPECT_NEAR(first.transform.m[5], -1.0f, 1e-5);
    EXPECT_NEAR(first.transform.m[10], -1.0f, 1e-5);

    // A print that would float at 20 or above is never made (the foot still counts as lifted).
    scene.footprints.clear();
    scene.footFlags[1] = 0;
    walker.transform.setTranslation({0.0f, 0.0f, 18.0f});
    left->position.z = 2.0f;
    right->position.z = 1.9f;
    scene.stepFootprints(walker, texture, 1);
    ASSERT_EQ(scene.footprints.size(), 1u);
    EXPECT_NEAR(scene.footprints[0].transform.m[14], 19.9f, 1e-4);
    EXPECT_EQ(scene.footFlags[1], 3);
    // A walker without foot tags leaves nothing.
    ruvo::MOModel bare;
    bare.transform.setTranslation({0.0f, 0.0f, 0.0f});
    scene.stepFootprints(bare, texture, 2);
    EXPECT_EQ(scene.footprints.size(), 1u);
    EXPECT_EQ(scene.footFlags[2], 0);
}

TEST_F(FootprintTest, PrintsFadeFromTwoAndGoAfterThree) {
    struct Case {
        float age;
        std::uint32_t alpha;
    };
    for (const Case& c : {Case{0.0f, 150}, Case{1.0f, 150}, Case{2.0f, 150}, Case{2.5f, 75},
                          Case{3.0f, 0}, Case{4.0f, 0}}) {
        const std::uint32_t colour = SceneGameBrief::footprintColor(c.age);
        EXPECT_EQ(colour >> 24, c.alpha) << c.age;
        EXPECT_EQ(colour & 0x00FFFFFFu, 0x00FFFFFFu) << c.age;
    }

    auto& scene = loaded(SceneGameBrief::kCutsceneOne);
    ruvo::Renderer& renderer = *ruvo::DeviceManager::getInstance().getRenderer();
    // An empty list touches nothing.
    renderer.setRenderState(ruvo::STATE_ALPHA_BLEND, 1);
    renderer.setRenderState(ruvo::STATE_DEPTH_WRITE, 0);
    const std::vector<std::string> before = callTexts();
    scene.renderFootprints();
    EXPECT_EQ(callTexts(), before);
    EXPECT_EQ(renderer.getRenderState(ruvo::STATE_ALPHA_BLEND), 1u);
    EXPECT_EQ(renderer.getRenderState(ruvo::STATE_DEPTH_WRITE), 0u);

    // Two prints, one about to go: frame seconds are 0.02, a print ages by a third of that.
    frame();
    grv::Footprint young, old;
    young.age = 1.0f;
    old.age = 2.995f;
    scene.footprints = {old, young};
    scene.renderFootprints();
    ASSERT_EQ(scene.footprints.size(), 1u);
    EXPECT_NEAR(scene.footprints[0].age, 1.0f + 0.02f / 3.0f, 1e-6);
    EXPECT_EQ(renderer.getRenderState(ruvo::STATE_ALPHA_BLEND), 0u);
    EXPECT_EQ(renderer.getRenderState(ruvo::STATE_DEPTH_WRITE), 1u);
    EXPECT_EQ(renderer.getRenderState(ruvo::STATE_DEPTH_TEST), 1u);
    EXPECT_EQ(renderer.getRenderState(ruvo::STATE_LIT_MATERIAL_COLORS), 0u);
}

// --- The model actions ------------------------------------------------------------------------

TEST_F(CutsceneTest, TurningTowardsAPoint) {
    ruvo::MOModel* shared = content().LoadModel("store/models/npc_grandpa.mob");
    ASSERT_NE(shared, nullptr);
    std::unique_ptr<ruvo::MOModel> model(ruvo::MOModel::createInstance(shared));
    model->AddAnimation(content().LoadAnimation("store/models/animation/npc_grandpa_round.mobsa"));
    model->AddAnimation(content().LoadAnimation("store/models/animation/npc_grandpa_idle.mobsa"));
    frame(); // frame seconds 0.02 from here
    const float cos30 = std::cos(std::numbers::pi_v<float> / 6.0f);
    struct Case {
        const char* what;
        ruvo::Vector3f point;
        float threshold;
        bool immediate;
        float speed;
        float angle; // radians turned; NaN: no turn and no "round"
    };
    const float none = std::nanf("");
    const Case cases[] = {
        {"along its X axis, gradual", {100, 0, 0}, grv::kTurnEighth, false, 1.5f, 0.03f},
        {"along its X axis, at once", {100, 0, 0}, grv::kTurnEighth, true, 1.5f, 1.0f},
        {"behind its X axis, fast", {-50, 0, 0}, grv::kTurnTenth, false, 3.0f, -0.06f},
        {"facing it already", {0, 100, 0}, grv::kTurnEighth, false, 1.5f, none},
        {"facing it, at once", {0, 100, 0}, grv::kTurnEighth, true, 1.5f, 0.0f},
        {"30 degrees off X",
         {100 * cos30, 50, 0},
         grv::kTurnEighth,
         false,
         2.5f,
         cos30 * 0.02f * 2.5f},
        {"within the threshold", {10, 100, 0}, grv::kTurnEighth, false, 1.0f, none},
        {"past a tiny threshold",
         {10, 100, 0},
         grv::kTurnAlways,
         false,
         1.0f,
         (10.0f / std::sqrt(10100.0f)) * 0.02f},
        {"its own position", {0, 0, 0}, grv::kTurnAlways, true, 1.0f, none},
        {"nearly its own position", {0.00005f, 0, 0}, grv::kTurnAlways, true, 1.0f, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model->transform = ruvo::Matrix4f{};
        model->SetAnimation("idle");
        model->playing = 0;
        grv::turnModelTowards(model.get(), c.point, c.threshold, c.immediate, c.speed);
        for (float v : model->transform.m)
            EXPECT_FALSE(std::isnan(v));
        if (std::isnan(c.angle)) {
            EXPECT_TRUE(ruvo::Matrix4f::nearlyEquals(model->transform, ruvo::Matrix4f{}));
            EXPECT_EQ(current(model.get()), "idle");
            continue;
        }
        EXPECT_EQ(current(model.get()), "round");
        EXPECT_EQ(model->playing, 1);
        EXPECT_EQ(model->looping, 0);
        EXPECT_NEAR(std::atan2(model->transform.m[1], model->transform.m[0]), c.angle, 1e-5);
    }
    // Turned every frame, the model comes to face the point: its X axis across the direction.
    model->transform = ruvo::Matrix4f{};
    model->transform.setTranslation({10, 10, 0});
    for (int i = 0; i < 2000; ++i)
        grv::turnModelTowards(model.get(), {300, 40, 0}, grv::kTurnEighth, false, 3.0f);
    const ruvo::Vector3f to = ruvo::Vector3f{290, 30, 0}.normalized();
    const ruvo::Vector3f x{model->transform.m[0], model->transform.m[1], model->transform.m[2]};
    EXPECT_LE(std::fabs(ruvo::Vector3f::dot(to, x)), grv::kTurnEighth);
}

TEST_F(CutsceneTest, IdleVariantsByKind) {
    struct Case {
        std::int32_t kind;
        std::map<std::string, double> share; // of 4000 draws
    };
    const double back = 1.0 - (81.0 / 101.0) * (81.0 / 101.0);
    const Case cases[] = {
        {0, {{"back", back}, {"idle", 1 - back}}},
        {1, {{"glasses", 20.0 / 101}, {"idle", 81.0 / 101}}},
        {3, {{"pipe", 4.0 / 33}, {"smoke", 4.0 / 33}, {"stick", 4.0 / 33}, {"idle", 7.0 / 11}}},
        {4, {{"stomp", 20.0 / 101}, {"idle", 81.0 / 101}}},
        {5, {{"look", 20.0 / 101}, {"idle", 81.0 / 101}}},
        {7, {{"gape", 20.0 / 101}, {"idle", 81.0 / 101}}},
        {8, {{"tilt", 20.0 / 101}, {"idle", 81.0 / 101}}},
        {2, {{"idle", 1.0}}},
        {6, {{"idle", 1.0}}},
        {9, {{"idle", 1.0}}},
        {-1, {{"idle", 1.0}}},
    };
    constexpr int kDraws = 4000;
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        reseed(7);
        std::map<std::string, int> counts;
        for (int i = 0; i < kDraws; ++i)
            ++counts[grv::pickNpcIdleVariant(c.kind)];
        std::set<std::string> names, expected;
        for (const auto& [name, count] : counts)
            names.insert(name);
        for (const auto& [name, share] : c.share) {
            expected.insert(name);
            EXPECT_NEAR(double(counts[name]) / kDraws, share, 0.03) << name;
        }
        EXPECT_EQ(names, expected);
    }

    // The variant is played once, and only by a character that stands still.
    ruvo::MOModel* shared = content().LoadModel("store/models/npc_grandma.mob");
    std::unique_ptr<ruvo::MOModel> grandma(ruvo::MOModel::createInstance(shared));
    grandma->AddAnimation(content().LoadAnimation("store/models/animation/npc_grandma_idle.mobsa"));
    grandma->AddAnimation(
        content().LoadAnimation("store/models/animation/npc_grandma_glasses.mobsa"));
    grandma->AddAnimation(
        content().LoadAnimation("store/models/animation/npc_grandma_talk_1.mobsa"));
    grandma->playAnimation("talk_1");
    grv::playNpcIdleVariant(grandma.get(), 1);
    EXPECT_EQ(current(grandma.get()), "talk_1");
    grandma->playing = 0;
    grandma->looping = 1;
    grv::playNpcIdleVariant(grandma.get(), 1);
    const std::string picked = current(grandma.get());
    EXPECT_TRUE(picked == "idle" || picked == "glasses") << picked;
    EXPECT_EQ(grandma->playing, 1);
    EXPECT_EQ(grandma->looping, 0);
}

} // namespace
