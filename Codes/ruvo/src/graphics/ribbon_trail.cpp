// The ribbon trail: accepting points, fading and drawing the strip.
#include "graphics/ribbon_trail.h"

#include "core/device_manager.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "resource/resource_manager.h"

namespace ruvo {

// Turns a moving point into a textured strip that fades away. addPoint appends vertices on
// alternating sides, and updateAndDraw first lowers their alpha and then draws what is left. Both
// work on the same vertex list, whose order is the strip's order. Without a texture the strip is
// still drawn, in its vertex colours.
void RibbonTrail::loadDefaultTexture() {
    texture = dynamic_cast<Texture*>(
        ContentManager::getInstance().LoadTexture2D("store/textures/car_trail.", true));
}

void RibbonTrail::addPoint(float x, float y, float z) {
    const Vector3f point{x, y, z};
    // A new trail measures its first point from the origin.
    if (Vector3f::distance(point, lastPoint) <= kMinimumStep)
        return;
    // The distance test above keeps this from normalising a zero vector.
    direction = (point - lastPoint).normalized();
    lastPoint = point;
    const Vector3f side = Vector3f::cross(direction, up);

    TrailVertex vertex;
    vertex.color = color;
    // Vertices 0, 1 and 2 get v 0, 0.5 and 1, so the texture repeats every two vertices.
    vertex.v = float(vertices.size()) * 0.5f;
    Vector3f position;
    if (leftSideNext) {
        position = point - side * width;
        vertex.u = 0.0f;
    } else {
        position = point + side * width;
        vertex.u = 1.0f;
    }
    vertex.x = position.x;
    vertex.y = position.y;
    vertex.z = position.z;
    vertices.push_back(vertex);
    leftSideNext = !leftSideNext;
}

void RibbonTrail::fade() {
    // At most one step per call, and time beyond the interval is dropped. With 0.2 second frames
    // the timer reaches 0.4 on the second call and the third fades. Alpha 255 thus lasts over 76
    // seconds.
    if (fadeTimer <= kFadeInterval) {
        fadeTimer += getFrameSeconds();
        return;
    }
    fadeTimer = 0.0f;
    // A removed vertex's successor moves into its place and is passed over in this step.
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        std::uint32_t alpha = vertices[i].color >> 24;
        // Without this test alpha 0 would wrap round and turn opaque.
        if (alpha > 0)
            --alpha;
        vertices[i].color = (vertices[i].color & 0x00FFFFFF) | alpha << 24;
        if (alpha == 0)
            vertices.erase(vertices.begin() + std::ptrdiff_t(i));
    }
}

void RibbonTrail::draw() {
    Renderer* renderer = DeviceManager::getInstance().getRenderer();
    if (!renderer)
        return;
    renderer->setRenderState(STATE_DEPTH_TEST, 1);
    renderer->setRenderState(STATE_DEPTH_BIAS, 0);
    renderer->setRenderState(STATE_ALPHA_BLEND, 1);
    // The strip is tested against the scene's depth but leaves none of its own, so it cannot hide
    // things drawn later.
    renderer->setRenderState(STATE_DEPTH_WRITE, 0);
    renderer->setRenderState(STATE_BLEND_OPERATION, 1);
    if (texture) {
        // v grows past 1 along the trail, so the texture must repeat; a texture's initial mode is
        // Clamp.
        texture->address = static_cast<std::int32_t>(TextureAddress::Wrap);
        texture->bindDefault();
    }
    // A strip of n vertices holds n - 2 triangles; updateAndDraw ensures at least three vertices.
    renderer->drawTriangleStripUP(kVertexFormat, vertices.data(), int(vertices.size()) - 2,
                                  int(sizeof(TrailVertex)));
    if (texture)
        texture->unbind();
    // Fixed values are set, not the ones found on entry.
    renderer->setRenderState(STATE_DEPTH_WRITE, 1);
    renderer->setRenderState(STATE_BLEND_OPERATION, 1);
    renderer->setRenderState(STATE_ALPHA_BLEND, 0);
    renderer->setRenderState(STATE_DEPTH_TEST, 1);
}

void RibbonTrail::updateAndDraw() {
    // Fading stops here too, so one or two remaining vertices keep their alpha until more points
    // arrive.
    if (vertices.size() < 3)
        return;
    fade();
    // Removals in the fade can leave too few vertices for a strip.
    if (vertices.size() < 3)
        return;
    draw();
}

} // namespace ruvo
