// The late stories on the sample stages: the trader's rescue on the player's farm (scene id
// 23: its first speech waiting for the avatar unless the player presses, the trader lifted by
// his tag's height, the saucer and the avatar shown by their tags' switches), the gathering in
// town (24: the guests' walking windows, the light's cycle over the long first stage, the
// waiting characters' one-in-five fidgets), the dig without a word (25) and the photo (26).
#include "core/matrix.h"
#include "core/random.h"
#include "frontend/cutscene_actions.h"
#include "game/frontend/cutscene_catalogue_fixture.h"
#include "resource/mo_mesh.h"
#include "ui/brief_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

using cutscenecatalogue::CutsceneCatalogueTest;
using cutscenecatalogue::PressedMenu;
using cutscenecatalogue::textOf;
using grv::SceneGameBrief;

std::string animationOf(const ruvo::MOModel* model) {
    return model && model->currentAnimation ? model->currentAnimation->animationName : "";
}

ruvo::Matrix4f tagMatrix(ruvo::MOModel* model, const char* name) {
    ruvo::Matrix4f m;
    if (ruvo::MOTag* tag = model ? model->getTag(name) : nullptr)
        tag->getMatrix(m);
    return m;
}

class LateStoriesTest : public CutsceneCatalogueTest {
protected:
    // The scene of id with a dialog whose presses the test makes.
    SceneGameBrief& withPressedMenu(std::int32_t id) {
        auto& scene = loaded(id);
        auto owned = std::make_unique<PressedMenu>(&scene);
        owned->load();
        pressed = owned.get();
        scene.menu = std::move(owned);
        useScreen(scene.menu.get(), &scene.menu->getMenuManager(), Route::Screen, false);
        frame(); // the scene opens
        return scene;
    }

    // Stage k (1 to 5) of the scene run on to time t: the next drawn frame poses its tags
    // there, the frame after acts on them.
    void jump(SceneGameBrief& scene, std::int32_t k, float t) {
        scene.stageModels[std::size_t(k - 1)]->time = t;
        frames(2);
    }

    // Id 23 played to the end of its last stage with the avatar kept busy (it loops an idle
    // that never ends by itself); each stage is hurried on to near its end, as the talk is
    // what these tests look at.
    void toRescueTalk(SceneGameBrief& scene) {
        static const float kLengths[5] = {6.0f, 4.0f, 3.0f, 3.0f, 4.0f};
        auto hurried = [&] {
            for (std::size_t k = 0; k < 5; ++k)
                if (ruvo::MOModel* stage = scene.stageModels[k]; stage && stage->playing)
                    stage->time = std::max(stage->time, kLengths[k] - 0.3f);
            return scene.cutscenePhase == 5 && scene.stageTime(5) > 3.1f;
        };
        ASSERT_GE(runUntil(hurried, 600), 0);
        grv::playAnimationLooped(scene.npcModels[1], "idle");
        ASSERT_GE(runUntil([&] { return !scene.isStagePlaying(5); }, 200), 0);
        frames(30);
    }

    PressedMenu* pressed = nullptr;
};

// --- Id 23 ------------------------------------------------------------------------------------

TEST_F(LateStoriesTest, TheRescueSpeechWaitsForTheAvatarUnlessThePlayerPresses) {
    {
        SCOPED_TRACE("waiting");
        auto& scene = withPressedMenu(23);
        ASSERT_NO_FATAL_FAILURE(toRescueTalk(scene));
        ruvo::MOModel* avatar = scene.npcModels[1];
        EXPECT_EQ(scene.cutscenePhase, 5);
        EXPECT_EQ(scene.cutsceneStep, 0);
        EXPECT_FALSE(scene.menu->isWindowShown());
        EXPECT_EQ(scene.menu->getState(), grv::DIALOG_IDLE);
        // Done at last: the speech comes by itself and the avatar talks.
        avatar->looping = 0;
        ASSERT_GE(runUntil([&] { return scene.cutsceneStep == 1; }, 100), 0);
        EXPECT_EQ(animationOf(avatar), "talk_1");
        ASSERT_GE(runUntil([&] { return speechUp(*scene.menu); }, 200), 0);
        EXPECT_EQ(scene.menu->getActor(), 11);
        EXPECT_TRUE(shownText() == textOf("cut_scene_14_text_1"));
        destroyScene();
    }
    {
        SCOPED_TRACE("pressed");
        auto& scene = withPressedMenu(23);
        ASSERT_NO_FATAL_FAILURE(toRescueTalk(scene));
        ruvo::MOModel* avatar = scene.npcModels[1];
        ASSERT_EQ(scene.cutsceneStep, 0);
        pressed->pressed = true;
        frame();
        // The press takes the first step at once; the busy avatar is left as it is.
        EXPECT_EQ(scene.cutsceneStep, 1);
        EXPECT_EQ(animationOf(avatar), "idle");
        EXPECT_EQ(avatar->looping, 1);
        ASSERT_GE(runUntil([&] { return speechUp(*scene.menu); }, 200), 0);
        EXPECT_TRUE(shownText() == textOf("cut_scene_14_text_1"));
        // The next press closes: the window goes, the letterbox with it, the phase moves on.
        pressed->pressed = true;
        frame();
        EXPECT_EQ(scene.cutsceneStep, 2);
        EXPECT_EQ(scene.cutscenePhase, 6);
        EXPECT_FALSE(scene.briefMenu()->isCutsceneActive());
    }
}

