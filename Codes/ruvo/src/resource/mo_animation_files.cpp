// Animation files: the per-vertex and skeletal readers and writers.
#include "resource/mo_mesh.h"

namespace ruvo {

bool MOPervertexAnimation::LoadFromResource(ResourceData&) {
    return false;
}

bool MOPervertexAnimation::LoadFromBinary(ResourceData&) {
    return false;
}

bool MOPervertexAnimation::LoadFromXML(ResourceData&) {
    return false;
}

bool MOPervertexAnimation::SaveToFile(const std::string&) {
    return false;
}

bool MOSkeletalAnimation::LoadFromResource(ResourceData&) {
    return false;
}

bool MOSkeletalAnimation::LoadFromBinary(ResourceData&) {
    return false;
}

bool MOSkeletalAnimation::LoadFromXML(ResourceData&) {
    return false;
}

bool MOSkeletalAnimation::SaveToFile(const std::string&) {
    return false;
}

bool MOGeometryBuffer::LoadFromCompact(ResourceData&) {
    return false;
}

float halfToFloat(std::uint16_t) {
    return 0.0f;
}

} // namespace ruvo
