// The story scene's cut-scene playback, as far as the hubs and the credits need it: the camera
// set from two tags, and a cut-scene that ends on its first playing frame (its stages and
// footprints come with the playback itself).
#include "frontend/scene_game_brief.h"

#include "core/device_manager.h"
#include "core/matrix.h"
#include "graphics/camera.h"
#include "graphics/renderer.h"
#include "resource/mo_mesh.h"

namespace grv {

void SceneGameBrief::playCutscene() {
    inCutscene = false;
    setStatus(GAME_STATUS_START_GAME_AFTER_CUT_SCENE);
}

void SceneGameBrief::renderFootprints() {}

void SceneGameBrief::setCameraFromTags(ruvo::MOTag* position, ruvo::MOTag* target) {
    if (!camera || !position || !target)
        return;
    ruvo::Matrix4f m;
    position->getMatrix(m);
    camera->setPosition(m.getTranslation());
    target->getMatrix(m);
    camera->setTarget(m.getTranslation());
    // Called inside the drawn frame too: the view follows at once.
    ruvo::Renderer* r = ruvo::DeviceManager::getInstance().getRenderer();
    if (r && r->currentCamera == camera)
        r->applyCamera();
}

} // namespace grv
