// 3x3 and 4x4 float matrices: products, inverse, the projection, view and rotation builders
// of the renderer, and projecting points to the window and back. Matrices are row-major and
// points are row vectors multiplied on the left (p x M), so A x B applies A first, then B; the
// translation of a Matrix4f is in m[12..14]. Projections are right-handed with a depth range of
// 0 to 1. Angles are radians.
#pragma once

#include "core/vector.h"

#include <cstdint>

namespace ruvo {

struct Matrix4f;

struct Matrix3f {
    float m[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    Vector3f transform(const Vector3f& p) const {
        return {p.x * m[0] + p.y * m[3] + p.z * m[6], p.x * m[1] + p.y * m[4] + p.z * m[7],
                p.x * m[2] + p.y * m[5] + p.z * m[8]};
    }

    static Matrix3f identity() { return {}; }
    static Matrix3f multiply(const Matrix3f& a, const Matrix3f& b);
    // Elements 0-2, 4-6 and 8-10 of m4 take m3's rows; the other seven keep their values.
    static void toMatrix4f(const Matrix3f& m3, Matrix4f& m4);
};

// The Direct3D 9 viewport record: the window rectangle in pixels and the depth range.
struct Viewport {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

struct Matrix4f {
    // Identity by default.
    float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    Vector3f getTranslation() const { return {m[12], m[13], m[14]}; }
    void setTranslation(const Vector3f& v) {
        m[12] = v.x;
        m[13] = v.y;
        m[14] = v.z;
    }
    // Affine transform: no division by w.
    Vector3f transformPoint(const Vector3f& p) const {
        return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12],
                p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
    }
    // Projective transform; a w of exactly 0 gives (0, 0, 0).
    Vector3f transformCoord(const Vector3f& p) const;

    // out = a x b through a temporary, so out may be a or b.
    static void multiply(Matrix4f& out, const Matrix4f& a, const Matrix4f& b);
    // Every element within 2^-23 of its counterpart.
    static bool nearlyEquals(const Matrix4f& a, const Matrix4f& b);
    // Replaces m by its inverse; a singular m is left as it was and false returned.
    static bool inverse(Matrix4f& m);
    // A scale applied before m: rows 0, 1 and 2 times v.x, v.y and v.z.
    static void preScale(Matrix4f& m, const Vector3f& v);

    // Builders: every element is written, unlisted ones are 0.
    static Matrix4f scaling(float sx, float sy, float sz);
    static Matrix4f rotationX(float angle);
    static Matrix4f rotationY(float angle);
    static Matrix4f rotationZ(float angle);
    static Matrix4f rotationAxis(const Vector3f& axis, float angle);
    static Matrix4f orthoOffCenter(float l, float r, float b, float t, float zn, float zf);
    static Matrix4f ortho(float w, float h, float zn, float zf);
    static Matrix4f perspectiveFov(float fovY, float aspect, float zn, float zf);
    static Matrix4f lookAtRH(const Vector3f& eye, const Vector3f& at, const Vector3f& up);
    static Matrix4f lookAtLH(const Vector3f& eye, const Vector3f& at, const Vector3f& up);
};

// World point to window coordinates (x, y in pixels, z in the viewport's depth range).
Vector3f projectPoint(const Vector3f& point, const Viewport& viewport, const Matrix4f& projection,
                      const Matrix4f& view, const Matrix4f& world);
// Window point back to the world; (0, 0, 0) when world x view x projection is singular.
Vector3f unprojectPoint(const Vector3f& point, const Viewport& viewport, const Matrix4f& projection,
                        const Matrix4f& view, const Matrix4f& world);

} // namespace ruvo

// The matrix services the renderer, models and entities call by these names.

// destination = a x b (element (r, c) = sum over k of a(r, k) b(k, c)); returns destination.
ruvo::Matrix4f& multiplyMatrix4(ruvo::Matrix4f& destination, const ruvo::Matrix4f& a,
                                const ruvo::Matrix4f& b);
inline ruvo::Matrix4f multiplyMatrix4(const ruvo::Matrix4f& a, const ruvo::Matrix4f& b) {
    ruvo::Matrix4f out;
    return multiplyMatrix4(out, a, b);
}
// Copies the 16 floats; returns destination.
ruvo::Matrix4f& copyMatrix4(const ruvo::Matrix4f& source, ruvo::Matrix4f& destination);
// In place: element (r, c) becomes (c, r). Returns matrix.
ruvo::Matrix4f& transposeMatrix(ruvo::Matrix4f& matrix);
void setIdentityMatrix4(ruvo::Matrix4f& matrix);
// Writes the rotation about x into m5, m6, m9, m10; the other elements keep their values.
void rotateAboutX(ruvo::Matrix4f& matrix, float angle);
// Replaces the upper-left 2x2 block by a turn about z; the other elements keep their values.
void setYaw(ruvo::Matrix4f& matrix, float angle);
