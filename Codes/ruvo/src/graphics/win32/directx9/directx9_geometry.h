// ruvo::DirectXGeometry: static geometry in its own Direct3D 9 vertex and index buffers
// (managed pool, or default pool and dynamic on the extended device), drawn with a vertex
// format or an FVF code. Also the mapping of the engine's primitive types that the pooled
// chunks share.
#pragma once

#include "d3d9/d3d9.h"
#include "graphics/static_geometry.h"

namespace ruvo {

class Renderer;

// The device's primitive type for an engine one; false for a type outside 0 to 4.
bool devicePrimitive(int type, d3d9::D3DPRIMITIVETYPE& out);
// Primitives in n indices (indexed) or vertices.
int primitiveCount(int type, int n);

class DirectXGeometry : public StaticGeometry {
public:
    explicit DirectXGeometry(Renderer* renderer);
    ~DirectXGeometry() override;

    bool setVertexDataFormat(const void* vertices, VertexFormat* format, int stride,
                             int count) override;
    bool setVertexDataFVF(const void* vertices, std::uint32_t fvf, int stride, int count) override;
    bool setIndiciesData(const void* indices, bool is32, int count) override;
    void* allocVerticesFormat(VertexFormat* format, int stride, int count) override;
    void* allocVerticesFVF(std::uint32_t fvf, int stride, int count) override;
    void* lockIndices(bool is32, int count) override;
    void unlock() override;
    void draw(int primitiveType) override;
    void releaseBuffers() override;

    int getVertexCount() const { return vertexCount; }
    int getIndexCount() const { return indexCount; }
    int getIndexSize() const { return indexSize; }

private:
    static constexpr int kVerticesLocked = 2;
    static constexpr int kIndicesLocked = 4;

    bool loadVertices(const void* vertices, int stride, int count);
    // Steps shared by loading and locking: release on a size change, create when missing.
    d3d9::HRESULT prepareVertices(int stride, int count);
    d3d9::HRESULT prepareIndices(bool is32, int count);
    d3d9::DWORD usage() const;
    d3d9::D3DPOOL pool() const;
    d3d9::DWORD lockFlags() const;

    Renderer* renderer;
    d3d9::IDirect3DDevice9* device;
    VertexFormat* vertexFormat = nullptr; // not owned
    std::uint32_t fvf = 0;
    int lastType = 2;
    d3d9::IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    d3d9::IDirect3DIndexBuffer9* indexBuffer = nullptr;
    int stride = 0;
    int vertexCount = 0;
    int indexSize = 2;
    int indexCount = 0;
    int lockFlagsSet = 0;
};

} // namespace ruvo
