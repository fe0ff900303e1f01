// Loading the farm level on the scene harness over the sample store: the progress it reports,
// every location loading without a missing resource, the music drawn, the figures by level, the
// camera by window size and from the profile's memory, the car and the plane with their engine
// sounds and the upgrade effect, the firework sounds, missing or empty models, the per-level
// state and the level-start event.
#include "game/support/level_list.h"
#include "game/support/scene_harness.h"

#include "core/random.h"
#include "gameplay/scene_game_play.h"
#include "graphics/camera.h"
#include "profile/profile_manager.h"
#include "resource/mo_emitter.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "system/system.h"
#include "ui/game_menu.h"
#include "world/building.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using grv::SceneGamePlay;

ruvo::ContentManager& content() {
    return ruvo::ContentManager::getInstance();
}

// The name of the resource a recorded sound was made from.
std::string soundName(const ruvo::Sound* sound) {
    return sound ? static_cast<const scenetest::RecordingSound*>(sound)->soundName() : "none";
}

// The shared model the content manager keeps under the file name of path.
const ruvo::MOModel* prototypeOf(const ruvo::MOModel* instance) {
    return instance ? instance->prototype : nullptr;
}

bool near(const ruvo::Vector3f& a, const ruvo::Vector3f& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f &&
           std::fabs(a.z - b.z) < 1e-3f;
}

class LevelLoadTest : public scenetest::SceneHarness {
protected:
    // A level of the sample list made at location and loaded.
    SceneGamePlay& loadedLevel(std::int32_t location, const std::string& name = "1_warm_welcome") {
        EXPECT_GE(profile().setCurrentLevelByName(name), 0) << name;
        SceneGamePlay& level = makeScene<SceneGamePlay>(location);
        events.watch(level);
        events.take();
        loadLog = std::make_unique<testsupport::LogCapture>();
        level.load();
        return level;
    }
    // What the last loadedLevel's load logged (the level's construction not included).
    std::string loadLogText() const { return loadLog ? loadLog->text() : std::string(); }

    std::unique_ptr<testsupport::LogCapture> loadLog;

    // The log lines of a load that tell of content it could not find or use.
    static std::vector<std::string> complaints(const std::string& log) {
        static const char* const kComplaints[] = {
            "Can't locate resource",
            "does not exist",
            "failed",
            "already exist",
            "Can't load",
            "not exist",
            "Wrong joints",
            "Can not",
            "not a cube map",
            "Unknown",
            "error",
            "empty",
        };
        std::vector<std::string> found;
        std::size_t start = 0;
        while (start < log.size()) {
            std::size_t end = log.find('\n', start);
            if (end == std::string::npos)
                end = log.size();
            const std::string line = log.substr(start, end - start);
            for (const char* complaint : kComplaints)
                if (line.find(complaint) != std::string::npos) {
                    found.push_back(line);
                    break;
                }
            start = end + 1;
        }
        return found;
    }

    // The seed whose first randomInt(0, 99) is value.
    static unsigned seedDrawing(std::int32_t value) {
        for (unsigned seed = 1; seed < 100000; ++seed) {
            win::srand(seed);
            if (randomInt(0, 99) == value)
                return seed;
        }
        ADD_FAILURE() << "no seed draws " << value;
        return 1;
    }

    // Adds levels to the profile's list until the last has index last, so any level index
    // can be made current ("index_N" has index N).
    void extendLevelList(std::int32_t last) {
        std::string xml = "<levels>";
        for (std::int32_t i = std::int32_t(profile().getLevels().size()); i <= last; ++i)
            xml += "<level lid=\"" + std::to_string(100 + i) + "\" name=\"index_" +
                   std::to_string(i) + "\" script=\"none\" scene=\"scene_town\" time=\"5.00\"/>";
        xml += "</levels>";
        scenetest::addLevels(profile(), xml);
    }
};

TEST_F(LevelLoadTest, ReportsItsProgressInOrder) {
    loadedLevel(1);
    EXPECT_EQ(frontEnd.progress,
              (std::vector<int>{0, 5, 8, 10, 40, 60, 70, 82, 85, 90, 96, 98, 100}));
}

