// Checks shared by the math, geometry and random-number tests: component-wise comparison of
// the value types, and seeding the system generator so its next draw is a chosen value.
#pragma once

#include "core/matrix.h"
#include "core/quaternion.h"
#include "core/vector.h"
#include "system/system.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace mathchecks {

inline void expectNear(const ruvo::Vector2f& actual, const ruvo::Vector2f& expected,
                       float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

inline void expectNear(const ruvo::Vector3f& actual, const ruvo::Vector3f& expected,
                       float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void expectNear(const ruvo::Quaternionf& actual, const ruvo::Quaternionf& expected,
                       float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

inline void expectNear(const ruvo::Matrix4f& actual, const ruvo::Matrix4f& expected,
                       float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

// Bit-for-bit equality, where the result must not depend on rounding.
inline void expectSame(const ruvo::Vector3f& actual, const ruvo::Vector3f& expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

inline void expectSame(const ruvo::Quaternionf& actual, const ruvo::Quaternionf& expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
    EXPECT_EQ(actual.w, expected.w);
}

// The generator is state = state * 214013 + 2531011, drawing bits 16 to 30; this solves for
// the seed whose first draw is value.
inline std::uint32_t seedForDraw(int value) {
    const std::uint32_t a = 214013u;
    std::uint32_t inverse = a; // Newton steps double the correct low bits each time
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - a * inverse;
    std::uint32_t state = static_cast<std::uint32_t>(value) << 16;
    return (state - 2531011u) * inverse;
}

inline void seedNextDraw(int value) {
    win::srand(seedForDraw(value));
}

} // namespace mathchecks
