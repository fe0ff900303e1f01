// The front end built behind the loading window: its steps, content and progress in order as one
// recorded sequence, what it leaves behind (sounds, clouds, byte-cache copies), and the game
// started as a new player starts it, on the game's own factory and the sample store.
#include "game/support/front_end_harness.h"
#include "game/support/store_without.h"

#include "core/feature_table.h"
#include "core/timer.h"
#include "frontend/scene_planet.h"
#include "graphics/texture.h"
#include "gui/bars.h"
#include "gui/image.h"
#include "resource/content.h"
#include "resource/mo_mesh.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using ruvo::ContentManager;

class FrontEndCreation : public scenetest::FrontEndHarness {
protected:
    // The lines from the first of the front end's own sounds to the closing progress 100,
    // without the click sounds of the recording screens' test buttons.
    std::vector<std::string> creationLines() {
        const auto first = std::find(log.lines.begin(), log.lines.end(),
                                     "content LoadSound store/music/music_planet");
        const auto last = std::find(first, log.lines.end(), "progress 100");
        std::vector<std::string> out;
        if (first == log.lines.end() || last == log.lines.end())
            return out;
        for (auto line = first; line != last + 1; ++line)
            if (*line != "content LoadSound store/sounds/sfx_menu_click" &&
                *line != "content LoadSound store/sounds/sfx_nothing")
                out.push_back(*line);
        return out;
    }
};

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

