// Skin elements and their state records.
#include "gui/skin.h"

#include "gui/font.h"

namespace ruvo::GUI {

SkinElement::SkinElement(const SkinElement& other) {
    for (std::int32_t i = 0; i < kSkinStateCount; ++i) {
        const SkinState& from = other.states[i];
        if (!from.described)
            continue;
        SkinState& to = states[i];
        to = from;
        to.ownsFont = false;
    }
}

SkinElement::~SkinElement() {
    freeOwnedFonts();
}

SkinState* SkinElement::GetState(std::int32_t index) {
    return index >= 0 && index < kSkinStateCount ? &states[index] : nullptr;
}

const SkinState* SkinElement::GetState(std::int32_t index) const {
    return index >= 0 && index < kSkinStateCount ? &states[index] : nullptr;
}

void SkinElement::freeOwnedFonts() {
    for (SkinState& record : states) {
        if (!record.ownsFont)
            continue;
        delete record.font;
        record.font = nullptr;
        record.ownsFont = false;
    }
}

} // namespace ruvo::GUI
