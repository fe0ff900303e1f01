// Compiling script files of the store into a state.
#include "script/script_files.h"

#include "resource/data.h"
#include "resource/resource_manager.h"

#include <memory>

namespace ruvo {

namespace {

struct ResourceDeleter {
    void operator()(ResourceData* resource) const { deleteResourceData(resource); }
};

} // namespace

void pushCompiledFile(lua_State* state, const std::string& path, const char* chunkName) {
    std::unique_ptr<ResourceData, ResourceDeleter> resource(
        ContentManager::getInstance().FindResource(path));
    const char* bytes = resource->isValid() ? resource->data() : nullptr;
    if (!bytes) {
        lua_pushstring(state, "Can't load required script");
        return;
    }
    // The resource's whole size: a precompiled chunk holds NUL bytes.
    luaL_loadbuffer(state, bytes, static_cast<size_t>(resource->getSize()), chunkName);
}

} // namespace ruvo
