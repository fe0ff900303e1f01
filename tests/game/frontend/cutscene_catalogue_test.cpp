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
