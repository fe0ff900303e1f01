// The camera's defaults, adders and size, and the light set's limit, first-name rule and order.
#include "graphics/camera.h"
#include "graphics/lights.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ruvo::Camera;
using ruvo::Light;
using ruvo::Lights;

TEST(Camera, DefaultsFollowTheViewportSize) {
    Camera camera(1280, 720);
    // The aspect is width over height: 1280 / 720 = 1.7777778.
    EXPECT_FLOAT_EQ(camera.getAspect(), 1.7777778f);
    EXPECT_FLOAT_EQ(camera.getNear(), 0.1f);
    EXPECT_FLOAT_EQ(camera.getFar(), 500.0f);
    EXPECT_FLOAT_EQ(camera.getFov(), 60.0f);
    EXPECT_FLOAT_EQ(camera.getUp().y, 1.0f);
    EXPECT_FLOAT_EQ(camera.getPosition().x + camera.getTarget().z, 0.0f);
    EXPECT_EQ(camera.getWidth(), 1280u);
    EXPECT_EQ(camera.getHeight(), 720u);
}

TEST(Camera, AddersAddToTheStoredValue) {
    Camera camera(4, 3);
    camera.setPositionX(1.0f);
    camera.addPositionX(2.5f);
    camera.addTargetZ(-0.25f);
    // The up vector starts with y at 1, so adding 1 gives 2; the target starts at 0, so its z
    // becomes -0.25.
    camera.addUpY(1.0f);
    EXPECT_FLOAT_EQ(camera.getPosition().x, 3.5f);
    EXPECT_FLOAT_EQ(camera.getTarget().z, -0.25f);
    EXPECT_FLOAT_EQ(camera.getUp().y, 2.0f);
}

TEST(Camera, ResizingKeepsTheAspectInStep) {
    Camera camera(1280, 720);
    // Width and height are set one after the other, and each setter has to leave the aspect right:
    // 1024 / 720 in between, 1024 / 768 at the end.
    camera.setWidth(1024);
    camera.setHeight(768);
    EXPECT_EQ(camera.getWidth(), 1024u);
    EXPECT_FLOAT_EQ(camera.getAspect(), 1024.0f / 768.0f);
}

TEST(Lights, NineAreKeptTheTenthIsRefusedAndAFirstNameStays) {
    Lights lights;
    for (int i = 0; i < 9; ++i)
        lights.AddLight("light" + std::to_string(i),
                        Light(float(i), 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0));
    // The name is already taken, so the light at x = 99 is dropped and the stored one keeps x = 0.
    lights.AddLight("light0", Light(99, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0));
    ASSERT_NE(lights.getLight("light0"), nullptr);
    EXPECT_FLOAT_EQ(lights.getLight("light0")->position[0], 0.0f);

    testsupport::LogCapture log;
    // A refused light is reported in the log only; the caller notices it by a null from getLight.
    lights.AddLight("late", Light());
    EXPECT_TRUE(
        log.contains("LightsManager::AddLight() Max lights limit reached. New light ignored\n"));
    EXPECT_EQ(lights.getLight("late"), nullptr);
    EXPECT_EQ(lights.getAll().size(), 9u);
}

TEST(Lights, TheFirstByNameIsTheOneMaterialsUse) {
    Lights lights;
    // The arguments are four numbers each for position, diffuse and specular, so diffuse[1] is 0.5
    // and specular[2] is 0.3.
    lights.AddLight("sun", Light(0, 10, 0, 0, 1, 0.5f, 0.25f, 1, 0.1f, 0.2f, 0.3f, 1));
    lights.AddLight("Moon", Light()); // upper case sorts first, byte by byte
    // The order comes from the names, not from the order of adding: "Moon" was added second, but M
    // (77) sorts before s (115).
    EXPECT_EQ(lights.getAll().begin()->first, "Moon");
    const Light* sun = lights.getLight("sun");
    ASSERT_NE(sun, nullptr);
    EXPECT_FLOAT_EQ(sun->diffuse[1], 0.5f);
    EXPECT_FLOAT_EQ(sun->specular[2], 0.3f);
    // The constructor takes no values for these two arrays, so they must start at zero.
    EXPECT_FLOAT_EQ(sun->secondColor[0] + sun->unused[0], 0.0f);
    EXPECT_FALSE(sun->enabled);
}

} // namespace
