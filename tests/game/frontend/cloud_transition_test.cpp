// The cloud transition between the planet menu and the world map: its states, what is drawn
// behind the clouds, the requests it drops and keeps, where the clouds stand for the window,
// and clouds that lack their animations.
#include "game/support/front_end_harness.h"

#include "core/timer.h"
#include "frontend/scene_map.h"
#include "gui/container.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "sound/sound.h"
#include "support/test_support.h"
#include "ui/map_menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class CloudTransition : public scenetest::FrontEndHarness {
protected:
    void SetUp() override {
        FrontEndHarness::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so it has to be
        // checked here before the front end is used.
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(reachMainMenu());
        ruvo::SoundBank& bank = front->getSounds();
        ASSERT_TRUE(bank.LoadSound("store/sounds/sfx_buy", "clouds up"));
        ASSERT_TRUE(bank.LoadSound("store/sounds/sfx_cash", "clouds down"));
        theme = bank.getSound("menu_theme1");
        ASSERT_NE(theme, nullptr);
        clouds.reset(ruvo::ContentManager::getInstance().CreateModel("store/models/box_item.mob"));
        ASSERT_NE(clouds, nullptr);
        // The window-centre test dereferences this mesh's material.
        ASSERT_NE(clouds->getWrappedMeshByIndex(0), nullptr);
        // Five keys span four intervals of 0.1 s, so "start" plays for 0.4 s; the eight keys of
        // "finish" give 0.7 s.
        clouds->AddAnimation(clip("start", 5));
        clouds->AddAnimation(clip("finish", 8));
        // The front end is given a plain pointer; the fixture keeps ownership and takes the
        // pointer back in TearDown.
        front->useClouds(clouds.get(), bank.getSound("clouds up"), bank.getSound("clouds down"));
        front->setRequest(grv::FRONTEND_REQUEST_PLANET_MENU);
        frame();
        // Drops what reaching the planet menu recorded, so a test sees only its own transition.
        forget();
    }

    void TearDown() override {
        // The model's buffers go before the harness counts what was given back.
        if (front)
            front->useClouds(nullptr, nullptr, nullptr);
        // Comes after the front end has let go of the model and before the base tear-down.
        clouds.reset();
        FrontEndHarness::TearDown();
    }

    // An animation of frames tenths of a second.
    ruvo::MOAnimation* clip(const std::string& name, std::int32_t frames) {
        auto animation = std::make_unique<ruvo::MOPervertexAnimation>();
        animation->animationName = name;
        animation->frameCount = frames;
        animation->frameRate = 10;
        animation->frameTime = 0.1f;
        animation->totalTime = 0.1f * float(frames);
        // The clip stays owned here while the model gets a plain pointer, so the clips must
        // outlive the model.
        clips.push_back(std::move(animation));
        return clips.back().get();
    }
    void forget() {
        log.clear();
        states.clear();
        // Taking the lines empties the recorder; the result is dropped on purpose.
        sound().take();
    }
    // The frames until the state changes, each state's lines counted: how many frames the
    // planet was updated and the map drawn.
    struct Run {
        int frames = 0;
        int planet = 0;
        int map = 0;
    };
    // Counts the frame that leaves the state too. The log is cleared before each frame, so
    // afterwards it holds only the last frame's lines, which is where callers look for what
    // happened at the change. The limit of 500 frames ends a state that never changes.
    Run runWhile(std::int32_t state) {
        Run run;
        while (front->getScreenState() == state && run.frames < 500) {
            log.clear();
            frame();
            ++run.frames;
            // Adds at most one per frame, so a count equal to the frames means the line was there
            // in every one of them.
            run.planet += log.has("planet update") ? 1 : 0;
            run.map += log.has("map frame") ? 1 : 0;
        }
        return run;
    }
    // Empties the recorder, so a second call returns only later sounds; lines that concern other
    // sounds are dropped.
    std::vector<std::string> soundLines() {
        std::vector<std::string> out;
        for (const std::string& line : sound().take())
            if (line.find("clouds") != std::string::npos ||
                line.find("sfx_buy") != std::string::npos ||
                line.find("sfx_cash") != std::string::npos)
                out.push_back(line);
        return out;
    }

    std::vector<std::unique_ptr<ruvo::MOAnimation>> clips;
    std::unique_ptr<ruvo::MOModel> clouds; // before the clips in tear-down
    ruvo::Sound* theme = nullptr;
};

