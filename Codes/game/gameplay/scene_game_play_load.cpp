// The farm level's load: the scene sounds, the location (sky box, location model, animated
// extras, trees, vane, weather), the figures chosen by the level, the car and the plane, the
// trip strips and paths, the grass, the camera, the cursors and the achievement triggers; the
// level script in between; and the level-start event at the end. Everything shared goes into
// the level's content scope; the instances and copies are the level's own.
#include "gameplay/scene_game_play.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "core/variable.h"
#include "frontend/scene_message.h"
#include "graphics/camera.h"
#include "profile/achieve.h"
#include "profile/profile_manager.h"
#include "resource/data.h"
#include "resource/mo_emitter.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "sound/sound_manager.h"
#include "ui/game_menu.h"
#include "world/building.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace grv {

namespace {

// These numbers index kLocations, so its rows must stay in this order. They are also compared with
// location directly when the weather, the root particles and the village extras are chosen.
constexpr std::int32_t kTown = 0;
constexpr std::int32_t kGrandFarm = 1;
constexpr std::int32_t kPlayerFarm = 2;
constexpr std::int32_t kVillage = 3;
constexpr std::int32_t kLocationCount = 4;
// ProfileManager numbers the transports separately. Code holding a profile number subtracts 1
// before it indexes a per-transport array, as playUpgradeEffect does, while the path loader and
// the stand tags use these indices directly.
constexpr std::int32_t kCar = 0; // index into the level's per-transport arrays
constexpr std::int32_t kPlane = 1;
constexpr std::int32_t kFireworkSoundCount = 24;
constexpr float kFieldOfView = 45.0f;
constexpr float kSoftNothingVolume = 0.5f;
constexpr float kPlaneScaleAtLevel3 = 0.85f;
constexpr float kPlaneScaleAtLevel4 = 0.7f;

// Attaching loads a file by path but selects an animation by name. A file loaded with this name
// must therefore hold an animation called exactly this, or the selection fails and the model stays
// still.
const char* const kProcess = "process";

// The strings are not all of one form. The sky box, model, music and trail are passed to the
// loaders as they stand; extras and grass are bare stems that get the model and animation folders
// put in front; the tree materials are plain file names handed to setMaterial.
struct Location {
    const char* skyBox;
    const char* model;
    const char* extras;
    const char* music;
    const char* planetTreeMaterial;
    const char* envTreeMaterial;
    const char* grass;
    const char* trail;
    // This has its own numbering, not the location's: the grand farm is location 1 but uses icon
    // set 3, and the village is location 3 but uses set 2.
    std::int32_t transportIcons;
};

// By location: 0 the town, 1 the grand farm, 2 the player's farm, 3 the village.
const Location kLocations[kLocationCount] = {
    {"store/textures/skybox/skybox_city.dds", "store/models/game_town.mob", "game_town_anim_npc",
     "store/music/music_town_quest", "planet_tree_winter.mom", "env_tree_winter.mom",
     "anim_grass_town", "store/textures/ui_effect/transport_snow.", 0},
    {"store/textures/skybox/skybox_grand_farm.dds", "store/models/game_grand_farm.mob",
     "game_grand_farm_anim_npc", "store/music/music_home2", "planet_tree_autumn.mom",
     "env_tree_autumn.mom", "anim_grass_grand_farm", "store/textures/ui_effect/transport_leaf_1.",
     3},
    {"store/textures/skybox/skybox_player_farm.dds", "store/models/game_player_farm.mob",
     "game_player_farm_anim_npc", "store/music/music_scene", "planet_tree.mom", "env_tree.mom",
     "anim_grass_player_farm", "store/textures/ui_effect/transport_leaf_2.", 1},
    {"store/textures/skybox/skybox_village.dds", "store/models/game_village.mob",
     "game_village_anim_npc", "store/music/music_village_quest", "planet_tree_autumn.mom",
     "env_tree_autumn.mom", "anim_grass_village",
     "store/textures/ui_effect/transport_rolling_stone.", 2},
};

// The one location a level outside the four farm places is drawn at.
const Location& locationOf(std::int32_t location) {
    // Both ends are checked, so -1 or 4 gives the town's row instead of reading outside the table.
    // Code that compares location itself does not get this fallback: for such a number loadWeather
    // takes its default branch and loads no blizzard.
    return kLocations[location >= 0 && location < kLocationCount ? location : kTown];
}

// A figure standing at a transport's place: its model under "store/models/", the animations it
// loads and the actions it picks from while resting (the lists end at the first null).
struct Figure {
    // The stem names both the model file and, joined to an animation name by an underscore, each
    // animation file: "npc_cook" with "scarf" loads npc_cook_scarf.mobsa.
    const char* stem;
    // A full list of four has no null at its end, so a reader must also stop at the array's size.
    const char* animations[4];
    // Each name here should also stand in animations, since nothing else attaches the animation
    // for it. The reverse is not needed: "walk" is loaded for the figures below but is no resting
    // action.
    const char* actions[3];
};

// The unset entries become null, so the helper ends up with three animations and two resting
// actions.
constexpr Figure kHelper{"npc_helper_2", {"idle", "walk", "happy"}, {"idle", "happy"}};
constexpr Figure kGrandma{
    "npc_grandma", {"idle", "walk", "glasses", "talk_1"}, {"idle", "glasses", "talk_1"}};
constexpr Figure kGrandpa{
    "npc_grandpa", {"idle", "walk", "scratch", "talk_2"}, {"idle", "scratch", "talk_2"}};

// By the first and the last level index of a run of levels.
struct FigureRun {
    // Both ends are inclusive and count from zero, like the profile's level index. The run 20 to
    // 34 therefore covers the levels numbered 21 to 35 for the player.
    std::int32_t first;
    std::int32_t last;
    Figure figure;
};

// The runs follow on from kGrandparentsLast without a gap or an overlap. An index above 90 matches
// none of them and leaves the level without a figure.
const FigureRun kFigureRuns[] = {
    {19, 19, {"npc_trader", {"idle", "walk", "pocket", "gape"}, {"idle", "pocket", "gape"}}},
    {20, 34, {"npc_cook", {"idle", "walk", "scarf", "stomp"}, {"idle", "scarf", "stomp"}}},
    {35, 49, {"npc_mayor", {"idle", "walk", "look"}, {"idle", "look"}}},
    {50, 64, {"npc_confect", {"idle", "walk", "talk_1", "stomp"}, {"idle", "stomp", "talk_1"}}},
    {65, 79, {"npc_elder", {"idle", "walk", "smoke", "pipe"}, {"idle", "smoke"}}},
    {80, 90, {"npc_alien", {"idle", "walk", "fly", "tilt"}, {"idle", "fly", "tilt"}}},
};
// This bound is exclusive while the next one is inclusive: indices 0 to 6 get the helper, 7 to 18
// the grandparents, and 19 is the first to be looked up in kFigureRuns.
constexpr std::int32_t kHelperBelow = 7;
constexpr std::int32_t kGrandparentsLast = 18;

// The camera presets the zoom moves between, and the first camera; larger windows stand
// farther back.
struct CameraSet {
    // The near and far positions are copied into the scene for the zoom, while position and target
    // serve just the first view. The zoom's two targets are the same for both window groups, so
    // they stand outside this struct.
    ruvo::Vector3f nearPosition;
    ruvo::Vector3f farPosition;
    ruvo::Vector3f position;
    ruvo::Vector3f target;
};
constexpr ruvo::Vector3f kNearTarget{0.0f, -164.366f, -79.662f};
constexpr ruvo::Vector3f kFarTarget{0.0f, 108.404f, -111.495f};
constexpr CameraSet kDefaultCamera{{0.0f, -1232.562f, 1312.735f},
                                   {0.0f, -1392.76f, 539.746f},
                                   {0.0f, -1352.71f, 732.993f},
                                   {25.0f, 15.0f, -103.0f}};
constexpr CameraSet kFartherCamera{{0.0f, -1332.562f, 1712.735f},
                                   {0.0f, -1592.76f, 1039.746f},
                                   {0.0f, -1500.71f, 882.993f},
                                   {25.0f, 15.0f, -253.0f}};

// The sizes must match exactly: 1024 by 768 and 1280 by 1024 get the farther set, and any other
// size, larger or smaller, gets the default one.
const CameraSet& cameraForWindow() {
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const std::int32_t w = device.getWidth(), h = device.getHeight();
    const bool farther = (w == 1024 && h == 768) || (w == 1280 && h == 1024);
    return farther ? kFartherCamera : kDefaultCamera;
}

ruvo::ContentManager& content() {
    return ruvo::ContentManager::getInstance();
}

// The content manager answers a model file it cannot read with an empty model: both count as
// missing where the level tests for a model.
bool hasMeshes(const ruvo::MOModel* model) {
    return model && model->getMeshCount() > 0;
}

// An own instance of the shared model of path, or none when it is missing.
std::unique_ptr<ruvo::MOModel> instanceOf(const std::string& path) {
    // The shared model stays with the content manager, and the caller owns the instance. A null
    // result is normal for a missing file, and attach and play accept it.
    ruvo::MOModel* shared = content().LoadModel(path);
    if (!hasMeshes(shared))
        return nullptr;
    return std::unique_ptr<ruvo::MOModel>(ruvo::MOModel::createInstance(shared));
}

// Attaches the animation of path (it goes by its own name) and selects name, without starting
// it; false when the model has no such animation (logged by the model).
bool attach(ruvo::MOModel* model, const std::string& path, const char* name) {
    // The result depends on the selection alone. A file that fails to load is skipped without
    // ending the call, so the name can still be found if the model already carries it. Calling
    // this repeatedly with different files gathers several animations on one model, with the last
    // one selected.
    if (!model)
        return false;
    if (ruvo::MOAnimation* animation = content().LoadAnimation(path))
        model->AddAnimation(animation);
    return model->SetAnimation(name);
}

// Attaches, selects and starts the animation; a looping one restarts at its end, a play-once
// stops there.
void play(ruvo::MOModel* model, const std::string& path, const char* name, bool loop) {
    // When the name cannot be selected, the model is left as it was: neither playback nor the
    // looping flag is touched.
    if (!attach(model, path, name))
        return;
    model->playAnimation(name);
    model->looping = loop ? 1 : 0;
}

// A shared model playing its animation of the same name under "store/models/animation/".
ruvo::MOModel* sharedPlaying(const std::string& stem, bool loop) {
    // The pointer returned belongs to the content manager and must not be deleted by the scene. It
    // can be null or an empty model, because hasMeshes is not asked here.
    ruvo::MOModel* model = content().LoadModel("store/models/" + stem + ".mob");
    play(model, "store/models/animation/" + stem, kProcess, loop);
    return model;
}

} // namespace

