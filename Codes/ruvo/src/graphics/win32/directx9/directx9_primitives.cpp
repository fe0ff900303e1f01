// The shared cylinder and sphere meshes and their scaled draws.
#include "graphics/win32/directx9/directx9_primitives.h"

#include "core/logger.h"
#include "graphics/renderer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace ruvo {

using namespace d3d9;

namespace {

// Preload-thread constructions race the main thread's; one lock guards both meshes.
std::mutex sharedMutex;
SharedMesh cylinderMesh;
SharedMesh sphereMesh;
// The flags record that a construction tried to build, not that it succeeded. After a failure
// later constructors don't try again; build() does, because it tests complete() instead.
bool cylinderMade = false;
bool sphereMade = false;

// Offset and size 0 lock the whole buffer, so size must not exceed what the buffer was created
// with.
template <class Buffer> bool fill(Buffer* buffer, const void* bytes, std::size_t size) {
    void* data = nullptr;
    if (FAILED(buffer->Lock(0, 0, &data, 0)) || !data)
        return false;
    std::memcpy(data, bytes, size);
    buffer->Unlock();
    return true;
}

// Makes both buffers of a mesh from 12-byte vertices and 32-bit indices; on any failure the
// mesh is left without buffers, so a later build tries again.
void buildMesh(Renderer* renderer, SharedMesh& mesh, const std::vector<float>& vertices,
               const std::vector<std::uint32_t>& indices, DWORD vertexUsage, const char* what) {
    // Without a device the mesh stays as it was and nothing is logged.
    IDirect3DDevice9* device = renderer ? renderer->getDevice() : nullptr;
    if (!device)
        return;
    // Creation overwrites both pointers, so buffers still held must be released first or they
    // would leak.
    mesh.release();
    const D3DPOOL pool = renderer->isDeviceEx() ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    const UINT vertexBytes = UINT(vertices.size() * sizeof(float));
    const UINT indexBytes = UINT(indices.size() * sizeof(std::uint32_t));
    // The tests short-circuit: when the vertex buffer can't be made, the index buffer isn't tried,
    // and neither is filled.
    bool ok = SUCCEEDED(device->CreateVertexBuffer(vertexBytes, vertexUsage, D3DFVF_XYZ, pool,
                                                   &mesh.vertexBuffer, nullptr)) &&
              SUCCEEDED(device->CreateIndexBuffer(indexBytes, 0, D3DFMT_INDEX32, pool,
                                                  &mesh.indexBuffer, nullptr));
    ok = ok && fill(mesh.vertexBuffer, vertices.data(), vertexBytes) &&
         fill(mesh.indexBuffer, indices.data(), indexBytes);
    if (!ok) {
        Logger::getInstance().error("%s: can't build the shared mesh\n", what);
        mesh.release();
        return;
    }
    // Three floats make a vertex of 12 bytes, so the cylinder's 66 floats give 22 vertices.
    mesh.stride = 12;
    mesh.vertexCount = int(vertices.size() / 3);
    mesh.indexCount = int(indices.size());
}

// Vertex 0 is the centre of the cap at z 0, 1 to 10 its ring, 11 to 20 the ring at z 1 and 21 the
// centre of that cap. The ring isn't in plain angular order: its first point lies at 36 degrees
// and its second at 0. The index table relies on that order, so the two must change together.
void buildCylinder(Renderer* renderer) {
    static constexpr float kRing[10][2] = {
        {0.809f, 0.5878f},  {1.0f, 0.0f},      {0.309f, 0.9511f},   {-0.309f, 0.9511f},
        {-0.809f, 0.5878f}, {-1.0f, 0.0f},     {-0.809f, -0.5878f}, {-0.309f, -0.9511f},
        {0.309f, -0.9511f}, {0.809f, -0.5878f}};
    std::vector<float> v = {0, 0, 0};
    for (float z : {0.0f, 1.0f})
        for (const auto& p : kRing)
            v.insert(v.end(), {p[0], p[1], z});
    v.insert(v.end(), {0, 0, 1});
    // Ten triangles fan out from vertex 0, twenty form the sides and ten fan out from vertex 21,
    // which makes the 40 of kTriangles.
    static constexpr std::uint32_t kIndices[DirectXCylinder::kTriangles * 3] = {
        0,  1,  2,  0,  3,  1,  0,  4,  3,  0,  5,  4,  0,  6,  5,  0,  7,  6,  0,  8,
        7,  0,  9,  8,  0,  10, 9,  0,  2,  10, 2,  11, 12, 2,  1,  11, 1,  13, 11, 1,
        3,  13, 3,  14, 13, 3,  4,  14, 4,  15, 14, 4,  5,  15, 5,  16, 15, 5,  6,  16,
        6,  17, 16, 6,  7,  17, 7,  18, 17, 7,  8,  18, 8,  19, 18, 8,  9,  19, 9,  20,
        19, 9,  10, 20, 10, 12, 20, 10, 2,  12, 21, 12, 11, 21, 11, 13, 21, 13, 14, 21,
        14, 15, 21, 15, 16, 21, 16, 17, 21, 17, 18, 21, 18, 19, 21, 19, 20, 21, 20, 12};
    buildMesh(renderer, cylinderMesh, v, {std::begin(kIndices), std::end(kIndices)}, 0,
              "DirectXCylinder");
}

// The latitude angle steps over a full turn too, so the strip covers the sphere twice.
void buildSphere(Renderer* renderer) {
    // The grid has 11 x 11 vertices, one more each way than the steps, because the last column
    // repeats the first to close the seam.
    constexpr int rings = DirectXSphere::kRings;
    constexpr int segments = DirectXSphere::kSegments;
    const float step1 = 2.0f * float(M_PI) / float(rings);
    const float step2 = 2.0f * float(M_PI) / float(segments);
    std::vector<float> v;
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j <= segments; ++j) {
            // With 10 rings a step is 36 degrees: ring 0 is the pole at y 1, ring 5 the pole at y
            // -1, and ring 10 is back at the first.
            const float theta = float(i) * step1;
            const float phi = float(j) * step2;
            v.insert(v.end(), {std::sin(phi) * std::sin(theta), std::cos(theta),
                               std::cos(phi) * std::sin(theta)});
        }
    std::vector<std::uint32_t> indices;
    std::uint32_t k = 0;
    // Each vertex k is paired with the one below it, k + 11, giving 0, 11, 1, 12 and so on. The
    // strip passes from ring to ring without a restart: 10, 21, 11, 22. Vertices 21 and 11 lie at
    // practically the same point, so the joining triangles have no visible area.
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j <= segments; ++j, ++k)
            indices.insert(indices.end(), {k, k + segments + 1});
    buildMesh(renderer, sphereMesh, v, indices, D3DUSAGE_WRITEONLY, "DirectXSphere");
}

