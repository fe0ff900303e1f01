// The camera's construction and its size setters.
#include "graphics/camera.h"

namespace ruvo {

Camera::Camera(std::uint32_t width, std::uint32_t height) : width(width), height(height) {
    updateAspect();
}

void Camera::setWidth(std::uint32_t value) {
    width = value;
    updateAspect();
}

void Camera::setHeight(std::uint32_t value) {
    height = value;
    updateAspect();
}

} // namespace ruvo
