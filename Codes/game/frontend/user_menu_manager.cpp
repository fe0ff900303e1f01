// The front end: per-frame step, input, activity notices and the hardware benchmark.
#include "frontend/user_menu_manager.h"

#include "core/feature_table.h"
#include "core/timer.h"
#include "graphics/renderer.h"
#include "profile/profile_manager.h"
#include "system/system.h"

#include <cstring>

namespace grv {

namespace {

// The front end whose benchmark is running: the GPU test's per-frame function reports to it.
UserMenuManager* g_benchmarking = nullptr;

// Once per GPU-test frame: the progress stays where the RAM test left it.
void onBenchmarkProgress() {
    if (g_benchmarking)
        g_benchmarking->setLoadingProgress(7.0f);
}

// The profile keeps the quality codes as its benchmark values.
using StoredCodes = std::int32_t[ProfileManager::kBenchmarkCount];
static_assert(sizeof(StoredCodes) == ruvo::FeatureTable::kCodeCount,
              "the quality codes fill the profile's benchmark values");

} // namespace

UserMenuManager::UserMenuManager() = default;

void UserMenuManager::updateLoadingWindow() {}

void UserMenuManager::process() {}

void UserMenuManager::onResize(std::int32_t, std::int32_t) {}

void UserMenuManager::onKey(ruvo::KeyEvent) {}

void UserMenuManager::onPointerMove(std::int32_t, std::int32_t) {}

void UserMenuManager::onPointerUp(std::int32_t, std::int32_t, std::int32_t) {}

void UserMenuManager::onPointerDown(std::int32_t, std::int32_t, std::int32_t) {}

void UserMenuManager::onDeviceMessage(std::int32_t code) {
    ruvo::Timer& timer = ruvo::Timer::getInstance();
    switch (code) {
    case ruvo::ACTIVITY_DESKTOP_LOCKED:
    case ruvo::ACTIVITY_FOCUS_LOST:
        timer.pause(ruvo::Timer::GAME_TIME);
        timer.pause(ruvo::Timer::LEVEL_TIME);
        break;
    case ruvo::ACTIVITY_DESKTOP_UNLOCKED:
    case ruvo::ACTIVITY_FOCUS_GAINED:
        // No scene is in its first states yet, so the channels always restart.
        timer.start(ruvo::Timer::GAME_TIME);
        timer.start(ruvo::Timer::LEVEL_TIME);
        break;
    default:
        break;
    }
}

void UserMenuManager::runBenchmark() {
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
    if (launches % 5 != 0)
        return;
    ruvo::Renderer* renderer = ruvo::DeviceManager::getInstance().getRenderer();
    if (!renderer)
        return;

    win::HANDLE thread = win::GetCurrentThread();
    win::SetThreadPriority(thread, win::THREAD_PRIORITY_TIME_CRITICAL);
    const win::DWORD_PTR savedMask = win::SetThreadAffinityMask(thread, 1);
    setLoadingProgress(0.0f);
    const float cpu = renderer->cpuTest();
    setLoadingProgress(5.0f);
    const float ram = renderer->ramTest();
    setLoadingProgress(7.0f);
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

void UserMenuManager::setLoadingProgress(float progress) {
    loadingProgress = progress;
    if (ruvo::Renderer* renderer = ruvo::DeviceManager::getInstance().getRenderer())
        renderer->renderFrame();
}

} // namespace grv
