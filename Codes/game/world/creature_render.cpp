// The creature's frame: the step (unless the world is frozen), the animation of its models, and
// the drawing of the arrival effect, the creature in its two depth passes, the heart effects
// and the emitters.
#include "world/creature.h"

#include "core/device_manager.h"
#include "core/timer.h"
#include "d3d9/d3d9.h"
#include "gameplay/game_status.h"
#include "gameplay/scene_game_play.h"
#include "graphics/renderer.h"
#include "resource/mo_emitter.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"

namespace grv {

namespace {

constexpr float kCatPace = 1.5f;
constexpr float kDogPace = 1.25f;
// From this box stage, until the box has shaken twice, only the first depth pass draws the bear.
constexpr std::int32_t kBoxHidesBear = 6;
constexpr std::int32_t kBoxShakesShown = 2;

} // namespace

void Creature::update(bool /*refreshHud*/) {
    if (!scene || scene->getStatus() == GAME_STATUS_GOALS_SCREEN)
        return;
    const ruvo::Timer& timer = ruvo::Timer::getInstance();
    float step = animSpeed * float(timer.channels[ruvo::Timer::APPLICATION_TIME].delta) / 1000.0f;
    if (kind == CREATURE_CAT)
        step *= kCatPace;
    else if (kind == CREATURE_DOG)
        step *= kDogPace;

    if (scene->isWorldFrozenStatus()) {
        tickClock = 0;
        step = 0.0f;
    } else if (model) {
        tickClock += timer.channels[ruvo::Timer::GAME_TIME].delta;
        process();
        steer();
    }

    if (model) {
        model->update(step);
        if (appearModel)
            appearModel->update(step);
        if (boxModel)
            boxStep(step);
        if (appearModel && appearModel->playing)
            appearModel->render();
        drawModel();
        drawBox(step);
    }
    drawHearts(step);
    ruvo::updateAllObjects(emitters);
}

void Creature::drawModel() {
    if (ruvo::WrappedMesh* first = model->getWrappedMeshByIndex(0); first && first->material) {
        first->material->depthWrite = 1;
        first->material->depthTest = 1;
        first->material->depthBias = 0.0f;
    }
    ruvo::Renderer* renderer = ruvo::DeviceManager::getInstance().getRenderer();
    d3d9::IDirect3DDevice9* device = renderer ? renderer->getDevice() : nullptr;
    d3d9::DWORD saved = d3d9::D3DCMP_LESSEQUAL;
    if (device)
        device->GetRenderState(d3d9::D3DRS_ZFUNC, &saved);
    auto compare = [device](d3d9::DWORD function) {
        if (device)
            device->SetRenderState(d3d9::D3DRS_ZFUNC, function);
    };
    compare(d3d9::D3DCMP_NOTEQUAL);
    model->render();
    if (!(isBear() && boxStage >= kBoxHidesBear && boxCycle < kBoxShakesShown)) {
        compare(d3d9::D3DCMP_LESS);
        model->render();
    }
    compare(saved);
}

void Creature::drawHearts(float step) {
    if (heartBlowModel && heartBlowModel->playing) {
        heartBlowModel->update(step);
        heartBlowModel->render();
    }
    if (heartSpinModel && heartSpinModel->playing) {
        // Halfway to the partner, above both.
        heartSpinModel->scale = ruvo::Vector3f(kHeartSpinScale);
        heartSpinModel->transform.setTranslation((getPosition() + heartPoint) * 0.5f +
                                                 ruvo::Vector3f{0.0f, 0.0f, kHeartSpinLift});
        heartSpinModel->update(step);
        heartSpinModel->render();
    }
}

} // namespace grv
