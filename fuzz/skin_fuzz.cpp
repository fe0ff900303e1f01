// Fuzz target of the skin reader (ruvo::GUI::SkinContainer::LoadFromFile): any bytes give a
// container, every entry it keeps can be found again, and every record it marks described has
// the six-record element it belongs to.
#include "gui/skin.h"
#include "resource/data.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The input as a memory resource of that name.
ruvo::ResourceData* memory(const std::uint8_t* data, std::size_t size, const char* name) {
    char* buffer = new char[size + 1];
    if (size)
        std::memcpy(buffer, data, size);
    buffer[size] = 0;
    return new ruvo::ResourceData(name, buffer, std::int32_t(size), 0);
}

struct Release {
    void operator()(ruvo::ResourceData* resource) const { ruvo::deleteResourceData(resource); }
};
using Resource = std::unique_ptr<ruvo::ResourceData, Release>;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Resource resource(memory(data, size, "store/gui/fuzz.moss"));
    ruvo::GUI::SkinContainer skin;
    skin.LoadFromFile(*resource);
    for (const auto& entry : skin.getControls()) {
        if (entry->GetName().size() > std::size_t(ruvo::GUI::kSkinNameLimit) ||
            !skin.FindSkin(entry->GetType(), entry->GetName()))
            std::abort();
        for (const auto& [name, element] : entry->GetElements()) {
            if (name.size() > std::size_t(ruvo::GUI::kSkinNameLimit))
                std::abort();
            for (int i = 0; i < ruvo::GUI::kSkinStateCount; ++i)
                if (element->GetState(i) != &element->states[i])
                    std::abort();
            if (element->GetState(ruvo::GUI::kSkinStateCount) || element->GetState(-1))
                std::abort();
        }
    }
    return 0;
}
