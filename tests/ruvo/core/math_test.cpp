// Vectors, matrices, quaternions, point projection, the sine/cosine tables and rectangles.
#include "core/fast_trig.h"
#include "core/matrix.h"
#include "core/quaternion.h"
#include "core/rect.h"
#include "core/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math_checks.h"

using mathchecks::expectNear;
using mathchecks::expectSame;
using ruvo::Matrix3f;
using ruvo::Matrix4f;
using ruvo::Quaternionf;
using ruvo::Vector2f;
using ruvo::Vector3f;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Fills the elements in storage order, row by row, so a literal of four rows reads like the
// matrix. The count isn't checked: a list must hold at most 16 values, and a shorter one would
// leave the default elements in place.
Matrix4f fromElements(std::initializer_list<float> values) {
    Matrix4f m;
    int i = 0;
    for (float v : values)
        m.m[i++] = v;
    return m;
}

// A rotation, scale and translation, and one whose first column needs the pivot search.
const Matrix4f kAffine = [] {
    Matrix4f m;
    // The product overwrites all of m, so the translation has to be set after it. Written
    // directly, it is neither scaled nor rotated.
    Matrix4f::multiply(m, Matrix4f::scaling(2.0f, 0.5f, 3.0f),
                       Matrix4f::rotationAxis(Vector3f(1.0f, 2.0f, 3.0f), 0.7f));
    m.setTranslation(Vector3f(4.0f, -5.0f, 6.0f));
    return m;
}();
// Elements 0 and 4 are 0, so elimination has to swap a lower row up before it can divide. The
// determinant is -53, so an inverse does exist. Tests of partial writers also use this matrix as a
// background, because its values differ from the identity.
const Matrix4f kNeedsPivoting = fromElements({0.0f, 2.0f, 1.0f, 0.0f, //
                                              0.0f, 0.0f, 3.0f, 1.0f, //
                                              5.0f, 1.0f, 0.0f, 2.0f, //
                                              1.0f, 0.0f, 4.0f, 0.0f});

} // namespace

TEST(Vector, NormalizingZeroGivesZero) {
    // Dividing by a length of 0 would give NaN, which compares unequal to everything, so these
    // exact checks would catch it.
    expectSame(Vector3f().normalized(), Vector3f());
    Vector2f zero = Vector2f{}.normalized();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    expectNear(Vector3f(3.0f, 0.0f, 4.0f).normalized(), Vector3f(0.6f, 0.0f, 0.8f));
    expectNear(Vector2f{-3.0f, 4.0f}.normalized(), Vector2f{-0.6f, 0.8f});
}

TEST(Vector, LerpReturnsItsEndPointsExactly) {
    // Here a + (b - a) * 1 rounds to 0, and with an infinite b, a + (b - a) * 0 is NaN.
    Vector3f a(1.0f, 1.0f, 1.0f), b(1e-8f, 1e-8f, INFINITY);
    // Exact comparison matters here: the end points must come back without arithmetic. The form a
    // * (1 - t) + b * t would fail as well, since at t = 0 it multiplies infinity by 0.
    expectSame(Vector3f::lerp(a, b, 1.0f), b);
    expectSame(Vector3f::lerp(a, b, 0.0f), a);
    expectNear(Vector3f::lerp(Vector3f(0.0f), Vector3f(2.0f, 4.0f, -8.0f), 0.25f),
               Vector3f(0.5f, 1.0f, -2.0f));
    Vector2f a2{1.0f, 1.0f}, b2{1e-8f, 3.0f};
    EXPECT_EQ(Vector2f::lerp(a2, b2, 1.0f).x, 1e-8f);
    EXPECT_EQ(Vector2f::lerp(a2, b2, 0.0f).y, 1.0f);
}

TEST(Vector, LerpClampedHoldsItsEnds) {
    // The factor is limited to 0..1 before blending: 1.5 counts as 1 and gives 4, -0.5 counts as 0
    // and gives 2. For 0.25 the result is 2 + 0.25 * 2 = 2.5, which a float holds exactly, so
    // equality can be tested.
    struct Case {
        float t, expected;
    } cases[] = {{1.5f, 4.0f}, {1.0f, 4.0f}, {-0.5f, 2.0f}, {0.0f, 2.0f}, {0.25f, 2.5f}};
    for (const Case& c : cases)
        EXPECT_EQ(ruvo::lerpClamped(c.t, 2.0f, 4.0f), c.expected) << "t " << c.t;
}

