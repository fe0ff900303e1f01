// grv::UserMenuManager: the game's front end, made once by the application's initialisation
// callback and never destroyed. It owns the current screen and scene, takes the device input
// that the application forwards and runs its per-frame step inside the renderer's frame. Until
// the screens and scenes exist it has neither: a frame draws nothing of its own (the renderer
// clears it) and input is taken and goes nowhere. Focus and lock notices already stop and
// restart the game-time and level-time channels.
#pragma once

#include "core/device_manager.h"
#include "core/listener.h"

#include <cstdint>

namespace grv {

class UserMenuManager : public ruvo::IListener, public ruvo::DeviceMessageListener {
public:
    // Enters itself in the device manager's activity list.
    UserMenuManager();

    // Per frame, before process: the loading window's fades while loading.
    void updateLoadingWindow();
    // The per-frame step: the queued request, then the current screen or scene.
    void process();
    // A new window size for the GUI, then the current menu or scene.
    void onResize(std::int32_t width, std::int32_t height);
    // Every key press and release, to the GUI or the scene by the front end's state.
    void onKey(ruvo::KeyEvent event);

    // Pointer input for the current scene; none during splash and loading.
    void onPointerMove(std::int32_t x, std::int32_t y) override;
    void onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override;

    // 1 and 4 (locked, focus lost) stop the game-time and level-time channels; 2 and 3 restart
    // them from now.
    void onDeviceMessage(std::int32_t code) override;

    // The hardware benchmark: from the second launch on, the profile's cached choice is applied
    // to the feature table; on every fifth launch (the first included) the renderer's three
    // tests run with this thread pinned to the first processor at time-critical priority, and
    // their choice is applied and cached in the profile.
    void runBenchmark();
    // Sets the loading progress and presents a frame through the renderer.
    void setLoadingProgress(float progress);
    float getLoadingProgress() const { return loadingProgress; }

private:
    float loadingProgress = 0.0f;
};

} // namespace grv
