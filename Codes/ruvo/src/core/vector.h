// The engine's 2-D and 3-D vector value types and their operations. All arithmetic is single
// precision in the order written, so results are the same wherever they are computed.
#pragma once

#include "core/script_types.h"

#include <cmath>
#include <cstdint>

namespace ruvo {

struct Vector2f {
    float x = 0.0f;
    float y = 0.0f;

    Vector2f& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2f operator*(float s) const { return {x * s, y * s}; }

    float length() const { return std::sqrt(x * x + y * y); }
    static float distance(const Vector2f& a, const Vector2f& b) {
        return Vector2f{a.x - b.x, a.y - b.y}.length();
    }
    // A zero-length vector stays (0, 0).
    Vector2f normalized() const {
        float len = length();
        if (len == 0.0f)
            return {};
        return {x / len, y / len};
    }
    Vector2f abs() const { return {std::fabs(x), std::fabs(y)}; }

    // The end points are returned exactly, not through a + (b - a) * t.
    static Vector2f lerp(const Vector2f& a, const Vector2f& b, float t) {
        if (t == 0.0f)
            return a;
        if (t == 1.0f)
            return b;
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
};

struct Vector3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3f() = default;
    constexpr explicit Vector3f(float s) : x(s), y(s), z(s) {}
    constexpr Vector3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3f unitZ() { return {0.0f, 0.0f, 1.0f}; }

    Vector3f operator+(const Vector3f& b) const { return {x + b.x, y + b.y, z + b.z}; }
    Vector3f operator-(const Vector3f& b) const { return {x - b.x, y - b.y, z - b.z}; }
    Vector3f& operator+=(const Vector3f& b) {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    Vector3f operator*(float s) const { return {x * s, y * s, z * s}; }
    // Division by 0 is the caller's concern.
    Vector3f operator/(float s) const { return {x / s, y / s, z / s}; }
    bool operator!=(const Vector3f& b) const { return x != b.x || y != b.y || z != b.z; }

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    static float distance(const Vector3f& a, const Vector3f& b) { return (a - b).length(); }
    // A zero-length vector stays (0, 0, 0).
    Vector3f normalized() const {
        float len = length();
        if (len == 0.0f)
            return {};
        return *this / len;
    }
    float average() const { return (x + y + z) / 3.0f; }

    static float dot(const Vector3f& a, const Vector3f& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    static Vector3f cross(const Vector3f& a, const Vector3f& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // n is expected to be of unit length.
    static Vector3f reflect(const Vector3f& v, const Vector3f& n) {
        return v - n * (2.0f * dot(n, v));
    }
    // The end points are returned exactly, not through a + (b - a) * t.
    static Vector3f lerp(const Vector3f& a, const Vector3f& b, float t) {
        if (t == 0.0f)
            return a;
        if (t == 1.0f)
            return b;
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }

    // The script class "Vector3f" (script/vector_script.cpp): each method takes the arguments
    // after the object and gives its results. distance measures between its two arguments.
    Diluculum::LuaValueList luaGetX(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaGetY(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaGetZ(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaSetX(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaSetY(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaSetZ(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaDistance(const Diluculum::LuaValueList& params);
    // Installs the class in the variable's state and assigns the class table to it.
    static void registerLuaClass(const Diluculum::LuaVariable& variable);
};

struct Vector2i {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct Vector3i {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
};

// t of 1 or more gives b exactly, t of 0 or less gives a exactly.
inline float lerpClamped(float t, float a, float b) {
    if (t >= 1.0f)
        return b;
    if (t <= 0.0f)
        return a;
    return a + (b - a) * t;
}

} // namespace ruvo

inline float absFloat(float value) {
    return std::fabs(value);
}

// True only when all three components are exactly 0.
inline bool isZeroVector(const ruvo::Vector3f& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
