// The splash: the cleared screen ramping from black to near white, then the logos, each fading
// in, staying and cross-fading into the next; the last one hands over to the loading window.
#include "frontend/user_menu_manager.h"

#include "graphics/renderer.h"
#include "system/system.h"

#include <algorithm>

namespace grv {

namespace {

constexpr win::DWORD kSplashSleepMs = 5;
constexpr std::int32_t kGreyStep = 10;
constexpr std::int32_t kFullGrey = 255;

} // namespace

void UserMenuManager::updateSplash() {
    win::Sleep(kSplashSleepMs);
    if (splashFade < kFullGrey) {
        // Grey 0, 10, ..., 250 over 26 frames; nothing else happens meanwhile.
        if (ruvo::Renderer* renderer = ruvo::DeviceManager::getInstance().getRenderer()) {
            const std::uint32_t level = static_cast<std::uint32_t>(splashFade);
            renderer->setClearColor(0xFF000000u | level << 16 | level << 8 | level);
        }
        splashFade = std::min(splashFade + kGreyStep, kFullGrey);
        return;
    }
    const std::int32_t opacity = advanceSplash(logos, currentLogo, getFrameSeconds());
    if (currentLogo >= logos.size()) {
        state = FRONTEND_STATE_LOADING;
        showLoadingWindow();
        return;
    }
    if (currentLogo > 0)
        drawLogo(logos[currentLogo - 1], 255 - opacity);
    drawLogo(logos[currentLogo], opacity);
}

void UserMenuManager::drawLogo(const SplashLogo& logo, std::int32_t opacity) {
    drawSplashPicture(logo.picture, opacity);
}

} // namespace grv
