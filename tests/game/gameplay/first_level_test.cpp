// The first level of the sample store played to gold on the scene harness: grass planted by
// clicks, the well refilled, the chickens' eggs collected, the results and the saved profile.
#include "world_pass_fixture.h"

#include "gameplay/game_status.h"
#include "gameplay/game_triggers.h"
#include "gameplay/scene_game_play.h"
#include "profile/profile_manager.h"
#include "ui/game_menu.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using grv::SceneGamePlay;

class FirstLevelTest : public worldpass::WorldPassFixture {
protected:
    std::int32_t water() { return profile().getItemCount(grv::ProfileManager::kWaterUid); }
    static ruvo::Vector3f centreOf(grv::Building& made) {
        std::vector<grv::PickShape> shapes;
        made.collectPickShapes(shapes);
        return shapes.empty() ? made.getPosition()
                              : ruvo::Vector3f{shapes[0].x, shapes[0].y, shapes[0].z};
    }
    void noteStatus(SceneGamePlay& level) {
        if (statuses.empty() || statuses.back() != level.getStatus())
            statuses.push_back(level.getStatus());
    }
    std::vector<std::int32_t> statuses;
};

TEST_F(FirstLevelTest, PlayedToGold) {
    ASSERT_TRUE(profile().createProfile(u"Tester"));
    profile().setTutorialOff(true);
    ASSERT_EQ(profile().setCurrentLevelByName("1_warm_welcome"), 0);
    destroyScene();
    SceneGamePlay& level = makeScene<SceneGamePlay>(1);
    events.watch(level);
    level.load();
    noteStatus(level);
    ASSERT_EQ(level.creatures.size(), 2u);
    for (auto& c : level.creatures)
        EXPECT_EQ(c->action, grv::CREATURE_FALLING);
    frame();
    noteStatus(level);
    ASSERT_EQ(level.getStatus(), grv::GAME_STATUS_GOALS_SCREEN);
    level.gameMenu->clickButton("goals-button-ok");
    noteStatus(level);
    for (int i = 0; i < 3; ++i) {
        frame();
        noteStatus(level);
    }
    ASSERT_EQ(level.getStatus(), grv::GAME_STATUS_PLAY);
    level.cameraLocked = true;
    for (int i = 0; i < 5; ++i)
        clickWorld({0.0f, -150.0f, 0.0f});
    EXPECT_EQ(water(), 0);
    grv::Building* well = nullptr;
    for (auto& b : level.buildings)
        if (b->uid == 101)
            well = b.get();
    ASSERT_NE(well, nullptr);
    clickWorld(centreOf(*well));
    for (int frame = 0; frame < 9000 && level.getStatus() == grv::GAME_STATUS_PLAY; ++frame) {
        grv::Item* egg = nullptr;
        for (auto& item : level.items)
            if (item->uid == 301 && item->pickable) {
                egg = item.get();
                break;
            }
        if (egg)
            clickWorld(egg->getPosition());
        else
            this->frame();
        noteStatus(level);
    }
    for (int i = 0; i < 3; ++i) {
        this->frame();
        noteStatus(level);
    }
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_RESULTS_SCREEN);
    EXPECT_EQ(profile().getLastMedal(), 2);
    EXPECT_TRUE(level.levelFinished);
    EXPECT_EQ(level.achievementsAwarded, 0);
    level.gameMenu->clickButton("results-button-ok");
    noteStatus(level);
    this->frame();
    noteStatus(level);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_EXIT);
    EXPECT_EQ(statuses, (std::vector<std::int32_t>{1, 22, 19, 2, 3, 7, 4, 17, 18, 30}));
    const grv::LevelRecord* first = profile().findLevelByLid(1);
    const grv::LevelRecord* second = profile().findLevelByLid(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->flags, 11);
    EXPECT_EQ(first->playCount, 1);
    EXPECT_GT(first->bestTime, 0);
    EXPECT_LE(first->bestTime, 181000);
    EXPECT_EQ(second->flags, 1);
    destroyScene();
}

} // namespace
