// The first level of the sample store played to gold on the scene harness, as a player plays
// it: the load, the goals (their OK button clicked), grass planted by clicks, the well refilled,
// the chickens' eggs collected, the results (their OK button clicked), the saved profile read
// back by a fresh manager, and a second player's run that repeats the first frame for frame.
#include "world_pass_fixture.h"

#include "game/support/hud_driver.h"

#include "core/string_utils.h"
#include "core/timer.h"
#include "core/user_folder.h"
#include "gameplay/game_status.h"
#include "gameplay/game_triggers.h"
#include "gameplay/scene_game_play.h"
#include "gui/label.h"
#include "profile/multi_profile.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "ui/game_menu.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using grv::SceneGamePlay;

constexpr std::int32_t kWellUid = 101;
constexpr std::int32_t kStorageUid = 106;
constexpr std::int32_t kMixerSlotUid = 110;
constexpr std::int32_t kEggUid = 301;
constexpr std::int32_t kStartMoney = 150; // the level script's
constexpr std::int32_t kWellPrice = 15;

// What a run gives to compare with another: the frame (counted from the load) of every status
// change, with the status, and the level's elapsed time as completed.
struct RunRecord {
    std::vector<std::pair<int, std::int32_t>> statusFrames;
    std::int32_t elapsed = 0;
};

std::string eventLine(std::int32_t type, std::int32_t parameter, std::int32_t value) {
    return std::to_string(type) + " " + std::to_string(parameter) + " i:" + std::to_string(value);
}

class FirstLevelTest : public scenetest::HudDriverOn<worldpass::WorldPassFixture> {
protected:
    std::int32_t water() { return profile().getItemCount(grv::ProfileManager::kWaterUid); }
    static ruvo::Vector3f centreOf(grv::Building& made) {
        std::vector<grv::PickShape> shapes;
        made.collectPickShapes(shapes);
        return shapes.empty() ? made.getPosition()
                              : ruvo::Vector3f{shapes[0].x, shapes[0].y, shapes[0].z};
    }
    // A point of the well's pick sphere left of its centre: its water bar stands over the
    // centre, and the bar takes the clicks that fall on it.
    static ruvo::Vector3f wellSideOf(grv::Building& made) {
        std::vector<grv::PickShape> shapes;
        made.collectPickShapes(shapes);
        if (shapes.empty())
            return made.getPosition();
        return {shapes[0].x - 0.6f * shapes[0].radius, shapes[0].y, shapes[0].z};
    }
    static grv::Building* buildingOf(SceneGamePlay& level, std::int32_t uid) {
        for (auto& b : level.buildings)
            if (b->uid == uid)
                return b.get();
        return nullptr;
    }
    static std::uint32_t levelTime() {
        return ruvo::Timer::getInstance().channels[ruvo::Timer::LEVEL_TIME].time;
    }

    void step(SceneGamePlay& level) {
        frame();
        note(level);
    }
    void note(SceneGamePlay& level) {
        if (run.statusFrames.empty() || run.statusFrames.back().second != level.getStatus())
            run.statusFrames.emplace_back(frameCount - startFrame, level.getStatus());
    }
    int frameOf(std::int32_t status) const {
        for (const auto& [at, s] : run.statusFrames)
            if (s == status)
                return at;
        return -1;
    }

    // A click as a player makes it, where nothing is picked: the pointer arrives, a frame
    // is drawn and picks nothing under it, then the button goes down and up.
    void clickOnNothing(SceneGamePlay& level, const ruvo::Vector3f& point) {
        const ruvo::Vector3f at = screenPoint(point);
        const std::int32_t x = std::int32_t(std::lround(at.x));
        const std::int32_t y = std::int32_t(std::lround(at.y));
        move(x, y);
        step(level);
        EXPECT_EQ(level.hoveredId, grv::kPickNothing);
        press(x, y);
        release(x, y);
    }

    // The goals popup of the level's one goal, three eggs.
    void checkGoals() {
        ruvo::GUI::Control* row = find("item_301");
        ASSERT_NE(row, nullptr);
        auto* count = dynamic_cast<ruvo::GUI::Label*>(find("goalitem-count"));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(ruvo::toString(count->GetText()), "3");
        EXPECT_TRUE(clickable("goals-button-ok")) << whyNotClickable("goals-button-ok");
        EXPECT_FALSE(find("goals-button-continue")->IsVisible());
    }