// Shared content and the location come first, then the profile reset and the level script, then
// what depends on the profile's transports, and last the camera, the triggers and the level event.
// Most steps fill members that later steps or the listener's answers read, so a step should be
// moved only after checking both.
void SceneGamePlay::load() {
    ProfileManager& profile = ProfileManager::getInstance();
    sceneMessage->setLoadingProgress(0);
    sceneMessage->setLoadingProgress(5);
    loadSceneSounds();
    for (std::int32_t i = 0; i < 3; ++i) {
        static const char* const kTreeMaterials[3] = {
            "store/models/materials/planet_tree.mom",
            "store/models/materials/planet_tree_autumn.mom",
            "store/models/materials/planet_tree_winter.mom"};
        treeMaterials[std::size_t(i)] = content().LoadMaterial(kTreeMaterials[i]);
    }
    const std::int32_t musicDraw = randomInt(0, 99);
    loadLocation(musicDraw);
    gameMenu->setTransportIcons(locationOf(location).transportIcons);
    // Each effect is a separate copy, so several can be at different points of the animation. They
    // are loaded stopped and set to play once; the animation is attached here but not selected.
    for (std::unique_ptr<ruvo::MOModel>& effect : npcClickEffects) {
        effect.reset(content().CreateModel("store/models/effect_npc_click.mob"));
        if (!effect)
            continue;
        if (ruvo::MOAnimation* animation =
                content().LoadAnimation("store/models/animation/effect_npc_click.mobva"))
            effect->AddAnimation(animation);
        effect->playing = 0;
        effect->looping = 0;
    }
    // levelIndex is not assigned until after setup(), so the index is taken straight from the
    // profile here.
    loadCharacters(profile.getCurrentLevelIndex());
    placeLocationModel();
    sceneMessage->setLoadingProgress(8);

    setup();
    // The reset stands before loadLevel so that it cannot wipe anything the level script then puts
    // into the profile.
    profile.resetLevelState();
    levelIndex = profile.getCurrentLevelIndex();
    loadLevel(profile.getCurrentLevelName());
    preloadSlotBuildings();
    sceneMessage->setLoadingProgress(10);

    loadTreesAndVane();
    sceneMessage->setLoadingProgress(40);
    // The animation is attached but not started; playUpgradeEffect selects and starts it when a
    // transport is upgraded.
    for (std::unique_ptr<ruvo::MOModel>& effect : upgradeEffects) {
        effect.reset(content().CreateModel("store/models/building_upgrade"));
        if (effect)
            if (ruvo::MOAnimation* animation =
                    content().LoadAnimation("store/models/animation/building_upgrade"))
                effect->AddAnimation(animation);
    }
    loadTransportModels();
    bird = instanceOf("store/models/bird.mob");
    play(bird.get(), "store/models/animation/bird_fly.mobsa", "fly", true);
    sceneMessage->setLoadingProgress(60);
    sceneMessage->setLoadingProgress(70);
    transportCar = instanceOf("store/models/transport_car.mob");
    transportPlane = instanceOf("store/models/transport_plane.mob");
    for (ruvo::MOModel* strip : {transportCar.get(), transportPlane.get()}) {
        // The reverse animation is just attached. The order matters: the next line selects and
        // starts "transport", the name onTransportDeparted later asks for, and swapping the two
        // would leave the reverse one selected.
        attach(strip, "store/models/animation/transport_reverse.moxva", "transport_reverse");
        play(strip, "store/models/animation/transport.moxva", "transport", true);
    }
    loadLateContent();
    loadTransportPaths();
    makeFireworkSounds();
    // The qualified name calls the base class's load; without it this method would call itself.
    SceneGame::load();
    loadGrassAndBugs();
    sceneMessage->setLoadingProgress(100);

    // Both timers start from the same reading of the level clock, taken late in the load, so the
    // time spent loading before it does not count as waiting time.
    const std::uint32_t levelClock =
        ruvo::Timer::getInstance().channels[ruvo::Timer::LEVEL_TIME].time;
    lastMoleTime = levelClock;
    lastTargetTime = levelClock;
    loadCursors();
    placeCamera();
    loadWeather();
    // The triggers must be registered before the level event is fired below, or they would miss
    // it.
    achieve->registerAchievementTriggers();
    // The state is cleared before the event, so whatever the event's triggers change stays
    // changed.
    clearLevelState();
    // The level index counts from zero and the event carries the number from one: index 0 is
    // reported as level 1.
    fire(TRIGGER_EVENT_LEVEL, 0, ruvo::Variable(std::int32_t(levelIndex + 1)));
}