TEST(Vector, ProductsAndReflection) {
    expectSame(Vector3f::cross(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)),
               Vector3f::unitZ());
    // The normal must be of unit length. With v - 2 * dot(v, n) * n the dot product is -1, so 2n
    // is added and (1, -1, 0) becomes (1, 1, 0).
    expectSame(Vector3f::reflect(Vector3f(1.0f, -1.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)),
               Vector3f(1.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(Vector3f(1.0f, 2.0f, 6.0f).average(), 3.0f);
    EXPECT_FLOAT_EQ(Vector3f::distance(Vector3f(1.0f, 1.0f, 1.0f), Vector3f(3.0f, 1.0f, 1.0f)),
                    2.0f);
    EXPECT_FALSE(Vector3f(1.0f) != Vector3f(1.0f, 1.0f, 1.0f));
    // 1.0000001f is the next float above 1, so the comparison is exact and has no tolerance.
    EXPECT_TRUE(Vector3f(1.0f) != Vector3f(1.0f, 1.0f, 1.0000001f));
    EXPECT_TRUE(isZeroVector(Vector3f(-0.0f, 0.0f, 0.0f)));
    // The components have to be tested themselves: the square of 1e-30 underflows to 0 in a float,
    // so a test of the squared length would call this vector zero.
    EXPECT_FALSE(isZeroVector(Vector3f(0.0f, 0.0f, 1e-30f)));
    Vector2f v = Vector2f{-1.5f, 2.0f}.abs() * 2.0f;
    EXPECT_EQ(v.x, 3.0f);
    EXPECT_EQ(v.y, 4.0f);
}

TEST(Matrix, InverseTimesMatrixIsIdentity) {
    // The perspective matrix is included because its last column is not (0, 0, 0, 1), so an
    // inverse that assumes an affine matrix would fail on it.
    for (const Matrix4f& original :
         {kAffine, kNeedsPivoting, Matrix4f::perspectiveFov(1.0f, 1.5f, 1.0f, 100.0f)}) {
        // The inverse is written over its argument, so the original is kept apart for the
        // products. Both orders are multiplied out, so that an error hidden by rounding in one can
        // show in the other.
        Matrix4f inverse = original;
        ASSERT_TRUE(Matrix4f::inverse(inverse));
        expectNear(multiplyMatrix4(inverse, original), Matrix4f(), 1e-5f);
        expectNear(multiplyMatrix4(original, inverse), Matrix4f(), 1e-5f);
    }
}

TEST(Matrix, SingularMatrixIsRefusedAndLeftUnchanged) {
    Matrix4f zeroRow = kNeedsPivoting;
    for (int i = 4; i < 8; ++i)
        zeroRow.m[i] = 0.0f;
    // Two equal rows: the first pivots are fine, a later one is exactly 0.
    Matrix4f equalRows = kAffine;
    // Copies the first row over the third. Elimination then cancels one against the other and
    // leaves a row without a pivot.
    for (int i = 0; i < 4; ++i)
        equalRows.m[8 + i] = equalRows.m[i];
    Matrix4f zero = kAffine;
    // Scaling by 0 clears the first three rows only; the loop below clears the translation row,
    // which the scale does not reach.
    Matrix4f::preScale(zero, Vector3f(0.0f));
    for (int i = 12; i < 16; ++i)
        zero.m[i] = 0.0f;
    for (const Matrix4f& singular : {zeroRow, equalRows, zero}) {
        Matrix4f m = singular;
        EXPECT_FALSE(Matrix4f::inverse(m));
        // A caller may go on using its matrix after a refusal, so elimination must not leave a
        // half-reduced result in the argument.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m.m[i], singular.m[i]);
    }
}

TEST(Matrix, MultiplyMayWriteOverItsInputs) {
    Matrix4f b = Matrix4f::rotationZ(0.3f);
    b.setTranslation(Vector3f(1.0f, 2.0f, 3.0f));
    Matrix4f expected;
    multiplyMatrix4(expected, kAffine, b);

    // The output is first the left input, then the right one, then both. A product that stored
    // elements straight into the output would read values it had already replaced. Equality is
    // exact because aliasing must not change the arithmetic.
    Matrix4f left = kAffine;
    Matrix4f::multiply(left, left, b);
    Matrix4f right = b;
    Matrix4f::multiply(right, kAffine, right);
    Matrix4f both = kAffine;
    multiplyMatrix4(both, both, both);
    Matrix4f square;
    multiplyMatrix4(square, kAffine, kAffine);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(left.m[i], expected.m[i]);
        EXPECT_EQ(right.m[i], expected.m[i]);
        EXPECT_EQ(both.m[i], square.m[i]);
    }
    // Row vectors: the product applies its left factor first.
    Vector3f p(1.0f, -2.0f, 0.5f);
    // Two transforms in turn round differently from one combined matrix, hence a tolerance here
    // instead of equality.
    expectNear(expected.transformPoint(p), b.transformPoint(kAffine.transformPoint(p)), 1e-4f);
}