    void checkLoaded(SceneGamePlay& level) {
        ASSERT_FALSE(frontEnd.progress.empty());
        EXPECT_EQ(frontEnd.progress.front(), 0);
        EXPECT_EQ(frontEnd.progress.back(), 100);
        EXPECT_TRUE(std::is_sorted(frontEnd.progress.begin(), frontEnd.progress.end()));
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_LEVEL),
                  std::vector<std::string>{eventLine(grv::TRIGGER_EVENT_LEVEL, 0, 1)});
        ASSERT_NE(level.locationModel, nullptr);
        const struct {
            std::int32_t uid;
            const char* tag;
        } places[] = {{kStorageUid, "tag_storage"},
                      {kWellUid, "tag_well"},
                      {kMixerSlotUid, "tag_buildings_1"}};
        for (const auto& place : places) {
            SCOPED_TRACE(place.tag);
            grv::Building* standing = buildingOf(level, place.uid);
            ruvo::MOTag* tag = level.locationModel->getTag(place.tag);
            ASSERT_NE(standing, nullptr);
            ASSERT_NE(tag, nullptr);
            ruvo::Matrix4f at;
            tag->getMatrix(at);
            EXPECT_LT((standing->getPosition() - at.getTranslation()).length(), 0.01f);
        }
        EXPECT_EQ(level.buildings.size(), 3u);
        ASSERT_EQ(level.creatures.size(), 2u);
        for (auto& c : level.creatures) {
            EXPECT_EQ(c->kind, grv::CREATURE_CHICKEN);
            EXPECT_EQ(c->action, grv::CREATURE_FALLING);
            EXPECT_FLOAT_EQ(c->getPosition().z, 768.0f);
        }
        EXPECT_EQ(water(), 5);
        EXPECT_EQ(profile().getMoney(), kStartMoney);
    }

    // Plays the first level to gold as the player named, checking each stage, and gives the
    // frames of its status changes and its elapsed time.
    RunRecord playToGold(const std::u16string& name) {
        run = {};
        grv::SceneGamePlay::resetSceneryClocks();
        reseed(1);
        playStages(name);
        return run;
    }

    void playStages(const std::u16string& name) {
        // 1. The profile and the load.
        ASSERT_TRUE(profile().createProfile(name));
        const std::string saved = ruvo::getUserFolderPath() + "/users/" +
                                  std::to_string(grv::MultiProfile::nameHash(name)) + ".sav";
        ASSERT_TRUE(std::filesystem::is_regular_file(saved)) << saved;
        const std::string created = testsupport::readFile(saved);
        profile().setTutorialOff(true);
        ASSERT_EQ(profile().setCurrentLevelByName("1_warm_welcome"), 0);
        destroyScene();
        frontEnd.progress.clear();
        events.take();
        testsupport::LogCapture logged;
        SceneGamePlay& level = makeScene<SceneGamePlay>(1);
        events.watch(level);
        startFrame = frameCount;
        level.load();
        note(level);
        EXPECT_FALSE(logged.contains("[FATAL_ERROR]")) << logged.text();
        EXPECT_FALSE(logged.contains("Can't locate resource")) << logged.text();
        EXPECT_FALSE(logged.contains("not found in resource package")) << logged.text();
        ASSERT_NO_FATAL_FAILURE(checkLoaded(level));

        // 2. The goals shown with their one row, and closed by their OK button.
        step(level);
        ASSERT_EQ(level.getStatus(), grv::GAME_STATUS_GOALS_SCREEN);
        step(level); // the popup shown and drawn
        driveHud(level);
        ASSERT_NO_FATAL_FAILURE(checkGoals());
        ASSERT_TRUE(click("goals-button-ok", false));
        note(level);
        for (int i = 0; i < 3; ++i)
            step(level);
        ASSERT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);
        level.cameraLocked = true; // no drift between a click's frame and the next
        for (int i = 0; i < 300 && (level.creatures[0]->action == grv::CREATURE_FALLING ||
                                    level.creatures[1]->action == grv::CREATURE_FALLING);
             ++i)
            step(level);
        for (auto& c : level.creatures) {
            EXPECT_NE(c->action, grv::CREATURE_FALLING);
            EXPECT_LE(c->getPosition().z, grv::Creature::kFallHeight);
        }

        // 3. Five tufts of grass, each taking a unit of water, then the well refilled.
        for (std::int32_t left = 4; left >= 0; --left) {
            SCOPED_TRACE("water left " + std::to_string(left));
            const std::int32_t tufts = level.grassCount;
            events.take();
            clickOnNothing(level, {0.0f, -150.0f, 0.0f});
            EXPECT_EQ(water(), left);
            EXPECT_EQ(level.grassCount, tufts + 4);
            ASSERT_FALSE(events.lines.empty());
            EXPECT_EQ(events.lines.back(),
                      eventLine(grv::TRIGGER_EVENT_COUNT, grv::ProfileManager::kWaterUid, left));
        }
        grv::Building* well = buildingOf(level, kWellUid);
        ASSERT_NE(well, nullptr);
        events.take();
        clickWorld(wellSideOf(*well));
        note(level);
        EXPECT_EQ(profile().getMoney(), kStartMoney - kWellPrice);
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_PRODUCTION),
                  std::vector<std::string>{eventLine(grv::TRIGGER_EVENT_PRODUCTION, kWellUid, 5)});
        int refill = 0;
        for (; refill < 170 && !(water() == 5 && well->producing == 0); ++refill)
            step(level);
        EXPECT_EQ(water(), 5) << "after " << refill << " frames";
        EXPECT_EQ(well->producing, 0);

        // 4. The eggs, clicked as they come, until the goals are met.
        events.take();
        for (int i = 0; i < 9000 && level.getStatus() == grv::GAME_STATUS_PLAY; ++i) {
            grv::Item* egg = nullptr;
            for (auto& item : level.items)
                if (item->uid == kEggUid && item->pickable) {
                    egg = item.get();
                    break;
                }
            if (egg) {
                clickWorld(egg->getPosition());
                note(level);
            } else {
                step(level);
            }
        }
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_STORED).size(), 3u);
        EXPECT_EQ(profile().getItemCount(kEggUid), 3);
        EXPECT_TRUE(profile().areGoalsMet());
        for (int i = 0; i < 10 && level.getStatus() != grv::GAME_STATUS_RESULTS_SCREEN; ++i)
            step(level);
        ASSERT_EQ(level.getStatus(), grv::GAME_STATUS_RESULTS_SCREEN);
        ASSERT_GE(frameOf(grv::GAME_STATUS_PLAY), 0);
        EXPECT_LE(frameOf(grv::GAME_STATUS_RESULTS_SCREEN) - frameOf(grv::GAME_STATUS_PLAY), 9000);

        // 5. The results: gold, the level's end told, the fireworks and the saved file.
        EXPECT_EQ(profile().getLastMedal(), 2);
        const grv::LevelRecord* played = profile().findLevelByLid(1);
        ASSERT_NE(played, nullptr);
        run.elapsed = played->bestTime;
        EXPECT_GT(run.elapsed, 0);
        EXPECT_LE(run.elapsed, 181000);
        const std::vector<std::string> finish = {eventLine(grv::TRIGGER_EVENT_LEVEL, 2, 1),
                                                 eventLine(grv::TRIGGER_EVENT_LEVEL_RESULT, 0, 0)};
        const auto told =
            std::search(events.lines.begin(), events.lines.end(), finish.begin(), finish.end());
        EXPECT_TRUE(told != events.lines.end()) << "LEVEL (2; 1) then LEVEL_RESULT (0; 0)";
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_LEVEL_RESULT).size(), 1u);
        EXPECT_TRUE(level.levelFinished);
        step(level);
        EXPECT_EQ(level.fireworks.size(), 6u);
        EXPECT_TRUE(testsupport::readFile(saved) != created) << "the results save the profile";
        EXPECT_EQ(level.achievementsAwarded, 0);

        // 6. Leaving the results by their OK button.
        events.take();
        ASSERT_TRUE(click("results-button-ok", false));
        note(level);
        step(level);
        EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_EXIT);
        const std::int32_t leftAfter = std::int32_t(levelTime() - level.levelStartTime);
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_LEVEL),
                  std::vector<std::string>{eventLine(grv::TRIGGER_EVENT_LEVEL, 3, leftAfter)});
        EXPECT_GT(leftAfter, run.elapsed);
        std::vector<std::int32_t> statuses;
        for (const auto& change : run.statusFrames)
            statuses.push_back(change.second);
        EXPECT_EQ(statuses, (std::vector<std::int32_t>{1, 22, 19, 2, 3, 7, 4, 17, 18, 30}));

        // 7. The level ends and lets go of the profile; nothing went wrong on the way.
        destroyScene();
        EXPECT_FALSE(logged.contains("[FATAL_ERROR]")) << logged.text();
        EXPECT_EQ(profile().getListener(), nullptr);
    }

    RunRecord run;
    int startFrame = 0;
};