void SceneGamePlay::loadSceneSounds() {
    static const char* const kSceneSounds[][2] = {
        {"click", "store/sounds/sfx_click"},
        {"menu_click", "store/sounds/sfx_menu_click"},
        {"sfx_building_ok", "store/sounds/sfx_building_ok"},
        {"sfx_building", "store/sounds/sfx_building"},
        {"sfx_nothing", "store/sounds/sfx_nothing"},
        {"sfx_combometer_up", "store/sounds/sfx_combometer_up"},
    };
    // The table holds the name first and the path second, but LoadSound takes the path first.
    for (const auto& [name, path] : kSceneSounds)
        sounds.LoadSound(path, name);
    if (ruvo::Sound* nothing = sounds.getSound("sfx_nothing"))
        nothing->setVolume(kSoftNothingVolume);
}

// The sky, extras, camera presets and music all come from one table row. The draw is passed in by
// load, so this method makes no random choice of its own.
void SceneGamePlay::loadLocation(std::int32_t musicDraw) {
    const Location& place = locationOf(location);
    skyTexture = content().LoadTextureCubemap(place.skyBox);
    for (std::unique_ptr<ruvo::MOModel>& extras : animNpcModels) {
        extras.reset(content().CreateModel(std::string("store/models/") + place.extras));
        // These play once and stop at their end, unlike the village's birds and sand below, which
        // loop. Each copy is an own model, so each keeps its own place in the animation.
        play(extras.get(), std::string("store/models/animation/") + place.extras, kProcess, false);
    }
    const CameraSet& presets = cameraForWindow();
    nearPosition = presets.nearPosition;
    nearTarget = kNearTarget;
    farPosition = presets.farPosition;
    farTarget = kFarTarget;
    if (location == kVillage) {
        eagle = sharedPlaying("game_village_eagle", true);
        eaglePath = sharedPlaying("game_village_eagle_path", true);
        vulture = sharedPlaying("game_village_vulture", true);
        vulturePath = sharedPlaying("game_village_vulture_path", true);
        sand = sharedPlaying("game_village_sand", true);
    }
    // Of the draws 0 to 99, the 26 values 0 to 25 give the first alternative, the 25 values 26 to
    // 50 the second, and the 49 values from 51 on the location's own music.
    const char* music = musicDraw < 26    ? "store/music/music_scene_alt1"
                        : musicDraw <= 50 ? "store/music/music_scene_alt2"
                                          : place.music;
    // Whichever track was drawn is stored under this one name, so code that plays the music need
    // not know the choice.
    sounds.LoadSound(music, "theme1");
}