TEST_F(LateStoriesTest, TheSaucerLiftsTheTraderByHisTagsHeight) {
    auto& scene = loaded(23);
    frame();
    ruvo::MOModel* trader = scene.npcModels[0];
    ruvo::MOModel* avatar = scene.npcModels[1];
    ruvo::MOModel* ufo = scene.propModels[3].get();
    ruvo::MOModel* light = scene.ufoLightModel.get();
    ASSERT_NE(trader, nullptr);
    ASSERT_NE(ufo, nullptr);
    ASSERT_NE(light, nullptr);
    // The saucer and the avatar are out of view while their tags are switched off: the saucer
    // comes at 2 s of stage 1, the avatar at 4 s; it hides on stage 2 from 2 s and is back on
    // stage 5, the saucer gone at its end.
    struct Look {
        std::int32_t phase, stage;
        float time;
        bool ufoShown, avatarShown;
    };
    auto lookAt = [&](const Look& look) {
        SCOPED_TRACE(std::to_string(look.phase) + " at " + std::to_string(look.time));
        ASSERT_GE(runUntil([&] { return scene.cutscenePhase == look.phase; }, 300), 0);
        jump(scene, look.stage, look.time);
        ASSERT_EQ(scene.cutscenePhase, look.phase);
        EXPECT_EQ(ufo->scale.x, look.ufoShown ? 1.0f : 0.001f);
        EXPECT_EQ(avatar->scale.x, look.avatarShown ? 1.0f : 0.001f);
    };
    for (const Look& look : {Look{0, 1, 1.0f, false, false}, Look{0, 1, 3.0f, true, false},
                             Look{0, 1, 5.0f, true, true}, Look{1, 2, 1.0f, true, true},
                             Look{1, 2, 3.0f, true, false}})
        ASSERT_NO_FATAL_FAILURE(lookAt(look));

    // Stage 2 over: from here on the trader keeps his ground position, and stage 3 lifts him
    // by its tag's height alone, under the widened light riding with the saucer.
    ASSERT_GE(runUntil([&] { return scene.cutscenePhase == 2; }, 300), 0);
    const ruvo::Matrix4f standing = trader->transform;
    const ruvo::Vector3f ground = standing.getTranslation();
    EXPECT_EQ(animationOf(trader), "swoon");
    // He turned after the drifting saucer.
    EXPECT_LT(standing.m[0], 0.99f);
    float highest = 0.0f;
    while (scene.cutscenePhase == 2) {
        // Placed before the frame's drawing moves the stage on.
        const float lift = tagMatrix(scene.stageModels[2], "tag_npc_trader").m[14];
        frame();
        const ruvo::Vector3f at = trader->transform.getTranslation();
        EXPECT_EQ(at.x, ground.x);
        EXPECT_EQ(at.y, ground.y);
        for (std::size_t i = 0; i < 12; ++i)
            EXPECT_EQ(trader->transform.m[i], standing.m[i]) << i;
        if (scene.cutscenePhase == 2) {
            EXPECT_EQ(at.z, lift);
            EXPECT_NEAR(light->scale.x, 1.14f, 1e-6);
            EXPECT_TRUE(ruvo::Matrix4f::nearlyEquals(light->transform, ufo->transform));
        }
        highest = std::max(highest, at.z);
    }
    EXPECT_GT(highest, 100.0f);
    // The light comes in at stage 3's end; its steal cycle lifts him on over stage 4.
    EXPECT_EQ(scene.cutscenePhase, 3);
    EXPECT_EQ(animationOf(light), "light_in");
    ASSERT_GE(runUntil([&] { return scene.cutscenePhase == 4; }, 200), 0);
    EXPECT_EQ(animationOf(light), "steal_cycle");
    EXPECT_EQ(light->looping, 1);
    frames(10);
    EXPECT_GT(trader->transform.m[14], highest);
    EXPECT_EQ(trader->transform.m[12], ground.x);
    jump(scene, 4, 2.8f);

    ASSERT_NO_FATAL_FAILURE(lookAt({5, 5, 3.0f, true, true}));
    // Dropped at last: back on the ground, the saucer gone with its tag.
    ASSERT_GE(runUntil([&] { return !scene.isStagePlaying(5); }, 300), 0);
    frame();
    EXPECT_NEAR(trader->transform.m[14], 0.0f, 1e-3);
    EXPECT_EQ(ufo->scale.x, 0.001f);
}

