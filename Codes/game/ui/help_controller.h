// grv::IHelpController: the owner of the help pages: how they close and where their controls are.
#pragma once

namespace ruvo::GUI {
class Control;
}

namespace grv {

class IHelpController {
public:
    virtual void showHelp(bool show) = 0;
    // The control of that name in the owner's help window, or null.
    virtual ruvo::GUI::Control* findHelpControl(const char* name) = 0;

protected:
    ~IHelpController() = default;
};

} // namespace grv
