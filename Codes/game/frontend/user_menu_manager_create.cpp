// The front end built behind the loading window once it has faded in: the menu music and
// sounds, the hardware benchmark, the preloads, the map transition's clouds, the planet, the
// menu screens, the helps and the dialog; then the window fades out into the main menu.
#include "frontend/user_menu_manager.h"

#include "core/feature_table.h"
#include "core/timer.h"
#include "frontend/game_scene.h"
#include "frontend/main_menu_screen.h"
#include "frontend/planet_menu_screen.h"
#include "graphics/renderer.h"
#include "gui/menu_manager.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "sound/sound.h"
#include "system/system.h"
#include "ui/cutscene_menu.h"
#include "ui/help_achieve.h"
#include "ui/help_animals.h"
#include "ui/options_menu.h"

#include <cstring>

namespace grv {

namespace {

// The front end's sound bank, in the order it is filled.
struct BankSound {
    const char* name;
    const char* path;
};
constexpr BankSound kBankSounds[] = {
    {"menu_theme1", "store/music/music_planet"}, {"sfx_back", "store/sounds/sfx_back"},
    {"sfx_buy", "store/sounds/sfx_buy"},         {"sfx_cash", "store/sounds/sfx_cash"},
    {"sfx_chute", "store/sounds/sfx_chute"},     {"sfx_city", "store/sounds/sfx_city"},
    {"sfx_click", "store/sounds/sfx_click"},     {"sfx_farm", "store/sounds/sfx_farm"},
    {"sfx_ok", "store/sounds/sfx_ok"},           {"sfx_pages", "store/sounds/sfx_pages"},
    {"sfx_pause", "store/sounds/sfx_pause"},     {"sfx_pickup", "store/sounds/sfx_pickup"},
    {"sfx_quest", "store/sounds/sfx_quest"},     {"sfx_sattelite", "store/sounds/sfx_sattelite"},
    {"sfx_win", "store/sounds/sfx_win"},
};
constexpr const char* kCloudsUpSound = "store/sounds/sfx_menu_clouds_up.wav";
constexpr const char* kCloudsDownSound = "store/sounds/sfx_menu_clouds_down.wav";
constexpr float kCloudsVolume = 5.0f;

constexpr const char* kCloudsModel = "store/models/map_clouds.mob";
constexpr const char* kCloudsAnimations[] = {"store/models/animation/map_clouds_start",
                                             "store/models/animation/map_clouds_finish"};

constexpr const char* kMainMenuLayout = "store/gui/main_menu.ui";
constexpr const char* kPlanetMenuLayout = "store/gui/planet_menu.ui";
constexpr const char* kOptionsLayout = "store/gui/options.ui";
constexpr const char* kConfirmationLayout = "store/gui/confirmation.ui";

// A graphics quality at or below this is a weak device, which the main menu tells of once.
constexpr std::int32_t kWeakDeviceQuality = 30;

// The front end whose benchmark is running: the GPU test's per-frame function reports to it.
UserMenuManager* g_benchmarking = nullptr;

// Once per GPU-test frame: the progress stays where the RAM test left it.
void onBenchmarkProgress() {
    if (g_benchmarking)
        g_benchmarking->setLoadingProgress(7);
}

// The profile keeps the quality codes as its benchmark values.
using StoredCodes = std::int32_t[ProfileManager::kBenchmarkCount];
static_assert(sizeof(StoredCodes) == ruvo::FeatureTable::kCodeCount,
              "the quality codes fill the profile's benchmark values");

// A layout handled by screen; without a screen there is nothing to handle it.
void loadScreenLayout(ruvo::GUI::MenuManager& gui, const char* layout,
                      ruvo::GUI::MenuHandler* screen) {
    if (screen)
        gui.loadMenu(layout, screen);
}

} // namespace

void UserMenuManager::createFrontEnd() {
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    for (const BankSound& sound : kBankSounds)
        sounds.LoadSound(sound.path, sound.name);
    cloudsUpSound = content.LoadSound(kCloudsUpSound);
    if (cloudsUpSound)
        cloudsUpSound->setVolume(kCloudsVolume);
    cloudsDownSound = content.LoadSound(kCloudsDownSound);
    if (cloudsDownSound)
        cloudsDownSound->setVolume(kCloudsVolume);

    setLoadingProgress(0);
    playMenuTheme();

    runDeviceBenchmark();

    preloadModels();
    preloadEffectModels();

    clouds = content.LoadModel(kCloudsModel);
    for (const char* path : kCloudsAnimations) {
        ruvo::MOAnimation* animation = content.LoadAnimation(path);
        if (clouds && animation)
            clouds->AddAnimation(animation);
    }
    setLoadingProgress(98);

    planet = factory->makePlanet(*this);
    if (planet)
        planet->load();
    setLoadingProgress(99);

    mainMenu = factory->makeMainMenu(*this, *gui);
    loadScreenLayout(*gui, kMainMenuLayout, mainMenu.get());
    planetMenu = factory->makePlanetMenu(*this, *gui);
    loadScreenLayout(*gui, kPlanetMenuLayout, planetMenu.get());
    options = factory->makeOptions(*this, *gui);
    loadScreenLayout(*gui, kOptionsLayout, options.get());
    if (options)
        options->hideGameOptions();
    helpAchieve = factory->makeHelpAchieve(*this, *gui);
    if (helpAchieve)
        helpAchieve->load();
    helpAnimals = factory->makeHelpAnimals(*this, *gui);
    if (helpAnimals)
        helpAnimals->load();
    dialog = factory->makeDialog();
    if (dialog)
        dialog->load();
    // The confirmation's window gets its handler when one is shown.
    gui->loadMenu(kConfirmationLayout, nullptr);

    setLoadingProgress(100);
    setRequest(FRONTEND_REQUEST_LOADING_TO_MENU);
    // Game time counts from the menus on.
    ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].time = 0;
}

