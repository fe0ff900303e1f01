// Every story cut-scene played from its load to its end on the sample stages, one table row per
// scene id: who says what in which order, phases that only grow, the end only after the
// letterbox has gone, and no animation or stage tag missing on the way. Then the cases each
// choreography gets wrong most easily.
#include "core/random.h"
#include "frontend/cutscene_actions.h"
#include "game/frontend/cutscene_catalogue_fixture.h"
#include "resource/mo_mesh.h"
#include "ui/brief_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using cutscenecatalogue::CutsceneCatalogueTest;
using cutscenecatalogue::PressedMenu;
using cutscenecatalogue::Speech;
using cutscenecatalogue::textOf;
using grv::SceneGameBrief;

struct Row {
    std::int32_t id;
    std::vector<std::pair<std::int32_t, const char*>> speeches; // speaker, key without "$"
    std::int32_t lastPhase;
    int mostFrames;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << "scene " << row.id;
}

const Row kCatalogue[] = {
    {9,
     {{11, "cut_scene_2_text_1"},
      {1, "cut_scene_2_text_2"},
      {11, "cut_scene_2_text_3"},
      {1, "cut_scene_2_text_4"},
      {2, "cut_scene_2_text_5"},
      {11, "cut_scene_2_text_6"}},
     6,
     3000},
    {10, {{11, "cut_scene_2a_text_1"}, {1, "cut_scene_2a_text_2"}}, 3, 2000},
    {11,
     {{8, "cut_scene_3_text_1"},
      {1, "cut_scene_3_text_2"},
      {8, "cut_scene_3_text_3"},
      {1, "cut_scene_3_text_4"},
      {8, "cut_scene_3_text_5"},
      {11, "cut_scene_3_text_6"},
      {8, "cut_scene_3_text_7"}},
     1,
     3000},
    {13,
     {{11, "cut_scene_4_5_text_1"},
      {2, "cut_scene_4_5_text_2"},
      {11, "cut_scene_4_5_text_3"},
      {1, "cut_scene_4_5_text_4"},
      {2, "cut_scene_4_5_text_5"}},
     2,
     2000},
    {14,
     {{6, "cut_scene_5_text_1"}, {11, "cut_scene_5_text_2"}, {6, "cut_scene_5_text_3"}},
     1,
     2000},
    {15, {{7, "cut_scene_6_text_1"}, {11, "cut_scene_6_text_2"}}, 1, 2000},
    {16, {{6, "cut_scene_7_text_1"}, {7, "cut_scene_7_text_2"}}, 2, 2000},
    {17,
     {{4, "cut_scene_8_text_1"},
      {11, "cut_scene_8_text_2"},
      {4, "cut_scene_8_text_3"},
      {11, "cut_scene_8_text_4"}},
     1,
     2000},
    {18,
     {{11, "cut_scene_9_text_1"},
      {5, "cut_scene_9_text_2"},
      {11, "cut_scene_9_text_3"},
      {5, "cut_scene_9_text_4"}},
     6,
     3000},
    {20,
     {{11, "cut_scene_11_text_1"},
      {2, "cut_scene_11_text_2"},
      {1, "cut_scene_11_text_3"},
      {11, "cut_scene_11_text_4"},
      {2, "cut_scene_11_text_5"},
      {1, "cut_scene_11_text_6"},
      {11, "cut_scene_11_text_7"},
      {1, "cut_scene_11_text_8"},
      {2, "cut_scene_11_text_9"}},
     3,
     3000},
    {21,
     {{1, "cut_scene_12_text_1"},
      {11, "cut_scene_12_text_2"},
      {9, "cut_scene_12_text_3"},
      {1, "cut_scene_12_text_4"},
      {11, "cut_scene_12_text_5"},
      {9, "cut_scene_12_text_6"},
      {11, "cut_scene_12_text_7"}},
     1,
     3000},
    {22,
     {{9, "cut_scene_13_text_1"},
      {11, "cut_scene_13_text_2"},
      {1, "cut_scene_13_text_3"},
      {9, "cut_scene_13_text_4"},
      {11, "cut_scene_13_text_5"},
      {9, "cut_scene_13_text_6"},
      {11, "cut_scene_13_text_7"},
      {1, "cut_scene_13_text_8"},
      {9, "cut_scene_13_text_9"},
      {11, "cut_scene_13_text_10"},
      {9, "cut_scene_13_text_11"},
      {11, "cut_scene_13_text_12"}},
     2,
     4000},
    {23, {{11, "cut_scene_14_text_1"}}, 6, 2500},
    {24,
     {{6, "cut_scene_15_text_1"},
      {9, "cut_scene_15_text_2"},
      {6, "cut_scene_15_text_3"},
      {1, "cut_scene_15_text_4"},
      {8, "cut_scene_15_text_5"},
      {6, "cut_scene_15_text_6"},
      {8, "cut_scene_15_text_7"},
      {6, "cut_scene_15_text_8"},
      {6, "cut_scene_15_text_9"}},
     2,
     3000},
    {25, {}, 2, 1000},
    {26, {{11, "cutscene_intro_text_1"}, {11, "cutscene_intro_text_2"}}, 1, 1000},
    // The outro: no speeches; the dance, the turn and the end pose, then the letterbox.
    {27, {}, 4, 1500},
};

