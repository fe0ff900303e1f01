// Quaternion interpolation, rotation, axis-angle and the quaternion/matrix conversions.
#include "core/quaternion.h"

#include <cmath>

namespace ruvo {

namespace {

constexpr float kAxisEpsilon = 1.1920929e-7f; // 2^-23
constexpr float kNearlyEqual = 0.001f;
// This cosine corresponds to about 0.81 degrees between the two quaternions, or 1.62 degrees of
// rotation.
constexpr float kLinearBlendCos = 0.9999f;

// The nine rotation elements for the factor s, in rows of three; 'stride' is the distance
// between the rows of the target (3 for a Matrix3f, 4 for a Matrix4f).
void writeRotation(const Quaternionf& q, float s, float* out, int stride) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    out[0] = 1.0f - s * (y * y + z * z);
    out[1] = s * (x * y - w * z);
    out[2] = s * (x * z + w * y);
    out[stride] = s * (x * y + w * z);
    out[stride + 1] = 1.0f - s * (x * x + z * z);
    out[stride + 2] = s * (y * z - w * x);
    out[2 * stride] = s * (x * z - w * y);
    out[2 * stride + 1] = s * (y * z + w * x);
    out[2 * stride + 2] = 1.0f - s * (x * x + y * y);
}

// 2 / |q|^2, or 0 for a zero quaternion.
float rotationFactor(const Quaternionf& q) {
    float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // A unit q gives 2. The 0 for a zero q makes writeRotation produce the identity instead of
    // dividing by zero.
    return n > 0.0f ? 2.0f / n : 0.0f;
}

} // namespace

// Compares components, not rotations: q and -q turn a vector alike but are unequal here.
bool Quaternionf::nearlyEquals(const Quaternionf& a, const Quaternionf& b) {
    return std::fabs(a.x - b.x) <= kNearlyEqual && std::fabs(a.y - b.y) <= kNearlyEqual &&
           std::fabs(a.z - b.z) <= kNearlyEqual && std::fabs(a.w - b.w) <= kNearlyEqual;
}

void Quaternionf::rotate(const Quaternionf& q, Vector3f& v) {
    Quaternionf r = q * Quaternionf{v.x, v.y, v.z, 0.0f} * q.conjugate();
    // The product grows with the square of q's length: a q of length 2 makes r four times too
    // large, and n = 4 takes that out.
    float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    v = Vector3f(r.x / n, r.y / n, r.z / n);
}

Quaternionf Quaternionf::nlerp(const Quaternionf& a, const Quaternionf& b, float t) {
    // When the blend cancels out, as with b = -a at t = 0.5, normalized() returns the identity.
    return (a * (1.0f - t) + b * t).normalized();
}

Quaternionf Quaternionf::slerp(const Quaternionf& a, const Quaternionf& b, float t) {
    // Values of t outside 0 to 1 are clamped to an end, and the input is returned exactly as
    // given, without the sign flip below.
    if (t <= 0.0f)
        return a;
    if (t >= 1.0f)
        return b;
    Quaternionf to = b;
    float cosTheta = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation, so negating b when the dot product is negative selects the
    // shorter arc.
    if (cosTheta < 0.0f) {
        cosTheta = -cosTheta;
        to = Quaternionf{-b.x, -b.y, -b.z, -b.w};
    }
    float k0, k1;
    if (cosTheta > kLinearBlendCos) {
        // Nearly the same rotation: sin(theta) would be too small to divide by.
        k0 = 1.0f - t;
        k1 = t;
    } else {
        // Needs unit inputs, as the dot product is taken as a cosine. The branch above keeps
        // sinTheta at about 0.014 or more. With theta at 90 degrees and t = 0.5, both weights are
        // 0.707.
        float sinTheta = std::sqrt(1.0f - cosTheta * cosTheta);
        float theta = std::atan2(sinTheta, cosTheta);
        k0 = std::sin((1.0f - t) * theta) / sinTheta;
        k1 = std::sin(t * theta) / sinTheta;
    }
    return {a.x * k0 + to.x * k1, a.y * k0 + to.y * k1, a.z * k0 + to.z * k1, a.w * k0 + to.w * k1};
}

