// The pooled chunks' stand-in material.
#include "graphics/pool_material.h"

#include "graphics/renderer.h"
#include "graphics/texture.h"

#include <cstring>

namespace ruvo {

namespace {

// Keeps one block of render states with a colour and a diffuse texture, and sends it to the
// renderer in a fixed order. The constructor and setDefaults fill the block, callers change its
// fields, and sameAs tells whether apply would send the same again. State values travel as 32-bit
// integers, so the two depth biases go as raw float bits (1.0f as 0x3F800000), not as rounded
// numbers.
std::uint32_t floatBits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

PoolMaterial::PoolMaterial(Renderer* renderer) : renderer(renderer) {
    setDefaults();
}

// Also drops the diffuse texture, so setDiffuseTexture must come after this call. A null renderer
// is accepted here and gives highlight 0, but apply needs a real one.
void PoolMaterial::setDefaults() {
    alphaTest = alphaRef = blend = lighting = fog = litMaterial = 0;
    depthWrite = depthTest = texturing = textureStage = 1;
    slopeScale = depthBias = 0.0f;
    highlight = renderer && renderer->hasShaderSupport() ? 1.0f : 0.0f;
    colour = 0xFFFFFFFF;
    diffuse = nullptr;
}

// The highlight is compared after truncation because apply truncates it too: 1.0 and 1.9 count as
// equal. Bitwise, 0.0f and -0.0f differ.
bool PoolMaterial::sameAs(const PoolMaterial& o) const {
    // Floats compared bitwise, as apply sends their bits.
    return alphaTest == o.alphaTest && alphaRef == o.alphaRef && blend == o.blend &&
           depthWrite == o.depthWrite && depthTest == o.depthTest && lighting == o.lighting &&
           texturing == o.texturing && fog == o.fog && litMaterial == o.litMaterial &&
           textureStage == o.textureStage && floatBits(slopeScale) == floatBits(o.slopeScale) &&
           floatBits(depthBias) == floatBits(o.depthBias) && int(highlight) == int(o.highlight) &&
           colour == o.colour && diffuse == o.diffuse && renderer == o.renderer;
}

void PoolMaterial::apply() {
    Renderer& r = *renderer;
    r.setRenderState(STATE_DEPTH_WRITE, std::uint32_t(depthWrite));
    r.setRenderState(STATE_DEPTH_TEST, std::uint32_t(depthTest));
    r.setRenderState(STATE_SLOPE_SCALED_DEPTH_BIAS, floatBits(slopeScale));
    r.setRenderState(STATE_DEPTH_BIAS, floatBits(depthBias));
    r.setRenderState(STATE_ALPHA_BLEND, std::uint32_t(blend));
    r.setRenderState(STATE_TEXTURING, std::uint32_t(texturing));
    r.setRenderState(STATE_LIGHTING, std::uint32_t(lighting));
    r.setRenderState(STATE_FOG, std::uint32_t(fog));
    r.setRenderState(STATE_LIT_MATERIAL_COLORS, std::uint32_t(litMaterial));
    r.setRenderState(STATE_TEXTURE_STAGE, std::uint32_t(textureStage));
    r.setRenderState(STATE_ALPHA_TEST, std::uint32_t(alphaTest));
    r.setRenderState(STATE_ALPHA_REFERENCE, std::uint32_t(alphaRef));
    r.setMaterialColor(colour);
    // Truncation makes 0.9 add nothing, while 1 gives 0x22222222. Up to 7 (0xEEEEEEEE) the four
    // bytes stay equal; from 8 the product wraps.
    r.setRenderState(STATE_ADDED_COLOR, std::uint32_t(int(highlight)) * 0x22222222u);
    // Otherwise nothing is bound and stage 0 is left as it was.
    if (texturing == 1 && diffuse)
        diffuse->bind(0);
}

} // namespace ruvo
