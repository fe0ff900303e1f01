// One frame on the GL device, drawn by the test: the device manager singleton opens a window
// of the given size, runs draw inside its first frame's scene, and ends the main loop. Then the
// frame's content, renderer and window go again and the singleton is left as it was before (not
// initialised, its earlier window size), so the next case, in this process, starts as in a
// process of its own.
#pragma once

#include "core/device_manager.h"
#include "d3d9/d3d9.h"
#include "gl_fixture.h"
#include "graphics/renderer.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "resource/resource_manager.h"
#include "system/system.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <functional>

namespace guitest {

inline std::function<void()>& frameDraw() {
    static std::function<void()> draw;
    return draw;
}

// Gives back what the singleton's Init made for the frame, in the order that keeps the GL
// context's window alive while the device goes, and clears its initialised and quit flags.
inline void endFrame(ruvo::DeviceManager& device) {
    // What the device still holds would keep it alive past the renderer.
    if (ruvo::Renderer* renderer = device.getRenderer())
        d3d9test::unbindDrawingState(renderer->getDevice());
    // Skins belong to no scope; their atlases live on this frame's device.
    ruvo::ContentManager::getInstance().popScope();
    ruvo::ContentManager::getInstance().releaseSkins();
    device.setRenderer(nullptr);
    if (win::HWND window = device.getWindow()) {
        win::SetWindowLongPtrA(window, win::GWLP_USERDATA, 0); // no messages for the manager
        win::DestroyWindow(window);
        device.setWindow(nullptr);
    }
    device.setInitialised(false);
    device.setQuit(false);
}

inline void runOneFrame(std::int32_t width, std::int32_t height, std::function<void()> draw) {
    win::setProcessorCount(1); // single-sampled, so the back buffer reads back directly
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const std::size_t liveBefore = d3d9::liveObjectCount();
    const std::int32_t previousWidth = device.getWidth();
    const std::int32_t previousHeight = device.getHeight();
    device.setWidth(width);
    device.setHeight(height);
    // The pictures need no sound, and a sound manager, once made, stays for the process: a
    // second frame's would run beside it.
    device.setSoundManagerType(1);
    ruvo::ContentManager::getInstance().pushScope("gl-frame");
    frameDraw() = std::move(draw);
    const std::int32_t callback = device.addCallback(
        +[] {
            if (frameDraw())
                frameDraw()();
            ruvo::DeviceManager::getInstance().setQuit(true);
        },
        ruvo::EVENT_APPLICATION_DRAW, false);
    EXPECT_TRUE(device.Init());
    device.removeCallback(callback);
    frameDraw() = nullptr;
    endFrame(device);
    EXPECT_EQ(d3d9::liveObjectCount(), liveBefore);
    device.setSoundManagerType(2);
    device.setWidth(previousWidth);
    device.setHeight(previousHeight);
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
