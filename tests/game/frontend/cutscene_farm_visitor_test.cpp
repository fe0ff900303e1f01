// The grand farm's stories 12 to 14 (scene ids 20 to 22) on the sample stages: the child riding
// hidden in the truck while its stage tag is switched off, the saucer shown only while its tag
// is on and its landing started once, the two talks of id 20, and the robot of id 22 that
// sometimes keeps its pose for another frame.
#include "core/random.h"
#include "frontend/cutscene_actions.h"
#include "game/frontend/cutscene_catalogue_fixture.h"
#include "graphics/ribbon_trail.h"
#include "resource/mo_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using cutscenecatalogue::CutsceneCatalogueTest;
using grv::SceneGameBrief;

class FarmVisitorTest : public CutsceneCatalogueTest {
protected:
    SceneGameBrief& opened(std::int32_t id) {
        reseed(1);
        auto& scene = loaded(id);
        frame(); // the scene opens; the cut-scene runs from the next frame
        EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_PLAY);
        return scene;
    }

    // Frames, clicking "cutscene-next" whenever a speech is up, until done() holds (false when
    // it never did within most frames or the scene ended first).
    bool playUntil(SceneGameBrief& scene, const std::function<bool()>& done, int most) {
        for (int i = 0; i < most && scene.getStatus() == grv::GAME_STATUS_PLAY; ++i) {
            if (done())
                return true;
            if (speechUp(*scene.menu) && clickable("cutscene-next"))
                click("cutscene-next");
            else
                frame();
        }
        return done();
    }

    static ruvo::Vector3f translation(const ruvo::MOModel& model) {
        return grv::matrixTranslation(model.transform);
    }
    static ruvo::Vector3f tagPoint(ruvo::MOTag& tag) {
        ruvo::Matrix4f m;
        tag.getMatrix(m);
        return grv::matrixTranslation(m);
    }
    static std::string current(const ruvo::MOModel& model) {
        return model.currentAnimation ? model.currentAnimation->animationName : "";
    }
};

TEST_F(FarmVisitorTest, TheChildRidesHiddenInTheTruckWhileItsTagIsOff) {
    SceneGameBrief& scene = opened(20);
    ruvo::MOModel* stage = scene.stageModels[0];
    ruvo::MOModel* child = scene.npcModels[2];
    ruvo::MOModel* truck = scene.carModel;
    ASSERT_TRUE(stage && child && truck);
    ruvo::MOTag* boy = stage->getTag("tag_npc_boy");
    ASSERT_NE(boy, nullptr);

    int ridingFrames = 0;
    bool sawTagOn = false;
    bool truckWasStopped = false;
    while (scene.isStagePlaying(1) && scene.getStatus() == grv::GAME_STATUS_PLAY) {
        // The frame acts on the stage as it stands, before the drawing moves it on.
        const ruvo::Vector3f placedAt = tagPoint(*boy);
        const bool riding = !boy->enabled;
        const float t1 = scene.stageTime(1);
        frame();
        if (!scene.isStagePlaying(1))
            break;
        SCOPED_TRACE("t1 " + std::to_string(t1));
        // Every frame the child stands at its tag, on or off.
        EXPECT_LT(ruvo::Vector3f::distance(translation(*child), placedAt), 1e-3f);
        if (riding) {
            ASSERT_FALSE(sawTagOn) << "the sample tag goes off again";
            ++ridingFrames;
            EXPECT_FLOAT_EQ(child->scale.x, 0.001f);
            // The truck's short drive clip is started again whenever it has run out, so it
            // never stands for two frames running.
            EXPECT_FALSE(truckWasStopped && !truck->playing);
            truckWasStopped = !truck->playing;
            EXPECT_EQ(truck->looping, 0);
        } else {
            sawTagOn = true;
            // Out only once the truck has stopped at the door.
            EXPECT_FLOAT_EQ(child->scale.x, t1 > 3.85f ? 1.0f : 0.001f);
            if (t1 > 3.0f) {
                EXPECT_EQ(truck->playing, 0);
            }
        }
        // The saucer waits out of sight on the first stage; the sparks too.
        EXPECT_FLOAT_EQ(scene.propModels[0]->scale.x, 0.001f);
        EXPECT_FLOAT_EQ(scene.ufoSparksModel->scale.x, 0.001f);
    }
    EXPECT_GT(ridingFrames, 50);
    EXPECT_TRUE(sawTagOn);
    EXPECT_EQ(scene.cutscenePhase, 1);
    // The wheels left their tracks on the way.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_FALSE(scene.trails[i]->getVertices().empty()) << i;
}

