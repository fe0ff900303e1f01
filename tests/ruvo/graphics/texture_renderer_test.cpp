// Textures on the Direct3D 9 renderer itself (recording device): the device's size limit, the
// automatic mipmaps and the texturing switch are what the renderer reports.
#include "renderer_fixture.h"
#include "texture_fixture.h"

#include <memory>

using namespace texturetest;

using TextureOnRenderer = renderertest::RendererTest;

TEST_F(TextureOnRenderer, SizeLimitsMipmapsAndTexturingComeFromTheRenderer) {
    session.setup().caps.MaxTextureWidth = 64;
    session.setup().caps.MaxTextureHeight = 64;
    startOrFail();
    ASSERT_TRUE(renderer->isDeviceEx());
    ASSERT_TRUE(renderer->useAutoMipmaps()); // the layer's capabilities allow them
    session.clearCalls();

    std::unique_ptr<ruvo::Texture> sky(renderer->createTexture());
    Resource dds = memory(dxtFile("DXT5", 128, 128, 3, 3), "sky.dds");
    ASSERT_TRUE(sky->LoadTexture2D(*dds));
    EXPECT_EQ(sky->width, 64u);
    std::unique_ptr<ruvo::Texture> strip(renderer->createTexture());
    Resource png = memory(rgbaPng(256, 16), "strip.png");
    ASSERT_TRUE(strip->LoadTexture2D(*png));
    EXPECT_EQ(strip->width, 64u);
    std::vector<std::string> created;
    for (const d3d9::recording::Call& call : session.calls())
        if (call.name == "CreateTexture")
            created.push_back(call.arguments);
    // The extended device: dynamic textures in the default pool, mipmaps generated.
    EXPECT_EQ(created,
              (std::vector<std::string>{
                  "64, 64, 1, 1536, " + std::to_string(d3d9::D3DFMT_DXT5) + ", 0",
                  "256, 16, 0, 1536, 21, 0", "128, 8, 0, 1536, 21, 0", "64, 4, 0, 1536, 21, 0"}));

    sky->bind(0);
    EXPECT_EQ(state().textures[0], sky->getHandle());
    renderer->setRenderState(ruvo::STATE_TEXTURING, 0);
    sky->bind(0);
    EXPECT_EQ(state().textures[0], nullptr);
}
