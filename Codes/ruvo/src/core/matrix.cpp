// Matrix products, the Gauss-Jordan inverse, the builders and point projection.
#include "core/matrix.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace ruvo {

namespace {

// Builds, multiplies and inverts matrices stored row by row, element (r, c) at m[4 * r + c].
// Points are row vectors multiplied from the left, so translation sits in elements 12 to 14 and
// the leftmost factor of a product acts first. projectPoint and unprojectPoint rely on this when
// they chain world, view and projection. The static builders return new matrices, while inverse,
// preScale and most of the global functions at the end change the matrix they are given.
constexpr float kMatrixEpsilon = 1.1920929e-7f; // 2^-23

Matrix4f zeroMatrix() {
    Matrix4f out;
    std::memset(out.m, 0, sizeof out.m);
    return out;
}

Matrix4f lookAt(const Vector3f& eye, const Vector3f& zaxis, const Vector3f& up) {
    // zaxis must arrive with unit length. An up vector parallel to it makes this cross product
    // zero and leaves no x axis.
    Vector3f xaxis = Vector3f::cross(up, zaxis).normalized();
    // Needs no normalising, because both inputs are perpendicular unit vectors.
    Vector3f yaxis = Vector3f::cross(zaxis, xaxis);
    Matrix4f out = zeroMatrix();
    out.m[0] = xaxis.x;
    out.m[4] = xaxis.y;
    out.m[8] = xaxis.z;
    out.m[1] = yaxis.x;
    out.m[5] = yaxis.y;
    out.m[9] = yaxis.z;
    out.m[2] = zaxis.x;
    out.m[6] = zaxis.y;
    out.m[10] = zaxis.z;
    // These three terms move the eye to the origin: its x becomes dot(xaxis, eye) - dot(xaxis,
    // eye) = 0.
    out.m[12] = -Vector3f::dot(xaxis, eye);
    out.m[13] = -Vector3f::dot(yaxis, eye);
    out.m[14] = -Vector3f::dot(zaxis, eye);
    out.m[15] = 1.0f;
    return out;
}

// The turn in the plane of axes a and b (a to b positive): elements (a, a) and (b, b) cos,
// (a, b) sin, (b, a) -sin; the others keep their values.
void writePlaneRotation(Matrix4f& m, float angle, int a, int b) {
    float c = std::cos(angle), s = std::sin(angle);
    // Axes 1 and 2 write elements 5, 6, 9 and 10; axes 2 and 0 write 10, 8, 2 and 0.
    m.m[4 * a + a] = c;
    m.m[4 * a + b] = s;
    m.m[4 * b + a] = -s;
    m.m[4 * b + b] = c;
}

// world x view x projection, as both projections compose it.
Matrix4f combined(const Matrix4f& projection, const Matrix4f& view, const Matrix4f& world) {
    // The parameters come in the reverse of the order in which the matrices act.
    Matrix4f worldView = multiplyMatrix4(world, view);
    return multiplyMatrix4(worldView, projection);
}

} // namespace

Matrix3f Matrix3f::multiply(const Matrix3f& a, const Matrix3f& b) {
    Matrix3f out;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out.m[3 * r + c] =
                a.m[3 * r] * b.m[c] + a.m[3 * r + 1] * b.m[3 + c] + a.m[3 * r + 2] * b.m[6 + c];
    }
    return out;
}

// The fourth row and column of m4 are left alone, so the caller must have set them.
void Matrix3f::toMatrix4f(const Matrix3f& m3, Matrix4f& m4) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m4.m[4 * r + c] = m3.m[3 * r + c];
    }
}

Vector3f Matrix4f::transformCoord(const Vector3f& p) const {
    float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
    // The zero vector avoids a division by zero, but a caller cannot tell it from a point that
    // really maps to the origin.
    if (w == 0.0f)
        return {};
    Vector3f q = transformPoint(p);
    return {q.x / w, q.y / w, q.z / w};
}

void Matrix4f::multiply(Matrix4f& out, const Matrix4f& a, const Matrix4f& b) {
    multiplyMatrix4(out, a, b);
}

bool Matrix4f::nearlyEquals(const Matrix4f& a, const Matrix4f& b) {
    for (int i = 0; i < 16; ++i) {
        // Negated so that NaN counts as different. The tolerance is absolute: from 2 upward
        // neighbouring floats are at least 2.4e-7 apart, so such elements must match exactly.
        if (!(std::fabs(a.m[i] - b.m[i]) <= kMatrixEpsilon))
            return false;
    }
    return true;
}

