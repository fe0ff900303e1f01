// randomInt, randomFloat and randomUnit over every value of the 15-bit generator.
#include "core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "math_checks.h"

namespace {

// Starts inverted, low at the largest float and high at the most negative one, so the first draw
// replaces both ends. It has to be lowest() here, because min() of a float is the smallest
// positive normal value.
struct Range {
    float low = std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::lowest();
};

// Calls draw once for every value the generator can give.
template <typename Draw> Range overAllDraws(Draw draw) {
    Range range;
    for (int r = 0; r <= win::kRandMax; ++r) {
        mathchecks::seedNextDraw(r);
        // The integers drawn here stay below a thousand in size, so the cast to float is exact and
        // the callers can compare with EXPECT_EQ.
        float value = static_cast<float>(draw());
        range.low = std::min(range.low, value);
        range.high = std::max(range.high, value);
    }
    return range;
}

} // namespace

TEST(Random, SeedHelperReachesEveryDraw) {
    for (int r : {0, 1, 12345, win::kRandMax}) {
        mathchecks::seedNextDraw(r);
        EXPECT_EQ(win::rand(), r);
    }
}

// Past 181 values hi drops out of reach: 0 to 181 ends at 180, and 0 to 800 ends at 781. The range
// 100 to 900 has the same width and also ends 19 short, so the gap follows the width and not lo.
TEST(Random, RandomIntReachesHiOnlyForSmallRanges) {
    struct Case {
        std::int32_t lo, hi, highest;
    } cases[] = {
        {1, 10, 10},   {0, 1, 1},     {-5, 5, 5},      {0, 180, 180}, // 181 values: hi is reached
        {0, 181, 180}, {0, 800, 781}, {100, 900, 881},
    };
    for (const Case& c : cases) {
        Range range = overAllDraws([&] { return randomInt(c.lo, c.hi); });
        EXPECT_EQ(range.low, static_cast<float>(c.lo)) << c.lo << " to " << c.hi;
        EXPECT_EQ(range.high, static_cast<float>(c.highest)) << c.lo << " to " << c.hi;
    }
}

// Records the first number after seeding with 99, seeds again, and makes both calls with equal
// bounds. The generator must then still give that same number, which shows that neither call used
// up a draw.
TEST(Random, EqualBoundsNeedNoDraw) {
    win::srand(99);
    int next = win::rand();
    win::srand(99);
    EXPECT_EQ(randomInt(5, 5), 5);
    EXPECT_EQ(randomFloat(3.5f, 3.5f), 3.5f);
    EXPECT_EQ(win::rand(), next);
    // Near the top of the int32 range, lo rounds up to 2^31 as a float: still within bounds.
    const std::int32_t top = std::numeric_limits<std::int32_t>::max();
    for (int r : {0, win::kRandMax}) {
        mathchecks::seedNextDraw(r);
        std::int32_t value = randomInt(top - 10, top);
        // Only the lower bound needs a check, since no int32 can lie above top.
        EXPECT_GE(value, top - 10);
    }
}

// The arguments are hi first and then lo, the reverse of randomInt.
TEST(Random, RandomFloatCanPassHiForSmallRanges) {
    struct Case {
        float hi, lo, highest;
    } cases[] = {{10.0f, 0.0f, 10.9963f}, {1000.0f, 0.0f, 971.33f}, {150.0f, -150.0f, 148.27f}};
    for (const Case& c : cases) {
        Range range = overAllDraws([&] { return randomFloat(c.hi, c.lo); });
        EXPECT_EQ(range.low, c.lo) << c.hi;
        EXPECT_NEAR(range.high, c.highest, 0.01f) << c.hi;
    }
    // The top of the unit range is the fraction seen above: 0.97133 of 1000 is 971.33.
    Range unit = overAllDraws([] { return randomUnit(); });
    EXPECT_EQ(unit.low, 0.0f);
    EXPECT_NEAR(unit.high, 0.97133f, 1e-5f);
}