TEST(Matrix, ElementServices) {
    Matrix4f m = kNeedsPivoting;
    Matrix4f t = m;
    // The transpose works in place and returns its own argument, so calls can be chained. Each
    // pair must be swapped, not copied, or one half would overwrite the other.
    EXPECT_EQ(&transposeMatrix(t), &t);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(t.m[4 * r + c], m.m[4 * c + r]);
    }
    Matrix4f copy;
    // The source comes first and the destination second, the reverse of multiplyMatrix4, which
    // takes its output first.
    EXPECT_EQ(&copyMatrix4(m, copy), &copy);
    // A tolerance of 0 turns the near comparison into an exact one.
    expectNear(copy, m, 0.0f);
    setIdentityMatrix4(copy);
    expectNear(copy, Matrix4f(), 0.0f);

    // The partial writers touch only their own elements.
    Matrix4f x = kNeedsPivoting;
    rotateAboutX(x, kPi / 2.0f);
    Matrix4f yaw = kNeedsPivoting;
    setYaw(yaw, kPi / 2.0f);
    for (int i = 0; i < 16; ++i) {
        // These are the cosine and sine places of a turn about x: rows 1 and 2, columns 1 and 2.
        // setYaw uses rows 0 and 1 with columns 0 and 1, which is a turn about z.
        bool inX = i == 5 || i == 6 || i == 9 || i == 10;
        bool inYaw = i == 0 || i == 1 || i == 4 || i == 5;
        if (!inX) {
            EXPECT_EQ(x.m[i], kNeedsPivoting.m[i]);
        }
        if (!inYaw) {
            EXPECT_EQ(yaw.m[i], kNeedsPivoting.m[i]);
        }
    }
    // The sine sits above the diagonal with a plus sign and below it with a minus sign, as row
    // vectors need: a quarter turn about x takes y to z.
    EXPECT_NEAR(x.m[6], 1.0f, 1e-6f);
    EXPECT_NEAR(x.m[9], -1.0f, 1e-6f);
    EXPECT_NEAR(yaw.m[1], 1.0f, 1e-6f);
    EXPECT_NEAR(yaw.m[4], -1.0f, 1e-6f);

    Matrix4f scaled = kAffine;
    Matrix4f::preScale(scaled, Vector3f(2.0f, 3.0f, 4.0f));
    // Pre-scaling equals a product with the scale on the left, so it multiplies rows and acts
    // before the rest of the transform. The check after it shows that nearlyEquals can also say
    // no.
    EXPECT_TRUE(Matrix4f::nearlyEquals(
        scaled, multiplyMatrix4(Matrix4f::scaling(2.0f, 3.0f, 4.0f), kAffine)));
    EXPECT_FALSE(Matrix4f::nearlyEquals(scaled, kAffine));
}

// Positive angles take y to z about x, z to x about y, and x to y about z. The signs of the sines
// in all three builders depend on this convention.
TEST(Matrix, RotationsTurnRowVectors) {
    float a = kPi / 2.0f;
    expectNear(Matrix4f::rotationX(a).transformPoint(Vector3f(0.0f, 1.0f, 0.0f)),
               Vector3f(0.0f, 0.0f, 1.0f));
    expectNear(Matrix4f::rotationY(a).transformPoint(Vector3f(0.0f, 0.0f, 1.0f)),
               Vector3f(1.0f, 0.0f, 0.0f));
    expectNear(Matrix4f::rotationZ(a).transformPoint(Vector3f(1.0f, 0.0f, 0.0f)),
               Vector3f(0.0f, 1.0f, 0.0f));
    // The axis is normalised first; rounding of 1 - cos keeps m10 within the tolerance.
    EXPECT_TRUE(Matrix4f::nearlyEquals(Matrix4f::rotationAxis(Vector3f(0.0f, 0.0f, 2.0f), a),
                                       Matrix4f::rotationZ(a)));
    // A third of a turn about the diagonal (1, 1, 1) moves each axis onto the next, so x lands on
    // y. This exercises the mixed terms that a turn about a coordinate axis leaves at 0.
    expectNear(Matrix4f::rotationAxis(Vector3f(1.0f, 1.0f, 1.0f), 2.0f * kPi / 3.0f)
                   .transformPoint(Vector3f(1.0f, 0.0f, 0.0f)),
               Vector3f(0.0f, 1.0f, 0.0f));
}

