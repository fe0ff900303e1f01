// The arcball, direction angles, random circle points, intersections, overlap, Bezier points and
// colour records.
#include "core/geometry.h"

#include "core/timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math_checks.h"

using mathchecks::expectNear;
using namespace ruvo;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Writes straight into the shared timer's channel, so the value stays until the next call, even
// across tests. An Arcball reads it as the start of a drag and again for the elapsed time, so set
// it before either.
void setGameTime(std::uint32_t ms) {
    Timer::getInstance().channels[Timer::GAME_TIME].time = ms;
}

} // namespace

TEST(Arcball, MapsTheWindowOntoTheBall) {
    Arcball ball;
    // The scale is 2 / (size - 1), so 801 by 601 gives 1/400 and 1/300 and puts the centre exactly
    // on pixel (400, 300).
    ball.setBounds(801.0f, 601.0f);
    expectNear(ball.mapToSphere({400.0f, 300.0f}), Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(ball.lastSquaredLength, 0.0f);
    // Outside the ball: pushed onto its rim.
    expectNear(ball.mapToSphere({0.0f, 0.0f}), Vector3f(-0.70710677f, 0.70710677f, 0.0f));
    // The corner scales to (-1, 1), as y is flipped. The stored length 1 + 1 = 2 is the one before
    // the point is pushed onto the rim.
    EXPECT_FLOAT_EQ(ball.lastSquaredLength, 2.0f);
    // 600 / 400 - 1 = 0.5 in x and 0 in y, which lies inside the ball, so z is the root of 1 -
    // 0.25.
    expectNear(ball.mapToSphere({600.0f, 300.0f}), Vector3f(0.5f, 0.0f, std::sqrt(0.75f)));
}

TEST(Arcball, DragGivesTheUnnormalisedRotation) {
    Arcball ball(801.0f, 601.0f);
    setGameTime(1000);
    ball.beginDrag(400.0f, 300.0f);
    // The same point: no axis, so the zero quaternion.
    mathchecks::expectSame(ball.drag(400.0f, 300.0f), Quaternionf::zero());
    EXPECT_EQ(ball.dragDistance(), 0.0f);

    // From the top of the ball to its right rim: twice the 90 degrees between them, about y.
    Quaternionf q{1.0f, 1.0f, 1.0f, 1.0f};
    // The quaternion is the cross product of the start (0, 0, 1) and the current point (1, 0, 0),
    // with their dot product 0 as w. Starting q at ones shows that all four parts are written.
    ball.drag({800.0f, 300.0f}, &q);
    expectNear(q, Quaternionf{0.0f, 1.0f, 0.0f, 0.0f});
    expectNear(ball.current, Vector3f(1.0f, 0.0f, 0.0f));
    // The two ball points are 1.41 apart in space; the expected 1 fits their distance in x and y
    // alone.
    EXPECT_FLOAT_EQ(ball.dragDistance(), 1.0f);
    // Without an output only the current point moves.
    ball.drag({600.0f, 300.0f}, nullptr);
    EXPECT_FLOAT_EQ(ball.current.x, 0.5f);

    setGameTime(1250);
    // Counted from beginDrag at 1000; the drags in between do not restart it.
    EXPECT_EQ(ball.dragTime(), 250.0f);
    // An unsigned difference: a wrapped clock still gives the elapsed time.
    setGameTime(0xFFFFFF00u);
    ball.beginDrag({400.0f, 300.0f});
    setGameTime(0x100u);
    // 0x100 - 0xFFFFFF00 wraps modulo 2^32 to 0x200, which is 512.
    EXPECT_EQ(ball.dragTime(), 512.0f);
}

TEST(Arcball, SetBoundsClearsTheDragButResizeDoesNot) {
    Arcball ball(801.0f, 601.0f);
    setGameTime(40);
    // A corner gives a start with x and y other than 0, so the checks below can tell a kept drag
    // from a cleared one.
    ball.beginDrag({0.0f, 0.0f});
    ball.drag({800.0f, 600.0f}, nullptr);
    ball.resize(401.0f, 201.0f);
    EXPECT_FLOAT_EQ(ball.scaleX, 1.0f / 200.0f);
    EXPECT_FLOAT_EQ(ball.scaleY, 1.0f / 100.0f);
    EXPECT_EQ(ball.startTime, 40u);
    EXPECT_NE(ball.start.x, 0.0f);
    ball.setBounds(801.0f, 601.0f);
    EXPECT_FLOAT_EQ(ball.scaleX, 1.0f / 400.0f);
    mathchecks::expectSame(ball.start, Vector3f());
    mathchecks::expectSame(ball.current, Vector3f());
    EXPECT_EQ(ball.startTime, 0u);
    EXPECT_EQ(ball.lastSquaredLength, 0.0f);
}

// Points opposite each other on an axis share one angle, (1, 0) and (-1, 0) both giving pi, so the
// result cannot be turned back into a direction there.
TEST(Geometry, AngleBetweenPointsGoesThroughAbsDx) {
    struct Case {
        Vector2f a;
        float expected;
    } cases[] = {
        {{0.0f, 0.0f}, 0.0f},
        {{1.0f, 0.0f}, kPi},
        {{0.0f, 1.0f}, kPi / 2.0f},
        {{0.0f, -1.0f}, kPi / 2.0f},
        {{-1.0f, 0.0f}, kPi},
        {{1.0f, 1.0f}, 3.0f * kPi / 4.0f},
        {{1.0f, -1.0f}, kPi / 4.0f},
        {{-1.0f, 1.0f}, 5.0f * kPi / 4.0f},
        {{-1.0f, -1.0f}, 7.0f * kPi / 4.0f},
    };
    for (const Case& c : cases) {
        // Measured from b to a; shifting both points changes nothing.
        EXPECT_FLOAT_EQ(angleBetweenPoints(c.a, {0.0f, 0.0f}), c.expected)
            << c.a.x << ", " << c.a.y;
        EXPECT_FLOAT_EQ(angleBetweenPoints({c.a.x + 5.0f, c.a.y - 3.0f}, {5.0f, -3.0f}),
                        c.expected);
    }
    // Equal points have no direction; the result is defined as 0.
    EXPECT_EQ(angleBetweenPoints({2.0f, 2.0f}, {2.0f, 2.0f}), 0.0f);
}

TEST(Geometry, RandomPointInCircleDrawsAngleThenDistance) {
    // First draw 0: angle 0, so the point lies on the x axis at the second draw's distance.
    std::uint32_t seed = mathchecks::seedForDraw(0);
    // A dry run: the first draw is dropped as the angle and the second is kept. Seeding again with
    // the same value makes randomPointInCircle consume the same two draws in that order.
    win::srand(seed);
    win::rand();
    int second = win::rand();
    win::srand(seed);
    Circle circle{10.0f, -4.0f, 50.0f};
    Vector2f p = randomPointInCircle(circle);
    expectNear(p, {10.0f + static_cast<float>(second) / 32767.0f * 50.0f, -4.0f}, 1e-4f);

    win::srand(12345);
    for (int i = 0; i < 2000; ++i) {
        Vector2f q = randomPointInCircle(circle);
        // The largest draw puts a point right on the rim, so the limit leaves a little room for
        // float rounding.
        EXPECT_LE(Vector2f::distance(q, {circle.x, circle.y}), circle.radius * 1.0001f);
    }
}

TEST(Geometry, SegmentIntersection) {
    struct Case {
        const char* name;
        Vector2f p0, p1, q0, q1;
        bool hit;
        Vector2f at;
    } cases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
        {"touching at an end", {0, 0}, {1, 0}, {1, 0}, {1, 1}, true, {1, 0}},
        {"end on end", {0, 0}, {1, 1}, {1, 1}, {2, 0}, true, {1, 1}},
        {"lines cross beyond the ends", {0, 0}, {1, 1}, {3, 0}, {2, 1}, false, {}},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, {}},
        {"collinear overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both versions must agree on every row here; they differ only when the denominator is
        // tiny, which the next test covers.
        for (bool exact : {false, true}) {
            // The marker value shows that a miss leaves the output alone, so a caller may keep an
            // earlier point in it.
            Vector2f out{-9.0f, -9.0f};
            bool hit = exact ? intersectSegmentsExact(c.p0, c.p1, c.q0, c.q1, out)
                             : intersectSegments(c.p0, c.p1, c.q0, c.q1, out);
            EXPECT_EQ(hit, c.hit);
            if (c.hit) {
                expectNear(out, c.at);
            } else {
                EXPECT_EQ(out.x, -9.0f);
            }
        }
    }
}