TEST_F(FrontEndCreation, TheStepsInOrderAsOneSequence) {
    followLoading();
    front->getLogos().clear();
    ASSERT_GE(runUntilState(grv::FRONTEND_STATE_LOADING_TO_MENU, 100), 0);
    const std::vector<std::string> lines = creationLines();
    ASSERT_FALSE(lines.empty());

    // The sounds, the music, the benchmark (the new profile's first start runs the tests; the
    // GPU test draws one frame a run and reports each).
    const std::vector<std::string> head = {
        "content LoadSound store/music/music_planet",
        "content LoadSound store/sounds/sfx_back",
        "content LoadSound store/sounds/sfx_buy",
        "content LoadSound store/sounds/sfx_cash",
        "content LoadSound store/sounds/sfx_chute",
        "content LoadSound store/sounds/sfx_city",
        "content LoadSound store/sounds/sfx_click",
        "content LoadSound store/sounds/sfx_farm",
        "content LoadSound store/sounds/sfx_ok",
        "content LoadSound store/sounds/sfx_pages",
        "content LoadSound store/sounds/sfx_pause",
        "content LoadSound store/sounds/sfx_pickup",
        "content LoadSound store/sounds/sfx_quest",
        "content LoadSound store/sounds/sfx_sattelite",
        "content LoadSound store/sounds/sfx_win",
        "content LoadSound store/sounds/sfx_menu_clouds_up.wav",
        "content LoadSound store/sounds/sfx_menu_clouds_down.wav",
        "progress 0",
        "progress 0",
        "test cpu",
        "progress 5",
        "test ram",
        "progress 7",
        "test gpu",
        "content LoadModel store/models/chicken.mob",
        "content LoadAnimation store/models/animation/chicken_walk.mobsa",
        "progress 7",
        "progress 7",
        "progress 7",
        "progress 7",
        "progress 7",
        "progress 10",
        "content LoadModel store/models/map_clouds",
        "progress 10",
        "content LoadModel store/models/hare",
    };
    // The clouds and the planet.
    const std::vector<std::string> tail = {
        "content LoadTexture2D store/textures/firework/serpentine_4.png",
        "content LoadModel store/models/map_clouds.mob",
        "content LoadAnimation store/models/animation/map_clouds_start",
        "content LoadAnimation store/models/animation/map_clouds_finish",
        "progress 98",
        "planet made",
        "planet load",
        "progress 99",
    };
    // Then the screens with their layouts, the helps, the dialog and the confirmation's layout
    // (without what their layouts load for themselves).
    const std::vector<std::string> screens = {
        "main_menu made",    "gui load store/gui/main_menu.ui main_menu",
        "planet_menu made",  "gui load store/gui/planet_menu.ui planet_menu",
        "options made",      "gui load store/gui/options.ui options",
        "options hide game", "help-achieve made",
        "help-achieve load", "help-animals made",
        "help-animals load", "dialog made",
        "dialog load",       "gui load store/gui/confirmation.ui -",
        "progress 100",
    };
    const auto screensStart = std::find(lines.begin(), lines.end(), "progress 99") + 1;
    ASSERT_GT(screensStart - lines.begin(), std::ptrdiff_t(head.size() + tail.size()));
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
    EXPECT_EQ(std::vector<std::string>(screensStart - tail.size(), screensStart), tail);
    std::vector<std::string> screenLines;
    for (auto line = screensStart; line != lines.end(); ++line)
        if (!startsWith(*line, "content "))
            screenLines.push_back(*line);
    EXPECT_EQ(screenLines, screens);

    // The preloads between them: the progress between their groups, 25 three times.
    const std::vector<std::string> preload(lines.begin() + head.size() - 3,
                                           screensStart - tail.size() + 1);
    std::vector<int> progress;
    std::vector<std::string> bytesOnly, textures;
    for (const std::string& line : preload) {
        if (startsWith(line, "progress "))
            progress.push_back(std::stoi(line.substr(9)));
        else if (startsWith(line, "content CreateModel "))
            bytesOnly.push_back(line.substr(20));
        else if (startsWith(line, "content LoadTexture2D "))
            textures.push_back(line.substr(22));
        else if (startsWith(line, "content LoadModel "))
            EXPECT_TRUE(startsWith(line, "content LoadModel store/models/")) << line;
        else if (startsWith(line, "content LoadAnimation "))
            EXPECT_TRUE(startsWith(line, "content LoadAnimation store/models/animation/")) << line;
        else
            ADD_FAILURE() << "not a preload: " << line;
    }
    EXPECT_EQ(progress, (std::vector<int>{10, 15, 20, 22, 25, 25, 25, 30, 35, 40, 42, 44, 46,
                                          51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63,
                                          65, 67, 70, 73, 75, 80, 85, 90, 95, 96, 98}));
    // Read into the byte cache only, at the end of the first list.
    EXPECT_EQ(bytesOnly, (std::vector<std::string>{
                             "store/models/mole_hit_effect.mob", "store/models/bear_box.mob",
                             "store/models/building_buy", "store/models/building_upgrade",
                             "store/models/box_item", "store/models/storage_tag_1",
                             "store/models/storage_tag_2", "store/models/storage_tag_3",
                             "store/models/storage_tag_4"}));
    const auto lastAnimationOfFirstList = std::find(
        preload.begin(), preload.end(), "content LoadAnimation store/models/animation/firework_1");
    ASSERT_NE(lastAnimationOfFirstList, preload.end());
    EXPECT_EQ(*(lastAnimationOfFirstList + 1),
              "content CreateModel store/models/mole_hit_effect.mob");
    EXPECT_EQ(*(lastAnimationOfFirstList + 10),
              "content LoadModel store/models/firework_type_4.mob");
    EXPECT_EQ(*(lastAnimationOfFirstList + 11), "progress 25");
    ASSERT_EQ(textures.size(), 13u);
    for (const std::string& texture : textures)
        EXPECT_TRUE(startsWith(texture, "store/textures/firework/")) << texture;
    // Names as the scenes ask for them: with an extension, without, or another one.
    for (const char* asked :
         {"content LoadModel store/models/mole.mob",
          "content LoadAnimation store/models/animation/mole_grab.mobsa",
          "content LoadAnimation store/models/animation/mole_ground_idle.mobva",
          "content LoadAnimation store/models/animation/firework_type_1.mobva",
          "content LoadModel store/models/bee", "content LoadAnimation store/models/animation/bee",
          "content LoadAnimation store/models/animation/grass_6_wiggle"})
        EXPECT_NE(std::find(preload.begin(), preload.end(), asked), preload.end()) << asked;

    // Only the two cloud sounds are turned up; the theme loops from the second step on.
    std::vector<std::string> soundLines;
    for (const std::string& line : sound().take())
        if (startsWith(line, "volume ") || startsWith(line, "loop "))
            soundLines.push_back(line);
    EXPECT_EQ(soundLines,
              (std::vector<std::string>{"volume store/sounds/sfx_menu_clouds_up.wav 5",
                                        "volume store/sounds/sfx_menu_clouds_down.wav 5",
                                        "loop store/music/music_planet.ogg"}));

    // Request 16 is carried out in the frame that built the front end; game time counts from
    // there.
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_LOADING_TO_MENU);
    EXPECT_EQ(ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].time, 0u);
    EXPECT_EQ(front->getLoadingProgress(), 100);
}

