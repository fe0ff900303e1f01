// Small helpers the in-game menu's source files share: the application clock, times as the HUD
// writes them, and setting a label, an image or a control's visibility when the control is
// there (a layout that lacks it was logged at load).
#pragma once

#include "core/string_utils.h"
#include "core/timer.h"
#include "gui/control.h"
#include "gui/image.h"
#include "gui/label.h"
#include "resource/resource_manager.h"

#include <cstdint>
#include <string>

namespace grv::menuparts {

inline std::uint32_t applicationMs() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME].time;
}

// withHours when the time has hours, else "%M:%S".
inline std::u16string clockText(std::uint32_t ms, const char* withHours) {
    ruvo::SplitTime split;
    ruvo::splitMilliseconds(ms, split);
    std::u16string text;
    ruvo::formatTimeW(split, text, split.hours > 0 ? withHours : "%M:%S");
    return text;
}

// The text as it is: a time or a number, never a key.
inline void setLabel(ruvo::GUI::Control* control, const std::u16string& text) {
    if (auto* label = dynamic_cast<ruvo::GUI::Label*>(control))
        label->SetText(u"%s", text.c_str());
}

// A "$" key, localised.
inline void setKeyLabel(ruvo::GUI::Control* control, const std::u16string& key) {
    if (auto* label = dynamic_cast<ruvo::GUI::Label*>(control))
        label->SetPlainText(key.c_str());
}

inline void setImage(ruvo::GUI::Control* control, ruvo::Texture* texture) {
    if (auto* image = dynamic_cast<ruvo::GUI::Image*>(control))
        image->SetTexture(texture);
}

inline void setImage(ruvo::GUI::Control* control, const std::string& path) {
    if (auto* image = dynamic_cast<ruvo::GUI::Image*>(control))
        image->SetTexture(ruvo::ContentManager::getInstance().LoadTexture2D(path, true));
}

inline void setShown(ruvo::GUI::Control* control, bool show) {
    if (control)
        control->SetVisible(show);
}

} // namespace grv::menuparts
