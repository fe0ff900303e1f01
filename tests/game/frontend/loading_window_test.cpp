// The loading window: how each request shows it, its fades frame by frame on the harness's 20 ms
// frames, the wait for a key after a story scene has loaded, and the picture chosen for what
// loads next.
#include "game/support/front_end_harness.h"

#include "core/timer.h"
#include "graphics/texture.h"
#include "gui/bars.h"
#include "gui/image.h"
#include "gui/label.h"
#include "resource/locale_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ruvo::Timer;

class LoadingWindow : public scenetest::FrontEndHarness {
protected:
    ruvo::GUI::Image* background() {
        return dynamic_cast<ruvo::GUI::Image*>(findInWindows("background"));
    }
    ruvo::GUI::ProgressBar* bar() {
        return dynamic_cast<ruvo::GUI::ProgressBar*>(findInWindows("progressBar"));
    }
    ruvo::GUI::Label* label(const char* name) {
        return dynamic_cast<ruvo::GUI::Label*>(findInWindows(name));
    }
    // The background's picture, by its name in the loading pictures' folder.
    std::string picture() {
        ruvo::GUI::Image* image = background();
        if (!image || !image->GetTexture() || !image->GetTexture()->getName())
            return "";
        std::string name = image->GetTexture()->getName();
        if (!name.empty() && name.back() == '.')
            name.pop_back(); // the key of a name without its extension
        const std::string folder = grv::UserMenuManager::kLoadingPictures;
        return name.compare(0, folder.size(), folder) == 0 ? name.substr(folder.size()) : name;
    }
    // Of the three cut-scene captions, the one shown ("" for none, "several" for more).
    std::string shownCaption() {
        std::string shown;
        for (const char* name :
             {"cutscene1_description", "cutscene3_description", "cutscene9_description"}) {
            ruvo::GUI::Label* caption = label(name);
            if (caption && caption->IsVisible())
                shown = shown.empty() ? name : "several";
        }
        return shown;
    }
    // A fade's time after frames 20 ms frames.
    static float fadeAfter(int frames) { return float(20 * frames) / 1100.0f; }
};

TEST_F(LoadingWindow, TheFirstFadeInEndsInItsFiftyFifthFrameAndTheFrontEndIsBuiltThen) {
    front->getLogos().clear();
    ASSERT_GE(runUntilState(grv::FRONTEND_STATE_LOADING_FADE_IN, 100), 0);
    // Request 18, in the frame that ended the splash: the first picture, nothing of it yet.
    EXPECT_EQ(front->getLoadingFadeStart(), Timer::getInstance().now());
    EXPECT_EQ(picture(), "loading_picture");
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(background()->GetOpacity(), 0.0f);
    EXPECT_EQ(bar()->GetOpacity(), 0.0f);
    EXPECT_TRUE(bar()->IsVisible());
    for (int k = 1; k <= 54; ++k) {
        frame();
        ASSERT_EQ(front->getScreenState(), grv::FRONTEND_STATE_LOADING_FADE_IN) << k;
        EXPECT_FLOAT_EQ(background()->GetOpacity(), fadeAfter(k)) << k;
        EXPECT_FLOAT_EQ(bar()->GetOpacity(), fadeAfter(k)) << k;
    }
    EXPECT_FALSE(log.has("planet load"));
    states.clear();
    frame();
    EXPECT_TRUE(log.has("dialog load"));
    // Built in this frame's loading step (its nested frames in state 1); request 16 in its
    // process.
    EXPECT_EQ(states.front(), grv::FRONTEND_STATE_LOADING);
    EXPECT_EQ(states.back(), grv::FRONTEND_STATE_LOADING_TO_MENU);
}

TEST_F(LoadingWindow, TheFadeIntoTheMainMenuEndsInItsFiftyFifthFrame) {
    front->getLogos().clear();
    ASSERT_GE(runUntilState(grv::FRONTEND_STATE_LOADING_TO_MENU, 200), 0);
    // Request 16: the whole window, its fade starting now.
    EXPECT_EQ(front->getLoadingFadeStart(), Timer::getInstance().now());
    EXPECT_EQ(background()->GetOpacity(), 1.0f);
    EXPECT_EQ(bar()->GetOpacity(), 1.0f);
    for (int k = 1; k <= 54; ++k) {
        frame();
        ASSERT_EQ(front->getScreenState(), grv::FRONTEND_STATE_LOADING_TO_MENU) << k;
        EXPECT_FLOAT_EQ(background()->GetOpacity(), 1.0f - fadeAfter(k)) << k;
        EXPECT_FALSE(bar()->IsVisible()) << k;
        EXPECT_TRUE(log.has("planet update"));
    }
    frame();
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_MAIN_MENU);
    EXPECT_EQ(background()->GetOpacity(), 0.0f);
}

