// One frame on the GL device, drawn by the test: the device manager singleton opens a window
// of the given size, runs draw inside its first frame's scene, and ends the main loop.
#pragma once

#include "core/device_manager.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "system/system.h"

#include <gtest/gtest.h>

#include <functional>

namespace guitest {

inline std::function<void()>& frameDraw() {
    static std::function<void()> draw;
    return draw;
}

inline void runOneFrame(std::int32_t width, std::int32_t height, std::function<void()> draw) {
    win::setProcessorCount(1); // single-sampled, so the back buffer reads back directly
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    device.setWidth(width);
    device.setHeight(height);
    frameDraw() = std::move(draw);
    device.addCallback(
        +[] {
            if (frameDraw())
                frameDraw()();
            ruvo::DeviceManager::getInstance().setQuit(true);
        },
        ruvo::EVENT_APPLICATION_DRAW, false);
    EXPECT_TRUE(device.Init());
    frameDraw() = nullptr;
    win::setProcessorCount({});
}

// A visible window registered with manager and switched to; children go into its container.
inline ruvo::GUI::Window* shownWindow(ruvo::GUI::MenuManager& manager) {
    auto* window = new ruvo::GUI::Window("main", &manager);
    window->SetVisible(true);
    manager.registerWindow("main", "store/gui/main.ui", window);
    manager.switchMenu("main");
    return window;
}

} // namespace guitest
