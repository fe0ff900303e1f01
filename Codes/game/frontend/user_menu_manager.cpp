// The front end: per-frame step, input and activity notices.
#include "frontend/user_menu_manager.h"

#include "core/timer.h"

namespace grv {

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

void UserMenuManager::runBenchmark() {}

void UserMenuManager::setLoadingProgress(float progress) {
    loadingProgress = progress;
}

} // namespace grv
