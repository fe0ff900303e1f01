// ruvo::GUI::Scheme: the layout loader and skin holder at the base of every menu manager. It
// reads ".ui" layouts into trees of controls rooted in a window, keeps the skin that controls
// look their entries up in, the path of the skin the manager loads once the device exists, and
// the table of the windows loaded from layouts, by window name, which it owns.
//
// The layout format (XML, TinyXML; names are case sensitive):
//   <ui version="0.1">                 the root; its first child node must be the root widget
//     <widget class="RUVOWindow" name="main">   a window, or a registered window class
//       <property> <rect><x>0.1</x><y>0</y><width>0.8</width><height>1</height></rect>
//                  <visible>true</visible> ... </property>
//       <item> <widget class="..." name="..."> ... </widget> ... </item>
//     </widget>
//   </ui>
// "left", "top", "right" and "bottom" are other spellings of x, y, width and height. Properties
// beyond rect, impactrect, padding, skin, visible, enabled, focusable, effect, opacity,
// positioning, orientation, sfx and sfxdisable go to the control's SetProperty. The widgets of
// an item become children of the nearest enclosing window. On a 1024 x 768 or 1280 x 1024
// screen a window's rect is widened by a quarter of its width, staying centred.
#pragma once

#include "core/rect.h"

#include <map>
#include <string>
#include <vector>

class TiXmlElement;

namespace ruvo {
class ResourceData;
}

namespace ruvo::GUI {

class Container;
class Control;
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
    // null (logged) when the layout cannot be read or its root is not a window.
    Window* loadScheme(ResourceData& resource, MenuHandler* handler, ParentControl* parent);
    // The same tree, detached: no parent, no handler; the caller owns it.
    Window* loadSchemeTemplate(ResourceData& resource);
    // A control of a built-in class name or of one registered in the control factory; null
    // (logged) for an unknown class.
    static Control* createControl(ParentControl* parent, const char* className, const char* name);
    // The four numbers of a rect element as (x, y, x + w, y + h); widen applies the widening.
    static Rect parseRect(const TiXmlElement* element, bool widen);
    // (left, top, right, bottom) as written.
    static Rect parsePadding(const TiXmlElement* element);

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
    Window* readLayout(ResourceData& resource, MenuHandler* handler, ParentControl* parent,
                       Container* holder, bool isTemplate);
    Control* loadWidget(const TiXmlElement* element, ParentControl* parent, Container* container,
                        MenuHandler* handler, bool root);
    void applyProperties(Control* control, const TiXmlElement* list, bool widen);

    std::vector<Window*> replaced; // overwritten entries' windows
};

} // namespace ruvo::GUI