// One row a test, so that the rows run side by side.
class EveryCutscene : public CutsceneCatalogueTest, public testing::WithParamInterface<Row> {};

TEST_P(EveryCutscene, PlaysItsSpeechesToItsEnd) {
    const Row& row = GetParam();
    grv::griefCounters() = {};
    auto& scene = loaded(row.id);
    frame(); // the scene opens
    ASSERT_EQ(scene.getStatus(), grv::GAME_STATUS_PLAY);
    const cutscenecatalogue::Playback run = playToEnd(scene, row.mostFrames);
    std::vector<Speech> expected;
    for (const auto& [speaker, key] : row.speeches)
        expected.push_back({speaker, textOf(key)});
    EXPECT_EQ(run.speeches.size(), expected.size());
    for (std::size_t i = 0; i < std::min(run.speeches.size(), expected.size()); ++i) {
        EXPECT_EQ(run.speeches[i].speaker, expected[i].speaker) << row.speeches[i].second;
        EXPECT_TRUE(run.speeches[i].text == expected[i].text) << row.speeches[i].second;
    }
    EXPECT_TRUE(run.ended) << "after " << run.frames << " frames in phase " << scene.cutscenePhase
                           << ", step " << scene.cutsceneStep;
    EXPECT_TRUE(run.letterboxGoneFirst);
    EXPECT_EQ(scene.menu->getFadeAlpha(), 255.0f);
    EXPECT_TRUE(std::is_sorted(run.phases.begin(), run.phases.end()));
    EXPECT_EQ(scene.cutscenePhase, row.lastPhase);
    EXPECT_EQ(run.log.find("does not exist"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("no tag"), std::string::npos) << run.log;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryCutscene, testing::ValuesIn(kCatalogue),
                         [](const testing::TestParamInfo<Row>& info) {
                             return "Scene" + std::to_string(info.param.id);
                         });

} // namespace

