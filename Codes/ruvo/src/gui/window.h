// ruvo::GUI::Window: the root of every layout and the only control that holds other controls
// directly. It is a skinned control (type 0) with a container part that holds its children.
// The window itself draws nothing: what a player sees of it are its children. It forwards the
// pointer and key input that reaches it to its container part and keeps a bounds rectangle
// covering itself and its focusable children, which is its hit area. Windows nest.
//
// Conventions the game's screens rely on:
// - A window starts hidden; SetVisible (true) shows it. Show() needs a skin state, which a
//   plain window never has, so it hides a plain window (and logs).
// - Children in percent mode are fractions of the parent's area (normally the whole game
//   window); with "limited" set they are fractions of the window itself.
// - The game reaches a window's children through GetContainer() (FindChild by name).
#pragma once

#include "gui/container.h"
#include "gui/control.h"

namespace ruvo::GUI {

class Window;

// The container part of a window: its children's parent.
class WindowContainer : public Container {
public:
    WindowContainer(Window* window, ParentControl* parent) : Container(parent), window(window) {}

    // The window's GetAreaRect.
    Rect GetAreaRect() override;
    std::int32_t GetPositioning() override;
    // Axes from the window's view matrix: its first two columns and their cross product.
    Matrix3f GetRotation() override;
    // The window's x, y, z.
    Vector3f getOrigin() override;
    bool IsContainer() override { return true; }

    Window* GetWindow() const { return window; }
    // The container's own rule: the parent's area, else the whole game window.
    Rect parentArea();

private:
    Window* window;
};

class Window : public SkinnedControl {
public:
    Window(const char* name, ParentControl* parent);
    // The children go with the container part; its handler too, when it owns a deletable one.
    ~Window() override;

    // Also the children's geometry, when other is a window.
    void CopyLayout(Control* other) override;
    // Visible: bounds refreshed, then the children.
    void Draw() override;
    // Hiding leaves the hovered child first; either way every child's state is reset.
    void SetVisible(bool value) override;
    void SetEnabled(bool value) override;
    void SetSoundEnabled(bool value) override;
    void SetWidth(float value) override;
    void SetHeight(float value) override;
    void set_left(float value) override;
    void set_top(float value) override;
    bool HasContainer() override { return true; }
    Container* GetContainer() override { return &container; }
    // The positioning field, attached or not.
    std::int32_t GetPositioning() override { return positioning; }
    void set_positioning(std::int32_t value) override;
    void SetOpacity(float value) override;
    // The bounds of the container part.
    Rect GetImpactRect() override;
    // Keys reach the children only while the window is visible and focused.
    void OnKeyUp(const KeyEvent& key) override;
    void OnKeyDown(const KeyEvent& key) override;
    void OnFocusOut(std::int32_t ignored) override;
    void OnPointerEnter(std::int32_t button, std::int32_t px, std::int32_t py) override;
    void OnPointerLeave(std::int32_t button) override;
    void OnPointerDown(std::int32_t button, std::int32_t px, std::int32_t py) override;
    void OnPointerUp(std::int32_t button, std::int32_t px, std::int32_t py) override;
    void OnPointerMove(std::int32_t button, std::int32_t px, std::int32_t py) override;
    void OnWheelForward(std::int32_t px, std::int32_t py) override;
    void OnWheelBack(std::int32_t px, std::int32_t py) override;
    // "limited": "true" or "false"; "impactmargin" is accepted and does nothing.
    void SetProperty(const char* property, const char* value) override;
    // A window picks no skin state records.
    void SetState(std::int32_t value) override;
    void SetParent(ParentControl* value) override;

    // The area the children's fractions refer to (its container part's): with "limited" the
    // window's own screen rect, otherwise the area of the window's parent. Windows that lay
    // their children out otherwise override it.
    virtual Rect GetAreaRect();
    // Bounds = the own screen rect grown by every focusable, unattached child's.
    void UpdateBounds();
    void SetLimited(bool value) { limited = value; }
    bool IsLimited() const { return limited; }
    WindowContainer& GetWindowContainer() { return container; }

protected:
    WindowContainer container;
    bool limited = false;

private:
    bool hiding = false; // SetVisible (false) under way
};

} // namespace ruvo::GUI
