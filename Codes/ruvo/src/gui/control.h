// ruvo::GUI::Control, the root class of every GUI element, and ruvo::GUI::ParentControl, the
// interface through which a control reaches the area it lies in. For now a control is its type,
// its name and its parent: geometry, states and drawing come with the controls themselves.
#pragma once

#include "core/rect.h"

#include <cstdint>
#include <string>

namespace ruvo::GUI {

// The type code each control class gives its constructor; skin entries are looked up by it.
enum ControlType : std::int32_t {
    CONTROL_WINDOW = 0,
    CONTROL_BUTTON = 1,
    CONTROL_LABEL = 2,
    CONTROL_PROGRESS_BAR = 3,
    CONTROL_IMAGE = 4,
    CONTROL_TRACK_BAR = 5,
    CONTROL_CHECK_BOX = 6,
    CONTROL_PANEL = 7,
    CONTROL_LIST = 8,
    CONTROL_CHECK_BUTTON = 9,
    CONTROL_SCROLL_BAR = 10,
    CONTROL_EDIT = 11,
};

class ParentControl {
public:
    virtual ~ParentControl() = default;
    // The area that percent positions of its children refer to.
    virtual Rect GetAreaRect() = 0;
};

class Control {
public:
    // name may be null (an unnamed control).
    Control(std::int32_t type, const char* name, ParentControl* parent);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control() = default;

    const std::string& GetName() const { return name; }
    std::int32_t GetType() const { return type; }
    ParentControl* GetParent() const { return parent; }

protected:
    ParentControl* parent = nullptr; // not owned
    std::string name;
    std::int32_t type = CONTROL_WINDOW;
};

} // namespace ruvo::GUI