TEST(Matrix, ThreeByThree) {
    Matrix3f a;
    for (int i = 0; i < 9; ++i)
        a.m[i] = static_cast<float>(i + 1);
    Matrix3f p = Matrix3f::multiply(a, Matrix3f::identity());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(p.m[i], a.m[i]);
    Matrix3f sq = Matrix3f::multiply(a, a);
    EXPECT_EQ(sq.m[0], 30.0f); // 1*1 + 2*4 + 3*7
    EXPECT_EQ(sq.m[5], 96.0f); // 4*3 + 5*6 + 6*9
    // The vector is a row on the left: first row minus third row is (1 - 7, 2 - 8, 3 - 9) = (-6,
    // -6, -6). Treated as a column it would give (-2, -2, -2).
    expectSame(a.transform(Vector3f(1.0f, 0.0f, -1.0f)), Vector3f(-6.0f, -6.0f, -6.0f));

    // The values 11 to 17 mark the last column and last row. The conversion must replace only the
    // 3x3 block and leave those seven as they are.
    Matrix4f m4 = fromElements({0, 0, 0, 11, 0, 0, 0, 12, 0, 0, 0, 13, 14, 15, 16, 17});
    Matrix3f::toMatrix4f(a, m4);
    const float expected[16] = {1, 2, 3, 11, 4, 5, 6, 12, 7, 8, 9, 13, 14, 15, 16, 17};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m4.m[i], expected[i]);
}

TEST(Matrix, LookAtAgainstHandValues) {
    // Looking down -x from (5, 0, 0): x axis (0, 0, -1), y axis (0, 1, 0), z axis (1, 0, 0).
    Matrix4f rh =
        Matrix4f::lookAtRH(Vector3f(5.0f, 0.0f, 0.0f), Vector3f(), Vector3f(0.0f, 1.0f, 0.0f));
    // The axes stand in the columns, and the last row holds minus the dot product of each axis
    // with the eye. Only the z axis sees the eye at (5, 0, 0), which gives -5.
    expectNear(rh, fromElements({0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, -5, 1}), 1e-7f);
    Matrix4f lh =
        Matrix4f::lookAtLH(Vector3f(5.0f, 0.0f, 0.0f), Vector3f(), Vector3f(0.0f, 1.0f, 0.0f));
    // The left-handed view looks along +z, so its z and x axes are the negated right-handed ones
    // and the eye's term becomes +5.
    expectNear(lh, fromElements({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 5, 1}), 1e-7f);

    // The target lies (3, -4, 0) from the eye, a distance of 5, so in right-handed view space it
    // must land at z = -5.
    Vector3f eye(1.0f, 2.0f, 3.0f), at(4.0f, -2.0f, 3.0f);
    Matrix4f view = Matrix4f::lookAtRH(eye, at, Vector3f(0.0f, 1.0f, 0.0f));
    expectNear(view.transformPoint(eye), Vector3f(), 1e-6f);
    expectNear(view.transformPoint(at), Vector3f(0.0f, 0.0f, -5.0f), 1e-5f);
}

TEST(Matrix, ProjectionsAgainstHandValues) {
    Matrix4f p = Matrix4f::perspectiveFov(kPi / 2.0f, 2.0f, 1.0f, 101.0f);
    // The cotangent of half the angle is 1, divided by the aspect of 2 for x. Depth uses far /
    // (near - far) = 101 / -100 = -1.01, and near times that for the last row. The -1 in element
    // 11 makes w equal to -z.
    expectNear(p, fromElements({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.01f, -1, 0, 0, -1.01f, 0}),
               1e-6f);
    // Depth 0 at the near plane and 1 at the far plane.
    EXPECT_NEAR(p.transformCoord(Vector3f(0.0f, 0.0f, -1.0f)).z, 0.0f, 1e-6f);
    EXPECT_NEAR(p.transformCoord(Vector3f(0.0f, 0.0f, -101.0f)).z, 1.0f, 1e-6f);
    // A point in the plane of the eye cannot be divided by its w, and transformCoord answers with
    // the zero vector instead.
    expectSame(p.transformCoord(Vector3f(1.0f, 1.0f, 0.0f)), Vector3f()); // w = 0

    Matrix4f o = Matrix4f::ortho(800.0f, 600.0f, 1.0f, 11.0f);
    // The scales are 2 / 800 and 2 / 600. Depth is 1 / (1 - 11) = -0.1, and the offset is near
    // times that, so z = -1 maps to 0 and z = -11 to 1.
    expectNear(
        o, fromElements({0.0025f, 0, 0, 0, 0, 1.0f / 300.0f, 0, 0, 0, 0, -0.1f, 0, 0, 0, -0.1f, 1}),
        1e-7f);
    // The bottom argument, 300, is larger than the top one, -300, which turns y downwards as on a
    // screen: y = 300 maps to -1.
    Matrix4f off = Matrix4f::orthoOffCenter(-400.0f, 400.0f, 300.0f, -300.0f, 0.0f, 1.0f);
    expectNear(off.transformPoint(Vector3f(400.0f, 300.0f, 0.0f)), Vector3f(1.0f, -1.0f, 0.0f));
    expectNear(off.transformPoint(Vector3f(-400.0f, -300.0f, -1.0f)), Vector3f(-1.0f, 1.0f, 1.0f));
}

