// The Direct3D 9 renderer on the recording device, owned by the device manager singleton (the
// textures reach the renderer through it) with an 800 x 600 window size and no window. Sleeps
// are recorded instead of slept; the processor count is 4 unless a test says otherwise.
// Tear-down deletes the renderer and checks that every Direct3D object was given back.
#pragma once

#include "core/device_manager.h"
#include "d3d9/recording.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "system/system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace renderertest {

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The content manager's preload thread sleeps as well: only this thread's sleeps count.
        win::setSleepHook([this, self = std::this_thread::get_id()](win::DWORD ms) {
            if (std::this_thread::get_id() == self)
                sleeps.push_back(ms);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        });
        win::setProcessorCount(4);
        owner().setWidth(800);
        owner().setHeight(600);
        owner().setFullscreen(false);
    }

    void TearDown() override {
        owner().setRenderer(nullptr); // deletes the renderer
        owner().clearCallbacks();
        owner().setFullscreen(false);
        win::setSleepHook({});
        win::setProcessorCount({});
        win::setVersionInfo({});
        EXPECT_EQ(d3d9::liveObjectCount(), liveBefore);
    }

    static ruvo::DeviceManager& owner() { return ruvo::DeviceManager::getInstance(); }

    // As the device manager makes it: construction, the Direct3D object, then the device.
    // The device holds what was last bound for drawing (textures, shader programs, the vertex
    // declaration), which in turn hold the device: tests that draw content give them back
    // before tear-down.
    void unbindDrawingState() {
        d3d9::IDirect3DDevice9* device = renderer ? renderer->getDevice() : nullptr;
        if (!device)
            return;
        for (d3d9::DWORD stage = 0; stage < d3d9::kMaxSamplers; ++stage)
            device->SetTexture(stage, nullptr);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetVertexDeclaration(nullptr);
    }

    bool start() {
        renderer = new ruvo::DirectX9SceneManager(&owner());
        owner().setRenderer(renderer);
        renderer->createDirect3D();
        return renderer->onApplicationInit();
    }
    void startOrFail() { ASSERT_TRUE(start()); }

    d3d9::recording::RecordingDevice& recorder() { return *session.device(); }
    const d3d9::DeviceState& state() { return recorder().state(); }
    d3d9::DWORD renderState(d3d9::D3DRENDERSTATETYPE which) { return state().renderStates[which]; }
    d3d9::DWORD stageState(d3d9::D3DTEXTURESTAGESTATETYPE which) {
        return state().textureStageStates[0][which];
    }

    std::size_t liveBefore = d3d9::liveObjectCount();
    d3d9::recording::Session session;
    ruvo::DirectX9SceneManager* renderer = nullptr;
    std::vector<win::DWORD> sleeps;
};

} // namespace renderertest
