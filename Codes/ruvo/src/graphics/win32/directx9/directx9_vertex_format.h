// ruvo::D3DXVertexFormat and ruvo::D3DXVertexBatch: vertex layouts as Direct3D 9 vertex
// declarations, and textured-vertex batches drawn from memory.
#pragma once

#include "d3d9/d3d9.h"
#include "graphics/vertex_format.h"

namespace ruvo {

// addElement only collects kinds in the inherited list. isBuilt looks at declaration alone, so a
// format that has elements but no declaration yet still counts as unbuilt.
class D3DXVertexFormat : public VertexFormat {
public:
    explicit D3DXVertexFormat(d3d9::IDirect3DDevice9* device) : device(device) {}
    ~D3DXVertexFormat() override;

    void addElement(std::int32_t kind) override { elements.push_back(kind); }
    void apply() override;
    void build() override;

    std::int32_t getStride() const { return stride; }
    bool isBuilt() const { return declaration != nullptr; }

private:
    std::int32_t stride = 0;
    d3d9::IDirect3DVertexDeclaration9* declaration = nullptr;
    // The constructor stores the bare pointer and takes no reference, so the device must outlive
    // every use this format makes of it.
    d3d9::IDirect3DDevice9* device;
};

class D3DXVertexBatch : public VertexBatch {
public:
    explicit D3DXVertexBatch(d3d9::IDirect3DDevice9* device) : device(device) {}
    void flush() override;

private:
    d3d9::IDirect3DDevice9* device;
};

} // namespace ruvo