TEST_F(LoadingWindow, EachLoadingRequestShowsTheWindow) {
    ASSERT_NO_FATAL_FAILURE(reachMainMenu());
    struct Case {
        std::int32_t request;
        std::int32_t state;
        const char* picture; // the picture after it (the one before: loading_level_3)
        float opacity;       // of the background and the bar
    };
    const Case cases[] = {
        {16, 2, "loading_level_3", 1.0f},
        {17, 3, "loading_level_3", 1.0f},
        {18, 7, "loading_picture", 0.0f},
        {20, 4, "loading_level_3", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("request " + std::to_string(c.request));
        front->enter(grv::FRONTEND_STATE_MAIN_MENU);
        background()->SetImage("store/textures/ui/loadings/loading_level_3");
        background()->SetOpacity(0.4f);
        bar()->SetOpacity(0.4f);
        bar()->Hide();
        frames(3);
        front->setRequest(c.request);
        frame();
        // The state's own loading step comes at the next frame.
        EXPECT_EQ(front->getScreenState(), c.state);
        EXPECT_EQ(activeWindow(), "loading_window");
        EXPECT_EQ(picture(), c.picture);
        EXPECT_EQ(background()->GetOpacity(), c.opacity);
        EXPECT_EQ(bar()->GetOpacity(), c.opacity);
        EXPECT_TRUE(bar()->IsVisible());
        EXPECT_EQ(front->getLoadingFadeStart(), Timer::getInstance().now());
    }
}

TEST_F(LoadingWindow, AStorySceneThatWaitsForAKeyFadesFromWhenItHadLoaded) {
    ASSERT_NO_FATAL_FAILURE(reachMainMenu());
    ruvo::GUI::Label* pressKey = label("label-presskey");
    ASSERT_NE(pressKey, nullptr);
    front->setRequest(grv::FRONTEND_REQUEST_LOADING_WAIT_KEY);
    frame(); // f = 0: state 3, the fade starts
    bar()->SetPercent(40);
    frame(); // f = 1: loaded, waiting
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_WAIT_KEY);
    EXPECT_TRUE(pressKey->IsVisible());
    EXPECT_EQ(bar()->GetPercent(), 100);
    frames(4); // f = 2 to 5
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_WAIT_KEY);
    SceneHarness::key('A');
    frame(); // f = 6: the key ends the wait
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_LOADING_FADE_OUT);
    for (int f = 7; f <= 54; ++f) {
        frame();
        ASSERT_EQ(front->getScreenState(), grv::FRONTEND_STATE_LOADING_FADE_OUT) << f;
        EXPECT_FALSE(pressKey->IsVisible());
        EXPECT_FLOAT_EQ(background()->GetOpacity(), 1.0f - fadeAfter(f)) << f;
        EXPECT_FLOAT_EQ(bar()->GetOpacity(), 1.0f - fadeAfter(f)) << f;
        EXPECT_FLOAT_EQ(label("cutscene1_description")->GetOpacity(),
                        std::max(0.0f, 0.5f - fadeAfter(f)))
            << f;
    }
    frame(); // f = 55: a fade after the scene had loaded
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_GAME_SCENE);
    EXPECT_EQ(stateChanges(), (std::vector<std::int32_t>{8, 3, 5, 6, 13}));
}