// The parameter is the index from zero, not the number shown to a player. Levels 7 to 18 fill both
// places; the others fill the first at most, and the second is left null with no actions.
void SceneGamePlay::loadCharacters(std::int32_t levelNumber) {
    const Figure* figures[2] = {nullptr, nullptr};
    if (levelNumber < kHelperBelow) {
        figures[0] = &kHelper;
    } else if (levelNumber <= kGrandparentsLast) {
        figures[0] = &kGrandma;
        figures[1] = &kGrandpa;
    } else {
        // The search does not stop at a match, so if runs were ever made to overlap, the later row
        // would win.
        for (const FigureRun& run : kFigureRuns)
            if (levelNumber >= run.first && levelNumber <= run.last)
                figures[0] = &run.figure;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        // The pointer is dropped and not deleted, because the model belongs to the content
        // manager. Both places are emptied first so that a level with fewer figures keeps nothing
        // from an earlier load.
        npcModels[i] = nullptr;
        npcActions[i].clear();
        const Figure* figure = figures[i];
        if (!figure)
            continue;
        ruvo::MOModel* model =
            content().LoadModel(std::string("store/models/") + figure->stem + ".mob");
        npcModels[i] = model;
        for (const char* name : figure->animations) {
            if (!name)
                break;
            if (!model)
                continue;
            if (ruvo::MOAnimation* animation = content().LoadAnimation(
                    ruvo::strprintf("store/models/animation/%s_%s.mobsa", figure->stem, name)))
                model->AddAnimation(animation);
        }
        // The actions are filled even when the model is null, so a non-empty list does not prove
        // that there is a figure to animate.
        for (const char* action : figure->actions)
            if (action)
                npcActions[i].push_back(action);
    }
}

