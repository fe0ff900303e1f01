// Geometry helpers beside the vector math: the arcball that turns pointer drags into rotation
// quaternions, the direction angle between two ground points, a random point in a circle,
// segment intersection, circle overlap, a cubic Bezier point and byte colour records. Single
// precision throughout; creatures and the planet scene depend on these exact numbers.
#pragma once

#include "core/quaternion.h"
#include "core/vector.h"

#include <cstdint>

namespace ruvo {

// Maps window points onto a unit ball: the window centre is the ball's top, the edges its rim.
class Arcball {
public:
    Arcball() = default;
    Arcball(float width, float height) { setBounds(width, height); }

    // Sets the scales from the window size and clears the drag.
    void setBounds(float width, float height);
    // Sets the scales only.
    void resize(float width, float height);
    Vector3f mapToSphere(const Vector2f& point);
    // Starts a drag at a window point, stamped with the game clock.
    void beginDrag(const Vector2f& point);
    void beginDrag(float x, float y) { beginDrag(Vector2f{x, y}); }
    // Moves the drag to a point. With an output, the rotation (start x current,
    // start . current), not normalised; (0, 0, 0, 0) when the two points nearly coincide.
    void drag(const Vector2f& point, Quaternionf* rotation);
    Quaternionf drag(float x, float y) {
        Quaternionf rotation;
        drag(Vector2f{x, y}, &rotation);
        return rotation;
    }
    // Game-clock milliseconds since beginDrag.
    float dragTime() const;
    // Distance between the start and current points in the ball's x-y plane.
    float dragDistance() const;

    Vector3f start;
    Vector3f current;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    std::uint32_t startTime = 0;
    float lastSquaredLength = 0.0f;
};

struct Circle {
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
};

struct ColorRGBA;

struct ColorRGB {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    ColorRGB() = default;
    ColorRGB(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_) : r(r_), g(g_), b(b_) {}
    // The first three bytes of an RGBA record.
    explicit ColorRGB(const ColorRGBA& c);
};

struct ColorRGBA {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    ColorRGBA() = default;
    explicit ColorRGBA(const ColorRGB& c) : r(c.r), g(c.g), b(c.b), a(255) {}
};

inline ColorRGB::ColorRGB(const ColorRGBA& c) : r(c.r), g(c.g), b(c.b) {}

// Direction angle in radians (0 to 2pi) from b to a, measured through |dx|: (1, 0) from the
// origin gives pi, (0, 1) gives pi/2; equal points give 0.
float angleBetweenPoints(const Vector2f& a, const Vector2f& b);
// Angle and distance drawn uniformly, so points gather towards the centre. Two draws of
// win::rand.
Vector2f randomPointInCircle(const Circle& circle);
// Segments p0-p1 and q0-q1. Parallel (|den| < 1e-6) and collinear ones never intersect; end
// points count. out is the point on q.
bool intersectSegments(const Vector2f& p0, const Vector2f& p1, const Vector2f& q0,
                       const Vector2f& q1, Vector2f& out);
// The same with an exact parallel test.
bool intersectSegmentsExact(const Vector2f& p0, const Vector2f& p1, const Vector2f& q0,
                            const Vector2f& q1, Vector2f& out);
// False for radii below 1; otherwise whether the centres are at most r1 + r2 apart.
bool circlesOverlap(const Vector2f& c1, const Vector2f& c2, float r1, float r2);
// P0 t^3 + P1 3t^2(1 - t) + P2 3t(1 - t)^2 + P3 (1 - t)^3: t = 0 gives P3, t = 1 gives P0.
Vector2f bezierPoint(const Vector2f& p0, const Vector2f& p1, const Vector2f& p2, const Vector2f& p3,
                     float t);

} // namespace ruvo
