// The story scene's load over the sample store: the progress it reports, the characters the
// latest open level calls for, the player's avatar, the player's farm help notices, the camera,
// the location's emitter, damaged locations and the tear-down while the music plays.
#include "core/feature_table.h"
#include "core/timer.h"
#include "frontend/avatar_model.h"
#include "frontend/scene_game_brief.h"
#include "game/frontend/scene_game_brief_fixture.h"
#include "graphics/camera.h"
#include "profile/profile_manager.h"
#include "resource/mo_emitter.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "ui/achievements_menu.h"
#include "ui/brief_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

using grv::SceneGameBrief;

// The content manager is one shared instance, so a model planted or a watch set through it reaches
// the scene's load as well.
ruvo::ContentManager& content() {
    return ruvo::ContentManager::getInstance();
}

// Turns a vector into text so that a failed comparison shows all three numbers at once.
// std::to_string keeps six decimals and both sides pass through the same rounding: 250.56f reads
// 250.559998 on either side.
std::string text(const ruvo::Vector3f& v) {
    return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
}

// Compares without tolerance. That works because a placed character takes over the matrix of its
// tag unchanged instead of computing one.
bool same(const ruvo::Matrix4f& a, const ruvo::Matrix4f& b) {
    return std::equal(std::begin(a.m), std::end(a.m), std::begin(b.m));
}

using briefscene::SceneGameBriefTest;

TEST_F(SceneGameBriefTest, EachLocationReportsItsProgressInOrder) {
    latestLid(90);
    struct Case {
        std::int32_t id;
        std::vector<int> progress;
    };
    // The lists share the start 2, 10 and the end 80, 90; the steps between depend on the
    // location. The town hub 4 reports 15, which 14 and 30 leave out, the grand farm's 5 and 8
    // report 16, and scene 3 has no step of its own.
    const Case cases[] = {
        {4, {2, 10, 15, 20, 25, 30, 40, 50, 70, 80, 90}},
        {14, {2, 10, 20, 25, 30, 40, 50, 70, 80, 90}},
        {30, {2, 10, 20, 25, 30, 40, 50, 70, 80, 90}},
        {5, {2, 10, 16, 20, 25, 40, 70, 80, 90}},
        {8, {2, 10, 16, 20, 25, 40, 70, 80, 90}},
        {6, {2, 10, 20, 40, 50, 60, 70, 80, 90}},
        {26, {2, 10, 20, 40, 50, 60, 70, 80, 90}},
        {7, {2, 10, 30, 40, 50, 60, 70, 80, 90}},
        {17, {2, 10, 40, 50, 60, 70, 80, 90}},
        {3, {2, 10, 80, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.id));
        // The front end's record outlives a scene, so it is emptied before each load; otherwise
        // the second case would see the first one's steps in front of its own.
        frontEnd.progress.clear();
        loaded(c.id);
        EXPECT_EQ(frontEnd.progress, c.progress);
        destroyScene();
    }
}

