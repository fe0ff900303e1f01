// Vertex declarations from element kinds, and the vertex batch's draw.
#include "graphics/win32/directx9/directx9_vertex_format.h"

#include "core/logger.h"

#include <vector>

namespace ruvo {

using namespace d3d9;

namespace {

// advance is the element's size in bytes and must agree with type, because build adds it up to
// place the following elements and to get the stride.
struct ElementInfo {
    BYTE type;
    BYTE usage;
    WORD advance;
};

// False for a kind outside the table.
bool elementInfo(std::int32_t kind, ElementInfo& info) {
    switch (kind) {
    case ELEMENT_POSITION:
        info = {D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 12};
        return true;
    case ELEMENT_NORMAL:
        info = {D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 12};
        return true;
    case ELEMENT_COLOR:
        info = {D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 4}; // one packed colour
        return true;
    case ELEMENT_TANGENT:
        info = {D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 12};
        return true;
    case ELEMENT_BINORMAL:
        info = {D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BINORMAL, 12};
        return true;
    case ELEMENT_BLEND_WEIGHT:
        info = {D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_BLENDWEIGHT, 16};
        return true;
    case ELEMENT_BLEND_INDICES:
        // Four indices packed in one colour. This type reaches a vertex shader as values from 0 to
        // 1, so the shader has to scale them back.
        info = {D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES, 4};
        return true;
    default:
        break;
    }
    // The start of the four-component range is the exclusive end of the two-component one, so the
    // ranges cannot overlap.
    if (kind >= ELEMENT_TEXCOORD2_FIRST && kind < ELEMENT_TEXCOORD4_FIRST) {
        info = {D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 8};
        return true;
    }
    if (kind >= ELEMENT_TEXCOORD4_FIRST && kind <= ELEMENT_KIND_LAST) {
        info = {D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TEXCOORD, 16};
        return true;
    }
    return false;
}

} // namespace

D3DXVertexFormat::~D3DXVertexFormat() {
    if (declaration)
        declaration->Release();
}

void D3DXVertexFormat::apply() {
    if (declaration)
        device->SetVertexDeclaration(declaration);
}

// Builds once: later calls return early while a declaration exists. A call without a device does
// nothing and can be repeated.
void D3DXVertexFormat::build() {
    if (declaration || !device)
        return;
    // The extra one is the end marker, which takes a slot in the declaration as well.
    if (elements.size() + 1 > kMaxDeclarationElements) {
        Logger::getInstance().error("D3DXVertexFormat::build() Too many vertex elements (%d)\n",
                                    int(elements.size()));
        return;
    }
    std::vector<D3DVERTEXELEMENT9> declared;
    declared.reserve(elements.size() + 1);
    WORD offset = 0;
    BYTE blendWeights = 0;
    BYTE textureCoordinates = 0;
    for (std::int32_t kind : elements) {
        ElementInfo info{};
        if (!elementInfo(kind, info)) {
            Logger::getInstance().error("D3DXVertexFormat::build() Unknown vertex element %d\n",
                                        int(kind));
            return; // left unbuilt: apply does nothing
        }
        // Direct3D tells elements of the same usage apart by index, so repeated weights and
        // texture coordinates are numbered in order of appearance. Position, a two-component
        // coordinate, a four-component one and a colour get offsets 0, 12, 20 and 36, coordinate
        // indices 0 and 1, and a stride of 40.
        BYTE usageIndex = 0;
        if (info.usage == D3DDECLUSAGE_BLENDWEIGHT)
            usageIndex = blendWeights++;
        else if (info.usage == D3DDECLUSAGE_TEXCOORD)
            usageIndex = textureCoordinates++;
        declared.push_back({0, offset, info.type, D3DDECLMETHOD_DEFAULT, info.usage, usageIndex});
        offset = WORD(offset + info.advance);
    }
    declared.push_back(D3DDECL_END());
    stride = offset;
    const HRESULT hr = device->CreateVertexDeclaration(declared.data(), &declaration);
    if (FAILED(hr)) {
        Logger::getInstance().error(
            "D3DXVertexFormat::build() Failed to create vertex declaration. Error #%d\n", int(hr));
        declaration = nullptr;
    }
}

void D3DXVertexBatch::flush() {
    // Draws whole triangles: 7 vertices make 2 triangles, and the seventh is dropped by the reset
    // below. The draw call consumes the vertex memory before returning, so the batch can be
    // refilled at once.
    if (count / 3 > 0) {
        device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(count / 3), vertices.data(),
                                sizeof(BatchVertex));
    }
    count = 0;
}

} // namespace ruvo