namespace {

// --- The speech-step runner -------------------------------------------------------------------

TEST_F(CutsceneCatalogueTest, SpeechStepsRunOneAFrameOnPressesAndClose) {
    auto& scene = loaded(13);
    auto owned = std::make_unique<PressedMenu>(&scene);
    owned->load();
    PressedMenu& menu = *owned;
    scene.menu = std::move(owned);
    useScreen(scene.menu.get(), &scene.menu->getMenuManager(), Route::Screen, false);
    using Kind = grv::SpeechStep::Kind;
    const grv::SpeechStep table[] = {
        {Kind::Speech, 11, u"$cut_scene_4_5_text_1", {{{2, "talk_1"}, {0, "talk_2"}}}},
        {Kind::Own, 0, nullptr, {{{1, "talk_3"}}}},
        {Kind::Speech, 2, u"$cut_scene_4_5_text_2", {{{1, "talk_1"}}}},
        {Kind::Closing, 0, nullptr, {{{1, "idle"}}}, true},
    };
    auto current = [&](std::size_t slot) {
        const ruvo::MOModel* model = scene.npcModels[slot];
        return model->currentAnimation ? model->currentAnimation->animationName : "";
    };
    scene.cutscenePhase = 1;
    // The first step comes by itself and opens the window; its acts play once.
    EXPECT_EQ(scene.stepSpeeches(table), 0);
    EXPECT_EQ(scene.cutsceneStep, 1);
    EXPECT_EQ(menu.getState(), grv::DIALOG_OPEN_REQUESTED);
    EXPECT_EQ(current(2), "talk_1");
    EXPECT_EQ(current(0), "talk_2");
    EXPECT_EQ(scene.npcModels[2]->looping, 0);
    // Later steps wait for a press, one step a frame.
    EXPECT_EQ(scene.stepSpeeches(table), -1);
    EXPECT_EQ(scene.cutsceneStep, 1);
    menu.pressed = true;
    EXPECT_EQ(scene.stepSpeeches(table), 1);
    EXPECT_EQ(scene.stepSpeeches(table), -1);
    EXPECT_EQ(current(1), "talk_3");
    EXPECT_EQ(menu.getState(), grv::DIALOG_OPEN_REQUESTED); // an own step shows nothing
    menu.pressed = true;
    EXPECT_EQ(scene.stepSpeeches(table), 2);
    EXPECT_EQ(current(1), "talk_1");
    EXPECT_EQ(scene.cutscenePhase, 1);
    // The closing step closes the window, lets the letterbox go and raises the phase.
    menu.pressed = true;
    EXPECT_EQ(scene.stepSpeeches(table), 3);
    EXPECT_EQ(menu.getState(), grv::DIALOG_CLOSE_REQUESTED);
    EXPECT_EQ(menu.getLetterboxState(), grv::LETTERBOX_RETRACTING);
    EXPECT_FALSE(menu.isCutsceneActive());
    EXPECT_EQ(current(1), "idle");
    EXPECT_EQ(scene.cutscenePhase, 2);
    // A press past the table: the next phase, and the table from its start again.
    menu.pressed = true;
    EXPECT_EQ(scene.stepSpeeches(table), 4);
    EXPECT_EQ(scene.cutscenePhase, 3);
    EXPECT_EQ(scene.cutsceneStep, 0);
    EXPECT_EQ(scene.stepSpeeches(table), 0);
    EXPECT_EQ(scene.cutsceneStep, 1);
    // An act on an empty slot or a slot out of range does nothing.
    const grv::SpeechStep stray[] = {{Kind::Own, 0, nullptr, {{{7, "idle"}, {12, "idle"}}}}};
    scene.cutsceneStep = 0;
    EXPECT_EQ(scene.stepSpeeches(stray), 0);
}

TEST_F(CutsceneCatalogueTest, FidgetsByTheirDraw) {
    const grv::Fidget fidget{"idle", "scratch", "talk_2"};
    std::map<std::string, int> counts;
    reseed(3);
    for (int i = 0; i < 3300; ++i)
        ++counts[grv::pickFidget(fidget)];
    // randomInt(0, 10): 0 to 5 the first, 6 and 7 the second, 8 to 10 the third.
    EXPECT_NEAR(counts["idle"] / 3300.0, 6.0 / 11, 0.03);
    EXPECT_NEAR(counts["scratch"] / 3300.0, 2.0 / 11, 0.03);
    EXPECT_NEAR(counts["talk_2"] / 3300.0, 3.0 / 11, 0.03);
    EXPECT_EQ(counts.size(), 3u);
}

} // namespace