TEST_F(LoadingWindow, AStorySceneThatGoesOnAtOnceFadesFromItsFirstLoadingStep) {
    ASSERT_NO_FATAL_FAILURE(reachMainMenu());
    label("label-presskey")->Show();
    front->setRequest(grv::FRONTEND_REQUEST_LOADING_DONE);
    frame(); // f = 0: state 4
    frame(); // f = 1: the fade starts again, now
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_LOADING_FADE_OUT);
    EXPECT_EQ(front->getLoadingFadeStart(), Timer::getInstance().now());
    EXPECT_FALSE(label("label-presskey")->IsVisible());
    EXPECT_EQ(bar()->GetPercent(), 100);
    const int frames = runUntilState(grv::FRONTEND_STATE_GAME_SCENE, 100);
    EXPECT_EQ(frames, 55);
    EXPECT_EQ(background()->GetOpacity(), 0.0f);
    EXPECT_EQ(stateChanges(), (std::vector<std::int32_t>{8, 4, 6, 13}));
}

TEST_F(LoadingWindow, AKeyPressedWhileTheSceneLoadsDoesNotSkipTheWait) {
    ASSERT_NO_FATAL_FAILURE(reachMainMenu());
    // The scene's load: request 0 in its first nested frame, a key released meanwhile.
    factory->planet->onEnterAction = [this] {
        front->setRequest(grv::FRONTEND_REQUEST_LOADING);
        front->setLoadingProgress(50);
        SceneHarness::key('A');
        SceneHarness::release(10, 10);
        EXPECT_TRUE(front->isAnyInput());
        front->setLoadingProgress(90);
    };
    front->setRequest(grv::FRONTEND_REQUEST_PLANET_MENU);
    frame();
    front->setRequest(grv::FRONTEND_REQUEST_LOADING_WAIT_KEY);
    frames(10);
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_WAIT_KEY);
    EXPECT_FALSE(front->isAnyInput());
    SceneHarness::release(10, 10);
    frame();
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_LOADING_FADE_OUT);
}

TEST_F(LoadingWindow, AfterALongWaitTheWindowVanishesInTheFirstFrameOfTheFade) {
    ASSERT_NO_FATAL_FAILURE(reachMainMenu());
    front->setRequest(grv::FRONTEND_REQUEST_LOADING_WAIT_KEY);
    frames(2);
    ASSERT_EQ(front->getScreenState(), grv::FRONTEND_STATE_WAIT_KEY);
    advanceTick(3000); // the player looks at the picture for a while
    frames(3);
    SceneHarness::key('A');
    frame();
    ASSERT_EQ(front->getScreenState(), grv::FRONTEND_STATE_LOADING_FADE_OUT);
    states.clear();
    frame();
    // The fade step found its time long past: gone, and the scene's state at once.
    EXPECT_EQ(states.front(), grv::FRONTEND_STATE_GAME_SCENE);
    EXPECT_EQ(background()->GetOpacity(), 0.0f);
    EXPECT_EQ(bar()->GetOpacity(), 0.0f);
}