// What every location loads, each name found in the sample store.
TEST_F(LevelLoadTest, TheFirstLevelLoadsAtEachLocationWithoutAComplaint) {
    struct Case {
        std::int32_t location;
        const char* effect;
        std::int32_t icons;
    };
    const Case cases[] = {
        {0, "snow", 0}, {1, "magic_light", 3}, {2, "magic_light", 1}, {3, "magic_light", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        SceneGamePlay& level = loadedLevel(c.location);
        // The car and the plane of every level, as a script or an upgrade asks for them.
        for (std::int32_t transportLevel = 1; transportLevel <= 4; ++transportLevel) {
            profile().setTransportLevel(grv::ProfileManager::kCar, transportLevel);
            profile().setTransportLevel(grv::ProfileManager::kPlane, transportLevel);
            level.loadTransportModels();
            ASSERT_NE(level.carModel, nullptr);
            ASSERT_NE(level.planeModel, nullptr);
            EXPECT_TRUE(level.carModel->playing);
            EXPECT_EQ(level.carModel->looping, 1);
        }
        EXPECT_EQ(complaints(loadLogText()), std::vector<std::string>{});

        EXPECT_NE(level.skyTexture, nullptr);
        ASSERT_NE(level.locationModel, nullptr);
        EXPECT_TRUE(level.locationModel->isInstance());
        ASSERT_EQ(level.emitters.count("root"), 1u);
        EXPECT_EQ(level.emitters["root"]->effectName, c.effect);
        EXPECT_TRUE(level.emitters["root"]->isRunning());
        EXPECT_EQ(level.gameMenu->countCalls("setTransportIcons"), 1);
        EXPECT_NE(std::find(level.gameMenu->getCalls().begin(), level.gameMenu->getCalls().end(),
                            "setTransportIcons(" + std::to_string(c.icons) + ")"),
                  level.gameMenu->getCalls().end());

        ASSERT_NE(level.vaneTag, nullptr);
        ASSERT_NE(level.standTags[0], nullptr);
        ASSERT_NE(level.standTags[1], nullptr);
        EXPECT_TRUE(near(level.standPositions[0], level.standTags[0]->position));
        EXPECT_GE(level.envTreeTags.size(), 4u);
        EXPECT_GE(level.planetTreeTags.size(), 1u);
        for (const ruvo::MOTag* tag : level.envTreeTags)
            EXPECT_EQ(tag->name.rfind("tag_env_tree", 0), 0u);

        for (const auto& extras : level.animNpcModels) {
            ASSERT_NE(extras, nullptr);
            EXPECT_FALSE(extras->isInstance()) << "an own copy";
            EXPECT_TRUE(extras->playing);
            EXPECT_EQ(extras->looping, 0);
            ASSERT_NE(extras->currentAnimation, nullptr);
            EXPECT_GT(extras->currentAnimation->totalTime, 13.0f);
            EXPECT_NE(extras->getTag("tag_npc_1"), nullptr);
            EXPECT_NE(extras->getTag("tag_npc_2"), nullptr);
        }
        EXPECT_NE(level.animNpcModels[0].get(), level.animNpcModels[1].get());
        for (const auto& effect : level.npcClickEffects) {
            ASSERT_NE(effect, nullptr);
            EXPECT_EQ(effect->getAnimationCount(), 1);
            EXPECT_FALSE(effect->playing);
        }
        ASSERT_NE(level.npcModels[0], nullptr);
        EXPECT_EQ(level.npcActions[0], (std::vector<std::string>{"idle", "happy"}));
        EXPECT_EQ(level.npcModels[1], nullptr);

        for (const auto& trees : {&level.envTrees, &level.planetTrees})
            for (const auto& tree : *trees) {
                ASSERT_NE(tree, nullptr);
                EXPECT_TRUE(tree->playing);
                EXPECT_EQ(tree->looping, 1);
            }
        for (const ruvo::MOMaterial* material : level.treeMaterials)
            EXPECT_NE(material, nullptr);
        ASSERT_NE(level.vane, nullptr);
        EXPECT_EQ(level.vane->looping, 1);
        ASSERT_NE(level.bird, nullptr);
        EXPECT_EQ(level.bird->currentAnimation->animationName, "fly");
        for (const auto& effect : level.upgradeEffects) {
            ASSERT_NE(effect, nullptr);
            EXPECT_FALSE(effect->playing);
        }
        for (const auto* strip : {level.transportCar.get(), level.transportPlane.get()}) {
            ASSERT_NE(strip, nullptr);
            EXPECT_EQ(strip->getAnimationCount(), 2);
            EXPECT_EQ(strip->currentAnimation->animationName, "transport");
            EXPECT_EQ(strip->looping, 1);
            EXPECT_NE(strip->getTag("tag_icon_money"), nullptr);
            EXPECT_NE(strip->getTag("tag_effect_35"), nullptr);
        }
        EXPECT_NE(level.transportCar->getTag("tag_car"), nullptr);
        EXPECT_NE(level.transportPlane->getTag("tag_plane"), nullptr);
        for (std::size_t t = 0; t < 2; ++t)
            for (const auto* path :
                 {level.transportStart[t].get(), level.transportFinish[t].get()}) {
                ASSERT_NE(path, nullptr);
                ASSERT_NE(path->currentAnimation, nullptr) << "process selected";
                EXPECT_FALSE(path->playing) << "the trips start them";
                EXPECT_NE(path->getTag(t == 0 ? "tag_car" : "tag_plane"), nullptr);
            }
        EXPECT_NE(level.trailTexture, nullptr);
        EXPECT_NE(level.columnTexture, nullptr);
        EXPECT_NE(level.cloudTextures[0], nullptr);
        EXPECT_NE(level.cloudTextures[1], nullptr);
        EXPECT_NE(level.selectionTexture, nullptr);
        for (const char* name :
             {"click", "menu_click", "sfx_building_ok", "sfx_building", "sfx_nothing",
              "sfx_combometer_up", "theme1", "birds1", "birds2", "birds3", "buzz", "frogs", "trees",
              "water", "vane", "truck", "plane"})
            EXPECT_NE(level.sounds.getSound(name), nullptr) << name;
        EXPECT_FLOAT_EQ(level.sounds.getSound("sfx_nothing")->getVolume(), 0.5f);
        for (const ruvo::MOModel* cloud : level.clouds)
            ASSERT_NE(cloud, nullptr);
        ASSERT_NE(level.godRays, nullptr);
        ASSERT_NE(level.animGrass, nullptr);
        EXPECT_EQ(level.animGrass->looping, 1);
        EXPECT_EQ(level.fireworkSounds.size(), 24u);
        EXPECT_NE(level.hammerCursor1, nullptr);
        EXPECT_NE(level.hammerCursor2, nullptr);
        EXPECT_EQ(level.defaultCursor, owner().getGameCursor());
        EXPECT_NE(level.camera, nullptr);
        EXPECT_NE(level.lights, nullptr);

        // The weather of the place, and nothing of the others'.
        const bool town = c.location == 0, grand = c.location == 1, farm = c.location == 2,
                   village = c.location == 3;
        EXPECT_EQ(level.blizzard != nullptr, town);
        EXPECT_EQ(level.lampGlow != nullptr, town);
        EXPECT_EQ(level.leafFall != nullptr, grand || farm);
        EXPECT_EQ(level.leafFallBack != nullptr, grand);
        EXPECT_EQ(level.rainbow != nullptr, farm);
        EXPECT_EQ(level.tornado != nullptr, village);
        EXPECT_EQ(level.tornadoPath != nullptr, village);
        for (const ruvo::MOModel* extra : {level.eagle, level.eaglePath, level.vulture,
                                           level.vulturePath, level.sand, level.bugsPath})
            EXPECT_EQ(extra != nullptr, village);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(level.bugs[i] != nullptr, village);
            EXPECT_EQ(level.bugTags[i] != nullptr, village);
        }
        if (farm) {
            EXPECT_TRUE(level.rainbow->playing);
            EXPECT_EQ(level.rainbow->looping, 1);
        }
        if (village) {
            EXPECT_NE(level.eaglePath->getTag("tag_eagle"), nullptr);
            EXPECT_NE(level.vulturePath->getTag("tag_vulture_bird_2"), nullptr);
            EXPECT_NE(level.tornadoPath->getTag("tag_tornado"), nullptr);
        }
        if (grand) {
            EXPECT_EQ(level.leafFall->looping, 0);
        }

        EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TO_OPEN);
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_LEVEL), (std::vector<std::string>{"11 0 i:1"}));

        // The world pass finds what it draws: the figures' walks and actions, the paths' tags.
        testsupport::LogCapture drawing;
        level.setStatus(grv::GAME_STATUS_PLAY);
        frames(20);
        EXPECT_EQ(complaints(drawing.text()), std::vector<std::string>{});
        destroyScene();
    }
}