// --- Id 24 ------------------------------------------------------------------------------------

TEST_F(LateStoriesTest, TheGatheringsGuestsWalkInTheirWindowsWhileTheLightCycles) {
    auto& scene = loaded(24);
    frame();
    ruvo::MOModel* light = scene.ufoLightModel.get();
    ASSERT_NE(light, nullptr);
    struct Window {
        std::size_t slot;
        float from, to;
    };
    const Window windows[] = {
        {6, 8.8f, 12.4f}, {4, 10.2f, 12.5f}, {7, 6.3f, 9.0f}, {8, 7.4f, 10.4f}};
    std::vector<std::string> lights;
    std::map<std::size_t, int> walked;
    while (scene.isStagePlaying(1)) {
        frame();
        const float t1 = scene.stageTime(1);
        if (!scene.isStagePlaying(1))
            break;
        // What the frame chose, read before the drawing moves it on.
        for (const Window& w : windows) {
            const std::string now = animationOf(scene.npcModels[w.slot]);
            if (t1 > w.from + 0.05f && t1 < w.to - 0.05f) {
                EXPECT_EQ(now, "walk") << w.slot << " at " << t1;
                ++walked[w.slot];
            } else if (t1 < w.from - 0.05f || t1 > w.to + 0.05f) {
                EXPECT_EQ(now, "idle") << w.slot << " at " << t1;
            }
        }
        // Nobody who waits fidgets before the last guest is down.
        EXPECT_NE(animationOf(scene.npcModels[3]), "smoke") << t1;
        EXPECT_NE(animationOf(scene.npcModels[5]), "glasses") << t1;
        const std::string cycle = animationOf(light);
        if (!cycle.empty() && (lights.empty() || lights.back() != cycle))
            lights.push_back(cycle);
    }
    EXPECT_GT(scene.stageTime(1), 13.5f);
    EXPECT_EQ(walked.size(), 4u);
    frame(); // the first frame after the stage
    // In, the dropping cycle, and out again before the stage ends.
    EXPECT_EQ(lights, (std::vector<std::string>{"light_in", "drop_cycle", "light_out"}));
    // Then stage 2 takes the saucer away, once, and the mayor opens the talk.
    EXPECT_EQ(scene.cutscenePhase, 2);
    EXPECT_TRUE(scene.isStagePlaying(2));
    ASSERT_GE(runUntil([&] { return speechUp(*scene.menu); }, 200), 0);
    EXPECT_EQ(scene.menu->getActor(), 6);
    EXPECT_TRUE(shownText() == textOf("cut_scene_15_text_1"));
    ASSERT_GE(runUntil([&] { return !scene.isStagePlaying(2); }, 300), 0);
    frames(20);
    EXPECT_FALSE(scene.isStagePlaying(2));
}

