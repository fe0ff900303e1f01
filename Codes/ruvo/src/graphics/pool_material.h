// ruvo::PoolMaterial: what a pooled chunk applies before it draws until the model materials
// exist: the render-state block with its colour and a diffuse texture, sent to the renderer in
// the order the materials use.
#pragma once

#include <cstdint>

namespace ruvo {

class Renderer;
class Texture;

class PoolMaterial {
public:
    explicit PoolMaterial(Renderer* renderer);

    void setDefaults();
    void setDiffuseTexture(Texture* texture) { diffuse = texture; }
    Texture* getDiffuseTexture() const { return diffuse; }
    void apply();
    void unbindProgram() {} // no shader programs yet
    // Whether apply would send the same states, colour and texture.
    bool sameAs(const PoolMaterial& other) const;

    std::int32_t alphaTest = 0;
    std::int32_t alphaRef = 0;
    std::int32_t blend = 0;
    std::int32_t depthWrite = 1;
    std::int32_t depthTest = 1;
    std::int32_t lighting = 0;
    std::int32_t texturing = 1;
    std::int32_t fog = 0;
    std::int32_t litMaterial = 0;
    std::int32_t textureStage = 1;
    float slopeScale = 0.0f;
    float depthBias = 0.0f;
    float highlight = 0.0f;
    std::uint32_t colour = 0xFFFFFFFF;

private:
    Renderer* renderer;
    Texture* diffuse = nullptr; // the content manager's
};

} // namespace ruvo
