// grv::IGameMenu: the in-game menu as its own screens see it: the options' owner, the HUD's
// per-frame update, arrows beside its controls, and the two help screens opened and closed.
#pragma once

#include "ui/options_controller.h"

#include <cstdint>

namespace ruvo::GUI {
class Container;
class Control;
} // namespace ruvo::GUI

namespace grv {

class NotifyControl;

class IGameMenu : public IOptionsController {
public:
    // Once a frame with the active window of the menu's manager.
    virtual void updateHud(ruvo::GUI::Container* window) = 0;
    // An arrow (kind: a window type, value: a screen side) beside a control, unless one of that
    // name is up already; null then.
    virtual NotifyControl* notifyControl(std::int32_t kind, const char* name, const char16_t* text,
                                         ruvo::GUI::Control* control, std::int32_t value) = 0;
    virtual void showHelpAnimals(bool show) = 0;
    virtual void showHelpAchieve(bool show) = 0;

protected:
    ~IGameMenu() = default;
};

} // namespace grv
