// Fuzz target of the skin reader (ruvo::GUI::SkinContainer::LoadFromFile): any bytes give a
// container, every entry it keeps can be found again, and every record it marks described has
// the six-record element it belongs to.
#include "fuzz_support.h"
#include "gui/skin.h"

#include <cstdint>
#include <cstdlib>
#include <memory>


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::Resource resource = fuzzsupport::memoryResource(data, size, "store/gui/fuzz.moss");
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
