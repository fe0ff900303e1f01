// What the loaders' fuzz targets share: the input as a memory resource of the given name
// (whose extension sets its type), or null for inputs too large to be worth reading.
#pragma once

#include "resource/data.h"
#include "resource/mo_mesh.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace fuzzing {

struct ResourceDeleter {
    void operator()(ruvo::ResourceData* resource) const { ruvo::deleteResourceData(resource); }
};
using Resource = std::unique_ptr<ruvo::ResourceData, ResourceDeleter>;

inline Resource memoryResource(const std::uint8_t* data, std::size_t size, const char* name) {
    if (size > (1u << 20))
        return nullptr;
    char* buffer = new char[size + 1];
    std::memcpy(buffer, data, size);
    buffer[size] = 0;
    return Resource(new ruvo::ResourceData(name, buffer, std::int32_t(size), 0));
}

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

} // namespace fuzzing
