// ruvo::GUI::ControlListener: what a control tells the object listening to it. Every operation
// is empty by default; a control calls them from its pointer, focus and key handlers. Screens
// learn of clicks through the container's numbered events instead (container.h); listeners are
// for the controls' own behaviour (a check button toggling on a key, an edit taking characters).
#pragma once

#include "core/device_manager.h"

#include <cstdint>

namespace ruvo::GUI {

class ControlListener {
public:
    virtual ~ControlListener() = default;

    // After every pointer release on an enabled control.
    virtual void OnRelease() {}
    virtual void OnReserved1() {}
    virtual void OnReserved2() {}
    // Keys while the control has focus; the record's key code, modifier and character.
    virtual void OnKeyUp(const KeyEvent&) {}
    virtual void OnKeyDown(const KeyEvent&) {}
    virtual void OnFocusIn() {}
    virtual void OnFocusOut() {}
    // Window pixels.
    virtual void OnPress(std::int32_t, std::int32_t) {}
    // A release while the enabled control is hovered.
    virtual void OnClick(std::int32_t, std::int32_t) {}
    virtual void OnMove(std::int32_t, std::int32_t) {}
    // A press or release on a disabled control.
    virtual void OnDisabledInput() {}
};

} // namespace ruvo::GUI
