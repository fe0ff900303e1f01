// The traps of the town and village cut-scenes (ids 14 to 18; their speeches are rows of the
// catalogue's table): id 16 talking from the start of stage 2 and keeping its cast on that
// stage's tags after it, id 18's grief sequence waiting for each animation (and moving on every
// frame for a confectioner without them), id 15's press while the window closes, id 17's
// walkers turning to the talk while still in their run and walk, and the child avatar's clips.
#include "frontend/cutscene_actions.h"
#include "game/frontend/cutscene_catalogue_fixture.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using cutscenecatalogue::textOf;
using grv::SceneGameBrief;

class TownVillageCutsceneTest : public cutscenecatalogue::CutsceneCatalogueTest {
protected:
    // Loaded, with the first frame (which only opens the scene) drawn.
    SceneGameBrief& opened(std::int32_t id, bool grownUp = true) {
        auto& scene = loaded(id, grownUp);
        frame();
        EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_PLAY);
        return scene;
    }

    static std::string current(const ruvo::MOModel* model) {
        return model && model->currentAnimation ? model->currentAnimation->animationName : "";
    }

    static bool atTag(const ruvo::MOModel* model, ruvo::MOModel* stage, const char* tag) {
        ruvo::Matrix4f m;
        stage->getTag(tag)->getMatrix(m);
        return model && ruvo::Matrix4f::nearlyEquals(model->transform, m);
    }

    // The pointer onto "cutscene-next" (a frame), then down and up and a frame.
    void pressNext(grv::CutsceneMenu& menu) {
        const ruvo::Vector2f at = find("cutscene-next")->GetAbsoluteRect().center();
        const auto x = std::int32_t(at.x), y = std::int32_t(at.y);
        menu.onPointerMove(x, y);
        frame();
        menu.onPointerDown(x, y, ruvo::BUTTON_LEFT);
        menu.onPointerUp(x, y, ruvo::BUTTON_LEFT);
        frame();
    }
};

TEST_F(TownVillageCutsceneTest, TheTownPlansAreTalkedOverWhileStageTwoPlaysAndAfter) {
    auto& scene = opened(16);
    ruvo::MOModel* stage2 = scene.stageModels[1];
    ASSERT_GE(runUntil([&] { return scene.cutscenePhase == 2; }, 500), 0);
    // The first speech comes on the frame stage 2 starts.
    EXPECT_TRUE(scene.isStagePlaying(2));
    EXPECT_EQ(scene.cutsceneStep, 1);
    EXPECT_EQ(current(scene.npcModels[2]), "talk_1");
    const ruvo::Vector3f start = grv::matrixTranslation(scene.npcModels[1]->transform);
    // Without a click the talk waits while the stage plays on and ends.
    ASSERT_GE(runUntil([&] { return !scene.isStagePlaying(2); }, 500), 0);
    frames(20);
    EXPECT_EQ(scene.cutsceneStep, 1);
    ASSERT_EQ(scene.getStatus(), grv::GAME_STATUS_PLAY);
    // Every frame puts the three back on the stopped stage's last pose.
    scene.npcModels[1]->transform.setTranslation({5000.0f, 0.0f, 0.0f});
    frame();
    EXPECT_GT(
        ruvo::Vector3f::distance(grv::matrixTranslation(scene.npcModels[1]->transform), start),
        100.0f);
    EXPECT_TRUE(atTag(scene.npcModels[0], stage2, "tag_npc_boy"));
    EXPECT_TRUE(atTag(scene.npcModels[1], stage2, "tag_npc_cook"));
    EXPECT_TRUE(atTag(scene.npcModels[2], stage2, "tag_npc_mayor"));
}

class GriefTest : public TownVillageCutsceneTest {
protected:
    struct Frame {
        std::int32_t phase;
        std::int32_t grief;
        std::string animation;
    };
    // Frames from the end of stage 1 until stage 2 has started.
    std::vector<Frame> griefFrames(SceneGameBrief& scene) {
        std::vector<Frame> seen;
        EXPECT_GE(runUntil([&] { return scene.cutscenePhase == 1; }, 500), 0);
        for (int i = 0; i < 500 && scene.cutscenePhase == 1; ++i) {
            seen.push_back(
                {scene.cutscenePhase, grv::griefCounters().a, current(scene.npcModels[1])});
            frame();
        }
        seen.push_back({scene.cutscenePhase, grv::griefCounters().a, current(scene.npcModels[1])});
        return seen;
    }
    // Outlives the scene, which may still point at it when a check fails; goes before the
    // device's count of live objects is checked.
    std::unique_ptr<ruvo::MOModel> bare;
    void TearDown() override {
        deleteMenus();
        destroyScene();
        bare.reset();
        TownVillageCutsceneTest::TearDown();
    }
};

