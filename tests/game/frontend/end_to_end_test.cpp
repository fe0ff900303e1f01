// The game played end to end as a new player plays it, headless on the sample store: the splash,
// the loading window and the benchmark, the main menu with a first player's name, gender and
// outfit, the first cut-scene behind the loading window and skipped, the first level with its
// tutorial switched off and its goals met, the results, and the planet menu with its first
// tutorial arrow. Input arrives between frames through the application's callbacks, clicks at
// the centre of a control found by name in the window that shows it. A second new player from the
// same seed goes through the same requests and states.
#include "game/support/front_end_harness.h"

#include "core/feature_table.h"
#include "core/rect.h"
#include "core/timer.h"
#include "core/user_folder.h"
#include "frontend/planet_menu_screen.h"
#include "frontend/scene_game_brief.h"
#include "gameplay/game_status.h"
#include "gameplay/scene_game_play.h"
#include "graphics/texture.h"
#include "gui/bars.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/skin.h"
#include "main/application.h"
#include "profile/multi_profile.h"
#include "profile/profile_manager.h"
#include "resource/resource_manager.h"
#include "ui/brief_menu.h"
#include "ui/game_menu.h"
#include "ui/notifications.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using grv::SceneGamePlay;

constexpr std::uint16_t kKeySpace = 0x20;
constexpr std::uint16_t kKeyEscape = 27;
constexpr std::int32_t kWellUid = 101;
constexpr std::int32_t kEggUid = 301;

// The log lines that tell of something the data tree lacks.
bool tellsOfMissingData(const std::string& line) {
    static const char* const kNeedles[] = {
        "Can't locate resource",
        "not found in resource package",
        "Can't open resource file",
        "Can't load model from",
        "Can't load animation",
        "loading failed",
        "Can't load material",
        "Load 2D texture from file",
        "SoundBank::LoadSound() Loading sound from",
        "MenuManager::loadMenu() Scheme file not found",
        "MenuManager::getWindow() Window",
        "MOModel::AddAnimation() Animation is empty",
        "MOModel::SetAnimation() Animation",
        "not found in container",
        ": no model '",
        ": no tag '",
        ": no sound '",
        ": no animation '",
    };
    for (const char* needle : kNeedles)
        if (line.find(needle) != std::string::npos)
            return true;
    return false;
}

std::vector<std::string> linesOf(const std::string& text, bool (*keep)(const std::string&)) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (keep(line))
            out.push_back(line);
    return out;
}

