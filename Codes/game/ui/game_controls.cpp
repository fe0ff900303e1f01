// The game's control create functions.
#include "ui/game_controls.h"

#include "gui/control.h"
#include "ui/combometer.h"
#include "ui/goals_panel.h"
#include "ui/popup.h"

#include <new>

namespace grv {

using ruvo::GUI::Control;

// Each function makes one control with nothrow new, so running out of memory for the object gives
// null instead of an exception, and the caller has to test the result before using it.
Control* createPopup(const char* name, ruvo::GUI::ParentControl* parent) {
    return new (std::nothrow) Popup(name, parent);
}

Control* createGoalsPanel(const char* name, ruvo::GUI::ParentControl* parent) {
    return new (std::nothrow) GoalsPanel(name, parent);
}

Control* createCombometer(const char* name, ruvo::GUI::ParentControl* parent) {
    return new (std::nothrow) Combometer(name, parent);
}

} // namespace grv