TEST_F(SceneGameBriefTest, TheCharactersStandByTheLatestOpenLevel) {
    // One load: the scene, the latest open lid, the model name expected in each slot (empty for
    // nobody) and, where the default rule does not hold, which slots have a path model.
    struct Case {
        std::int32_t id;
        std::int32_t lid;
        std::vector<std::string> slots; // slots 0 to 3
        // Slots with a path model ("1100"); by default every placed hub character's.
        const char* paths = nullptr;
    };
    // The rows sit on both sides of the lids where a character comes or goes. The cook is absent
    // at 20 and there at 21, grandpa absent at 7 and there at 8. The trader on the player's farm
    // comes at 20, is still there at 89 and is gone at 90.
    const Case cases[] = {
        {4, 20, {"", "", "", ""}},
        {4, 21, {"npc_cook", "", "", ""}},
        {4, 36, {"npc_cook", "npc_mayor", "", ""}},
        // A cut-scene's cast takes its slots; the path models stay the location's.
        {14, 36, {"npc_boy", "npc_mayor", "", ""}, "0000"},
        {5, 7, {"", "npc_grandma", "", ""}},
        {5, 8, {"npc_grandpa", "npc_grandma", "", ""}},
        {5, 81, {"npc_grandpa", "npc_grandma", "npc_alien", ""}},
        {5, 90, {"npc_grandpa", "npc_grandma", "npc_alien", "npc_trader"}},
        {8, 7, {"npc_grandpa", "npc_grandma", "npc_boy", "?"}, "1100"},
        {8, 90, {"npc_grandpa", "npc_grandma", "npc_boy", "?"}, "1100"},
        {6, 19, {"", "npc_boy", "", ""}},
        {6, 20, {"npc_trader", "npc_boy", "", ""}},
        {6, 89, {"npc_trader", "npc_boy", "", ""}},
        {6, 90, {"", "npc_boy", "", ""}},
        {23, 90, {"npc_trader", "npc_male", "", ""}, "1100"},
        {26, 50, {"npc_male", "", "", ""}},
        {7, 50, {"", "", "", ""}},
        {7, 51, {"npc_confect", "", "", ""}},
        {7, 66, {"npc_confect", "npc_elder", "", ""}},
        {17, 66, {"npc_boy", "npc_elder", "", ""}, "0000"},
        // No open level at all counts as lid 0.
        {5, 0, {"", "npc_grandma", "", ""}},
        {6, 0, {"", "npc_boy", "", ""}},
    };
    // With avatar code 0 the player's character is npc_boy or npc_male, which are the names the
    // table expects.
    profile().setAvatar(0);
    for (const Case& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.id) + " lid " + std::to_string(c.lid));
        // The lid must be set before the load, because the load is what fills the slots.
        latestLid(c.lid);
        auto& scene = loaded(c.id);
        std::vector<std::string> slots;
        for (std::size_t s = 0; s < 4; ++s)
            slots.push_back(slotName(scene, s));
        // By the default rule a filled slot has a path: scene 5 at lid 8 fills slots 0 and 1, so
        // slots 2 and 3 must have none. Scene 8 fills more slots than it has paths, and so gives
        // "1100" itself.
        EXPECT_EQ(slots, c.slots);
        // Each placed hub character walks its own path; the avatar of scene 26 has none.
        for (std::size_t s = 0; s < 4; ++s)
            EXPECT_EQ(scene.pathModels[s] != nullptr,
                      c.paths ? c.paths[s] == '1' : !c.slots[s].empty() && c.id != 26)
                << s;
        destroyScene();
    }
}