// A quarter turn about z gives m[1] = -1 and m[3] = 1, so Matrix3f::transform takes (1, 0, 0) to
// (0, -1, 0), while rotate() with the same quaternion gives (0, 1, 0).
Matrix3f Quaternionf::toMatrix3f() const {
    Matrix3f out;
    writeRotation(*this, rotationFactor(*this), out.m, 3);
    return out;
}

Quaternionf Quaternionf::toAxisAngle(const Quaternionf& q) {
    // The planet drag measures its spin with this; w is part of the length on purpose.
    float len = q.length();
    if (len <= kAxisEpsilon)
        return zero();
    // For a unit q, len is 1, so the identity yields axis (0, 0, 0) with an angle of pi/2, and w =
    // 0 yields pi. A negative w gives a negative angle.
    float angle = q.w >= 0.0f ? 2.0f * std::atan2(len, q.w) : 2.0f * std::atan2(-len, -q.w);
    return {q.x / len, q.y / len, q.z / len, angle};
}

void Quaternionf::computeW(Quaternionf& q) {
    // Recovers w for a unit quaternion stored as three components: (0.6, 0, 0) leaves 0.64, so w =
    // -0.8.
    float t = 1.0f - q.x * q.x - q.y * q.y - q.z * q.z;
    q.w = t < 0.0f ? 0.0f : -std::sqrt(t);
}

} // namespace ruvo

using ruvo::Matrix4f;
using ruvo::Quaternionf;

// With the other two angles at 0, a turns about y, b about z and c about x.
Quaternionf quaternionFromEuler(float a, float b, float c) {
    float ca = std::cos(a / 2.0f), sa = std::sin(a / 2.0f);
    float cb = std::cos(b / 2.0f), sb = std::sin(b / 2.0f);
    float cc = std::cos(c / 2.0f), sc = std::sin(c / 2.0f);
    return {ca * cb * sc - sa * sb * cc, sa * cb * cc + ca * sb * sc, ca * sb * cc - sa * cb * sc,
            ca * cb * cc + sa * sb * sc};
}

Quaternionf quaternionFromMatrix(const Matrix4f& matrix) {
    const float* m = matrix.m;
    // For a rotation matrix, tr + 1 is 4w^2, which makes s equal to 4w. The identity has tr = 3,
    // so s = 4 and w = 1.
    float tr = m[0] + m[5] + m[10];
    if (tr > 0.0f) {
        float s = 2.0f * std::sqrt(tr + 1.0f);
        return {(m[9] - m[6]) / s, (m[2] - m[8]) / s, (m[4] - m[1]) / s, s / 4.0f};
    }
    // With w small or zero, dividing by it would lose precision, so the largest diagonal element
    // picks the component to divide by. A half turn about x has diagonal 1, -1, -1, giving s = 4
    // and x = 1.
    if (m[0] > m[5] && m[0] > m[10]) {
        float s = 2.0f * std::sqrt(1.0f + m[0] - m[5] - m[10]);
        return {s / 4.0f, (m[4] + m[1]) / s, (m[8] + m[2]) / s, (m[9] - m[6]) / s};
    }
    if (m[5] > m[10]) {
        float s = 2.0f * std::sqrt(1.0f + m[5] - m[0] - m[10]);
        return {(m[4] + m[1]) / s, s / 4.0f, (m[9] + m[6]) / s, (m[2] - m[8]) / s};
    }
    float s = 2.0f * std::sqrt(1.0f + m[10] - m[0] - m[5]);
    return {(m[8] + m[2]) / s, (m[9] + m[6]) / s, s / 4.0f, (m[4] - m[1]) / s};
}

Matrix4f& matrixFromQuaternionAndPosition(const Quaternionf& q, const ruvo::Vector3f& t,
                                          Matrix4f& out) {
    // writeRotation fills nine elements with stride 4; the lines below set the other seven, so
    // nothing of out's old content survives.
    ruvo::writeRotation(q, 2.0f, out.m, 4);
    out.m[3] = out.m[7] = out.m[11] = 0.0f;
    out.m[12] = t.x;
    out.m[13] = t.y;
    out.m[14] = t.z;
    out.m[15] = 1.0f;
    return out;
}

void rotationFromQuaternion(Matrix4f& m, const Quaternionf& q) {
    // Using rotationFactor instead of a fixed 2 keeps the block a pure rotation when q is not of
    // unit length. Any scale the block held is lost.
    ruvo::writeRotation(q, ruvo::rotationFactor(q), m.m, 4);
}
