// One frame as the farm draws it, on the GL device: an animated model skinned by the sample
// store's program under a perspective camera (near and far, so its textures are sampled from
// their mip levels), a minified patterned quad, and labels of the sample skin with shadow and
// outline on top (left, centred, right and wrapped), compared with its expected picture.
#include "gui/font.h"
#include "gui/label.h"
#include "gui/menu_manager.h"
#include "gui/skin.h"
#include "gui/window.h"

#include "core/device_manager.h"
#include "gl_fixture.h"
#include "gl_frame.h"
#include "graphics/camera.h"
#include "graphics/lights.h"
#include "graphics/renderer.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "graphics/win32/directx9/directx9_texture.h"
#include "resource/resource_manager.h"
#include "ruvo/resource/drawn_model.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace ruvo::GUI;

constexpr int kWidth = 192, kHeight = 144;

const char kModel[] = "model m.mob\n"
                      "joint root - 0 0.4 0\n"
                      "joint arm root 0.3 0.6 0\n"
                      "mesh body -\n"
                      "box 0 0.4 0 0.5 0.5 0.4 root\n"
                      "sphere 0 0.85 0 0.18 6 8 root\n"
                      "mesh arm -\n"
                      "box 0.5 0.6 0 0.5 0.1 0.1 arm\n";

const char kMaterial[] = R"xml(<material>
    <texture name="diffuse" src="gltest/pattern.png"/>
    <program filename="store/shaders/skinned.hlsl"/>
    <uniform name="diffuseMap" type="texture" value="diffuse"/>
</material>)xml";

// A 64 x 64 picture with detail at every level: diagonal stripes over a colour ramp and a
// checker of 4-texel squares.
std::vector<std::uint8_t> patternTexels() {
    std::vector<std::uint8_t> texels(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* t = &texels[std::size_t(y * 64 + x) * 4];
            const bool checker = ((x / 4) + (y / 4)) % 2 != 0;
            const bool stripe = (x + y) % 11 < 3;
            t[0] = std::uint8_t(stripe ? 40 : 4 * x);        // blue
            t[1] = std::uint8_t(checker ? 200 : 60);         // green
            t[2] = std::uint8_t(stripe ? 250 : 255 - 3 * y); // red
            t[3] = 255;
        }
    return texels;
}

// A texture of raw texels with its levels made for it, as decoded pictures get them.
ruvo::DirectX9Texture* patternTexture(ruvo::Renderer& renderer) {
    auto* texture = static_cast<ruvo::DirectX9Texture*>(renderer.createTexture());
    const std::vector<std::uint8_t> texels = patternTexels();
    EXPECT_TRUE(texture->LoadTexture2D(64, 64, ruvo::RAW_PIXELS_BGRA, texels.data(), false));
    return texture;
}

struct Scene {
    std::unique_ptr<ruvo::MOModel> model;
    ruvo::MOSkeletalAnimation walk;
    ruvo::MOMaterial material;
};

void buildModel(Scene& scene) {
    ASSERT_TRUE(drawnmodel::loadMaterial(scene.material, "gltest/skinned.mom", kMaterial));
    ASSERT_NE(scene.material.getProgram(), nullptr);
    scene.model = drawnmodel::build(kModel, scene.material);
    ASSERT_NE(scene.model, nullptr);
    // The arm raised by an eighth turn, the body leaning a little.
    scene.walk.animationName = "walk";
    scene.walk.frameCount = 2;
    scene.walk.frameRate = 10;
    scene.walk.frameTime = 0.1f;
    scene.walk.totalTime = 0.2f;
    const float s = std::sin(0.05f), c = std::cos(0.05f);
    for (int f = 0; f < 2; ++f) {
        auto* pose = new ruvo::MOSkeleton();
        pose->reset(2);
        pose->addJoint({-1, {0, 0.4f, 0}, ruvo::Quaternionf{s, 0, 0, c}});
        pose->addJoint({0, {0.3f, 0.6f, 0}, ruvo::Quaternionf{0, 0, 0.3826834f, 0.9238795f}});
        scene.walk.frames.push_back(pose);
    }
    ASSERT_TRUE(scene.model->AddAnimation(&scene.walk));
    scene.model->playAnimation("walk");
    scene.model->scale = {30.0f, 30.0f, 30.0f};
}

Label* addLabel(MenuManager& manager, Window* window, const char* name, const char16_t* text,
                const char* align, float left, float top, float right, float bottom) {
    auto* label = new Label(name, window->GetContainer());
    label->set_positioning(POSITIONING_ABSOLUTE);
    label->SetRect(left, top, right, bottom);
    label->SetSkin(manager.getSkin(), "default");
    label->SetProperty("align", align);
    label->SetPlainText(text);
    window->GetContainer()->AddChild(label);
    return label;
}

