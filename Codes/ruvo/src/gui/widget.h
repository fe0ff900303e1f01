// Widgets: the drawing back end of a skinned control. A widget turns the control's screen rect
// and the skin state record it shows into a nine-slice mesh of 16 vertices and 18 triangles,
// handed to the renderer's per-frame geometry pool, textured with the state's atlas and tinted
// with the control's opacity. ruvo::GUI::DirectXWidget is the Direct3D 9 widget, made by
// createDirectXWidget for renderer type 2; with any other renderer skinned controls have no
// widget and draw nothing. Main thread, inside the GUI pass.
#pragma once

#include "gui/gui_material.h"

#include <cstdint>
#include <memory>

namespace ruvo {
class Geometry;
}

namespace ruvo::GUI {

class ParentControl;
class SkinControl;
class SkinElement;
class SkinnedControl;

// How texture coordinates are made.
enum WidgetMode : std::int32_t {
    WIDGET_STRETCH = 0,
    WIDGET_FILL = 1, // bars: the middle column follows width / maxWidth
    WIDGET_TILE = 2, // the picture repeats at its own size
};

class Widget {
public:
    explicit Widget(SkinnedControl* control) : control(control) {}
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;
    // Deletes the control when the widget owns it (an inner part).
    virtual ~Widget();

    virtual void SetX(float value);
    virtual void SetY(float value);
    virtual void SetZ(float value);
    virtual void SetWidth(float value);
    virtual void SetHeight(float value);
    virtual void set_maxWidth(float value);
    virtual void set_maxHeight(float value);
    virtual void SetVisible(std::int32_t value);
    virtual void SetOpacity(float value);
    virtual void Draw() = 0;
    virtual void BuildGeometry(Geometry* chunk) = 0;
    // Untextured, opaque: pick and highlight fills.
    virtual void DrawColored(std::uint32_t colour) = 0;

    // The control's SetElementsSkin.
    void SetElements(SkinElement* element);

    SkinnedControl* GetControl() const { return control; }
    std::int32_t mode = WIDGET_STRETCH;
    // Pixels taken off the control's rect before the grid is laid out.
    std::int32_t insets[4] = {0, 0, 0, 0}; // left, top, right, bottom

protected:
    SkinnedControl* control;
};

class DirectXWidget : public Widget {
public:
    using Widget::Widget;

    void Draw() override;
    void BuildGeometry(Geometry* chunk) override;
    void DrawColored(std::uint32_t colour) override;

    // Row by row from the top left, as the last BuildGeometry left them.
    const ScreenVertex* GetVertices() const { return vertices; }

private:
    bool drawable() const;
    ScreenVertex vertices[16];
};

// The widget for the renderer in use: a DirectXWidget for type 2, else null.
Widget* createDirectXWidget(SkinnedControl* control);

// An inner part a control makes for itself (a skinned control of the given type with an empty
// name) and its widget, which deletes the part with itself; without a widget (another renderer)
// the part is kept here instead.
struct InnerPart {
    InnerPart(std::int32_t type, ParentControl* parent);
    ~InnerPart();
    InnerPart(const InnerPart&) = delete;
    InnerPart& operator=(const InnerPart&) = delete;

    void Draw();
    // The entry's element of that name, when it has one, becomes the part's look.
    void SetSkin(SkinControl& entry, const char* elementName);
    SkinnedControl* operator->() const { return control; }

    SkinnedControl* control = nullptr;
    std::unique_ptr<SkinnedControl> kept;
    std::unique_ptr<Widget> widget;
};

// The 54 indices of the nine cells, two triangles each, for Draw.
extern const std::uint16_t kWidgetIndices[54];

} // namespace ruvo::GUI