namespace {

// --- The grand farm's stories ---------------------------------------------------------------

std::string animationOf(const ruvo::MOModel* model) {
    return model && model->currentAnimation ? model->currentAnimation->animationName : "";
}

TEST_F(CutsceneCatalogueTest, AClickOnTheSaucersFirstSpeechStartsItsDescentAtOnce) {
    grv::griefCounters().b = 9; // left over from an earlier scene
    auto& scene = loaded(9);
    frame();
    grv::CutsceneMenu& menu = *scene.menu;
    ASSERT_GE(runUntil([&] { return speechUp(menu) && clickable("cutscene-next"); }, 400), 0);
    EXPECT_EQ(scene.cutscenePhase, 1);
    EXPECT_FALSE(scene.isStagePlaying(1));
    EXPECT_FALSE(scene.isStagePlaying(2));
    EXPECT_EQ(shownText(), textOf("cut_scene_2_text_1"));
    // The click that ends the speech closes the window and starts stage 2 in the same frame.
    for (int i = 0; i < 4 && scene.cutscenePhase == 1; ++i)
        ASSERT_TRUE(click("cutscene-next"));
    ASSERT_EQ(scene.cutscenePhase, 2);
    EXPECT_TRUE(scene.isStagePlaying(2));
    EXPECT_LT(scene.stageTime(2), 0.2f);
    EXPECT_TRUE(menu.getState() == grv::DIALOG_CLOSE_REQUESTED ||
                menu.getState() == grv::DIALOG_CLOSING)
        << menu.getState();
    EXPECT_EQ(grv::griefCounters().b, 0);
    EXPECT_NE(menu.getLetterboxState(), grv::LETTERBOX_RETRACTING);
    // No speech until stage 4 has stopped; grandma's grief starts once from 8 s of stage 2.
    bool grieved = false;
    bool speechEarly = false;
    int griefStarts = 0;
    std::string last;
    std::vector<std::string> beam;
    std::vector<std::string> cow;
    const int took = runUntil(
        [&] {
            if (scene.cutscenePhase == 4) {
                const std::string part = animationOf(scene.ufoLightModel.get());
                if (!part.empty() && (beam.empty() || beam.back() != part))
                    beam.push_back(part);
                const std::string now = animationOf(scene.propModels[0].get());
                if (!now.empty() && (cow.empty() || cow.back() != now))
                    cow.push_back(now);
            }
            const std::string now = animationOf(scene.npcModels[1]);
            if (scene.cutscenePhase == 2 && now == "grief_start" && last != now) {
                grieved = scene.stageTime(2) >= 8.0f;
                ++griefStarts;
            }
            last = now;
            if (speechUp(menu) && scene.cutscenePhase < 5)
                speechEarly = true;
            return speechUp(menu);
        },
        1500);
    ASSERT_GE(took, 0);
    EXPECT_FALSE(speechEarly);
    EXPECT_TRUE(grieved);
    EXPECT_EQ(griefStarts, 1);
    // Under stage 3 the beam goes in, steals and goes out (again and again, counter B past 2);
    // the cow, once done with what it was doing, is afraid.
    ASSERT_GE(beam.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(beam.begin(), beam.begin() + 3),
              (std::vector<std::string>{"light_in", "steal_cycle", "light_out"}));
    ASSERT_GE(cow.size(), 1u);
    EXPECT_EQ(cow.back(), "fear");
    EXPECT_LE(cow.size(), 2u);
    EXPECT_EQ(scene.cutscenePhase, 5);
    EXPECT_FALSE(scene.isStagePlaying(4));
    EXPECT_EQ(shownText(), textOf("cut_scene_2_text_2"));
    EXPECT_EQ(menu.getActor(), 1);
}

TEST_F(CutsceneCatalogueTest, TheBeamTakesItsPartByTheStageTimeAndNeverLoops) {
    auto& scene = loaded(10);
    frame();
    ASSERT_GE(runUntil([&] { return scene.cutscenePhase == 1; }, 400), 0);
    ruvo::MOModel* light = scene.ufoLightModel.get();
    ruvo::MOModel* stage2 = scene.stageModels[1];
    ASSERT_NE(light, nullptr);
    struct Case {
        float t2;
        const char* part; // "" none
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {0.5f, "light_in", {"play store/sounds/sfx_plate_light.wav"}},
        {1.0f, "", {}},
        {1.5f,
         "steal_cycle",
         {"play store/sounds/sfx_animal_steal.wav", "play store/sounds/sfx_plate_desant.wav"}},
        {1.9f, "", {}},
        {2.2f,
         "light_out",
         {"play store/sounds/sfx_bear_fall.wav", "play store/sounds/sfx_plate_light.wav"}},
        {2.5f, "", {}},
        {2.8f, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t2);
        stage2->SetAnimation("process");
        stage2->playing = 1;
        stage2->time = c.t2;
        light->currentAnimation = nullptr;
        light->playing = 0;
        light->looping = 1; // whatever it was, the beam's parts play once
        for (const char* name : {"sfx_plate_light", "sfx_animal_steal", "sfx_plate_desant",
                                 "sfx_bear_fall", "sfx_plate_stall"})
            scene.stopSound(name);
        sound().take();
        scene.update();
        ASSERT_EQ(scene.cutscenePhase, 1);
        EXPECT_EQ(animationOf(light), c.part);
        std::vector<std::string> beamSounds;
        for (const std::string& line : sound().take())
            if (line.rfind("play ", 0) == 0 && line.find("sfx_plate_stall") == std::string::npos)
                beamSounds.push_back(line);
        EXPECT_EQ(beamSounds, c.sounds);
        if (*c.part) {
            EXPECT_EQ(light->looping, 0);
            EXPECT_EQ(light->playing, 1);
        }
    }
    // A beam still playing is left alone.
    stage2->time = 1.5f;
    light->SetAnimation("light_in");
    light->playing = 1;
    scene.update();
    EXPECT_EQ(animationOf(light), "light_in");
}

TEST_F(CutsceneCatalogueTest, GrandmaGrievesAfreshAfterTheBear) {
    grv::griefCounters().c = 4; // left over from an earlier scene
    auto& scene = loaded(10);
    frame();
    std::vector<std::string> grief;
    const cutscenecatalogue::Playback run = playToEnd(
        scene, 2000, [] { return true; },
        [&] {
            const std::string g = animationOf(scene.npcModels[1]);
            if (scene.cutscenePhase == 3 && g.rfind("grief", 0) == 0 &&
                (grief.empty() || grief.back() != g))
                grief.push_back(g);
        });
    EXPECT_TRUE(run.ended);
    // From counter C at 0: one "grief_start", then "grief_circle" on and on.
    ASSERT_GE(grief.size(), 2u);
    EXPECT_EQ(grief[0], "grief_start");
    EXPECT_EQ(grief[1], "grief_circle");
    EXPECT_EQ(std::count(grief.begin(), grief.end(), "grief_start"), 1);
    EXPECT_EQ(grv::griefCounters().c, 1);
}

TEST_F(CutsceneCatalogueTest, TheOneStageStoriesClearTheirStagesInterpolation) {
    for (std::int32_t id : {11, 13}) {
        SCOPED_TRACE("scene " + std::to_string(id));
        auto& scene = loaded(id);
        ruvo::MOModel* stage = scene.stageModels[0];
        ASSERT_NE(stage->currentAnimation, nullptr);
        ruvo::MOAnimation* process = stage->currentAnimation;
        EXPECT_EQ(process->interpolate, 1);
        frames(2); // the opening frame, then the first of the cut-scene
        EXPECT_EQ(scene.cutscenePhase, 1);
        EXPECT_EQ(process->interpolate, 0);
        // Tags now jump from key to key: a tag between two keys sits at the earlier one.
        ruvo::MOTag* tag = stage->getTag(id == 11 ? "tag_npc_trader" : "tag_npc_boy");
        const ruvo::Vector3f before = tag->position;
        stage->time = 0.05f; // half a key frame further
        stage->update(0.0);
        EXPECT_EQ(tag->position.x, before.x);
        EXPECT_EQ(tag->position.y, before.y);
        destroyScene();
    }
}

} // namespace