// Every level of the sample list at the place its scene names (the list numbers the places
// 0 town, 1 player's farm, 2 village, 3 grand farm).
TEST_F(LevelLoadTest, EveryLevelOfTheSampleListLoadsAtItsPlace) {
    const std::int32_t placeOfScene[] = {0, 2, 3, 1};
    const std::int32_t count = std::int32_t(profile().getLevels().size());
    ASSERT_GE(count, 8);
    for (std::int32_t index = 0; index < count; ++index) {
        const std::string name = profile().getLevelName(index);
        SCOPED_TRACE(name);
        const std::int32_t scene = profile().getSceneKind(index);
        ASSERT_GE(scene, 0);
        ASSERT_LE(scene, 3);
        SceneGamePlay& level = loadedLevel(placeOfScene[scene], name);
        EXPECT_EQ(level.levelIndex, index);
        EXPECT_EQ(complaints(loadLogText()), std::vector<std::string>{});
        EXPECT_NE(level.locationModel, nullptr);
        EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TO_OPEN);
        destroyScene();
    }
}

// The level script puts the level's buildings at their slots' tags, and the buildings dressed
// afterwards only to fill the caches leave the well's water as the well of the level set it.
TEST_F(LevelLoadTest, TheScriptsBuildingsStandAtTheirTagsAndTheWellKeepsItsWater) {
    struct Case {
        const char* level;
        std::int32_t location;
        std::int32_t water; // the capacity of the script's well
    };
    const Case cases[] = {{"1_warm_welcome", 1, 5}, {"7_chefs_special", 3, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        SceneGamePlay& level = loadedLevel(c.location, c.level);
        ASSERT_FALSE(level.buildings.empty());
        for (const auto& building : level.buildings) {
            const std::string tag = building->slot == 10 ? "tag_storage"
                                    : building->slot == 11
                                        ? "tag_well"
                                        : "tag_buildings_" + std::to_string(building->slot);
            const ruvo::MOTag* place = level.locationModel->getTag(tag);
            ASSERT_NE(place, nullptr) << tag;
            EXPECT_TRUE(near(building->getPosition(), place->position))
                << tag << " " << building->uid;
        }
        EXPECT_EQ(profile().getItemCount(grv::ProfileManager::kWaterUid), c.water);
        EXPECT_EQ(complaints(loadLogText()), std::vector<std::string>{});
        destroyScene();
    }
}

// Each tree's crown takes the location's season.
TEST_F(LevelLoadTest, TheTreesWearTheLocationsMaterials) {
    const char* const planet[] = {"planet_tree_winter.mom", "planet_tree_autumn.mom",
                                  "planet_tree.mom", "planet_tree_autumn.mom"};
    const char* const environment[] = {"env_tree_winter.mom", "env_tree_autumn.mom", "env_tree.mom",
                                       "env_tree_autumn.mom"};
    for (std::int32_t location = 0; location < 4; ++location) {
        SCOPED_TRACE(location);
        SceneGamePlay& level = loadedLevel(location);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(level.envTrees[i]->getWrappedMeshByIndex(0)->materialName,
                      environment[location]);
            EXPECT_EQ(level.planetTrees[i]->getWrappedMeshByIndex(0)->materialName,
                      planet[location]);
        }
        // The fruit spawner matches a tag's season against the crowns' mesh names.
        for (const char* season : {"summer", "autumn", "winter"}) {
            bool found = false;
            for (const auto& tree : level.envTrees)
                found = found || tree->getWrappedMeshByIndex(0)->mesh->getName().find(season) !=
                                     std::string::npos;
            EXPECT_TRUE(found) << season;
        }
        destroyScene();
    }
}

