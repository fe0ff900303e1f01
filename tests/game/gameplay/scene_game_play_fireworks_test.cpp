// The end-of-level fireworks over the results screen, on the recording device with the sample
// store's firework models: which salvo a medal loads, how long launches and streamers go on,
// the last level's finale with its fade and leaving, and the salutes of the first 24 places.
#include "world_pass_fixture.h"

#include "gameplay/game_triggers.h"
#include "profile/levels_database.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using grv::SceneGamePlay;

std::string fireworkName(const ruvo::MOModel* model) {
    if (!model || !model->prototype || !model->prototype->getName())
        return "";
    std::string name = model->prototype->getName();
    // "store/models/firework_1." and the like: the stem.
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mob") == 0)
        name.erase(name.size() - 4);
    return name;
}

class FireworksTest : public worldpass::WorldPassFixture {
protected:
    // A level just finished on the results screen: the record's medal bits, the medal won
    // and the level's index.
    SceneGamePlay& resultsLevel(std::int32_t medal, std::int32_t recordBits,
                                std::int32_t levelIndex = 0) {
        SceneGamePlay& level = makeLevel();
        EXPECT_GE(profile().setCurrentLevelByName("1_warm_welcome"), 0);
        grv::LevelRecord* record = profile().getCurrentLevel();
        EXPECT_NE(record, nullptr);
        if (record)
            record->flags |= recordBits;
        profile().setLastMedal(medal);
        level.levelIndex = levelIndex;
        level.setStatus(grv::GAME_STATUS_RESULTS_SCREEN);
        return level;
    }
    void giveSalutes(SceneGamePlay& level) {
        for (int i = 0; i < 24; ++i)
            level.fireworkSounds.push_back(
                sound().makeSound("salute_" + std::to_string(i), 0, nullptr, 0));
        sound().take();
    }

    // One frame; the places launched in it, with the firework clock at their launch.
    struct Launch {
        std::size_t place;
        float time;
    };
    std::vector<Launch> launchFrame(SceneGamePlay& level) {
        std::vector<bool> before;
        for (const SceneGamePlay::Firework& firework : level.fireworks)
            before.push_back(firework.model && firework.model->playing);
        frame();
        std::vector<Launch> out;
        for (std::size_t i = 0; i < level.fireworks.size(); ++i) {
            const bool was = i < before.size() && before[i];
            const ruvo::MOModel* model = level.fireworks[i].model.get();
            if (!was && model && model->playing)
                out.push_back({i, level.fireworkTime});
        }
        return out;
    }
    std::vector<Launch> launchFrames(SceneGamePlay& level, int count) {
        std::vector<Launch> all;
        for (int i = 0; i < count; ++i)
            for (const Launch& launch : launchFrame(level))
                all.push_back(launch);
        return all;
    }
    static float lastLaunch(const std::vector<Launch>& launches) {
        float last = -1.0f;
        for (const Launch& launch : launches)
            last = std::max(last, launch.time);
        return last;
    }
};

TEST_F(FireworksTest, NoneWithoutAMedal) {
    struct Case {
        std::int32_t medal;
        std::int32_t bits;
        grv::GameStatus status;
    };
    const Case cases[] = {
        // No medal bit on the record: not even called.
        {2, 0, grv::GAME_STATUS_RESULTS_SCREEN},
        // The record's silver from an earlier play, none won now.
        {0, grv::LevelRecord::FLAG_SILVER, grv::GAME_STATUS_RESULTS_SCREEN},
        // Not on the results screen.
        {2, grv::LevelRecord::FLAG_GOLD, grv::GAME_STATUS_ACHIEVES_SCREEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.medal);
        SceneGamePlay& level = resultsLevel(c.medal, c.bits);
        level.setStatus(c.status);
        frames(30);
        EXPECT_TRUE(level.fireworks.empty());
        EXPECT_TRUE(level.streamers.empty());
        EXPECT_EQ(level.fadeAlpha, 0.0f);
    }
}

