// The layout reader: ".ui" files to windows of controls, the built-in control classes, and the
// scheme's window table.
#include "gui/scheme.h"

#include "core/converters.h"
#include "core/device_manager.h"
#include "core/logger.h"
#include "gui/bars.h"
#include "gui/button.h"
#include "gui/control_factory.h"
#include "gui/edit.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/list.h"
#include "gui/panel.h"
#include "gui/window.h"
#include "resource/data.h"
#include "resource/xml_document.h"

#include <cstdlib>
#include <cstring>
#include <tinyxml.h>

namespace ruvo::GUI {

namespace {

// Turns a layout resource into a tree of controls and keeps the table of registered windows.
// readLayout checks the XML and its version, then hands the root widget to loadWidget, which
// creates a control, applies its properties and recurses into its items. createControl picks the
// class, first from the built-in table, then from the control factory. loadScheme and
// loadSchemeTemplate share this path and differ in who handles and holds the window. The skin has
// to be set before a layout is read, because skin properties are looked up while the tree is being
// built.
Logger& logger() {
    return Logger::getInstance();
}

const char* const kVersion = "0.1";

// Gives each control class a plain function of one common signature, so that constructors can be
// listed in the table below.
template <class Made> Control* make(const char* name, ParentControl* parent) {
    return new Made(name, parent);
}

// The class names every layout may use.
struct BuiltIn {
    const char* className;
    ControlFactory::CreateFunction create;
};
const BuiltIn kBuiltIns[] = {
    {"RUVOButton", make<Button>},     {"RUVOCheckButton", make<CheckButton>},
    {"RUVOEdit", make<Edit>},         {"RUVOProgressBar", make<ProgressBar>},
    {"RUVOImage", make<Image>},       {"RUVOLabel", make<Label>},
    {"RUVOList", make<List>},         {"RUVOWindow", make<Window>},
    {"RUVOTrackBar", make<TrackBar>}, {"RUVOCheckBox", make<CheckBox>},
    {"RUVOPanel", make<Panel>},
};

// A null text matches nothing, so missing attributes and elements without text can be passed in
// directly.
bool is(const char* text, const char* expected) {
    return text && std::strcmp(text, expected) == 0;
}

// The first spelling wins when both are present; with neither, the result is 0.
float number(const TiXmlElement* element, const char* name, const char* otherName) {
    const TiXmlElement* child = element->FirstChildElement(name);
    if (!child)
        child = element->FirstChildElement(otherName);
    float value = 0.0f;
    if (child)
        StringToFoat(child->GetText(), value);
    return value;
}

// The texts of the reader's two entry points.
struct Texts {
    // Both sets are used by the same calls in readLayout, so their placeholders must agree in
    // number, type and order: parsing takes name, row and description, version takes found and
    // supported, unknown takes the element's name.
    const char* parsing;
    const char* version;
    const char* unknown;
};
const Texts kSchemeTexts = {
    "Scheme::loadScheme() UI scheme '%s' parsing error(%d): %s\n",
    "Scheme::loadScheme() Wrong scheme version '%s'. Only '%s' supported by this build\n",
    "Scheme::loadScheme() Unknown element type '%s'\n"};
const Texts kTemplateTexts = {
    "Scheme::loadSchemeTemplate() UI scheme '%s' parsing error(%d): %s\n",
    "Scheme::loadSchemeTemplate() Wrong scheme version '%s'. Only '%s' supported by this "
    "build\n",
    "Scheme::loadSchemeTemplate() Unknown element type '%s'\n"};

} // namespace

// The name is read for the log before the window is deleted, with the table key standing in for a
// missing one. Replaced windows are no longer in the table, so they need their own loop.
Scheme::~Scheme() {
    for (auto& [name, entry] : windows) {
        const char* windowName = entry.window ? entry.window->GetName() : nullptr;
        logger().warning("Scheme::~Scheme() %s\n", windowName ? windowName : name.c_str());
        delete entry.window;
    }
    windows.clear();
    for (Window* window : replaced)
        delete window;
}

// Built-in names are tried first, so a factory class registered under one of them is reached only
// if the built-in function returns null. A null class name is treated as an empty one, which keeps
// strcmp valid.
Control* Scheme::createControl(ParentControl* parent, const char* className, const char* name) {
    const char* cls = className ? className : "";
    for (const BuiltIn& builtIn : kBuiltIns) {
        if (std::strcmp(builtIn.className, cls) == 0 && builtIn.create) {
            if (Control* control = builtIn.create(name, parent))
                return control;
            break;
        }
    }
    if (Control* control = ControlFactory::instance().create(cls, name, parent))
        return control;
    logger().error("Scheme::createControl() Undefined control class '%s'\n", cls);
    return nullptr;
}

// The second pair is a size even when spelled right and bottom: left 0.1 with right 0.8 gives a
// right edge of 0.9, not 0.8.
Rect Scheme::parseRect(const TiXmlElement* element, bool widen) {
    const float x = number(element, "x", "left");
    const float y = number(element, "y", "top");
    const float w = number(element, "width", "right");
    const float h = number(element, "height", "bottom");
    Rect rect{x, y, x + w, y + h};
    const DeviceManager& device = DeviceManager::getInstance();
    const std::int32_t sw = device.getWidth();
    const std::int32_t sh = device.getHeight();
    if (widen && ((sw == 1024 && sh == 768) || (sw == 1280 && sh == 1024))) {
        const float width = rect.right - rect.left;
        // This comes to an eighth of the width on each side. A window from 0.1 to 0.9 is 0.8 wide,
        // so d is 0.1 and the result runs from 0 to 1.
        const float d = ((width * 1280.0f - width * 1024.0f) / 1024.0f) * 0.5f;
        rect.left -= d;
        rect.right += d;
    }
    return rect;
}

// Each name is passed twice because padding has no second spelling. Unlike parseRect, nothing is
// added up: the four values are independent distances.
Rect Scheme::parsePadding(const TiXmlElement* element) {
    return {number(element, "left", "left"), number(element, "top", "top"),
            number(element, "right", "right"), number(element, "bottom", "bottom")};
}

// Properties are applied in document order, so a repeated one takes its last value. Setters run
// while the tree is still incomplete: the control's own nested widgets may not exist yet, and a
// control that is not a window has not joined its container.
void Scheme::applyProperties(Control* control, const TiXmlElement* list, bool widen) {
    const char* controlName = control->GetName() ? control->GetName() : "";
    for (const TiXmlElement* p = list->FirstChildElement(); p; p = p->NextSiblingElement()) {
        const char* name = p->Value();
        if (!name || !*name) {
            logger().warning("Scheme::loadScheme() Empty widget parameter name\n");
            continue;
        }
        const char* text = p->GetText();
        const char* value = text ? text : "";
        if (is(name, "rect")) {
            const Rect r = parseRect(p, widen);
            control->SetRect(r.left, r.top, r.right, r.bottom);
        } else if (is(name, "impactrect")) {
            // The impact rect is not widened, even for a window whose visible rect is.
            const Rect r = parseRect(p, false);
            control->SetImpactRect(r.left, r.top, r.right, r.bottom);
        } else if (is(name, "padding")) {
            const Rect r = parsePadding(p);
            control->SetPadding(r.left, r.top, r.right, r.bottom);
        } else if (is(name, "skin")) {
            control->SetSkin(skin, value);
        } else if (is(name, "visible")) {
            // Only the exact text "true" switches these flags on; "True", "1" or an empty element
            // switches them off.
            control->SetVisible(is(value, "true"));
        } else if (is(name, "enabled")) {
            control->SetEnabled(is(value, "true"));
        } else if (is(name, "focusable")) {
            control->SetFocusable(is(value, "true"));
        } else if (is(name, "effect")) {
            // Any other effect name leaves the control's effect as it was, without a log line.
            if (is(value, "blink"))
                control->SetEffect(EFFECT_BLINK);
            else if (is(value, "fadein"))
                control->SetEffect(EFFECT_FADE_IN);
            else if (is(value, "fadeout"))
                control->SetEffect(EFFECT_FADE_OUT);
        } else if (is(name, "opacity")) {
            // atof yields 0 for text that does not start with a number, so an empty element sets
            // the opacity to 0.
            control->SetOpacity(static_cast<float>(std::atof(value)));
        } else if (is(name, "positioning")) {
            if (is(value, "percents"))
                control->set_positioning(POSITIONING_PERCENTS);
            else if (is(value, "absolute"))
                control->set_positioning(POSITIONING_ABSOLUTE);
            else
                logger().error("Scheme::loadProperties() Unknown positioning type type '%s'\n",
                               value);
        } else if (is(name, "orientation")) {
            if (is(value, "vertical"))
                control->set_orientation(1);
            else if (is(value, "horizontal"))
                control->set_orientation(0);
            else
                logger().error("Scheme::loadProperties() Unknown orientation type '%s'\n", value);
        } else if (is(name, "sfx")) {
            control->SetClickSound(std::string("store/sounds/") + value);
        } else if (is(name, "sfxdisable")) {
            control->SetDisabledClickSound(std::string("store/sounds/") + value);
        } else if (!*value) {
            // This test comes after the named properties, so it applies just to those bound for
            // SetProperty.
            logger().error("Skip empty value for property '%s' of control '%s'\n", name,
                           controlName);
        } else {
            control->SetProperty(name, value);
        }
    }
}

// Builds one widget and, by recursion, everything under it. container is the one the new control
// joins; it is null for the root of a registered layout, which then stays unattached. A nested
// widget that cannot be created is skipped with its subtree, while its siblings are still read,
// because the recursive call's result is ignored.
Control* Scheme::loadWidget(const TiXmlElement* element, ParentControl* parent,
                            Container* container, MenuHandler* handler, bool root) {
    Control* control =
        createControl(parent, element->Attribute("class"), element->Attribute("name"));
    if (!control)
        return nullptr;
    // The class name comes from the layout and may belong to the factory, so whether the control
    // is a window is known only once it exists.
    auto* window = dynamic_cast<Window*>(control);
    if (root && !window) {
        // Only a window can hold the layout: refused before anything is built under it.
        logger().error("Scheme::loadScheme() Root widget '%s' is not a window\n",
                       control->GetName() ? control->GetName() : "");
        delete control;
        return nullptr;
    }
    // A window joins its container before its contents are read, whereas other controls join at
    // the end. The root of a registered layout skips this step and gets its handler in loadScheme.
    if (window && container) {
        window->GetContainer()->SetHandler(handler);
        window->SetParent(container);
        container->AddChild(window);
    }
    // Widgets nested in a plain control go to the container that control will join, so they become
    // its siblings and are added before it.
    Container* inner = window ? window->GetContainer() : container;
    for (const TiXmlNode* node = element->FirstChild(); node; node = node->NextSibling()) {
        const TiXmlElement* child = node->ToElement();
        // Comments and loose text are nodes too, but not elements.
        if (!child)
            continue;
        if (is(child->Value(), "property")) {
            applyProperties(control, child, window != nullptr);
        } else if (is(child->Value(), "item")) {
            for (const TiXmlElement* w = child->FirstChildElement("widget"); w;
                 w = w->NextSiblingElement("widget"))
                loadWidget(w, parent, inner, handler, false);
        }
    }
    if (!window && container) {
        control->SetParent(container);
        container->AddChild(control);
    }
    return control;
}

// Every check happens before a control is created, so a rejected document leaves nothing to undo.
// holder is the container the root joins, or null for none.
Window* Scheme::readLayout(ResourceData& resource, MenuHandler* handler, ParentControl* parent,
                           Container* holder, bool isTemplate) {
    const Texts& texts = isTemplate ? kTemplateTexts : kSchemeTexts;
    const char* resourceName = resource.getName() ? resource.getName() : "";
    const char* text = resource.isValid() ? resource.data() : nullptr;
    if (!text) {
        logger().error("Scheme::loadScheme() Can not load UI scheme from file %s. Resource "
                       "reading failed\n",
                       resourceName);
        return nullptr;
    }
    TiXmlDocument document;
    if (!parseXmlDocument(document, text, resourceName))
        return nullptr;
    if (document.Error()) {
        logger().error(texts.parsing, resourceName, document.ErrorRow(), document.ErrorDesc());
        return nullptr;
    }
    const TiXmlElement* root = document.RootElement();
    // An empty root, or one with another name, is refused without a log line.
    if (!root || !root->FirstChild() || !is(root->Value(), "ui"))
        return nullptr;
    const char* version = root->Attribute("version");
    if (!is(version, kVersion)) {
        logger().error(texts.version, version ? version : "", kVersion);
        return nullptr;
    }
    // The first node counts, not the first element: even a comment placed before the root widget
    // makes the layout fail.
    const TiXmlNode* first = root->FirstChild();
    const TiXmlElement* widget = first->ToElement();
    if (!widget || !is(widget->Value(), "widget")) {
        logger().warning(texts.unknown, first->Value() ? first->Value() : "");
        return nullptr;
    }
    // The cast is valid because loadWidget, when called for the root, returns either a window or
    // null.
    return static_cast<Window*>(loadWidget(widget, parent, holder, handler, true));
}

// Nested windows get the same handler in loadWidget, but ownership is set here on the root
// container alone, so that the handler has a single owner. On failure the handler has not been
// given to any window.
Window* Scheme::loadScheme(ResourceData& resource, MenuHandler* handler, ParentControl* parent) {
    Window* window = readLayout(resource, handler, parent, nullptr, false);
    if (!window)
        return nullptr;
    window->GetContainer()->SetHandler(handler);
    window->GetContainer()->SetOwnsHandler(true);
    return window;
}

Window* Scheme::loadSchemeTemplate(ResourceData& resource) {
    // A temporary container for the root to join. The window must be detached and its parent
    // cleared before this goes out of scope, or it would keep pointing at a destroyed object.
    Container holder(nullptr);
    Window* window = readLayout(resource, nullptr, nullptr, &holder, true);
    if (!window)
        return nullptr;
    holder.DetachChild(window);
    window->SetParent(nullptr);
    return window;
}

// A new name gets an empty entry from the map first, so nothing is set aside for it.
void Scheme::registerWindow(const std::string& name, const std::string& file, Window* window) {
    Entry& entry = windows[name];
    // Registering the same window again only updates its file. Without the second test it would
    // sit in both places and be deleted twice by the destructor.
    if (entry.window && entry.window != window)
        replaced.push_back(entry.window);
    entry.file = file;
    entry.window = window;
}

// The pointer stays valid while other names are registered, since a map does not move its entries;
// registering the same name again changes what it shows.
const Scheme::Entry* Scheme::findEntry(const std::string& name) const {
    auto found = windows.find(name);
    return found != windows.end() ? &found->second : nullptr;
}

} // namespace ruvo::GUI