TEST_F(LateStoriesTest, TheGatheringsWaitingCharactersFidgetOneTimeInFive) {
    auto& scene = loaded(24);
    frame();
    jump(scene, 1, 14.9f);
    ASSERT_GE(runUntil([&] { return scene.cutscenePhase == 2; }, 50), 0);
    reseed(5);
    struct Case {
        std::size_t slot;
        const char* fidget;
        double share, within;
    };
    // A fifth each; the mayor's fifth split one to two between his talks.
    const Case cases[] = {{3, "smoke", 0.2, 0.04},
                          {7, "talk_1", 0.2, 0.04},
                          {8, "hand", 0.2, 0.04},
                          {1, "talk_1", 0.2 / 3, 0.025},
                          {1, "talk_2", 0.4 / 3, 0.03}};
    constexpr int kFrames = 1000;
    std::map<std::size_t, std::map<std::string, int>> seen;
    for (int i = 0; i < kFrames; ++i) {
        // Every one of them done before each frame: a fidget or back to idle.
        for (std::size_t slot : {1, 3, 7, 8})
            scene.npcModels[slot]->playing = 0;
        frame();
        for (std::size_t slot : {1, 3, 7, 8})
            ++seen[slot][animationOf(scene.npcModels[slot])];
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slot) + " " + c.fidget);
        EXPECT_NEAR(double(seen[c.slot][c.fidget]) / kFrames, c.share, c.within);
    }
    for (std::size_t slot : {3, 7, 8}) {
        int others = 0;
        for (const auto& [name, count] : seen[slot])
            others += name == "idle" ? 0 : count;
        EXPECT_NEAR(double(seen[slot]["idle"]) / kFrames, 0.8, 0.04) << slot;
        EXPECT_EQ(seen[slot]["idle"] + others, kFrames) << slot;
    }
}

// --- Ids 25 and 26 ----------------------------------------------------------------------------

TEST_F(LateStoriesTest, TheDigEndsWithoutAWordRightAfterItsStage) {
    auto& scene = loaded(25);
    frame();
    ruvo::MOModel* grandpa = scene.npcModels[0];
    ruvo::MOModel* trader = scene.npcModels[1];
    ASSERT_NE(scene.shovelModel, nullptr);
    bool scratched = false;
    while (scene.isStagePlaying(1)) {
        frame();
        EXPECT_FALSE(scene.menu->isWindowShown());
        if (scene.isStagePlaying(1)) {
            EXPECT_NE(scene.menu->getLetterboxState(), grv::LETTERBOX_RETRACTING);
            scratched |= animationOf(grandpa) == "scratch";
        }
    }
    EXPECT_TRUE(scratched);
    // The first frame after the stage lets the letterbox go, and nothing is ever said.
    frame();
    EXPECT_EQ(scene.cutscenePhase, 2);
    EXPECT_EQ(scene.menu->getLetterboxState(), grv::LETTERBOX_RETRACTING);
    EXPECT_EQ(animationOf(grandpa), "idle");
    // The shovel stays in the trader's hand: his tag's matrix times his transform.
    scene.playCutscene();
    ruvo::Matrix4f held;
    ruvo::Matrix4f::multiply(held, tagMatrix(trader, "tag_shovel"), trader->transform);
    EXPECT_TRUE(ruvo::Matrix4f::nearlyEquals(scene.shovelModel->transform, held));
    ASSERT_GE(runUntil([&] { return scene.getStatus() != grv::GAME_STATUS_PLAY; }, 300), 0);
    EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_START_GAME_AFTER_CUT_SCENE);
    EXPECT_EQ(scene.cutsceneStep, 0);
    EXPECT_FALSE(scene.menu->isWindowShown());
}

TEST_F(LateStoriesTest, ThePhotoLiesInTheAvatarsHandTurnedTowardsIt) {
    auto& scene = loaded(26);
    frames(5);
    ruvo::MOModel* avatar = scene.npcModels[0];
    ASSERT_NE(avatar, nullptr);
    ASSERT_NE(scene.photoModel, nullptr);
    ASSERT_NE(avatar->getTag("tag_photo"), nullptr);
    EXPECT_EQ(animationOf(avatar), "sit");
    scene.playCutscene();
    ruvo::Matrix4f held;
    ruvo::Matrix4f::multiply(held, tagMatrix(avatar, "tag_photo"), avatar->transform);
    ruvo::Matrix4f turned;
    ruvo::Matrix4f::multiply(turned, ruvo::Matrix4f::rotationZ(std::numbers::pi_v<float>), held);
    EXPECT_TRUE(ruvo::Matrix4f::nearlyEquals(scene.photoModel->transform, turned));
    // In the hand (the tag's place), facing the other way.
    EXPECT_NEAR(ruvo::Vector3f::distance(scene.photoModel->transform.getTranslation(),
                                         held.getTranslation()),
                0.0f, 1e-3);
    EXPECT_NEAR(scene.photoModel->transform.m[0], -held.m[0], 1e-5);
}

} // namespace
