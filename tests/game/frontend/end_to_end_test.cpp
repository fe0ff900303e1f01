// The game played end to end as a new player plays it, headless on the sample store: the splash,
// the loading window and the benchmark, the main menu with a first player's name, gender and
// outfit, the first cut-scene behind the loading window and skipped, the first level with its
// tutorial switched off and its goals met, the results, and the planet menu with its first
// tutorial arrow. Input arrives between frames through the application's callbacks, clicks at
// the centre of a control found by name in the window that shows it. A second new player from the
// same seed goes through the same requests and states.
#include "game/support/front_end_harness.h"
#include "game/support/missing_data.h"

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
#include <chrono>
#include <cmath>
#include <cstdio>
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

// What one run gives to compare with another.
struct RunRecord {
    std::vector<std::int32_t> states;   // repeats collapsed
    std::vector<std::int32_t> requests; // as carried out, nested passes included
    std::vector<std::int32_t> statuses; // the level's, repeats collapsed
    std::vector<std::string> windows;   // the window shown at each stage, repeats collapsed
    std::vector<scenetest::FrontEndPass> passes;
    double seconds = 0.0;
};

// The game's own scenes, each writing down the statuses it went through in its frames (the
// front end ends a scene in the frame that set its last status), and noting the hint arrow's
// texture as it ends, for the harness to give back.
template <class Scene> class Watched : public Scene {
public:
    template <class... Args>
    explicit Watched(std::vector<std::int32_t>& trail, Args&&... args)
        : Scene(std::forward<Args>(args)...), trail(trail) {}
    ~Watched() override { scenetest::SceneHarness::noteArrowOfCurrent(); }
    void load() override {
        Scene::load();
        note();
    }
    void frame() override {
        Scene::frame();
        note();
    }
    // Clicks set statuses between frames.
    void onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override {
        Scene::onPointerUp(x, y, button);
        note();
    }

private:
    void note() {
        if (trail.empty() || trail.back() != this->getStatus())
            trail.push_back(this->getStatus());
    }

    std::vector<std::int32_t>& trail;
};

// The game's own factory, its scenes watched.
class WatchedScenes : public grv::FrontEndFactory {
public:
    std::unique_ptr<grv::SceneGame> makeStoryScene(grv::ISceneMessage& owner,
                                                   std::int32_t id) override {
        storyStatuses.clear();
        return std::make_unique<Watched<grv::SceneGameBrief>>(storyStatuses, &owner, id);
    }
    std::unique_ptr<grv::SceneGame> makeLevel(grv::ISceneMessage& owner,
                                              std::int32_t location) override {
        levelStatuses.clear();
        return std::make_unique<Watched<SceneGamePlay>>(levelStatuses, &owner, location);
    }

