// A recording session and, for DeviceTest, a plain device of 64 x 48 pixels with a depth
// surface. Tear-down checks that every object made was given back.
#pragma once

#include "d3d9/recording.h"

#include <gtest/gtest.h>

namespace d3d9test {

using namespace d3d9;

inline D3DPRESENT_PARAMETERS windowedParameters(UINT width = 64, UINT height = 48) {
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = 1;
    p.EnableAutoDepthStencil = 1;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return p;
}

constexpr DWORD kFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;

class RecordingTest : public ::testing::Test {
protected:
    std::size_t liveBefore = liveObjectCount();
    recording::Session session;
    IDirect3D9Ex* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;

    // A device of the extended mode when asked, else a plain one.
    void open(bool extended = false, D3DPRESENT_PARAMETERS p = windowedParameters()) {
        ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), D3D_OK);
        if (extended) {
            IDirect3DDevice9Ex* ex = nullptr;
            ASSERT_EQ(d3d->CreateDeviceEx(0, D3DDEVTYPE_HAL, nullptr, kFlags, &p, nullptr, &ex),
                      D3D_OK);
            device = ex;
        } else {
            ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, kFlags, &p, &device), D3D_OK);
        }
    }

    recording::RecordingDevice& recorder() { return *recording::recordingDevice(device); }
    const DeviceState& state() { return recorder().state(); }

    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
        EXPECT_EQ(liveObjectCount(), liveBefore);
    }
};

class DeviceTest : public RecordingTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open()); }
};

} // namespace d3d9test
