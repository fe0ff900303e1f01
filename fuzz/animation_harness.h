// The animation loaders' fuzz harness: an animation, whatever it read, played on a small model
// and the model drawn after each step on the recording device.
#pragma once

#include "draw_harness.h"
#include "fuzz_support.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"

#include <vector>

namespace fuzzsupport {

// A mesh of one triangle, made while the renderer exists so that it has geometry to draw.
inline ruvo::MOMesh* triangleMesh() {
    auto* mesh = new ruvo::MOMesh();
    mesh->assign("m", {}, {}, std::vector<ruvo::MOVertex>(3), {}, {{{0, 1, 2}}});
    mesh->buildIndexList();
    mesh->buildRenderVertices();
    return mesh;
}

// Plays an animation on a model of one small mesh and a matching skeleton, looping and
// backwards, as the game would, and draws the model after every step.
inline void play(ruvo::MOAnimation& animation) {
    DrawHarness& harness = DrawHarness::get();
    ruvo::MOMaterial material;
    ruvo::MOModel model;
    auto* entry = new ruvo::WrappedMesh();
    entry->mesh = triangleMesh();
    entry->material = &material;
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
    auto step = [&](double seconds) {
        model.update(seconds);
        harness.frame([&] { model.render(); });
    };
    for (double seconds : {0.01, 0.5, 3.0})
        step(seconds);
    model.reverse = 1;
    for (double seconds : {0.01, 0.5, 3.0})
        step(seconds);
}

} // namespace fuzzsupport
