// ruvo::GUI::Panel ("RUVOPanel", skin element "panel-body"): a plain skinned background. The
// game's goals panel derives from it and overrides its drawing and skin.
#pragma once

#include "gui/control.h"

#include <memory>

namespace ruvo::GUI {

class Widget;

class Panel : public SkinnedControl {
public:
    Panel(const char* name, ParentControl* parent);
    ~Panel() override;

    void Draw() override;
    void SetSkin(SkinContainer* skin, const char* skinName) override;

    Widget* GetWidget() const { return widget.get(); }

protected:
    std::unique_ptr<Widget> widget;
};

} // namespace ruvo::GUI