// The argument is written only after every pivot has passed, so it keeps its values when the
// result is false.
bool Matrix4f::inverse(Matrix4f& matrix) {
    // The augmented rows [m | I]; swaps exchange row pointers, as partial pivoting needs.
    float rows[4][8];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            rows[i][j] = matrix.m[4 * i + j];
            rows[i][4 + j] = i == j ? 1.0f : 0.0f;
        }
    }
    float* r[4] = {rows[0], rows[1], rows[2], rows[3]};

    for (int col = 0; col < 3; ++col) {
        // Neighbours compared from the bottom up, which brings the largest pivot to the top.
        for (int i = 3; i > col; --i) {
            // Column sizes 1, 4, 2, 3 become 4, 1, 3, 2 in one pass. Without the exchange, a zero
            // on the diagonal would stop matrices that do have an inverse.
            if (std::fabs(r[i][col]) > std::fabs(r[i - 1][col]))
                std::swap(r[i], r[i - 1]);
        }
        const float* pivot = r[col];
        if (pivot[col] == 0.0f)
            return false;
        float factor[4] = {};
        for (int i = col + 1; i < 4; ++i)
            factor[i] = r[i][col] / pivot[col];
        // Entries below the pivot are not cleared, since nothing reads them again.
        for (int j = col + 1; j < 4; ++j) {
            for (int i = col + 1; i < 4; ++i)
                r[i][j] -= factor[i] * pivot[j];
        }
        for (int j = 4; j < 8; ++j) {
            float s = pivot[j];
            if (s == 0.0f)
                continue;
            for (int i = col + 1; i < 4; ++i)
                r[i][j] -= factor[i] * s;
        }
    }
    // The loop above stops before the last pivot, so it is tested here. Only an exact zero fails;
    // a nearly singular matrix passes and can give very large values.
    if (r[3][3] == 0.0f)
        return false;

    // Back substitution: each row is scaled by its pivot once every lower row is taken out.
    for (int k = 3; k >= 0; --k) {
        float s = 1.0f / r[k][k];
        for (int j = 4; j < 8; ++j)
            r[k][j] *= s;
        for (int i = 0; i < k; ++i) {
            // Only the right half is updated, as the left is never copied out. In two dimensions,
            // [2 1 | 1 0] and [0 4 | 0 1] give the lower row (0, 0.25), then the upper (1, -0.25)
            // * 0.5 = (0.5, -0.125).
            float f = r[i][k];
            for (int j = 4; j < 8; ++j)
                r[i][j] -= r[k][j] * f;
        }
    }
    // Read through r, whose order includes the swaps; rows itself would give them in the wrong
    // order.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            matrix.m[4 * i + j] = r[i][4 + j];
    }
    return true;
}

// Equals scaling(v) x matrix: the scale acts before the matrix, and the translation row keeps its
// values.
void Matrix4f::preScale(Matrix4f& matrix, const Vector3f& v) {
    const float s[3] = {v.x, v.y, v.z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c)
            matrix.m[4 * r + c] *= s[r];
    }
}

Matrix4f Matrix4f::scaling(float sx, float sy, float sz) {
    Matrix4f out = zeroMatrix();
    out.m[0] = sx;
    out.m[5] = sy;
    out.m[10] = sz;
    out.m[15] = 1.0f;
    return out;
}

Matrix4f Matrix4f::rotationX(float angle) {
    Matrix4f out;
    writePlaneRotation(out, angle, 1, 2);
    return out;
}

Matrix4f Matrix4f::rotationY(float angle) {
    Matrix4f out;
    // The order 2, 0 makes z to x the positive direction; 0, 2 would turn the other way.
    writePlaneRotation(out, angle, 2, 0);
    return out;
}

Matrix4f Matrix4f::rotationZ(float angle) {
    Matrix4f out;
    writePlaneRotation(out, angle, 0, 1);
    return out;
}

Matrix4f Matrix4f::rotationAxis(const Vector3f& axis, float angle) {
    Vector3f n = axis.normalized();
    float x = n.x, y = n.y, z = n.z;
    float c = std::cos(angle), s = std::sin(angle), k = 1.0f - c;
    Matrix4f out = zeroMatrix();
    // For the axis (0, 0, 1) this reduces to rotationZ, with s in element 1 and -s in element 4.
    out.m[0] = x * x * k + c;
    out.m[1] = x * y * k + z * s;
    out.m[2] = x * z * k - y * s;
    out.m[4] = x * y * k - z * s;
    out.m[5] = y * y * k + c;
    out.m[6] = y * z * k + x * s;
    out.m[8] = x * z * k + y * s;
    out.m[9] = y * z * k - x * s;
    out.m[10] = z * z * k + c;
    out.m[15] = 1.0f;
    return out;
}

Matrix4f Matrix4f::orthoOffCenter(float l, float r, float b, float t, float zn, float zf) {
    Matrix4f out = zeroMatrix();
    // Maps l to -1 and r to +1: with l = 0 and r = 800, x = 200 gives 0.5 - 1 = -0.5. Depth runs
    // from 0 at z = -zn to 1 at z = -zf. Each pair of limits must differ.
    out.m[0] = 2.0f / (r - l);
    out.m[5] = 2.0f / (t - b);
    out.m[10] = 1.0f / (zn - zf);
    out.m[12] = (l + r) / (l - r);
    out.m[13] = (t + b) / (b - t);
    out.m[14] = zn / (zn - zf);
    out.m[15] = 1.0f;
    return out;
}