TEST_F(CloudTransition, ToTheWorldMapAndBack) {
    // Started by hand so that finding it stopped after the request proves the transition stopped
    // it.
    theme->playLooped();
    front->setRequest(grv::FRONTEND_REQUEST_CLOUDS_TO_MAP);
    frame();
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_CLOUDS_CLOSING);
    // False on the way to the map, true on the way back.
    EXPECT_FALSE(front->getCloudDirection());
    EXPECT_TRUE(log.has("map made"));
    EXPECT_FALSE(theme->isPlaying());
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"play store/sounds/sfx_buy.wav"}));
    // Closing over the planet menu until "start" has played; then opening over the map.
    const Run closing = runWhile(grv::FRONTEND_STATE_CLOUDS_CLOSING);
    // Read from the last closing frame, the one that switches to opening.
    EXPECT_TRUE(log.has("planet reset"));
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"play store/sounds/sfx_cash.wav"}));
    EXPECT_EQ(closing.map, 0);
    EXPECT_EQ(closing.planet, closing.frames);
    // 0.4 s / 0.02 s = 20 frames, with one frame of tolerance for rounding.
    EXPECT_NEAR(closing.frames, 20, 1); // 0.4 s of "start" at 20 ms a frame
    const Run opening = runWhile(grv::FRONTEND_STATE_CLOUDS_OPENING);
    EXPECT_EQ(opening.planet, 0);
    EXPECT_EQ(opening.map, opening.frames);
    EXPECT_NEAR(opening.frames, 35, 1); // 0.7 s of "finish"
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_GAME_SCENE);
    // Planet menu 9, clouds closing 14, opening 15, game scene 13; the list begins with the state
    // being left.
    EXPECT_EQ(stateChanges(), (std::vector<std::int32_t>{9, 14, 15, 13}));

    // The map's Escape: back to the planet, the map drawn behind the closing clouds.
    forget();
    key(27);
    frame();
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_CLOUDS_CLOSING);
    EXPECT_TRUE(front->getCloudDirection());
    const ruvo::TimerChannel& gameTime =
        ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME];
    EXPECT_TRUE(gameTime.active);
    const Run back = runWhile(grv::FRONTEND_STATE_CLOUDS_CLOSING);
    EXPECT_EQ(back.planet, 0);
    EXPECT_EQ(back.map, back.frames);
    // Opening over the planet menu for the cloud timer's 1.5 s; the map goes at the end.
    const Run planet = runWhile(grv::FRONTEND_STATE_CLOUDS_OPENING);
    EXPECT_EQ(planet.map, 0);
    EXPECT_EQ(planet.planet, planet.frames);
    // 1.5 s / 0.02 s = 75 frames, not the 35 that "finish" would take.
    EXPECT_NEAR(planet.frames, 75, 1);
    EXPECT_TRUE(log.has("map deleted"));
    EXPECT_TRUE(log.has("planet enter"));
    EXPECT_EQ(front->getGameScene(), nullptr);
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_PLANET_MENU);
    EXPECT_TRUE(theme->isPlaying());
    EXPECT_EQ(stateChanges(), (std::vector<std::int32_t>{13, 14, 15, 9}));
}

TEST_F(CloudTransition, TheMapOpensWithItsBoardAndPanelsAndEscapeLeavesItForThePlanetMenu) {
    front->setRequest(grv::FRONTEND_REQUEST_CLOUDS_TO_MAP);
    frame();
    runWhile(grv::FRONTEND_STATE_CLOUDS_CLOSING);
    runWhile(grv::FRONTEND_STATE_CLOUDS_OPENING);
    // Also catches a run above that stopped at its frame limit.
    ASSERT_EQ(front->getScreenState(), grv::FRONTEND_STATE_GAME_SCENE);
    auto* map = dynamic_cast<grv::SceneMap*>(front->getGameScene());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->location, grv::SceneMap::kSceneId);
    EXPECT_NE(map->ground, nullptr);
    // The sample's givers stand on the board with their levels; the map's music plays.
    ASSERT_NE(map->getMenu().panelContainer(), nullptr);
    EXPECT_NE(map->getMenu().panelContainer()->FindChild("list-0"), nullptr);
    // This comes from the map menu's own sounds, not the front end's bank that holds the menu
    // theme.
    ruvo::Sound* music = map->getMenu().getSounds().getSound("theme1");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isPlaying());

    forget();
    key(27);
    frame();
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_CLOUDS_CLOSING);
    runWhile(grv::FRONTEND_STATE_CLOUDS_CLOSING);
    runWhile(grv::FRONTEND_STATE_CLOUDS_OPENING);
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_PLANET_MENU);
    EXPECT_EQ(front->getGameScene(), nullptr);
    EXPECT_TRUE(log.has("map deleted"));
}

TEST_F(CloudTransition, ARequestIsLostWhileTheCloudsCloseAndKeptWhileTheyOpen) {
    front->setRequest(grv::FRONTEND_REQUEST_CLOUDS_TO_MAP);
    frame();
    front->setRequest(grv::FRONTEND_REQUEST_MAIN_MENU);
    // Checked before any frame has run: the request is refused when made, not discarded later.
    EXPECT_EQ(front->getPendingRequest(), grv::FRONTEND_REQUEST_NONE);
    runWhile(grv::FRONTEND_STATE_CLOUDS_CLOSING);
    ASSERT_EQ(front->getScreenState(), grv::FRONTEND_STATE_CLOUDS_OPENING);
    front->setRequest(grv::FRONTEND_REQUEST_MAIN_MENU);
    // One frame is enough; the kept request cuts the opening short.
    frame();
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_MAIN_MENU);
}

