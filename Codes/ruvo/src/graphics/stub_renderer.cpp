// The stand-in back end's frame.
#include "graphics/stub_renderer.h"

#include "core/device_manager.h"
#include "system/system.h"

namespace ruvo {

bool StubRenderer::failInitialisation = false;

bool StubRenderer::onApplicationInit() {
    return !failInitialisation;
}

void StubRenderer::renderFrame() {
    inScene = true;
    // The frame after a resume from suspension stays empty.
    if (owner->isSkipFrame())
        owner->setSkipFrame(false);
    else
        owner->dispatchApplicationDraw();
    inScene = false;
    present();
}

void StubRenderer::present() {
    ++presents;
    // Nothing waits for a display here: keep the loop from spinning a processor.
    win::Sleep(10);
}

} // namespace ruvo
