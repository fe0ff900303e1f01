// The create functions of the game's own GUI control classes, registered with the control
// factory at start-up under "GRVPopup", "GRVGoals" and "GRVCombometer": the popup (ui/popup.h),
// the goals panel (ui/goals_panel.h) and the combometer (ui/combometer.h).
#pragma once

namespace ruvo::GUI {
class Control;
class ParentControl;
} // namespace ruvo::GUI

namespace grv {

// Each: (control name, parent) -> a new control, or null when memory runs out.
ruvo::GUI::Control* createPopup(const char* name, ruvo::GUI::ParentControl* parent);
ruvo::GUI::Control* createGoalsPanel(const char* name, ruvo::GUI::ParentControl* parent);
ruvo::GUI::Control* createCombometer(const char* name, ruvo::GUI::ParentControl* parent);

} // namespace grv