TEST_F(CloudTransition, EscapeWhileTheyOpenQueuesThePlanetMenu) {
    front->setRequest(grv::FRONTEND_REQUEST_CLOUDS_TO_MAP);
    frame();
    runWhile(grv::FRONTEND_STATE_CLOUDS_CLOSING);
    ASSERT_EQ(front->getScreenState(), grv::FRONTEND_STATE_CLOUDS_OPENING);
    // A scene that asks nothing on Escape, so the front end's own request shows.
    front->putScene(std::make_unique<scenetest::RecordingScene>(front.get(), 40, log));
    log.clear();
    key(27);
    // The request is already pending when the key returns, and the scene has been sent the key
    // release as well.
    EXPECT_EQ(front->getPendingRequest(), grv::FRONTEND_REQUEST_PLANET_MENU);
    EXPECT_TRUE(log.has("scene release 27 0 0"));
    frame();
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_PLANET_MENU);
}

TEST_F(CloudTransition, TheCloudsStandAtTheWindowCentre) {
    struct Case {
        std::int32_t width, height;
        float x, y, scale;
    };
    // Odd sizes halve downwards: 1025 gives 512 and 769 gives 384. The scale does not simply grow
    // with the window, as 1920 x 1080 expects 1.5 but the taller 1920 x 1200 expects 1.
    const Case cases[] = {
        {1280, 720, 640, 360, 1.0f}, {1280, 1024, 640, 512, 1.5f}, {1920, 1080, 960, 540, 1.5f},
        {1025, 769, 512, 384, 1.0f}, {1920, 1200, 960, 600, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        owner().setWidth(c.width);
        owner().setHeight(c.height);
        ruvo::MOMaterial& material = *clouds->getWrappedMeshByIndex(0)->material;
        // Set to values other than those expected below, so each pass shows that the transition
        // writes them again.
        material.texturing = 0;
        material.textureStage = 0;
        material.litMaterial = 0;
        material.colour = 0x10203040;
        // The previous case ended with the clouds closing, where a new request would be dropped.
        front->enter(grv::FRONTEND_STATE_PLANET_MENU);
        front->setRequest(grv::FRONTEND_REQUEST_CLOUDS_TO_MAP);
        frame();
        ASSERT_EQ(front->getScreenState(), grv::FRONTEND_STATE_CLOUDS_CLOSING);
        const float* m = clouds->transform.m;
        EXPECT_FLOAT_EQ(m[12], c.x);
        EXPECT_FLOAT_EQ(m[13], c.y);
        EXPECT_FLOAT_EQ(m[14], -150.0f);
        // A quarter turn about the x axis.
        EXPECT_NEAR(m[0], 1.0f, 1e-6f);
        EXPECT_NEAR(m[5], 0.0f, 1e-6f);
        EXPECT_NEAR(m[10], 0.0f, 1e-6f);
        // Either direction of turn is accepted; the next check, that the two terms are opposite,
        // tells a rotation from a mirroring.
        EXPECT_NEAR(std::fabs(m[6]), 1.0f, 1e-6f);
        EXPECT_NEAR(m[6], -m[9], 1e-6f);
        EXPECT_EQ(clouds->scale.x, c.scale);
        EXPECT_EQ(clouds->scale.y, c.scale);
        EXPECT_EQ(clouds->scale.z, c.scale);
        EXPECT_EQ(material.texturing, 1);
        EXPECT_EQ(material.textureStage, 1);
        EXPECT_EQ(material.litMaterial, 1);
        EXPECT_EQ(material.colour, 0xFFFFFFFFu);
        // Advanced by the frame's time.
        EXPECT_NEAR(clouds->time, 0.02f, 1e-6f);
    }
}

TEST_F(CloudTransition, CloudsWithoutTheirAnimationsEndAtOnce) {
    ruvo::MOModel empty;
    // The null comes last, so the front end no longer points at the local model when that is
    // destroyed.
    for (ruvo::MOModel* model : {&empty, static_cast<ruvo::MOModel*>(nullptr)}) {
        SCOPED_TRACE(model ? "an empty model" : "no model");
        front->useClouds(model, nullptr, nullptr);
        testsupport::LogCapture capture;
        front->enter(grv::FRONTEND_STATE_PLANET_MENU);
        states.clear();
        front->setRequest(grv::FRONTEND_REQUEST_CLOUDS_TO_MAP);
        frame();
        frame();
        // Closing and opening in one frame each.
        EXPECT_EQ(stateChanges(), (std::vector<std::int32_t>{9, 15, 13}));
        EXPECT_EQ(capture.count("UserMenuManager::process() Clouds animation 'start' missing"), 1);
        EXPECT_EQ(capture.count("UserMenuManager::process() Clouds animation 'finish' missing"), 1);
        EXPECT_EQ(capture.count("does not exist"), 0);

        // And back: the opening waits for the cloud timer only.
        key(27);
        frame();
        EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_CLOUDS_OPENING);
        // 100 frames are 2 s, enough for the 1.5 s timer.
        ASSERT_GE(runUntilState(grv::FRONTEND_STATE_PLANET_MENU, 100), 0);
    }
}

} // namespace
