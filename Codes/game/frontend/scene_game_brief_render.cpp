// The story scene's drawn frame: its models in their fixed order with the culling switches
// between them, the trees at the location's tree tags, the characters' shadows, the credits text
// and the menu on top; then the picking pass that finds the character or building under the
// pointer.
#include "frontend/scene_game_brief.h"

#include "core/device_manager.h"
#include "core/feature_table.h"
#include "core/matrix.h"
#include "core/timer.h"
#include "d3d9/d3d9.h"
#include "gameplay/env_tree_tag.h"
#include "graphics/renderer.h"
#include "graphics/ribbon_trail.h"
#include "graphics/static_geometry.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "resource/mo_emitter.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"
#include "ui/cutscene_menu.h"
#include "world/shooting.h"

#include <algorithm>

namespace grv {

namespace {

constexpr float kLongestFrame = 0.05f;
constexpr float kShadowSize = 128.0f;
constexpr float kShadowHeight = 5.0f;
constexpr float kHiddenBelowScale = 0.2f;
constexpr float kSmallScale = 0.3f;
constexpr float kGodraysHeight = 70.0f;
constexpr float kNpcPickRadius = 120.0f;
constexpr float kHotspotPickRadius = 200.0f;
constexpr std::int32_t kFirstHotspotId = 10;
constexpr std::int32_t kTreeCount = 4;
constexpr std::uint16_t kShadowIndices[6] = {0, 1, 2, 3, 0, 2};

ruvo::Renderer* renderer() {
    return ruvo::DeviceManager::getInstance().getRenderer();
}

bool featureOn(const char* name) {
    return ruvo::FeatureTable::getInstance().isEnabled(name);
}

void advance(ruvo::MOModel* model, float seconds) {
    if (model)
        model->update(double(seconds));
}

void advanceAndDraw(ruvo::MOModel* model, float seconds) {
    if (!model)
        return;
    model->update(double(seconds));
    model->render();
}

// Back faces drawn too (on) or culled clockwise (off).
void twoSided(ruvo::Renderer& r, bool on) {
    r.setRenderState(ruvo::STATE_CULL_CLOCKWISE, on ? 0 : 1);
}

void cullNone(ruvo::Renderer& r) {
    r.setRenderState(ruvo::STATE_CULL_NONE, 1);
}

ruvo::Matrix4f matrixOf(ruvo::MOTag& tag) {
    ruvo::Matrix4f m;
    tag.getMatrix(m);
    return m;
}

// The cloud layers and the light rays stand at the origin, raised by their height.
void drawRaised(ruvo::MOModel* model, float height, float seconds) {
    if (!model)
        return;
    model->transform = ruvo::Matrix4f();
    model->transform.m[14] += height;
    advanceAndDraw(model, seconds);
}

float cloudHeight(std::int32_t id) {
    switch (id) {
    case SceneGameBrief::kTownHub:
        return 500.0f;
    case SceneGameBrief::kGrandFarmHub:
    case SceneGameBrief::kPlayerFarmHub:
        return 300.0f;
    default:
        return 100.0f;
    }
}

void setFirstMaterial(ruvo::MOModel& model, ruvo::MOMaterial* material) {
    if (ruvo::WrappedMesh* first = model.getWrappedMeshByIndex(0); first && material)
        first->material = material;
}

} // namespace

void SceneGameBrief::renderWorld(bool drawWorld, bool) {
    ruvo::Renderer* rp = renderer();
    if (!rp)
        return;
    ruvo::Renderer& r = *rp;
    // 1. The credits' camera rides its path before anything is drawn.
    if (location == kCreditsId)
        updateHubActors();
    // 2, 3.
    cullNone(r);
    const float deltaMs = float(ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].delta);
    frameTime = std::clamp(deltaMs / 1000.0f, 0.0f, kLongestFrame);
    // 4. Stages only carry tags for the cut-scenes.
    for (ruvo::MOModel* stage : stageModels)
        advance(stage, frameTime);
    // 5.
    if (featureOn("SCENE_BRIEF_CLOUD")) {
        const float height = cloudHeight(location);
        drawRaised(cloudModels[0], height, frameTime / 10.0f);
        drawRaised(cloudModels[1], height, frameTime / 6.0f);
        drawRaised(godraysModel, kGodraysHeight, frameTime);
    }
    // 6 to 8.
    updateNpcHighlight();
    advanceAndDraw(smokeTubeModel, frameTime);
    for (auto& target : shootingTargets) {
        if (!target)
            continue;
        if (frameTime > 0.0f)
            target->updateLogic();
        target->update(true);
    }
    // 9.
    twoSided(r, true);
    if (drawWorld && locationModel) {
        if (renderSwitches[RENDER_LOCATION])
            locationModel->render();
        for (auto& entry : emitters)
            if (entry.second)
                entry.second->update();
    }
    // 10. The trails' vertex alpha needs the texture stage to modulate.
    twoSided(r, false);
    r.setRenderState(ruvo::STATE_TEXTURE_STAGE, 1);
    for (std::size_t i = 0; i < 4 && trails[i]; ++i)
        trails[i]->updateAndDraw();
    if (trails[4])
        trails[4]->updateAndDraw();
    // 11.
    renderFootprints();
    // 12. A character shrunk below a fifth is hidden, shadow and all (it is still picked).
    twoSided(r, true);
    for (ruvo::MOModel* npc : npcModels) {
        if (!drawWorld || !npc || npc->scale.x < kHiddenBelowScale)
            continue;
        npc->update(double(frameTime));
        drawShadow(shadowTexture, npc->transform, kShadowSize);
        npc->render();
    }
    // 13. The walk step places the shovel.
    if (shovelModel)
        shovelModel->render();
    // 14, 15.
    for (auto& tree : envTrees)
        advance(tree.get(), frameTime / 1.5f);
    twoSided(r, false);
    if (featureOn("SCENE_BRIEF_TREE"))
        drawTrees();
    // 16.
    twoSided(r, true);
    for (ruvo::MOModel* fountain : fountainModels)
        advanceAndDraw(fountain, frameTime / 1.5f);
    if (snowmanModel) {
        snowmanModel->update(double(frameTime));
        for (ruvo::MOTag* tag : snowmanTags) {
            if (!tag)
                continue;
            snowmanModel->transform = matrixOf(*tag);
            snowmanModel->scale = {kSmallScale, kSmallScale, kSmallScale};
            snowmanModel->render();
        }
    }
    advanceAndDraw(lampGlowModel, frameTime * 2.0f);
    if (photoModel)
        photoModel->render();
    // 17.
    twoSided(r, false);
    advanceAndDraw(carModel, frameTime);
    // 18.
    twoSided(r, true);
    if (featureOn("SCENE_BRIEF_GRASS"))
        advanceAndDraw(grassModel, frameTime * 0.5f);
    if (featureOn("SCENE_BRIEF_WIND")) {
        advanceAndDraw(weatherModel, frameTime * 0.5f);
        if (tornadoModel && tornadoPathModel && tornadoPathModel->playing) {
            tornadoModel->update(double(frameTime));
            tornadoPathModel->update(double(frameTime / 3.0f));
            if (ruvo::MOTag* tag = tornadoPathModel->getTag("tag_tornado"))
                tornadoModel->transform = matrixOf(*tag);
            tornadoModel->render();
        }
        if (tornadoModel)
            advanceAndDraw(sandModel, frameTime);
    }
    // 19.
    cullNone(r);
    for (auto& prop : propModels) {
        if (!prop)
            continue;
        drawShadow(shadowTexture, prop->transform, kShadowSize);
        advanceAndDraw(prop.get(), frameTime);
    }
    // 20.
    if (ufoLightModel) {
        cullNone(r);
        advanceAndDraw(ufoLightModel.get(), frameTime);
    }
    if (ufoGlowModel && ufoGlowModel->playing) {
        cullNone(r);
        advanceAndDraw(ufoGlowModel.get(), frameTime);
    }
    advanceAndDraw(groundUfoModel.get(), frameTime);
    advanceAndDraw(ufoSparksModel.get(), frameTime);
    advanceAndDraw(wharfModel.get(), frameTime);
    // 21.
    if (bugModels[0] && bugsPathModel) {
        bugsPathModel->update(double(frameTime / 5.5f));
        for (std::size_t i = 0; i < bugModels.size(); ++i) {
            ruvo::MOModel* bug = bugModels[i];
            if (!bug)
                continue;
            bug->scale = {kSmallScale, kSmallScale, kSmallScale};
            if (bugTags[i])
                bug->transform = matrixOf(*bugTags[i]);
            advanceAndDraw(bug, frameTime);
        }
    }
    // 22, 23.
    if (location == kOutroId || location == kCreditsId)
        drawCreditsText();
    if (menu)
        menu->render();
    r.renderParticles();
}

