// Windows and their container parts.
#include "gui/window.h"

#include <cstring>

namespace ruvo::GUI {

// ---- WindowContainer ------------------------------------------------------------------------

Rect WindowContainer::GetAreaRect() {
    // Asks the window through its virtual method, so a window class that overrides GetAreaRect
    // changes the layout of its children too.
    return window->GetAreaRect();
}

Rect WindowContainer::parentArea() {
    // The qualified call bypasses the override above. A plain GetAreaRect() would go to the
    // window, which calls parentArea again, and never end.
    return Container::GetAreaRect();
}

std::int32_t WindowContainer::GetPositioning() {
    return window->GetPositioning();
}

Matrix3f WindowContainer::GetRotation() {
    Matrix3f rotation;
    const Matrix4f* view = window->GetViewMatrix();
    // Without a view matrix the caller gets a default-constructed Matrix3f.
    if (!view)
        return rotation;
    // The axes are columns in the view matrix but are stored as rows in the result, the layout
    // DirectXWidget::BuildGeometry reads. They are not normalized, so any scale in the matrix
    // carries over.
    const Vector3f first(view->m[0], view->m[4], view->m[8]);
    const Vector3f second(view->m[1], view->m[5], view->m[9]);
    const Vector3f third = Vector3f::cross(first, second);
    const Vector3f axes[3] = {first, second, third};
    for (int i = 0; i < 3; ++i) {
        rotation.m[3 * i] = axes[i].x;
        rotation.m[3 * i + 1] = axes[i].y;
        rotation.m[3 * i + 2] = axes[i].z;
    }
    return rotation;
}

Vector3f WindowContainer::getOrigin() {
    return {window->GetX(), window->GetY(), window->GetZ()};
}

// ---- Window ---------------------------------------------------------------------------------

Window::Window(const char* name, ParentControl* parent)
    : SkinnedControl(CONTROL_WINDOW, name, parent, false), container(this, parent) {
    visible = false;
    blocksInput = false;
}

Window::~Window() {
    // The destructor's body runs before the members are destroyed, so the children are removed
    // while the container is still intact.
    container.RemoveAllChildren();
}

void Window::CopyLayout(Control* other) {
    // The cast gives null for a control that is not a window; then only the window's own layout is
    // copied.
    if (auto* window = dynamic_cast<Window*>(other))
        container.UpdateLayoutFrom(&window->container);
    Control::CopyLayout(other);
}

void Window::Draw() {
    if (!visible)
        return;
    // Refreshed at each draw, so the bounds follow children that have moved or changed size since
    // the last one.
    UpdateBounds();
    container.Draw();
}

void Window::SetVisible(bool value) {
    // Setting the value it already has does nothing, not even a reset of the children. The hiding
    // flag stops a nested call made while the hide below is under way.
    if (value == visible || hiding)
        return;
    if (!value) {
        // Working out the children's rects may reach this window again.
        hiding = true;
        // A move to (-1, -1) takes the pointer off the children. visible changes only at the end,
        // so the window still counts as visible while they react.
        container.OnPointer(POINTER_MOVE, -1, -1, 0);
        hiding = false;
    }
    container.ResetStates();
    visible = value;
}

void Window::SetEnabled(bool value) {
    // The loop runs over a copy of the list, so it stays valid if a child's setter adds or removes
    // children. The other setters that pass a value down do the same.
    const std::vector<Control*> children = container.GetChildren();
    for (Control* child : children)
        child->SetEnabled(value);
    Control::SetEnabled(value);
}

void Window::SetSoundEnabled(bool value) {
    const std::vector<Control*> children = container.GetChildren();
    for (Control* child : children)
        child->SetSoundEnabled(value);
    soundEnabled = value;
}

void Window::SetWidth(float value) {
    width = value;
    // The bounds serve as the hit area through GetImpactRect, so each setter that changes the
    // window's geometry must refresh them.
    UpdateBounds();
}

void Window::SetHeight(float value) {
    height = value;
    UpdateBounds();
}

void Window::set_left(float value) {
    x = value;
    UpdateBounds();
}

void Window::set_top(float value) {
    y = value;
    UpdateBounds();
}

void Window::set_positioning(std::int32_t value) {
    positioning = value;
    UpdateBounds();
}

void Window::SetOpacity(float value) {
    const std::vector<Control*> children = container.GetChildren();
    // Each child's opacity is replaced by the window's value, not multiplied with it, so
    // differences between children are lost.
    for (Control* child : children)
        child->SetOpacity(value);
    Control::SetOpacity(value);
}

Rect Window::GetImpactRect() {
    return container.GetBounds();
}

void Window::OnKeyUp(const KeyEvent& key) {
    if (!visible || !focused)
        return;
    // The first argument tells a release (true) from a press (false). The children get the key
    // before the window's own handling.
    container.OnKey(true, key);
    Control::OnKeyUp(key);
}

void Window::OnKeyDown(const KeyEvent& key) {
    if (!visible || !focused)
        return;
    container.OnKey(false, key);
    Control::OnKeyDown(key);
}

void Window::OnFocusOut(std::int32_t ignored) {
    container.SetFocus(nullptr);
    Control::OnFocusOut(ignored);
}

void Window::OnPointerEnter(std::int32_t button, std::int32_t px, std::int32_t py) {
    if (!visible)
        return;
    container.OnPointer(POINTER_MOVE, px, py, 0);
    Control::OnPointerEnter(button, px, py);
}

void Window::OnPointerLeave(std::int32_t button) {
    if (!visible)
        return;
    container.OnPointer(POINTER_MOVE, -1, -1, 0);
    Control::OnPointerLeave(button);
}

void Window::OnPointerDown(std::int32_t button, std::int32_t px, std::int32_t py) {
    if (!visible)
        return;
    container.OnPointer(POINTER_DOWN, px, py, BUTTON_LEFT);
    Control::OnPointerDown(button, px, py);
}

void Window::OnPointerUp(std::int32_t button, std::int32_t px, std::int32_t py) {
    if (!visible)
        return;
    container.OnPointer(POINTER_UP, px, py, BUTTON_LEFT);
    Control::OnPointerUp(button, px, py);
}

void Window::OnPointerMove(std::int32_t button, std::int32_t px, std::int32_t py) {
    if (!visible)
        return;
    container.OnPointer(POINTER_MOVE, px, py, 0);
    Control::OnPointerMove(button, px, py);
}

void Window::OnWheelForward(std::int32_t px, std::int32_t py) {
    // The wheel reaches the children as a pointer release with a wheel button code; the base class
    // is not called.
    if (visible)
        container.OnPointer(POINTER_UP, px, py, BUTTON_WHEEL_FORWARD);
}

void Window::OnWheelBack(std::int32_t px, std::int32_t py) {
    if (visible)
        container.OnPointer(POINTER_UP, px, py, BUTTON_WHEEL_BACK);
}

void Window::SetProperty(const char* property, const char* value) {
    if (!property || !value || std::strcmp(property, "limited") != 0)
        return; // "impactmargin" and the rest change nothing
    if (std::strcmp(value, "true") == 0)
        limited = true;
    else if (std::strcmp(value, "false") == 0)
        limited = false;
}

void Window::SetState(std::int32_t value) {
    if (value != state)
        Control::SetState(value);
}

void Window::SetParent(ParentControl* value) {
    parent = value;
    // The container keeps its own parent, which parentArea depends on, so both must change
    // together and before the bounds are refreshed. On detaching, with a null parent, the old
    // bounds stay.
    container.SetParent(value);
    if (value)
        UpdateBounds();
}

Rect Window::GetAreaRect() {
    // A child half as wide as its area is 200 wide in a limited window of width 400, but 640 wide
    // when the parent's area measures 1280.
    if (limited)
        return GetAbsoluteRect();
    return container.parentArea();
}

void Window::UpdateBounds() {
    // Starting again from the window's own rect lets the bounds shrink as well as grow. The order
    // matters: setting the rect after RecomputeBounds would discard what the children added.
    container.SetBounds(Control::GetAbsoluteRect());
    container.RecomputeBounds();
}

} // namespace ruvo::GUI
