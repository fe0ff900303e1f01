// Textures on the Direct3D 9 renderer itself (recording device): the device's size limit, the
// automatic mipmaps and the texturing switch are what the renderer reports.
#include "renderer_fixture.h"
#include "texture_fixture.h"

#include <memory>

using namespace texturetest;

class TextureOnRenderer : public renderertest::RendererTest {
protected:
    // The arguments of every CreateTexture call since the calls were last cleared.
    std::vector<std::string> createdTextures() {
        std::vector<std::string> created;
        for (const d3d9::recording::Call& call : session.calls())
            if (call.name == "CreateTexture")
                created.push_back(call.arguments);
        return created;
    }
};

TEST_F(TextureOnRenderer, SizeLimitsMipmapsAndTexturingComeFromTheRenderer) {
    // Old hardware with restricted non-power-of-two textures: mipmaps are generated and a DDS
    // file's own levels are dropped.
    session.setup().caps.TextureCaps |=
        d3d9::D3DPTEXTURECAPS_POW2 | d3d9::D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
    session.setup().caps.MaxTextureWidth = 64;
    session.setup().caps.MaxTextureHeight = 64;
    startOrFail();
    ASSERT_TRUE(renderer->isDeviceEx());
    ASSERT_TRUE(renderer->useAutoMipmaps());
    session.clearCalls();

    std::unique_ptr<ruvo::Texture> sky(renderer->createTexture());
    Resource dds = memory(dxtFile("DXT5", 128, 128, 3, 3), "sky.dds");
    ASSERT_TRUE(sky->LoadTexture2D(*dds));
    EXPECT_EQ(sky->width, 64u);
    std::unique_ptr<ruvo::Texture> strip(renderer->createTexture());
    Resource png = memory(rgbaPng(256, 16), "strip.png");
    ASSERT_TRUE(strip->LoadTexture2D(*png));
    EXPECT_EQ(strip->width, 64u);
    // The extended device: dynamic textures in the default pool, mipmaps generated.
    EXPECT_EQ(createdTextures(),
              (std::vector<std::string>{
                  "64, 64, 1, 1536, " + std::to_string(d3d9::D3DFMT_DXT5) + ", 0",
                  "256, 16, 0, 1536, 21, 0", "128, 8, 0, 1536, 21, 0", "64, 4, 0, 1536, 21, 0"}));

    sky->bind(0);
    EXPECT_EQ(state().textures[0], sky->getHandle());
    renderer->setRenderState(ruvo::STATE_TEXTURING, 0);
    sky->bind(0);
    EXPECT_EQ(state().textures[0], nullptr);
}

TEST_F(TextureOnRenderer, DdsLevelsStayOnTheLayersOwnDevice) {
    // The layer's textures have no size restriction: no mipmaps are generated for a DDS file.
    startOrFail();
    ASSERT_FALSE(renderer->useAutoMipmaps());
    session.clearCalls();
    std::unique_ptr<ruvo::Texture> sky(renderer->createTexture());
    Resource dds = memory(dxtFile("DXT5", 64, 64, 3, 3), "sky.dds");
    ASSERT_TRUE(sky->LoadTexture2D(*dds));
    EXPECT_EQ(
        createdTextures(),
        (std::vector<std::string>{"64, 64, 3, 512, " + std::to_string(d3d9::D3DFMT_DXT5) + ", 0"}));
    auto* texture = static_cast<d3d9::IDirect3DTexture9*>(sky->getHandle());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetLevelCount(), 3u);
}