TEST(SceneFrameGl, SkinnedModelsAMinifiedQuadAndLabels) {
    guitest::useTestLanguages();
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    d3d9test::Image picture;
    ruvo::Rect wrappedRect;
    guitest::runOneFrame(kWidth, kHeight, [&] {
        ruvo::Renderer& renderer = *device.getRenderer();
        ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
        ruvo::DirectX9Texture* pattern = patternTexture(renderer);
        ASSERT_TRUE(content.setObject("gltest/pattern.", ruvo::CONTENT_TEXTURE_2D, pattern));
        Scene scene;
        buildModel(scene);
        if (!scene.model)
            return;

        // The 3-D pass: one model near the camera, two far off; then the 2-D pass: the quad at
        // a sixth of its size, and the labels.
        ruvo::Camera camera(kWidth, kHeight);
        camera.setPosition(ruvo::Vector3f(0.0f, 40.0f, 90.0f));
        camera.setTarget(ruvo::Vector3f(0.0f, 12.0f, 0.0f));
        camera.setNear(1.0f);
        camera.setFar(2000.0f);
        ruvo::Lights lights;
        lights.AddLight("sun", ruvo::Light(-50.0f, 120.0f, 80.0f, 1, 1, 1, 1, 1, 1, 1, 1, 1));
        renderer.setLights(&lights);
        renderer.setClearColor(0xFF4A6A3A);
        MenuManager manager(&device, kWidth, kHeight);
        manager.onApplicationInit(); // the default skin and its font
        Window* window = guitest::shownWindow(manager);
        Font* font = manager.getSkin()->GetDefaultFont();
        ASSERT_NE(font, nullptr);
        addLabel(manager, window, "money", u"Gold 1234", "left", 24, 4, 120, 24);
        addLabel(manager, window, "time", u"12:34", "right", 100, 4, 188, 24);
        Label* goal =
            addLabel(manager, window, "goal", u"Collect twelve eggs", "center", 40, 84, 150, 136);
        addLabel(manager, window, "outlined", u"Outline", "center", 0, 24, 192, 46);
        struct Vertex {
            float x, y, z, u, v;
        };
        const Vertex quad[4] = {
            {8, 8, 0, 0, 0}, {19, 8, 0, 1, 0}, {8, 19, 0, 0, 1}, {19, 19, 0, 1, 1}};
        const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        const float places[3][3] = {
            {-10.0f, 0.0f, 0.0f}, {-90.0f, 0.0f, -300.0f}, {140.0f, 0.0f, -700.0f}};

        auto drawFrame = [&] {
            renderer.setCamera(&camera);
            renderer.clear();
            renderer.preparePass();
            renderer.setRenderState(ruvo::STATE_CULL_NONE, 1);
            for (const auto& place : places) {
                scene.model->transform = ruvo::Matrix4f();
                scene.model->transform.m[12] = place[0];
                scene.model->transform.m[13] = place[1];
                scene.model->transform.m[14] = place[2];
                scene.model->update(0.0);
                scene.model->render();
            }
            renderer.flush();
            manager.setOrthoProjection();
            renderer.setRenderState(ruvo::STATE_LIGHTING, 0);
            ruvo::DirectXGeometryChunk* chunk = renderer.allocChunk();
            chunk->setVertexData(quad, d3d9::D3DFVF_XYZ | d3d9::D3DFVF_TEX1, sizeof(Vertex), 4,
                                 true);
            chunk->setIndexData(indices, false, 6, true);
            chunk->getMaterial().lighting = 0;
            chunk->getMaterial().depthTest = 0;
            chunk->getMaterial().setDiffuseTexture(pattern);
            chunk->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
            manager.render();
            renderer.flush();
        };
        drawFrame(); // the window switch sets the skins' states
        // Readable here: 80 / 16 x 144 / 768, with an outline and a shadow.
        font->SetSize(80);
        font->outlineWidth = 1.0f;
        font->outlineColour = 0xFF102040;
        font->shadowOffset = 2.0f;
        font->shadowColour = 0xFF000000;
        drawFrame();
        wrappedRect = goal->GetAbsoluteRect();
        picture = d3d9test::readRenderTarget(renderer.getDevice());
        renderer.setCamera(nullptr);
        renderer.setLights(nullptr);
        d3d9test::unbindDrawingState(renderer.getDevice());
    });

    ASSERT_EQ(picture.width, kWidth);
    EXPECT_TRUE(d3d9test::matchesPicture(picture, "scene_frame"));
    // The wrapped label covers two lines inside its rect.
    EXPECT_GT(wrappedRect.bottom - wrappedRect.top, 20.0f);
    EXPECT_GE(wrappedRect.left, 40.0f);
    EXPECT_LE(wrappedRect.right, 150.0f);
}

} // namespace
