// ruvo::DirectXCylinder and ruvo::DirectXSphere: the unit cylinder (radius 1, z from 0 to 1,
// 10 sides) and the unit sphere. The first construction of each class makes its shared
// instance, the only one with buffers; every instance draws the shared mesh, scaled. The
// shared instances live until the process ends or the device they were built on is released.
#pragma once

#include "d3d9/d3d9.h"
#include "graphics/static_geometry.h"

namespace ruvo {

class Renderer;

// What the shared instance of a primitive holds.
struct SharedMesh {
    d3d9::IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    d3d9::IDirect3DIndexBuffer9* indexBuffer = nullptr;
    int stride = 12;
    int vertexCount = 0;
    int indexCount = 0;
    bool complete() const { return vertexBuffer && indexBuffer; }
    void release();
};

class DirectXCylinder : public Cylinder {
public:
    static constexpr int kVertices = 22;
    static constexpr int kTriangles = 40;

    explicit DirectXCylinder(Renderer* renderer);
    void build(float, float, float, float) override;
    void draw(float radius, int height) override;

    // The shared instance's mesh, null before the first construction.
    static const SharedMesh* sharedMesh();
    // Gives the shared buffers back; the next construction or build makes them again.
    static void releaseShared();

private:
    Renderer* renderer;
};

class DirectXSphere : public Sphere {
public:
    static constexpr int kRings = 10;
    static constexpr int kSegments = 10;
    static constexpr int kVertices = (kRings + 1) * (kSegments + 1);
    static constexpr int kIndices = kRings * (kSegments + 1) * 2;

    explicit DirectXSphere(Renderer* renderer);
    void build(float radius, int rings, int segments) override;
    void draw(float scale) override;

    static const SharedMesh* sharedMesh();
    static void releaseShared();

private:
    Renderer* renderer;
};

} // namespace ruvo
