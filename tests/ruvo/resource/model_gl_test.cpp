// An animated model drawn by the GL device at two times through both skinning paths: the
// sample store's skinned program (the palette path) and the processor with the fixed pipeline,
// each compared with its expected pictures. A bar on the root joint and an arm on a joint that
// turns a quarter about its pivot.
#include "gl_renderer_fixture.h"
#include "graphics/lights.h"
#include "graphics/win32/directx9/directx9_texture.h"
#include "resource/resource_manager.h"
#include "ruvo/resource/drawn_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char kModel[] = "model m.mob\n"
                      "joint root - -0.3 0 0.5\n"
                      "joint arm root 0 0 0.5\n"
                      "mesh bar -\n"
                      "box -0.3 0 0.5 0.3 0.6 0.1 root\n"
                      "mesh arm -\n"
                      "box 0.3 0 0.5 0.6 0.12 0.1 arm\n";

const char kMaterial[] = R"xml(<material>
    <texture name="diffuse" src="gltest/stripes.png"/>
    <program filename="store/shaders/skinned.hlsl"/>
    <uniform name="diffuseMap" type="texture" value="diffuse"/>
</material>)xml";

class ModelGl : public glrenderertest::GlRendererTest {
protected:
    void TearDown() override {
        model.reset();
        if (scoped)
            ruvo::ContentManager::getInstance().popScope();
        GlRendererTest::TearDown();
    }

    void prepare() {
        ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
        content.pushScope("model pictures");
        scoped = true;
        auto* stripes = static_cast<ruvo::DirectX9Texture*>(renderer->createTexture());
        const std::uint8_t texels[16] = {0x30, 0xC0, 0xF0, 0xFF, 0xF0, 0x90, 0x30, 0xFF,
                                         0xF0, 0x90, 0x30, 0xFF, 0x30, 0xC0, 0xF0, 0xFF};
        stripes->mipmaps = false;
        stripes->filter = static_cast<std::int32_t>(ruvo::TextureFilter::Point);
        ASSERT_TRUE(stripes->LoadTexture2D(2, 2, ruvo::RAW_PIXELS_BGRA, texels, false));
        ASSERT_TRUE(content.setObject("gltest/stripes.", ruvo::CONTENT_TEXTURE_2D, stripes));

        ASSERT_TRUE(drawnmodel::loadMaterial(material, "gltest/skinned.mom", kMaterial));
        ASSERT_EQ(material.getProgram() != nullptr, renderer->hasShaderSupport());
        model = drawnmodel::build(kModel, material);
        ASSERT_NE(model, nullptr);

        // Two frames: the arm level, then turned a quarter about its pivot, the bar raised.
        walk.animationName = "walk";
        walk.frameCount = 2;
        walk.frameRate = 10;
        walk.frameTime = 0.1f;
        walk.totalTime = 0.2f;
        const float h = std::sqrt(0.5f);
        for (int f = 0; f < 2; ++f) {
            auto* frame = new ruvo::MOSkeleton();
            frame->reset(2);
            frame->addJoint({-1, {-0.3f, 0.2f * float(f), 0.5f}, {}});
            frame->addJoint(
                {0, {0, 0, 0.5f}, f ? ruvo::Quaternionf{0, 0, h, h} : ruvo::Quaternionf{}});
            walk.frames.push_back(frame);
        }
        ASSERT_TRUE(model->AddAnimation(&walk));
        model->playAnimation("walk");
        model->looping = 1;
    }

    d3d9test::Image drawAt(double seconds) {
        ruvo::Lights lights;
        lights.AddLight("key", ruvo::Light(-0.5f, 0.8f, -0.5f, 1, 1, 1, 1, 1, 1, 1, 1, 1));
        renderer->setLights(&lights);
        renderer->getDevice()->BeginScene();
        startPicture(0xFF202020);
        model->update(seconds);
        model->render();
        d3d9test::Image picture = frame();
        renderer->getDevice()->EndScene();
        renderer->setLights(nullptr);
        return picture;
    }

    // Pixels of the arm at its level start and half way down.
    static bool covered(const d3d9test::Image& picture, int x, int y) {
        return !d3d9test::near(picture.at(x, y), 0x202020, 8);
    }

    void checkPoses(const d3d9test::Image& level, const d3d9test::Image& turned) {
        // The level arm reaches right along the middle row, to x 51.
        EXPECT_TRUE(covered(level, 48, 24));
        // Half way it has turned an eighth: its tip goes down to the right.
        EXPECT_FALSE(covered(turned, 48, 24));
        EXPECT_TRUE(covered(turned, 42, 31));
        EXPECT_FALSE(covered(level, 42, 31));
        // The bar's top rose from row 17 to row 14 between the two.
        EXPECT_FALSE(covered(level, 22, 15));
        EXPECT_TRUE(covered(turned, 22, 15));
    }

    std::unique_ptr<ruvo::MOModel> model;
    ruvo::MOSkeletalAnimation walk;
    ruvo::MOMaterial material;
    bool scoped = false;
};

TEST_F(ModelGl, AnAnimatedModelThroughTheSkinnedProgram) {
    ASSERT_TRUE(start(true));
    prepare();
    const d3d9test::Image level = drawAt(0.0);
    const d3d9test::Image turned = drawAt(0.05);
    EXPECT_TRUE(model->meshes[0]->mesh->isHardwareSkinned());
    EXPECT_TRUE(d3d9test::matchesPicture(level, "model_program_level"));
    EXPECT_TRUE(d3d9test::matchesPicture(turned, "model_program_turned"));
    checkPoses(level, turned);
}

TEST_F(ModelGl, AnAnimatedModelSkinnedOnTheProcessor) {
    ASSERT_TRUE(start(false));
    prepare();
    const d3d9test::Image level = drawAt(0.0);
    const d3d9test::Image turned = drawAt(0.05);
    EXPECT_FALSE(model->meshes[0]->mesh->isHardwareSkinned());
    EXPECT_TRUE(d3d9test::matchesPicture(level, "model_processor_level"));
    EXPECT_TRUE(d3d9test::matchesPicture(turned, "model_processor_turned"));
    checkPoses(level, turned);
}

} // namespace
