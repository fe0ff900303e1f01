// The GUI chunks' material: the chunk's MOMaterial state block.
#include "gui/gui_material.h"

#include "d3d9/d3d9.h"
#include "graphics/video_memory.h"

namespace ruvo::GUI {

const std::uint32_t kScreenVertexFvf = d3d9::D3DFVF_XYZ | d3d9::D3DFVF_TEX1;

void applyScreenMaterial(Geometry& chunk, const ScreenMaterial& material) {
    MOMaterial& m = chunk.getMaterial();
    m.blend = material.blend ? 1 : 0;
    m.depthTest = 0;
    m.depthWrite = 0;
    m.lighting = 0;
    m.fog = 0;
    m.alphaTest = 0;
    m.texturing = material.texturing ? 1 : 0;
    m.litMaterial = material.litMaterial ? 1 : 0;
    m.textureStage = material.textureStage ? 1 : 0;
    m.colour = material.colour;
    m.setDiffuseTexture(material.texturing ? material.texture : nullptr);
}

} // namespace ruvo::GUI
