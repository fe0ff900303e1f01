// ruvo::GUI::ControlFactory: the process-wide table of control classes beyond the built-in ones,
// by class name. The game registers its own classes at start-up; the layout loader creates them
// by the class name written in a layout.
#pragma once

#include <map>
#include <string>

namespace ruvo::GUI {

class Control;
class ParentControl;

class ControlFactory {
public:
    // A new control (control name, parent), or null.
    using CreateFunction = Control* (*)(const char* name, ParentControl* parent);

    // Created on first use, kept until the process ends.
    static ControlFactory& instance();

    // A name registered already keeps its first function; a null function is refused.
    void registerType(const std::string& className, CreateFunction create);
    // The create function's result; null for a class name nobody registered.
    Control* create(const std::string& className, const char* name, ParentControl* parent) const;
    bool isRegistered(const std::string& className) const;

private:
    std::map<std::string, CreateFunction> types;
};

} // namespace ruvo::GUI
