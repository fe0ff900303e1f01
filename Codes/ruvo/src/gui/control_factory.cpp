// The control factory's table.
#include "gui/control_factory.h"

namespace ruvo::GUI {

// The table is allocated once and never freed, so code that runs while static objects are being
// destroyed can still reach it.
ControlFactory& ControlFactory::instance() {
    static ControlFactory* factory = new ControlFactory;
    return *factory;
}

void ControlFactory::registerType(const std::string& className, CreateFunction create) {
    // Null is refused here, so create can call what it finds without a check of its own.
    if (create)
        types.emplace(className, create); // emplace keeps an existing entry
}

Control* ControlFactory::create(const std::string& className, const char* name,
                                ParentControl* parent) const {
    auto found = types.find(className);
    return found != types.end() ? found->second(name, parent) : nullptr;
}

bool ControlFactory::isRegistered(const std::string& className) const {
    return types.count(className) > 0;
}

} // namespace ruvo::GUI