TEST_F(FireworksTest, SilverLoadsFourFirstFireworksThatLaunchForThreeSeconds) {
    SceneGamePlay& level = resultsLevel(1, grv::LevelRecord::FLAG_SILVER);
    giveSalutes(level);
    std::vector<Launch> launches = launchFrames(level, 1);
    ASSERT_EQ(level.fireworks.size(), 4u);
    const std::set<std::string> variants = {"firework_2", "firework_3", "firework_4", "firework_5"};
    for (const SceneGamePlay::Firework& firework : level.fireworks) {
        EXPECT_EQ(fireworkName(firework.model.get()), "firework_1");
        EXPECT_TRUE(variants.count(fireworkName(firework.secondModel.get())))
            << fireworkName(firework.secondModel.get());
        EXPECT_TRUE(firework.scattered);
        EXPECT_TRUE(firework.model->hasAnimation("process"));
    }

    for (const Launch& launch : launchFrames(level, 499))
        launches.push_back(launch);
    EXPECT_GE(launches.size(), 4u);
    EXPECT_LE(lastLaunch(launches), 3.0f + 0.02f);
    EXPECT_TRUE(level.streamers.empty());
    // Each launch sounds its place's salute, and a variant bursts with it.
    std::vector<std::string> expected;
    for (const Launch& launch : launches)
        expected.push_back("play salute_" + std::to_string(launch.place));
    std::vector<std::string> played;
    for (const std::string& line : sound().take())
        if (line.rfind("play ", 0) == 0)
            played.push_back(line);
    EXPECT_EQ(played, expected);
    // The clock started with the salvo, in the first of the 500 frames.
    EXPECT_NEAR(level.fireworkTime, 9.98f, 0.01f);
}

TEST_F(FireworksTest, GoldLoadsSixWithStreamersThatStopAfterFiveSeconds) {
    SceneGamePlay& level = resultsLevel(2, grv::LevelRecord::FLAG_GOLD);
    frame();
    ASSERT_EQ(level.fireworks.size(), 6u);
    const std::set<std::string> sets = {"firework_1", "firework_8", "firework_9", "firework_5"};
    for (const SceneGamePlay::Firework& firework : level.fireworks) {
        EXPECT_TRUE(sets.count(fireworkName(firework.model.get())))
            << fireworkName(firework.model.get());
        EXPECT_NE(firework.secondModel, nullptr);
    }
    EXPECT_EQ(level.streamers.size(), 1u);

    std::vector<Launch> launches;
    std::size_t most = 0;
    float lastStreamer = 0.0f;
    for (int i = 0; i < 650; ++i) {
        for (const Launch& launch : launchFrame(level))
            launches.push_back(launch);
        most = std::max(most, level.streamers.size());
        for (const SceneGamePlay::Streamer& streamer : level.streamers) {
            // One added in this frame has fallen one frame's way from the top.
            if (std::fabs(streamer.matrix.m[13] - streamer.speed * 0.02f) < 1e-3f)
                lastStreamer = std::max(lastStreamer, level.fireworkTime);
            EXPECT_GE(streamer.motion, 1);
            EXPECT_LE(streamer.motion, 9);
            EXPECT_FLOAT_EQ(streamer.matrix.m[14], -64.0f);
        }
    }
    EXPECT_GT(most, 10u);
    EXPECT_GT(lastStreamer, 4.5f);
    EXPECT_LE(lastStreamer, 5.0f + 0.02f);
    EXPECT_GT(lastLaunch(launches), 0.0f);
    EXPECT_LE(lastLaunch(launches), 5.0f + 0.02f);
    // 13 s: the last streamers have fallen out of the window.
    EXPECT_TRUE(level.streamers.empty());
}

