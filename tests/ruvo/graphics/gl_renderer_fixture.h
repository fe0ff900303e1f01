// The Direct3D 9 renderer on the GL device, installed as the device manager singleton's
// renderer (textures, materials and programs reach it through the singleton) on a hidden
// window of the window layer, single-sampled so the back buffer reads back directly. A test
// may ask for a renderer without shader support (as the "noshaders" marker gives it).
// Tear-down deletes the renderer and the window and checks that every Direct3D object was given
// back.
#pragma once

#include "core/device_manager.h"
#include "d3d9/d3d9.h"
#include "gl_fixture.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "support/test_support.h"
#include "system/system.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace glrenderertest {

class GlRendererTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void TearDown() override {
        // What the device still holds would keep it alive past the renderer.
        d3d9test::unbindDrawingState(renderer ? renderer->getDevice() : nullptr);
        owner().setRenderer(nullptr);
        renderer = nullptr;
        if (window)
            win::DestroyWindow(window);
        owner().setWindow(nullptr);
        win::setProcessorCount({});
        EXPECT_EQ(d3d9::liveObjectCount(), liveBefore);
    }

    static ruvo::DeviceManager& owner() { return ruvo::DeviceManager::getInstance(); }

    // False (with a failure) when no GL device could be made.
    bool start(bool shaders = true) {
        win::setProcessorCount(1);
        win::WNDCLASSEXA windowClass;
        windowClass.lpfnWndProc = win::DefWindowProcA;
        windowClass.lpszClassName = "GlRendererTest";
        win::RegisterClassExA(&windowClass);
        window = win::CreateWindowExA(0, "GlRendererTest", "GL renderer test", win::WS_OVERLAPPED,
                                      0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        owner().setWidth(kWidth);
        owner().setHeight(kHeight);
        owner().setFullscreen(false);
        owner().setWindow(window);
        renderer = new ruvo::DirectX9SceneManager(&owner());
        owner().setRenderer(renderer);
        renderer->createDirect3D();
        // The marker is read from the current folder while the device is made.
        const std::filesystem::path here = std::filesystem::current_path();
        testsupport::TempFolder markerFolder("grv-noshaders");
        if (!shaders) {
            std::ofstream(markerFolder.path() + "/noshaders") << "";
            std::filesystem::current_path(markerFolder.path());
        }
        const bool made = renderer->onApplicationInit();
        std::filesystem::current_path(here);
        EXPECT_TRUE(made);
        EXPECT_NE(d3d9::glDevice(renderer->getDevice()), nullptr);
        return made && d3d9::glDevice(renderer->getDevice()) != nullptr &&
               renderer->hasShaderSupport() == shaders;
    }

    // Colour and depth cleared, identity matrices, both windings drawn.
    void startPicture(std::uint32_t background = 0xFF000000) {
        renderer->getDevice()->Clear(0, nullptr, d3d9::D3DCLEAR_TARGET | d3d9::D3DCLEAR_ZBUFFER,
                                     background, 1.0f, 0);
        const ruvo::Matrix4f identity;
        renderer->setMatrix(ruvo::MATRIX_WORLD, identity.m);
        renderer->setMatrix(ruvo::MATRIX_VIEW, identity.m);
        renderer->setMatrix(ruvo::MATRIX_PROJECTION, identity.m);
        renderer->setRenderState(ruvo::STATE_CULL_NONE, 1);
    }

    d3d9test::Image frame() { return d3d9test::readRenderTarget(renderer->getDevice()); }

    std::size_t liveBefore = d3d9::liveObjectCount();
    win::HWND window = nullptr;
    ruvo::DirectX9SceneManager* renderer = nullptr; // owned by the device manager
};

} // namespace glrenderertest
