// Static geometry: loading, locking and drawing its own buffers.
#include "graphics/win32/directx9/directx9_geometry.h"

#include "core/logger.h"
#include "graphics/renderer.h"
#include "graphics/vertex_format.h"

#include <cstring>

namespace ruvo {

using namespace d3d9;

namespace {

// Copies size bytes into the whole of a vertex or index buffer; false when it can't be locked.
template <class Buffer>
bool copyInto(Buffer* buffer, const void* source, std::size_t size, d3d9::DWORD flags) {
    void* data = nullptr;
    // A zero offset and zero length lock the entire buffer, so size must not exceed the size the
    // buffer was created with.
    if (FAILED(buffer->Lock(0, 0, &data, flags)) || !data)
        return false;
    std::memcpy(data, source, size);
    buffer->Unlock();
    return true;
}

} // namespace

bool devicePrimitive(int type, D3DPRIMITIVETYPE& out) {
    // The table is indexed by type itself, so its order must match the PRIMITIVE_ constants. The
    // range check below guards the lookup, and out stays untouched when it fails.
    static constexpr D3DPRIMITIVETYPE kTypes[] = {D3DPT_POINTLIST, D3DPT_LINELIST,
                                                  D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP,
                                                  D3DPT_TRIANGLEFAN};
    if (type < PRIMITIVE_POINTS || type > PRIMITIVE_TRIANGLE_FAN)
        return false;
    out = kTypes[type];
    return true;
}

// Leftover vertices are dropped: 7 in a triangle list give 7 / 3 = 2 triangles. In a strip or fan
// the first triangle takes three and each further vertex adds one, so 5 give 3.
int primitiveCount(int type, int n) {
    switch (type) {
    case PRIMITIVE_POINTS:
        return n;
    case PRIMITIVE_LINES:
        return n / 2;
    case PRIMITIVE_TRIANGLE_LIST:
        return n / 3;
    case PRIMITIVE_TRIANGLE_STRIP:
    case PRIMITIVE_TRIANGLE_FAN:
        return n > 2 ? n - 2 : 0;
    default:
        return 0;
    }
}

namespace {

// Byte size of count elements, or 0 when it does not fit the device's 32-bit lengths.
std::uint32_t byteSize(int elementSize, int count) {
    if (elementSize <= 0 || count <= 0)
        return 0;
    // Both factors are widened before multiplying, so the product can't wrap. 32 bytes times
    // 200,000,000 is 6,400,000,000, above the 32-bit limit, and yields 0.
    const std::uint64_t size = std::uint64_t(elementSize) * std::uint64_t(count);
    return size > 0xFFFFFFFFu ? 0 : std::uint32_t(size);
}

// Takes the pointer by reference so the caller's member becomes null, which the prepare methods
// read as a need to create a new buffer.
template <class T> void releaseAndForget(T*& object) {
    if (object)
        object->Release();
    object = nullptr;
}

} // namespace

DirectXGeometry::DirectXGeometry(Renderer* renderer)
    : renderer(renderer), device(renderer ? renderer->getDevice() : nullptr) {}

DirectXGeometry::~DirectXGeometry() {
    releaseBuffers();
}

// usage(), pool() and lockFlags() must change together: an Ex device rejects the managed pool, and
// a discard lock is valid only on a dynamic buffer. They dereference renderer, so call them only
// once device is known to be non-null.
DWORD DirectXGeometry::usage() const {
    return D3DUSAGE_WRITEONLY | (renderer->isDeviceEx() ? D3DUSAGE_DYNAMIC : 0);
}

D3DPOOL DirectXGeometry::pool() const {
    return renderer->isDeviceEx() ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
}

DWORD DirectXGeometry::lockFlags() const {
    return renderer->isDeviceEx() ? D3DLOCK_DISCARD : 0;
}

// Records the layout and makes sure a buffer of exactly the needed size exists. Success guarantees
// a non-null vertexBuffer, which callers rely on when they lock it.
HRESULT DirectXGeometry::prepareVertices(int newStride, int count) {
    stride = newStride;
    vertexCount = count;
    const std::uint32_t size = byteSize(newStride, count);
    // A buffer is reused only when the byte size matches: 100 vertices of 32 bytes can reuse one
    // made for 200 of 16. An empty or oversized request gives size 0, which drops the old buffer
    // and then fails.
    if (size != vertexBufferSize)
        releaseAndForget(vertexBuffer);
    vertexBufferSize = size;
    if (!device || size == 0)
        return D3DERR_INVALIDCALL;
    if (vertexBuffer)
        return D3D_OK;
    const HRESULT hr = device->CreateVertexBuffer(size, usage(), 0, pool(), &vertexBuffer, nullptr);
    if (FAILED(hr))
        vertexBuffer = nullptr;
    return hr;
}

HRESULT DirectXGeometry::prepareIndices(bool is32, int count) {
    indexSize = is32 ? 4 : 2;
    indexCount = count;
    // The size covers both width and count, yet the format is fixed at creation.
    const std::uint32_t size = byteSize(indexSize, count);
    if (size != indexBufferSize)
        releaseAndForget(indexBuffer);
    indexBufferSize = size;
    if (!device || size == 0)
        return D3DERR_INVALIDCALL;
    if (indexBuffer)
        return D3D_OK;
    const HRESULT hr = device->CreateIndexBuffer(
        size, usage(), is32 ? D3DFMT_INDEX32 : D3DFMT_INDEX16, pool(), &indexBuffer, nullptr);
    if (FAILED(hr))
        indexBuffer = nullptr;
    return hr;
}

// Shared by both setVertexData variants, which choose the vertex layout first. The copy reads
// stride times count bytes from the source.
bool DirectXGeometry::loadVertices(const void* vertices, int newStride, int count) {
    Logger& log = Logger::getInstance();
    const HRESULT hr = prepareVertices(newStride, count);
    if (FAILED(hr) || !vertices) {
        log.error("DirectXGeometry::setVertexData() Failed to create buffer. Error #%d\n", int(hr));
        return false;
    }
    if (!copyInto(vertexBuffer, vertices, vertexBufferSize, lockFlags())) {
        log.error("DirectXGeometry::setVertexData() Can't lock vertex data buffer\n");
        return false;
    }
    return true;
}

// The format pointer is kept for draw() and is not released here, so it must stay valid while this
// geometry is drawn. Format and FVF exclude each other; each setter clears the other.
bool DirectXGeometry::setVertexDataFormat(const void* vertices, VertexFormat* format, int newStride,
                                          int count) {
    vertexFormat = format;
    fvf = 0;
    return loadVertices(vertices, newStride, count);
}

bool DirectXGeometry::setVertexDataFVF(const void* vertices, std::uint32_t newFvf, int newStride,
                                       int count) {
    vertexFormat = nullptr;
    fvf = newFvf;
    return loadVertices(vertices, newStride, count);
}

bool DirectXGeometry::setIndiciesData(const void* indices, bool is32, int count) {
    Logger& log = Logger::getInstance();
    const HRESULT hr = prepareIndices(is32, count);
    if (FAILED(hr) || !indices) {
        log.error("DirectXGeometry::setIndiciesData() Failed to create buffer. Error #%d\n",
                  int(hr));
        return false;
    }
    if (!copyInto(indexBuffer, indices, indexBufferSize, lockFlags())) {
        log.error("DirectXGeometry::setIndiciesData() Can't lock index data buffer\n");
        return false;
    }
    return true;
}

// On success the buffer stays locked and the caller fills the returned memory, then calls unlock()
// before drawing. Null means nothing was locked.
void* DirectXGeometry::allocVerticesFormat(VertexFormat* format, int newStride, int count) {
    vertexFormat = format;
    fvf = 0;
    void* data = nullptr;
    // The short circuit matters: vertexBuffer may be null when preparation fails.
    if (FAILED(prepareVertices(newStride, count)) ||
        FAILED(vertexBuffer->Lock(0, 0, &data, lockFlags())))
        return nullptr;
    lockFlagsSet |= kVerticesLocked;
    return data;
}

void* DirectXGeometry::allocVerticesFVF(std::uint32_t newFvf, int newStride, int count) {
    vertexFormat = nullptr;
    fvf = newFvf;
    void* data = nullptr;
    if (FAILED(prepareVertices(newStride, count)) ||
        FAILED(vertexBuffer->Lock(0, 0, &data, lockFlags())))
        return nullptr;
    lockFlagsSet |= kVerticesLocked;
    return data;
}

// May be held together with a vertex lock; a single unlock() ends both.
void* DirectXGeometry::lockIndices(bool is32, int count) {
    void* data = nullptr;
    if (FAILED(prepareIndices(is32, count)) || FAILED(indexBuffer->Lock(0, 0, &data, lockFlags())))
        return nullptr;
    lockFlagsSet |= kIndicesLocked;
    return data;
}

// Clearing the flags makes a repeated call harmless.
void DirectXGeometry::unlock() {
    if ((lockFlagsSet & kIndicesLocked) && indexBuffer)
        indexBuffer->Unlock();
    if ((lockFlagsSet & kVerticesLocked) && vertexBuffer)
        vertexBuffer->Unlock();
    lockFlagsSet = 0;
}

void DirectXGeometry::draw(int type) {
    lastType = type;
    if (!device)
        return;
    if (vertexFormat) {
        vertexFormat->apply();
    } else {
        DWORD current = 0;
        device->GetFVF(&current);
        if (current != fvf)
            device->SetFVF(fvf);
    }
    device->SetStreamSource(0, vertexBuffer, 0, UINT(stride));
    device->SetIndices(indexBuffer);
    D3DPRIMITIVETYPE deviceType{};
    // With an index buffer, the indices determine the primitive count; the vertex count then only
    // states the range they may refer to.
    const int n = indexBuffer ? indexCount : vertexCount;
    const int primitives = primitiveCount(type, n);
    // Missing vertices, an unknown type or too few elements skip the draw call but still reach the
    // unbinding below.
    if (vertexBuffer && devicePrimitive(type, deviceType) && primitives > 0) {
        const HRESULT hr = indexBuffer
                               ? device->DrawIndexedPrimitive(deviceType, 0, 0, UINT(vertexCount),
                                                              0, UINT(primitives))
                               : device->DrawPrimitive(deviceType, 0, UINT(primitives));
        if (FAILED(hr))
            Logger::getInstance().error(
                "DirectXGeometry::draw() Failed to draw primitive. Error #%d\n", int(hr));
    }
    // Leaves no buffers or textures bound for later draws, so textures for stages 0 and 1 must be
    // set again before each draw().
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
}

// Unlocking comes first because it needs the buffer pointers. The stored sizes remain, but the
// null pointers still force new buffers on the next load.
void DirectXGeometry::releaseBuffers() {
    unlock();
    releaseAndForget(vertexBuffer);
    releaseAndForget(indexBuffer);
}

} // namespace ruvo
