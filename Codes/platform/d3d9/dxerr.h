// The DirectX error-string functions: the name and a readable description of a result code,
// for the log. Unknown codes give "Unknown" and "Unknown error.".
#pragma once

#include "d3d9/d3d9.h"

namespace d3d9 {

const char* DXGetErrorString(HRESULT hr);
const char* DXGetErrorDescription(HRESULT hr);

} // namespace d3d9
