// The town and village cut-scenes (ids 14 to 18) over the sample store: each played from its
// load to the hand-over with the dialog's next button, and their traps: id 16 talking from the
// start of stage 2 and keeping its cast on that stage's tags after it, id 18's grief sequence
// waiting for each animation (and moving on every frame for a confectioner without them), id
// 15's press while the window closes.
#include "core/logger.h"
#include "core/timer.h"
#include "frontend/cutscene_actions.h"
#include "frontend/scene_game_brief.h"
#include "game/support/screen_driver.h"
#include "gui/label.h"
#include "resource/locale_manager.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "ui/brief_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using grv::SceneGameBrief;

// The part of the drawing the playback needs: stages and characters advanced by the frame and
// the menu drawn.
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
        renderFootprints();
        if (menu)
            menu->render();
    }
};

using Speech = std::pair<std::int32_t, std::u16string>;

class TownVillageCutsceneTest : public scenetest::ScreenDriver {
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
        frame(); // the first frame opens the scene; the cut-scene plays from the second
        EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_PLAY);
        return scene;
    }

    static std::string current(const ruvo::MOModel* model) {
        return model && model->currentAnimation ? model->currentAnimation->animationName : "";
    }

    std::u16string shownText() {
        auto* label = dynamic_cast<ruvo::GUI::Label*>(find("cutscene-text"));
        return label && label->GetText() ? label->GetText() : u"";
    }

    static bool speechUp(const grv::CutsceneMenu& menu) {
        return menu.getState() == grv::DIALOG_IDLE && menu.isWindowShown() && !menu.isTextPending();
    }

    static Speech said(std::int32_t speaker, const char* key) {
        return {speaker, ruvo::LocaleManager::getInstance().getStringW(key)};
    }

    // Plays to the hand-over, clicking "cutscene-next" whenever a speech is up; fails when the
    // phase ever falls back or the scene ends before the letterbox has gone.
    std::vector<Speech> playToTheEnd(PlayingScene& scene) {
        grv::CutsceneMenu& menu = *scene.menu;
        std::vector<Speech> spoken;
        std::int32_t heard = 0;
        std::int32_t phase = scene.cutscenePhase;
        bool letterboxSeen = false;
        mostPrints = 0;
        for (int i = 0; i < 3000 && scene.getStatus() == grv::GAME_STATUS_PLAY; ++i) {
            if (scene.cutsceneStep > heard && speechUp(menu) && clickable("cutscene-next")) {
                spoken.emplace_back(menu.getActor(), shownText());
                heard = scene.cutsceneStep;
            }
            const bool letterboxGone = menu.getLetterboxState() == grv::LETTERBOX_OFF;
            letterboxSeen = letterboxSeen || !letterboxGone;
            if (speechUp(menu) && clickable("cutscene-next"))
                EXPECT_TRUE(click("cutscene-next"));
            else
                frame();
            EXPECT_GE(scene.cutscenePhase, phase) << "frame " << i;
            mostPrints = std::max(mostPrints, scene.footprints.size());
            phase = scene.cutscenePhase;
            if (scene.getStatus() != grv::GAME_STATUS_PLAY) {
                EXPECT_TRUE(letterboxGone && letterboxSeen)
                    << "ended with the letterbox in state " << menu.getLetterboxState();
            }
        }
        EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_START_GAME_AFTER_CUT_SCENE);
        EXPECT_EQ(menu.getFadeAlpha(), 255.0f);
        return spoken;
    }

    // The most footprints alive at once in the last playToTheEnd.
    std::size_t mostPrints = 0;

    static bool atTag(const ruvo::MOModel* model, ruvo::MOModel* stage, const char* tag) {
        ruvo::Matrix4f m;
        stage->getTag(tag)->getMatrix(m);
        return model && ruvo::Matrix4f::nearlyEquals(model->transform, m);
    }
};

