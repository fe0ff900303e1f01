// The outro over the sample store: the dance loaded, the walk-in with the dancers falling into
// dancer 0's step at their limits, the loop over stages 4, 5, 3, 4 while the credits last (a
// short text turns at once, a long one ends on a stage's end), each loop stage's moves, and a
// skip ending any phase at once.
#include "core/device_manager.h"
#include "core/logger.h"
#include "core/random.h"
#include "core/timer.h"
#include "frontend/scene_game_brief.h"
#include "game/support/screen_driver.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "ui/brief_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

using grv::SceneGameBrief;

constexpr float kRisePerSecond = 60.0f;

// The scene with the part of the drawing the outro needs: stages and dancers advanced by the
// frame, the menu drawn, and the credits text of a chosen height rising 60 pixels a second as
// the hub's drawing scrolls it.
class DancingScene : public SceneGameBrief {
public:
    using SceneGameBrief::SceneGameBrief;
    void renderWorld(bool, bool) override {
        // What the playback left, before the drawing moves anyone on (a dancer that has just
        // switched moves blends into it before its time runs again).
        for (std::size_t i = 0; i < npcModels.size(); ++i) {
            const ruvo::MOModel* dancer = npcModels[i];
            movesAtDrawing[i] =
                dancer && dancer->currentAnimation ? dancer->currentAnimation->animationName : "";
            timesAtDrawing[i] = dancer ? dancer->time : 0.0f;
        }
        const auto ms = ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].delta;
        const float seconds = std::clamp(float(ms) / 1000.0f, 0.0f, 0.05f);
        for (ruvo::MOModel* stage : stageModels)
            if (stage)
                stage->update(seconds);
        for (ruvo::MOModel* dancer : npcModels)
            if (dancer)
                dancer->update(seconds);
        creditsScroll -= seconds * kRisePerSecond;
        creditsRect = {0.0f, 0.0f, 1280.0f, textHeight};
        renderFootprints();
        if (menu)
            menu->render();
    }
    float textHeight = 0.0f;
    std::array<std::string, kSlotCount> movesAtDrawing;
    std::array<float, kSlotCount> timesAtDrawing{};
};

std::string moveOf(const ruvo::MOModel* model) {
    return model && model->currentAnimation ? model->currentAnimation->animationName : "";
}

class OutroTest : public scenetest::ScreenDriver {
protected:
    void TearDown() override {
        deleteMenus();
        destroyScene();
        scenetest::ScreenDriver::TearDown();
    }

    DancingScene& loaded(float textHeight) {
        reseed(1);
        auto& scene = makeScene<DancingScene>(SceneGameBrief::kOutroId);
        scene.load();
        scene.textHeight = textHeight;
        if (scene.menu)
            useScreen(scene.menu.get(), &scene.menu->getMenuManager(), Route::Screen, false);
        frame(); // opens the scene
        EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_PLAY);
        return scene;
    }

    // The loop stage (3 to 5) playing, 0 for none.
    static std::int32_t loopStagePlaying(const SceneGameBrief& scene) {
        for (std::int32_t k = 3; k <= 5; ++k)
            if (scene.isStagePlaying(k))
                return k;
        return 0;
    }

    struct Run {
        std::vector<std::int32_t> loopStages; // in the order they started
        std::vector<std::int32_t> phases;     // each phase when first seen
        std::int32_t loopStageAtTurn = -1;    // the loop stage playing when the turn came
        float stageTimeAtTurn = -1.0f;
        bool endedAfterLetterbox = false;
        int frames = 0;
    };

    // Frames until the scene ends (or a limit), noting the loop stages and the phases.
    Run playToTheEnd(DancingScene& scene) {
        Run run;
        run.phases.push_back(scene.cutscenePhase);
        std::int32_t lastLoop = 0;
        for (; run.frames < 6000 && scene.getStatus() == grv::GAME_STATUS_PLAY; ++run.frames) {
            const bool letterboxGone =
                scene.cutscenePhase == 4 && scene.menu->getLetterboxState() == grv::LETTERBOX_OFF;
            const std::int32_t phase = scene.cutscenePhase;
            const std::int32_t loopBefore = loopStagePlaying(scene);
            const float timeBefore = loopBefore ? scene.stageTime(loopBefore) : 0.0f;
            frame();
            if (scene.cutscenePhase != phase)
                run.phases.push_back(scene.cutscenePhase);
            if (phase == 1 && scene.cutscenePhase == 2) {
                run.loopStageAtTurn = loopBefore;
                run.stageTimeAtTurn = timeBefore;
            }
            const std::int32_t loop = loopStagePlaying(scene);
            if (loop != 0 && loop != lastLoop)
                run.loopStages.push_back(loop);
            lastLoop = loop;
            if (scene.getStatus() != grv::GAME_STATUS_PLAY)
                run.endedAfterLetterbox = letterboxGone;
        }
        return run;
    }
};