// r below 26 plays the first alternative, 26 to 50 the second, above 50 the place's track.
TEST_F(LevelLoadTest, TheMusicIsDrawnOnEveryLoad) {
    struct Case {
        std::int32_t draw;
        std::int32_t location;
        const char* music;
    };
    const Case cases[] = {
        {25, 1, "store/music/music_scene_alt1.ogg"}, {26, 1, "store/music/music_scene_alt2.ogg"},
        {50, 1, "store/music/music_scene_alt2.ogg"}, {51, 1, "store/music/music_home2.ogg"},
        {0, 0, "store/music/music_scene_alt1.ogg"},  {99, 0, "store/music/music_town_quest.ogg"},
        {51, 2, "store/music/music_scene.ogg"},      {99, 3, "store/music/music_village_quest.ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        profile().setCurrentLevelByName("1_warm_welcome");
        SceneGamePlay& level = makeScene<SceneGamePlay>(c.location);
        reseed(seedDrawing(c.draw));
        level.load();
        EXPECT_EQ(soundName(level.sounds.getSound("theme1")), c.music);
        destroyScene();
    }
}

TEST_F(LevelLoadTest, TheFiguresFollowTheLevel) {
    extendLevelList(95);
    struct Case {
        std::int32_t index;
        const char* first;
        std::vector<std::string> firstActions;
        const char* second;
        std::vector<std::string> secondActions;
    };
    const Case cases[] = {
        {0, "npc_helper_2", {"idle", "happy"}, nullptr, {}},
        {6, "npc_helper_2", {"idle", "happy"}, nullptr, {}},
        {7,
         "npc_grandma",
         {"idle", "glasses", "talk_1"},
         "npc_grandpa",
         {"idle", "scratch", "talk_2"}},
        {18,
         "npc_grandma",
         {"idle", "glasses", "talk_1"},
         "npc_grandpa",
         {"idle", "scratch", "talk_2"}},
        {19, "npc_trader", {"idle", "pocket", "gape"}, nullptr, {}},
        {20, "npc_cook", {"idle", "scarf", "stomp"}, nullptr, {}},
        {34, "npc_cook", {"idle", "scarf", "stomp"}, nullptr, {}},
        {35, "npc_mayor", {"idle", "look"}, nullptr, {}},
        {50, "npc_confect", {"idle", "stomp", "talk_1"}, nullptr, {}},
        {65, "npc_elder", {"idle", "smoke"}, nullptr, {}},
        {80, "npc_alien", {"idle", "fly", "tilt"}, nullptr, {}},
        {90, "npc_alien", {"idle", "fly", "tilt"}, nullptr, {}},
        {91, nullptr, {}, nullptr, {}},
    };
    auto nameOf = [](const ruvo::MOModel* model) {
        return std::string(model && model->getName() ? model->getName() : "none");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const std::string name =
            c.index < 8 ? profile().getLevelName(c.index) : "index_" + std::to_string(c.index);
        testsupport::LogCapture log;
        SceneGamePlay& level = loadedLevel(1, name);
        ASSERT_EQ(level.levelIndex, c.index);
        EXPECT_EQ(nameOf(level.npcModels[0]),
                  c.first ? "store/models/" + std::string(c.first) + "." : "none");
        EXPECT_EQ(nameOf(level.npcModels[1]),
                  c.second ? "store/models/" + std::string(c.second) + "." : "none");
        EXPECT_EQ(level.npcActions[0], c.firstActions);
        EXPECT_EQ(level.npcActions[1], c.secondActions);
        // Every action and the walk are there to be played; the models are the shared ones.
        for (std::size_t i = 0; i < 2; ++i) {
            if (!level.npcModels[i])
                continue;
            EXPECT_FALSE(level.npcModels[i]->isInstance());
            EXPECT_TRUE(level.npcModels[i]->hasAnimation("walk"));
            for (const std::string& action : level.npcActions[i])
                EXPECT_TRUE(level.npcModels[i]->hasAnimation(action)) << action;
        }
        EXPECT_EQ(log.count("Wrong joints count"), 0);
        EXPECT_EQ(log.count(".mobsa"), 0) << "every animation file is there";
        destroyScene();
    }
}

class LevelLoadLargeWindowTest : public LevelLoadTest {
protected:
    LevelLoadLargeWindowTest() {
        width = 1280;
        height = 1024;
    }
};

TEST_F(LevelLoadTest, TheCameraStandsAtItsDefaultPlaceAndPresets) {
    SceneGamePlay& level = loadedLevel(2);
    EXPECT_TRUE(near(level.camera->getPosition(), {0.0f, -1352.71f, 732.993f}));
    EXPECT_TRUE(near(level.camera->getTarget(), {25.0f, 15.0f, -103.0f}));
    EXPECT_FLOAT_EQ(level.camera->getFov(), 45.0f);
    EXPECT_TRUE(near(level.nearPosition, {0.0f, -1232.562f, 1312.735f}));
    EXPECT_TRUE(near(level.nearTarget, {0.0f, -164.366f, -79.662f}));
    EXPECT_TRUE(near(level.farPosition, {0.0f, -1392.76f, 539.746f}));
    EXPECT_TRUE(near(level.farTarget, {0.0f, 108.404f, -111.495f}));
    EXPECT_FLOAT_EQ(level.zoomBlend, 0.25f);
    EXPECT_EQ(level.zoomLevel, 2);
    EXPECT_TRUE(near(level.homeTarget, {25.0f, 15.0f, -103.0f}));
}

TEST_F(LevelLoadLargeWindowTest, ALargerWindowGetsTheFartherCamera) {
    SceneGamePlay& level = loadedLevel(2);
    EXPECT_TRUE(near(level.camera->getPosition(), {0.0f, -1500.71f, 882.993f}));
    EXPECT_TRUE(near(level.camera->getTarget(), {25.0f, 15.0f, -253.0f}));
    EXPECT_TRUE(near(level.nearPosition, {0.0f, -1332.562f, 1712.735f}));
    EXPECT_TRUE(near(level.farPosition, {0.0f, -1592.76f, 1039.746f}));
    EXPECT_TRUE(near(level.nearTarget, {0.0f, -164.366f, -79.662f}));
    EXPECT_TRUE(near(level.farTarget, {0.0f, 108.404f, -111.495f}));
}

// The farm locations take the camera the profile remembers, zoom and all; other places not.
TEST_F(LevelLoadTest, ARememberedCameraRestoresTheViewAndTheZoom) {
    const ruvo::Vector3f position{10.0f, -900.0f, 650.0f}, target{-5.0f, 20.0f, -90.0f};
    for (std::int32_t location : {0, 3, 4}) {
        SCOPED_TRACE(location);
        profile().storeCamera(position, target, 0.6f, 0, 0.75f);
        SceneGamePlay& level = loadedLevel(location);
        const bool farm = location <= 3;
        EXPECT_EQ(near(level.camera->getPosition(), position), farm);
        EXPECT_EQ(near(level.camera->getTarget(), target), farm);
        EXPECT_FLOAT_EQ(level.camera->getFov(), 45.0f);
        EXPECT_FLOAT_EQ(level.zoomBlend, farm ? 0.6f : 0.25f);
        EXPECT_EQ(level.zoomDirection, farm ? 0 : 1);
        EXPECT_FLOAT_EQ(level.zoomRatio, farm ? 0.75f : 0.25f);
        destroyScene();
    }
}

// After an upgrade the new engine takes the old one's name; the bank keeps one sound a name.
TEST_F(LevelLoadTest, TransportModelsLoadedAgainTakeTheNewEngineSound) {
    SceneGamePlay& level = loadedLevel(1);
    EXPECT_EQ(level.carModel, nullptr) << "no car in a fresh level";
    EXPECT_EQ(level.sounds.getSound("truck"), nullptr);
    level.playUpgradeEffect(1); // nothing without a car
    EXPECT_FALSE(level.upgradeEffectActive[0]);

    profile().setTransportLevel(grv::ProfileManager::kCar, 1);
    level.loadTransportModels();
    EXPECT_EQ(soundName(level.sounds.getSound("truck")), "store/sounds/sfx_truck_1.wav");
    EXPECT_EQ(level.planeModel, nullptr);
    EXPECT_EQ(level.sounds.getSound("plane"), nullptr);

    testsupport::LogCapture log;
    profile().setTransportLevel(grv::ProfileManager::kCar, 2);
    level.playUpgradeEffect(grv::ProfileManager::kCar);
    EXPECT_TRUE(level.upgradeEffectActive[0]);
    EXPECT_FALSE(level.upgradeEffectActive[1]);
    EXPECT_TRUE(level.upgradeEffects[0]->playing);
    EXPECT_EQ(level.upgradeEffects[0]->currentAnimation->animationName, "process");
    level.loadTransportModels();
    EXPECT_EQ(soundName(level.sounds.getSound("truck")), "store/sounds/sfx_truck_2.wav");
    EXPECT_EQ(prototypeOf(level.carModel.get()), content().LoadModel("store/models/car_2.mob"));
    EXPECT_FALSE(level.upgradeEffectActive[0]) << "the wait for the effect is over";
    EXPECT_EQ(log.count("already exist"), 0);
    EXPECT_EQ(log.count("Can't locate"), 0);

    // Nothing for other transports; the plane only once there is one.
    level.playUpgradeEffect(3);
    level.playUpgradeEffect(0);
    level.playUpgradeEffect(grv::ProfileManager::kPlane);
    EXPECT_FALSE(level.upgradeEffectActive[1]);
    EXPECT_FALSE(level.upgradeEffects[1]->playing);
}

TEST_F(LevelLoadTest, ThePlaneShrinksAtItsTopLevels) {
    SceneGamePlay& level = loadedLevel(3);
    const float scales[] = {1.0f, 1.0f, 0.85f, 0.7f};
    for (std::int32_t planeLevel = 1; planeLevel <= 4; ++planeLevel) {
        profile().setTransportLevel(grv::ProfileManager::kPlane, planeLevel);
        level.loadTransportModels();
        ASSERT_NE(level.planeModel, nullptr);
        const float scale = scales[planeLevel - 1];
        EXPECT_TRUE(near(level.planeModel->scale, {scale, scale, scale})) << planeLevel;
        EXPECT_EQ(soundName(level.sounds.getSound("plane")),
                  "store/sounds/sfx_plane_" + std::to_string(planeLevel) + ".wav");
    }
    // A transport back at level 0 keeps what it had.
    const ruvo::MOModel* plane = level.planeModel.get();
    profile().setTransportLevel(grv::ProfileManager::kPlane, 0);
    level.loadTransportModels();
    EXPECT_EQ(level.planeModel.get(), plane);
    EXPECT_EQ(level.carModel, nullptr);
}

// 24 salutes from the sound manager, kept across a second load and given back with the level.
TEST_F(LevelLoadTest, TheFireworkSoundsAreMadeOnce) {
    SceneGamePlay& level = loadedLevel(0);
    ASSERT_EQ(level.fireworkSounds.size(), 24u);
    const std::size_t listed = sound().soundCount();
    for (ruvo::Sound* salute : level.fireworkSounds) {
        ASSERT_NE(salute, nullptr);
        EXPECT_EQ(soundName(salute), "store/sounds/sfx_salut.wav");
    }
    EXPECT_NE(level.fireworkSounds[0], level.fireworkSounds[1]);
    level.load(); // again in place
    EXPECT_EQ(level.fireworkSounds.size(), 24u);
    EXPECT_EQ(sound().soundCount(), listed) << "no second set";
    destroyScene();
    EXPECT_EQ(sound().find("store/sounds/sfx_salut.wav"), nullptr);

    // A sound manager that is off hands out nothing to keep.
    sound().shutdown();
    SceneGamePlay& silent = loadedLevel(0);
    EXPECT_TRUE(silent.fireworkSounds.empty());
}

// The content manager answers a model it cannot read with an empty one: the level then goes
// without what that model would have been.
TEST_F(LevelLoadTest, EmptyModelsLeaveTheirPlacesEmpty) {
    profile().setCurrentLevelByName("1_warm_welcome");
    SceneGamePlay& level = makeScene<SceneGamePlay>(1);
    for (const char* path :
         {"store/models/game_grand_farm.mob", "store/models/env_tree_2.mob",
          "store/models/planet_tree_4.mob", "store/models/env_vane.mob", "store/models/bird.mob",
          "store/models/transport_car.mob", "store/models/car_1.mob"})
        ASSERT_TRUE(content().setObject(ruvo::stripExtension(path), ruvo::CONTENT_MODEL,
                                        new ruvo::MOModel()))
            << path;
    level.load();
    EXPECT_EQ(level.locationModel, nullptr);
    EXPECT_TRUE(level.emitters.empty());
    EXPECT_EQ(level.vaneTag, nullptr);
    EXPECT_EQ(level.standTags[0], nullptr);
    EXPECT_EQ(level.standTags[1], nullptr);
    EXPECT_TRUE(level.envTreeTags.empty());
    EXPECT_TRUE(level.planetTreeTags.empty());
    EXPECT_EQ(level.envTrees[1], nullptr);
    EXPECT_NE(level.envTrees[0], nullptr);
    EXPECT_EQ(level.planetTrees[3], nullptr);
    EXPECT_EQ(level.vane, nullptr);
    EXPECT_EQ(level.bird, nullptr);
    EXPECT_EQ(level.transportCar, nullptr);
    EXPECT_NE(level.transportPlane, nullptr);
    profile().setTransportLevel(grv::ProfileManager::kCar, 1);
    level.loadTransportModels();
    EXPECT_EQ(level.carModel, nullptr);
    EXPECT_NE(level.sounds.getSound("truck"), nullptr) << "the engine is there all the same";
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TO_OPEN);
    // The level still runs its frames and goes.
    level.setStatus(grv::GAME_STATUS_PLAY);
    frames(3);
    destroyScene();
}

