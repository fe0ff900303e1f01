// Pieces every object of the layer shares: reference counting, serial numbers (the names objects
// carry in the call log), the sizes of formats and vertex layouts, and the text of a call's
// arguments for the log.
#pragma once

#include "d3d9/d3d9.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <type_traits>

namespace d3d9 {

// Every object the layer makes: numbered from 1 in creation order, and counted while alive.
class ObjectBase {
public:
    ObjectBase();
    ObjectBase(const ObjectBase&) = delete;
    ObjectBase& operator=(const ObjectBase&) = delete;
    virtual ~ObjectBase();
    std::uint32_t serial() const { return serialNumber; }

private:
    std::uint32_t serialNumber;
};

// 0 for null or for an object the layer did not make.
std::uint32_t serialOf(const IUnknown* object);
// Objects made by the layer and not yet destroyed. They stay reachable from a process-wide
// table, so an object a caller never releases is not reported as leaked memory.
std::size_t liveObjectCount();

template <class Interface> class Counted : public Interface, public ObjectBase {
public:
    ULONG AddRef() override { return refs.fetch_add(1) + 1; }
    ULONG Release() override {
        ULONG left = refs.fetch_sub(1) - 1;
        if (left == 0)
            delete this;
        return left;
    }
    ULONG refCount() const { return refs.load(); }

protected:
    std::atomic<ULONG> refs{1};
};

// ---- Formats ----
bool isColorFormat(D3DFORMAT format); // A8R8G8B8, X8R8G8B8
bool isBlockFormat(D3DFORMAT format); // DXT1, DXT3, DXT5
// Bytes of one texel, or of one 4 x 4 block for the block formats; 0 for unknown formats.
UINT elementBytes(D3DFORMAT format);
// Bytes of one row of texels (of blocks), and the number of such rows, of a level.
UINT levelRowPitch(D3DFORMAT format, UINT width);
UINT levelRowCount(D3DFORMAT format, UINT height);
// Levels of a whole chain down to 1 x 1 x 1.
UINT fullChainLevels(UINT width, UINT height, UINT depth = 1);
// Bytes of one vertex of a flexible vertex format: position, normal, colour, coordinate sets.
UINT fvfStride(DWORD fvf);
// Vertices (or indices) that a count of primitives of a type uses; 0 for an unknown type.
std::uint64_t primitiveVertices(D3DPRIMITIVETYPE type, UINT primitiveCount);

// ---- Call reports ----
// Where calls are reported and injected failures come from (the recording session); a back
// end without one reports nothing.
class CallSink {
public:
    virtual void record(const char* call, std::string arguments) = 0;
    // D3D_OK lets the call go on; anything else is what the call returns at once.
    virtual HRESULT injected(const char* call) = 0;

protected:
    ~CallSink() = default;
};

std::string argumentText(long long value);
std::string argumentText(unsigned long long value);
std::string argumentText(double value);
std::string argumentText(const char* text);
std::string objectText(const IUnknown* object); // "#serial" or "null"
std::string argumentText(const RECT* rect);
std::string argumentText(const D3DRECT* rect);
std::string argumentText(const D3DBOX* box);
std::string argumentText(const D3DMATRIX* matrix);
std::string argumentText(const D3DVIEWPORT9* viewport);
std::string argumentText(const D3DMATERIAL9* material);
std::string argumentText(const D3DPRESENT_PARAMETERS* parameters);
std::string argumentText(const void* data); // "data" or "null"

template <class T> std::string argumentOf(const T& value) {
    if constexpr (std::is_enum_v<T>)
        return argumentText(static_cast<unsigned long long>(value));
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return argumentText(static_cast<long long>(value));
    else if constexpr (std::is_integral_v<T>)
        return argumentText(static_cast<unsigned long long>(value));
    else if constexpr (std::is_floating_point_v<T>)
        return argumentText(static_cast<double>(value));
    else if constexpr (std::is_pointer_v<T> &&
                       std::is_base_of_v<IUnknown, std::remove_cv_t<std::remove_pointer_t<T>>>)
        return objectText(value);
    else
        return argumentText(value);
}

template <class... A> std::string formatArguments(const A&... values) {
    std::string text;
    ((text += (text.empty() ? "" : ", ") + argumentOf(values)), ...);
    return text;
}

// Reports a call and returns what it is to return when a failure was injected (else D3D_OK).
template <class... A> HRESULT enterCall(CallSink* sink, const char* call, const A&... values) {
    if (!sink)
        return D3D_OK;
    sink->record(call, formatArguments(values...));
    return sink->injected(call);
}

} // namespace d3d9
