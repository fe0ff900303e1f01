// The animation objects: per-vertex frames of buffers and tags, skeletal frames of model-space
// skeletons.
#include "resource/mo_mesh.h"

namespace ruvo {

void MOPervertexAnimation::clearFrames() {
    for (MOPervertexFrame& frame : frames)
        for (MOGeometryBuffer* buffer : frame.buffers)
            delete buffer;
    frames.clear();
    frameCount = 0;
}

void MOPervertexAnimation::flipTextureV() {
    for (MOPervertexFrame& frame : frames)
        for (MOGeometryBuffer* buffer : frame.buffers)
            if (buffer)
                buffer->flipTextureV();
}

MOSkeletalAnimation::~MOSkeletalAnimation() {
    for (MOSkeleton* frame : frames)
        delete frame;
}

MOSkeleton* MOSkeletalAnimation::getFrame(std::int32_t i) const {
    return i >= 0 && std::size_t(i) < frames.size() ? frames[std::size_t(i)] : nullptr;
}

} // namespace ruvo