// Load clears what the level carried and leaves it opening, the level-start event fired.
TEST_F(LevelLoadTest, TheLevelIsLeftOpeningWithItsStateCleared) {
    extendLevelList(12);
    profile().setCurrentLevelByName("index_12");
    SceneGamePlay& level = makeScene<SceneGamePlay>(2);
    events.watch(level);
    level.comboValue = 40.0f;
    level.cameraLockState = 2;
    level.tutorialShopCounter = 5;
    level.setStatus(grv::GAME_STATUS_PLAY);
    level.setLock(3, 1);
    ruvo::Timer::getInstance().channels[ruvo::Timer::LEVEL_TIME].time = 77000;
    level.load();
    EXPECT_EQ(level.levelIndex, 12);
    EXPECT_FLOAT_EQ(level.comboValue, 0.0f);
    EXPECT_EQ(level.cameraLockState, 0);
    EXPECT_EQ(level.tutorialShopCounter, 0);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TO_OPEN);
    EXPECT_FALSE(level.isActionLocked(3));
    EXPECT_FALSE(level.isTutorialActive());
    EXPECT_EQ(level.lastMoleTime, level.lastTargetTime);
    EXPECT_EQ(level.lastMoleTime,
              ruvo::Timer::getInstance().channels[ruvo::Timer::LEVEL_TIME].time);
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_LEVEL), (std::vector<std::string>{"11 0 i:13"}));
}