TEST(Geometry, NearlyParallelSegmentsUseTheTolerance) {
    // den = 0.0000005: parallel within the tolerance, but not exactly.
    Vector2f p0{0.0f, 0.0f}, p1{1.0f, 0.0f}, q0{0.5f, 2.5e-7f}, q1{0.5f, -2.5e-7f};
    Vector2f out;
    EXPECT_FALSE(intersectSegments(p0, p1, q0, q1, out));
    EXPECT_TRUE(intersectSegmentsExact(p0, p1, q0, q1, out));
    expectNear(out, {0.5f, 0.0f}, 1e-7f);
}

// A radius below 1 rules out an overlap even for circles with the same centre. Otherwise touching
// counts: centres (0, 0) and (3, 4) are 5 apart, so radii 2 + 3 overlap and 2 + 2.9 do not.
TEST(Geometry, CirclesBelowRadiusOneNeverOverlap) {
    struct Case {
        Vector2f c2;
        float r1, r2;
        bool overlap;
    } cases[] = {
        {{0.0f, 0.0f}, 0.5f, 10.0f, false}, {{0.0f, 0.0f}, 10.0f, 0.99f, false},
        {{2.0f, 0.0f}, 1.0f, 1.0f, true},   {{2.0f, 0.1f}, 1.0f, 1.0f, false},
        {{3.0f, 4.0f}, 2.0f, 3.0f, true},   {{3.0f, 4.0f}, 2.0f, 2.9f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(circlesOverlap({0.0f, 0.0f}, c.c2, c.r1, c.r2), c.overlap)
            << c.c2.x << ", " << c.c2.y << " r " << c.r1 << ", " << c.r2;
}

TEST(Geometry, BezierRunsFromLastToFirstPoint) {
    Vector2f p0{0.0f, 0.0f}, p1{8.0f, 0.0f}, p2{8.0f, 8.0f}, p3{16.0f, 16.0f};
    // The parameter runs backwards: 0 gives p3 and 1 gives p0. The tolerance of 0 demands that
    // both ends are hit exactly.
    expectNear(bezierPoint(p0, p1, p2, p3, 0.0f), p3, 0.0f);
    expectNear(bezierPoint(p0, p1, p2, p3, 1.0f), p0, 0.0f);
    // Weights 1, 3, 3, 1 over 8 at the middle.
    expectNear(bezierPoint(p0, p1, p2, p3, 0.5f), {(0 + 24 + 24 + 16) / 8.0f, (24 + 16) / 8.0f});
}

TEST(Geometry, ColourRecords) {
    ColorRGB rgb(1, 2, 3);
    ColorRGBA rgba(rgb);
    EXPECT_EQ(rgba.r, 1);
    EXPECT_EQ(rgba.g, 2);
    EXPECT_EQ(rgba.b, 3);
    // A record without alpha becomes opaque. The way back drops alpha, so the 7 set below is lost
    // while the changed green survives.
    EXPECT_EQ(rgba.a, 255);
    rgba.a = 7;
    rgba.g = 9;
    ColorRGB back(rgba);
    EXPECT_EQ(back.r, 1);
    EXPECT_EQ(back.g, 9);
    EXPECT_EQ(back.b, 3);
    // The records hold their byte channels without padding, so an array of them is tightly packed.
    static_assert(sizeof(ColorRGB) == 3 && sizeof(ColorRGBA) == 4);
}
