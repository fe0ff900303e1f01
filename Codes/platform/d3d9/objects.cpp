// Serial numbers, the live-object table, format sizes and the argument text of the call log.
#include "d3d9/objects.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <unordered_set>

namespace d3d9 {

namespace {

// Gives each layer object a serial number and an entry in a shared table for as long as it lives,
// and holds the arithmetic and text helpers that go with it. Construction draws the next number
// and inserts the object, destruction erases it, and the table's mutex covers both as well as the
// live count. The size helpers build on each other, from bytes per element to row pitch. The text
// helpers turn call arguments into log text, with objects shown by serial and null pointers as
// "null".
std::atomic<std::uint32_t> g_nextSerial{1};

struct LiveObjects {
    std::mutex mutex;
    std::unordered_set<const ObjectBase*> objects;
};

LiveObjects& liveObjects() {
    static LiveObjects* table = new LiveObjects; // never destroyed: objects may outlive exit
    return *table;
}

// %g keeps six significant digits, so 1234567 is logged as 1.23457e+06; the longest result fits
// easily in the 32 bytes.
std::string floatText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string joined(std::initializer_list<double> values) {
    std::string text;
    for (double value : values)
        text += (text.empty() ? "" : " ") + floatText(value);
    return text;
}

} // namespace

// fetch_add returns the value before the increment, so the first object gets 1 and 0 stays free
// for serialOf to mean no layer object.
ObjectBase::ObjectBase() : serialNumber(g_nextSerial.fetch_add(1)) {
    LiveObjects& table = liveObjects();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.objects.insert(this);
}

ObjectBase::~ObjectBase() {
    LiveObjects& table = liveObjects();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.objects.erase(this);
}

// The interface and ObjectBase are separate bases of one object, so this is a cross-cast checked
// at run time; null stays null and ends as 0.
std::uint32_t serialOf(const IUnknown* object) {
    const ObjectBase* base = dynamic_cast<const ObjectBase*>(object);
    return base ? base->serial() : 0;
}

std::size_t liveObjectCount() {
    LiveObjects& table = liveObjects();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.objects.size();
}

bool isColorFormat(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

bool isBlockFormat(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

UINT elementBytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_D24S8:
        return 4;
    case D3DFMT_DXT1:
        return 8;
    case D3DFMT_DXT3:
    case D3DFMT_DXT5:
        return 16;
    default:
        return 0;
    }
}

// Width rounds up to whole blocks: a DXT1 row 10 texels wide is (10 + 3) / 4 = 3 blocks of 8
// bytes, 24 in all. An unknown format gives 0.
UINT levelRowPitch(D3DFORMAT format, UINT width) {
    return (isBlockFormat(format) ? (width + 3) / 4 : width) * elementBytes(format);
}

UINT levelRowCount(D3DFORMAT format, UINT height) {
    return isBlockFormat(format) ? (height + 3) / 4 : height;
}

// Counts halvings of the largest side, rounding down: 256 x 64 takes eight steps to reach 1 and
// gives 9 levels.
UINT fullChainLevels(UINT width, UINT height, UINT depth) {
    UINT largest = std::max(width, std::max(height, depth));
    UINT levels = 1;
    while (largest > 1) {
        largest /= 2;
        ++levels;
    }
    return levels;
}

UINT fvfStride(DWORD fvf) {
    UINT stride = 0;
    if (fvf & D3DFVF_XYZ)
        stride += 12;
    if (fvf & D3DFVF_NORMAL)
        stride += 12;
    if (fvf & D3DFVF_DIFFUSE)
        stride += 4;
    DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD i = 0; i < sets; ++i) {
        // Each set has two bits from bit 16 up, and code 0 means two floats, not none. Position,
        // normal and one set with code 0 make 12 + 12 + 8 = 32 bytes.
        static constexpr UINT kComponents[4] = {2, 3, 4, 1}; // by the two-bit size code
        stride += 4 * kComponents[(fvf >> (i * 2 + 16)) & 3];
    }
    return stride;
}

// Works in 64 bits because three times a large 32-bit count would wrap. A strip or fan adds its
// starting vertices once, so 10 strip triangles use 12.
std::uint64_t primitiveVertices(D3DPRIMITIVETYPE type, UINT primitiveCount) {
    std::uint64_t n = primitiveCount;
    switch (type) {
    case D3DPT_POINTLIST:
        return n;
    case D3DPT_LINELIST:
        return n * 2;
    case D3DPT_LINESTRIP:
        return n + 1;
    case D3DPT_TRIANGLELIST:
        return n * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return n + 2;
    default:
        return 0;
    }
}

std::string argumentText(long long value) {
    return std::to_string(value);
}
std::string argumentText(unsigned long long value) {
    return std::to_string(value);
}
std::string argumentText(double value) {
    return floatText(value);
}
std::string argumentText(const char* text) {
    return text ? text : "null";
}

// A non-null object from outside the layer prints as #0.
std::string objectText(const IUnknown* object) {
    return object ? "#" + std::to_string(serialOf(object)) : "null";
}

std::string argumentText(const RECT* rect) {
    if (!rect)
        return "null";
    return "{" +
           joined(
               {double(rect->left), double(rect->top), double(rect->right), double(rect->bottom)}) +
           "}";
}

std::string argumentText(const D3DRECT* rect) {
    if (!rect)
        return "null";
    return "{" + joined({double(rect->x1), double(rect->y1), double(rect->x2), double(rect->y2)}) +
           "}";
}

std::string argumentText(const D3DBOX* box) {
    if (!box)
        return "null";
    return "{" +
           joined({double(box->Left), double(box->Top), double(box->Right), double(box->Bottom),
                   double(box->Front), double(box->Back)}) +
           "}";
}

std::string argumentText(const D3DMATRIX* matrix) {
    if (!matrix)
        return "null";
    std::string text;
    for (const auto& row : matrix->m)
        text += (text.empty() ? "" : " ") + joined({row[0], row[1], row[2], row[3]});
    return "[" + text + "]";
}

std::string argumentText(const D3DVIEWPORT9* viewport) {
    if (!viewport)
        return "null";
    // Integer fields need the cast because a braced list of doubles rejects narrowing; the float
    // depths widen by themselves.
    return "{" +
           joined({double(viewport->X), double(viewport->Y), double(viewport->Width),
                   double(viewport->Height), viewport->MinZ, viewport->MaxZ}) +
           "}";
}

std::string argumentText(const D3DMATERIAL9* material) {
    if (!material)
        return "null";
    const D3DCOLORVALUE& d = material->Diffuse;
    return "{diffuse " + joined({d.r, d.g, d.b, d.a}) + "}";
}

std::string argumentText(const D3DPRESENT_PARAMETERS* p) {
    if (!p)
        return "null";
    return "{" +
           joined({double(p->BackBufferWidth), double(p->BackBufferHeight),
                   double(p->BackBufferFormat), double(p->BackBufferCount),
                   double(p->MultiSampleType), double(p->MultiSampleQuality), double(p->Windowed),
                   double(p->EnableAutoDepthStencil), double(p->AutoDepthStencilFormat)}) +
           "}";
}

// Only presence is logged, not the address, which could differ between runs.
std::string argumentText(const void* data) {
    return data ? "data" : "null";
}

} // namespace d3d9