// A restart in place loads the level again over what the first load left: the window is not
// left showing a cursor of the old load, the tags point into the new location model, and the
// level's transports start from the level's own.
TEST_F(LevelLoadTest, ARestartLoadsTheLevelAgainOverTheFirstLoad) {
    SceneGamePlay& level = loadedLevel(3);
    ruvo::DeviceManager& device = owner();
    device.setCursor(level.hammerCursor2);
    profile().setTransportLevel(grv::ProfileManager::kCar, 2);
    level.loadTransportModels();
    level.restartInPlace();
    EXPECT_EQ(device.getCurrentCursor(), device.getGameCursor());
    EXPECT_NE(level.hammerCursor1, nullptr);
    EXPECT_NE(level.hammerCursor2, nullptr);
    ASSERT_NE(level.locationModel, nullptr);
    EXPECT_EQ(level.standTags[0], level.locationModel->getTag("tag_car"));
    EXPECT_EQ(level.vaneTag, level.locationModel->getTag("tag_vane"));
    EXPECT_EQ(level.emitters.size(), 1u);
    EXPECT_EQ(level.fireworkSounds.size(), 24u);
    // The level's state starts afresh: the first level has no car of its own.
    EXPECT_EQ(level.carModel, nullptr);
    EXPECT_EQ(level.sounds.getSound("truck"), nullptr);
    EXPECT_EQ(level.getStatus(), grv::GAME_STATUS_TO_OPEN);
    level.setStatus(grv::GAME_STATUS_PLAY);
    frames(3);
    destroyScene();
    EXPECT_EQ(device.getCurrentCursor(), device.getGameCursor());
}

