// The drawing targets' harness: the game's Direct3D 9 renderer on the recording device (no
// window, no GL), made as the device manager makes it and installed as its renderer for the
// life of the process, and frames drawn through it as the game draws them: frame(draw) runs
// the renderer's whole frame with draw as the frame's draw callback.
#pragma once

#include "core/device_manager.h"
#include "d3d9/recording.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "resource/resource_manager.h"

#include <cstdlib>
#include <functional>

namespace fuzzsupport {

class DrawHarness {
public:
    // The first call chooses the window size.
    static DrawHarness& get(int width = 1024, int height = 768) {
        static DrawHarness* harness = new DrawHarness(width, height);
        return *harness;
    }

    ruvo::DirectX9SceneManager* renderer() const { return sceneManager; }

    // One whole frame (begin, clear, draw callback, flush, end, present) with draw as its
    // callback; the recorded calls go, as they would grow without end.
    void frame(const std::function<void()>& draw) {
        current = &draw;
        sceneManager->renderFrame();
        current = nullptr;
        session.clearCalls();
    }

    // A frame drawing window in its manager's 2-D pass, as the manager draws its shown window.
    void frame(ruvo::GUI::MenuManager& manager, ruvo::GUI::Window& window) {
        frame([&] {
            const ruvo::DeviceManager& owner = ruvo::DeviceManager::getInstance();
            manager.setOrthoProjection();
            manager.Layer::SetSize(owner.getWidth(), owner.getHeight());
            window.Draw();
            manager.restoreProjection();
        });
    }

private:
    DrawHarness(int width, int height) {
        ruvo::DeviceManager& owner = ruvo::DeviceManager::getInstance();
        // A small back buffer: the recording device fills every byte of it on each clear, which
        // at the window's size would take most of a run. The window keeps its own size.
        owner.setWidth(kBackBufferWidth);
        owner.setHeight(kBackBufferHeight);
        owner.setFullscreen(false);
        sceneManager = new ruvo::DirectX9SceneManager(&owner);
        owner.setRenderer(sceneManager);
        if (!sceneManager->createDirect3D() || !sceneManager->onApplicationInit())
            std::abort(); // the recording device never refuses
        owner.setWidth(width);
        owner.setHeight(height);
        owner.addCallback(&drawCallback, ruvo::EVENT_APPLICATION_DRAW, false);
        session.clearCalls();
    }

    static constexpr int kBackBufferWidth = 64;
    static constexpr int kBackBufferHeight = 48;

    static void drawCallback() {
        if (current && *current)
            (*current)();
    }

    static inline const std::function<void()>* current = nullptr;
    d3d9::recording::Session session;
    ruvo::DirectX9SceneManager* sceneManager = nullptr;
};

// The content one run loads (materials, textures, fonts named by the input) in a scope of its
// own, popped when the run ends, so a long run does not pile up every name it met.
class RunScope {
public:
    RunScope() { ruvo::ContentManager::getInstance().pushScope("fuzz run"); }
    ~RunScope() { ruvo::ContentManager::getInstance().popScope(); }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
};

} // namespace fuzzsupport