void SceneGamePlay::placeLocationModel() {
    delete locationModel;
    locationModel = nullptr;
    // These tags were taken from the model just deleted. They are cleared before the test for the
    // new model, so a missing file leaves them null or empty instead of pointing into the old one.
    vaneTag = nullptr;
    standTags.fill(nullptr);
    envTreeTags.clear();
    planetTreeTags.clear();
    ruvo::MOModel* shared = content().LoadModel(locationOf(location).model);
    if (!hasMeshes(shared))
        return;
    locationModel = ruvo::MOModel::createInstance(shared);
    // The emitter is attached by tag name, so the tag has to be added before the emitter is made.
    locationModel->addTag("root");
    // The map holds owning raw pointers: an earlier emitter must be deleted before its entry is
    // overwritten. On the first load the lookup creates a null entry, and deleting null does
    // nothing.
    delete emitters["root"];
    auto* emitter = new ruvo::MOEmitter(locationModel, "root");
    emitter->setParticlesEffectName(location == kTown ? "snow" : "magic_light");
    emitter->setEnabled(true);
    emitters["root"] = emitter;
    vaneTag = locationModel->getTag("tag_vane");
    standTags[kCar] = locationModel->getTag("tag_car");
    standTags[kPlane] = locationModel->getTag("tag_plane");
    // A position is written just where its tag exists; for a missing tag the earlier value
    // remains, so test standTags before relying on standPositions.
    for (std::size_t i = 0; i < standTags.size(); ++i)
        if (standTags[i])
            standPositions[i] = standTags[i]->position;
    envTreeTags = locationModel->getTagsByPrefix("tag_env_tree");
    planetTreeTags = locationModel->getTagsByPrefix("tag_planet_tree_");
}

void SceneGamePlay::preloadSlotBuildings() {
    // Each kind is dressed once and let go, so that its content is cached before play; the
    // cache-fill form leaves the profile (the well's water) alone.
    const ProfileManager& profile = ProfileManager::getInstance();
    // Slots are numbered from 1 up to and including kSlotCount, and a slot without a record is
    // passed over.
    for (std::int32_t slot = 1; slot <= ProfileManager::kSlotCount; ++slot) {
        const BuildingSlot* record = profile.getBuildingSlot(slot);
        if (!record)
            continue;
        // The count comes from a stored record, so it is clamped to 0 through kMaxKinds before it
        // bounds the index into kinds.
        const std::int32_t count = std::clamp(record->kindCount, 0, BuildingSlot::kMaxKinds);
        for (std::int32_t k = 0; k < count; ++k) {
            const std::int32_t uid = record->kinds[std::size_t(k)];
            // A building's uid is a base in steps of five plus its level. Uid 23 gives base 20 and
            // level 3; uid 20 has no level in it and is built as base 20 at level 1.
            const std::int32_t level = uid % 5 != 0 ? uid % 5 : 1;
            // The unnamed object is destroyed at the end of this statement; what remains is the
            // content its construction loaded.
            Building(uid - uid % 5, level, slot, Building::Use::CacheFill);
        }
    }
}