// A restart puts the scene base's field, view and switches back as construction gave them
// before the level loads again (read at the load's first progress call: the camera the load
// places sets the zoom again), and the field's sizes stay so after it.
TEST_F(LevelLoadTest, ARestartPutsTheSceneBaseBackBeforeTheLoad) {
    SceneGamePlay& level = loadedLevel(3);
    level.zoomLevel = 1;
    level.zoomRatio = 0.5f;
    level.cellWidth = 40.0f;
    level.cellHeight = 60.0f;
    level.fieldRect = {-10.0f, 10.0f, 20.0f, -20.0f};
    level.cameraLocked = true;
    level.angleOffset = 0.3f;
    level.subclassValue = 9;
    level.renderSwitches.fill(false);
    struct Base {
        std::int32_t zoomLevel = 0;
        float zoomRatio = 0, cellWidth = 0, cellHeight = 0, angleOffset = 0;
        ruvo::Rect fieldRect;
        bool cameraLocked = false, allSwitchesOn = false;
        std::int32_t subclassValue = 0;
    };
    std::vector<Base> seen;
    frontEnd.onProgress = [&](std::uint8_t percent) {
        if (percent != 0)
            return;
        seen.push_back({level.zoomLevel, level.zoomRatio, level.cellWidth, level.cellHeight,
                        level.angleOffset, level.fieldRect, level.cameraLocked,
                        std::all_of(level.renderSwitches.begin(), level.renderSwitches.end(),
                                    [](bool on) { return on; }),
                        level.subclassValue});
    };
    level.restartInPlace();
    frontEnd.onProgress = nullptr;
    ASSERT_EQ(seen.size(), 1u);
    const Base& base = seen[0];
    EXPECT_EQ(base.zoomLevel, 4);
    EXPECT_FLOAT_EQ(base.zoomRatio, 1.0f);
    EXPECT_FLOAT_EQ(base.cellWidth, 100.0f);
    EXPECT_FLOAT_EQ(base.cellHeight, 100.0f);
    EXPECT_FLOAT_EQ(base.angleOffset, 0.0f);
    EXPECT_FLOAT_EQ(base.fieldRect.left, -600.0f);
    EXPECT_FLOAT_EQ(base.fieldRect.top, 410.0f);
    EXPECT_FLOAT_EQ(base.fieldRect.right, 600.0f);
    EXPECT_FLOAT_EQ(base.fieldRect.bottom, -590.0f);
    EXPECT_FALSE(base.cameraLocked);
    EXPECT_TRUE(base.allSwitchesOn);
    EXPECT_EQ(base.subclassValue, 0);
    EXPECT_FLOAT_EQ(level.cellWidth, 100.0f);
    EXPECT_FLOAT_EQ(level.cellHeight, 100.0f);
    EXPECT_FLOAT_EQ(level.fieldRect.bottom, -590.0f);
    destroyScene();
}

