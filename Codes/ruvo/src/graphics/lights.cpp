// The light record and the light set.
#include "graphics/lights.h"

#include "core/logger.h"

namespace ruvo {

Light::Light(float x, float y, float z, float w, float diffuseR, float diffuseG, float diffuseB,
             float diffuseA, float specularR, float specularG, float specularB, float specularA)
    : position{x, y, z, w}, diffuse{diffuseR, diffuseG, diffuseB, diffuseA}, specular{specularR,
                                                                                      specularG,
                                                                                      specularB,
                                                                                      specularA} {}

void Lights::AddLight(const std::string& name, const Light& light) {
    // The limit is tested before the name, so once the set is full even a name already stored ends
    // here.
    if (lights.size() >= kMaxLights) {
        Logger::getInstance().error(
            "LightsManager::AddLight() Max lights limit reached. New light ignored\n");
        return;
    }
    // emplace does not overwrite: a name already present keeps its old light, and the new one is
    // dropped without a log line.
    lights.emplace(name, light);
}

// Gives the stored light itself, not a copy, so writes through the pointer change the set; null
// for an unknown name.
Light* Lights::getLight(const std::string& name) {
    auto found = lights.find(name);
    return found == lights.end() ? nullptr : &found->second;
}

} // namespace ruvo