void UserMenuManager::runDeviceBenchmark() {
    ProfileManager& profile = ProfileManager::getInstance();
    ruvo::FeatureTable& table = ruvo::FeatureTable::getInstance();
    std::int8_t codes[ruvo::FeatureTable::kCodeCount];
    const std::int32_t launches = profile.getLaunchCount();
    if (launches > 0) {
        StoredCodes stored;
        profile.getDeviceBenchmark(stored);
        std::memcpy(codes, stored, sizeof codes);
        table.ApplyQuality(codes);
    }
    ruvo::Renderer* renderer = ruvo::DeviceManager::getInstance().getRenderer();
    if (launches % 5 == 0 && renderer) {
        win::HANDLE thread = win::GetCurrentThread();
        win::SetThreadPriority(thread, win::THREAD_PRIORITY_TIME_CRITICAL);
        const win::DWORD_PTR savedMask = win::SetThreadAffinityMask(thread, 1);
        setLoadingProgress(0);
        const float cpu = renderer->cpuTest();
        setLoadingProgress(5);
        const float ram = renderer->ramTest();
        setLoadingProgress(7);
        g_benchmarking = this;
        const float gpu = renderer->gpuTest(&onBenchmarkProgress);
        g_benchmarking = nullptr;
        win::SetThreadAffinityMask(thread, savedMask);
        win::SetThreadPriority(thread, win::THREAD_PRIORITY_NORMAL);

        table.AutoSelectQuality(cpu, ram, gpu);
        table.getQualityFlags(codes);
        StoredCodes chosen;
        std::memcpy(chosen, codes, sizeof chosen);
        profile.setDeviceBenchmark(chosen);
    }
    if (table.getQuality() <= kWeakDeviceQuality)
        profile.setFrontEndNotice(true);
    setLoadingProgress(10);
}

} // namespace grv
