// A lit, textured quad drawn by the GL device through a pooled chunk's material: with shaders
// (the sample store's lit program under a light) and on the fixed path, compared with the
// expected pictures.
#include "gl_renderer_fixture.h"
#include "graphics/lights.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "graphics/win32/directx9/directx9_texture.h"
#include "resource/data.h"
#include "resource/mo_material.h"
#include "resource/resource_manager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct LitVertex {
    float x, y, z, nx, ny, nz, u, v;
};

const char kMaterial[] = R"(<material>
    <texture name="diffuse" src="gltest/quarters.png"/>
    <program filename="store/shaders/lit.hlsl"/>
    <uniform name="diffuseMap" type="texture" value="diffuse"/>
</material>)";

class MaterialGl : public glrenderertest::GlRendererTest {
protected:
    void TearDown() override {
        if (scoped)
            ruvo::ContentManager::getInstance().popScope();
        GlRendererTest::TearDown();
    }

    // One frame of the quad, its material read from kMaterial.
    d3d9test::Image drawQuad() {
        ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
        content.pushScope("material picture");
        scoped = true;
        // The material finds its texture already loaded under its key.
        auto* quarters = static_cast<ruvo::DirectX9Texture*>(renderer->createTexture());
        const std::uint8_t texels[16] = {0x20, 0x80, 0xFF, 0xFF, 0xFF, 0x60, 0x20, 0xFF,
                                         0x40, 0xE0, 0x40, 0xFF, 0xF0, 0xF0, 0xF0, 0xFF};
        quarters->mipmaps = false;
        quarters->filter = static_cast<std::int32_t>(ruvo::TextureFilter::Point);
        EXPECT_TRUE(quarters->LoadTexture2D(2, 2, ruvo::RAW_PIXELS_BGRA, texels, false));
        EXPECT_TRUE(content.setObject("gltest/quarters.", ruvo::CONTENT_TEXTURE_2D, quarters));

        ruvo::Lights lights;
        lights.AddLight("key", ruvo::Light(-0.6f, 0.6f, -0.4f, 1, 1, 0.9f, 0.8f, 1, 1, 1, 1, 1));
        renderer->setLights(&lights);
        renderer->getDevice()->BeginScene();
        startPicture(0xFF102030);
        const LitVertex vertices[4] = {{-0.8f, 0.8f, 0.5f, 0, 0, -1, 0, 0},
                                       {0.8f, 0.8f, 0.5f, 0, 0, -1, 1, 0},
                                       {-0.8f, -0.8f, 0.5f, 0, 0, -1, 0, 1},
                                       {0.8f, -0.8f, 0.5f, 0, 0, -1, 1, 1}};
        const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        ruvo::DirectXGeometryChunk* chunk = renderer->allocChunk();
        chunk->setVertexData(vertices, d3d9::D3DFVF_XYZ | d3d9::D3DFVF_NORMAL | d3d9::D3DFVF_TEX1,
                             sizeof(LitVertex), 4, true);
        chunk->setIndexData(indices, false, 6, true);
        char* text = new char[sizeof kMaterial];
        std::memcpy(text, kMaterial, sizeof kMaterial);
        ruvo::ResourceData resource("gltest/quad.mom", text, sizeof kMaterial - 1, 0);
        EXPECT_TRUE(chunk->getMaterial().LoadFromResource(resource));
        EXPECT_EQ(chunk->getMaterial().getProgram() != nullptr, renderer->hasShaderSupport());
        chunk->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
        renderer->flush();
        d3d9test::Image picture = frame();
        renderer->getDevice()->EndScene();
        renderer->setLights(nullptr);
        return picture;
    }

    bool scoped = false;
};

TEST_F(MaterialGl, LitTexturedQuadThroughTheLitProgram) {
    ASSERT_TRUE(start(true));
    const d3d9test::Image picture = drawQuad();
    EXPECT_TRUE(d3d9test::matchesPicture(picture, "material_lit_program"));
    // Lit towards the light at the top left, dimmer away from it; the background untouched.
    EXPECT_GT(picture.at(14, 12) & 0xFF, picture.at(30, 12) & 0xFF);
    EXPECT_TRUE(d3d9test::near(picture.at(1, 1), 0x102030));
}

TEST_F(MaterialGl, LitTexturedQuadOnTheFixedPath) {
    ASSERT_TRUE(start(false));
    const d3d9test::Image picture = drawQuad();
    EXPECT_TRUE(d3d9test::matchesPicture(picture, "material_fixed_path"));
    // Without a program the texture shows as it is (highlight 0 adds nothing).
    EXPECT_TRUE(d3d9test::near(picture.at(16, 12), 0xFF8020, 4));
    EXPECT_TRUE(d3d9test::near(picture.at(48, 36), 0xF0F0F0, 4));
}

} // namespace