void SceneGamePlay::loadTreesAndVane() {
    const Location& place = locationOf(location);
    for (std::int32_t i = 1; i <= 4; ++i) {
        // The trees member is a reference, so the loop below fills the scene's own arrays although
        // the Kind objects are temporary.
        struct Kind {
            std::array<std::unique_ptr<ruvo::MOModel>, 4>& trees;
            const char* stem;
            const char* material;
        };
        for (const Kind& kind : {Kind{envTrees, "env_tree", place.envTreeMaterial},
                                 Kind{planetTrees, "planet_tree", place.planetTreeMaterial}}) {
            ruvo::MOModel* shared =
                content().LoadModel(ruvo::strprintf("store/models/%s_%d.mob", kind.stem, i));
            std::unique_ptr<ruvo::MOModel>& tree = kind.trees[std::size_t(i - 1)];
            // The old tree is released before the new model is tested, so a missing file leaves
            // this place null. Files count from 1 to 4 and the array from 0 to 3.
            tree.reset();
            if (!hasMeshes(shared))
                continue;
            // The location's material goes onto mesh 0 of the shared model, and the instance is
            // created from it afterwards. The change is thus not private to this tree: it also
            // stays on the shared model.
            if (ruvo::WrappedMesh* crown = shared->getWrappedMeshByIndex(0))
                crown->setMaterial(kind.material);
            tree.reset(ruvo::MOModel::createInstance(shared));
            play(tree.get(), ruvo::strprintf("store/models/animation/%s_%d.mobva", kind.stem, i),
                 kProcess, true);
        }
    }
    vane = instanceOf("store/models/env_vane.mob");
    play(vane.get(), "store/models/animation/env_vane.mobva", kProcess, true);
}

// This can run again during a level to put in the model and engine sound of a new transport level.
// It counts its runs, replaces each owned transport's instance and ends that transport's upgrade
// effect.
void SceneGamePlay::loadTransportModels() {
    ++transportModelLoads;
    ProfileManager& profile = ProfileManager::getInstance();
    struct Kind {
        std::int32_t transport;
        std::unique_ptr<ruvo::MOModel>& model;
        const char* stem;
        const char* sound;
        const char* soundName;
    };
    for (const Kind& kind :
         {Kind{ProfileManager::kCar, carModel, "car", "store/sounds/sfx_truck_%i.wav", "truck"},
          Kind{ProfileManager::kPlane, planeModel, "plane", "store/sounds/sfx_plane_%i.wav",
               "plane"}}) {
        const std::int32_t level = profile.getTransportLevel(kind.transport);
        // Level 0 means there is no such vehicle: its model, sound and effect flag are left as
        // they are, and no file is looked for.
        if (level == 0)
            continue;
        // The level picks the files: a car at level 2 loads car_2.mob, car_2.mobva and
        // sfx_truck_2.wav. Assigning the new instance destroys the previous one, so pointers into
        // the old model must not be kept across this call.
        kind.model = instanceOf(ruvo::strprintf("store/models/%s_%i.mob", kind.stem, level));
        play(kind.model.get(),
             ruvo::strprintf("store/models/animation/%s_%i.mobva", kind.stem, level), kProcess,
             true);
        // The bank keeps the first sound of a name, so the old engine goes first.
        sounds.sounds.erase(kind.soundName);
        sounds.LoadSound(ruvo::strprintf(kind.sound, level).c_str(), kind.soundName);
        upgradeEffectActive[std::size_t(kind.transport - 1)] = false; // the effect has swapped
        if (kind.transport == ProfileManager::kPlane && kind.model) {
            // Just levels 3 and 4 are shrunk, to 0.85 and 0.7; others are set to full size. The
            // scale belongs to the instance, so it has to be set again after each replacement.
            const float scale = level == 3   ? kPlaneScaleAtLevel3
                                : level == 4 ? kPlaneScaleAtLevel4
                                             : 1.0f;
            kind.model->scale = {scale, scale, scale};
        }
    }
    // The trips draw carModel and planeModel themselves, so nothing else holds a copy.
}

