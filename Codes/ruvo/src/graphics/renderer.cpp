// The renderer's base: its own slots, the factories and the billboard corners.
#include "graphics/renderer.h"

#include "graphics/win32/directx9/directx9_geometry.h"
#include "graphics/win32/directx9/directx9_primitives.h"
#include "graphics/win32/directx9/directx9_texture.h"
#include "graphics/win32/directx9/hlsl_program.h"

namespace ruvo {

// Computes camera-facing quad corners and supplies the renderer's back-end-independent parts: the
// particles switch, the stored scissor rectangle and the factories. Shader programs are the
// exception among the factories' products, as the renderer lists them and deletes them itself.
BillboardCorners billboardCorners(const Vector3f& centre, const float view[16], float width,
                                  float height) {
    const Vector3f right{view[0], view[4], view[8]};
    const Vector3f up{view[1], view[5], view[9]};
    // Half sizes, since the centre lies in the middle: width 10 reaches 5 to each side.
    const Vector3f r = right * (width * 0.5f);
    const Vector3f u = up * (height * 0.5f);
    // Taken in this order the corners form a two-triangle strip.
    return {{centre + r + u, centre - r + u, centre + r - u, centre - r - u}};
}

Renderer::Renderer(DeviceManager* owner) : VideoMemory(this), owner(owner) {}

// The derived back end is already destroyed here, so a program's destructor must not rely on its
// overrides. No lock is taken: program creation must have ended.
Renderer::~Renderer() {
    for (ShaderDirectX* program : shaderPrograms)
        delete program;
}

void Renderer::setSwitchF(int number, float value) {
    if (number == SWITCH_PARTICLES)
        particles = value != 0.0f;
}

void Renderer::setSwitch(int number, int value) {
    if (number == SWITCH_PARTICLES)
        particles = value != 0;
}

void Renderer::drawBillboard(const Vector3f&, const float[16], float) {}
void Renderer::drawQuad(float, float) {}
void Renderer::drawSkyBox(float, float, float, int) {}

// The casts drop fractions towards zero, so 10.9 is kept as 10.
void Renderer::setScissorRect(float left, float top, float right, float bottom) {
    scissor = {std::int32_t(left), std::int32_t(top), std::int32_t(right), std::int32_t(bottom)};
}

Texture* Renderer::createTexture() {
    return new DirectX9Texture();
}

ShaderDirectX* Renderer::createShaderProgram() {
    auto* program = new ShaderDirectX(this);
    // The lock guards only the list; the program is built before it is taken.
    std::lock_guard<std::mutex> lock(shaderProgramsMutex);
    shaderPrograms.push_back(program);
    return program;
}

StaticGeometry* Renderer::createStaticGeometry() {
    return new DirectXGeometry(this);
}

Cylinder* Renderer::createCylinder() {
    return new DirectXCylinder(this);
}

Sphere* Renderer::createSphere() {
    return new DirectXSphere(this);
}

} // namespace ruvo
