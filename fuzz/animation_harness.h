// The animation loaders' fuzz harness: an animation, whatever it read, played on a small model.
#pragma once

#include "fuzz_support.h"
#include "resource/mo_mesh.h"

#include <vector>

namespace fuzzsupport {

// Plays an animation on a model of one small mesh and a matching skeleton, looping and
// backwards, as the game would.
inline void play(ruvo::MOAnimation& animation) {
    ruvo::MOModel model;
    auto* entry = new ruvo::WrappedMesh();
    entry->mesh = new ruvo::MOMesh();
    entry->mesh->assign("m", {}, {}, std::vector<ruvo::MOVertex>(3), {}, {{{0, 1, 2}}});
    entry->mesh->buildRenderVertices();
    model.addMesh(entry);
    auto* skeleton = new ruvo::MOSkeleton();
    const auto* skeletal = dynamic_cast<ruvo::MOSkeletalAnimation*>(&animation);
    skeleton->reset(skeletal && skeletal->getFrame(0) ? skeletal->getFrame(0)->jointCount : 0);
    model.setBindSkeleton(skeleton);
    model.poseSkeleton = skeleton->copy();
    if (!model.AddAnimation(&animation))
        return;
    model.playAnimation(animation.animationName);
    model.looping = 1;
    for (double step : {0.01, 0.5, 3.0})
        model.update(step);
    model.reverse = 1;
    for (double step : {0.01, 0.5, 3.0})
        model.update(step);
}

} // namespace fuzzsupport
