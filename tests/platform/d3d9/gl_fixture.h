// A GL device on a hidden window of the window layer (SDL's offscreen driver in tests), with
// helpers to draw in pixel coordinates, read the back buffer and compare it with an expected
// picture in tests/platform/d3d9/expected/. A picture that does not match is written to
// "gl_pictures/<name>.png" under the test's working folder; GRV_UPDATE_PICTURES=1 writes the
// expected pictures instead.
#pragma once

#include "d3d9/gl_device.h"
#include "recording_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace d3d9test {

// Pixels as 0xRRGGBB, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

bool writePng(const std::string& path, const Image& image);
bool readPng(const std::string& path, Image& image);
// Each of red, green and blue within tolerance of the expected picture.
::testing::AssertionResult matchesPicture(const Image& actual, const std::string& name,
                                          int tolerance = 3);
// One pixel within tolerance of 0xRRGGBB.
::testing::AssertionResult near(std::uint32_t actual, std::uint32_t expected, int tolerance = 3);
// The device's render target as it is now, through a system-memory copy; empty when any step
// fails (for callers inside a frame, where a test assertion can't stop the frame).
Image readRenderTarget(IDirect3DDevice9* device);
// Unbinds what the device holds for drawing (textures, streams, indices, the declaration and
// the shader programs), which would otherwise keep it alive past its owner.
void unbindDrawingState(IDirect3DDevice9* device);

struct ColorVertex {
    float x, y, z;
    D3DCOLOR color;
};
constexpr DWORD kColorFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct TexturedVertex {
    float x, y, z, u, v;
};
constexpr DWORD kTexturedFvf = D3DFVF_XYZ | D3DFVF_TEX1;

struct PlainVertex {
    float x, y, z;
};

class GlTest : public ::testing::Test {
protected:
    static constexpr UINT kWidth = 64;
    static constexpr UINT kHeight = 48;

    void SetUp() override;
    void TearDown() override;

    D3DPRESENT_PARAMETERS parameters(UINT width, UINT height) const;
    // Projection over pixels, origin top left, with Direct3D 9's half-pixel offset as the
    // renderer's 2-D mode sets it; depth 0..1 as given.
    void pixelSpace();
    // Lighting off, both windings drawn.
    void unlit();
    // Colour and depth cleared, then pixelSpace and unlit.
    void startPicture(D3DCOLOR background = 0xFF000000);
    void begin() { ASSERT_EQ(device->BeginScene(), D3D_OK); }
    void end() { ASSERT_EQ(device->EndScene(), D3D_OK); }
    // A rectangle of two triangles, clockwise on screen.
    void quad(float left, float top, float right, float bottom, D3DCOLOR color, float z = 0.5f);
    // The same with texture coordinates from (u0, v0) at the top left to (u1, v1).
    void texturedQuad(float left, float top, float right, float bottom, float u0, float v0,
                      float u1, float v1, float z = 0.5f);
    // A managed A8R8G8B8 texture with these 0xAARRGGBB texels, top row first.
    IDirect3DTexture9* texture(UINT width, UINT height, const std::vector<std::uint32_t>& texels);
    Image frame();

    std::size_t liveBefore = liveObjectCount();
    void* window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    GlDevice* gl = nullptr;
};

} // namespace d3d9test