    std::vector<std::int32_t> storyStatuses; // the latest story scene's
    std::vector<std::int32_t> levelStatuses; // the latest level's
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
        windowOf(in);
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
        frame();
        press(x, y);
        release(x, y);
    }

    // --- What is shown --------------------------------------------------------------------

    // The window the manager shows, noted as the run's window of the moment.
    std::string windowOf(ruvo::GUI::MenuManager& in) {
        useScreen(nullptr, &in, Route::Scene, false);
        const std::string shown = activeWindow();
        if (run.windows.empty() || run.windows.back() != shown)
            run.windows.push_back(shown);
        return shown;
    }
    SceneGamePlay* level() { return dynamic_cast<SceneGamePlay*>(front->getGameScene()); }
    grv::SceneGameBrief* story() {
        return dynamic_cast<grv::SceneGameBrief*>(front->getGameScene());
    }
    ruvo::GUI::Control* loadingControl(const std::string& name) { return findInWindows(name); }

    // --- The run ------------------------------------------------------------------------

    RunRecord playAsNewPlayer() {
        const auto started = std::chrono::steady_clock::now();
        run = {};
        grv::SceneGamePlay::resetSceneryClocks();
        reseed(1);
        // As the application's init callback makes it, on the game's own factory.
        auto made = std::make_unique<WatchedScenes>();
        scenes = made.get();
        makeFrontEnd(std::move(made));
        states.clear();
        passes.clear();
        logged = std::make_unique<testsupport::LogCapture>();
        playStages();
        run.states = stateChanges();
        run.passes = passes;
        run.statuses = scenes->levelStatuses;
        for (const Pass& pass : passes)
            if (pass.request != grv::FRONTEND_REQUEST_NONE)
                run.requests.push_back(pass.request);
        run.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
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
        EXPECT_EQ(windowOf(menu->getMenuManager()), "cutscene");
        key(kKeyEscape);
        clickWhenReady(menu->getMenuManager(), "button-ok-confirmation");
        // The next frame's update takes the answer: status 37 ends the story, and the front end
        // builds the level behind the loading window in that frame.
        frame();
        ASSERT_FALSE(scenes->storyStatuses.empty());
        EXPECT_EQ(scenes->storyStatuses.back(), grv::GAME_STATUS_START_GAME_AFTER_CUT_SCENE);
        ASSERT_NE(level(), nullptr);
        EXPECT_EQ(level()->location, 1);
        EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_GAME_SCENE);
    }

    // 4. The level: the goals, the tutorial switched off at its first text, the goals met as the
    // level's own test meets them, the results.
    void playFirstLevel() {
        SceneGamePlay& played = *level();
        grv::GameMenu& menu = *played.gameMenu;
        ASSERT_GE(runUntil([&] { return played.getStatus() == grv::GAME_STATUS_GOALS_SCREEN; }, 10),
                  0);
        EXPECT_EQ(windowOf(menu.getHudManager()), "gameplay");
        clickWhenReady(menu.getHudManager(), "goals-button-ok");
        ASSERT_GE(runUntil(
                      [&] {
                          return played.getStatus() == grv::GAME_STATUS_TUTORIAL_DIALOG &&
                                 menu.isWindowShown();
                      },
                      400),
                  0);
        clickWhenReady(menu.getDialog().getMenuManager(), "cutscene-windows-close");
        clickWhenReady(menu.getDialog().getMenuManager(), "button-ok-confirmation");
        ASSERT_GE(runUntil([&] { return played.getStatus() == grv::GAME_STATUS_PLAY; }, 100), 0);
        EXPECT_TRUE(profile().getTutorialOff());
        EXPECT_EQ(windowOf(menu.getHudManager()), "gameplay");

        // As the level's own test: the creatures land, five tufts, the well, the eggs.
        played.cameraLocked = true;
        for (int i = 0; i < 300 && (played.creatures[0]->action == grv::CREATURE_FALLING ||
                                    played.creatures[1]->action == grv::CREATURE_FALLING);
             ++i)
            frame();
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
                frame();
        }
        EXPECT_TRUE(profile().areGoalsMet());
        ASSERT_GE(
            runUntil([&] { return played.getStatus() == grv::GAME_STATUS_RESULTS_SCREEN; }, 50), 0);
        EXPECT_EQ(played.achievementsAwarded, 0);
        clickWhenReady(menu.getHudManager(), "results-button-ok");
    }

    // 5. Lid 1 done, so the planet menu, with the quest for lid 2 and the first tutorial arrow.
    void reachPlanetMenu() {
        // The level's exit is read in the frame after the results' OK; the request it queues
        // opens the planet menu in the next.
        ASSERT_GE(runUntilState(grv::FRONTEND_STATE_PLANET_MENU, 5), 0);
        EXPECT_EQ(front->getGameScene(), nullptr);
        frame(); // the window shown, and its first update
        EXPECT_EQ(windowOf(gui()), "planet_menu");
        const ruvo::GUI::Scheme::Entry* entry = gui().findEntry("planet_menu");
        ASSERT_TRUE(entry && entry->window);
        auto* menu =
            dynamic_cast<grv::PlanetMenuScreen*>(entry->window->GetContainer()->GetHandler());
        ASSERT_NE(menu, nullptr);
        const grv::LevelRecord* second = profile().findLevelByLid(2);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(menu->getQuestLevel(1), second->index);
        auto* quest = dynamic_cast<ruvo::GUI::Button*>(findInWindows("quest_1"));
        ASSERT_NE(quest, nullptr);
        ruvo::GUI::SkinContainer* skin = gui().getSkin();
        ruvo::GUI::SkinControl* tutorial =
            skin ? skin->FindSkin(1, "button-npc-tutorial") : nullptr;
        ASSERT_NE(tutorial, nullptr);
        EXPECT_EQ(quest->GetElement(), tutorial->GetElement("button-body"));
        // The tutorial arrows' first step: the quest hidden, the arrow at the animals' help.
        EXPECT_TRUE(menu->isTutorialArrowsRunning());
        EXPECT_EQ(menu->getTutorialStep(), 1);
        EXPECT_FALSE(quest->IsVisible());
        const grv::NotifyControl* arrow = menu->find("arrow_show_animals");
        ASSERT_NE(arrow, nullptr);
        ASSERT_NE(arrow->getArrow(), nullptr);
        ruvo::GUI::Control* animals = scenetest::findControl(entry->window, "help-animals");
        ASSERT_NE(animals, nullptr);
        EXPECT_TRUE(animals->IsVisible());
        EXPECT_EQ(arrow->getTarget(), animals);
        EXPECT_NEAR(arrow->getArrow()->GetAbsoluteRect().right, animals->GetAbsoluteRect().left,
                    1.0f);
    }

    RunRecord run;
    std::unique_ptr<testsupport::LogCapture> logged;
    WatchedScenes* scenes = nullptr; // the front end's
};

