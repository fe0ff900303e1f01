// The size arithmetic of texture loading: the quality downscale and its exemptions, the mip
// levels of decoded images, fitting to the device and the power-of-two correction.
#include "graphics/texture_sizes.h"

#include <gtest/gtest.h>

using namespace ruvo;

TEST(TextureSizes, QualityDownscaleAndReducedLevels) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        std::int32_t quality;
        bool mipmaps;
        std::uint32_t wantWidth, wantHeight;
        std::int32_t levels;
    } cases[] = {
        // 512 x 256, 256 x 128, 128 x 64, 64 x 32
        {"store/textures/field.png", 1024, 512, 2, true, 512, 256, 3},
        {"store/textures/npcs/farmer.png", 1024, 512, 2, true, 1024, 512, 4},
        {"store/textures/ui/items_storage.png", 1024, 512, 4, true, 1024, 512, 4},
        {"store/textures/field.png", 129, 128, 2, true, 129, 128, 0}, // odd width: one level
        {"store/textures/field.png", 256, 128, 2, true, 256, 128, 2}, // a side of 128 stays
        {"store/textures/field.png", 1024, 512, 2, false, 1024, 512, 0},
        {"store/textures/field.png", 1024, 512, -1, true, 1024, 512, 4},
        {"store/textures/field.png", 1024, 512, 0, true, 1024, 512, 4},
        {"store/textures/field.png", 1024, 512, -7, true, 1024, 512, 4}, // below -1: divisor 1
        {"store/textures/field.png", 1000, 600, 3, true, 333, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.name << " " << c.width << "x" << c.height << " q" << c.quality);
        std::uint32_t width = c.width, height = c.height;
        applyQualityDownscale(width, height, c.quality, c.mipmaps, isQualityExempt(c.name));
        EXPECT_EQ(width, c.wantWidth);
        EXPECT_EQ(height, c.wantHeight);
        EXPECT_EQ(reducedLevelCount(width, height, c.mipmaps), c.levels);
    }
}

TEST(TextureSizes, FittingToTheDeviceAndPowersOfTwo) {
    std::uint32_t width = 4096, height = 4096;
    EXPECT_EQ(fitToMaximum(width, height, 2048, 2048), 1);
    EXPECT_EQ(width, 2048u);
    EXPECT_EQ(height, 2048u);
    width = 512; // the height's loop halves the width too
    height = 4096;
    EXPECT_EQ(fitToMaximum(width, height, 2048, 1024), 2);
    EXPECT_EQ(width, 128u);
    EXPECT_EQ(height, 1024u);

    EXPECT_EQ(nextPowerOfTwo(100), 128u);
    EXPECT_EQ(nextPowerOfTwo(64), 64u);
    EXPECT_EQ(nextPowerOfTwo(1), 1u);
    EXPECT_EQ(nextPowerOfTwo(0), 0u);
    EXPECT_EQ(dxtLevelBytes(100, 60, 8), 25u * 15u * 8u);
    EXPECT_EQ(dxtLevelBytes(1, 1, 16), 16u);
    EXPECT_EQ(dxtLevelBytes(0, 4, 16), 0u);
}