TEST(Projection, RoundTripsThroughTheWindow) {
    ruvo::Viewport viewport{10, 20, 800, 600, 0.0f, 1.0f};
    Matrix4f projection = Matrix4f::perspectiveFov(0.8f, 800.0f / 600.0f, 1.0f, 500.0f);
    Matrix4f view =
        Matrix4f::lookAtRH(Vector3f(0.0f, 50.0f, 100.0f), Vector3f(), Vector3f(0.0f, 1.0f, 0.0f));
    Matrix4f world = Matrix4f::rotationY(0.4f);
    world.setTranslation(Vector3f(3.0f, 0.0f, -2.0f));
    for (const Vector3f& point :
         {Vector3f(), Vector3f(10.0f, 5.0f, -20.0f), Vector3f(-30.0f, 0.0f, 15.0f)}) {
        Vector3f window = ruvo::projectPoint(point, viewport, projection, view, world);
        // A depth strictly between 0 and 1 shows that the point lies between the near and far
        // planes.
        EXPECT_GT(window.z, 0.0f);
        EXPECT_LT(window.z, 1.0f);
        // The tolerance is wide because depth is crowded towards 1. About 112 units from the eye
        // it is near 0.993 and changes by only 8e-5 per unit, so one float rounding step of 6e-8
        // moves the point by nearly 1e-3.
        expectNear(ruvo::unprojectPoint(window, viewport, projection, view, world), point, 2e-2f);
    }
    // The window centre at depth 0 lies on the near plane straight ahead.
    Vector3f centre = ruvo::unprojectPoint(Vector3f(410.0f, 320.0f, 0.0f), viewport, projection,
                                           view, Matrix4f());
    // The window point is the viewport's middle, 10 + 800 / 2 and 20 + 600 / 2. With a near
    // distance of 1 the expected point is the eye plus one unit direction.
    Vector3f ahead = (Vector3f() - Vector3f(0.0f, 50.0f, 100.0f)).normalized();
    expectNear(centre, Vector3f(0.0f, 50.0f, 100.0f) + ahead, 1e-3f);
}

TEST(Projection, DegenerateCases) {
    // A minZ other than 0 shows that the depth range is applied even when the projected point
    // falls back to zero.
    ruvo::Viewport viewport{10, 20, 800, 600, 0.25f, 0.75f};
    Matrix4f projection = Matrix4f::perspectiveFov(1.0f, 1.0f, 1.0f, 10.0f);
    // A point in the camera plane has w = 0: the viewport centre at depth minZ.
    expectSame(ruvo::projectPoint(Vector3f(3.0f, 4.0f, 0.0f), viewport, projection, Matrix4f(),
                                  Matrix4f()),
               Vector3f(410.0f, 320.0f, 0.25f));
    // A singular product cannot be inverted.
    expectSame(ruvo::unprojectPoint(Vector3f(100.0f, 100.0f, 0.5f), viewport, projection,
                                    Matrix4f(), Matrix4f::scaling(0.0f, 1.0f, 1.0f)),
               Vector3f());
}

