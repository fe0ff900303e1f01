// Animation files: the per-vertex and skeletal readers and writers.
#include "resource/mo_mesh.h"

namespace ruvo {

bool MOPervertexAnimation::LoadFromResource(ResourceData&) {
    return false;
}

bool MOPervertexAnimation::SaveToFile(const std::string&) {
    return false;
}

bool MOSkeletalAnimation::LoadFromResource(ResourceData&) {
    return false;
}

bool MOSkeletalAnimation::SaveToFile(const std::string&) {
    return false;
}

bool MOGeometryBuffer::LoadFromCompact(ResourceData&) {
    return false;
}

} // namespace ruvo