TEST_F(SceneGameBriefTest, CharactersPlayTheirFirstActionAtTheirTags) {
    latestLid(90);
    auto& farm = loaded(5);
    ruvo::MOModel* grandma = farm.npcModels[1];
    ASSERT_NE(grandma, nullptr);
    EXPECT_EQ(grandma->getAnimationCount(), 11);
    ASSERT_NE(grandma->currentAnimation, nullptr);
    EXPECT_EQ(grandma->currentAnimation->animationName, "idle");
    EXPECT_EQ(grandma->playing, 1);
    // A hub character's first idle does not loop. It has to end so that the scene can choose the
    // next animation.
    EXPECT_EQ(grandma->looping, 0);
    ruvo::Matrix4f at;
    // Tags are numbered from one and slots from zero, so slot 1 stands at tag_npc_2.
    farm.locationModel->getTag("tag_npc_2")->getMatrix(at);
    EXPECT_TRUE(same(grandma->transform, at));
    // The trader digs, looping, with his shovel; the path's animation is attached, not chosen.
    ruvo::MOModel* trader = farm.npcModels[3];
    ASSERT_NE(trader, nullptr);
    EXPECT_EQ(trader->currentAnimation->animationName, "dig");
    EXPECT_EQ(trader->looping, 1);
    EXPECT_NE(farm.shovelModel, nullptr);
    ASSERT_NE(farm.pathModels[3], nullptr);
    EXPECT_EQ(farm.pathModels[3]->getAnimationCount(), 1);
    EXPECT_EQ(farm.pathModels[3]->currentAnimation, nullptr);
    // The givers by slot. These numbers decide whose levels a click offers: slot 2 holds the
    // alien, whose levels carry giver 8. The trader in slot 3 has no entry, as the array ends at
    // three.
    EXPECT_EQ(farm.giverIds, (std::array<std::int32_t, 3>{0, 1, 8}));
    // The alien in slot 2 has a shooting target while the trader in slot 3, standing in the same
    // scene, has none.
    EXPECT_EQ(farm.shootingTargets[2] != nullptr, true);
    EXPECT_EQ(farm.shootingTargets[3], nullptr);
    EXPECT_NE(dynamic_cast<grv::BriefMenu*>(farm.menu.get()), nullptr);
    destroyScene();

    // The cows stand at their tags, out of step with each other.
    auto& farm6 = loaded(SceneGameBrief::kPlayerFarmHub);
    // The time at which each cow's idle starts. Three equal models with equal start times would
    // move as one.
    const float advance[3] = {0.3f, 0.6f, 0.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("cow " + std::to_string(i));
        ruvo::MOModel* cow = farm6.propModels[i].get();
        ASSERT_NE(cow, nullptr);
        EXPECT_EQ(cow->currentAnimation->animationName, "idle");
        EXPECT_EQ(cow->looping, 1);
        // The time is a float reached by advancing the animation, so it is compared with a small
        // tolerance, unlike the transform below.
        EXPECT_NEAR(cow->time, advance[i], 1e-4);
        farm6.locationModel->getTag("tag_animal_" + std::to_string(i + 1))->getMatrix(at);
        EXPECT_TRUE(same(cow->transform, at));
    }
    EXPECT_NE(farm6.wharfModel, nullptr);
    EXPECT_NE(farm6.kiteModel, nullptr);
    EXPECT_NE(farm6.kiteTagModel, nullptr);
    for (ruvo::MOTag* hotspot : farm6.hotspotTags)
        EXPECT_NE(hotspot, nullptr);
    destroyScene();

    auto& photo = loaded(26);
    ASSERT_NE(photo.npcModels[0], nullptr);
    EXPECT_EQ(photo.npcModels[0]->currentAnimation->animationName, "idle");
    EXPECT_NE(photo.photoModel, nullptr);
    // In this scene the avatar sits in slot 0 but stands at tag_npc_2, so the match between slot
    // and tag number seen on the grand farm does not hold here.
    photo.locationModel->getTag("tag_npc_2")->getMatrix(at);
    EXPECT_TRUE(same(photo.npcModels[0]->transform, at));
}

TEST_F(SceneGameBriefTest, TheGrandFarmWritesItsThreeMarksInOrder) {
    // The capture has to exist before the load, since the marks are written while loading.
    testsupport::LogCapture capture;
    loaded(5);
    const std::string text = capture.text();
    // Each search starts where the one before it ended up, which is what checks the order. A mark
    // that is not found gives npos, and searching from npos finds nothing, so the later checks
    // fail as well.
    const auto at25 = text.find("25"), at40 = text.find("40", at25), at70 = text.find("70", at40);
    EXPECT_NE(at25, std::string::npos);
    EXPECT_NE(at40, std::string::npos);
    EXPECT_NE(at70, std::string::npos);
}

