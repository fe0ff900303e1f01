// The arcball, direction angles, random circle points, intersections and Bezier points.
#include "core/geometry.h"

#include "core/timer.h"
#include "system/system.h"

#include <cmath>

namespace ruvo {

namespace {

// Turns pointer positions and ground points into rotations, angles and intersections, in single
// precision. An arcball needs its scales from setBounds or resize first; beginDrag then fixes the
// start point and time, and each drag call computes the rotation from that same start, not from
// the previous point. Both segment tests share one routine and differ only in how they decide that
// lines are parallel. The remaining functions keep no state of their own.
constexpr float kAxisEpsilon = 1.1920929e-7f; // 2^-23
constexpr float kHalfPi = 1.5707963705062866f;
constexpr float kThreeHalfPi = 4.71238899230957f;
constexpr float kPi = 3.1415927410125732f;
constexpr float kParallelTolerance = 0.000001f;

std::uint32_t gameMilliseconds() {
    return Timer::getInstance().channels[Timer::GAME_TIME].time;
}

float cross2(float ax, float ay, float bx, float by) {
    return ax * by - ay * bx;
}

bool intersect(const Vector2f& p0, const Vector2f& p1, const Vector2f& q0, const Vector2f& q1,
               Vector2f& out, bool exact) {
    float px = p1.x - p0.x, py = p1.y - p0.y;
    float qx = q1.x - q0.x, qy = q1.y - q0.y;
    float den = cross2(qx, qy, px, py);
    // The tolerance applies to the raw cross product, which shrinks with the segments: lengths
    // 0.001 and 0.0005 at right angles give 5e-7 and count as parallel.
    if (exact ? den == 0.0f : std::fabs(den) < kParallelTolerance)
        return false;
    float dx = p0.x - q0.x, dy = p0.y - q0.y;
    // Crossing p0 + u*p = q0 + t*q with p removes u, and with q removes t. For (0,0)-(2,2) and
    // (0,2)-(2,0), den is 8 and t = u = 4/8, so the point is (1,1).
    float t = cross2(dx, dy, px, py) / den; // along q
    float u = cross2(dx, dy, qx, qy) / den; // along p
    // Negated so that a NaN in t or u also counts as no intersection.
    if (!(t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f))
        return false;
    out = Vector2f{q0.x + t * qx, q0.y + t * qy};
    return true;
}

} // namespace

void Arcball::setBounds(float width, float height) {
    resize(width, height);
    start = Vector3f();
    current = Vector3f();
    startTime = 0;
    lastSquaredLength = 0.0f;
}

void Arcball::resize(float width, float height) {
    // Pixel 0 maps to -1 and pixel width - 1 to +1: a width of 801 gives 1/400, so x = 400 lands
    // on 0. A size of 1 would divide by zero.
    scaleX = 1.0f / ((width - 1.0f) * 0.5f);
    scaleY = 1.0f / ((height - 1.0f) * 0.5f);
}

Vector3f Arcball::mapToSphere(const Vector2f& point) {
    float x = point.x * scaleX - 1.0f;
    float y = 1.0f - point.y * scaleY;
    float d = x * x + y * y;
    lastSquaredLength = d;
    if (d > 1.0f) {
        // Outside the ball: pushed onto its rim.
        float norm = 1.0f / std::sqrt(d);
        return {x * norm, y * norm, 0.0f};
    }
    return {x, y, std::sqrt(1.0f - d)};
}

void Arcball::beginDrag(const Vector2f& point) {
    start = mapToSphere(point);
    startTime = gameMilliseconds();
}

void Arcball::drag(const Vector2f& point, Quaternionf* rotation) {
    current = mapToSphere(point);
    if (!rotation)
        return;
    Vector3f axis = Vector3f::cross(start, current);
    // The cross product has length sin and the dot product is cos of the arc between the points,
    // so the quaternion turns by twice that arc. Opposite rim points also have no usable axis and
    // end in the zero quaternion.
    if (axis.length() > kAxisEpsilon)
        *rotation = Quaternionf{axis.x, axis.y, axis.z, Vector3f::dot(start, current)};
    else
        *rotation = Quaternionf::zero();
}

float Arcball::dragTime() const {
    // Unsigned subtraction stays right across one wrap of the 32-bit clock.
    return static_cast<float>(gameMilliseconds() - startTime);
}

float Arcball::dragDistance() const {
    float dx = start.x - current.x, dy = start.y - current.y;
    return std::sqrt(dx * dx + dy * dy);
}

float angleBetweenPoints(const Vector2f& a, const Vector2f& b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0.0f)
        return 0.0f;
    float s = std::asin(std::fabs(dx) / len);
    if (dx >= 0.0f)
        return dy >= 0.0f ? kHalfPi + s : kHalfPi - s;
    return dy >= 0.0f ? kThreeHalfPi - s : kThreeHalfPi + s;
}

Vector2f randomPointInCircle(const Circle& circle) {
    // Two separate draws, angle first.
    float angle = static_cast<float>(win::rand()) / 32767.0f * kPi * 2.0f;
    float distance = static_cast<float>(win::rand()) / 32767.0f * circle.radius;
    return {std::cos(angle) * distance + circle.x, std::sin(angle) * distance + circle.y};
}

bool intersectSegments(const Vector2f& p0, const Vector2f& p1, const Vector2f& q0,
                       const Vector2f& q1, Vector2f& out) {
    return intersect(p0, p1, q0, q1, out, false);
}

bool intersectSegmentsExact(const Vector2f& p0, const Vector2f& p1, const Vector2f& q0,
                            const Vector2f& q1, Vector2f& out) {
    return intersect(p0, p1, q0, q1, out, true);
}

bool circlesOverlap(const Vector2f& c1, const Vector2f& c2, float r1, float r2) {
    if (r1 < 1.0f || r2 < 1.0f)
        return false;
    return Vector2f::distance(c1, c2) <= r1 + r2;
}

Vector2f bezierPoint(const Vector2f& p0, const Vector2f& p1, const Vector2f& p2, const Vector2f& p3,
                     float t) {
    float u = 1.0f - t;
    float k0 = t * t * t;
    // The four weights sum to 1; t = 0.5 gives 0.125, 0.375, 0.375 and 0.125.
    float k1 = 3.0f * t * t * u;
    float k2 = 3.0f * t * u * u;
    float k3 = u * u * u;
    return {p0.x * k0 + p1.x * k1 + p2.x * k2 + p3.x * k3,
            p0.y * k0 + p1.y * k1 + p2.y * k2 + p3.y * k3};
}

} // namespace ruvo
