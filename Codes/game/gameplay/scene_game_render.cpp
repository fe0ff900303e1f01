// The 3-D scene base's frame: the update, then the drawn frame in its fixed order (camera,
// lights, depth test, clear, fog, sky box, world, overlay, the ground point under the pointer).
#include "gameplay/scene_game.h"

#include "gameplay/sky_vertex.h"

#include "core/timer.h"
#include "d3d9/d3d9.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"

namespace grv {

namespace {

// The sky box: every face reaches this far from the box's middle, which stands at a height of
// its location's.
constexpr float kSkyHalf = 2800.0f;
constexpr float kSkyLeft = -2800.0f;
constexpr float kSkyRight = 2800.0f;
constexpr float kSkyFront = -2730.0f;
constexpr float kSkyBack = 2870.0f;

float skyHeight(std::int32_t location) {
    switch (location) {
    case 0:
        return -180.0f;
    case 2:
        return -120.0f;
    case 3:
    case 4:
        return -80.0f;
    case 6:
        return -10.0f;
    default:
        return 300.0f;
    }
}

// A corner with its normal and its cube-map direction: the corner's side of the box on each
// axis, scaled to the box's half size.
SkyVertex skyVertex(const ruvo::Vector3f& p, const ruvo::Vector3f& normal, float bottom,
                    float top) {
    auto side = [](float value, float low, float high) {
        return value > (low + high) * 0.5f ? kSkyHalf : -kSkyHalf;
    };
    return {p.x,
            p.y,
            p.z,
            normal.x,
            normal.y,
            normal.z,
            side(p.x, kSkyLeft, kSkyRight),
            side(p.y, kSkyFront, kSkyBack),
            side(p.z, bottom, top)};
}

// A face as a strip of four corners: (a, bottom), (a, top), (b, bottom), (b, top).
void drawSkyFace(ruvo::Renderer& r, const ruvo::Vector3f& normal, const ruvo::Vector3f& a,
                 const ruvo::Vector3f& b, float bottom, float top) {
    const SkyVertex strip[4] = {skyVertex({a.x, a.y, bottom}, normal, bottom, top),
                                skyVertex({a.x, a.y, top}, normal, bottom, top),
                                skyVertex({b.x, b.y, bottom}, normal, bottom, top),
                                skyVertex({b.x, b.y, top}, normal, bottom, top)};
    r.drawTriangleStripUP(kSkyFvf, strip, 2, sizeof(SkyVertex));
}

} // namespace

void SceneGame::frame() {
    update();
    if (getStatus() == GAME_STATUS_TO_OPEN)
        return;
    drawFrame();
    postRender();
}

void SceneGame::drawFrame() {
    idleTime +=
        static_cast<float>(ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].delta);
    updateCamera();
    ruvo::Renderer* r = ruvo::DeviceManager::getInstance().getRenderer();
    if (!r)
        return;
    r->setCamera(camera);
    r->setLights(lights);
    r->setRenderState(ruvo::STATE_DEPTH_TEST, 1);
    if (!renderSwitches[RENDER_3D])
        return;
    r->setClearColor(kClearColour);
    r->beginPass(0);
    r->setRenderState(ruvo::STATE_FOG, renderSwitches[RENDER_FOG] ? 1 : 0);
    r->setFog(kFogStart, kFogEnd, kFogColour);
    if (renderSwitches[RENDER_SKY])
        drawSkyBox();
    renderWorld(true, true);
    renderOverlay();
    findPointerGround();
    r->endPass();
}

void SceneGame::drawSkyBox() {
    ruvo::Renderer& r = *ruvo::DeviceManager::getInstance().getRenderer();
    r.flush();
    r.pushMatrix();
    const std::uint32_t lighting = r.getRenderState(ruvo::STATE_LIGHTING);
    r.setRenderState(ruvo::STATE_LIGHTING, 0);
    r.setMaterialColor(0xFFFFFFFF);
    if (skyTexture)
        skyTexture->bind(0);
    // Seen from inside: neither winding may be culled.
    r.setRenderState(ruvo::STATE_CULL_NONE, 1);
    const float h = skyHeight(location);
    const float bottom = h - kSkyHalf;
    const float top = h + kSkyHalf;
    const ruvo::Vector3f leftFront{kSkyLeft, kSkyFront, 0.0f}, leftBack{kSkyLeft, kSkyBack, 0.0f};
    const ruvo::Vector3f rightFront{kSkyRight, kSkyFront, 0.0f};
    const ruvo::Vector3f rightBack{kSkyRight, kSkyBack, 0.0f};
    drawSkyFace(r, {-1.0f, 0.0f, 0.0f}, leftFront, leftBack, bottom, top);
    drawSkyFace(r, {1.0f, 0.0f, 0.0f}, rightFront, rightBack, bottom, top);
    drawSkyFace(r, {0.0f, 1.0f, 0.0f}, leftBack, rightBack, bottom, top);
    if (location == kClosedSkyLocation)
        drawSkyFace(r, {0.0f, -1.0f, 0.0f}, leftFront, rightFront, bottom, top);
    if (skyTexture)
        skyTexture->unbind();
    r.setRenderState(ruvo::STATE_CULL_CLOCKWISE, 1);
    r.setRenderState(ruvo::STATE_LIGHTING, lighting);
    r.popMatrix();
    r.flush();
}

void SceneGame::findPointerGround() {
    ruvo::Renderer& r = *ruvo::DeviceManager::getInstance().getRenderer();
    const float x = static_cast<float>(pointerX);
    const float y = static_cast<float>(pointerY);
    ruvo::Vector3f nearPoint, farPoint;
    r.unprojectPoint(nearPoint, {x, y, 0.0f});
    r.unprojectPoint(farPoint, {x, y, 1.0f});
    // A ray along the ground never meets it: the last point stays.
    if (nearPoint.z == farPoint.z)
        return;
    const float t = nearPoint.z / (nearPoint.z - farPoint.z);
    pointerGround = nearPoint + (farPoint - nearPoint) * t;
    pointerGround.z = 0.0f;
}

} // namespace grv