// Runs loadAvatarModel for each code with the three settings of its flags, and checks the first
// request it makes and what it leaves in the slot.
TEST_F(SceneGameBriefTest, TheAvatarFollowsItsCodeAndTheGrownUpFlag) {
    struct Case {
        std::int32_t code;
        bool grownUp;
        const char* child;   // childOnly
        const char* natural; // neither flag
        const char* adult;   // adultOnly
    };
    // Codes 0 to 2 are the male line and 3 to 5 the female one. childOnly gives the plain boy or
    // girl whatever the outfit, adultOnly gives the outfit even to a child, and without flags the
    // grown-up state decides. So {4, false} gives npc_girl, npc_girl and npc_female_hawaii. Codes
    // outside 0 to 5 load nothing.
    const Case cases[] = {
        {0, false, "npc_boy", "npc_boy", "npc_male"},
        {0, true, "npc_boy", "npc_male", "npc_male"},
        {1, true, "npc_boy", "npc_male_hawaii", "npc_male_hawaii"},
        {2, false, "npc_boy", "npc_boy", "npc_male_cowboy"},
        {3, true, "npc_girl", "npc_female", "npc_female"},
        {4, false, "npc_girl", "npc_girl", "npc_female_hawaii"},
        {5, true, "npc_girl", "npc_female_cowgirl", "npc_female_cowgirl"},
        {6, true, nullptr, nullptr, nullptr},
        {-1, false, nullptr, nullptr, nullptr},
    };
    std::vector<std::string> requests;
    content().setRequestWatch([&](const char* operation, const std::string& name) {
        requests.push_back(std::string(operation) + " " + name);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + (c.grownUp ? " grown" : " child"));
        profile().setAvatar(c.code);
        // Unlock flag 1 is the grown-up state that the call without flags goes by.
        profile().setUnlockFlag(1, c.grownUp);
        for (const auto& [childOnly, adultOnly, expected] :
             {std::tuple{true, false, c.child}, std::tuple{false, false, c.natural},
              std::tuple{false, true, c.adult}}) {
            requests.clear();
            // Any address that is not null will do as a marker. It is compared but not followed,
            // and shows that a code without a model leaves the slot as it was instead of clearing
            // it.
            ruvo::MOModel* slot = reinterpret_cast<ruvo::MOModel*>(&requests);
            ruvo::MOModel* const before = slot;
            grv::loadAvatarModel(slot, childOnly, adultOnly);
            if (!expected) {
                EXPECT_EQ(slot, before);
                EXPECT_TRUE(requests.empty());
                continue;
            }
            ASSERT_FALSE(requests.empty());
            // The model itself must be the first request. Later ones are not checked, so the
            // loading that follows it may change without breaking this test.
            EXPECT_EQ(requests.front(), std::string("LoadModel store/models/") + expected + ".mob");
            // Asking the content manager for the same name again gives the same pointer, so the
            // slot holds the shared model and not a copy of its own.
            EXPECT_EQ(slot, content().LoadModel(std::string("store/models/") + expected + ".mob"));
        }
    }
    // The watch writes to the local list by reference, so it is taken off before the loads below
    // and before the list goes out of scope.
    content().setRequestWatch({});
    // The hawaiian lady has no "tilt"; the other ladies do.
    profile().setAvatar(4);
    ruvo::MOModel* hawaii = nullptr;
    grv::loadAvatarModel(hawaii, false, true);
    ASSERT_NE(hawaii, nullptr);
    EXPECT_FALSE(hawaii->hasAnimation("tilt"));
    // Eleven animations against twelve for the lady below: the difference is the one "tilt".
    EXPECT_EQ(hawaii->getAnimationCount(), 11);
    profile().setAvatar(3);
    ruvo::MOModel* lady = nullptr;
    grv::loadAvatarModel(lady, false, true);
    ASSERT_NE(lady, nullptr);
    EXPECT_TRUE(lady->hasAnimation("tilt"));
    EXPECT_EQ(lady->getAnimationCount(), 12);
    // Loading attaches the animations but starts none. The caller has to choose one.
    EXPECT_EQ(lady->currentAnimation, nullptr);
}

