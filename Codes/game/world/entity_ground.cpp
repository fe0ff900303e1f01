// The entity's drawings besides its model: the shadow and aura decals, each one pooled quad
// drawn between two flushes, and the debug pick cylinder.
#include "world/entity.h"

#include "core/device_manager.h"
#include "core/matrix.h"
#include "d3d9/d3d9.h"
#include "graphics/renderer.h"
#include "graphics/static_geometry.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "resource/mo_mesh.h"

#include <cmath>

namespace grv {

namespace {

// Triangles 0-1-2 and 3-0-2 share the diagonal between corners 0 and 2, so the four vertices in
// drawGroundQuad must stay in order around the square. Any other order would leave part of it
// uncovered.
constexpr std::uint16_t kDecalIndices[6] = {0, 1, 2, 3, 0, 2};

ruvo::Renderer* renderer() {
    return ruvo::DeviceManager::getInstance().getRenderer();
}

} // namespace

// Only the closing flush is made here. A caller with chunks still pending flushes first, as
// drawShadow and drawAura do, or those chunks would go out together with the quad.
void drawGroundQuad(ruvo::Texture* texture, const float frame[16], float half, float height,
                    float depthBias, std::uint32_t colour) {
    ruvo::Renderer* r = renderer();
    if (!r)
        return;
    r->pushMatrix();
    r->multiplyMatrix(ruvo::MATRIX_WORLD, frame);
    const Entity::DecalVertex vertices[4] = {{-half, -half, height, 0.0f, 0.0f},
                                             {-half, half, height, 0.0f, 1.0f},
                                             {half, half, height, 1.0f, 1.0f},
                                             {half, -half, height, 1.0f, 0.0f}};
    ruvo::Geometry* chunk = r->allocChunk();
    chunk->setVertexData(vertices, d3d9::D3DFVF_XYZ | d3d9::D3DFVF_TEX1,
                         int(sizeof(Entity::DecalVertex)), 4, true);
    chunk->setIndexData(kDecalIndices, false, 6, false);
    ruvo::MOMaterial& material = chunk->getMaterial();
    material.blend = 1;
    material.texturing = 1;
    // With the depth test and depth writes off, the quad paints over whatever is already drawn at
    // its pixels and hides nothing drawn later. The order of the calls decides what covers it.
    material.depthTest = 0;
    material.depthWrite = 0;
    material.lighting = 0;
    material.slopeScale = 1.0f;
    material.depthBias = depthBias;
    material.colour = colour;
    material.setDiffuseTexture(texture);
    r->setRenderState(ruvo::STATE_CULL_NONE, 1);
    chunk->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
    // The flush stays ahead of popMatrix, so the quad goes out while frame is still part of the
    // world matrix.
    r->flush();
    r->popMatrix();
}

void Entity::drawDecal(ruvo::Texture* texture, const float frame[16], float half, float height,
                       float depthBias) {
    drawGroundQuad(texture, frame, half, height, depthBias, decalColour);
}

// The whole model transform is the frame, so the shadow moves and turns with the model. With scale
// 0.5 and size 120, a creature's quad is 120 wide and any other entity's is 60.
void Entity::drawShadow(ruvo::Texture* texture, float size) {
    ruvo::Renderer* r = renderer();
    if (!texture || size <= 0.0f || !model || !r)
        return;
    // A creature's shadow spreads a whole size each way; everything else's half of it.
    const float half = type == ENTITY_CREATURE ? scale * size : scale * size / 2.0f;
    r->flush();
    drawDecal(texture, model->transform.m, half, kShadowHeight, kShadowDepthBias);
}

void Entity::drawAura(ruvo::Texture* texture, float layer, float size) {
    ruvo::Renderer* r = renderer();
    if (!texture || size <= 0.0f || !model || !r)
        return;
    r->flush();
    r->setRenderState(ruvo::STATE_CULL_NONE, 1);
    // Every aura turns with game time, whatever the model's own heading, so all of them turn in
    // step.
    ruvo::Matrix4f frame = model->transform;
    // The yaw goes into a copy, so the model itself does not turn. At 6283 ms the angle is about
    // 3.14, half a turn.
    setYaw(frame, float(gameMs()) * kAuraTurnPerMs);
    // Here size is the full width for every type. Layers 0, 1 and 2 get biases of -0.0005, -0.001
    // and -0.0015, so stacked rings differ in depth.
    drawDecal(texture, frame.m, size / 2.0f, 0.0f, kAuraDepthBiasStep * (layer + 1.0f));
}

// Texturing and blending are off so that the shape shows the plain id colour: id 1001 becomes
// 0xFF0003E9. The renderer is used unchecked here, so one must exist before the call.
void Entity::preparePickShape() {
    ruvo::Renderer* r = renderer();
    r->setRenderState(ruvo::STATE_TEXTURE_STAGE, 1);
    r->setRenderState(ruvo::STATE_LIT_MATERIAL_COLORS, 1);
    r->setRenderState(ruvo::STATE_ALPHA_BLEND, 0);
    r->setRenderState(ruvo::STATE_TEXTURING, 0);
    r->setMaterialColor(pickColour(pickId));
}

void Entity::drawPickSphere(float radius) {
    preparePickShape();
    if (ruvo::Sphere* sphere = renderer()->createSphere()) {
        sphere->build(1.0f, 10, 10);
        sphere->draw(radius);
        delete sphere;
    }
}

// Id 0 counts as not yet assigned: an entity can be pickable and still draw nothing until
// setPickable gives it an id.
void Entity::drawPickShape() {
    if (pickable && pickId != 0)
        drawPickCylinder();
}

void Entity::drawPickCylinder() {
    ruvo::Renderer* r = renderer();
    if (!model || !r)
        return;
    r->pushMatrix();
    r->multiplyMatrix(ruvo::MATRIX_WORLD, model->transform.m);
    preparePickShape();
    const float height = model->getSizeZ();
    const float radius = model->getMaxSizeXY() / 2.0f;
    // The model's transform is already multiplied in, so this shift runs along the model's own z
    // axis: a model 80 tall has its cylinder raised by 40.
    r->translate(0.0f, 0.0f, height / 2.0f);
    if (ruvo::Cylinder* cylinder = r->createCylinder()) {
        cylinder->build(radius, height, 10.0f, 10.0f);
        cylinder->draw(radius, int(height));
        delete cylinder;
    }
    r->popMatrix();
}

} // namespace grv
