// ruvo::StaticGeometry: a mesh that outlives the frame in its own device buffers (model meshes,
// line sets, the game's static shapes); ruvo::Cylinder and ruvo::Sphere: unit primitives whose
// instances all draw one shared mesh, scaled. The renderer's factories make them
// (createStaticGeometry, createCylinder, createSphere); the caller owns them. They may be made
// on the content preload thread; drawing is the main thread's.
#pragma once

#include <cstdint>

namespace ruvo {

class VertexFormat;

class StaticGeometry {
public:
    virtual bool setVertexDataFormat(const void* vertices, VertexFormat* format, int stride,
                                     int count) = 0; // 0
    virtual bool setVertexDataFVF(const void* vertices, std::uint32_t fvf, int stride,
                                  int count) = 0;                                       // 1
    virtual bool setIndiciesData(const void* indices, bool is32, int count) = 0;        // 2
    virtual void* allocVerticesFormat(VertexFormat* format, int stride, int count) = 0; // 3
    virtual void* allocVerticesFVF(std::uint32_t fvf, int stride, int count) = 0;       // 4
    virtual void* lockIndices(bool is32, int count) = 0;                                // 5
    virtual void unlock() = 0;                                                          // 6
    virtual void draw(int primitiveType) = 0;                                           // 7
    virtual void releaseBuffers() = 0;                                                  // 8
    virtual ~StaticGeometry() = default;                                                // 9

    std::uint32_t getIndexBufferSize() const { return indexBufferSize; }
    std::uint32_t getVertexBufferSize() const { return vertexBufferSize; }

protected:
    std::uint32_t indexBufferSize = 0;
    std::uint32_t vertexBufferSize = 0;
};

class Cylinder {
public:
    virtual ~Cylinder() = default;                      // 0
    virtual void build(float, float, float, float) = 0; // 1: the arguments are not used
    virtual void draw(float radius, int height) = 0;    // 2
};

class Sphere {
public:
    virtual ~Sphere() = default;                                   // 0
    virtual void build(float radius, int rings, int segments) = 0; // 1
    virtual void draw(float scale) = 0;                            // 2
};

} // namespace ruvo
