// Small helpers the shop's two source files share: the profile, a named part of a row, a cell
// or a window, and showing or hiding a part when it is there (a template that lacks it was
// logged at load).
#pragma once

#include "gui/container.h"
#include "gui/control.h"
#include "profile/profile_manager.h"

namespace grv::shopparts {

inline ProfileManager& profile() {
    return ProfileManager::getInstance();
}

// The child of that name as a T; null without a container or such a child.
template <class T = ruvo::GUI::Control>
T* childOf(ruvo::GUI::Container* container, const char* name) {
    return container ? dynamic_cast<T*>(container->FindChild(name)) : nullptr;
}

template <class T = ruvo::GUI::Control> T* childOf(ruvo::GUI::Control* window, const char* name) {
    return window && window->HasContainer() ? childOf<T>(window->GetContainer(), name) : nullptr;
}

template <class T = ruvo::GUI::Control> T* childOf(ruvo::GUI::Control& window, const char* name) {
    return childOf<T>(&window, name);
}

inline void setShown(ruvo::GUI::Control* control, bool shown) {
    if (control)
        control->SetVisible(shown);
}

inline void setShown(ruvo::GUI::Control* window, const char* name, bool shown) {
    setShown(childOf(window, name), shown);
}

inline void setShown(ruvo::GUI::Control& window, const char* name, bool shown) {
    setShown(&window, name, shown);
}

} // namespace grv::shopparts