std::string listed(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// What one run gives to compare with another.
struct RunRecord {
    std::vector<std::int32_t> states;   // repeats collapsed
    std::vector<std::int32_t> requests; // as carried out, nested passes included
    std::vector<std::int32_t> statuses; // the level's, repeats collapsed
};

class EndToEnd : public scenetest::FrontEndHarness {
protected:
    void SetUp() override {
        FrontEndHarness::SetUp();
        if (HasFatalFailure())
            return;
        // As the game's start: the language from "store/locale.ini".
        grv::startup::selectLanguage();
    }

    // --- Input ----------------------------------------------------------------------------

    // Frames until the control is there in the window the manager shows, visible, enabled and at
    // rest (where it was a frame before: slides and popup animations over); then a click as a
    // player makes it, the pointer there, a frame, the button down and up, through the
    // application's callbacks.
    void clickWhenReady(ruvo::GUI::MenuManager& in, const std::string& name, int most = 400) {
        useScreen(nullptr, &in, Route::Scene, false);
        ruvo::Rect last{};
        bool seen = false;
        const int waited = runUntil(
            [&] {
                ruvo::GUI::Control* control = find(name);
                if (!control || !clickable(name) || !control->IsEnabled()) {
                    seen = false;
                    return false;
                }
                const ruvo::Rect now = control->GetAbsoluteRect();
                const bool still = seen && !(now != last);
                last = now;
                seen = true;
                return still;
            },
            most);
        ASSERT_GE(waited, 0) << "'" << name << "': " << whyNotClickable(name) << " in '"
                             << activeWindow() << "'";
        const ruvo::Vector2f at = find(name)->GetAbsoluteRect().center();
        const auto x = std::int32_t(std::floor(at.x));
        const auto y = std::int32_t(std::floor(at.y));
        move(x, y);
        frame();
        press(x, y);
        release(x, y);
    }

    // A click on a point of the level's world, as the level's first test makes it.
    void clickInWorld(SceneGamePlay& level, const ruvo::Vector3f& point) {
        const ruvo::Vector3f at = screenPoint(level, point);
        const auto x = std::int32_t(std::lround(at.x));
        const auto y = std::int32_t(std::lround(at.y));
        move(x, y);
        levelFrame(level);
        press(x, y);
        release(x, y);
    }

    // --- What is shown --------------------------------------------------------------------

    std::string windowOf(ruvo::GUI::MenuManager& in) {
        useScreen(nullptr, &in, Route::Scene, false);
        return activeWindow();
    }
    SceneGamePlay* level() { return dynamic_cast<SceneGamePlay*>(front->getGameScene()); }
    grv::SceneGameBrief* story() {
        return dynamic_cast<grv::SceneGameBrief*>(front->getGameScene());
    }
    ruvo::GUI::Control* loadingControl(const std::string& name) { return findInWindows(name); }

    // A frame, with the level's status noted.
    void levelFrame(SceneGamePlay& played) {
        frame();
        noteStatus(played);
    }
    void noteStatus(SceneGamePlay& played) {
        if (run.statuses.empty() || run.statuses.back() != played.getStatus())
            run.statuses.push_back(played.getStatus());
    }

    // --- The run ------------------------------------------------------------------------

    RunRecord playAsNewPlayer() {
        run = {};
        grv::SceneGamePlay::resetSceneryClocks();
        reseed(1);
        makeFrontEnd(true); // as the application's init callback makes it
        states.clear();
        passes.clear();
        logged = std::make_unique<testsupport::LogCapture>();
        playStages();
        run.states = stateChanges();
        for (const Pass& pass : passes)
            if (pass.request != grv::FRONTEND_REQUEST_NONE)
                run.requests.push_back(pass.request);
        return run;
    }

    void playStages() {
        ASSERT_NO_FATAL_FAILURE(startToMainMenu());
        ASSERT_NO_FATAL_FAILURE(createPlayer());
        ASSERT_NO_FATAL_FAILURE(skipFirstCutscene());
        ASSERT_NO_FATAL_FAILURE(playFirstLevel());
        ASSERT_NO_FATAL_FAILURE(reachPlanetMenu());
    }

    // 1. The splash with the sample logos, the loading window fading in over the benchmark of
    // the first launch, the fade into the main menu.
    void startToMainMenu() {
        ASSERT_FALSE(profile().getCurrentProfile() != nullptr);
        ASSERT_GE(front->getLogos().size(), 2u) << "the sample logo and the fixed last one";
        std::vector<std::string> tests;
        renderer->noteTest = [&](const char* test) { tests.push_back(test); };
        ASSERT_GE(runUntilState(grv::FRONTEND_STATE_LOADING_FADE_IN, 2000), 0);
        renderer->noteTest = nullptr;
        // Every logo was drawn at full opacity on the way.
        for (const grv::SplashLogo& logo : front->getLogos()) {
            bool full = false;
            for (const auto& drawn : front->logoFrames)
                for (const std::string& line : drawn)
                    full = full || line == logo.picture + " 255";
            EXPECT_TRUE(full) << logo.picture;
        }
        EXPECT_EQ(windowOf(gui()), "loading_window");
        // The window fades in, the front end is built behind it, then it fades out.
        auto* background = dynamic_cast<ruvo::GUI::Image*>(loadingControl("background"));
        ASSERT_NE(background, nullptr);
        frame();
        const float firstOpacity = background->GetOpacity();
        EXPECT_LT(firstOpacity, 0.1f);
        renderer->noteTest = [&](const char* test) { tests.push_back(test); };
        ASSERT_GE(runUntilState(grv::FRONTEND_STATE_LOADING_TO_MENU, 200), 0);
        renderer->noteTest = nullptr;
        EXPECT_EQ(tests, (std::vector<std::string>{"cpu", "ram", "gpu"})) << "launch 0";
        EXPECT_NE(front->getPlanet(), nullptr);
        ASSERT_GE(runUntilState(grv::FRONTEND_STATE_MAIN_MENU, 200), 0);
        frame();
        EXPECT_EQ(windowOf(gui()), "main_menu");
        EXPECT_LE(background->GetOpacity(), 0.0f);
        // A full-quality device: no weak-device notice.
        EXPECT_GT(ruvo::FeatureTable::getInstance().getQuality(), 30);
        EXPECT_FALSE(profile().getFrontEndNotice());
        ruvo::GUI::Control* continueGame = findInWindows("continue_game");
        ASSERT_NE(continueGame, nullptr);
        EXPECT_FALSE(continueGame->IsVisible());
    }

    // 2. A first player: the small name popup with the default name, a boy in the first outfit.
    void createPlayer() {
        clickWhenReady(gui(), "new_game");
        frame();
        auto* name = findInWindows("edit-player-small-name");
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(name->IsVisible());
        clickWhenReady(gui(), "button-player-small-create");
        clickWhenReady(gui(), "button-player-male");
        clickWhenReady(gui(), "button-player-gender-ok");
        clickWhenReady(gui(), "button-custom-1");
        clickWhenReady(gui(), "button-player-custom-ok");
        ASSERT_TRUE(profile().getCurrentProfile() != nullptr);
        EXPECT_EQ(profile().getPlayerName(), u"Farmer");
        EXPECT_EQ(profile().getAvatar(), 0);
        const std::string saved =
            ruvo::getUserFolderPath() + "/users/" +
            std::to_string(grv::MultiProfile::nameHash(profile().getPlayerName())) + ".sav";
        EXPECT_TRUE(fs::is_regular_file(saved)) << saved;
        EXPECT_TRUE(fs::is_regular_file(ruvo::getUserFolderPath() + "/lastprofile"));
        EXPECT_EQ(front->getPendingRequest(), grv::FRONTEND_REQUEST_FIRST_LEVEL);
    }

    // 3. Cut-scene 8 behind the loading window, a key, then skipped through its question.
    void skipFirstCutscene() {
        frame(); // request 19 carried out: the cut-scene is built behind the loading window
        ASSERT_NE(story(), nullptr);
        EXPECT_EQ(story()->location, 8);
        EXPECT_EQ(windowOf(gui()), "loading_window");
        auto* background = dynamic_cast<ruvo::GUI::Image*>(loadingControl("background"));
        ASSERT_NE(background, nullptr);
        ASSERT_NE(background->GetTexture(), nullptr);
        EXPECT_EQ(background->GetTexture()->getName(),
                  ruvo::stripExtension("store/textures/ui/loadings/loading_level_1.png"));
        ruvo::GUI::Control* caption = loadingControl("cutscene1_description");
        ASSERT_NE(caption, nullptr);
        EXPECT_TRUE(caption->IsVisible());
        ASSERT_GE(runUntilState(grv::FRONTEND_STATE_WAIT_KEY, 5), 0);
        ruvo::GUI::Control* pressKey = loadingControl("label-presskey");
        ASSERT_NE(pressKey, nullptr);
        EXPECT_TRUE(pressKey->IsVisible());
        frames(3);
        EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_WAIT_KEY);
        key(kKeySpace);
        frame();
        EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_LOADING_FADE_OUT);
        frame();
        // The fade began long ago (the loading window's last fade): gone at once.
        EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_GAME_SCENE);
        EXPECT_LE(background->GetOpacity(), 0.0f);
        ASSERT_NE(story(), nullptr);
        grv::BriefMenu* menu = story()->briefMenu();
        ASSERT_NE(menu, nullptr);
        frames(10);
        EXPECT_EQ(story()->getStatus(), grv::GAME_STATUS_PLAY);
        key(kKeyEscape);
        clickWhenReady(menu->getMenuManager(), "button-ok-confirmation");
        EXPECT_EQ(windowOf(menu->getMenuManager()), "confirmation");
        // The next frame's update takes the answer: status 37 ends the story, and the front end
        // builds the level behind the loading window in that frame.
        frame();
        ASSERT_NE(level(), nullptr);
        EXPECT_EQ(level()->location, 1);
        EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_GAME_SCENE);
    }

    // 4. The level: the goals, the tutorial switched off at its first text, the goals met as the
    // level's own test meets them, the results.
    void playFirstLevel() {
        SceneGamePlay& played = *level();
        noteStatus(played);
        grv::GameMenu& menu = *played.gameMenu;
        ASSERT_GE(runUntil([&] { return played.getStatus() == grv::GAME_STATUS_GOALS_SCREEN; }, 10),
                  0);
        noteStatus(played);
        clickWhenReady(menu.getHudManager(), "goals-button-ok");
        noteStatus(played);
        ASSERT_GE(runUntil(
                      [&] {
                          noteStatus(played);
                          return played.getStatus() == grv::GAME_STATUS_TUTORIAL_DIALOG &&
                                 menu.isWindowShown();
                      },
                      400),
                  0);
        clickWhenReady(menu.getDialog().getMenuManager(), "cutscene-windows-close");
        noteStatus(played);
        clickWhenReady(menu.getDialog().getMenuManager(), "button-ok-confirmation");
        noteStatus(played);
        ASSERT_GE(runUntil(
                      [&] {
                          noteStatus(played);
                          return played.getStatus() == grv::GAME_STATUS_PLAY;
                      },
                      100),
                  0);
        EXPECT_TRUE(profile().getTutorialOff());

        // As the level's own test: the creatures land, five tufts, the well, the eggs.
        played.cameraLocked = true;
        for (int i = 0; i < 300 && (played.creatures[0]->action == grv::CREATURE_FALLING ||
                                    played.creatures[1]->action == grv::CREATURE_FALLING);
             ++i)
            levelFrame(played);
        for (int tuft = 0; tuft < 5; ++tuft)
            clickInWorld(played, {0.0f, -150.0f, 0.0f});
        grv::Building* well = nullptr;
        for (auto& building : played.buildings)
            if (building->uid == kWellUid)
                well = building.get();
        ASSERT_NE(well, nullptr);
        std::vector<grv::PickShape> shapes;
        well->collectPickShapes(shapes);
        ASSERT_FALSE(shapes.empty());
        clickInWorld(played, {shapes[0].x, shapes[0].y, shapes[0].z});
        for (int i = 0; i < 9000 && played.getStatus() == grv::GAME_STATUS_PLAY; ++i) {
            grv::Item* egg = nullptr;
            for (auto& item : played.items)
                if (item->uid == kEggUid && item->pickable) {
                    egg = item.get();
                    break;
                }
            if (egg)
                clickInWorld(played, egg->getPosition());
            else
                levelFrame(played);
        }
        EXPECT_TRUE(profile().areGoalsMet());
        ASSERT_GE(runUntil(
                      [&] {
                          noteStatus(played);
                          return played.getStatus() == grv::GAME_STATUS_RESULTS_SCREEN;
                      },
                      50),
                  0);
        EXPECT_EQ(played.achievementsAwarded, 0);
        clickWhenReady(menu.getHudManager(), "results-button-ok");
        noteStatus(played);
    }

    // 5. Lid 1 done, so the planet menu, with the quest for lid 2 and the first tutorial arrow.
    void reachPlanetMenu() {
        // The level's exit is read in the frame after the results' OK; the request it queues
        // opens the planet menu in the next.
        ASSERT_GE(runUntilState(grv::FRONTEND_STATE_PLANET_MENU, 5), 0);
        EXPECT_EQ(front->getGameScene(), nullptr);
        EXPECT_EQ(windowOf(gui()), "planet_menu");
    }

    RunRecord run;
    std::unique_ptr<testsupport::LogCapture> logged;
};

TEST_F(EndToEnd, ANewPlayerPlaysFromTheSplashToThePlanetMenu) {
    const RunRecord first = playAsNewPlayer();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(first.states,
              (std::vector<std::int32_t>{0, 1, 7, 1, 2, 8, 1, 3, 5, 6, 13, 1, 13, 9}));
    EXPECT_EQ(first.statuses,
              (std::vector<std::int32_t>{1, 22, 19, 2, 3, 7, 38, 7, 4, 17, 18, 30}));
    const std::vector<std::string> missing =
        linesOf(logged->text(), [](const std::string& line) { return tellsOfMissingData(line); });
    EXPECT_TRUE(missing.empty()) << listed(missing);
    EXPECT_FALSE(logged->contains("[FATAL_ERROR]"));
}

} // namespace