TEST_F(FarmVisitorTest, TheSaucerShowsOnlyWhileItsTagIsOnAndLandsOnce) {
    SceneGameBrief& scene = opened(20);
    ASSERT_TRUE(playUntil(
        scene, [&] { return scene.cutscenePhase == 2; }, 1500));
    // The end of the first talk started the crash and the sparks.
    EXPECT_EQ(scene.cutsceneStep, 0);
    EXPECT_TRUE(scene.isStagePlaying(2));
    EXPECT_EQ(current(*scene.ufoSparksModel), "process");
    EXPECT_EQ(scene.ufoSparksModel->looping, 1);
    EXPECT_FALSE(scene.menu->isWindowShown() && scene.menu->getState() == grv::DIALOG_IDLE);

    ruvo::MOModel* ufo = scene.propModels[0].get();
    ruvo::MOModel* sparks = scene.ufoSparksModel.get();
    ruvo::MOModel* ground = scene.groundUfoModel.get();
    ruvo::MOTag* ufoTag = scene.stageModels[1]->getTag("tag_ufo");
    ASSERT_TRUE(ufo && sparks && ground && ufoTag);
    EXPECT_EQ(ground->playing, 0); // held at its first frame until the landing
    int hidden = 0, shown = 0;
    float groundTime = -1.0f;
    bool landed = false;
    while (scene.isStagePlaying(2) && scene.getStatus() == grv::GAME_STATUS_PLAY) {
        const bool wasLanding = ground->playing != 0;
        // The frame places the saucer before the drawing moves the stage on.
        const ruvo::Vector3f placedAt = tagPoint(*ufoTag);
        const bool showing = ufoTag->enabled != 0;
        const float t2 = scene.stageTime(2);
        frame();
        if (!scene.isStagePlaying(2))
            break;
        SCOPED_TRACE("t2 " + std::to_string(t2));
        if (showing) {
            ++shown;
            EXPECT_FLOAT_EQ(ufo->scale.x, 1.0f);
            EXPECT_FLOAT_EQ(sparks->scale.x, 1.0f);
            EXPECT_LT(ruvo::Vector3f::distance(translation(*ufo), placedAt), 1e-3f);
            EXPECT_LT(ruvo::Vector3f::distance(translation(*sparks), placedAt), 1e-3f);
        } else {
            ++hidden;
            EXPECT_FLOAT_EQ(ufo->scale.x, 0.001f);
            EXPECT_FLOAT_EQ(sparks->scale.x, 0.001f);
        }
        if (t2 < 7.65f) {
            EXPECT_EQ(ground->playing, 0);
            EXPECT_EQ(ufo->looping, 1);
        } else if (ground->playing) {
            landed = true;
            // Started once: its time only grows through the window.
            if (wasLanding) {
                EXPECT_GT(ground->time, groundTime);
            }
            groundTime = ground->time;
            EXPECT_EQ(ufo->looping, 0);
        }
        // The family runs to the saucer from 6.4 s.
        const std::string family = current(*scene.npcModels[2]);
        EXPECT_EQ(family, t2 < 6.4f ? "idle" : "run");
    }
    EXPECT_GT(hidden, 0);
    EXPECT_GT(shown, 0);
    EXPECT_TRUE(landed);
    EXPECT_EQ(scene.cutscenePhase, 2);
}

