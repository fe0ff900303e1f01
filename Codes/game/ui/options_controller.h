// grv::IOptionsController: the owner of an options screen (the front end, the in-game menu): how
// the screen closes, with or without its changes, and how it finds its controls in the owner's
// windows.
#pragma once

namespace ruvo::GUI {
class Control;
}

namespace grv {

class IOptionsController {
public:
    virtual void closeOptions() = 0;
    virtual void acceptOptions() = 0;
    // The control of that name directly in the owner's options window, or null.
    virtual ruvo::GUI::Control* findOptionsControl(const char* name) = 0;

protected:
    ~IOptionsController() = default;
};

} // namespace grv
