// Names and descriptions of the result codes the layer declares.
#include "d3d9/dxerr.h"

namespace d3d9 {

namespace {

// Turns a result code into a name or a sentence for the log. Both public functions go through one
// table search, find, and supply their own fallback text when it gives null. All the strings are
// literals, so the pointers handed out stay valid for the whole run and the caller frees nothing.
struct ResultText {
    HRESULT code;
    const char* name;
    const char* description;
};

// A code missing here reads as unknown in both functions, so a newly declared code needs one row
// with both texts.
constexpr ResultText kResults[] = {
    {D3D_OK, "S_OK", "The call succeeded."},
    {E_FAIL, "E_FAIL", "An undetermined error occurred."},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "Not enough memory to complete the call."},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY",
     "The device does not have enough memory for the resource."},
    {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR",
     "The driver reported an internal error; the device should be reset."},
    {D3DERR_NOTFOUND, "D3DERR_NOTFOUND", "The requested item was not found."},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST", "The device has been lost and cannot be reset yet."},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET",
     "The device has been lost and can be reset now."},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE",
     "The device does not support the requested technique."},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL",
     "The call is invalid: a parameter is wrong or the object is in the wrong state."},
};

// Scans from the top and returns the first match, so a second row for the same code would never be
// reached.
const ResultText* find(HRESULT hr) {
    for (const ResultText& entry : kResults)
        if (entry.code == hr)
            return &entry;
    return nullptr;
}

} // namespace

const char* DXGetErrorString(HRESULT hr) {
    const ResultText* entry = find(hr);
    return entry ? entry->name : "Unknown";
}

const char* DXGetErrorDescription(HRESULT hr) {
    const ResultText* entry = find(hr);
    return entry ? entry->description : "Unknown error.";
}

} // namespace d3d9
