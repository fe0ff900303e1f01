// ruvo::GUI::Scheme: the layout loader and skin holder at the base of every menu manager. It
// keeps the skin that controls look their entries up in, the path of the skin the manager
// loads once the device exists, and the table of the windows loaded from layouts, by window
// name, which it owns.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ruvo {
class ResourceData;
}

namespace ruvo::GUI {

class MenuHandler;
class ParentControl;
class SkinContainer;
class Window;

class Scheme {
public:
    Scheme() = default;
    Scheme(const Scheme&) = delete;
    Scheme& operator=(const Scheme&) = delete;
    // Deletes every registered window (each logged).
    virtual ~Scheme();

    // The game's skin replaces the default one; the application sets it before the device
    // starts.
    void setGameSkin() { skinPath = "store/gui/grv.moss"; }
    const std::string& getSkinPath() const { return skinPath; }
    SkinContainer* getSkin() const { return skin; }

    // A window built from a layout resource, its container handled by handler and owning it;
    // null when the layout cannot be read.
    Window* loadScheme(ResourceData& resource, MenuHandler* handler, ParentControl* parent);
    // The same tree, detached: no parent, no handler; the caller owns it.
    Window* loadSchemeTemplate(ResourceData& resource);

    struct Entry {
        std::string file; // the layout path as given to loadMenu
        Window* window = nullptr;
    };
    // Enters window under name, taking ownership; a window already registered under that name
    // is kept alive, unregistered, until the scheme ends (it may still be the one shown).
    void registerWindow(const std::string& name, const std::string& file, Window* window);
    // The entry of that name, or null (not logged).
    const Entry* findEntry(const std::string& name) const;
    const std::map<std::string, Entry>& getEntries() const { return windows; }

protected:
    SkinContainer* skin = nullptr; // the content manager's
    std::string skinPath = "store/gui/default.moss";
    std::map<std::string, Entry> windows;

private:
    std::vector<Window*> replaced; // overwritten entries' windows
};

} // namespace ruvo::GUI
