// ruvo::Light and ruvo::Lights: a scene's named set of at most 9 lights, ordered by byte-wise
// name comparison. The Direct3D 9 renderer hands no light to the device: materials with shader
// programs read the first light of the current set (the smallest name).
#pragma once

#include <map>
#include <string>

namespace ruvo {

struct Light {
    Light() = default;
    // Everything after the enabled flag is zero but the three groups given.
    Light(float x, float y, float z, float w, float diffuseR, float diffuseG, float diffuseB,
          float diffuseA, float specularR, float specularG, float specularB, float specularA);

    bool enabled = false; // the engine neither sets nor reads it
    float position[4] = {};
    float unused[3] = {};
    float diffuse[4] = {};
    float secondColor[4] = {};
    float specular[4] = {};
};

class Lights {
public:
    static constexpr std::size_t kMaxLights = 9;

    Lights() = default;
    virtual ~Lights() = default;
    // Keeps a copy. A name already present keeps its first light; a tenth light is refused
    // (logged).
    virtual void AddLight(const std::string& name, const Light& light);
    // Null for an unknown name.
    virtual Light* getLight(const std::string& name);

    // The whole set in name order; the first entry is the light materials use.
    const std::map<std::string, Light>& getAll() const { return lights; }

private:
    std::map<std::string, Light> lights;
};

} // namespace ruvo
