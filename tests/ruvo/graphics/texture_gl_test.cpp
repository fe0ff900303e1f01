// Textures drawn by the GL device: decoded images and raw pixels reach the screen in their own
// colours, whatever byte order each loader takes.
#include "gl_fixture.h"
#include "texture_fixture.h"

#include "core/device_manager.h"

using namespace texturetest;
using ruvo::DirectX9Texture;

namespace {

class TextureGl : public d3d9test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        renderer = new TextureRenderer(device, false);
        ruvo::DeviceManager::getInstance().setRenderer(renderer);
    }
    void TearDown() override {
        // The textures of a test are locals, already destroyed here; stage 0 is emptied while the
        // device still exists, before the base class tears down.
        device->SetTexture(0, nullptr);
        ruvo::DeviceManager::getInstance().setRenderer(nullptr);
        GlTest::TearDown();
    }
    void show(DirectX9Texture& texture, float left, float top, float right, float bottom) {
        // Point filtering without mipmaps gives a screen pixel the colour of one texel, with no
        // blending across the borders of the 2 x 2 picture.
        texture.filter = static_cast<std::int32_t>(ruvo::TextureFilter::Point);
        texture.mipmaps = false;
        texture.bind(0);
        texturedQuad(left, top, right, bottom, 0, 0, 1, 1);
    }
    TextureRenderer* renderer = nullptr;
};

} // namespace

TEST_F(TextureGl, DecodedImagesAndRawPixelsShowTheirOwnColours) {
    tools::PngDescription quadrants;
    quadrants.width = quadrants.height = 2;
    // Colour type 2 is RGB: 2 x 2 pixels of 3 bytes are the 12 below, red and green above blue and
    // white.
    quadrants.colorType = 2;
    quadrants.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    Resource png = memory(tools::encodePng(quadrants), "quadrants.png");
    DirectX9Texture picture;
    ASSERT_TRUE(picture.LoadTexture2D(*png));
    const Bytes blueFirst = {0x10, 0x80, 0xF0}; // red 0xF0, green 0x80, blue 0x10
    DirectX9Texture raw;
    ASSERT_TRUE(raw.LoadTexture2D(1, 1, ruvo::RAW_PIXELS_BGR, blueFirst.data(), false));

    startPicture();
    begin();
    show(picture, 0, 0, 32, 48);
    show(raw, 32, 0, 64, 48);
    end();
    d3d9test::Image frame = this->frame();
    // The picture is 32 x 48 on screen, so a texel covers 16 x 24 and the four points are texel
    // centres: (8, 12) is the middle of the top left one.
    EXPECT_TRUE(d3d9test::near(frame.at(8, 12), 0xFF0000));
    EXPECT_TRUE(d3d9test::near(frame.at(24, 12), 0x00FF00));
    EXPECT_TRUE(d3d9test::near(frame.at(8, 36), 0x0000FF));
    EXPECT_TRUE(d3d9test::near(frame.at(24, 36), 0xFFFFFF));
    EXPECT_TRUE(d3d9test::near(frame.at(48, 24), 0xF08010));
}
