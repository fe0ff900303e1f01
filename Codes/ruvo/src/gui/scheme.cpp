// The scheme's window table. Layout files are read by the layout loader.
#include "gui/scheme.h"

#include "core/logger.h"
#include "gui/window.h"

namespace ruvo::GUI {

Scheme::~Scheme() {
    for (auto& [name, entry] : windows) {
        const char* windowName = entry.window ? entry.window->GetName() : nullptr;
        Logger::getInstance().warning("Scheme::~Scheme() %s\n",
                                      windowName ? windowName : name.c_str());
        delete entry.window;
    }
    windows.clear();
    for (Window* window : replaced)
        delete window;
}

Window* Scheme::loadScheme(ResourceData&, MenuHandler*, ParentControl*) {
    return nullptr; // no layout reader yet
}

Window* Scheme::loadSchemeTemplate(ResourceData&) {
    return nullptr;
}

void Scheme::registerWindow(const std::string& name, const std::string& file, Window* window) {
    Entry& entry = windows[name];
    if (entry.window && entry.window != window)
        replaced.push_back(entry.window);
    entry.file = file;
    entry.window = window;
}

const Scheme::Entry* Scheme::findEntry(const std::string& name) const {
    auto found = windows.find(name);
    return found != windows.end() ? &found->second : nullptr;
}

} // namespace ruvo::GUI
