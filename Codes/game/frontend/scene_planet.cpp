// The planet scene: its content, load, the view reset, entering the planet menu, the intro hint
// and the commands.
#include "frontend/scene_planet.h"

#include "core/device_manager.h"
#include "core/random.h"
#include "core/timer.h"
#include "frontend/avatar_model.h"
#include "graphics/camera.h"
#include "graphics/clouds.h"
#include "graphics/lights.h"
#include "graphics/renderer.h"
#include "profile/profile_manager.h"
#include "resource/mo_material.h"
#include "resource/resource_manager.h"
#include "sound/sound_bank.h"
#include "system/system.h"
#include "ui/cutscene_menu.h"

#include <cstdio>

namespace grv {

namespace {

ruvo::ContentManager& content() {
    return ruvo::ContentManager::getInstance();
}

// Loads each animation and attaches it; a missing file is the content manager's to log.
void attachClip(ruvo::MOModel* model, const std::string& path) {
    // Accepting null lets the constructor pass load results straight in, without testing each
    // optional model first.
    if (!model)
        return;
    if (ruvo::MOAnimation* animation = content().LoadAnimation(path))
        model->AddAnimation(animation);
}

// An own instance of a loaded model (null when it did not load).
std::unique_ptr<ruvo::MOModel> instanceOf(const std::string& path) {
    ruvo::MOModel* shared = content().LoadModel(path);
    if (!shared)
        return nullptr;
    return std::unique_ptr<ruvo::MOModel>(ruvo::MOModel::createInstance(shared));
}

// Selects the clip by name before restarting, so the restart applies to the new clip and not to
// the one that ran before. A null model is ignored.
void play(ruvo::MOModel* model, const char* clip, bool looping) {
    if (!model)
        return;
    model->SetAnimation(clip);
    model->looping = looping ? 1 : 0;
    model->playing = 1;
    restartModelAnimation(model);
}

// Each name is both the clip and the end of a file name: "eat" becomes hare_eat.mobsa for the hare
// and squirrel_eat.mobsa for the squirrel.
const char* const kCritterClips[] = {"eat", "idle", "jump", "turn", "walk"};
const char* const kUfoLightClips[] = {"ufo_light_drop", "ufo_light_in",       "ufo_light_in_base",
                                      "ufo_light_out",  "ufo_light_out_base", "ufo_light_steal"};

// The position in this list becomes PlanetDecoration::kind in load, so 0 to 2 are the tree
// prefixes and 3 is grass. Reordering the list changes what each kind means.
const char* const kDecorationPrefixes[] = {"tag_tree_planet", "tag_tree_autumn", "tag_tree_winter",
                                           "tag_grass"};

// Presets by fly-to type: 0 grand farm, 1 town, 2 player farm, 3 village.
const ruvo::Quaternionf kPresets[ScenePlanet::kIconCount] = {
    {0.383416f, -0.052031f, 0.026017f, 0.921742f},
    {0.914673f, -0.010421f, 0.055322f, -0.400254f},
    {-0.247671f, 0.07391f, -0.066507f, 0.963729f},
    {0.08983f, 0.93557f, -0.046652f, -0.338324f},
};

} // namespace

// Builds the content that lasts as long as the scene; the camera, clouds, skybox and decorations
// wait for load. Plain model pointers are shared content, while instanceOf results are owned here.
// Most models may be missing, since the helpers accept null.
ScenePlanet::ScenePlanet(ISceneMessage* owner_) : owner(owner_) {
    char path[128];
    planet = content().LoadModel("store/models/planet.mob");

    mapModel = content().LoadModel("store/models/map_mesh.mob");
    if (mapModel && mapModel->getMeshCount() == 0)
        mapModel = nullptr; // optional: never drawn without it
    if (mapModel) {
        attachClip(mapModel, "store/models/animation/map_mesh.mobva");
        // The unfold clip is selected but not started; toggleMapUnfold restarts it and sets it
        // playing.
        mapModel->SetAnimation("map_unfold");
        mapModel->looping = 0;
    }
    water = content().LoadModel("store/models/planet_water.mob");
    stones = content().LoadModel("store/models/planet_stones.mob");

    // File numbers run from 1 and slots from 0, so planet_tree_1 fills trees[0] and planet_tree_4
    // fills trees[3]. The grass below follows the same pattern.
    for (int i = 0; i < 4; ++i) {
        std::snprintf(path, sizeof path, "store/models/planet_tree_%d.mob", i + 1);
        trees[i] = instanceOf(path);
        std::snprintf(path, sizeof path, "store/models/animation/planet_tree_%d.mobva", i + 1);
        attachClip(trees[i].get(), path);
        play(trees[i].get(), "process", true);
    }
    for (int i = 0; i < 4; ++i) {
        std::snprintf(path, sizeof path, "store/models/grass_planet_%d.mob", i + 1);
        grass[i] = instanceOf(path);
        std::snprintf(path, sizeof path, "store/models/animation/grass_planet_%d", i + 1);
        attachClip(grass[i].get(), path);
        play(grass[i].get(), "wiggle", true);
    }

    hare = content().LoadModel("store/models/hare.mob");
    for (const char* clip : kCritterClips)
        attachClip(hare, std::string("store/models/animation/hare_") + clip + ".mobsa");
    squirrel = content().LoadModel("store/models/squirrel.mob");
    for (const char* clip : kCritterClips)
        attachClip(squirrel, std::string("store/models/animation/squirrel_") + clip + ".mobsa");

    for (int i = 0; i < 3; ++i) {
        std::snprintf(path, sizeof path, "store/models/stage_%d", i + 1);
        critterPaths[i] = content().LoadModel(path);
        std::snprintf(path, sizeof path, "store/models/animation/stage_%d", i + 1);
        attachClip(critterPaths[i], path);
    }
    // All three paths are loaded with their clips, but the first alone is started here, and
    // without looping.
    play(critterPaths[0], "process", false);

    ufoPath = content().LoadModel("store/models/tag_ufo");
    // One path model carries all three flight clips; the first is started below as a single pass.
    for (int i = 1; i <= 3; ++i) {
        std::snprintf(path, sizeof path, "store/models/animation/tag_ufo_%d", i);
        attachClip(ufoPath, path);
    }
    play(ufoPath, "animation_1", false);

    ufo = instanceOf("store/models/ufo.mob");
    attachClip(ufo.get(), "store/models/animation/ufo_idle.mobva");
    play(ufo.get(), "idle", true);
    ufoLight = instanceOf("store/models/ufo_light.mob");
    for (const char* clip : kUfoLightClips)
        attachClip(ufoLight.get(), std::string("store/models/animation/") + clip + ".mobva");
    // The light has six clips attached and none chosen, so it is held still until something starts
    // one.
    if (ufoLight) {
        ufoLight->looping = 0;
        ufoLight->playing = 0;
    }

    satellite = content().LoadModel("store/models/satelite.mob");
    attachClip(satellite, "store/models/animation/satelite");
    play(satellite, "process", true);
    satellitePath = content().LoadModel("store/models/tag_satelite.mob");
    attachClip(satellitePath, "store/models/animation/tag_satelite");
    play(satellitePath, "process", true);

    bird = instanceOf("store/models/bird.mob");
    attachClip(bird.get(), "store/models/animation/bird_fly.mobsa");
    play(bird.get(), "fly", true);
    birdPath = content().LoadModel("store/models/planet_birds_path.mob");
    attachClip(birdPath, "store/models/animation/planet_birds_path");
    play(birdPath, "process", true);

    // The path gets its clip but is not started; onEnter plays it when the planet menu opens.
    figurePath = instanceOf("store/models/planet_npc.mob");
    attachClip(figurePath.get(), "store/models/animation/planet_npc");
    loadAvatarModel(figure, false, false);
    // An avatar without meshes is treated like one that failed to load, so later code has a single
    // null test to make. onEnter repeats this check after reloading it.
    if (figure && figure->getMeshCount() == 0)
        figure = nullptr;

    treeMaterials[0] = content().LoadMaterial("store/models/materials/planet_tree.mom");
    treeMaterials[1] = content().LoadMaterial("store/models/materials/planet_tree_autumn.mom");
    treeMaterials[2] = content().LoadMaterial("store/models/materials/planet_tree_winter.mom");
    atmosphere = content().LoadTexture2D("store/textures/atmosphere.", true);
    shadow = content().LoadTexture2D("store/textures/shadow.", true);
    // Only warmed in the cache: the world map and the front end draw them.
    if (ruvo::MOModel* envClouds = content().LoadModel("store/models/map_env_clouds"))
        attachClip(envClouds, "store/models/animation/map_env_clouds");

    sounds = std::make_unique<ruvo::SoundBank>();
    sounds->LoadSound("store/music/music_scene", "menu_theme1");
    sounds->LoadSound("store/sounds/sfx_sattelite.wav", "satelite");

    lights = std::make_unique<ruvo::Lights>();
    lights->AddLight("base", ruvo::Light(0.0f, 1000.0f, 1000.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                         1.0f, 1.0f, 1.0f));
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    // The arcball takes the window size as it is at construction.
    arcball = std::make_unique<ruvo::Arcball>(float(device.getWidth()), float(device.getHeight()));

    // Tags are numbered from 1 and absent ones are skipped, so an icon's place in the list can
    // differ from its number. That is why the id is stored: with tag_icon_2 missing, the second
    // entry has id 3.
    if (planet)
        for (std::int32_t id = 1; id <= kIconCount; ++id) {
            std::snprintf(path, sizeof path, "tag_icon_%d", id);
            if (ruvo::MOTag* tag = planet->getTag(path))
                icons.push_back(IconSphere{kPickRadius, tag->position, id});
        }

    // The loops above already started these clips, so this moves each loaded tree on by one step
    // of 0.1 before anything is drawn.
    for (auto& tree : trees)
        if (tree)
            tree->update(0.1);
    for (auto& tuft : grass)
        if (tuft)
            tuft->update(0.1);

    // The hint window is loaded up front, which lets onEnter show it at once without a null check.
    hint = std::make_unique<CutsceneMenu>(nullptr);
    hint->load();
}

ScenePlanet::~ScenePlanet() {
    // The renderer keeps the last camera and lights it was given: not ours once we are gone.
    if (ruvo::Renderer* r = ruvo::DeviceManager::getInstance().getRenderer()) {
        // Cleared only when the renderer still points at this scene's camera, so one set since by
        // another scene is left in place. The lights follow the same rule. Both members are still
        // alive here, because they are destroyed after this body ends.
        if (r->currentCamera == camera.get())
            r->setCamera(nullptr);
        if (r->currentLights == lights.get())
            r->setLights(nullptr);
    }
}

// Prepares the view and scatters the decorations. createClouds keeps clouds that already exist,
// while the decorations are cleared and drawn anew, so a second load can change their variants but
// not their number.
void ScenePlanet::load() {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    camera = std::make_unique<ruvo::Camera>(std::uint32_t(device.getWidth()),
                                            std::uint32_t(device.getHeight()));
    camera->setNear(1.0f);
    camera->setFar(7071.0f);
    camera->setPositionZ(kDefaultDistance);
    camera->setFov(25.0f);
    createClouds();
    skybox = content().LoadTextureCubemap("store/textures/skybox/skybox.dds");
    for (int i = 0; i < kIconCount; ++i)
        presets[std::size_t(i)] = kPresets[i];
    // Has to follow the creation of the camera, which it moves to the default distance.
    resetView();
    // Emptied before the planet is tested, so a missing planet leaves no decorations instead of
    // old ones.
    decorations.clear();
    if (!planet)
        return;
    for (std::int32_t kind = 0; kind < 4; ++kind)
        for (ruvo::MOTag* tag : planet->getTagsByPrefix(kDecorationPrefixes[kind])) {
            auto decoration = std::make_unique<PlanetDecoration>();
            // The decoration holds its own copy of the tag, so changing it does not alter the
            // planet's. The copy is marked dirty right after it is filled.
            decoration->tag.copyFrom(*tag);
            decoration->tag.setDirty();
            decoration->kind = kind;
            // The draw is shifted down by one to count from zero: a 1 becomes variant 0 and a 3
            // becomes variant 2.
            decoration->variant = ::randomInt(1, 4) - 1;
            decorations.push_back(std::move(decoration));
        }
}

// Puts zoom, rotation and idle counters back to their starting values. It can run before load, as
// the camera is tested for null and the rest are plain members.
void ScenePlanet::resetView() {
    if (camera)
        camera->setPositionZ(kDefaultDistance);
    rotationIdle = 100000.0f;
    menuIdle = 0.0f;
    zoomStep = 3;
    // Matches the distance the camera was just given, so no zoom movement is left over from before
    // the reset.
    targetDistance = kDefaultDistance;
    // The next frame's delta starts now.
    ruvo::Timer::getInstance().update();
    currentRotation = ruvo::Matrix4f();
    baseRotation = ruvo::Matrix3f::identity();
    workRotation = ruvo::Matrix3f::identity();
    inertia = 0.005f;
    // Clearing the spin together with the rotations keeps an earlier spin from turning the reset
    // view.
    spinSpeed = 0.0f;
}

// Fills the sky once: if clouds already exist it returns early, so calling it on every load does
// not pile them up.
void ScenePlanet::createClouds() {
    if (!clouds)
        clouds = std::make_unique<ruvo::Clouds>();
    if (!clouds->clouds.empty())
        return;
    // Shapes are dropped before loading, so a call that finds shapes but no clouds does not end up
    // with the nine files twice.
    clouds->shapes.clear();
    char path[64];
    for (int i = 1; i <= 9; ++i) {
        std::snprintf(path, sizeof path, "store/models/clouds/cloud_%d.cloud", i);
        clouds->shapes.push_back(ruvo::Clouds::loadCloud(path, 12.0f, 30.0f));
    }
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    clouds->setViewSize(device.getWidth(), device.getHeight());
    // The remainder is 0 to 999, so the result runs from 0 to 0.999 in steps of a thousandth and
    // does not reach 1.
    auto randomUnit = [] { return float(win::rand() % 1000) / 1000.0f; };
    // Three rows hold 8, 16 and 8 clouds, 32 in all, with the middle one the densest.
    for (int row = -1; row <= 1; ++row) {
        const int count = row == 0 ? 16 : 8;
        for (int k = 1; k <= count; ++k) {
            auto* cloud = new ruvo::Cloud;
            // The random part is below 1, so cloud k stays between k and k + 1: the clouds of a
            // row are unevenly spaced but keep their order.
            cloud->azimuth = randomUnit() + float(k);
            // Rows are 4 apart and the random part is below 1, so they cannot overlap: row -1 lies
            // from -4 to about -3, row 0 from 0 to 1 and row 1 from 4 to 5.
            cloud->polarAngle = randomUnit() + 4.0f * float(row);
            // The draw puts every cloud on the planet's sphere; the size is its first radius.
            cloud->radius = randomUnit() + (row == 0 ? 8.0f : 6.0f);
            // Every cloud points at the one shared shape list, which must therefore stay in place
            // as long as the clouds use it.
            cloud->shapes = &clouds->shapes;
            clouds->add(cloud);
        }
    }
}

// The ranges meet without gaps from 1 to 90, and tag_npc_2 serves two of them: level 10 and level
// 85 both return it, while level 18 gives tag_npc_4. Outside 1 to 90, as for 0 or 91, the result
// is null and the caller keeps its present tag.
const char* ScenePlanet::figureTagOfLevel(std::int32_t lid) {
    if (lid >= 1 && lid <= 15)
        return "tag_npc_2";
    if (lid >= 16 && lid <= 20)
        return "tag_npc_4";
    if (lid >= 21 && lid <= 50)
        return "tag_npc_1";
    if (lid >= 51 && lid <= 80)
        return "tag_npc_3";
    if (lid >= 81 && lid <= 90)
        return "tag_npc_2";
    return nullptr;
}

// Run when the planet menu opens: it reloads the avatar, places it by the player's progress and
// decides whether the hint is due.
void ScenePlanet::onEnter() {
    figure = nullptr;
    loadAvatarModel(figure, false, false);
    if (figure && figure->getMeshCount() == 0)
        figure = nullptr;
    if (figure)
        play(figure, "walk", false);
    // A cap, not a reset: an inertia of 0.02 drops to 0.005, while 0.001 stays as it is.
    if (inertia > 0.005f)
        inertia = 0.005f;

    ProfileManager& profile = ProfileManager::getInstance();
    const LevelRecord* latest = profile.getLatestOpenLevel();
    // Without an open level this is 0, which still passes the test below: the path plays, but no
    // tag matches and figureTag keeps its earlier value.
    const std::int32_t lid = latest ? latest->lid : 0;
    if (lid >= 0) {
        play(figurePath.get(), "process", true);
        if (const char* tag = figureTagOfLevel(lid))
            figureTag = tag;
    }

    const LevelRecord* last = profile.findLevelByLid(kLastLevelLid);
    // The hint needs all of these: none open now, the last level finished, hints switched on and
    // this help not yet marked as shown.
    if (hintState == 0 && last && last->isDone() && !profile.getHintsOff() &&
        !profile.isHelpNotificationDone(kHelpFlag)) {
        // From here isBusy answers true until closeHint puts the state back to 0.
        hintState = 1;
        hint->setWindowLocked(true);
        hint->showDialog(true);
        hint->showHelperText(u"$description_27", true);
    }
}

void ScenePlanet::closeHint() {
    hint->showDialog(false);
    ProfileManager& profile = ProfileManager::getInstance();
    // Marked before saveProfile so that the saved profile includes it; the mark is what stops
    // onEnter from opening the hint again.
    profile.markHelpShown(kHelpFlag);
    hintState = 0;
    profile.saveProfile();
}

void ScenePlanet::onKeyReleased(std::uint16_t key, std::int32_t, std::uint16_t) {
    // Escape matters only while a hint is up; with hintState 0 the key does nothing here.
    if (key == kKeyEscape && hintState != 0)
        closeHint();
}

void ScenePlanet::onCommand(std::int32_t command, std::int32_t) {
    // Command 1 is the one handled here; other values are ignored, as is the second argument.
    if (command == 1)
        toggleMapUnfold();
}

bool ScenePlanet::isBusy() {
    return hintState == 1 || hintState == 2;
}

void ScenePlanet::toggleMapUnfold() {
    // The flag flips even without a map model. Only unfolding starts a clip, from its beginning;
    // folding back just changes the flag.
    mapUnfolded = !mapUnfolded;
    if (mapUnfolded && mapModel) {
        mapModel->SetAnimation("map_unfold");
        restartModelAnimation(mapModel);
        mapModel->playing = 1;
    }
}

} // namespace grv
