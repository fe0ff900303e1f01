// What each cut-scene puts on its stage (load step 7): the stage models with their "process"
// animations, the characters in their slots, the props, the avatar, the ufo parts, the trails,
// the camera tags and the truck's sound. Data the store lacks is skipped with one warning per
// name and load. The credits and the outro set up their own stages.
#include "frontend/scene_game_brief.h"

#include "core/device_manager.h"
#include "core/string_utils.h"
#include "frontend/avatar_model.h"
#include "frontend/cutscene_actions.h"
#include "graphics/ribbon_trail.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "ui/brief_menu.h"

namespace grv {

namespace {

// The one animation name shared by stages, smoke tube, ufo sparks and ground ufo; loadStages
// starts it by itself on the first stage.
const char* const kProcess = "process";
// Seconds the first cut-scene's cow is stepped forward once, right after it is made, so its idle
// does not begin on the opening frame.
constexpr float kCowAdvance = 0.3f;
constexpr float kTraderFreeze = 0.5f;
constexpr float kTrailWidth = 12.0f;
constexpr float kRobotTrailWidth = 8.0f;
// A window 1000 high gives a starting scroll of 1100, a tenth of a window past the bottom edge.
constexpr float kCreditsStartBelow = 1.1f; // window heights

ruvo::ContentManager& content() {
    return ruvo::ContentManager::getInstance();
}

// A null from LoadAnimation leaves the model as it was, so one absent animation does not stop the
// rest of a list. Callers attach first and play afterwards, because play selects by name among
// what the model already holds.
void attach(ruvo::MOModel& model, const std::string& animation) {
    if (ruvo::MOAnimation* loaded = content().LoadAnimation(animation))
        model.AddAnimation(loaded);
}

// Selected and playing, looping as asked; an animation the model lacks is only logged.
void play(ruvo::MOModel& model, const char* name, bool loop) {
    // The loop flag is written after the call, so the argument has the last word whatever the call
    // does to it.
    model.playAnimation(name);
    model.looping = loop ? 1 : 0;
}

// The lists come in two forms. Those for makeProp hold whole file names, so "cow_idle" becomes
// store/models/animation/cow_idle.mobsa, while the animation is then played by its short name,
// "idle".
const std::vector<const char*> kCowLight{"cow_idle", "cow_eat"};
const std::vector<const char*> kCowScared{"cow_idle", "cow_eat", "cow_fear"};
const std::vector<const char*> kChickensOne{"chicken_idle", "chicken_eat", "chicken_walk",
                                            "chicken_run", "chicken_fear"};
const std::vector<const char*> kChickensLight{"chicken_idle", "chicken_eat"};
// Whole file names again, because the helper is made as a prop in the scenes that use this list.
// Passing it to loadCharacter would put the model's name in the path twice.
const std::vector<const char*> kHelperOne{"npc_helper_1_sorrow", "npc_helper_1_walk",
                                          "npc_helper_1_idle_2", "npc_helper_1_idle",
                                          "npc_helper_1_happy"};
// Short names from here on: loadCharacter puts the model's name in front, so "walk" for npc_trader
// becomes store/models/animation/npc_trader_walk.mobsa.
const std::vector<const char*> kTrader{"walk", "talk_1", "talk_2", "talk_3", "idle"};
const std::vector<const char*> kAlien{"idle", "fly", "talk_1", "talk_2", "talk_3", "tilt", "walk"};
const std::vector<const char*> kMayor{"idle", "look", "talk_1", "talk_2", "walk"};
const std::vector<const char*> kCook{"idle", "talk_1", "talk_2", "talk_3", "walk"};

} // namespace

// Each case loads its stages first, since camera tags and tagged props are looked up on stage 1.
// Cases that end in break go on to lock the camera; the default case returns before that.
void SceneGameBrief::setupCutscene() {
    switch (location) {
    case kCutsceneOne: {
        loadStages("cut_scene_1", 3);
        makeTrails(5);
        loadTruckSound();
        useCameraTags("tag_cam_1", "tag_cam_target_1");
        propModels[0] = makeProp("cow", kCowLight, "mobsa", "idle", false, "tag_animal_1");
        if (propModels[0])
            propModels[0]->update(kCowAdvance);
        makeChickens(kChickensOne);
        // The avatar must be in slot 2 before the loop below, which turns the two keepers towards
        // that slot's position.
        loadAvatar(2, true, false);
        static const char* const kKeeperTags[2] = {"tag_npc_1", "tag_npc_2"};
        // Slots 0 and 1 are not loaded here; the models they already hold are moved onto the
        // stage. Each is placed before it is turned, because the direction to the avatar depends
        // on where it stands.
        for (std::size_t i = 0; i < 2; ++i) {
            placeAtStageTag(npcModels[i], 1, kKeeperTags[i]);
            if (npcModels[2])
                turnModelTowards(npcModels[i], matrixTranslation(npcModels[2]->transform),
                                 kTurnTenth, false, 1.5f);
        }
        // loadCharacter only attaches animations, so the idle has to be started separately.
        loadCharacter(3, "npc_helper_2", {"walk", "sorrow", "round", "idle", "happy"});
        if (npcModels[3])
            play(*npcModels[3], "idle", false);
        if (BriefMenu* brief = briefMenu())
            brief->setDialogActive(true);
        break;
    }
    // Location ids and folder numbers run apart: 9 loads cut_scene_2, 10 loads cut_scene_2_5 and
    // 24 loads cut_scene_15.
    case 9:
        loadStages("cut_scene_2", 4);
        loadTruckSound();
        useCameraTags("tag_cam_1", "tag_cam_target_1");
        propModels[0] = makeProp("cow", kCowScared, "mobsa", "idle", false, "tag_cow");
        // A null tag means the prop is not placed on the stage here.
        propModels[2] = makeProp("ufo", {"ufo_idle"}, "mobva", "idle", true, nullptr);
        makeUfoGlow(true, false);
        makeUfoLight();
        loadAvatar(2, false, false);
        break;
    case 10:
        loadStages("cut_scene_2_5", 3);
        propModels[0] = makeProp("bear", {"bear_walk", "bear_run", "bear_appearance"}, "mobsa",
                                 "run", false, "tag_bear");
        propModels[1] = makeProp("ufo", {"ufo_idle"}, "mobva", "idle", true, nullptr);
        propModels[2] =
            makeProp("pig", {"pig_idle", "pig_eat"}, "mobsa", "idle", false, "tag_chicken_1");
        makeUfoGlow(true, true);
        makeUfoLight();
        loadAvatar(2, false, false);
        break;
    case 11: {
        loadStages("cut_scene_3", 1);
        propModels[0] = makeProp("cow", kCowLight, "mobsa", "idle", false, "tag_cow");
        makeChickens(kChickensLight);
        loadAvatar(2, false, false);
        loadCharacter(3, "npc_trader", kTrader);
        break;
    }
    case 13: {
        loadStages("cut_scene_4_5", 1);
        useCameraTags("tag_cam_4_5", "tag_cam_target_4_5");
        propModels[0] = makeProp("cow", kCowScared, "mobsa", "idle", false, "tag_cow");
        loadAvatar(2, false, false);
        const char* const smoke = "store/models/smoke_tube";
        // This is the content manager's own model rather than an instance made by makeProp. The
        // member is set only once the model has passed the check, and renderWorld advances and
        // draws it whenever it is set.
        ruvo::MOModel* tube = content().LoadModel(smoke);
        if (requireModel(tube, smoke)) {
            attach(*tube, "store/models/animation/smoke_tube");
            play(*tube, kProcess, true);
            placeAtStageTag(tube, 1, "tag_tube_smoke");
            smokeTubeModel = tube;
        }
        break;
    }
    case 14:
        loadStages("cut_scene_5", 2);
        loadAvatar(0, false, false);
        loadCharacter(1, "npc_mayor", kMayor);
        break;
    case 15:
        loadStages("cut_scene_6", 1);
        loadAvatar(0, false, false);
        loadCharacter(1, "npc_cook", kCook);
        break;
    case 16:
        loadStages("cut_scene_7", 2);
        loadAvatar(0, false, false);
        loadCharacter(1, "npc_cook", kCook);
        loadCharacter(2, "npc_mayor", kMayor);
        break;
    case 17:
        loadStages("cut_scene_8", 2);
        loadAvatar(0, false, false);
        loadCharacter(1, "npc_elder", {"idle", "talk_1", "talk_2", "talk_3", "walk"});
        break;
    case 18:
        loadStages("cut_scene_9", 4);
        loadAvatar(0, false, false);
        loadCharacter(1, "npc_confect",
                      {"idle", "stomp", "talk_1", "talk_2", "walk", "run", "round", "grief_start",
                       "grief_finish", "grief_circle"});
        break;
    case 20: {
        loadStages("cut_scene_11", 2);
        // Four trails leave the fifth slot alone; renderWorld tests that one separately from the
        // first four.
        makeTrails(4);
        loadAvatar(2, false, false);
        propModels[0] = makeProp("ufo", {"ufo_idle"}, "mobva", "idle", true, nullptr);
        loadTruckSound();
        ufoSparksModel = makeProp("ufo_sparks", {"ufo_sparks"}, "mobva", kProcess, true, nullptr);
        // The animation is attached but not started, unlike in case 21, which selects it and jumps
        // to its end.
        groundUfoModel = makeProp("ground_ufo", {"ground_ufo"}, "mobva", nullptr, false, nullptr);
        break;
    }
    case 21:
        loadStages("cut_scene_12", 1);
        loadAvatar(2, false, false);
        loadCharacter(3, "npc_alien", kAlien);
        propModels[0] = makeProp("ufo", {}, "mobva", nullptr, false, nullptr);
        propModels[1] = makeProp("npc_helper_1", kHelperOne, "mobsa", "sorrow", true, nullptr);
        groundUfoModel = makeProp("ground_ufo", {"ground_ufo"}, "mobva", kProcess, false, nullptr);
        // Shows the ground ufo in its final pose from the start. The animation is selected by
        // makeProp beforehand, so there is a last frame to go to, and it does not loop.
        if (groundUfoModel)
            groundUfoModel->goToLastFrame();
        break;
    case 22:
        loadStages("cut_scene_13", 2);
        // loadStages starts only the first stage, so the second one's looping animation is started
        // here.
        if (ruvo::MOModel* second = stageModels[1]) {
            second->playAnimation(kProcess);
            second->looping = 1;
        }
        loadAvatar(2, false, true);
        loadCharacter(3, "npc_alien", kAlien);
        propModels[0] = makeProp("ufo", {}, "mobva", nullptr, false, nullptr);
        propModels[1] = makeProp("npc_helper_1", kHelperOne, "mobsa", "idle", true, nullptr);
        break;
    case 23:
        loadStages("cut_scene_14", 5);
        loadAvatar(1, false, true);
        propModels[3] = makeProp("ufo", {"ufo_idle"}, "mobva", "idle", true, nullptr);
        makeUfoLight();
        makeUfoGlow(false, true);
        break;
    case 24: {
        loadStages("cut_scene_15", 2);
        loadCharacter(0, "npc_cook", {"idle", "round"});
        loadCharacter(1, "npc_mayor", kMayor);
        loadCharacter(2, "npc_confect", {"idle", "round"});
        loadCharacter(3, "npc_elder", {"idle", "smoke", "round"});
        loadCharacter(4, "npc_alien", kAlien);
        loadCharacter(5, "npc_grandma", {"idle", "basket", "glasses", "round"});
        loadCharacter(6, "npc_grandpa", {"idle", "walk", "talk_1", "round"});
        loadCharacter(7, "npc_trader",
                      {"idle", "gape", "talk_1", "talk_2", "talk_3", "walk", "round", "swoon"});
        // The trader stands frozen in mid-stride until the playback moves him.
        if (ruvo::MOModel* trader = npcModels[7]) {
            play(*trader, "walk", false);
            trader->update(kTraderFreeze);
            // Cleared last: the walk has to be started and stepped half a second in before it is
            // stopped. renderWorld still calls update on him in each drawn frame.
            trader->playing = 0;
        }
        // Slots 0 to 7 are taken by the cast above, so the avatar goes into the ninth.
        loadAvatar(8, false, false);
        propModels[0] = makeProp("ufo", {"ufo_idle"}, "mobva", "idle", true, nullptr);
        propModels[1] = makeProp("npc_helper_1", kHelperOne, "mobsa", "idle", false, nullptr);
        makeUfoGlow(false, true);
        makeUfoLight();
        break;
    }
    case 25:
        loadStages("cut_scene_16", 1);
        loadCharacter(1, "npc_trader", {"idle", "work_in", "work_1", "work_2", "dig"});
        shovelModel = content().LoadModel("store/models/shovel.mob");
        // Clearing the pointer keeps a rejected model out of renderWorld, which draws the shovel
        // whenever the pointer is set.
        if (!requireModel(shovelModel, "store/models/shovel.mob"))
            shovelModel = nullptr;
        break;
    case 26:
        // The player's farm placed the grown-up avatar and the photo already.
        loadStages("cut_scene_intro", 1);
        break;
    case kOutroId:
        loadOutroDance();
        // The credits text starts below the window, as the credits' own does.
        creditsScroll = float(ruvo::DeviceManager::getInstance().getHeight()) * kCreditsStartBelow;
        break;
    default:
        // 19, 28 and 29 have no stage; the credits set up their own.
        return;
    }
    // The stage tags carry the camera from the first frame on, not the hub's zoom presets.
    cameraLocked = true;
}

// Files count from 1 and slots from 0, so stage_3 goes to slot 2. Counts above kStageCount are cut
// off there.
void SceneGameBrief::loadStages(const char* folder, std::int32_t count) {
    for (std::int32_t k = 1; k <= count && k <= kStageCount; ++k) {
        const std::string path = ruvo::strprintf("store/cut_scenes/%s/stage_%d", folder, k);
        ruvo::MOModel* stage = content().LoadModel(path);
        // Skipping without closing the gap keeps the numbering: if stage_2 is absent, stage_3
        // still lands in slot 2 and slot 1 is left untouched.
        if (!requireModel(stage, path))
            continue;
        attach(*stage, path + ".mobva");
        // The check covers a stage whose animation did not load. Later stages are left unstarted
        // here.
        if (k == 1 && stage->hasAnimation(kProcess))
            play(*stage, kProcess, false);
        stageModels[std::size_t(k - 1)] = stage;
    }
}

// The slot is written only after the model has passed the check, so a failed load keeps its former
// occupant. Animations are added to the content manager's model itself, not to an instance, and
// none is started.
void SceneGameBrief::loadCharacter(std::size_t slot, const char* model,
                                   const std::vector<const char*>& animations) {
    const std::string path = ruvo::strprintf("store/models/%s.mob", model);
    ruvo::MOModel* character = content().LoadModel(path);
    if (!requireModel(character, path))
        return;
    for (const char* name : animations)
        attach(*character, ruvo::strprintf("store/models/animation/%s_%s.mobsa", model, name));
    // Replaces whoever the location put there; that slot's path model is left unused.
    npcModels[slot] = character;
}

// The model is loaded into a local pointer first, so a failure does not disturb whoever is in the
// slot. The two flags go unchanged to loadAvatarModel.
void SceneGameBrief::loadAvatar(std::size_t slot, bool childOnly, bool adultOnly) {
    ruvo::MOModel* avatar = nullptr;
    loadAvatarModel(avatar, childOnly, adultOnly);
    if (requireModel(avatar, "the player's avatar"))
        npcModels[slot] = avatar;
}

// Returns a prop the caller owns, or null if the model is absent, so callers check before touching
// the result. A null playing leaves it unstarted, and a null at leaves it unplaced.
std::unique_ptr<ruvo::MOModel> SceneGameBrief::makeProp(const char* model,
                                                        const std::vector<const char*>& animations,
                                                        const char* extension, const char* playing,
                                                        bool loop, const char* at) {
    const std::string path = ruvo::strprintf("store/models/%s.mob", model);
    ruvo::MOModel* shared = content().LoadModel(path);
    if (!requireModel(shared, path))
        return nullptr;
    // Each prop gets its own instance, so several chickens made from one model can stand at
    // different tags.
    std::unique_ptr<ruvo::MOModel> own(ruvo::MOModel::createInstance(shared));
    for (const char* name : animations)
        attach(*own, ruvo::strprintf("store/models/animation/%s.%s", name, extension));
    if (playing)
        play(*own, playing, loop);
    if (at)
        placeAtStageTag(own.get(), 1, at);
    return own;
}

// Chickens fill the prop slots from 1 up, one per tag; slot 0 holds the cow in the scenes that
// call this.
void SceneGameBrief::makeChickens(const std::vector<const char*>& animations) {
    for (std::size_t i = 0; i < kChickenTags.size(); ++i)
        propModels[i + 1] =
            makeProp("chicken", animations, "mobsa", "idle", false, kChickenTags[i]);
}

// Trails are filled from slot 0 without gaps, because renderWorld stops at the first empty one
// among the first four. A count beyond the array is cut to its size.
void SceneGameBrief::makeTrails(std::size_t count) {
    for (std::size_t i = 0; i < count && i < trails.size(); ++i) {
        auto trail = std::make_unique<ruvo::RibbonTrail>();
        trail->setColor(0xFFFFFFFF);
        // The fifth follows the robot, narrower than the wheels.
        trail->setWidth(i == 4 ? kRobotTrailWidth : kTrailWidth);
        trail->setUp(0.0f, 0.0f, 1.0f);
        trail->loadDefaultTexture();
        trails[i] = std::move(trail);
    }
}

void SceneGameBrief::loadTruckSound() {
    sounds.LoadSound("store/sounds/sfx_truck_4.wav", "sfx_truck");
}

// Needs stage 1 to be loaded already, since both tags are looked up there.
void SceneGameBrief::useCameraTags(const char* cameraAt, const char* targetAt) {
    cameraTag = stageTag(1, cameraAt);
    cameraTargetTag = stageTag(1, targetAt);
}

// The light's animations are attached but none is started, and looping is turned off.
void SceneGameBrief::makeUfoLight() {
    ufoLightModel = makeProp("ufo_light",
                             {"ufo_light_drop", "ufo_light_in", "ufo_light_in_base",
                              "ufo_light_out", "ufo_light_out_base", "ufo_light_steal"},
                             "mobva", nullptr, false, nullptr);
    if (ufoLightModel)
        ufoLightModel->looping = 0;
}

// Both sets contain ufo_glow_idle, the animation started here. The loop flag also decides how long
// the glow is seen: renderWorld draws it only while it is playing, so without looping it
// disappears once the idle ends.
void SceneGameBrief::makeUfoGlow(bool fullSet, bool loop) {
    static const std::vector<const char*> kFull{"ufo_glow_drop", "ufo_glow_idle",
                                                "ufo_glow_light_in_base", "ufo_glow_light_out_base",
                                                "ufo_glow_steal"};
    ufoGlowModel = makeProp("ufo_glow", fullSet ? kFull : std::vector<const char*>{"ufo_glow_idle"},
                            "mobva", "idle", loop, nullptr);
}

} // namespace grv