TEST_F(LoadingWindow, ThePictureOfWhatLoadsNext) {
    ASSERT_NO_FATAL_FAILURE(reachMainMenu());
    struct Case {
        std::int32_t followUp; // 29 a replayed story, 4 to 7 a hub, 30 the credits, else a level
        std::int32_t cutScene; // the story scene's id
        std::int32_t level;    // the profile's current level index
        std::int32_t avatar;   // the profile's avatar code
        const char* picture;   // in "store/textures/ui/loadings/"
        const char* caption;   // the cut-scene caption shown, "" for none
    };
    const char* c1 = "cutscene1_description";
    const char* c3 = "cutscene3_description";
    const char* c9 = "cutscene9_description";
    const Case cases[] = {
        // A replayed story: the level index by the cut-scene id.
        {29, 8, 40, 0, "loading_level_1", c1},
        {29, 9, 40, 0, "loading_level_2", ""},
        {29, 10, 40, 0, "loading_level_2_5", ""},
        {29, 11, 40, 0, "loading_level_3", c3},
        {29, 12, 40, 0, "loading_level_1", c1},
        {29, 13, 40, 0, "loading_level_1", c1},
        {29, 14, 40, 0, "loading_level_5", ""},
        {29, 15, 40, 0, "loading_level_6", ""},
        {29, 16, 40, 0, "loading_level_7", c9},
        {29, 17, 40, 0, "loading_level_8", ""},
        {29, 18, 40, 0, "loading_level_9", ""},
        {29, 19, 40, 0, "loading_level_1", c1},
        {29, 20, 40, 0, "loading_level_12", ""},
        {29, 21, 40, 0, "loading_level_13", ""},
        {29, 22, 40, 0, "loading_level_12", ""},
        {29, 23, 40, 0, "loading_level_14", ""},
        {29, 24, 40, 0, "loading_level_15", ""},
        {29, 25, 40, 0, "loading_picture", ""},
        {29, 26, 40, 2, "loading_level_0_male_cowboy", ""},
        {29, 27, 40, 0, "loading_level_15", ""},
        {29, 31, 40, 0, "loading_level_1", c1},
        {29, -1, 40, 0, "loading_level_1", c1},
        // A hub: the same, but 12, 19 and ids not tabled picture level index 1.
        {4, -1, 40, 0, "loading_picture", ""},
        {7, 12, 40, 0, "loading_picture", ""},
        {5, 19, 40, 0, "loading_picture", ""},
        {6, 8, 40, 0, "loading_level_1", c1},
        {6, 16, 40, 0, "loading_level_7", c9},
        {5, 26, 40, 4, "loading_level_0_female_hawaii", ""},
        // The credits: level index 1.
        {30, 16, 40, 0, "loading_picture", ""},
        // A level: its index.
        {0, 8, 0, 0, "loading_level_1", c1},
        {31, 8, 12, 0, "loading_level_1", c1},
        {1, 8, 19, 0, "loading_level_3", c3},
        {2, 8, 49, 0, "loading_level_7", c9},
        {3, 8, 79, 0, "loading_level_12", ""},
        {31, 31, 88, 0, "loading_level_14", ""},
        {31, 31, 89, 0, "loading_level_15", ""},
        {31, 31, 90, 0, "loading_picture", ""},
        {31, 31, -1, 0, "loading_picture", ""},
        // Level number 8: the player in the profile's outfit.
        {31, 31, 7, 0, "loading_level_0_male_farmer", ""},
        {31, 31, 7, 1, "loading_level_0_male_hawaii", ""},
        {31, 31, 7, 2, "loading_level_0_male_cowboy", ""},
        {31, 31, 7, 3, "loading_level_0_female_farmer", ""},
        {31, 31, 7, 4, "loading_level_0_female_hawaii", ""},
        {31, 31, 7, 5, "loading_level_0_female_cowboy", ""},
        {31, 31, 19, 0, "loading_level_3", c3},
        // Another code keeps the picture the window had, its caption hidden.
        {31, 31, 7, 7, "loading_level_3", ""},
        {31, 31, 7, -1, "loading_level_3", ""},
    };
    ruvo::LocaleManager& locale = ruvo::LocaleManager::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE("follow-up " + std::to_string(c.followUp) + ", cut-scene " +
                     std::to_string(c.cutScene) + ", level " + std::to_string(c.level) +
                     ", avatar " + std::to_string(c.avatar));
        front->setStoryIds(c.cutScene, c.followUp);
        profile().setCurrentLevelIndex(c.level);
        profile().setAvatar(c.avatar);
        background()->SetOpacity(0.3f);
        bar()->Hide();
        front->setRequest(grv::FRONTEND_REQUEST_LOADING);
        frame();
        EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_LOADING);
        EXPECT_EQ(activeWindow(), "loading_window");
        EXPECT_EQ(picture(), c.picture);
        EXPECT_EQ(shownCaption(), c.caption);
        EXPECT_EQ(background()->GetOpacity(), 1.0f);
        EXPECT_EQ(bar()->GetOpacity(), 1.0f);
        EXPECT_TRUE(bar()->IsVisible());
        if (*c.caption) {
            ruvo::GUI::Label* caption = label(c.caption);
            EXPECT_EQ(caption->GetOpacity(), 1.0f);
            const char* key = c.caption == c1   ? "cut_scene_1_text_loading"
                              : c.caption == c3 ? "cut_scene_3_text_loading"
                                                : "cut_scene_9_text_loading";
            EXPECT_EQ(std::u16string(caption->GetText()), locale.getStringW(key));
        }
    }
    // The sample store's table has the captions and the press-a-key line.
    ruvo::LocaleManager table;
    table.Load();
    ASSERT_TRUE(table.setLanguage("English"));
    for (const char* key : {"cut_scene_1_text_loading", "cut_scene_3_text_loading",
                            "cut_scene_9_text_loading", "loading_press_key"})
        EXPECT_NE(table.getStringW(key).rfind(u"Not_Found:", 0), 0u) << key;
}

} // namespace