TEST_F(FireworksTest, TheLastLevelsFinaleFadesToBlackAndLeaves) {
    SceneGamePlay& level = resultsLevel(2, 0, SceneGamePlay::kLastLevelIndex);
    frame();
    ASSERT_EQ(level.fireworks.size(), 17u);
    EXPECT_EQ(fireworkName(level.fireworks[0].model.get()), "rocket_spray");
    EXPECT_EQ(level.fireworks[0].secondModel, nullptr);
    EXPECT_FALSE(level.fireworks[0].scattered);
    for (std::size_t i = 1; i < level.fireworks.size(); ++i)
        EXPECT_TRUE(level.fireworks[i].scattered);

    // The fade passes 210 after 14 s, which ends the launches before the finale's 15 s.
    std::vector<Launch> launches;
    events.take();
    int left = -1;
    for (int i = 1; i < 900 && left < 0; ++i) {
        for (const Launch& launch : launchFrame(level))
            launches.push_back(launch);
        if (level.getStatus() == grv::GAME_STATUS_EXIT)
            left = i + 1;
    }
    EXPECT_GT(lastLaunch(launches), 10.0f);
    EXPECT_LE(lastLaunch(launches), 14.0f + 0.02f);
    // Black after 17 s of frames, and the level is left.
    EXPECT_NEAR(left, 850, 1);
    EXPECT_EQ(level.fadeAlpha, 255.0f);
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_LEVEL).size(), 1u);
}

TEST_F(FireworksTest, TheFinaleFadesWhateverTheMedal) {
    struct Case {
        std::int32_t medal;
        float lastLaunchAtMost; // -1: none
    };
    const Case cases[] = {{1, 3.0f}, {0, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.medal);
        SceneGamePlay& level = resultsLevel(c.medal, 0, SceneGamePlay::kLastLevelIndex);
        const std::vector<Launch> launches = launchFrames(level, 250);
        EXPECT_EQ(level.fireworks.size(), 17u);
        if (c.lastLaunchAtMost < 0.0f) {
            EXPECT_TRUE(launches.empty());
        } else {
            EXPECT_FALSE(launches.empty());
            EXPECT_LE(lastLaunch(launches), c.lastLaunchAtMost + 0.02f);
        }
        EXPECT_NEAR(level.fadeAlpha, 75.0f, 0.1f);
        EXPECT_TRUE(level.streamers.empty());
    }
}

TEST_F(FireworksTest, SalutesOnlyForTheFirst24PlacesAndOnlyThoseThatExist) {
    for (const bool withSounds : {true, false}) {
        SCOPED_TRACE(withSounds);
        SceneGamePlay& level = resultsLevel(1, grv::LevelRecord::FLAG_SILVER);
        if (withSounds)
            giveSalutes(level);
        // Loaded before the results: the small salvo finds them and adds none.
        for (int i = 0; i < 30; ++i)
            level.loadFirework("firework_1", nullptr, true);
        sound().take();
        const std::vector<Launch> launches = launchFrames(level, 150);
        ASSERT_EQ(level.fireworks.size(), 30u);
        std::vector<std::string> expected;
        bool beyond = false;
        for (const Launch& launch : launches) {
            beyond = beyond || launch.place >= 24;
            if (withSounds && launch.place < 24)
                expected.push_back("play salute_" + std::to_string(launch.place));
        }
        EXPECT_TRUE(beyond);
        std::vector<std::string> played;
        for (const std::string& line : sound().take())
            if (line.rfind("play ", 0) == 0)
                played.push_back(line);
        EXPECT_EQ(played, expected);
    }
}

TEST_F(FireworksTest, MissingFilesTakeTheirPlaceAndAreNeverLaunched) {
    SceneGamePlay& level = resultsLevel(1, grv::LevelRecord::FLAG_SILVER);
    level.loadFirework("firework_none", "firework_neither", true);
    ASSERT_EQ(level.fireworks.size(), 1u);
    // Whatever the content manager gives for a missing file, it has nothing to play.
    const ruvo::MOModel* model = level.fireworks[0].model.get();
    EXPECT_FALSE(model && model->hasAnimation("process"));
    clearCalls();
    EXPECT_TRUE(launchFrames(level, 200).empty());
    EXPECT_EQ(level.fireworks.size(), 1u);
}

} // namespace