// The effect starts just for a known transport with a level above 0, and the flag is raised after
// the animation has been selected and started. loadTransportModels lowers the flag once it has
// exchanged the vehicle.
void SceneGamePlay::playUpgradeEffect(std::int32_t transport) {
    if (transport != ProfileManager::kCar && transport != ProfileManager::kPlane)
        return;
    if (ProfileManager::getInstance().getTransportLevel(transport) == 0)
        return;
    const std::size_t index = std::size_t(transport - 1);
    ruvo::MOModel* effect = upgradeEffects[index].get();
    if (!effect || !effect->SetAnimation(kProcess))
        return;
    effect->playAnimation(kProcess);
    upgradeEffectActive[index] = true;
}

void SceneGamePlay::loadLateContent() {
    sceneMessage->setLoadingProgress(82);
    trailTexture = content().LoadTexture2D(locationOf(location).trail, true);
    columnTexture = content().LoadTexture2D("store/textures/ui/transport/column.", true);
    sceneMessage->setLoadingProgress(85);
    cloudTextures[0] = content().LoadTexture2D("store/textures/ui/transport/cloud_1.", true);
    cloudTextures[1] = content().LoadTexture2D("store/textures/ui/transport/cloud_2.", true);
    sceneMessage->setLoadingProgress(90);
    selectionTexture = content().LoadTexture2D("store/textures/ui/select.", true);
    static const char* const kAmbience[][2] = {
        {"birds1", "store/sounds/amb_bird_big"},   {"birds2", "store/sounds/amb_bird_mid"},
        {"birds3", "store/sounds/amb_bird_small"}, {"buzz", "store/sounds/amb_buzz"},
        {"frogs", "store/sounds/amb_frogs"},       {"trees", "store/sounds/amb_trees"},
        {"water", "store/sounds/amb_water"},       {"vane", "store/sounds/amb_wvane"},
    };
    for (std::size_t i = 0; i < std::size(kAmbience); ++i) {
        // The progress steps go by row number, 96 before "buzz" and 98 before "vane", so adding or
        // moving rows in the table shifts where they are reported.
        if (i == 3)
            sceneMessage->setLoadingProgress(96);
        if (i == 7)
            sceneMessage->setLoadingProgress(98);
        sounds.LoadSound(kAmbience[i][1], kAmbience[i][0], true);
    }
    // The grass tufts the items plant, into the cache.
    for (std::int32_t i = 1; i <= 6; ++i) {
        // The results are deliberately unused: the loads matter for what they leave in the content
        // manager.
        content().LoadModel(ruvo::strprintf("store/models/grass_%d.mob", i));
        content().LoadAnimation(ruvo::strprintf("store/models/animation/grass_%d_start", i));
        content().LoadAnimation(ruvo::strprintf("store/models/animation/grass_%d_wiggle", i));
    }
}

void SceneGamePlay::loadTransportPaths() {
    // The first index is the transport, car then plane, and the second is the end of the trip,
    // start then finish. The rows must match the order of transportStart and transportFinish.
    static const char* const kPaths[2][2] = {
        {"transport_start_car", "transport_finish_car"},
        {"transport_start_plane", "transport_finish_plane"},
    };
    for (std::size_t t = 0; t < 2; ++t)
        for (std::size_t end = 0; end < 2; ++end) {
            std::unique_ptr<ruvo::MOModel>& path =
                end == 0 ? transportStart[t] : transportFinish[t];
            ruvo::MOModel* shared =
                content().LoadModel(std::string("store/models/") + kPaths[t][end]);
            // Just null is tested here, not hasMeshes, so a path model without meshes still gets
            // its instance; the trips need the tags it carries.
            path.reset(shared ? ruvo::MOModel::createInstance(shared) : nullptr);
            // The animation is selected but not started. The listener's playPath starts it when a
            // transport departs or returns.
            attach(path.get(), std::string("store/models/animation/") + kPaths[t][end] + ".moxva",
                   kProcess);
        }
}

void SceneGamePlay::makeFireworkSounds() {
    // A second load keeps the sounds already made instead of adding another set.
    if (!fireworkSounds.empty())
        return;
    // A sound manager that is off would hand out silent sounds it does not keep: none then.
    ruvo::SoundManager* manager = ruvo::DeviceManager::getInstance().getSoundManager();
    if (!manager || !manager->isInitialized())
        return;
    ruvo::ResourceData* resource = content().FindResource("store/sounds/sfx_salut.wav");
    if (resource->isValid()) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(resource->data());
        // The bytes are copied so that the sounds are made from memory that does not depend on the
        // resource, which is released at the end of the method.
        const std::vector<unsigned char> image(bytes, bytes + resource->getSize());
        for (std::int32_t i = 0; i < kFireworkSoundCount; ++i) {
            ruvo::MemorySoundResource sound(resource->getName(), resource->getType(), image);
            // A sound that cannot be made is left out, so the list may hold fewer than
            // kFireworkSoundCount entries and users should go by its size.
            if (ruvo::Sound* made = manager->createSound(sound))
                fireworkSounds.push_back(made);
        }
    }
    // This stands outside the validity test so that the resource is released in both cases.
    ruvo::deleteResourceData(resource);
}

