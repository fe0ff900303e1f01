// The story scene: construction and tear-down, the order of its load, the common sounds and the
// player's farm help notices.
#include "frontend/scene_game_brief.h"

#include "core/device_manager.h"
#include "core/feature_table.h"
#include "core/logger.h"
#include "core/string_utils.h"
#include "core/variable.h"
#include "frontend/scene_message.h"
#include "graphics/ribbon_trail.h"
#include "profile/profile_manager.h"
#include "resource/mo_emitter.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "sound/sound_manager.h"
#include "ui/achievements_menu.h"
#include "ui/brief_menu.h"
#include "world/shooting.h"

#include <cstring>

namespace grv {

namespace {

// Name of the content scope that the constructor opens and the destructor gives back as its last
// step.
const char* const kContentScope = "SceneGameBrief";
constexpr float kFieldOfView = 45.0f;
constexpr float kMusicVolume = 0.6f;
constexpr float kCarScale = 2.5f;
// The location whose stand gets "car_3" in load(); the others get "car_2".
constexpr std::int32_t kCarThreeScene = 20;

ruvo::ContentManager& content() {
    return ruvo::ContentManager::getInstance();
}

// The farm's help notices, in the order they are added.
struct HelpNotice {
    // Name of the trigger, which onTrigger() compares to find its way back to the row, so it has
    // to be unique in the table.
    const char* trigger;
    std::int32_t eventType;
    std::int32_t op;
    std::int32_t param;
    // Help notification flag of the profile: a notice whose flag is set is not armed, and showing
    // the notice sets it.
    std::int32_t helpIndex;
    const char16_t* text;
};

// The one notice that runs on a timer, and the one mainHelpPending stands for.
constexpr std::int32_t kMainHelpIndex = 35;
// The first row fires once the timer reaches kMainHelpDelayMs; the others wait for a story event
// whose parameter equals theirs, 1 to 5. Each parameter is used once, so one event raises one
// notice.
const HelpNotice kHelpNotices[] = {
    {"help_notification_farm_main", TRIGGER_EVENT_TIMER, TRIGGER_OP_GREATER_EQUAL,
     SceneGameBrief::kMainHelpDelayMs, kMainHelpIndex, u"$description_21"},
    {"help_notification_farm_achievements", TRIGGER_EVENT_STORY, TRIGGER_OP_EQUAL, 1, 36,
     u"$description_22"},
    {"help_notification_farm_animals", TRIGGER_EVENT_STORY, TRIGGER_OP_EQUAL, 3, 39,
     u"$description_25"},
    {"help_notification_farm_collections", TRIGGER_EVENT_STORY, TRIGGER_OP_EQUAL, 2, 38,
     u"$description_28"},
    {"help_notification_farm_customization", TRIGGER_EVENT_STORY, TRIGGER_OP_EQUAL, 4, 37,
     u"$description_23"},
    {"help_notification_farm_shop", TRIGGER_EVENT_STORY, TRIGGER_OP_EQUAL, 5, 40,
     u"$description_24"},
};

} // namespace

SceneGameBrief::SceneGameBrief(ISceneMessage* owner, std::int32_t id) : SceneGame(owner) {
    // Pushed before load() brings in any content, and matched by the one popScope() in the
    // destructor.
    content().pushScope(kContentScope);
    location = id;
}

SceneGameBrief::~SceneGameBrief() {
    // The sounds and models below belong to the scope: everything that still plays or points at
    // them goes before the scope is given back.
    if (ruvo::SoundManager* manager = ruvo::DeviceManager::getInstance().getSoundManager())
        manager->stopAll();
    sounds.stopAll();
    menu.reset();
    for (auto& target : shootingTargets)
        target.reset();
    for (auto& trail : trails)
        trail.reset();
    wharfModel.reset();
    kiteModel.reset();
    kiteTagModel.reset();
    ufoSparksModel.reset();
    groundUfoModel.reset();
    ufoLightModel.reset();
    ufoGlowModel.reset();
    footprints.clear();
    for (auto* models : {&propModels, &planetTrees, &envTrees, &pathModels})
        for (auto& model : *models)
            model.reset();
    // The map holds plain pointers that this class owns. The "root" emitter was built on
    // locationModel, so the emitters are deleted before the model.
    for (auto& entry : emitters)
        delete entry.second;
    emitters.clear();
    delete locationModel;
    // The base destructor still runs after this body, so no pointer to the deleted model is left
    // behind.
    locationModel = nullptr;
    // The help notices were armed with this scene as their handler, so they go while it still
    // exists.
    clearTriggers();
    sounds.sounds.clear();
    content().popScope();
}

// Groups the location ids by the place they are set in. An id that is not listed, such as 19,
// gives PLACE_NONE, so a new location needs a case here.
SceneGameBrief::Place SceneGameBrief::placeOf(std::int32_t id) {
    switch (id) {
    case 4:
    case 14:
    case 15:
    case 16:
    case 24:
    case 27:
    case kCreditsId:
        return PLACE_TOWN;
    case 5:
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
    case 20:
    case 21:
    case 22:
    case 25:
        return PLACE_GRAND_FARM;
    case 6:
    case 12:
    case 23:
    case 26:
        return PLACE_PLAYER_FARM;
    case 7:
    case 17:
    case 18:
        return PLACE_VILLAGE;
    default:
        return PLACE_NONE;
    }
}

void SceneGameBrief::load() {
    // Each load starts with an empty set, so something still missing after a reload is warned
    // about again.
    warned.clear();
    outroStage = 0;
    SceneGame::load();
    helpDialogOpen = false;
    // Progress is reported as fixed marks, 2, 10, 80 and 90; a step added between them should keep
    // the numbers rising.
    sceneMessage->setLoadingProgress(2);

    shadowTexture = content().LoadTexture2D("store/textures/shadow.", true);
    npcTrailTexture = content().LoadTexture2D("store/textures/footprint/npc_trail.", true);
    chickenTrailTexture = content().LoadTexture2D("store/textures/footprint/chicken_trail.", true);
    cloudModels[0] =
        sharedPlaying("store/models/anim_clouds_1.mob", "store/models/animation/anim_clouds_1");
    cloudModels[1] =
        sharedPlaying("store/models/anim_clouds_2.mob", "store/models/animation/anim_clouds_2");
    godraysModel = sharedPlaying("store/models/godrays.mob", "store/models/animation/godrays");
    static const char* const kTreeMaterials[3] = {"store/models/materials/planet_tree.mom",
                                                  "store/models/materials/planet_tree_autumn.mom",
                                                  "store/models/materials/planet_tree_winter.mom"};
    // The loop runs over treeMaterials but reads kTreeMaterials, which has three paths, so
    // enlarging the member means adding paths as well.
    for (std::size_t i = 0; i < treeMaterials.size(); ++i)
        treeMaterials[i] = content().LoadMaterial(kTreeMaterials[i]);

    loadCommonSounds();
    sceneMessage->setLoadingProgress(10);

    // Cleared ahead of loadLocation(), so whatever a location does not set is null and not a
    // pointer from an earlier load.
    npcModels.fill(nullptr);
    grassModel = nullptr;
    weatherModel = nullptr;
    fountainModels.fill(nullptr);
    bugsPathModel = nullptr;
    // The level list opens lid 1 when it is first made; a profile without any open level counts
    // as lid 0, where only the characters due at every lid stand.
    const LevelRecord* latest = ProfileManager::getInstance().getLatestOpenLevel();
    latestLid = latest ? latest->lid : 0;

    // Comes after latestLid is known and before everything below that reads menu or locationModel.
    loadLocation();

    // The three hubs open their brief at once, provided the menu is a BriefMenu. The player's farm
    // arms its help notices instead, and other locations do neither.
    if (location == kTownHub || location == kGrandFarmHub || location == kVillageHub) {
        if (auto* brief = dynamic_cast<BriefMenu*>(menu.get()))
            brief->showBrief();
    } else if (location == kPlayerFarmHub) {
        armHelpNotices();
    }

    setupCutscene();
    if (location == kCreditsId)
        setUpCredits();

    // The name used in lookups is "chicken", not the file's name.
    sounds.LoadSound("store/sounds/sfx_chicken_2", "chicken");
    sounds.LoadSound("store/sounds/sfx_bear_1", "sfx_bear_1");

    // locationModel is already the scene's own instance of the shared location model (the
    // location made it so that no shared model ever sits in the base's owned slot).

    if (locationModel && ruvo::FeatureTable::getInstance().isEnabled("SCENE_BRIEF_TREE")) {
        // The emitter below is bound to this tag by name, so the tag is added first, at the
        // model's origin and at normal scale.
        if (ruvo::MOTag* root = locationModel->addTag("root")) {
            root->position = {0.0f, 0.0f, 0.0f};
            root->scale = {1.0f, 1.0f, 1.0f};
            root->setDirty();
        }
        // operator[] adds a null entry when there is none, and deleting null does nothing. An
        // emitter already stored under the name is freed before its slot is overwritten below.
        delete emitters["root"];
        auto* emitter = new ruvo::MOEmitter(locationModel, "root");
        emitter->setParticlesEffectName(location == kTownHub ? "snow" : "magic_light");
        emitter->setEnabled(true);
        emitters["root"] = emitter;
    }

    sceneMessage->setLoadingProgress(80);
    loadTrees();
    // Cleared outside the test for locationModel, so without a location model the lists end up
    // empty and carModel null, with nothing left from an earlier load.
    envTreeTags.clear();
    planetTreeTags.clear();
    carModel = nullptr;
    if (locationModel) {
        envTreeTags = locationModel->getTagsByPrefix("tag_env_tree_");
        planetTreeTags = locationModel->getTagsByPrefix("tag_planet_tree_");
        // The tag is called "tag_car_2" for both cars; only the model put on it differs.
        if (ruvo::MOTag* stand = locationModel->getTag("tag_car_2")) {
            const char* car = location == kCarThreeScene ? "car_3" : "car_2";
            ruvo::MOModel* model = content().LoadModel(ruvo::strprintf("store/models/%s", car));
            // The car is placed only if its model loaded. A missing animation is tolerated, and
            // the car then stands still.
            if (requireModel(model, car)) {
                if (ruvo::MOAnimation* animation = content().LoadAnimation(
                        ruvo::strprintf("store/models/animation/%s.mobva", car)))
                    model->AddAnimation(animation);
                placeAtTag(*model, *stand);
                // Set after placeAtTag(), so the car ends up at 2.5 whatever scale the placing
                // gave it.
                model->scale = {kCarScale, kCarScale, kCarScale};
                carModel = model;
            }
        }
    }

    sceneMessage->setLoadingProgress(90);
    setCamera(nearPosition.x, nearPosition.y, nearPosition.z, nearTarget.x, nearTarget.y,
              nearTarget.z, kFieldOfView);
    // The hubs open at full zoom-in.
    zoomRatio = 1.0f;
    zoomBlend = 1.0f;

    // Music that cannot be found costs a warning and the scene goes on without it. The volume is
    // set first, so playing starts at 0.6.
    if (ruvo::Sound* music = requireSound("theme1")) {
        music->setVolume(kMusicVolume);
        music->playLooped();
    }
    // The town's fountains are heard in every town scene but the credits.
    if (placeOf(location) == PLACE_TOWN && location != kCreditsId)
        if (ruvo::Sound* fountain = requireSound("sfx_fountain"))
            fountain->playLooped();
}

void SceneGameBrief::loadCommonSounds() {
    // Rows are name first, then path, the reverse of what LoadSound() takes. The rows with "_q_"
    // give further names to the walking files, so each can be asked for by its own name.
    static const char* const kCommonSounds[][2] = {
        {"menu_click", "store/sounds/sfx_menu_click"},
        {"sfx_alien_plate_fly", "store/sounds/sfx_alien_plate_fly.wav"},
        {"sfx_animal_steal", "store/sounds/sfx_animal_steal.wav"},
        {"sfx_bear_fall", "store/sounds/sfx_bear_fall.wav"},
        {"sfx_car_door", "store/sounds/sfx_car_door.wav"},
        {"sfx_fountain", "store/sounds/sfx_fountain.wav"},
        {"sfx_grond_rub", "store/sounds/sfx_grond_rub.wav"},
        {"sfx_kolesic", "store/sounds/sfx_kolesic.wav"},
        {"sfx_plate_broken", "store/sounds/sfx_plate_broken.wav"},
        {"sfx_plate_desant", "store/sounds/sfx_plate_desant.wav"},
        {"sfx_plate_down", "store/sounds/sfx_plate_down.wav"},
        {"sfx_plate_land", "store/sounds/sfx_plate_land.wav"},
        {"sfx_plate_light", "store/sounds/sfx_plate_light.wav"},
        {"sfx_plate_slow", "store/sounds/sfx_plate_slow.wav"},
        {"sfx_plate_sparks", "store/sounds/sfx_plate_sparks.wav"},
        {"sfx_plate_stall", "store/sounds/sfx_plate_stall.wav"},
        {"sfx_run_earth", "store/sounds/sfx_run_earth.wav"},
        {"sfx_stone_run", "store/sounds/sfx_stone_run.wav"},
        {"sfx_stone_run2", "store/sounds/sfx_stone_run2.wav"},
        {"sfx_stone_walk", "store/sounds/sfx_stone_walk.wav"},
        {"sfx_trader_fallout", "store/sounds/sfx_trader_fallout.wav"},
        {"sfx_cow_2", "store/sounds/sfx_cow_2.wav"},
        {"sfx_walk_earth", "store/sounds/sfx_walk_earth.wav"},
        {"sfx_walk_earth_q_1", "store/sounds/sfx_walk_earth.wav"},
        {"sfx_walk_earth_q_2", "store/sounds/sfx_walk_earth.wav"},
        {"sfx_walk_earth_q_3", "store/sounds/sfx_walk_earth.wav"},
        {"sfx_stone_walk_q_1", "store/sounds/sfx_stone_walk.wav"},
        {"sfx_stone_walk_q_2", "store/sounds/sfx_stone_walk.wav"},
    };
    for (const auto& [name, path] : kCommonSounds)
        sounds.LoadSound(path, name);
}

void SceneGameBrief::armHelpNotices() {
    const ProfileManager& profile = ProfileManager::getInstance();
    for (const HelpNotice& notice : kHelpNotices) {
        // Notices this profile has already seen get no trigger, so mainHelpPending is raised only
        // while the main one is still to come.
        if (profile.isHelpNotificationDone(notice.helpIndex))
            continue;
        addTrigger(notice.trigger, notice.eventType, notice.op, notice.param,
                   ruvo::Variable(std::int32_t(0)));
        // Makes onTrigger() of this scene the receiver. The trigger is found by name, so it has to
        // be added first.
        setTriggerHandler(notice.trigger, this);
        if (notice.helpIndex == kMainHelpIndex)
            mainHelpPending = true;
    }
}

// Finds the notice by the trigger's name and shows its text. A trigger that is not in the table
// runs through the loop and changes nothing.
void SceneGameBrief::onTrigger(Trigger& trigger) {
    for (const HelpNotice& notice : kHelpNotices) {
        if (trigger.name != notice.trigger)
            continue;
        if (menu) {
            menu->showDialog(true);
            menu->showHelperText(notice.text, true);
            menu->setWindowLocked(true);
        }
        ProfileManager::getInstance().markHelpShown(notice.helpIndex);
        // Only the player's farm menu keeps a flag of its own for an open help; for any other menu
        // the cast gives null and the step is skipped.
        if (auto* farm = dynamic_cast<AchievementsMenu*>(menu.get()))
            farm->helpOpen = true;
        if (notice.helpIndex == kMainHelpIndex)
            mainHelpPending = false;
        helpDialogOpen = true;
        return;
    }
}

void SceneGameBrief::playSound(const std::string& name, float volume) {
    ruvo::Sound* sound = sounds.getSound(name);
    // A sound still playing is neither restarted nor changed in volume, so this can be called
    // repeatedly while something goes on. An unknown name is passed over without a warning, unlike
    // in requireSound().
    if (!sound || sound->isPlaying())
        return;
    sound->setVolume(volume);
    sound->play();
}

// Still returns null for a missing sound after warning about it, so callers have to test the
// result.
ruvo::Sound* SceneGameBrief::requireSound(const char* name) {
    ruvo::Sound* sound = sounds.getSound(name);
    if (!sound)
        warnMissing("sound", name);
    return sound;
}

void SceneGameBrief::warnMissing(const std::string& what, const std::string& name) {
    // insert() reports false for a pair already in the set, so "sound theme1" is logged once per
    // load however often it is asked for.
    if (!warned.insert(what + " " + name).second)
        return;
    ruvo::Logger::getInstance().warning("SceneGameBrief::load() Scene %d: no %s '%s'\n", location,
                                        what.c_str(), name.c_str());
}

} // namespace grv
