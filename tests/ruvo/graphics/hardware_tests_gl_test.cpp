// The GPU test's frame on the GL device: the sample chickens it times fill a good share of the
// picture, so the quality choice measures drawn models rather than an empty frame.
#include "gl_renderer_fixture.h"

#include "resource/resource_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class HardwareTestsGl : public glrenderertest::GlRendererTest {
protected:
    void TearDown() override {
        if (scoped)
            ruvo::ContentManager::getInstance().popScope();
        GlRendererTest::TearDown();
    }
    // Keeps the frame the test drew, then ends its scene as the front end's frame would.
    static void keepFrame() {
        picture = running->frame();
        running->renderer->getDevice()->EndScene();
    }

    bool scoped = false;
    static inline HardwareTestsGl* running = nullptr;
    static inline d3d9test::Image picture;
};

TEST_F(HardwareTestsGl, TheTimedFrameIsCoveredByTheChickens) {
    ASSERT_TRUE(start());
    ruvo::ContentManager::getInstance().pushScope("gpu-test-frame");
    scoped = true;
    renderer->setGpuTestFrames(1);
    running = this;
    picture = {};
    testing::internal::CaptureStdout();
    renderer->gpuTest(&keepFrame);
    testing::internal::GetCapturedStdout();
    running = nullptr;

    ASSERT_EQ(picture.width, kWidth);
    ASSERT_EQ(picture.height, kHeight);
    // Pixels the models cover, and the box around them.
    int covered = 0;
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (!d3d9test::near(picture.at(x, y), 0x000000, 8)) {
                ++covered;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Thirty-six hens of about 30 units, 48 apart, seen from about 316 away: each a few pixels
    // of this small frame, spread over most of it.
    EXPECT_GT(covered, kWidth * kHeight / 32) << covered << " of " << kWidth * kHeight;
    EXPECT_GT(right - left, kWidth / 2);
    EXPECT_GT(bottom - top, kHeight / 2);
}

} // namespace
