// The profile manager singleton.
#include "profile/profile_manager.h"

#include <cstring>

namespace grv {

ProfileManager& ProfileManager::getInstance() {
    static ProfileManager* instance = new ProfileManager;
    return *instance;
}

void ProfileManager::getDeviceBenchmark(std::int32_t out[7]) const {
    std::memcpy(out, deviceBenchmark, sizeof deviceBenchmark);
}

void ProfileManager::setDeviceBenchmark(const std::int32_t in[7]) {
    std::memcpy(deviceBenchmark, in, sizeof deviceBenchmark);
}

} // namespace grv