TEST_F(OutroTest, TheDanceLoadsItsStagesAndNineDancers) {
    testsupport::LogCapture capture;
    auto& scene = makeScene<DancingScene>(SceneGameBrief::kOutroId);
    scene.load();
    for (const char* missing : {"SceneGameBrief::", "Can't", "failed", "does not exist",
                                "Animation is empty", "Wrong joints"})
        EXPECT_EQ(capture.count(missing), 0) << missing << "\n" << capture.text();
    for (std::int32_t k = 1; k <= 5; ++k) {
        SCOPED_TRACE("stage " + std::to_string(k));
        ruvo::MOModel* stage = scene.stageModels[std::size_t(k - 1)];
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(stage, ruvo::ContentManager::getInstance().LoadModel(
                             "store/cut_scenes/cut_scene_outro/stage_" + std::to_string(k)));
        EXPECT_TRUE(stage->hasAnimation("process"));
        EXPECT_EQ(stage->playing, k == 1 ? 1 : 0);
        EXPECT_EQ(stage->looping, 0);
        for (int n = 1; n <= 9; ++n)
            EXPECT_NE(stage->getTag("tag_npc_" + std::to_string(n)), nullptr) << n;
        EXPECT_NE(stage->getTag("tag_cam_outro"), nullptr);
        EXPECT_NE(stage->getTag("tag_cam_outro_target"), nullptr);
    }
    const char* const models[9] = {
        "npc_alien_dance",   "npc_confect_dance",        "npc_cook_dance",
        "npc_elder_dance",   "npc_female_cowgirl_dance", "npc_grandma_dance",
        "npc_grandpa_dance", "npc_male_cowboy_dance",    "npc_mayor"};
    for (std::size_t slot = 0; slot < 9; ++slot) {
        SCOPED_TRACE(models[slot]);
        ruvo::MOModel* dancer = scene.npcModels[slot];
        ASSERT_EQ(dancer, ruvo::ContentManager::getInstance().LoadModel(
                              std::string("store/models/dance/") + models[slot] + ".mob"));
        EXPECT_EQ(dancer->getAnimationCount(), 23);
        for (const char* move : {"end", "turn", "jump_high", "step_side_r", "walk", "idle"})
            EXPECT_TRUE(dancer->hasAnimation(move)) << move;
    }
    EXPECT_EQ(scene.creditsScroll, float(ruvo::DeviceManager::getInstance().getHeight()) * 1.1f);
    EXPECT_EQ(scene.outroStage, 0);
    EXPECT_TRUE(scene.cameraLocked);
}

TEST_F(OutroTest, DancersWalkInAndFallIntoTheLeadsStepAtTheirLimits) {
    auto& scene = loaded(0.0f);
    const float limits[9] = {14.0f, 16.0f, 10.1f, 14.0f, 6.2f, 14.0f, 6.2f, 10.1f, 14.0f};
    int checked = 0;
    std::size_t prints = 0;
    while (scene.cutscenePhase == 0 && checked < 2000) {
        // The frame places the dancers before the drawing moves the stage on.
        std::array<ruvo::Matrix4f, 9> tags;
        for (std::size_t i = 0; i < 9; ++i)
            scene.stageModels[0]->getTag("tag_npc_" + std::to_string(i + 1))->getMatrix(tags[i]);
        frame();
        if (scene.cutscenePhase != 0)
            break;
        ++checked;
        const float t1 = scene.stageTime(1);
        prints = std::max(prints, scene.footprints.size());
        // The lead dances from the start; the others walk until their limits, then copy it.
        const std::string& lead = scene.movesAtDrawing[0];
        EXPECT_NE(lead, "walk");
        EXPECT_NE(lead, "");
        for (std::size_t i = 1; i < 9; ++i) {
            SCOPED_TRACE("dancer " + std::to_string(i) + " at " + std::to_string(t1));
            if (t1 < limits[i] - 0.05f) {
                ASSERT_EQ(scene.movesAtDrawing[i], "walk");
            } else if (t1 > limits[i] + 0.05f) {
                ASSERT_EQ(scene.movesAtDrawing[i], lead);
                ASSERT_EQ(scene.timesAtDrawing[i], scene.timesAtDrawing[0]);
            }
            ASSERT_TRUE(ruvo::Matrix4f::nearlyEquals(scene.npcModels[i]->transform, tags[i]));
        }
    }
    EXPECT_GT(checked, 800); // 17 s of walking in at 50 frames a second
    // Dancers 0 and 1 leave prints when they hop.
    EXPECT_GT(prints, 0u);
    // Stage 1 done: stage 2 runs on its own.
    EXPECT_EQ(scene.stageModels[0]->playing, 0);
    EXPECT_EQ(scene.stageModels[1]->playing, 1);
}