TEST_F(TownVillageCutsceneTest, EachPlaysItsSpeechesToTheHandOver) {
    struct Case {
        std::int32_t id;
        std::int32_t lastPhase;
        bool walks; // someone walks or runs, leaving prints
        std::vector<Speech> speeches;
    };
    const Case cases[] = {
        {14,
         1,
         true,
         {said(6, "cut_scene_5_text_1"), said(11, "cut_scene_5_text_2"),
          said(6, "cut_scene_5_text_3")}},
        {15, 1, true, {said(7, "cut_scene_6_text_1"), said(11, "cut_scene_6_text_2")}},
        {16, 2, false, {said(6, "cut_scene_7_text_1"), said(7, "cut_scene_7_text_2")}},
        {17,
         1,
         true,
         {said(4, "cut_scene_8_text_1"), said(11, "cut_scene_8_text_2"),
          said(4, "cut_scene_8_text_3"), said(11, "cut_scene_8_text_4")}},
        {18,
         6,
         true,
         {said(11, "cut_scene_9_text_1"), said(5, "cut_scene_9_text_2"),
          said(11, "cut_scene_9_text_3"), said(5, "cut_scene_9_text_4")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.id));
        testsupport::LogCapture capture;
        auto& scene = loaded(c.id);
        const std::vector<Speech> spoken = playToTheEnd(scene);
        EXPECT_EQ(spoken, c.speeches);
        EXPECT_EQ(scene.cutscenePhase, c.lastPhase);
        EXPECT_EQ(scene.cutsceneStep, std::int32_t(c.speeches.size()) + 1);
        for (const char* missing : {"does not exist", "SceneGameBrief::"})
            EXPECT_EQ(capture.count(missing), 0) << missing << "\n" << capture.text();
        // The walkers left prints on their way.
        EXPECT_EQ(mostPrints > 0, c.walks);
        destroyScene();
    }
}

TEST_F(TownVillageCutsceneTest, TheTownPlansAreTalkedOverWhileStageTwoPlaysAndAfter) {
    auto& scene = loaded(16);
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
    std::vector<Frame> griefFrames(PlayingScene& scene) {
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
    auto& scene = loaded(18);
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
    auto& scene = loaded(18);
    // The fixture: the confectioner's model with its runs, stamp and talk but no grief.
    bare.reset(ruvo::ContentManager::getInstance().CreateModel("store/models/npc_confect.mob"));
    ASSERT_NE(bare, nullptr);
    for (const char* clip : {"idle", "run", "stomp", "talk_1", "round"})
        bare->AddAnimation(ruvo::ContentManager::getInstance().LoadAnimation(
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
    // And on through the stamp and the last grief to the talk, and the hand-over.
    const std::vector<Speech> spoken = playToTheEnd(scene);
    EXPECT_EQ(spoken.size(), 4u);
    scene.npcModels[1] = loadedConfect;
}

TEST_F(TownVillageCutsceneTest, APressWhileTheChefsWindowClosesOpensNoSpeechAgain) {
    auto& scene = loaded(15);
    grv::CutsceneMenu& menu = *scene.menu;
    ASSERT_GE(runUntil([&] { return scene.cutsceneStep == 1 && speechUp(menu); }, 800), 0);
    ASSERT_TRUE(click("cutscene-next"));
    ASSERT_GE(runUntil([&] { return speechUp(menu); }, 300), 0);
    ASSERT_EQ(scene.cutsceneStep, 2);
    // The closing press, and a second one before the window has gone.
    const ruvo::Vector2f at = find("cutscene-next")->GetAbsoluteRect().center();
    const auto x = std::int32_t(at.x), y = std::int32_t(at.y);
    scene.menu->onPointerMove(x, y);
    frame();
    scene.menu->onPointerDown(x, y, ruvo::BUTTON_LEFT);
    scene.menu->onPointerUp(x, y, ruvo::BUTTON_LEFT);
    frame();
    ASSERT_EQ(scene.cutsceneStep, 3);
    EXPECT_EQ(menu.getLetterboxState(), grv::LETTERBOX_RETRACTING);
    scene.menu->onPointerDown(x, y, ruvo::BUTTON_LEFT);
    scene.menu->onPointerUp(x, y, ruvo::BUTTON_LEFT);
    frame();
    EXPECT_EQ(scene.cutscenePhase, 2);
    EXPECT_EQ(scene.cutsceneStep, 0);
    EXPECT_EQ(menu.getLetterboxState(), grv::LETTERBOX_RETRACTING);
    // The first speech never comes back; the scene hands over after the fade.
    const std::u16string first = said(7, "cut_scene_6_text_1").second;
    for (int i = 0; i < 600 && scene.getStatus() == grv::GAME_STATUS_PLAY; ++i) {
        EXPECT_EQ(scene.cutsceneStep, 0);
        frame();
    }
    EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_START_GAME_AFTER_CUT_SCENE);
    EXPECT_NE(shownText(), first);
}

TEST_F(TownVillageCutsceneTest, TheVillageWalkersFidgetAsSoonAsTheyArrive) {
    auto& scene = loaded(17);
    ASSERT_GE(runUntil([&] { return scene.cutscenePhase == 1 && !scene.isStagePlaying(2); }, 800),
              0);
    frame(); // the playback sees the stopped stage
    // Still running and walking when stage 2 stopped, they turn to a fidget or the first speech
    // at once, without waiting for the run and walk to end.
    EXPECT_NE(current(scene.npcModels[0]), "run");
    EXPECT_EQ(current(scene.npcModels[1]), "talk_1");
    EXPECT_EQ(scene.cutsceneStep, 1);
}

} // namespace
