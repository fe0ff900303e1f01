// ruvo::IContent: the base of every object the content manager holds (textures, skins,
// materials, models, animations, sounds, scripts). It carries the owned-by-manager flag, which
// decides whether a scope's end deletes the object or merely forgets it, and the object's name.
#pragma once

#include "core/string_utils.h"

#include <cstdint>
#include <cstdlib>

namespace ruvo {

class IContent {
public:
    IContent() = default;
    IContent(const IContent&) = delete;
    IContent& operator=(const IContent&) = delete;
    virtual ~IContent() { std::free(name); }

    virtual std::int32_t getState() { return 0; }

    const char* getName() const { return name; }
    // Keeps a copy; null clears the name.
    void setName(const char* text) {
        std::free(name);
        name = ruvo::strdup(text);
    }

    bool ownedByManager = true;

protected:
    char* name = nullptr;
};

} // namespace ruvo
