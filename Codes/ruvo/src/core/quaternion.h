// The engine's rotation quaternion value type and its operations, and the conversions between
// quaternions, Euler angles and matrices that models, skinning and entities use. All arithmetic
// is single precision in the order written.
#pragma once

#include "core/matrix.h"
#include "core/vector.h"

namespace ruvo {

// (x, y, z) is the vector part; the default is the identity rotation.
struct Quaternionf {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    static Quaternionf identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static Quaternionf zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    bool isIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }
    // Each component within 0.001 (the limit itself counts as equal).
    static bool nearlyEquals(const Quaternionf& a, const Quaternionf& b);

    float length() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    // A zero quaternion gives the identity.
    Quaternionf normalized() const {
        float len = length();
        if (len > 0.0f)
            return {x / len, y / len, z / len, w / len};
        return identity();
    }

    Quaternionf operator+(const Quaternionf& b) const {
        return {x + b.x, y + b.y, z + b.z, w + b.w};
    }
    Quaternionf operator-(const Quaternionf& b) const {
        return {x - b.x, y - b.y, z - b.z, w - b.w};
    }
    Quaternionf operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    Quaternionf conjugate() const { return {-x, -y, -z, w}; }
    // The Hamilton product this (x) b.
    Quaternionf operator*(const Quaternionf& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
                w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
    }

    // v becomes q (x) (v, 0) (x) conjugate(q) over q's squared length, so any non-zero q works.
    static void rotate(const Quaternionf& q, Vector3f& v);
    // Normalised linear blend, without sign correction.
    static Quaternionf nlerp(const Quaternionf& a, const Quaternionf& b, float t);
    // Takes the shorter way; the result is not normalised again.
    static Quaternionf slerp(const Quaternionf& a, const Quaternionf& b, float t);
    // The rotation matrix; q need not be of unit length.
    Matrix3f toMatrix3f() const;
    // Axis in x, y, z and angle in w. The length taken is over all four components.
    static Quaternionf toAxisAngle(const Quaternionf& q);
    // w = -sqrt(1 - x^2 - y^2 - z^2); a negative radicand gives w = 0.
    static void computeW(Quaternionf& q);
};

} // namespace ruvo

// The quaternion services models, skinning and entities call by these names.

inline ruvo::Quaternionf quaternionProduct(const ruvo::Quaternionf& p, const ruvo::Quaternionf& q) {
    return p * q;
}
// Half-angle products of the three angles.
ruvo::Quaternionf quaternionFromEuler(float a, float b, float c);
// The rotation of elements m0 to m10 by the trace method.
ruvo::Quaternionf quaternionFromMatrix(const ruvo::Matrix4f& m);
// The rotation block of q with the factor 2 (q taken as unit), translation t, m3 = m7 = m11 = 0,
// m15 = 1. Returns out.
ruvo::Matrix4f& matrixFromQuaternionAndPosition(const ruvo::Quaternionf& q, const ruvo::Vector3f& t,
                                                ruvo::Matrix4f& out);
inline ruvo::Matrix4f matrixFromQuaternionAndPosition(const ruvo::Quaternionf& q,
                                                      const ruvo::Vector3f& t) {
    ruvo::Matrix4f out;
    return matrixFromQuaternionAndPosition(q, t, out);
}
// Overwrites the rotation block (m0-m2, m4-m6, m8-m10) from q with s = 2 / |q|^2 (0 for a
// zero q); translation and last column keep their values.
void rotationFromQuaternion(ruvo::Matrix4f& m, const ruvo::Quaternionf& q);