TEST_F(SceneGameBriefTest, TheFarmArmsTheHelpNoticesNotYetShown) {
    // The order matters: the armed flags of each case are read by the same index as these names.
    static const char* const kNames[6] = {
        "help_notification_farm_main",          "help_notification_farm_achievements",
        "help_notification_farm_animals",       "help_notification_farm_collections",
        "help_notification_farm_customization", "help_notification_farm_shop"};
    struct Case {
        const char* what;
        bool hintsOff;
        std::vector<std::int32_t> shown;
        std::vector<bool> armed;
        bool pending;
    };
    // The numbers marked as shown do not follow the order of the names beyond the first. Marking
    // 35, 38 and 40 disarms entries 0, 3 and 5, and marking 36, 37 and 39 disarms 1, 2 and 4. The
    // main help is pending exactly when its own notice, entry 0, is armed.
    const Case cases[] = {
        {"hints on", false, {}, {true, true, true, true, true, true}, true},
        {"hints off", true, {}, {false, false, false, false, false, false}, false},
        {"partly done", false, {35, 38, 40}, {false, true, true, false, true, false}, false},
        {"main left", false, {36, 37, 39}, {true, false, false, true, false, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset comes before the marks of the case, so those of the previous case are gone.
        // All of it comes before the load, which arms the triggers.
        profile().resetGameProgress();
        profile().setHintsOff(c.hintsOff);
        for (std::int32_t index : c.shown)
            profile().markHelpShown(index);
        auto& scene = loaded(SceneGameBrief::kPlayerFarmHub);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(scene.findTrigger(kNames[i]) != nullptr, bool(c.armed[i])) << kNames[i];
        EXPECT_EQ(scene.mainHelpPending, c.pending);
        // The triggers are looked at where the case has armed them. The expected flags above
        // already make sure that a trigger is there when it should be.
        if (grv::Trigger* main = scene.findTrigger(kNames[0])) {
            EXPECT_EQ(main->eventType, grv::TRIGGER_EVENT_TIMER);
            EXPECT_EQ(main->op, grv::TRIGGER_OP_GREATER_EQUAL);
            // The main help waits on the timer event until at least 2000 of game time have passed,
            // so it may still fire on a late frame that skips the exact value.
            EXPECT_EQ(main->param, 2000);
        }
        if (grv::Trigger* animals = scene.findTrigger(kNames[2])) {
            EXPECT_EQ(animals->eventType, grv::TRIGGER_EVENT_STORY);
            EXPECT_EQ(animals->op, grv::TRIGGER_OP_EQUAL);
            // Story event 3 is what a click on the farm's gate fires, with the value 0 compared
            // below.
            EXPECT_EQ(animals->param, 3);
            EXPECT_EQ(animals->value.getInt(), 0);
        }
        destroyScene();
    }
    profile().setHintsOff(false);
    // Only the farm hub has them.
    profile().resetGameProgress();
    auto& cutscene = loaded(23);
    // The scene is itself the container of its triggers, so its size is their number. It must be 0
    // here although hints are on and no help has been shown.
    EXPECT_EQ(cutscene.size(), 0u);
    EXPECT_FALSE(cutscene.mainHelpPending);
}

TEST_F(SceneGameBriefTest, TheMainHelpShowsTwoSecondsAfterTheFarmOpens) {
    profile().resetGameProgress();
    profile().setHintsOff(false);
    auto& scene = loaded(SceneGameBrief::kPlayerFarmHub);
    auto* menu = dynamic_cast<grv::AchievementsMenu*>(scene.menu.get());
    ASSERT_NE(menu, nullptr);
    // The test moves the game clock and fires the timer event by hand. No frame runs, so the time
    // passed since the load is exactly what is added here.
    ruvo::TimerChannel& gameTime = ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME];
    // One short of the limit: at 1999 the condition "at least 2000" fails, and adding 1 below
    // meets it exactly.
    gameTime.time += 1999;
    scene.fire(grv::TRIGGER_EVENT_TIMER, 0, ruvo::Variable(std::int32_t(0)));
    EXPECT_TRUE(scene.mainHelpPending);
    EXPECT_FALSE(scene.helpDialogOpen);
    EXPECT_FALSE(profile().isHelpNotificationDone(35));
    gameTime.time += 1;
    scene.fire(grv::TRIGGER_EVENT_TIMER, 0, ruvo::Variable(std::int32_t(0)));
    EXPECT_FALSE(scene.mainHelpPending);
    EXPECT_TRUE(scene.helpDialogOpen);
    EXPECT_TRUE(menu->helpOpen);
    EXPECT_TRUE(profile().isHelpNotificationDone(35));

    // A building's story event shows its own help once; another parameter does nothing.
    scene.helpDialogOpen = false;
    // The buildings use the parameters 1 to 5, so 6 matches no trigger.
    scene.fire(grv::TRIGGER_EVENT_STORY, 6, ruvo::Variable(std::int32_t(0)));
    EXPECT_FALSE(scene.helpDialogOpen);
    scene.fire(grv::TRIGGER_EVENT_STORY, 3, ruvo::Variable(std::int32_t(0)));
    EXPECT_TRUE(scene.helpDialogOpen);
    EXPECT_TRUE(profile().isHelpNotificationDone(39));
    // Notice 38 belongs to another building and must stay unmarked; one event may use up just its
    // own help.
    EXPECT_FALSE(profile().isHelpNotificationDone(38));
}

TEST_F(SceneGameBriefTest, TheHubsOpenAtFullZoomIn) {
    auto& scene = loaded(SceneGameBrief::kTownHub);
    // At ratio 1 the camera stands at the near position, as checked below. The far position and
    // target belong to the other end of the zoom.
    EXPECT_EQ(scene.zoomRatio, 1.0f);
    EXPECT_EQ(text(scene.nearPosition), text(ruvo::Vector3f{-7.645f, -1276.997f, 1276.155f}));
    EXPECT_EQ(text(scene.farTarget), text(ruvo::Vector3f{51.618f, 520.044f, 83.554f}));
    ASSERT_NE(scene.camera, nullptr);
    EXPECT_EQ(text(scene.camera->getPosition()), text(scene.nearPosition));
    EXPECT_EQ(scene.camera->getFov(), 45.0f);
}

// The same fixture in a 1024 by 768 window, for camera positions that depend on the window's
// shape.
class SceneGameBriefAt1024 : public SceneGameBriefTest {
public:
    // gtest constructs the fixture before it calls SetUp or the test body, so the size is in place
    // before a scene is loaded.
    SceneGameBriefAt1024() {
        width = 1024;
        height = 768;
    }
};

TEST_F(SceneGameBriefTest, ThePlayersFarmCameraAtOtherWindowSizes) {
    auto& scene = loaded(SceneGameBrief::kPlayerFarmHub);
    // These are the values at the fixture's default size. The test at 1024 by 768 expects the same
    // numbers with only y changed, so the two sets must be edited together.
    EXPECT_EQ(text(scene.nearPosition), text(ruvo::Vector3f{250.56f, -1027.122f, 1443.032f}));
    EXPECT_EQ(text(scene.nearTarget), text(ruvo::Vector3f{235.079f, 95.18f, 214.626f}));
    EXPECT_EQ(text(scene.farPosition), text(ruvo::Vector3f{286.741f, -1656.607f, 390.612f}));
    EXPECT_EQ(text(scene.farTarget), text(ruvo::Vector3f{260.443f, 380.548f, -7.904f}));
    EXPECT_EQ(scene.zoomRatio, 1.0f);
}

TEST_F(SceneGameBriefAt1024, ThePlayersFarmCameraStandsFartherBack) {
    auto& scene = loaded(SceneGameBrief::kPlayerFarmHub);
    // Against the default size, each position moves 200 down in y and each target 200 up, while x
    // and z stay. The near position goes from -1027.122 to -1227.122 and the near target from
    // 95.18 to 295.18.
    EXPECT_EQ(text(scene.nearPosition), text(ruvo::Vector3f{250.56f, -1227.122f, 1443.032f}));
    EXPECT_EQ(text(scene.nearTarget), text(ruvo::Vector3f{235.079f, 295.18f, 214.626f}));
    EXPECT_EQ(text(scene.farPosition), text(ruvo::Vector3f{286.741f, -1856.607f, 390.612f}));
    EXPECT_EQ(text(scene.farTarget), text(ruvo::Vector3f{260.443f, 580.548f, -7.904f}));
    EXPECT_EQ(scene.zoomRatio, 1.0f);
    ASSERT_NE(scene.camera, nullptr);
    EXPECT_EQ(text(scene.camera->getPosition()), text(scene.nearPosition));
}

TEST_F(SceneGameBriefTest, TheRootEmitterFollowsTheTreeSwitch) {
    struct Case {
        std::int32_t id;
        bool on;
        const char* effect; // null: no emitter
    };
    const Case cases[] = {
        {4, true, "snow"},        {14, true, "magic_light"}, {5, true, "magic_light"},
        {6, true, "magic_light"}, {4, false, nullptr},       {7, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.id) + (c.on ? " on" : " off"));
        // The feature table is filled before the load, because the load reads the switch. A row
        // with "-" for SCENE_BRIEF_TREE turns the tree off.
        ruvo::FeatureTable::getInstance().loadFromText(
            c.on ? "" : "Feature type,metha\nSCENE_BRIEF_TREE,-\n");
        auto& scene = loaded(c.id);
        const auto found = scene.emitters.find("root");
        if (!c.effect) {
            EXPECT_EQ(found, scene.emitters.end());
            // Switching the tree off takes the "root" tag out of the location model as well, not
            // just the emitter that would sit on it.
            EXPECT_EQ(scene.locationModel->getTag("root"), nullptr);
        } else {
            ASSERT_NE(found, scene.emitters.end());
            EXPECT_EQ(found->second->effectName, c.effect);
            EXPECT_EQ(found->second->enabled, 1);
            EXPECT_NE(scene.locationModel->getTag("root"), nullptr);
        }
        destroyScene();
    }
}