TEST_F(FrontEndCreation, WhatTheBuildingLeavesBehind) {
    ASSERT_NO_FATAL_FAILURE(reachMainMenu());
    // The whole bank, from the sample store.
    for (const char* name : {"menu_theme1", "sfx_back", "sfx_buy", "sfx_cash", "sfx_chute",
                             "sfx_city", "sfx_click", "sfx_farm", "sfx_ok", "sfx_pages",
                             "sfx_pause", "sfx_pickup", "sfx_quest", "sfx_sattelite", "sfx_win"})
        EXPECT_NE(front->getSounds().getSound(name), nullptr) << name;
    ASSERT_NE(front->getCloudsUpSound(), nullptr);
    ASSERT_NE(front->getCloudsDownSound(), nullptr);
    EXPECT_FLOAT_EQ(front->getCloudsUpSound()->getVolume(), 5.0f);
    EXPECT_FLOAT_EQ(front->getCloudsDownSound()->getVolume(), 5.0f);
    EXPECT_TRUE(front->getSounds().getSound("menu_theme1")->isPlaying());

    // The clouds with the two animations the transition plays by name.
    ruvo::MOModel* clouds = front->getClouds();
    ASSERT_NE(clouds, nullptr);
    EXPECT_GT(clouds->getMeshCount(), 0);
    EXPECT_TRUE(clouds->hasAnimation("start"));
    EXPECT_TRUE(clouds->hasAnimation("finish"));

    // Shared: what the preloads load. The byte-cache models are not kept as shared content:
    // their copies went at once (the harness's end finds every Direct3D object given back).
    ContentManager& content = ContentManager::getInstance();
    const auto key = [](const char* name) { return ruvo::stripExtension(name); };
    EXPECT_EQ(content.getObject(ruvo::CONTENT_MODEL, key("store/models/map_clouds.mob")), clouds);
    EXPECT_TRUE(content.hasObject(ruvo::CONTENT_MODEL, key("store/models/chicken.mob")));
    EXPECT_TRUE(content.hasObject(ruvo::CONTENT_ANIMATION,
                                  key("store/models/animation/grass_1_start.mobva")));
    for (const char* bytesOnly : {"store/models/box_item.mob", "store/models/storage_tag_1.mob",
                                  "store/models/building_buy.mob"})
        EXPECT_FALSE(content.hasObject(ruvo::CONTENT_MODEL, key(bytesOnly))) << bytesOnly;
}

TEST_F(FrontEndCreation, MissingContentIsLoggedAndTheLoadingGoesOn) {
    // A store without some of what the preloads ask for: the front end is built all the same,
    // the missing names each told by the content manager.
    scenetest::StoreWithout store({"store/models/animation/firework_rocket.mobsa",
                                   "store/models/animation/firework_type_4.mobsa",
                                   "store/textures/firework"});
    testsupport::LogCapture capture;
    ASSERT_NO_FATAL_FAILURE(reachMainMenu());
    EXPECT_TRUE(capture.contains("Can't locate resource 'store/models/animation/firework_rocket.'"))
        << capture.text();
    EXPECT_TRUE(
        capture.contains("Can't locate resource 'store/models/animation/firework_type_4.'"));
    EXPECT_TRUE(capture.contains("Can't locate resource 'store/textures/firework/candy_1.png'"));
    EXPECT_NE(front->getPlanet(), nullptr);
    EXPECT_TRUE(factory->dialog != nullptr);
}

// As a new player starts the game: no profile yet, the game's own factory, the sample store's
// logos; the splash, the loading window fading in, the front end built behind it, the window
// fading out, the main menu.
TEST_F(FrontEndCreation, TheGameStartedAsANewPlayerReachesTheMainMenuWithTheWindowFadedOut) {
    makeFrontEnd(true);
    const std::array<std::int32_t, 7> none = {-1, -1, -1, -1, -1, -1, -1};
    std::array<std::int32_t, 7> stored{};
    profile().getDeviceBenchmark(stored.data());
    ASSERT_EQ(stored, none);
    ASSERT_GE(runUntilState(grv::FRONTEND_STATE_MAIN_MENU, 2000), 0);
    frame();
    EXPECT_EQ(stateChanges().back(), grv::FRONTEND_STATE_MAIN_MENU);

    auto* background = dynamic_cast<ruvo::GUI::Image*>(findInWindows("background"));
    auto* bar = dynamic_cast<ruvo::GUI::ProgressBar*>(findInWindows("progressBar"));
    ASSERT_NE(background, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(background->GetOpacity(), 0.0f);
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(bar->GetPercent(), 100);
    ASSERT_NE(background->GetTexture(), nullptr);
    EXPECT_EQ(background->GetTexture()->getName(),
              ruvo::stripExtension("store/textures/ui/loadings/loading_picture.png"));

    // The benchmark ran and its choice is the profile's; the planet and the clouds are there.
    profile().getDeviceBenchmark(stored.data());
    EXPECT_NE(stored, none);
    EXPECT_EQ(profile().getFrontEndNotice(), ruvo::FeatureTable::getInstance().getQuality() <= 30);
    EXPECT_NE(dynamic_cast<grv::ScenePlanet*>(front->getPlanet()), nullptr);
    ASSERT_NE(front->getClouds(), nullptr);
    EXPECT_TRUE(front->getClouds()->hasAnimation("start"));
    EXPECT_TRUE(front->getSounds().getSound("menu_theme1")->isPlaying());
}

} // namespace
