// Looking the GL entry points up through SDL.
#include "d3d9/gl_api.h"

#include <SDL.h>

#include <cstring>

namespace d3d9::gl {

namespace {

// The core name, else the name an extension gave it before it became core.
void* lookUp(const char* name) {
    // GenFramebuffers is tried as glGenFramebuffers, then glGenFramebuffersEXT, then
    // glGenFramebuffersARB; the first address that is not null wins.
    std::string full = std::string("gl") + name;
    for (const char* suffix : {"", "EXT", "ARB"})
        if (void* address = SDL_GL_GetProcAddress((full + suffix).c_str()))
            return address;
    return nullptr;
}

} // namespace

// The caller passes an empty string: text already in it would count as a missing function. A
// missing required entry does not stop the loop, so every pointer is still assigned and only the
// first name is kept.
bool Api::load(std::string& missing) {
#define D3D9_GL_LOAD(required, ret, name, params, args)                                            \
    p##name = reinterpret_cast<ret(*) params>(lookUp(#name));                                      \
    if (required && !p##name && missing.empty())                                                   \
        missing = "gl" #name;
    D3D9_GL_FUNCTIONS(D3D9_GL_LOAD)
#undef D3D9_GL_LOAD
    calls = 0;
    return missing.empty();
}

bool Api::hasExtension(const char* name) {
    // Goes through the table, so load must have filled GetString first.
    const char* list = reinterpret_cast<const char*>(GetString(GL_EXTENSIONS));
    if (!list)
        return false;
    const std::size_t length = std::strlen(name);
    // Accepts whole words only: a hit must start the list or follow a space, and end at a space or
    // the terminator. A name that is merely the beginning of a longer one is passed over, and the
    // search resumes one character on.
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

} // namespace d3d9::gl