TEST_F(SceneGameBriefTest, TheMusicAndTheFountainPlayLooped) {
    struct Case {
        std::int32_t id;
        const char* music;
        bool fountain;
    };
    // Scene 27 has its own tune but the town's fountain, while 30 has the town's music without the
    // fountain. The two are therefore chosen apart from each other.
    const Case cases[] = {
        {4, "store/music/music_town.ogg", true},
        {27, "store/sounds/ogg_grv_irishdance.ogg", true},
        {30, "store/music/music_town.ogg", false},
        {5, "store/music/music_gramps.ogg", false},
        {6, "store/music/music_home.ogg", false},
        {7, "store/music/music_village.ogg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.id));
        // Drops the lines of the previous scene, including its tear-down, so a loop started there
        // cannot satisfy the checks for this one.
        sound().take();
        loaded(c.id);
        const std::vector<std::string> lines = sound().take();
        const auto has = [&](const std::string& line) {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        // All locations play their music at the same volume, 0.6, so the number stands here and
        // not in the table.
        EXPECT_TRUE(has(std::string("volume ") + c.music + " 0.6"));
        EXPECT_TRUE(has(std::string("loop ") + c.music));
        EXPECT_EQ(has("loop store/sounds/sfx_fountain.wav"), c.fountain);
        destroyScene();
    }
}

TEST_F(SceneGameBriefTest, EveryLocationLoadsFromTheSampleStoreWithNothingMissing) {
    profile().setAvatar(4);
    const std::pair<std::int32_t, std::int32_t> cases[] = {{4, 36}, {5, 90},  {6, 50},
                                                           {7, 66}, {26, 50}, {27, 90}};
    for (const auto& [id, lid] : cases) {
        SCOPED_TRACE("scene " + std::to_string(id));
        latestLid(lid);
        // A new capture for each location, made before its load, so a complaint is counted against
        // the scene that caused it. On a failure the whole log is printed with it.
        testsupport::LogCapture capture;
        auto& scene = loaded(id);
        for (const char* complaint : {"SceneGameBrief::", "ContentManager::", "MOModel::",
                                      "SoundBank::", "Can't", "Wrong joints"})
            EXPECT_EQ(capture.count(complaint), 0) << complaint << "\n" << capture.text();
        EXPECT_NE(scene.locationModel, nullptr);
        EXPECT_NE(scene.skyTexture, nullptr);
        EXPECT_NE(scene.grassModel, nullptr);
        EXPECT_NE(scene.carModel, nullptr);
        // The bank has the same 31 sounds in each of the locations tested. Adding or removing one
        // means changing this number.
        EXPECT_EQ(scene.sounds.sounds.size(), 28u + 3u);
        EXPECT_FALSE(scene.envTreeTags.empty());
        EXPECT_FALSE(scene.planetTreeTags.empty());
        EXPECT_NE(scene.envTrees[0], nullptr);
        destroyScene();
    }
}

// A location model in the scope of the test, under the key the scene's load finds it by.
void plantLocation(const char* key, ruvo::MOModel* model) {
    // The key ends in a dot with no extension, while the warnings name the full .mob file.
    // Planting must come before the load, and the content manager must accept the object, or the
    // scene would load the real location.
    ASSERT_TRUE(content().setObject(key, ruvo::CONTENT_MODEL, model));
}

TEST_F(SceneGameBriefTest, AnEmptyLocationModelLoadsWithItsWarnings) {
    plantLocation("store/models/qs_player_farm.", new ruvo::MOModel());
    testsupport::LogCapture capture;
    auto& scene = loaded(SceneGameBrief::kPlayerFarmHub);
    // A planted model without content is turned down: the scene goes on with a null location model
    // and one warning, instead of keeping the empty one.
    EXPECT_EQ(scene.locationModel, nullptr);
    EXPECT_EQ(scene.carModel, nullptr);
    EXPECT_EQ(scene.emitters.count("root"), 0u);
    EXPECT_EQ(capture.count("no model 'store/models/qs_player_farm.mob'"), 1);
    // Each missing tag once, though the cows ask three times.
    EXPECT_EQ(capture.count("no tag 'tag_animal_1'"), 1);
    EXPECT_EQ(capture.count("no tag 'tag_farm_barn'"), 1);
    // The cows are loaded from their own models, so they exist even though there is no tag to
    // place them by.
    for (const auto& cow : {0, 1, 2})
        EXPECT_NE(scene.propModels[std::size_t(cow)], nullptr);
    // Reaching 90 shows that the load ran through to its last step and did not stop at the missing
    // model.
    EXPECT_EQ(frontEnd.progress.back(), 90);
    // Frames are run as well, because update and drawing must also cope with a null location
    // model.
    frames(3);
}

TEST_F(SceneGameBriefTest, ALocationWithoutTagsLoadsWithItsWarnings) {
    // A model with meshes and no tag at all stands in for the village.
    plantLocation("store/models/qs_village.", content().CreateModel("store/models/shovel.mob"));
    // At lid 66 both the confectioner and the elder stand in the village, so the tags of both are
    // asked for and warned about.
    latestLid(66);
    testsupport::LogCapture capture;
    auto& scene = loaded(SceneGameBrief::kVillageHub);
    ASSERT_NE(scene.locationModel, nullptr);
    EXPECT_EQ(capture.count("no tag 'tag_npc_1'"), 1);
    EXPECT_EQ(capture.count("no tag 'tag_npc_2'"), 1);
    // The characters are there, standing where their models put them.
    EXPECT_NE(scene.npcModels[0], nullptr);
    // Without a tag the transform stays equal to a default-constructed matrix.
    EXPECT_TRUE(same(scene.npcModels[0]->transform, ruvo::Matrix4f()));
    EXPECT_EQ(scene.carModel, nullptr);
    EXPECT_TRUE(scene.envTreeTags.empty());
    // The emitter is created even though this model has no "root" tag to hang it on, in contrast
    // to the null location model, which gets none.
    EXPECT_NE(scene.emitters.count("root"), 0u);
    frames(3);
}

TEST_F(SceneGameBriefTest, TearDownWhileTheMusicPlaysStopsItFirst) {
    auto& scene = loaded(SceneGameBrief::kTownHub);
    ruvo::Sound* music = scene.sounds.getSound("theme1");
    ASSERT_NE(music, nullptr);
    frames(2);
    EXPECT_TRUE(music->isPlaying());
    // Emptied just before the tear-down, so the first line read afterwards is the first thing the
    // tear-down did.
    sound().take();
    destroyScene();
    const std::vector<std::string> lines = sound().take();
    ASSERT_FALSE(lines.empty());
    // Stopping must come first: sounds freed before it would still be in use by the playing music.
    EXPECT_EQ(lines.front(), "stopAll");
    // The tear-down must also leave the scene's content scope, or later loads would be filed under
    // a scene that is gone.
    EXPECT_EQ(content().getCurrentScope() == "SceneGameBrief", false);
}

// The first call sets the volume and plays. The second finds the sound still playing and is
// dropped whole, so not even its volume of 0.7 is applied. The unknown name leaves no line in the
// log.
TEST_F(SceneGameBriefTest, PlaySoundTakesOnlyTheBanksSoundsAndDoesNotRestartThem) {
    auto& scene = loaded(SceneGameBrief::kGrandFarmHub);
    sound().take();
    scene.playSound("sfx_car_door", 0.5f);
    scene.playSound("sfx_car_door", 0.7f);
    scene.playSound("no_such_sound", 1.0f);
    EXPECT_EQ(sound().take(), (std::vector<std::string>{"volume store/sounds/sfx_car_door.wav 0.5",
                                                        "play store/sounds/sfx_car_door.wav"}));
}

} // namespace