TEST(Quaternion, MatrixRoundTripsThroughEveryTraceBranch) {
    // A rotation's trace is 1 + 2 * cos(angle): about 2.65 for 0.6, but -0.98 for 3.0. Once it is
    // negative, the largest diagonal element picks the branch, and that follows the dominant axis.
    // At half a turn w is almost 0, so dividing by it would ruin the other components.
    struct Case {
        const char* branch;
        Vector3f axis;
        float angle;
    } cases[] = {
        {"trace", Vector3f(1.0f, 2.0f, 3.0f), 0.6f},
        {"m0", Vector3f(1.0f, 0.1f, 0.2f), 3.0f},
        {"m5", Vector3f(0.1f, 1.0f, -0.2f), 3.0f},
        {"m10", Vector3f(-0.2f, 0.1f, 1.0f), 3.0f},
        {"m0 half turn", Vector3f(1.0f, 0.0f, 0.0f), kPi},
        {"m10 half turn", Vector3f(0.0f, 0.0f, 1.0f), kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.branch);
        Vector3f n = c.axis.normalized();
        float s = std::sin(c.angle / 2.0f);
        // The axis must be of unit length and the angle is halved; otherwise q would not be a unit
        // quaternion and could not match the one read back.
        Quaternionf q{n.x * s, n.y * s, n.z * s, std::cos(c.angle / 2.0f)};
        Matrix4f m = matrixFromQuaternionAndPosition(q, Vector3f(7.0f, 8.0f, 9.0f));
        Quaternionf back = quaternionFromMatrix(m);
        if (back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w < 0.0f)
            back = back * -1.0f; // q and -q are the same rotation
        expectNear(back, q, 1e-5f);
        expectSame(m.getTranslation(), Vector3f(7.0f, 8.0f, 9.0f));
        EXPECT_EQ(m.m[3], 0.0f);
        EXPECT_EQ(m.m[15], 1.0f);
        // The 3x3 form of a unit quaternion is the same rotation block.
        Matrix3f r = q.toMatrix3f();
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(r.m[3 * row + col], m.m[4 * row + col], 1e-6f);
        }
    }
}

TEST(Quaternion, RotationFromQuaternionKeepsTheRest) {
    Matrix4f m = kNeedsPivoting;
    // Not of unit length: the factor 2 / |q|^2 makes it a rotation all the same. The block is
    // the quaternion's matrix as models store it, which turns row vectors the other way.
    Quaternionf q{0.0f, 0.0f, 2.0f, 2.0f};
    // Here |q|^2 is 8, so the factor is 0.25. Element 0 becomes 1 - 0.25 * 4 = 0 and the z * w
    // term 0.25 * 4 = 1, a clean quarter turn.
    rotationFromQuaternion(m, q);
    for (int i : {3, 7, 11, 12, 13, 14, 15})
        EXPECT_EQ(m.m[i], kNeedsPivoting.m[i]);
    Matrix4f z = Matrix4f::rotationZ(-kPi / 2.0f);
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
        EXPECT_NEAR(m.m[i], z.m[i], 1e-6f);
    Matrix4f zero = kNeedsPivoting;
    // A zero quaternion has no length to divide by. The block becomes the identity, while the last
    // column and last row keep their values.
    rotationFromQuaternion(zero, Quaternionf::zero());
    expectNear(zero, fromElements({1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 2, 1, 0, 4, 0}), 0.0f);
}

TEST(Quaternion, ProductsAndRotation) {
    Quaternionf i{1.0f, 0.0f, 0.0f, 0.0f}, j{0.0f, 1.0f, 0.0f, 0.0f};
    // The product does not commute: i * j is k, and j * i is -k. The operator and
    // quaternionProduct take their factors in the same order.
    expectSame(i * j, Quaternionf{0.0f, 0.0f, 1.0f, 0.0f});
    expectSame(quaternionProduct(j, i), Quaternionf{0.0f, 0.0f, -1.0f, 0.0f});
    expectSame(i.conjugate(), Quaternionf{-1.0f, 0.0f, 0.0f, 0.0f});

    float s = std::sin(kPi / 4.0f), c = std::cos(kPi / 4.0f);
    // Scaling by 3 must not lengthen the vector, so rotate has to allow for the quaternion's
    // length. It changes v in place.
    for (float scale : {1.0f, 3.0f}) {
        Vector3f v(1.0f, 0.0f, 0.0f);
        Quaternionf::rotate(Quaternionf{0.0f, 0.0f, s, c} * scale, v);
        expectNear(v, Vector3f(0.0f, 1.0f, 0.0f), 1e-6f);
    }
    // The footprints' angles: half a turn about x.
    expectNear(quaternionFromEuler(0.0f, 0.0f, -kPi), Quaternionf{-1.0f, 0.0f, 0.0f, 0.0f});
    // The arguments are angles about y, z and x, in that order, as the nonzero component of each
    // result shows.
    expectNear(quaternionFromEuler(kPi / 2.0f, 0.0f, 0.0f), Quaternionf{0.0f, s, 0.0f, c});
    expectNear(quaternionFromEuler(0.0f, kPi / 2.0f, 0.0f), Quaternionf{0.0f, 0.0f, s, c});
}

