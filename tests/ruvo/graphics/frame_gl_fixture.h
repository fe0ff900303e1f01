// Whole frames on the GL device: the device manager's renderer on a GL window of its own,
// single-sampled so the back buffer reads back directly, with the sample store's textures
// written into a temporary store that is the current folder and a content scope of the test's.
// frame() runs the renderer's frame with the test's drawing in the draw callback and gives back
// the picture it read at the end of that drawing.
#pragma once

#include "core/device_manager.h"
#include "gl_fixture.h"
#include "graphics/camera.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "resource/resource_manager.h"
#include "support/test_support.h"
#include "system/system.h"
#include "texture_list.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace framegltest {

class FrameGlTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;

    void SetUp() override {
        win::setProcessorCount(1);
        std::vector<tools::ListedTexture> textures;
        std::string error;
        ASSERT_TRUE(tools::parseTextureList(
            testsupport::readFile((sourceFolder() / "sources/textures.txt").string()), textures,
            error))
            << error;
        ASSERT_TRUE(tools::writeTextureList(textures, folder.path(), error)) << error;
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());

        win::WNDCLASSEXA windowClass;
        windowClass.lpfnWndProc = win::DefWindowProcA;
        windowClass.lpszClassName = "FrameGlTest";
        win::RegisterClassExA(&windowClass);
        window = win::CreateWindowExA(0, "FrameGlTest", "GL test", win::WS_OVERLAPPED, 0, 0, kWidth,
                                      kHeight, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        owner().setWindow(window);
        owner().setWidth(kWidth);
        owner().setHeight(kHeight);
        renderer = new ruvo::DirectX9SceneManager(&owner());
        owner().setRenderer(renderer);
        renderer->createDirect3D();
        ASSERT_TRUE(renderer->onApplicationInit());
        owner().addCallback(&drawCallback, ruvo::EVENT_APPLICATION_DRAW, false);
        ruvo::ContentManager::getInstance().pushScope("pictures");
        win::srand(1);
    }

    void TearDown() override {
        if (renderer && renderer->getDevice())
            renderer->getDevice()->SetTexture(0, nullptr);
        ruvo::ContentManager::getInstance().popScope();
        owner().clearCallbacks();
        owner().setRenderer(nullptr);
        renderer = nullptr;
        owner().setWindow(nullptr);
        if (window)
            win::DestroyWindow(window);
        std::filesystem::current_path(previous);
        win::setProcessorCount({});
        onDraw = nullptr;
    }

    static ruvo::DeviceManager& owner() { return ruvo::DeviceManager::getInstance(); }
    // The repository, for the sample store's sources.
    static std::filesystem::path sourceFolder() {
        return std::filesystem::path(__FILE__).parent_path() / "../../..";
    }

    // One frame through the renderer with the camera.
    d3d9test::Image frame(ruvo::Camera& camera) {
        renderer->setCamera(&camera);
        picture = {};
        renderer->renderFrame();
        renderer->setCamera(nullptr);
        return picture;
    }

    // What the frame's draw callback draws.
    inline static std::function<void(ruvo::DirectX9SceneManager&)> onDraw;

    std::size_t liveBefore = d3d9::liveObjectCount();
    testsupport::TempFolder folder;
    std::filesystem::path previous;
    win::HWND window = nullptr;
    ruvo::DirectX9SceneManager* renderer = nullptr; // owned by the device manager

private:
    static void drawCallback() {
        auto& r = *static_cast<ruvo::DirectX9SceneManager*>(owner().getRenderer());
        if (onDraw)
            onDraw(r);
        picture = d3d9test::readRenderTarget(r.getDevice());
    }
    inline static d3d9test::Image picture;
};

} // namespace framegltest