TEST_F(OutroTest, AShortCreditsTextTurnsTheDancersAtTheEndOfStageOne) {
    testsupport::LogCapture capture;
    auto& scene = loaded(300.0f);
    const Run run = playToTheEnd(scene);
    EXPECT_EQ(capture.count("does not exist"), 0) << capture.text();
    EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_START_GAME_AFTER_CUT_SCENE);
    EXPECT_TRUE(run.endedAfterLetterbox);
    // No loop stage: the turn follows stage 1 at once.
    EXPECT_TRUE(std::is_sorted(run.phases.begin(), run.phases.end()));
    EXPECT_EQ(run.phases.back(), 4);
    EXPECT_TRUE(run.loopStages.empty());
    EXPECT_GT(scene.stageTime(2), 1.5f); // stage 2 ran on its own
    for (std::int32_t k = 3; k <= 5; ++k)
        EXPECT_EQ(scene.stageModels[std::size_t(k - 1)]->currentAnimation, nullptr) << k;
    for (ruvo::MOModel* dancer : scene.npcModels)
        EXPECT_EQ(moveOf(dancer), "end");
    EXPECT_EQ(scene.menu->getFadeAlpha(), 255.0f);
}

TEST_F(OutroTest, ALongCreditsTextLoopsStagesFourFiveThreeFourAndEndsOnAStagesEnd) {
    // Stage 1 ends after 17 s, the loop stages after 3 s each, the text rising 60 pixels a
    // second from 792: the test after the second stage 4 (|scroll| near 948) is the first to
    // find at most 850 pixels left.
    auto& scene = loaded(1050.0f);
    const Run run = playToTheEnd(scene);
    EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_START_GAME_AFTER_CUT_SCENE);
    EXPECT_TRUE(run.endedAfterLetterbox);
    EXPECT_EQ(run.phases, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(run.loopStages, (std::vector<std::int32_t>{4, 5, 3, 4}));
    // The turn came when stage 4 had played to its end.
    EXPECT_EQ(run.loopStageAtTurn, 0);
    EXPECT_FALSE(scene.isStagePlaying(4));
    EXPECT_NEAR(scene.stageTime(4), 2.9f, 1e-3f); // its last frame
    EXPECT_EQ(scene.outroStage, 1);
}

TEST_F(OutroTest, EachLoopStageDrawsFromItsOwnMoves) {
    const std::vector<std::string> listA{
        "step_1_l",      "step_3_l",      "jump_round",    "step_1_r", "step_3_r",
        "jump_2",        "step_2_l",      "step_4_l",      "step_2_r", "step_4_r",
        "jump_small",    "step_1_l_hand", "step_1_r_hand", "jump_1",   "step_2_l_hand",
        "step_2_r_hand", "jump_high"};
    struct Case {
        std::int32_t outroStage;
        std::set<std::string> moves;
    };
    const Case cases[] = {
        {0, std::set<std::string>(listA.begin(), listA.end() - 1)}, // never "jump_high"
        {1, {"step_1_l", "step_3_l", "step_1_r", "step_3_r"}},
        {2, std::set<std::string>(listA.begin(), listA.end())},
    };
    auto& scene = loaded(100000.0f);
    scene.stageModels[0]->time = 16.5f; // near the end of the walk-in
    ASSERT_GE(runUntil([&] { return scene.cutscenePhase == 1; }, 2000), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE("outro stage " + std::to_string(c.outroStage));
        const std::int32_t stage = 3 + c.outroStage;
        ruvo::MOModel* model = scene.stageModels[std::size_t(stage - 1)];
        scene.outroStage = c.outroStage;
        scene.startStage(stage);
        model->looping = 1; // the stage never ends, so the frame's move is drawn again and again
        std::set<std::string> drawn;
        for (int i = 0; i < 300; ++i) {
            // Every dancer idle: all nine take the frame's move.
            for (ruvo::MOModel* dancer : scene.npcModels)
                dancer->playing = 0;
            frame();
            ASSERT_EQ(scene.cutscenePhase, 1);
            const std::string move = moveOf(scene.npcModels[0]);
            for (ruvo::MOModel* dancer : scene.npcModels)
                ASSERT_EQ(moveOf(dancer), move);
            drawn.insert(move);
        }
        EXPECT_EQ(drawn, c.moves);
        model->looping = 0;
        model->playing = 0;
    }
}

TEST_F(OutroTest, ASkipEndsEveryPhaseAtOnce) {
    for (std::int32_t phase = 0; phase <= 4; ++phase) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        auto& scene = loaded(phase == 1 ? 100000.0f : 0.0f);
        // Stage 1 near its end, so the walk-in is short.
        scene.stageModels[0]->time = 16.5f;
        ASSERT_GE(runUntil([&] { return scene.cutscenePhase >= phase; }, 2000), 0);
        ASSERT_EQ(scene.cutscenePhase, phase);
        auto* brief = scene.briefMenu();
        ASSERT_NE(brief, nullptr);
        brief->askSkip();
        frame();
        ASSERT_NE(find("button-ok-confirmation"), nullptr);
        const std::int32_t before = scene.cutscenePhase;
        const ruvo::Matrix4f lead = scene.npcModels[0]->transform;
        const std::string move = moveOf(scene.npcModels[0]);
        brief->onEvent(find("button-ok-confirmation"), ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
        scene.update();
        EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_START_GAME_AFTER_CUT_SCENE);
        EXPECT_EQ(scene.cutscenePhase, before);
        EXPECT_EQ(moveOf(scene.npcModels[0]), move);
        EXPECT_TRUE(ruvo::Matrix4f::nearlyEquals(scene.npcModels[0]->transform, lead));
        destroyScene();
    }
}

} // namespace