void SceneGameBrief::drawTrees() {
    for (ruvo::MOTag* tag : envTreeTags) {
        if (!tag)
            continue;
        // A tag that does not read as a tree, or names a tree beyond the four, is skipped.
        const std::optional<EnvTreePick> pick = pickEnvTree(tag->name, kTreeCount);
        ruvo::MOModel* tree = pick ? envTrees[std::size_t(pick->index)].get() : nullptr;
        if (!tree)
            continue;
        setFirstMaterial(*tree, treeMaterials[std::size_t(pick->season)]);
        tree->transform = matrixOf(*tag);
        tree->render();
    }
    // The planet trees are posed at their tags as the env trees are, but not drawn.
    for (ruvo::MOTag* tag : planetTreeTags) {
        if (!tag)
            continue;
        const std::optional<EnvTreeTag> parsed = parseTreeTag(tag->name, "planet");
        if (!parsed)
            continue;
        const std::int32_t index =
            std::min(parsed->number > 0 ? parsed->number - 1 : 0, kTreeCount - 1);
        ruvo::MOModel* tree = planetTrees[std::size_t(index)].get();
        if (!tree)
            continue;
        setFirstMaterial(*tree, treeMaterials[std::size_t(envTreeSeason(tag->name))]);
        tree->transform = matrixOf(*tag);
    }
}