TEST_F(FarmVisitorTest, TheRobotKeepsItsPoseForAFrameOnNineOrTen) {
    // The draw each outcome needs, found from the generator itself.
    std::map<std::string, unsigned> seedFor;
    // The generator's first draw climbs slowly with the seed: step it in large strides.
    for (unsigned seed = 1; seedFor.size() < 4 && seed < 5000000; seed += 7919) {
        reseed(seed);
        const std::int32_t r = randomInt(1, 10);
        const char* outcome = r <= 2 ? "idle_2" : r <= 5 ? "idle" : r <= 8 ? "happy" : "";
        seedFor.emplace(outcome, seed);
    }
    ASSERT_EQ(seedFor.size(), 4u);

    SceneGameBrief& scene = opened(22);
    frame();
    ASSERT_EQ(scene.cutscenePhase, 1);
    ASSERT_TRUE(scene.isStagePlaying(1));
    ruvo::MOModel* robot = scene.propModels[1].get();
    ASSERT_NE(robot, nullptr);
    for (const auto& [outcome, seed] : seedFor) {
        SCOPED_TRACE("outcome '" + outcome + "'");
        // Done with a clip, looping off.
        robot->SetAnimation("sorrow");
        robot->looping = 0;
        robot->playing = 0;
        robot->time = 0.25f;
        reseed(seed);
        scene.playCutscene();
        EXPECT_EQ(robot->playing, 1);
        EXPECT_EQ(robot->looping, 0);
        if (outcome.empty()) {
            // No new clip: the finished one stays, marked playing.
            EXPECT_EQ(current(*robot), "sorrow");
            EXPECT_FLOAT_EQ(robot->time, 0.25f);
        } else {
            EXPECT_EQ(current(*robot), outcome);
        }
    }
}

TEST_F(FarmVisitorTest, AfterTheWalkTheHoverRunsFaster) {
    SceneGameBrief& scene = opened(22);
    ruvo::MOModel* walk = scene.stageModels[0];
    ruvo::MOModel* hover = scene.stageModels[1];
    ASSERT_TRUE(walk && hover);
    frame();
    // While the family walks up, the hover keeps the frame's pace.
    float before = hover->time;
    frame();
    EXPECT_NEAR(hover->time - before, 0.02f, 1e-4f);
    walk->time = 100.0f; // the walk ends at the next drawing
    ASSERT_GE(runUntil([&] { return !scene.isStagePlaying(1); }, 10), 0);
    frame();
    for (int i = 0; i < 5; ++i) {
        before = hover->time;
        frame();
        // Its loop may wrap; within it, a frame and two thirds of one more.
        if (hover->time > before) {
            EXPECT_NEAR(hover->time - before, 0.02f + 0.02f / 1.5f, 1e-4f) << i;
        }
    }
    EXPECT_EQ(hover->looping, 1);
    EXPECT_GE(scene.cutsceneStep, 1); // the talk began by itself
}

TEST_F(FarmVisitorTest, AFidgetCutsInOnTheWalkItCameInWith) {
    SceneGameBrief& scene = opened(22);
    ruvo::MOModel* grandpa = scene.npcModels[0];
    ASSERT_NE(grandpa, nullptr);
    const grv::Fidget fidget{"scratch", "talk_2", "talk_1"};
    struct Case {
        const char* playing; // the clip under way
        bool done;
        bool fidgets;
    };
    const Case cases[] = {
        {"walk", false, true},  // still walking in: the fidget takes over
        {"idle", false, false}, // any other clip plays out
        {"idle", true, true},   // done: a fidget
        {"walk", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.playing) + (c.done ? " done" : " playing"));
        grv::playAnimationOnce(grandpa, c.playing);
        grandpa->time = 0.1f;
        grandpa->playing = c.done ? 0 : 1;
        grv::playFidgetAfter(grandpa, fidget, "walk");
        const std::string now = current(*grandpa);
        if (c.fidgets) {
            EXPECT_TRUE(now == "scratch" || now == "talk_2" || now == "talk_1") << now;
            EXPECT_EQ(grandpa->playing, 1);
            EXPECT_EQ(grandpa->looping, 0);
        } else {
            EXPECT_EQ(now, c.playing);
            EXPECT_FLOAT_EQ(grandpa->time, 0.1f);
        }
    }
    grv::playFidgetAfter(nullptr, fidget, "walk"); // no model: nothing
}

} // namespace
