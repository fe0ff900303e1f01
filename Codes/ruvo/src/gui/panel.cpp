// The panel.
#include "gui/panel.h"

#include "gui/skin.h"
#include "gui/widget.h"

namespace ruvo::GUI {

// Hands drawing to a widget created together with the panel, and draws nothing while the panel is
// hidden; SetSkin changes the look when the element is found, otherwise the previous one stays.
Panel::Panel(const char* name, ParentControl* parent)
    : SkinnedControl(CONTROL_PANEL, name, parent, false), widget(createDirectXWidget(this)) {}

Panel::~Panel() = default;

void Panel::Draw() {
    if (visible && widget)
        widget->Draw();
}

void Panel::SetSkin(SkinContainer* skin, const char* skinName) {
    if (SkinElement* element =
            findSkinElement(skin, CONTROL_PANEL, skinName, "panel-body",
                            "GUI::Panel::SetSkin() Skin '%s' not found in container\n"))
        SetElementsSkin(element);
}

} // namespace ruvo::GUI