TEST(Quaternion, NormalisationAndComparison) {
    // A quaternion without length becomes the identity, so it still stands for a valid rotation.
    // Vectors differ: they stay zero.
    expectSame(Quaternionf::zero().normalized(), Quaternionf::identity());
    expectNear(Quaternionf{0.0f, 3.0f, 0.0f, 4.0f}.normalized(),
               Quaternionf{0.0f, 0.6f, 0.0f, 0.8f});
    EXPECT_TRUE(Quaternionf::identity().isIdentity());
    EXPECT_FALSE((Quaternionf{0.0f, 0.0f, 0.0f, 1.0000001f}).isIdentity());
    // A component may differ by 0.001 but not by 0.00101. The negative sample makes sure that the
    // size of the difference counts, not its sign.
    EXPECT_TRUE(Quaternionf::nearlyEquals({0.001f, 0.0f, 0.0f, 0.0f}, Quaternionf::zero()));
    EXPECT_FALSE(Quaternionf::nearlyEquals({0.0f, 0.0f, -0.00101f, 0.0f}, Quaternionf::zero()));
}

TEST(Quaternion, Interpolation) {
    Quaternionf a = Quaternionf::identity();
    float s = std::sin(kPi / 4.0f), c = std::cos(kPi / 4.0f);
    Quaternionf b{0.0f, 0.0f, s, c};
    // Factors outside 0..1 are held at the ends, and the ends come back unchanged, without
    // rounding from sines.
    expectSame(Quaternionf::slerp(a, b, -0.5f), a);
    expectSame(Quaternionf::slerp(a, b, 0.0f), a);
    expectSame(Quaternionf::slerp(a, b, 1.0f), b);
    expectSame(Quaternionf::slerp(a, b, 2.0f), b);
    // b is a quarter turn about z, so halfway is an eighth of a turn. A quaternion holds half the
    // angle, hence pi / 8.
    expectNear(Quaternionf::slerp(a, b, 0.5f),
               Quaternionf{0.0f, 0.0f, std::sin(kPi / 8.0f), std::cos(kPi / 8.0f)}, 1e-6f);

    // a and -a are one rotation: the sign flip makes them meet.
    Quaternionf q = Quaternionf{0.1f, 0.2f, 0.3f, 0.9f}.normalized();
    expectNear(Quaternionf::slerp(q, q * -1.0f, 0.5f), q, 1e-6f);

    // cos(theta) = 0.99995 takes the linear weights.
    Quaternionf near{std::sqrt(1.0f - 0.99995f * 0.99995f), 0.0f, 0.0f, 0.99995f};
    Quaternionf mid = Quaternionf::slerp(a, near, 0.5f);
    // With nearly equal inputs the sine of the angle between them is close to 0 and a poor
    // divisor. The linear blend is not normalised afterwards, so the exact values can be checked.
    EXPECT_EQ(mid.x, near.x * 0.5f);
    EXPECT_EQ(mid.w, 0.5f + near.w * 0.5f);

    expectNear(Quaternionf::nlerp(a, b, 0.0f), a);
    expectNear(Quaternionf::nlerp(a, b, 1.0f), b);
    // Halfway, nlerp agrees with slerp by symmetry. At other factors between the ends the two
    // differ, so this expected value holds for 0.5 only.
    expectNear(Quaternionf::nlerp(a, b, 0.5f),
               Quaternionf{0.0f, 0.0f, std::sin(kPi / 8.0f), std::cos(kPi / 8.0f)}, 1e-6f);
}

