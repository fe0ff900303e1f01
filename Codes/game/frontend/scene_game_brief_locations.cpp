// What each of the four story locations loads: the location model, the characters due at the
// profile's latest open level, the sky box, the camera presets, the music, the menu and the
// location's animated props; and the trees at the tree tags. Data the scene needs but the store
// lacks (a model, a tag, a sound) is skipped with one warning per name and load.
#include "frontend/scene_game_brief.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "core/string_utils.h"
#include "frontend/avatar_model.h"
#include "frontend/main_menu.h"
#include "frontend/scene_message.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "ui/achievements_menu.h"
#include "ui/brief_menu.h"
#include "world/shooting.h"

namespace grv {

namespace {

// The animation name that props, trees and weather look up; characters, the avatar and the cows
// use names such as "idle" instead.
const char* const kProcess = "process";
constexpr std::int32_t kButterflyKind = 4;
constexpr std::size_t kTargetCount = 3;
// These two scenes borrow a hub's place: the photo scene is loaded by loadPlayerFarm and the dance
// scene by loadTown, each with its own exceptions there.
constexpr std::int32_t kPhotoScene = 26;
constexpr std::int32_t kDanceScene = 27;

ruvo::ContentManager& content() {
    return ruvo::ContentManager::getInstance();
}

// Stricter than requireModel, which also accepts a model that has tags but no meshes.
bool hasMeshes(const ruvo::MOModel* model) {
    return model && model->getMeshCount() > 0;
}

// Adds the animation without selecting or starting it; when the load returns null the model stays
// as it was and the caller finds out through hasAnimation.
void attach(ruvo::MOModel* model, const std::string& animation) {
    if (ruvo::MOAnimation* loaded = content().LoadAnimation(animation))
        model->AddAnimation(loaded);
}

// "process" selected, playing and looping; a missing animation is only logged.
void playProcess(ruvo::MOModel* model) {
    if (!model->hasAnimation(kProcess))
        return;
    model->playAnimation(kProcess);
    model->looping = 1;
}

// The camera tables fill these by position, so the order near position, near target, far position,
// far target must not change.
struct Presets {
    ruvo::Vector3f nearPosition, nearTarget, farPosition, farTarget;
};

void usePresets(SceneGame& scene, const Presets& presets) {
    scene.nearPosition = presets.nearPosition;
    scene.nearTarget = presets.nearTarget;
    scene.farPosition = presets.farPosition;
    scene.farTarget = presets.farTarget;
}

constexpr Presets kTownCamera{{-7.645f, -1276.997f, 1276.155f},
                              {22.306f, 202.518f, -370.389f},
                              {-33.167f, -1675.25f, 406.317f},
                              {51.618f, 520.044f, 83.554f}};
constexpr Presets kGrandFarmCamera{{-49.446f, -982.82f, 777.789f},
                                   {-55.563f, 594.168f, -347.161f},
                                   {7.248f, -1098.754f, 297.617f},
                                   {-29.035f, 522.792f, 55.198f}};
// Differs from kPlayerFarmCamera only in y, where each position is 200 lower and each target 200
// higher. The near pair is thus 1522.302 apart in y (295.18 + 1227.122) against 1122.302 there.
constexpr Presets kPlayerFarmFartherCamera{{250.56f, -1227.122f, 1443.032f},
                                           {235.079f, 295.18f, 214.626f},
                                           {286.741f, -1856.607f, 390.612f},
                                           {260.443f, 580.548f, -7.904f}};
constexpr Presets kPlayerFarmCamera{{250.56f, -1027.122f, 1443.032f},
                                    {235.079f, 95.18f, 214.626f},
                                    {286.741f, -1656.607f, 390.612f},
                                    {260.443f, 380.548f, -7.904f}};
constexpr Presets kVillageCamera{{123.047f, -1797.324f, 1293.441f},
                                 {-55.519f, 45.94f, -408.618f},
                                 {-35.276f, -1721.583f, 369.681f},
                                 {-48.678f, 51.021f, -209.223f}};

} // namespace

// --- Helpers ----------------------------------------------------------------------------------

void SceneGameBrief::placeAtTag(ruvo::MOModel& model, ruvo::MOTag& tag) {
    ruvo::Matrix4f m;
    tag.getMatrix(m);
    // Replaces the whole transform with a copy of the tag's matrix, so a tag that moves later does
    // not take the model along.
    model.transform = m;
}

// The gate for models the scene needs: false means a warning was given and the caller must not use
// the pointer. Null is accepted and counts as missing.
bool SceneGameBrief::requireModel(const ruvo::MOModel* model, const std::string& path) {
    // Paths and tag models have tags and no meshes; a file that could not be read has neither.
    if (hasMeshes(model) || (model && !model->getTags().empty()))
        return true;
    warnMissing("model", path);
    return false;
}

// Looks only in the location model, so loadLocationModel must have run first. Without that model
// each request warns and returns null.
ruvo::MOTag* SceneGameBrief::requireTag(const char* name) {
    ruvo::MOTag* tag = locationModel ? locationModel->getTag(name) : nullptr;
    if (!tag)
        warnMissing("tag", name);
    return tag;
}

// Works on the content manager's shared model and makes no instance, so its animation state is
// common to everyone who uses that path. The caller gets a plain pointer that it must not delete;
// null means the model was missing and a warning was given.
ruvo::MOModel* SceneGameBrief::sharedPlaying(const std::string& model, const std::string& animation,
                                             bool fromStart) {
    ruvo::MOModel* shared = content().LoadModel(model);
    if (!requireModel(shared, model))
        return nullptr;
    attach(shared, animation);
    // A shared model can still stand at the frame where an earlier use left it, so the rewind is
    // done here, before playback starts.
    if (fromStart && shared->hasAnimation(kProcess)) {
        shared->SetAnimation(kProcess);
        shared->setFrame(0);
    }
    playProcess(shared);
    return shared;
}

// The counterpart of sharedPlaying for models that need their own transform or animation time: the
// instance belongs to the caller, and advance moves it on at once. Null means the model was
// missing.
std::unique_ptr<ruvo::MOModel>
SceneGameBrief::ownPlaying(const std::string& model, const std::string& animation, float advance) {
    ruvo::MOModel* shared = content().LoadModel(model);
    if (!requireModel(shared, model))
        return nullptr;
    std::unique_ptr<ruvo::MOModel> own(ruvo::MOModel::createInstance(shared));
    attach(own.get(), animation);
    playProcess(own.get());
    own->update(advance);
    return own;
}

void SceneGameBrief::loadLocationModel(const char* path) {
    // The scene owns this instance, so the old one is freed here. Setting null before the load
    // means a failed load leaves null, which requireTag and hoverBuilding test for, and not a
    // dangling pointer.
    delete locationModel;
    locationModel = nullptr;
    // Shared until load makes the scene's own instance of it.
    ruvo::MOModel* shared = content().LoadModel(path);
    if (requireModel(shared, path))
        locationModel = ruvo::MOModel::createInstance(shared);
}

void SceneGameBrief::loadSkyBox(const char* path) {
    skyTexture = content().LoadTextureCubemap(path);
}

void SceneGameBrief::loadMusic(const char* path) {
    // The key is the same in every location, so whoever plays the theme need not know which file
    // was loaded.
    sounds.LoadSound(path, "theme1");
}

void SceneGameBrief::makeBriefMenu() {
    auto brief = std::make_unique<BriefMenu>(this);
    // Loaded before it is handed over, so the member never holds a half-loaded menu; the
    // assignment then destroys the previous one.
    brief->load();
    menu = std::move(brief);
}

void SceneGameBrief::makeShootingTargets() {
    for (std::size_t i = 0; i < kTargetCount; ++i)
        shootingTargets[i] = std::make_unique<Shooting>(kButterflyKind);
}

// Each slot gets a path model of its own, so characters can be at different points of their walks.
// The location loader must set pathModelName and pathAnimationName beforehand. On a missing model
// the slot keeps its content.
void SceneGameBrief::makePath(std::size_t slot) {
    std::unique_ptr<ruvo::MOModel> path(content().CreateModel(pathModelName));
    if (!requireModel(path.get(), pathModelName))
        return;
    // Attached, not selected: the walk step picks it.
    attach(path.get(), pathAnimationName);
    pathModels[slot] = std::move(path);
}

void SceneGameBrief::placeCharacter(std::size_t slot, const char* model,
                                    const std::vector<const char*>& animations, const char* tag,
                                    const char* selected, bool loopSelected) {
    const std::string path = ruvo::strprintf("store/models/%s.mob", model);
    ruvo::MOModel* character = content().LoadModel(path);
    if (!requireModel(character, path))
        return;
    for (const char* name : animations)
        attach(character, ruvo::strprintf("store/models/animation/%s_%s.mobsa", model, name));
    // The selected name must also be in the animations list, unless the model already carries it,
    // because nothing else attaches it here.
    if (character->hasAnimation(selected)) {
        character->playAnimation(selected);
        character->looping = loopSelected ? 1 : 0;
    } else {
        warnMissing("animation", ruvo::strprintf("%s_%s", model, selected));
    }
    if (ruvo::MOTag* at = requireTag(tag))
        placeAtTag(*character, *at);
    // The slot holds the shared model and does not own it, whereas the path made next belongs to
    // the scene.
    npcModels[slot] = character;
    makePath(slot);
}

// --- The locations ----------------------------------------------------------------------------

void SceneGameBrief::loadLocation() {
    // Several scene ids lead to one place, so each loader looks at location again to tell its hub
    // from the other scenes set there.
    switch (placeOf(location)) {
    case PLACE_TOWN:
        loadTown();
        break;
    case PLACE_GRAND_FARM:
        loadGrandFarm();
        break;
    case PLACE_PLAYER_FARM:
        loadPlayerFarm();
        break;
    case PLACE_VILLAGE:
        loadVillage();
        break;
    case PLACE_NONE:
        break;
    }
}

void SceneGameBrief::loadTown() {
    loadLocationModel("store/models/qs_town.mob");
    // Entries follow the character slots, so the cook in slot 0 has giver 6 and the mayor in slot
    // 1 has giver 5; the spare entry is filled with kNoGiver.
    giverIds = {6, 5, kNoGiver};
    // Both path names must be set before the first placeCharacter, which uses them through
    // makePath.
    pathModelName = "store/models/qs_town_anim_npc";
    pathAnimationName = "store/models/animation/qs_town_anim_npc.mobva";
    // Outside the hub no characters are placed. On it the latest level decides: at 20 nobody
    // stands here, from 21 the cook, and from 36 the mayor as well.
    if (location == kTownHub) {
        if (latestLid >= 21)
            placeCharacter(0, "npc_cook",
                           {"idle", "scarf", "stomp", "talk_1", "talk_2", "talk_3", "walk"},
                           "tag_npc_1", "idle", false);
        sceneMessage->setLoadingProgress(15);
        if (latestLid >= 36)
            placeCharacter(1, "npc_mayor", {"idle", "look", "talk_1", "talk_2", "walk"},
                           "tag_npc_2", "idle", false);
    }
    sceneMessage->setLoadingProgress(20);
    loadSkyBox("store/textures/skybox/skybox_city.");
    usePresets(*this, kTownCamera);
    loadMusic(location == kDanceScene ? "store/sounds/ogg_grv_irishdance"
                                      : "store/music/music_town");
    makeBriefMenu();
    weatherModel =
        sharedPlaying("store/models/qs_town_blizzard", "store/models/animation/qs_town_blizzard");
    sceneMessage->setLoadingProgress(25);
    static const char* const kFountains[5] = {
        "town_fontaine_water_2", "town_fontaine_water_3", "town_fontaine_water_1",
        "town_small_fontaine_water_1", "town_small_fontaine_water_2"};
    // Runs parallel to kFountains, and 0 means no report after that model: the second, third and
    // fourth fountains report 30, 40 and 50, so the bar never falls back from 25.
    static const std::uint8_t kProgressAfter[5] = {0, 30, 40, 50, 0};
    for (std::size_t i = 0; i < fountainModels.size(); ++i) {
        fountainModels[i] =
            sharedPlaying(ruvo::strprintf("store/models/%s", kFountains[i]),
                          ruvo::strprintf("store/models/animation/%s", kFountains[i]));
        if (kProgressAfter[i] != 0)
            sceneMessage->setLoadingProgress(kProgressAfter[i]);
    }
    // Cleared even when there is no location model, since tags from an earlier one would otherwise
    // stay in the list.
    snowmanTags.clear();
    if (locationModel)
        snowmanTags = locationModel->getTagsByPrefix("tag_town_snowman_");
    snowmanModel =
        sharedPlaying("store/models/town_snowman", "store/models/animation/town_snowman");
    lampGlowModel =
        sharedPlaying("store/models/town_lamp_glow", "store/models/animation/town_lamp_glow");
    sceneMessage->setLoadingProgress(70);
    grassModel = sharedPlaying("store/models/anim_grass_qs_town.mob",
                               "store/models/animation/anim_grass_qs_town");
}

void SceneGameBrief::loadGrandFarm() {
    loadLocationModel("store/models/qs_grand_farm.mob");
    giverIds = {0, 1, 8};
    pathModelName = "store/models/qs_grand_farm_anim_npc";
    pathAnimationName = "store/models/animation/qs_grand_farm_anim_npc.mobva";
    // A cutscene gets grandpa whatever the profile's progress, while the hub waits for level 8;
    // grandma below has no condition.
    if (latestLid >= 8 || isCutscene())
        placeCharacter(0, "npc_grandpa",
                       {"idle", "back", "scratch", "talk_1", "talk_2", "talk_3", "walk", "round"},
                       "tag_npc_1", "idle", false);
    sceneMessage->setLoadingProgress(16);
    placeCharacter(1, "npc_grandma",
                   {"idle", "basket", "glasses", "talk_1", "talk_2", "talk_3", "walk", "round",
                    "grief_start", "grief_circle", "grief_finish"},
                   "tag_npc_2", "idle", false);
    sceneMessage->setLoadingProgress(20);
    if (location == kGrandFarmHub && latestLid >= 81)
        placeCharacter(2, "npc_alien",
                       {"idle", "fly", "talk_1", "talk_2", "talk_3", "tilt", "walk"}, "tag_npc_3",
                       "idle", false);
    // From level 90 the trader is here and no longer on the player's farm, whose upper limit is
    // the same number, so the two must change together. He shares grandma's tag and loops "dig",
    // where the other characters do not loop their first animation.
    if (location == kGrandFarmHub && latestLid >= 90) {
        placeCharacter(3, "npc_trader",
                       {"idle", "gape", "talk_1", "talk_2", "talk_3", "walk", "round", "dig"},
                       "tag_npc_2", "dig", true);
        shovelModel = content().LoadModel("store/models/shovel.mob");
        // Set to null when unusable, so that a model without meshes or tags is not kept as if it
        // were a shovel.
        if (!requireModel(shovelModel, "store/models/shovel.mob"))
            shovelModel = nullptr;
    }
    ruvo::Logger::getInstance().warning("25");
    sceneMessage->setLoadingProgress(25);
    loadSkyBox("store/textures/skybox/skybox_grand_farm.");
    usePresets(*this, kGrandFarmCamera);
    loadMusic("store/music/music_gramps");
    ruvo::Logger::getInstance().warning("40");
    sceneMessage->setLoadingProgress(40);
    grassModel = sharedPlaying("store/models/anim_grass_qs_grand_farm.mob",
                               "store/models/animation/anim_grass_qs_grand_farm");
    makeBriefMenu();
    makeShootingTargets();
    ruvo::Logger::getInstance().warning("70");
    sceneMessage->setLoadingProgress(70);
}

void SceneGameBrief::loadPlayerFarm() {
    loadLocationModel("store/models/qs_player_farm.mob");
    giverIds = {7, kNoGiver, kNoGiver};
    pathModelName = "store/models/qs_player_farm_anim_npc";
    pathAnimationName = "store/models/animation/qs_player_farm_anim_npc.mobva";
    // The photo scene puts the avatar in slot 0 at the tag the trader uses otherwise, and gives it
    // no path. In the other scenes the avatar is in slot 1, the one that the menu click handler
    // reloads.
    if (location == kPhotoScene) {
        ruvo::MOModel* avatar = nullptr;
        loadAvatarModel(avatar, false, true);
        if (requireModel(avatar, "the player's avatar")) {
            if (avatar->hasAnimation("idle")) {
                avatar->playAnimation("idle");
                avatar->looping = 0;
            }
            if (ruvo::MOTag* at = requireTag("tag_npc_2"))
                placeAtTag(*avatar, *at);
            npcModels[0] = avatar;
        }
        photoModel = content().LoadModel("store/models/photo.mob");
        if (!requireModel(photoModel, "store/models/photo.mob"))
            photoModel = nullptr;
    } else {
        // Levels 20 to 89 show the trader: 19 is too early, and at 90 he has moved to the grand
        // farm. Cutscenes ignore the range.
        if ((latestLid >= 20 && latestLid < 90) || isCutscene())
            placeCharacter(0, "npc_trader",
                           {"idle", "gape", "talk_1", "talk_2", "talk_3", "walk", "round", "swoon"},
                           "tag_npc_2", "idle", false);
        // The avatar walks its path with no animation chosen and no tag.
        ruvo::MOModel* avatar = nullptr;
        loadAvatarModel(avatar, false, false);
        if (requireModel(avatar, "the player's avatar")) {
            npcModels[1] = avatar;
            makePath(1);
        }
    }
    sceneMessage->setLoadingProgress(20);
    static const char* const kAnimalTags[3] = {"tag_animal_1", "tag_animal_2", "tag_animal_3"};
    // Added to each cow's animation time right after the start, one value per cow in tag order.
    static const float kCowAdvance[3] = {0.3f, 0.6f, 0.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        ruvo::MOModel* cow = content().LoadModel("store/models/cow.mob");
        // Emptied before the check, so a failed load leaves an empty slot and not the cow of an
        // earlier load.
        propModels[i].reset();
        if (!requireModel(cow, "store/models/cow.mob"))
            continue;
        // Three cows come from one shared model, and each needs its own position and animation
        // time, hence an instance for each.
        std::unique_ptr<ruvo::MOModel> own(ruvo::MOModel::createInstance(cow));
        attach(own.get(), "store/models/animation/cow_idle.mobsa");
        if (own->hasAnimation("idle")) {
            own->playAnimation("idle");
            own->looping = 1;
        }
        // Out of step with each other.
        own->update(kCowAdvance[i]);
        if (ruvo::MOTag* at = requireTag(kAnimalTags[i]))
            placeAtTag(*own, *at);
        propModels[i] = std::move(own);
    }
    wharfModel = ownPlaying("store/models/qs_player_farm_wharf.mob",
                            "store/models/animation/qs_player_farm_wharf", 0.0f);
    // The kite is made and let go with the scene; nothing moves or draws it yet.
    kiteModel = ownPlaying("store/models/qs_player_farm_kite",
                           "store/models/animation/qs_player_farm_kite", 0.0f);
    // The tag model has no meshes: its tag is what it is for.
    ruvo::MOModel* kiteTags = content().LoadModel("store/models/tag_kite_qs_player_farm");
    if (ruvo::MOTag* at = kiteTags ? kiteTags->getTag("tag_kite_qs_player_farm") : nullptr) {
        kiteTagModel.reset(ruvo::MOModel::createInstance(kiteTags));
        attach(kiteTagModel.get(), "store/models/animation/tag_kite_qs_player_farm");
        if (kiteModel)
            placeAtTag(*kiteModel, *at);
    } else {
        // Covers both a tag model that did not load and one without the tag; either way the
        // warning names the tag.
        warnMissing("tag", "tag_kite_qs_player_farm");
    }
    sceneMessage->setLoadingProgress(40);
    weatherModel = sharedPlaying("store/models/leaf_fall_player_farm",
                                 "store/models/animation/leaf_fall_player_farm");
    sceneMessage->setLoadingProgress(50);
    loadSkyBox("store/textures/skybox/skybox_player_farm.dds");
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const std::int32_t w = device.getWidth(), h = device.getHeight();
    // Only these two exact sizes use the farther camera; 1280 by 800 or 1600 by 1200 gets the
    // ordinary one. The size is read once, at load.
    const bool farther = (w == 1024 && h == 768) || (w == 1280 && h == 1024);
    usePresets(*this, farther ? kPlayerFarmFartherCamera : kPlayerFarmCamera);
    loadMusic("store/music/music_home");
    sceneMessage->setLoadingProgress(60);
    makeShootingTargets();
    static const char* const kHotspots[5] = {"tag_farm_gallery", "tag_farm_shop", "tag_farm_home",
                                             "tag_farm_paddock", "tag_farm_barn"};
    // Same building order as the pick table in the input code: gallery, shop, house, yard, barn. A
    // missing tag leaves a null entry, so readers must test it.
    for (std::size_t i = 0; i < hotspotTags.size(); ++i)
        hotspotTags[i] = requireTag(kHotspots[i]);
    sceneMessage->setLoadingProgress(70);
    grassModel = sharedPlaying("store/models/anim_grass_qs_player_farm.mob",
                               "store/models/animation/anim_grass_qs_player_farm");
    // Only the hub gets the farm menu. The pointer and key code recognises it by a cast, so in the
    // other scenes here that cast gives null and the building clicks do nothing.
    if (location == kPlayerFarmHub) {
        auto farm =
            std::make_unique<AchievementsMenu>(dynamic_cast<IMainMenu*>(sceneMessage), this);
        farm->load();
        menu = std::move(farm);
    } else {
        makeBriefMenu();
    }
}

void SceneGameBrief::loadVillage() {
    loadLocationModel("store/models/qs_village.mob");
    giverIds = {4, 3, kNoGiver};
    pathModelName = "store/models/qs_village_anim_npc";
    pathAnimationName = "store/models/animation/qs_village_anim_npc.mobva";
    if (location == kVillageHub) {
        // At levels 51 to 65 the confectioner stands here alone; from 66 the elder joins her place
        // in the village.
        if (latestLid >= 51)
            placeCharacter(0, "npc_confect",
                           {"idle", "stomp", "talk_1", "talk_2", "walk", "grief_start",
                            "grief_finish", "grief_circle"},
                           "tag_npc_1", "idle", false);
        sceneMessage->setLoadingProgress(30);
        if (latestLid >= 66)
            placeCharacter(1, "npc_elder",
                           {"idle", "pipe", "smoke", "stick", "talk_1", "talk_2", "talk_3", "walk"},
                           "tag_npc_2", "idle", false);
    }
    sceneMessage->setLoadingProgress(40);
    // Files count from 1 and slots from 0, so slot 0 holds bug_1. A bug that is missing leaves
    // null in its slot.
    for (std::size_t i = 0; i < bugModels.size(); ++i)
        bugModels[i] = sharedPlaying(ruvo::strprintf("store/models/bug_%zu", i + 1),
                                     ruvo::strprintf("store/models/animation/bug_%zu", i + 1));
    bugsPathModel = sharedPlaying("store/models/bugs_path_qs_village",
                                  "store/models/animation/bugs_path_qs_village");
    static const char* const kBugTags[3] = {"tag_bug_1", "tag_bug_2", "tag_bug_3"};
    for (std::size_t i = 0; i < bugTags.size(); ++i) {
        // These tags belong to the bugs' path model and not to the location model, so requireTag
        // cannot find them. If the path model itself is missing, sharedPlaying has already warned
        // and the tags add nothing to the log.
        bugTags[i] = bugsPathModel ? bugsPathModel->getTag(kBugTags[i]) : nullptr;
        if (bugsPathModel && !bugTags[i])
            warnMissing("tag", kBugTags[i]);
    }
    grassModel = sharedPlaying("store/models/anim_grass_qs_village.mob",
                               "store/models/animation/anim_grass_qs_village");
    sceneMessage->setLoadingProgress(50);
    loadSkyBox("store/textures/skybox/skybox_village.dds");
    usePresets(*this, kVillageCamera);
    sceneMessage->setLoadingProgress(60);
    loadMusic("store/music/music_village");
    makeBriefMenu();
    sceneMessage->setLoadingProgress(70);
    tornadoModel = sharedPlaying("store/models/tornado.mob", "store/models/animation/tornado");
    tornadoPathModel =
        sharedPlaying("store/models/tornado_path.mob", "store/models/animation/tornado_path");
    // The final true rewinds the shared sand model to frame 0, so each load starts its animation
    // from the beginning; the other shared props simply play on.
    sandModel = sharedPlaying("store/models/game_village_sand",
                              "store/models/animation/game_village_sand", true);
}

// --- Trees ------------------------------------------------------------------------------------

void SceneGameBrief::loadTrees() {
    // Null means the trees keep the material they were loaded with, which is the case for every
    // scene that is not one of the four hubs.
    const char* planetMaterial = nullptr;
    const char* envMaterial = nullptr;
    switch (location) {
    case kTownHub:
        planetMaterial = "planet_tree_winter.mom";
        envMaterial = "env_tree_winter.mom";
        break;
    case kGrandFarmHub:
    case kVillageHub:
        planetMaterial = "planet_tree_autumn.mom";
        envMaterial = "env_tree_autumn.mom";
        break;
    case kPlayerFarmHub:
        planetMaterial = "planet_tree.mom";
        envMaterial = "env_tree.mom";
        break;
    default:
        break;
    }
    for (std::int32_t n = 1; n <= 4; ++n) {
        // The reference member ties each entry to the scene's own slot, so resetting through a
        // const Kind still fills envTrees or planetTrees and not a temporary.
        struct Kind {
            std::unique_ptr<ruvo::MOModel>& tree;
            const char* stem;
            const char* material;
        };
        for (const Kind& kind :
             {Kind{envTrees[std::size_t(n - 1)], "env_tree", envMaterial},
              Kind{planetTrees[std::size_t(n - 1)], "planet_tree", planetMaterial}}) {
            kind.tree.reset();
            // Trees are optional: a missing one leaves its slot empty.
            ruvo::MOModel* shared =
                content().LoadModel(ruvo::strprintf("store/models/%s_%d.mob", kind.stem, n));
            // Uses hasMeshes and not requireModel, so nothing is logged, and a model with tags
            // alone does not count as a tree.
            if (!hasMeshes(shared))
                continue;
            kind.tree.reset(ruvo::MOModel::createInstance(shared));
            attach(kind.tree.get(),
                   ruvo::strprintf("store/models/animation/%s_%d.mobva", kind.stem, n));
            // Instances are rewound before they play, so all trees begin at frame 0 whatever the
            // shared model was doing.
            if (kind.tree->hasAnimation(kProcess)) {
                kind.tree->SetAnimation(kProcess);
                kind.tree->setFrame(0);
            }
            playProcess(kind.tree.get());
            // Only the first mesh takes the location's material; further meshes of the tree keep
            // their own.
            if (kind.material)
                if (ruvo::WrappedMesh* first = kind.tree->getWrappedMeshByIndex(0))
                    first->setMaterial(kind.material);
        }
    }
}

} // namespace grv