TEST_F(FirstLevelTest, PlayedToGoldSavedAndRepeated) {
    const RunRecord first = playToGold(u"Tester");
    ASSERT_FALSE(HasFatalFailure());

    // A fresh manager over the same folder takes "Tester" back by "lastprofile".
    {
        ruvo::ContentManager content(false);
        grv::ProfileManager reloaded(content);
        EXPECT_EQ(reloaded.getPlayerName(), u"Tester");
        const grv::LevelRecord* done = reloaded.findLevelByLid(1);
        const grv::LevelRecord* next = reloaded.findLevelByLid(2);
        ASSERT_NE(done, nullptr);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(done->flags, grv::LevelRecord::FLAG_OPEN | grv::LevelRecord::FLAG_DONE |
                                   grv::LevelRecord::FLAG_GOLD);
        EXPECT_EQ(done->flags, 11);
        EXPECT_EQ(done->bestTime, first.elapsed);
        EXPECT_EQ(done->playCount, 1);
        EXPECT_EQ(next->flags, grv::LevelRecord::FLAG_OPEN);
    }

    // Another player, from the same seed and scenery clocks, plays the same frames.
    const RunRecord second = playToGold(u"Tester2");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(second.statusFrames, first.statusFrames);
    EXPECT_EQ(second.elapsed, first.elapsed);
}

} // namespace