// The slots' tags lie far enough apart that the largest building's pick sphere meets no other
// on the screen at the level's first camera.
TEST_F(LevelLoadTest, TheBuildingPlacesDoNotOverlapOnTheScreen) {
    for (std::int32_t location = 0; location < 4; ++location) {
        SCOPED_TRACE(location);
        SceneGamePlay& level = loadedLevel(location);
        std::vector<std::string> names{"tag_storage", "tag_well"};
        for (int i = 1; i <= 9; ++i)
            names.push_back("tag_buildings_" + std::to_string(i));
        // The largest building model of the sample store: 90 across.
        const float radius = 90.0f / 1.6f;
        struct Place {
            std::string name;
            ruvo::Vector3f centre;
            float pixels;
        };
        std::vector<Place> places;
        for (const std::string& name : names) {
            const ruvo::MOTag* tag = level.locationModel->getTag(name);
            ASSERT_NE(tag, nullptr) << name;
            const ruvo::Vector3f centre{tag->position.x, tag->position.y,
                                        tag->position.z + radius / 2};
            const ruvo::Vector3f at = screenPoint(centre);
            const ruvo::Vector3f rim = screenPoint({centre.x + radius, centre.y, centre.z});
            places.push_back({name, at, std::hypot(rim.x - at.x, rim.y - at.y)});
            EXPECT_GT(at.x, 0.0f) << name;
            EXPECT_LT(at.x, float(width)) << name;
            EXPECT_GT(at.y, 0.0f) << name;
            EXPECT_LT(at.y, float(height)) << name;
        }
        for (std::size_t a = 0; a < places.size(); ++a)
            for (std::size_t b = a + 1; b < places.size(); ++b)
                EXPECT_GT(std::hypot(places[a].centre.x - places[b].centre.x,
                                     places[a].centre.y - places[b].centre.y),
                          places[a].pixels + places[b].pixels)
                    << places[a].name << " and " << places[b].name;
        destroyScene();
    }
}

} // namespace

namespace {

class LevelLoadGl : public scenetest::SceneGlHarness {};

// The sky box's cube map, written as DXT1 blocks, reaches the picture: above the horizon the
// place's sky shows, not the clear colour.
TEST_F(LevelLoadGl, TheSkyBoxShowsThePlacesSky) {
    profile().setCurrentLevelByName("1_warm_welcome");
    auto& level = makeScene<grv::SceneGamePlay>(2);
    level.load();
    level.renderSwitches[grv::RENDER_FOG] = false;
    // Nothing of the sky's scenery in front of it.
    level.clouds = {nullptr, nullptr};
    level.godRays = level.rainbow = nullptr;
    level.setStatus(grv::GAME_STATUS_PLAY);
    const d3d9test::Image image = picture();
    ASSERT_EQ(image.width, 1280);
    // The player's farm's sides run from 4C98E0 at the top to C8E4F8 at the horizon.
    for (int x : {100, 640, 1180}) {
        const std::uint32_t sky = image.at(x, 4);
        EXPECT_FALSE(d3d9test::near(sky, 0x00a2e8)) << std::hex << sky;
        const int red = int(sky >> 16), green = int(sky >> 8 & 0xFF), blue = int(sky & 0xFF);
        EXPECT_TRUE(red >= 0x44 && red <= 0xD0 && green >= 0x90 && green <= 0xEC && blue >= 0xD8 &&
                    blue <= 0xFF)
            << std::hex << sky;
    }
}

} // namespace
