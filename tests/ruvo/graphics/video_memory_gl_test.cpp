// Pooled quads and the shared cylinder and sphere drawn by the renderer on the GL device, the
// same picture with chunk merging on and off, and a light frame after a heavy one.
#include "core/device_manager.h"
#include "d3d9/gl_device.h"
#include "gl_fixture.h"
#include "graphics/static_geometry.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "system/system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using namespace d3d9;
using ruvo::DeviceManager;
using ruvo::DirectX9SceneManager;

// The draw callback is a plain function pointer and can capture nothing, so the scene to draw and
// the manager reach it through these two globals.
std::function<void(DirectX9SceneManager&)> onDraw;
// Points at a manager on the stack of the running test; set before Init(), during which the draw
// callback uses it.
DeviceManager* running = nullptr;

void drawCallback() {
    if (onDraw)
        onDraw(*static_cast<DirectX9SceneManager*>(running->getRenderer()));
    // One frame is enough: asking to quit here ends the loop, and Init() returns to the test.
    running->setQuit(true);
}

// A pooled quad in clip space, in one vertex colour.
void pooledQuad(DirectX9SceneManager& r, float left, float top, float right, float bottom,
                D3DCOLOR colour, int blend = 0) {
    const d3d9test::ColorVertex vertices[4] = {{left, top, 0.5f, colour},
                                               {right, top, 0.5f, colour},
                                               {left, bottom, 0.5f, colour},
                                               {right, bottom, 0.5f, colour}};
    const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    ruvo::DirectXGeometryChunk* chunk = r.allocChunk();
    chunk->setVertexData(vertices, d3d9test::kColorFvf, sizeof(d3d9test::ColorVertex), 4, true);
    chunk->setIndexData(indices, false, 6, true);
    chunk->getMaterial().texturing = 0;
    chunk->getMaterial().blend = blend;
    chunk->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
}

class VideoMemoryGl : public ::testing::Test {
protected:
    void SetUp() override {
        win::setProcessorCount(1); // single-sampled, so the back buffer reads back directly
        onDraw = nullptr;
    }
    void TearDown() override {
        win::setProcessorCount({});
        onDraw = nullptr;
    }

    // One frame of the scene below in a 64 x 48 window.
    d3d9test::Image drawScene(bool merge) {
        DeviceManager manager;
        running = &manager;
        manager.addCallback(&drawCallback, ruvo::EVENT_APPLICATION_DRAW, false);
        d3d9test::Image picture;
        // Runs while Init() below is executing, so the references to the locals of drawScene are
        // still good. The picture is read back in here, while the renderer and its device exist.
        onDraw = [&](DirectX9SceneManager& r) {
            r.setMergeChunks(merge);
            // With view, projection and world all identity, vertex positions are clip coordinates
            // from -1 to 1, y up.
            const ruvo::Matrix4f identity;
            r.setMatrix(ruvo::MATRIX_VIEW, identity.m);
            r.setMatrix(ruvo::MATRIX_PROJECTION, identity.m);
            r.setMatrix(ruvo::MATRIX_WORLD, identity.m);
            r.setRenderState(ruvo::STATE_LIGHTING, 0);
            r.setRenderState(ruvo::STATE_CULL_NONE, 1);
            r.getDevice()->SetTexture(0, nullptr);
            // Top row: red, red, blended green, green; runs of alike quads merge.
            pooledQuad(r, -1.0f, 1.0f, -0.5f, 0.5f, 0xFFFF0000);
            pooledQuad(r, -0.5f, 1.0f, 0.0f, 0.5f, 0xFFFF0000);
            pooledQuad(r, 0.0f, 1.0f, 0.5f, 0.5f, 0xFF00FF00, 1);
            pooledQuad(r, 0.5f, 1.0f, 1.0f, 0.5f, 0xFF00FF00);
            // The sphere on the left, the cylinder on its side on the right.
            std::unique_ptr<ruvo::Sphere> sphere(r.createSphere());
            std::unique_ptr<ruvo::Cylinder> cylinder(r.createCylinder());
            ruvo::Matrix4f world;
            // Clip (-0.5, -0.3) is pixel (0.5 * 32, 1.3 * 24), about (16, 31). At z 0.5 the radius
            // of 0.25 stays inside the depth range 0 to 1.
            world.m[12] = -0.5f;
            world.m[13] = -0.3f;
            world.m[14] = 0.5f;
            r.setMatrix(ruvo::MATRIX_WORLD, world.m);
            sphere->draw(0.25f);
            // Its axis along y: y of the image from z, z from y.
            world.m[5] = world.m[10] = 0.0f;
            world.m[6] = world.m[9] = 1.0f;
            world.m[12] = 0.5f;
            world.m[13] = -0.8f;
            r.setMatrix(ruvo::MATRIX_WORLD, world.m);
            cylinder->draw(0.2f, 1);
            // Chunks may still wait in the renderer to be merged, so the read-back has to come
            // after the flush.
            r.flush();
            picture = d3d9test::readRenderTarget(r.getDevice());
            r.setMergeChunks(false);
        };
        manager.setWidth(64);
        manager.setHeight(48);
        EXPECT_TRUE(manager.Init());
        return picture;
    }
};

