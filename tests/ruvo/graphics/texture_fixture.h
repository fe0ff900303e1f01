// What the texture tests share: a Direct3D 9 renderer over a recording device (plain or
// extended), with the texture queries it answers under the test's control, installed as the
// device manager's renderer; memory resources; image and DDS fixtures; read-back of levels.
#pragma once

#include "d3d9/recording.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "graphics/win32/directx9/directx9_texture.h"
#include "recording_fixture.h"
#include "resource/data.h"
#include "texture_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace texturetest {

using tools::Bytes;

// The renderer's texture queries without a window: the device is the test's own.
class TextureRenderer : public ruvo::DirectX9SceneManager {
public:
    explicit TextureRenderer(d3d9::IDirect3DDevice9* device, bool extended)
        : DirectX9SceneManager(nullptr), testDevice(device), extendedDevice(extended) {}
    d3d9::IDirect3DDevice9* getDevice() override { return testDevice; }
    bool isDeviceEx() override { return extendedDevice; }
    std::uint32_t getRenderState(int state) override {
        return state == ruvo::STATE_TEXTURING ? texturing : 0;
    }
    void getMaxTextureSize(std::uint32_t& width, std::uint32_t& height) override {
        width = maxWidth;
        height = maxHeight;
    }
    bool useAutoMipmaps() override { return autoMipmaps; }
    bool padTexturesToPow2() override { return true; }

    std::uint32_t texturing = 1;
    std::uint32_t maxWidth = 4096;
    std::uint32_t maxHeight = 4096;
    bool autoMipmaps = false;

private:
    d3d9::IDirect3DDevice9* testDevice;
    bool extendedDevice;
};

struct ResourceDeleter {
    void operator()(ruvo::ResourceData* resource) const { ruvo::deleteResourceData(resource); }
};
using Resource = std::unique_ptr<ruvo::ResourceData, ResourceDeleter>;

// The bytes as a memory resource; its type comes from the name's extension.
Resource memory(const Bytes& bytes, const std::string& name);

class TextureTest : public d3d9test::RecordingTest {
protected:
    void SetUp() override { start(); }
    void TearDown() override {
        stop();
        RecordingTest::TearDown();
    }
    // A fresh device (extended when asked) as session.setup() now says, under a new renderer.
    void start(bool extended = false);
    void stop();

    // Level `level` of a 2-D texture (face of a cube), as packed rows of `rowBytes` each.
    Bytes readLevel(d3d9::IDirect3DBaseTexture9* texture, unsigned level, unsigned rowBytes,
                    unsigned rows, int face = -1);
    // The arguments of every call of that name, in order.
    std::vector<std::string> arguments(const std::string& call) const;

    TextureRenderer* renderer = nullptr; // owned by the device manager
};

// An RGBA image whose pixel (x, y) is (x, y, x + y, 255 - x), each byte modulo 256.
Bytes rgbaPixels(int width, int height);
Bytes rgbaPng(int width, int height);

// A DXT file whose level data bytes count up from 0 (modulo 251), level after level.
Bytes dxtFile(const char* fourCC, std::uint32_t width, std::uint32_t height, std::uint32_t mipCount,
              std::uint32_t levelsInFile);
// Where level `level` starts in a file made by dxtFile.
std::uint64_t dxtLevelOffset(std::uint32_t width, std::uint32_t height, std::uint32_t blockBytes,
                             std::uint32_t level);

} // namespace texturetest
