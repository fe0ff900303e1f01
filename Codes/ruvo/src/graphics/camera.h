// ruvo::Camera: the parameters of a perspective view (position, target, up, near and far planes,
// vertical field of view in degrees, the viewport size it was made for and its aspect). It
// computes nothing: the renderer turns the current camera into view and projection matrices,
// with the renderer's own up vector. Setters store, adders add to the stored value.
#pragma once

#include "core/vector.h"

#include <cstdint>

namespace ruvo {

class Camera {
public:
    // Position and target at the origin, up (0, 1, 0), near 0.1, far 500, field of view 60,
    // aspect width / height.
    Camera(std::uint32_t width, std::uint32_t height);
    virtual ~Camera() = default;

    virtual Vector3f getPosition() { return position; }
    virtual Vector3f getTarget() { return target; }
    virtual Vector3f getUp() { return up; }
    virtual void setPosition(const Vector3f& value) { position = value; }
    virtual void setPositionX(float value) { position.x = value; }
    virtual void setPositionY(float value) { position.y = value; }
    virtual void setPositionZ(float value) { position.z = value; }
    virtual void addPositionX(float value) { add(position.x, value); }
    virtual void addPositionY(float value) { add(position.y, value); }
    virtual void addPositionZ(float value) { add(position.z, value); }
    virtual void setTarget(const Vector3f& value) { target = value; }
    virtual void setTargetX(float value) { target.x = value; }
    virtual void setTargetY(float value) { target.y = value; }
    virtual void setTargetZ(float value) { target.z = value; }
    virtual void addTargetX(float value) { add(target.x, value); }
    virtual void addTargetY(float value) { add(target.y, value); }
    virtual void addTargetZ(float value) { add(target.z, value); }
    virtual void setUp(const Vector3f& value) { up = value; }
    virtual void setUpX(float value) { up.x = value; }
    virtual void setUpY(float value) { up.y = value; }
    virtual void setUpZ(float value) { up.z = value; }
    virtual void addUpX(float value) { add(up.x, value); }
    virtual void addUpY(float value) { add(up.y, value); }
    virtual void addUpZ(float value) { add(up.z, value); }
    virtual float getNear() { return nearPlane; }
    virtual float getFar() { return farPlane; }
    virtual float getFov() { return fov; }
    virtual float getAspect() { return aspect; }
    virtual void setNear(float value) { nearPlane = value; }
    virtual void setFar(float value) { farPlane = value; }
    virtual void setFov(float value) { fov = value; }
    virtual void setAspect(float value) { aspect = value; }
    virtual std::uint32_t getWidth() { return width; }
    virtual std::uint32_t getHeight() { return height; }
    // The scenes resize their cameras with the window; the aspect follows.
    virtual void setWidth(std::uint32_t value);
    virtual void setHeight(std::uint32_t value);

private:
    // In double precision, stored as float.
    static void add(float& stored, float value) {
        stored = static_cast<float>(static_cast<double>(stored) + static_cast<double>(value));
    }
    void updateAspect() { aspect = static_cast<float>(width) / static_cast<float>(height); }

    Vector3f position;
    Vector3f target;
    Vector3f up{0.0f, 1.0f, 0.0f};
    float nearPlane = 0.1f;
    float farPlane = 500.0f;
    float fov = 60.0f;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t reserved = 0; // no camera operation reads or changes it
    float aspect = 0.0f;
};

} // namespace ruvo
