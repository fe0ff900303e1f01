// The farm level: construction (and the scripts' bare level) and tear-down, the entity lists,
// focus, the camera lock, the draw order and the small id mappings.
#include "gameplay/scene_game_play.h"

#include "core/string_utils.h"
#include "core/timer.h"
#include "graphics/camera.h"
#include "graphics/renderer.h"
#include "graphics/vertex_format.h"
#include "profile/achieve.h"
#include "profile/profile_manager.h"
#include "resource/locale_manager.h"
#include "resource/mo_emitter.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "script/script.h"
#include "sound/sound_manager.h"
#include "ui/game_menu.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace grv {

namespace {

const char* const kContentScope = "SceneGamePlay";

// Products by building kind, from 100 in steps of five.
constexpr std::int32_t kBuildingProducts[] = {
    401, // 100 well
    0,   // 105 storage
    302, // 110
    314, // 115
    307, // 120
    312, // 125
    309, // 130
    304, // 135
    315, // 140
    311, // 145
    324, // 150
    316, // 155
    321, // 160
    319, // 165
    323, // 170
    317, // 175
    325, // 180
};

// Stable, farthest from point first.
template <class T>
void sortFarthestFirst(std::vector<std::unique_ptr<T>>& entities, const ruvo::Vector3f& point) {
    std::vector<std::pair<float, std::unique_ptr<T>>> keyed;
    keyed.reserve(entities.size());
    for (std::unique_ptr<T>& entity : entities) {
        const ruvo::Vector3f d = entity->getPosition() - point;
        keyed.emplace_back(ruvo::Vector3f::dot(d, d), std::move(entity));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        entities[i] = std::move(keyed[i].second);
}

} // namespace

SceneGamePlay::SceneGamePlay(ISceneMessage* sceneMessage_, std::int32_t location_)
    : SceneGame(sceneMessage_), GameTutorial(this) {
    clearEntities();
    ruvo::ContentManager::getInstance().pushScope(kContentScope);
    location = location_;
    makeOwnParts();
    ProfileManager::getInstance().setListener(this);
}

void SceneGamePlay::makeOwnParts() {
    for (std::unique_ptr<ruvo::Stopwatch>& stopwatch : stopwatches)
        stopwatch = std::make_unique<ruvo::Stopwatch>(kStopwatchInterval);
    gameMenu = std::make_unique<GameMenu>(this, this);
    gameMenu->load();
    achieve = std::make_unique<Achieve>(static_cast<GameTriggers&>(*this));
    driftEnabled = true;
    lastBearTime = ruvo::Timer::getInstance().channels[ruvo::Timer::LEVEL_TIME].time;
}

SceneGamePlay::SceneGamePlay(const Diluculum::LuaValueList&)
    : SceneGame(nullptr), GameTutorial(nullptr) {
    scriptMade = true;
}

SceneGamePlay::~SceneGamePlay() {
    // The profile must not tell a level that is going away; a newer level that already took
    // its place keeps the listener.
    ProfileManager& profile = ProfileManager::getInstance();
    if (profile.getListener() == static_cast<IGameHandler*>(this))
        profile.setListener(nullptr);
    achieve.reset();
    levelScript.reset();
    releaseFireworks();
    clearEntities();
    deleteLocationInstances();
    for (std::unique_ptr<ruvo::Stopwatch>& stopwatch : stopwatches)
        stopwatch.reset();
    // The sounds are shared content: stopped here, freed with the scope below; the firework
    // sounds are the level's own. A script's bare level has neither sounds nor a scope of its
    // own: the level being played keeps both.
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    if (ruvo::SoundManager* soundManager = device.getSoundManager()) {
        if (!scriptMade)
            soundManager->stopAll();
        for (ruvo::Sound* sound : fireworkSounds)
            soundManager->removeSound(sound);
    }
    fireworkSounds.clear();
    sounds.stopAll();
    sounds.sounds.clear();
    releaseHammerCursors();
    gameMenu.reset();
    if (!scriptMade)
        ruvo::ContentManager::getInstance().popScope();
}

void SceneGamePlay::deleteLocationInstances() {
    for (std::unique_ptr<ruvo::MOModel>& tree : envTrees)
        tree.reset();
    for (std::unique_ptr<ruvo::MOModel>& tree : planetTrees)
        tree.reset();
    envTreeTags.clear();
    planetTreeTags.clear();
    bugTags.fill(nullptr);
    carModel.reset();
    planeModel.reset();
    transportCar.reset();
    transportPlane.reset();
    vane.reset();
    bird.reset();
    for (std::unique_ptr<ruvo::MOModel>& effect : upgradeEffects)
        effect.reset();
    for (std::unique_ptr<ruvo::MOModel>& extra : animNpcModels)
        extra.reset();
    for (std::unique_ptr<ruvo::MOModel>& effect : npcClickEffects)
        effect.reset();
    for (std::unique_ptr<ruvo::MOModel>& path : transportStart)
        path.reset();
    for (std::unique_ptr<ruvo::MOModel>& path : transportFinish)
        path.reset();
    // The scene base's own: the emitters follow tags of the location model, so they go first.
    for (auto& entry : emitters)
        delete entry.second;
    emitters.clear();
    delete locationModel;
    locationModel = nullptr;
}

void SceneGamePlay::releaseHammerCursors() {
    // Loaded for this level alone; the window must not be left showing one of them.
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    for (win::HCURSOR* cursor : {&hammerCursor1, &hammerCursor2}) {
        if (!*cursor)
            continue;
        if (device.getCurrentCursor() == *cursor)
            device.setCursor(defaultCursor ? defaultCursor : device.getGameCursor());
        win::DestroyCursor(*cursor);
        *cursor = nullptr;
    }
}

void SceneGamePlay::clearEntities() {
    items.clear();
    buildings.clear();
    creatures.clear();
    ownedEntities.clear();
    critters.clear();
}

// --- Focus --------------------------------------------------------------------------------

void SceneGamePlay::onDeactivate() {
    switch (getStatus()) {
    case GAME_STATUS_TO_OPEN:
    case GAME_STATUS_TO_PAUSE:
    case GAME_STATUS_PAUSE:
    case GAME_STATUS_GOALS_SCREEN:
        return;
    default:
        setStatus(GAME_STATUS_TO_PAUSE);
    }
}

void SceneGamePlay::onActivate() {
    tutorialShopCounter = 0;
}

// --- The camera lock and the draw order ---------------------------------------------------

void SceneGamePlay::setCameraLocked(bool locked) {
    if (!locked && cameraLockState != 0 && cameraLockState != 1)
        return;
    cameraLockState = 1;
    cameraLocked = locked;
}

void SceneGamePlay::sortForDrawing() {
    ruvo::Renderer* renderer = ruvo::DeviceManager::getInstance().getRenderer();
    if (!renderer || !renderer->currentCamera)
        return;
    const ruvo::Vector3f eye = renderer->currentCamera->getPosition();
    sortFarthestFirst(creatures, eye);
    sortFarthestFirst(buildings, eye);
}

// --- Small operations ---------------------------------------------------------------------

bool SceneGamePlay::canSpawnMoles() const {
    return molesEnabled && moleChance > 0.0f &&
           std::any_of(molesLeft.begin(), molesLeft.end(), [](std::int32_t n) { return n > 0; });
}

std::int32_t SceneGamePlay::entityCategory(std::int32_t uid) {
    if (uid >= 1 && uid <= 99)
        return ENTITY_CREATURE;
    if (uid >= 100 && uid <= 199)
        return ENTITY_BUILDING;
    if (uid >= 200 && uid <= 299)
        return ENTITY_TRANSPORT;
    if (uid >= 300 && uid <= 517)
        return ENTITY_ITEM;
    return 0;
}

std::int32_t SceneGamePlay::buildingProduct(std::int32_t kind) {
    if (kind < 100 || kind > 184)
        return 0;
    return kBuildingProducts[(kind - 100) / 5];
}

std::u16string SceneGamePlay::buildingCaption(const std::u16string& nameKey, std::int32_t level) {
    // Name keys are written as the GUI takes them, with a leading "$"; the table has none.
    std::string key = ruvo::toString(nameKey);
    if (!key.empty() && key[0] == '$')
        key.erase(0, 1);
    const std::u16string name = ruvo::LocaleManager::getInstance().getStringW(key);
    return ruvo::wstrprintf(u"%s %d", name.c_str(), level);
}

bool SceneGamePlay::waterDisplayDiffers() const {
    const ProfileManager& profile = ProfileManager::getInstance();
    const float water = static_cast<float>(profile.getItemCount(ProfileManager::kWaterUid));
    return std::fabs(water - profile.getDisplayedWater()) > kWaterDisplayTolerance;
}

} // namespace grv
