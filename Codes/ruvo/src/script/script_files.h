// Compiling a script file of the store into a state, shared by the module searcher (require)
// and the global ruvoReqire.
#pragma once

#include <lua.hpp>
#include <string>

namespace ruvo {

// Pushes one value: the file's chunk compiled under chunkName (source text or a precompiled
// chunk), the compiler's error text, or "Can't load required script" when the content manager
// finds no such file (it logs that itself). Throws only what the engine throws (memory).
void pushCompiledFile(lua_State* state, const std::string& path, const char* chunkName);

} // namespace ruvo