Matrix4f Matrix4f::ortho(float w, float h, float zn, float zf) {
    Matrix4f out = zeroMatrix();
    out.m[0] = 2.0f / w;
    out.m[5] = 2.0f / h;
    out.m[10] = 1.0f / (zn - zf);
    out.m[14] = zn / (zn - zf);
    out.m[15] = 1.0f;
    return out;
}

Matrix4f Matrix4f::perspectiveFov(float fovY, float aspect, float zn, float zf) {
    float ys = 1.0f / std::tan(fovY * 0.5f);
    Matrix4f out = zeroMatrix();
    out.m[0] = ys / aspect;
    out.m[5] = ys;
    // Element 11 makes w = -z, so the later division shrinks distant points. With zn = 1 and zf =
    // 101, elements 10 and 14 are both -1.01: z = -1 gives depth 0, and z = -101 gives 101 / 101 =
    // 1.
    out.m[10] = zf / (zn - zf);
    out.m[11] = -1.0f;
    out.m[14] = zn * zf / (zn - zf);
    return out;
}

Matrix4f Matrix4f::lookAtRH(const Vector3f& eye, const Vector3f& at, const Vector3f& up) {
    // The z axis points from the target back to the eye, so the view looks along -z, as
    // perspectiveFov and the ortho builders expect.
    return lookAt(eye, (eye - at).normalized(), up);
}

Matrix4f Matrix4f::lookAtLH(const Vector3f& eye, const Vector3f& at, const Vector3f& up) {
    return lookAt(eye, (at - eye).normalized(), up);
}

Vector3f projectPoint(const Vector3f& point, const Viewport& viewport, const Matrix4f& projection,
                      const Matrix4f& view, const Matrix4f& world) {
    Matrix4f m = combined(projection, view, world);
    Vector3f n = m.transformCoord(point); // (0, 0, 0) when w is 0: the viewport centre
    float width = static_cast<float>(viewport.width);
    float height = static_cast<float>(viewport.height);
    // y is flipped because window rows grow downwards. In an 800 by 600 viewport at (0, 0), the
    // point (0.5, 0.5) lands on (600, 150).
    return {(n.x + 1.0f) * width * 0.5f + static_cast<float>(viewport.x),
            (1.0f - n.y) * height * 0.5f + static_cast<float>(viewport.y),
            viewport.minZ + n.z * (viewport.maxZ - viewport.minZ)};
}

Vector3f unprojectPoint(const Vector3f& point, const Viewport& viewport, const Matrix4f& projection,
                        const Matrix4f& view, const Matrix4f& world) {
    Matrix4f m = combined(projection, view, world);
    // Running on with the product itself would give a meaningless point.
    if (!Matrix4f::inverse(m))
        return {};
    // Undoes the viewport step of projectPoint, taking (600, 150) back to (0.5, 0.5). The width,
    // the height and the depth range must not be zero.
    Vector3f n{(point.x - static_cast<float>(viewport.x)) * 2.0f /
                       static_cast<float>(viewport.width) -
                   1.0f,
               1.0f - (point.y - static_cast<float>(viewport.y)) * 2.0f /
                          static_cast<float>(viewport.height),
               (point.z - viewport.minZ) / (viewport.maxZ - viewport.minZ)};
    return m.transformCoord(n);
}

} // namespace ruvo

using ruvo::Matrix4f;

Matrix4f& multiplyMatrix4(Matrix4f& destination, const Matrix4f& a, const Matrix4f& b) {
    // Through a temporary, so a destination that is also an input still gets the product.
    Matrix4f out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            out.m[4 * r + c] = a.m[4 * r] * b.m[c] + a.m[4 * r + 1] * b.m[4 + c] +
                               a.m[4 * r + 2] * b.m[8 + c] + a.m[4 * r + 3] * b.m[12 + c];
    }
    destination = out;
    return destination;
}

Matrix4f& copyMatrix4(const Matrix4f& source, Matrix4f& destination) {
    // memmove allows source and destination to be the same matrix.
    std::memmove(destination.m, source.m, sizeof destination.m);
    return destination;
}

Matrix4f& transposeMatrix(Matrix4f& matrix) {
    for (int r = 0; r < 4; ++r) {
        // Starting right of the diagonal swaps each pair once; a full loop would swap everything
        // back.
        for (int c = r + 1; c < 4; ++c)
            std::swap(matrix.m[4 * r + c], matrix.m[4 * c + r]);
    }
    return matrix;
}

void setIdentityMatrix4(Matrix4f& matrix) {
    matrix = Matrix4f();
}

// Overwrites four elements instead of multiplying, so a rotation or scale already held in them is
// lost while the translation stays.
void rotateAboutX(Matrix4f& matrix, float angle) {
    ruvo::writePlaneRotation(matrix, angle, 1, 2);
}

// Turns in the x-y plane by replacing elements 0, 1, 4 and 5, so repeated calls set the angle and
// do not add up.
void setYaw(Matrix4f& matrix, float angle) {
    ruvo::writePlaneRotation(matrix, angle, 0, 1);
}
