// Pictures of a ribbon trail and of a cloud, drawn by the renderer on the GL device inside one
// frame, with the sample store's own textures, compared with the expected pictures.
#include "frame_gl_fixture.h"
#include "graphics/clouds.h"
#include "graphics/ribbon_trail.h"
#include "graphics/texture.h"

#include <algorithm>
#include <cmath>

namespace {

namespace fs = std::filesystem;
using ruvo::DirectX9SceneManager;

// What the scene around them sets: texture and vertex (or material) alpha modulated, both
// windings drawn.
void sceneStates(DirectX9SceneManager& renderer) {
    renderer.setRenderState(ruvo::STATE_TEXTURE_STAGE, 1);
    renderer.setRenderState(ruvo::STATE_CULL_NONE, 1);
}

using TrailsCloudsGl = framegltest::FrameGlTest;

TEST_F(TrailsCloudsGl, ATyreTrailFollowsItsPath) {
    ruvo::RibbonTrail trail;
    trail.setColor(0xC8FFFFFF); // as the car makes them
    trail.setWidth(12.0f);
    trail.setUp(0.0f, 0.0f, 1.0f);
    trail.loadDefaultTexture();
    ASSERT_NE(trail.getTexture(), nullptr);
    ASSERT_EQ(trail.getTexture()->kind, 1);
    for (int i = 0; i <= 12; ++i) {
        const float x = -120.0f + 20.0f * float(i);
        trail.addPoint(x, 30.0f * std::sin(x / 40.0f), 0.0f);
    }
    ASSERT_EQ(trail.getVertices().size(), 13u);

    ruvo::Camera camera(kWidth, kHeight);
    camera.setPosition({0.0f, 0.0f, 150.0f});
    renderer->setClearColor(0xFF5A9A40);
    onDraw = [&](DirectX9SceneManager& r) {
        sceneStates(r);
        r.setRenderState(ruvo::STATE_LIGHTING, 0);
        trail.updateAndDraw();
    };
    const d3d9test::Image image = frame(camera);
    ASSERT_EQ(image.width, kWidth);
    EXPECT_TRUE(d3d9test::matchesPicture(image, "ribbon_trail"));
    // The grass shows through away from the trail and at its soft edges.
    EXPECT_TRUE(d3d9test::near(image.at(48, 4), 0x5A9A40));
}

TEST_F(TrailsCloudsGl, ACloudIsHalfTransparentAtHalfTheOpaqueDistance) {
    // The sample store's ring of six puffs.
    fs::create_directories("store/models/clouds");
    fs::copy_file(fs::path(__FILE__).parent_path() / "../../../store/models/clouds/cloud_6.cloud",
                  "store/models/clouds/cloud_6.cloud");
    ruvo::Clouds clouds;
    clouds.shapes.push_back(
        ruvo::Clouds::loadCloud("store/models/clouds/cloud_6.cloud", 12.0f, 30.0f));
    ASSERT_EQ(clouds.shapes[0].size(), 6u);
    auto* cloud = new ruvo::Cloud;
    ASSERT_NE(cloud->texture, nullptr);
    ASSERT_EQ(cloud->texture->kind, 1);
    cloud->setShape(clouds.shapes[0]);
    cloud->countdown = 100.0f; // no shape change in this frame
    clouds.add(cloud);         // at the pole: centred at (0, 0, 500)

    // 1275 units away: alpha 127. A narrow view frames the cloud.
    ruvo::Camera camera(kWidth, kHeight);
    camera.setPosition({0.0f, 0.0f, 500.0f + 1275.0f});
    camera.setTarget({0.0f, 0.0f, 500.0f});
    camera.setFov(4.0f);
    camera.setFar(5000.0f);
    renderer->setClearColor(0xFF3070C0);
    onDraw = [&](DirectX9SceneManager& r) {
        sceneStates(r);
        clouds.draw();
    };
    const d3d9test::Image image = frame(camera);
    ASSERT_EQ(image.width, kWidth);
    EXPECT_TRUE(d3d9test::matchesPicture(image, "cloud"));
    EXPECT_TRUE(d3d9test::near(image.at(2, 2), 0x3070C0));                    // sky around it
    EXPECT_TRUE(d3d9test::near(image.at(kWidth / 2, kHeight / 2), 0x3070C0)); // and inside
    // Half transparent: even the thickest part is about half way from the sky to white.
    std::uint32_t brightest = 0;
    for (std::uint32_t pixel : image.pixels)
        brightest = std::max(brightest, pixel >> 16 & 0xFF);
    EXPECT_GT(brightest, 0x80u);
    EXPECT_LT(brightest, 0xA8u);
}

} // namespace
