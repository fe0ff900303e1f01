// The butterfly and the bird: riding the path tag, drawing, and the butterfly's pick shapes.
#include "world/butterfly.h"

#include "core/device_manager.h"
#include "core/string_utils.h"
#include "graphics/renderer.h"
#include "graphics/static_geometry.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "world/shooting.h"

namespace grv {

// Moves and draws entities that follow a tag on an animated path model. The butterfly's
// constructor loads both models and sets the tag name; update advances the animations and draws,
// while updateLogic copies the tag's matrix into the model. A drawn position is therefore that of
// the last logic step.
void PathRider::updateLogic() {
    if (!pathModel || !model)
        return;
    pathTag = pathModel->getTag(tagName);
    if (!pathTag)
        return;
    pathTag->getMatrix(model->transform);
    // Has to follow getMatrix, which would overwrite the turn.
    turnLikeButterfly(model->transform);
}

void PathRider::update(bool) {
    if (!pathModel || !model)
        return;
    const double fs = getFrameSeconds();
    // Riders sharing a path model add up: four of them move it by 4/15 of the frame time.
    pathModel->update(fs / 15.0);
    model->update(fs);
    beforeRender();
    model->render();
}

Butterfly::Butterfly(std::int32_t n) : PathRider(ENTITY_BUTTERFLY) {
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    if (ruvo::MOModel* shared =
            content.LoadModel(ruvo::strprintf("store/models/butterfly_%i.mob", n))) {
        // An own instance keeps this butterfly's transform and wing animation apart from the
        // others'; pathModel stays the shared one.
        model.reset(ruvo::MOModel::createInstance(shared));
        if (ruvo::MOAnimation* wings = content.LoadAnimation(
                ruvo::strprintf("store/models/animation/butterfly_fly_%i", n)))
            model->AddAnimation(wings);
        const std::string clip = ruvo::strprintf("fly_%i", n);
        if (model->hasAnimation(clip)) {
            model->SetAnimation(clip);
            model->looping = 1;
            model->playing = 1;
        }
    }
    pathModel = content.LoadModel("store/models/butterfly_path");
    if (pathModel) {
        if (ruvo::MOAnimation* path =
                content.LoadAnimation("store/models/animation/butterfly_path.moxva"))
            pathModel->AddAnimation(path);
        // A later butterfly finds the path already set to this animation and leaves it running.
        if (pathModel->hasAnimation("process") &&
            (!pathModel->currentAnimation ||
             pathModel->currentAnimation->animationName != "process")) {
            pathModel->SetAnimation("process");
            pathModel->looping = 1;
            pathModel->playing = 1;
        }
    }
    tagName = ruvo::strprintf("butterfly_tag_%i", n);
}

void Butterfly::beforeRender() {
    model->scale = ruvo::Vector3f(1.5f, 1.5f, 1.5f);
}

void Butterfly::collectPickShapes(std::vector<PickShape>& shapes) {
    if (!model)
        return;
    const ruvo::Vector3f at = model->transform.getTranslation();
    // The same centre and radius as the sphere in drawPickShape, so what is drawn matches what can
    // be hit.
    shapes.push_back({kPickRadius, at.x, at.y, at.z, pickId});
}

void Butterfly::drawPickShape() {
    ruvo::Renderer* r = ruvo::DeviceManager::getInstance().getRenderer();
    if (!r || !model)
        return;
    r->pushMatrix();
    r->multiplyMatrix(ruvo::MATRIX_WORLD, model->transform.m);
    drawPickSphere(kPickRadius);
    r->popMatrix();
}

} // namespace grv