TEST_F(EndToEnd, ANewPlayerPlaysFromTheSplashToThePlanetMenu) {
    const RunRecord first = playAsNewPlayer();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(first.states,
              (std::vector<std::int32_t>{0, 1, 7, 1, 2, 8, 1, 3, 5, 6, 13, 1, 13, 9}));
    EXPECT_EQ(first.statuses,
              (std::vector<std::int32_t>{1, 22, 19, 2, 3, 7, 38, 7, 4, 17, 18, 30}));
    EXPECT_EQ(first.windows,
              (std::vector<std::string>{"loading_window", "main_menu", "loading_window", "cutscene",
                                        "confirmation", "gameplay", "cutscene", "confirmation",
                                        "gameplay", "planet_menu"}));

    // The front end's own saves: in every pass that carried out a request, unless the request
    // built a scene, whose loading frames carried out the loading request and saved in theirs.
    std::vector<std::string> saves, rule;
    for (std::size_t i = 0; i < first.passes.size(); ++i) {
        const Pass& pass = first.passes[i];
        const bool nested = i + 1 < first.passes.size() && first.passes[i + 1].depth > pass.depth;
        const std::string line = std::to_string(pass.depth) + ":" + std::to_string(pass.request);
        if (pass.saved)
            saves.push_back(line);
        if (pass.request != grv::FRONTEND_REQUEST_NONE && !nested)
            rule.push_back(line);
    }
    EXPECT_EQ(saves, rule);
    // The splash's request 18 in its first loading frame, 16 after the building, 2 at the
    // fade's end and when the small popup opens, each scene's loading request in the first of
    // its loading frames, then 3 after the level.
    EXPECT_EQ(saves, (std::vector<std::string>{"1:18", "0:16", "0:2", "0:2", "1:0", "1:0", "0:3"}));

    // A fresh profile manager reads the player back from the folder.
    {
        ruvo::ContentManager content(false);
        grv::ProfileManager reloaded(content);
        EXPECT_EQ(reloaded.getPlayerName(), u"Farmer");
        const grv::LevelRecord* done = reloaded.findLevelByLid(1);
        const grv::LevelRecord* next = reloaded.findLevelByLid(2);
        ASSERT_NE(done, nullptr);
        ASSERT_NE(next, nullptr);
        EXPECT_NE(done->flags & grv::LevelRecord::FLAG_DONE, 0);
        EXPECT_NE(next->flags & grv::LevelRecord::FLAG_OPEN, 0);
        EXPECT_EQ(next->flags & grv::LevelRecord::FLAG_DONE, 0);
        EXPECT_TRUE(reloaded.getTutorialOff());
        EXPECT_EQ(reloaded.getAvatar(), 0);
    }

    // Nothing went wrong and nothing was missing; the grand farm told its steps.
    const std::vector<std::string> missing = testsupport::missingDataLines(logged->text());
    EXPECT_TRUE(missing.empty()) << testsupport::listed(missing);
    EXPECT_FALSE(logged->contains("[FATAL_ERROR]"));
    EXPECT_EQ(testsupport::listed(testsupport::linesOf(logged->text(),
                                                       [](const std::string& line) {
                                                           return line.find("class=\"error\"") !=
                                                                  std::string::npos;
                                                       })),
              "");
    for (const char* step : {">25<", ">40<", ">70<"})
        EXPECT_TRUE(logged->contains(step)) << step;

    // Another new player from the same seed: the same requests and states.
    endFrontEnd();
    startFreshUser();
    const RunRecord second = playAsNewPlayer();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(second.requests, first.requests);
    EXPECT_EQ(second.states, first.states);
    EXPECT_EQ(second.statuses, first.statuses);
    std::printf("[ TIMES    ] first run %.1f s, second run %.1f s\n", first.seconds,
                second.seconds);
}

} // namespace
