// The control base.
#include "gui/control.h"

namespace ruvo::GUI {

Control::Control(std::int32_t type, const char* name, ParentControl* parent)
    : parent(parent), name(name ? name : ""), type(type) {}

} // namespace ruvo::GUI