TEST_F(GriefTest, EachGriefAnimationPlaysToItsEndBeforeTheNext) {
    // Whatever a story left in the counter, the sequence starts over.
    grv::griefCounters().a = 7;
    auto& scene = opened(18);
    const std::vector<Frame> seen = griefFrames(scene);
    // The runs of equal frames: what the confectioner did, in order.
    std::vector<std::pair<std::int32_t, std::string>> steps;
    std::vector<int> lengths;
    for (const Frame& f : seen) {
        if (steps.empty() || steps.back() != std::make_pair(f.grief, f.animation)) {
            steps.emplace_back(f.grief, f.animation);
            lengths.push_back(0);
        }
        ++lengths.back();
    }
    // The frame after the finish starts stage 2 and sets the counter back.
    const std::vector<std::pair<std::int32_t, std::string>> expected = {
        {1, "grief_start"}, {2, "grief_circle"}, {3, "grief_finish"}, {1, "grief_finish"}};
    EXPECT_EQ(steps, expected);
    // Each animation held the sequence for many frames.
    for (std::size_t i = 0; i + 1 < lengths.size(); ++i)
        EXPECT_GT(lengths[i], 10) << steps[i].second;
    EXPECT_EQ(seen.back().phase, 2);
    EXPECT_TRUE(scene.isStagePlaying(2));
}

TEST_F(GriefTest, AConfectionerWithoutGriefAnimationsMovesOnEveryFrame) {
    auto& scene = opened(18);
    // The fixture: the confectioner's model with its runs, stamp and talk but no grief.
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    bare.reset(content.CreateModel("store/models/npc_confect.mob"));
    ASSERT_NE(bare, nullptr);
    for (const char* clip : {"idle", "run", "stomp", "talk_1", "round"})
        bare->AddAnimation(content.LoadAnimation(
            std::string("store/models/animation/npc_confect_") + clip + ".mobsa"));
    ruvo::MOModel* loadedConfect = scene.npcModels[1];
    scene.npcModels[1] = bare.get();
    testsupport::LogCapture capture;
    const std::vector<Frame> seen = griefFrames(scene);
    // One frame for each of the three missing animations, then stage 2 on the fourth.
    ASSERT_EQ(seen.size(), 4u);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[std::size_t(i)].phase, 1);
        EXPECT_EQ(seen[std::size_t(i)].grief, i + 1);
    }
    EXPECT_EQ(seen[3].phase, 2);
    EXPECT_TRUE(scene.isStagePlaying(2));
    EXPECT_EQ(capture.count("Animation 'grief_circle' does not exist"), 1) << capture.text();
    EXPECT_EQ(capture.count("Animation 'grief_finish' does not exist"), 1) << capture.text();
    // And on through the stamp and the last grief to the talk and the hand-over.
    const cutscenecatalogue::Playback run = playToEnd(scene, 3000);
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.speeches.size(), 4u);
    scene.npcModels[1] = loadedConfect;
}

TEST_F(TownVillageCutsceneTest, APressWhileTheChefsWindowClosesOpensNoSpeechAgain) {
    auto& scene = opened(15);
    grv::CutsceneMenu& menu = *scene.menu;
    ASSERT_GE(runUntil([&] { return scene.cutsceneStep == 1 && speechUp(menu); }, 800), 0);
    ASSERT_TRUE(click("cutscene-next"));
    ASSERT_GE(runUntil([&] { return speechUp(menu); }, 300), 0);
    ASSERT_EQ(scene.cutsceneStep, 2);
    // The closing press, and a second one before the window has gone.
    pressNext(menu);
    ASSERT_EQ(scene.cutsceneStep, 3);
    EXPECT_EQ(menu.getLetterboxState(), grv::LETTERBOX_RETRACTING);
    pressNext(menu);
    EXPECT_EQ(scene.cutscenePhase, 2);
    EXPECT_EQ(scene.cutsceneStep, 0);
    EXPECT_EQ(menu.getLetterboxState(), grv::LETTERBOX_RETRACTING);
    // The first speech never comes back; the scene hands over after the fade.
    const std::u16string first = textOf("cut_scene_6_text_1");
    for (int i = 0; i < 600 && scene.getStatus() == grv::GAME_STATUS_PLAY; ++i) {
        EXPECT_EQ(scene.cutsceneStep, 0);
        frame();
    }
    EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_START_GAME_AFTER_CUT_SCENE);
    EXPECT_NE(shownText(), first);
}

TEST_F(TownVillageCutsceneTest, TheVillageWalkersTurnToTheTalkAsSoonAsTheyArrive) {
    auto& scene = opened(17);
    ASSERT_GE(runUntil([&] { return scene.cutscenePhase == 1 && !scene.isStagePlaying(2); }, 800),
              0);
    frame(); // the playback sees the stopped stage
    // Still running and walking when stage 2 stopped, they turn to a fidget or the first speech
    // at once, without waiting for the run and the walk to end.
    EXPECT_NE(current(scene.npcModels[0]), "run");
    EXPECT_EQ(current(scene.npcModels[1]), "talk_1");
    EXPECT_EQ(scene.cutsceneStep, 1);
}

TEST_F(TownVillageCutsceneTest, TheChildAvatarHasEveryClipTheStoriesPlay) {
    for (std::int32_t id : {14, 17}) {
        SCOPED_TRACE("scene " + std::to_string(id));
        auto& scene = opened(id, false);
        const cutscenecatalogue::Playback run = playToEnd(scene, 3000);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.log.find("does not exist"), std::string::npos) << run.log;
        for (const char* clip : {"relief", "hand", "run", "walk", "talk_1", "talk_2", "idle"})
            EXPECT_TRUE(scene.npcModels[0]->hasAnimation(clip)) << clip;
        destroyScene();
    }
}

} // namespace