std::array<SceneGameBrief::ShadowVertex, 4> SceneGameBrief::shadowQuad(const ruvo::Matrix4f& matrix,
                                                                       float size) {
    // The shadow shrinks as its owner rises and is gone at half its size up.
    const float top = size * 0.5f;
    const float h = std::clamp(top - matrix.m[14], 0.0f, top);
    // The fourth corner repeats the second's coordinates: the texture shows so.
    return {{{-h, -h, kShadowHeight, 0.0f, 0.0f},
             {-h, h, kShadowHeight, 0.0f, 1.0f},
             {h, h, kShadowHeight, 1.0f, 1.0f},
             {h, -h, kShadowHeight, 0.0f, 1.0f}}};
}

void SceneGameBrief::drawShadow(ruvo::Texture* texture, const ruvo::Matrix4f& matrix, float size) {
    ruvo::Renderer* r = renderer();
    if (!texture || size <= 0.0f || !r)
        return;
    const std::array<ShadowVertex, 4> vertices = shadowQuad(matrix, size);
    r->pushMatrix();
    r->multiplyMatrix(ruvo::MATRIX_WORLD, matrix.m);
    ruvo::Geometry* chunk = r->allocChunk();
    chunk->setVertexData(vertices.data(), d3d9::D3DFVF_XYZ | d3d9::D3DFVF_TEX1,
                         int(sizeof(ShadowVertex)), 4, true);
    chunk->setIndexData(kShadowIndices, false, 6, false);
    ruvo::MOMaterial& material = chunk->getMaterial();
    material.blend = 1;
    material.texturing = 1;
    material.depthWrite = 0;
    material.lighting = 0;
    material.setDiffuseTexture(texture);
    cullNone(*r);
    chunk->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
    // The pool draws the chunk now, under this matrix; its flush turns culling back on, which
    // the shadow left off.
    r->flush();
    cullNone(*r);
    r->popMatrix();
}

void SceneGameBrief::renderOverlay() {
    ruvo::Renderer* r = renderer();
    if (!r || isCutscene() || location == kCreditsId)
        return;
    const ruvo::Matrix4f identity;
    r->setMatrix(ruvo::MATRIX_WORLD, identity.m);
    const float x = float(pointerX);
    const float y = float(pointerY);
    ruvo::Vector3f nearPoint, farPoint;
    r->unprojectPoint(nearPoint, {x, y, 0.0f});
    r->unprojectPoint(farPoint, {x, y, 1.0f});
    const ruvo::Vector3f direction = (farPoint - nearPoint).normalized();

    // The characters first, then the player's farm's buildings; the first hit in this order
    // wins, however near the others are.
    std::vector<PickShape> spheres;
    for (std::size_t slot = 0; slot < npcModels.size(); ++slot) {
        if (const ruvo::MOModel* npc = npcModels[slot]) {
            const float* m = npc->transform.m;
            spheres.push_back({kNpcPickRadius, m[12], m[13], m[14], std::int32_t(slot) + 1});
        }
    }
    if (location == kPlayerFarmHub) {
        for (std::size_t i = 0; i < hotspotTags.size(); ++i) {
            if (const ruvo::MOTag* tag = hotspotTags[i])
                spheres.push_back({kHotspotPickRadius, tag->position.x, tag->position.y,
                                   tag->position.z, kFirstHotspotId + std::int32_t(i)});
        }
    }
    pickedId = 0;
    for (const PickShape& sphere : spheres) {
        if (intersectPickSphere(direction, nearPoint, sphere) > 0.0f) {
            pickedId = sphere.id;
            return;
        }
    }
}

} // namespace grv