TEST(Quaternion, AxisAngleCountsWInItsLength) {
    // The result holds the axis in x, y, z and the angle in w. For (3, 0, 0, 4) the length over
    // all four components is 5, so the axis is 3 / 5 = 0.6 and the angle 2 * atan2(5, 4). For the
    // same reason the identity gives pi / 2, and a length near 0 gives all zeros.
    struct Case {
        Quaternionf q, expected;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, kPi / 2.0f}},
        {{0.0f, 0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f, -kPi / 2.0f}},
        {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
        {{1e-7f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
        {{0.0f, 2.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, kPi}},
        {{3.0f, 0.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.0f, 2.0f * std::atan2(5.0f, 4.0f)}},
    };
    for (const Case& c : cases)
        expectNear(Quaternionf::toAxisAngle(c.q), c.expected, 1e-6f);
}

TEST(Quaternion, ComputeW) {
    // The result is the negative root of 1 - x^2 - y^2 - z^2: for x = 0.6 that is -sqrt(0.64) =
    // -0.8. In the first case the squares sum to 1.01, and w is held at 0 instead of taking the
    // root of a negative number.
    struct Case {
        float x, y, z, w;
    } cases[] = {{0.6f, 0.8f, 0.1f, 0.0f}, {0.6f, 0.0f, 0.0f, -0.8f}, {0.0f, 0.0f, 0.0f, -1.0f}};
    for (const Case& c : cases) {
        // The starting w of 5 shows that the old value is ignored and replaced.
        Quaternionf q{c.x, c.y, c.z, 5.0f};
        Quaternionf::computeW(q);
        EXPECT_NEAR(q.w, c.w, 1e-6f);
    }
}

TEST(FastTrig, TablesAreReadyOnFirstUseAndWrapNegativeAngles) {
    // No initSinCosTables first: the first lookup builds the tables.
    struct Case {
        float angle, sine, cosine;
    } cases[] = {
        {0.0f, 0.0f, 1.0f},
        {kPi / 2.0f, 1.0f, 0.0f},
        {kPi, 0.0f, -1.0f},
        {-kPi / 2.0f, -1.0f, 0.0f},
        {-0.0001f, 0.0f, 1.0f}, // truncates to entry 0
        {2.0f * kPi + kPi / 2.0f, 1.0f, 0.0f},
        {-3.5f * kPi, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Truncation loses less than one table step, about 0.00126, and sine and cosine change no
        // faster than the angle, so 2e-3 covers the error.
        EXPECT_NEAR(ruvo::fastSin(c.angle), c.sine, 2e-3f) << c.angle;
        EXPECT_NEAR(ruvo::fastCos(c.angle), c.cosine, 2e-3f) << c.angle;
    }
    // Building the tables again must leave the entries as they were.
    ruvo::initSinCosTables();
    ruvo::initSinCosTables();
    EXPECT_EQ(ruvo::fastSin(0.0f), 0.0f);
    EXPECT_EQ(ruvo::fastCos(0.0f), 1.0f);
    // Out-of-range input reads some entry of the table, never outside it.
    for (float odd : {1e30f, -1e30f, INFINITY, NAN}) {
        // This also rules out NaN as a result, since a comparison with NaN is false.
        EXPECT_LE(std::fabs(ruvo::fastSin(odd)), 1.0f);
        EXPECT_LE(std::fabs(ruvo::fastCos(odd)), 1.0f);
    }
}

TEST(FastTrig, AnglesReadTheEntryOfTheirTruncatedIndex) {
    // Entry i holds the sine and cosine of i steps; the index is the angle's table position
    // truncated toward zero (never rounded), then wrapped into the table.
    const float step = 0.00125663704238832f;
    // Entries are recomputed with the same float product and the same functions, so the lookup can
    // be compared exactly. A neighbouring entry would then show up as a failure, which a tolerance
    // might hide.
    auto sine = [step](int i) { return std::sin(static_cast<float>(i) * step); };
    auto cosine = [step](int i) { return std::cos(static_cast<float>(i) * step); };
    struct Case {
        float angle;
        int entry;
    } cases[] = {
        {0.001f, 0},      // 0.80 steps
        {-0.001f, 0},     // -0.80 steps truncate to 0, not to -1 (entry 4999)
        {0.0019f, 1},     // 1.51 steps
        {-0.0019f, 4999}, // -1.51 steps: -1, wrapped
        {1.0f, 795},      // 795.77 steps
        {-1.0f, 4205},    // -795.77: -795, wrapped
        {3.0f, 2387},     // 2387.32 steps
    };
    // The table has 5000 entries, so a negative index is wrapped by adding 5000: -795 becomes
    // 4205.
    for (const Case& c : cases) {
        EXPECT_EQ(ruvo::fastSin(c.angle), sine(c.entry)) << c.angle;
        EXPECT_EQ(ruvo::fastCos(c.angle), cosine(c.entry)) << c.angle;
    }
}

TEST(Rect, ComparisonAndCentre) {
    // The last two fields are the right and bottom edges, not a size: the centre is (10 + 30) / 2
    // and (20 + 60) / 2. Read as width and height they would give (25, 50).
    ruvo::Rect r{10.0f, 20.0f, 30.0f, 60.0f};
    Vector2f centre = r.center();
    EXPECT_EQ(centre.x, 20.0f);
    EXPECT_EQ(centre.y, 40.0f);
    EXPECT_FALSE(r != (ruvo::Rect{10.0f, 20.0f, 30.0f, 60.0f}));
    EXPECT_TRUE(r != (ruvo::Rect{10.0f, 20.0f, 30.0f, 60.5f}));
}