void SceneGamePlay::loadGrassAndBugs() {
    animGrass = sharedPlaying(locationOf(location).grass, true);
    // Outside the village the bug members are left untouched, so they should be used for that
    // location alone.
    if (location != kVillage)
        return;
    for (std::size_t i = 0; i < bugs.size(); ++i) {
        const std::string stem = ruvo::strprintf("bug_%zu", i + 1);
        bugs[i] = content().LoadModel("store/models/" + stem);
        play(bugs[i], "store/models/animation/" + stem, kProcess, true);
    }
    bugsPath = content().LoadModel("store/models/bugs_path_game_village");
    play(bugsPath, "store/models/animation/bugs_path_game_village", kProcess, true);
    // The tags are numbered from 1 like the bug files, so bugs[0] goes with tag_bug_1. Without the
    // path model each tag is null.
    for (std::size_t i = 0; i < bugTags.size(); ++i)
        bugTags[i] = bugsPath ? bugsPath->getTag(ruvo::strprintf("tag_bug_%zu", i + 1)) : nullptr;
}

void SceneGamePlay::loadCursors() {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    // The device has no getter of the cursor it shows; the level's default is the game's own.
    defaultCursor = device.getGameCursor();
    hammerCursor1 = device.loadCursor("store/hammer_1.cur");
    hammerCursor2 = device.loadCursor("store/hammer_2.cur");
}

// The default view is set first and stands unless the profile has a saved camera. The near and far
// positions are stored again from the same presets that loadLocation used.
void SceneGamePlay::placeCamera() {
    const CameraSet& first = cameraForWindow();
    setCamera(first.position.x, first.position.y, first.position.z, first.target.x, first.target.y,
              first.target.z, kFieldOfView);
    nearPosition = first.nearPosition;
    farPosition = first.farPosition;
    const ProfileManager& profile = ProfileManager::getInstance();
    // The location must be one of the four real ones here, with no fallback to the town: for any
    // other, a saved camera is ignored and the first view stays.
    if (!camera || location < kTown || location > kVillage || !profile.isCameraSaved())
        return;
    ruvo::Vector3f position, target;
    // This call fills the two local vectors for the camera and writes the zoom's blend, direction
    // and ratio straight into the scene, so the zoom goes on from the saved view.
    profile.restoreCamera(position, target, zoomBlend, zoomDirection, zoomRatio);
    camera->setPosition(position);
    camera->setTarget(target);
    camera->setFov(kFieldOfView);
}

void SceneGamePlay::loadWeather() {
    clouds = {sharedPlaying("anim_clouds_1", true), sharedPlaying("anim_clouds_2", true)};
    godRays = sharedPlaying("godrays", true);
    // All of these are cleared first, so after the switch a non-null pointer belongs to the
    // current location and nothing from an earlier load remains.
    leafFall = leafFallBack = rainbow = tornado = tornadoPath = blizzard = lampGlow = nullptr;
    switch (location) {
    case kPlayerFarm:
        // The falling leaves play once and stop, here and at the grand farm, while the other
        // weather models loop. Their countdowns are set to zero at the end of this method.
        leafFall = sharedPlaying("leaf_fall_player_farm", false);
        rainbow = sharedPlaying("rainbow", true);
        break;
    case kGrandFarm:
        leafFall = sharedPlaying("leaf_fall", false);
        leafFallBack = sharedPlaying("leaf_fall_back", false);
        break;
    case kVillage:
        tornado = sharedPlaying("tornado", true);
        tornadoPath = sharedPlaying("tornado_path", true);
        break;
    case kTown:
        blizzard = sharedPlaying("game_town_blizzard", true);
        lampGlow = sharedPlaying("game_town_lamp_glow", true);
        break;
    default:
        break;
    }
    leafCountdowns.fill(0.0f);
}

// This runs at the end of the load, so it overrides any value the level script or the earlier
// steps gave these members. The status is set last, when the counters are already cleared.
void SceneGamePlay::clearLevelState() {
    // The collecting state and the HUD's hint flags join here with the input's issue.
    comboValue = 0.0f;
    cameraLockState = 0;
    tutorialShopCounter = 0;
    setStatus(GAME_STATUS_TO_OPEN);
}

} // namespace grv
