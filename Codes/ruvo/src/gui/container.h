// ruvo::GUI::Container: the child controls of a window (or of a list's item area) in drawing
// order. It routes pointer and key input to them, keeps which child is hovered, pressed and
// focused, turns what happens into numbered GUI events for its menu handler, and tells the menu
// manager whether a control took the pointer. It is the parent (area and matrices) of its
// children. Main thread only.
//
// The event road the game's screens rely on:
// - The top-most (last added, or last brought to the front) visible, focusable child whose
//   impact rect holds the pointer takes the event; no child below it sees it.
// - A click (event 1) is a left press and a left release on the same enabled child.
// - Unnamed controls change state and notify their listener but raise no events.
// - Key events go to the focused child and always reach the handler, with a null sender when
//   nothing is focused.
// - A press plays the control's click sound; a press on a disabled control plays its disabled
//   sound and raises event 7.
#pragma once

#include "core/device_manager.h"
#include "core/matrix.h"
#include "core/rect.h"
#include "gui/control.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace ruvo::GUI {

class MenuHandler;

// The type argument of MenuHandler::onEvent; the values a, b, c are described there.
enum EventType : std::int32_t {
    GUI_EVENT_CLICK = 1,
    GUI_EVENT_PRESS = 2,
    GUI_EVENT_ENTER = 3,
    GUI_EVENT_LEAVE = 4,
    GUI_EVENT_MOVE = 5,
    GUI_EVENT_DISABLED_CLICK = 6, // a release over a disabled control, whatever was pressed
    GUI_EVENT_DISABLED_PRESS = 7,
    GUI_EVENT_DISABLED_ENTER = 8,
    GUI_EVENT_DISABLED_LEAVE = 9,
    GUI_EVENT_DISABLED_MOVE = 10,
    GUI_EVENT_KEY_RELEASED = 11,
    GUI_EVENT_KEY_PRESSED = 12,
    GUI_EVENT_TRACK_BAR_CHANGED = 13,
};

// The kind of pointer event handed to Container::OnPointer.
enum PointerEventType : std::int32_t {
    POINTER_DOWN = 0,
    POINTER_UP = 1,
    POINTER_MOVE = 2,
};

// Event 13 carries floats in its integer slots, bit for bit.
inline std::int32_t eventBits(float value) {
    std::int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
inline float eventFloat(std::int32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

class Container : public ParentControl {
public:
    explicit Container(ParentControl* parent);
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;
    // Deletes every child, removed or not, and the handler when it owns a deletable one.
    ~Container() override;

    // The parent's area, else the whole window.
    Rect GetAreaRect() override;
    const Matrix4f* GetWorldMatrix() override { return &worldMatrix; }
    const Matrix4f* GetViewMatrix() override { return &viewMatrix; }
    const Matrix4f* GetProjectionMatrix() override { return &projectionMatrix; }
    // To the handler, when one is set.
    void SendEvent(Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                   std::int32_t c) override;

    // Appends the control (drawn last, hit first); the caller sets its parent. Takes ownership.
    virtual void AddChild(Control* control);
    // Every child to the removed list, deleted later.
    virtual void RemoveAllChildren();
    // The render hook, then every visible child's Update and Draw in z order.
    virtual void Draw();
    virtual void OnScreenResize(std::int32_t width, std::int32_t height);
    // Takes the geometry of the same-named children of other.
    virtual void UpdateLayoutFrom(Container* other);
    // The pointer road. type: a PointerEventType; button 1 left, 4 and 5 wheel steps.
    virtual void OnPointer(std::int32_t type, std::int32_t px, std::int32_t py,
                           std::int32_t button);
    // The key road: the focused child, then event 11 or 12.
    virtual void OnKey(bool released, const KeyEvent& key);
    virtual void SetWorldMatrix(const Matrix4f& m) { worldMatrix = m; }
    virtual void SetViewMatrix(const Matrix4f& m) { viewMatrix = m; }
    virtual void SetProjectionMatrix(const Matrix4f& m) { projectionMatrix = m; }

    // The first direct child with that name (by hash); null for none or a null name.
    Control* FindChild(const char* name);
    // To the removed list; false when the control is not a child.
    bool RemoveChild(Control* control);
    bool RemoveChildByName(const char* name);
    // Out of the list without deleting it: the caller owns it afterwards.
    bool DetachChild(Control* control);
    // Deletes the removed children now.
    void DeleteRemoved();

    // The new order takes effect at the next Draw.
    void BringChildToFront(Control* control);
    void SendChildToBack(Control* control);
    void SetFocus(Control* control);
    void SetHover(Control* control, std::int32_t px, std::int32_t py);
    // Delivers an event to the handler, with the sender its type names.
    void RaiseEvent(std::int32_t type, std::int32_t a, std::int32_t b, std::int32_t c);
    // No hover, no press, every child in state 0.
    void ResetStates();
    // The handler's onShow / onHide, then ResetStates.
    void Activate();
    void Deactivate();
    // A control that blocks input took the last routed pointer event, or holds the press.
    bool IsPointerConsumed();
    void GrowBounds(Rect rect);
    void RecomputeBounds();

    void SetHandler(MenuHandler* value) { handler = value; }
    MenuHandler* GetHandler() const { return handler; }
    void SetOwnsHandler(bool value) { ownsHandler = value; }
    void EnableRenderHook(bool value) { renderHookEnabled = value; }
    void SetBounds(const Rect& rect) { bounds = rect; }
    Rect GetBounds() const { return bounds; }
    void ClearPressed() { pressed = nullptr; }
    void SetHandlerMode(std::int32_t value);
    void SetHandlerFloat(const char* property, float value);
    std::int32_t GetHandlerInt(const char* property);
    float GetHandlerFloat(const char* property);

    void SetParent(ParentControl* value) { parent = value; }
    ParentControl* GetParent() const { return parent; }
    const std::vector<Control*>& GetChildren() const { return children; }
    std::size_t GetRemovedCount() const { return removed.size(); }
    Control* GetFocused() const { return focused; }
    Control* GetHovered() const { return hovered; }
    Control* GetPressed() const { return pressed; }
    Control* GetHit() const { return hit; }

protected:
    // Stable by z index.
    void sortChildren();
    void forget(Control* control);

    Rect bounds;
    ParentControl* parent = nullptr; // not owned
    std::vector<Control*> children;  // owned
    std::vector<Control*> removed;   // owned
    MenuHandler* handler = nullptr;
    Control* focused = nullptr;
    Control* hovered = nullptr;
    Control* pressed = nullptr;
    Control* hit = nullptr;
    std::int32_t zCounter = 0;
    Matrix4f worldMatrix;
    Matrix4f viewMatrix;
    Matrix4f projectionMatrix;
    bool renderHookEnabled = false;
    bool ownsHandler = false;
    bool pointerConsumed = false;
};

} // namespace ruvo::GUI
