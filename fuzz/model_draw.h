// What the model targets share: a model read from the input's bytes while the renderer exists
// (so its meshes get geometry and their materials), then an instance of it animated and drawn
// for two frames, as the game draws its entities.
#pragma once

#include "draw_harness.h"
#include "fuzz_support.h"
#include "resource/mo_mesh.h"

#include <memory>

namespace fuzzsupport {

inline void loadAndDrawModel(const std::uint8_t* data, std::size_t size, const char* name) {
    quietEngine();
    DrawHarness& harness = DrawHarness::get();
    RunScope scope;
    Resource resource = memoryResource(data, size, name);
    ruvo::MOModel model;
    model.loadFromResource(*resource);
    std::unique_ptr<ruvo::MOModel> instance(ruvo::MOModel::createInstance(&model));
    if (!instance)
        return;
    if (instance->getAnimationCount() > 0)
        instance->playAnimation(instance->getAnimation(0)->animationName);
    for (double step : {0.0, 0.25}) {
        instance->update(step);
        harness.frame([&] { instance->render(); });
    }
}

} // namespace fuzzsupport