// Sets the FVF only when the device's differs, binds the mesh and draws it.
void drawMesh(IDirect3DDevice9* device, const SharedMesh& mesh, D3DPRIMITIVETYPE type,
              UINT primitives, bool fvfWhenDifferent) {
    if (!device || !mesh.complete())
        return;
    DWORD current = 0;
    // The comma expression reads the device's FVF before comparing it. The sphere asks for this
    // test; the cylinder sets the format on every draw.
    if (!fvfWhenDifferent || (device->GetFVF(&current), current != D3DFVF_XYZ))
        device->SetFVF(D3DFVF_XYZ);
    device->SetStreamSource(0, mesh.vertexBuffer, 0, UINT(mesh.stride));
    device->SetIndices(mesh.indexBuffer);
    device->DrawIndexedPrimitive(type, 0, 0, UINT(mesh.vertexCount), 0, primitives);
}

} // namespace

// Copes with a half-built mesh and with repeated calls, as null pointers are skipped and both end
// up null. The counts stay, so complete() is what tells whether the mesh can be drawn.
void SharedMesh::release() {
    if (vertexBuffer)
        vertexBuffer->Release();
    if (indexBuffer)
        indexBuffer->Release();
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
}

// --- Cylinder ---------------------------------------------------------------------------------

DirectXCylinder::DirectXCylinder(Renderer* renderer) : renderer(renderer) {
    std::lock_guard<std::mutex> lock(sharedMutex);
    if (!cylinderMade) {
        cylinderMade = true;
        buildCylinder(renderer);
    }
}

// The four sizes are ignored, because the shared mesh is the unit cylinder and draw() does the
// scaling. Existing buffers are kept.
void DirectXCylinder::build(float, float, float, float) {
    std::lock_guard<std::mutex> lock(sharedMutex);
    if (!cylinderMesh.complete())
        buildCylinder(renderer);
}

// Radius 2 and height 5 stretch the mesh to radius 2 in x and y, and from 0 to 5 in z. The push
// and pop keep the scale from reaching later draws.
void DirectXCylinder::draw(float radius, int height) {
    if (!renderer)
        return;
    renderer->pushMatrix();
    renderer->scale(radius, radius, float(height));
    drawMesh(renderer->getDevice(), cylinderMesh, D3DPT_TRIANGLELIST, kTriangles, false);
    renderer->popMatrix();
}

// The result can be non-null after a failed build, so a caller must test complete() before using
// the buffers.
const SharedMesh* DirectXCylinder::sharedMesh() {
    std::lock_guard<std::mutex> lock(sharedMutex);
    return cylinderMade ? &cylinderMesh : nullptr;
}

void DirectXCylinder::releaseShared() {
    std::lock_guard<std::mutex> lock(sharedMutex);
    cylinderMesh.release();
    cylinderMade = false;
}

// --- Sphere -----------------------------------------------------------------------------------

DirectXSphere::DirectXSphere(Renderer* renderer) : renderer(renderer) {
    std::lock_guard<std::mutex> lock(sharedMutex);
    if (!sphereMade) {
        sphereMade = true;
        buildSphere(renderer);
    }
}

// The shared mesh is always the unit sphere of 10 rings and 10 segments.
void DirectXSphere::build(float, int, int) {
    std::lock_guard<std::mutex> lock(sharedMutex);
    if (!sphereMesh.complete())
        buildSphere(renderer);
}

void DirectXSphere::draw(float scale) {
    if (!renderer)
        return;
    // At scale 1 the current matrix already fits, so the push and pop are left out; the test
    // before the pop must match this one.
    const bool scaled = scale != 1.0f;
    if (scaled) {
        renderer->pushMatrix();
        renderer->scale(scale, scale, scale);
    }
    // A strip has two triangles fewer than indices: 220 indices give 218.
    drawMesh(renderer->getDevice(), sphereMesh, D3DPT_TRIANGLESTRIP, kIndices - 2, true);
    if (scaled)
        renderer->popMatrix();
}

const SharedMesh* DirectXSphere::sharedMesh() {
    std::lock_guard<std::mutex> lock(sharedMutex);
    return sphereMade ? &sphereMesh : nullptr;
}

// Clearing the flag with the buffers lets the next constructor build again, on whatever device its
// renderer then has.
void DirectXSphere::releaseShared() {
    std::lock_guard<std::mutex> lock(sharedMutex);
    sphereMesh.release();
    sphereMade = false;
}

} // namespace ruvo