TEST_F(VideoMemoryGl, PooledQuadsCylinderAndSphereReachThePicture) {
    const d3d9test::Image picture = drawScene(false);
    ASSERT_EQ(picture.width, 64);
    // A quad half a unit wide and high is 16 x 12 pixels, so these points are the middles of the
    // four.
    EXPECT_TRUE(d3d9test::near(picture.at(8, 6), 0xFF0000));
    EXPECT_TRUE(d3d9test::near(picture.at(24, 6), 0xFF0000));
    EXPECT_TRUE(d3d9test::near(picture.at(40, 6), 0x00FF00));
    EXPECT_TRUE(d3d9test::near(picture.at(56, 6), 0x00FF00));
    EXPECT_TRUE(d3d9test::near(picture.at(32, 18), 0x000000)); // below the quads
    // Sphere centre (16, 31), 8 x 6 pixels across; cylinder x 42 to 54, y 19 to 43.
    EXPECT_TRUE(d3d9test::near(picture.at(16, 31), 0xFFFFFF));
    EXPECT_TRUE(d3d9test::near(picture.at(4, 31), 0x000000));
    EXPECT_TRUE(d3d9test::near(picture.at(48, 35), 0xFFFFFF));
    EXPECT_TRUE(d3d9test::near(picture.at(38, 35), 0x000000));
    EXPECT_TRUE(d3d9test::near(picture.at(48, 45), 0x000000));
}

TEST_F(VideoMemoryGl, ALightFrameAfterAHeavyOneUploadsWhatItUses) {
    DeviceManager manager;
    running = &manager;
    int frame = 0;
    std::uint64_t uploaded = 0;
    d3d9test::Image picture;
    // Static, because the callback added below is a lambda turned into a function pointer, which
    // may not capture a local variable.
    static std::function<void(DirectX9SceneManager&)> frames;
    frames = [&](DirectX9SceneManager& r) {
        const ruvo::Matrix4f identity;
        r.setMatrix(ruvo::MATRIX_VIEW, identity.m);
        r.setMatrix(ruvo::MATRIX_PROJECTION, identity.m);
        r.setMatrix(ruvo::MATRIX_WORLD, identity.m);
        r.setRenderState(ruvo::STATE_LIGHTING, 0);
        r.getDevice()->SetTexture(0, nullptr);
        if (++frame == 1) {
            // A heavy frame: 1,000 white quads over the whole picture.
            for (int i = 0; i < 1000; ++i)
                pooledQuad(r, -1.0f, 1.0f, 1.0f, -1.0f, 0xFFFFFFFF);
            // Returning without setQuit keeps the loop running, so a second frame follows.
            return;
        }
        // The counter runs on over frames, so the second frame's share is a difference: read
        // before its quads and again after the flush.
        const d3d9::GlStatistics before = d3d9::glDevice(r.getDevice())->statistics();
        pooledQuad(r, -1.0f, 1.0f, 0.0f, 0.0f, 0xFFFF0000);
        pooledQuad(r, 0.0f, 0.0f, 1.0f, -1.0f, 0xFF00FF00);
        r.flush();
        uploaded = d3d9::glDevice(r.getDevice())->statistics().bufferBytes - before.bufferBytes;
        picture = d3d9test::readRenderTarget(r.getDevice());
        running->setQuit(true);
    };
    manager.addCallback(
        +[] { frames(*static_cast<DirectX9SceneManager*>(running->getRenderer())); },
        ruvo::EVENT_APPLICATION_DRAW, false);
    manager.setWidth(64);
    manager.setHeight(48);
    ASSERT_TRUE(manager.Init());
    // The function holds references to locals of this test but is itself static, so it is emptied
    // before they go out of scope.
    frames = nullptr;
    EXPECT_EQ(frame, 2);
    // Two quads of 4 vertices and 6 two-byte indices each. The thousand quads of the first frame
    // must not count again.
    EXPECT_EQ(uploaded, 2 * (4 * sizeof(d3d9test::ColorVertex) + 6 * 2));
    ASSERT_EQ(picture.width, 64);
    EXPECT_TRUE(d3d9test::near(picture.at(8, 6), 0xFF0000));
    EXPECT_TRUE(d3d9test::near(picture.at(56, 42), 0x00FF00));
    EXPECT_TRUE(d3d9test::near(picture.at(56, 6), 0x000000)); // white in the heavy frame
    EXPECT_TRUE(d3d9test::near(picture.at(8, 42), 0x000000));
}

TEST_F(VideoMemoryGl, MergedChunksDrawTheSamePicture) {
    const d3d9test::Image separate = drawScene(false);
    const d3d9test::Image merged = drawScene(true);
    ASSERT_EQ(separate.width, 64);
    // The pixels must be equal exactly, not merely near: merging may change how chunks are handed
    // to the device but not what is seen.
    EXPECT_EQ(merged.pixels, separate.pixels);
}

} // namespace
