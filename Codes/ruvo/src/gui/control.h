// ruvo::GUI::Control, the root class of every GUI element, ruvo::GUI::SkinnedControl, a control
// drawn from a skin element, and ruvo::GUI::ParentControl, the interface through which a control
// reaches the area it lies in, the matrices of projected controls and the event channel.
//
// A control keeps its geometry (position, size and how they are read), its visual state, its
// visibility, enabled and focus flags, its opacity and opacity effect, its hit-test rectangle,
// its click sounds, an optional listener and a byte blob for the game. It draws nothing itself:
// drawing belongs to the subclasses and their widgets. Main thread only.
//
// Conventions the game's screens rely on:
// - Geometry is read by the positioning mode: in mode 0 (percents) x, y, width and height are
//   fractions of the parent's area (GetAreaRect); in mode 1 (absolute) they are window pixels.
//   Position setters are set_left and set_top (x and y); sizes SetWidth and SetHeight.
// - Pointer coordinates are whole window pixels everywhere.
// - A control's visual state is also the index of the skin state record it shows: 0 idle,
//   1 hover, 2 pressed, 3 focused, 4 disabled, 5 checked. A disabled control is always in 4.
#pragma once

#include "core/device_manager.h"
#include "core/matrix.h"
#include "core/rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ruvo {
class Sound;
}

namespace ruvo::GUI {

class Container;
class Control;
class ControlListener;
class SkinElement;
struct SkinState;
class SkinContainer;

// The type code each control class gives its constructor; skin entries are looked up by it.
enum ControlType : std::int32_t {
    CONTROL_WINDOW = 0, // also the inner parts of the game's hint and popup windows
    CONTROL_BUTTON = 1,
    CONTROL_LABEL = 2,
    CONTROL_PROGRESS_BAR = 3, // and its inner parts
    CONTROL_IMAGE = 4,
    CONTROL_TRACK_BAR = 5, // and the inner parts of track and scroll bars
    CONTROL_CHECK_BOX = 6, // and its inner parts
    CONTROL_PANEL = 7,     // and the inner parts of the game's goals panel
    CONTROL_LIST = 8,
    CONTROL_CHECK_BUTTON = 9,
    CONTROL_SCROLL_BAR = 10,
    CONTROL_EDIT = 11,
};

// The visual state, and the skin state record drawn for it.
enum ControlState : std::int32_t {
    STATE_IDLE = 0,
    STATE_HOVER = 1,
    STATE_PRESSED = 2,
    STATE_FOCUSED = 3,
    STATE_DISABLED = 4,
    STATE_CHECKED = 5,
};

// How x, y, width and height are read. Layouts write "percents" (0) and "absolute" (1).
enum Positioning : std::int32_t {
    POSITIONING_PERCENTS = 0,
    POSITIONING_ABSOLUTE = 1,
    // Placed as 1, drawn as a quad in the plane of the control's view matrix.
    POSITIONING_ORIENTED = 2,
    // Drawn as 2 with the fractions of 0; the rect operations give the zero rect.
    POSITIONING_ORIENTED_PERCENTS = 3,
    // x, y, z is a 3-D point; the control is centred on its projection.
    POSITIONING_PROJECTED = 4,
};

enum Effect : std::int32_t {
    EFFECT_NONE = 0,
    EFFECT_FADE_IN = 1,
    EFFECT_FADE_OUT = 2,
    EFFECT_BLINK = 3,
    EFFECT_PULSE = 4,
};

// What a control's parent offers it: the area percent positions refer to, the matrices of
// projected and oriented controls, and the event channel.
class ParentControl {
public:
    virtual ~ParentControl() = default;

    virtual Rect GetAreaRect() = 0;
    virtual std::int32_t GetPositioning() { return POSITIONING_ABSOLUTE; }
    virtual Matrix3f GetRotation() { return Matrix3f::identity(); }
    virtual Vector3f getOrigin() { return {}; }
    // Only the container part of a window answers true.
    virtual bool IsContainer() { return false; }
    virtual const Matrix4f* GetWorldMatrix() = 0;
    virtual const Matrix4f* GetViewMatrix() = 0;
    virtual const Matrix4f* GetProjectionMatrix() = 0;
    // A GUI event raised by a control itself (see MenuHandler::onEvent).
    virtual void SendEvent(Control*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
};

class Control {
public:
    // name may be null (an unnamed control raises no events).
    Control(std::int32_t type, const char* name, ParentControl* parent);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    // Copies x, y, height and width.
    virtual void CopyLayout(Control* other);
    virtual void Draw() {}
    // Per frame: attachment and effect.
    virtual void Update();
    virtual void DrawColored(std::uint32_t) {}
    virtual std::int32_t get_id() { return id; }
    // Once only: false (logged) when an id is already set.
    virtual bool set_id(std::int32_t value);
    // Null clears the name and its hash.
    virtual void SetName(const char* value);
    // Null for an unnamed control.
    virtual const char* GetName() { return named ? name.c_str() : nullptr; }
    virtual std::uint32_t GetNameHash() { return nameHash; }
    virtual void Show() { SetVisible(true); }
    virtual void Hide() { SetVisible(false); }
    virtual void SetVisible(bool value) { visible = value; }
    // Enabling restores idle or hover; disabling shows state 4 and forgets the hover.
    virtual void SetEnabled(bool value);
    virtual void SetSoundEnabled(bool value) { soundEnabled = value; }
    virtual float GetWidth() { return width; }
    virtual void SetWidth(float value) { width = value; }
    virtual float GetHeight() { return height; }
    virtual void SetHeight(float value) { height = value; }
    // The limits are whole pixels; the setters refuse (logged) a maximum below the minimum and
    // a minimum of 0 or less or above the maximum, and shrink or grow the size into them.
    virtual std::int32_t get_maxWidth() { return maxWidth; }
    virtual void set_maxWidth(float value);
    virtual std::int32_t get_maxHeight() { return maxHeight; }
    virtual void set_maxHeight(float value);
    virtual std::int32_t get_minWidth() { return minWidth; }
    virtual void set_minWidth(float value);
    virtual std::int32_t get_minHeight() { return minHeight; }
    // Lists and windows hold controls of their own.
    virtual bool HasContainer() { return false; }
    virtual Container* GetContainer() { return nullptr; }
    virtual void set_minHeight(float value);
    // 1 while attached, else the positioning field.
    virtual std::int32_t GetPositioning() { return attached ? POSITIONING_ABSOLUTE : positioning; }
    virtual void set_positioning(std::int32_t value) { positioning = value; }
    // The own matrix, created on first set; the getters fall back to the parent's, else null.
    virtual void SetViewMatrix(const Matrix4f& m);
    virtual const Matrix4f* GetViewMatrix();
    virtual void SetWorldMatrix(const Matrix4f& m);
    virtual const Matrix4f* GetWorldMatrix();
    virtual void SetProjectionMatrix(const Matrix4f& m);
    virtual const Matrix4f* GetProjectionMatrix();
    // 1 vertical, 0 horizontal.
    virtual void set_orientation(std::int32_t value) { orientation = value; }
    virtual float GetX() { return x; }
    virtual void set_left(float value) { x = value; }
    virtual float GetY() { return y; }
    virtual void set_top(float value) { y = value; }
    virtual float GetZ() { return z; }
    virtual void SetZ(float value) { z = value; }
    virtual float GetOpacity() { return opacity; }
    // Clamped to 0..1.
    virtual void SetOpacity(float value);
    // (x, y, x + width, y + height) as stored.
    virtual Rect GetRect();
    // The screen rect by the positioning mode.
    virtual Rect GetAbsoluteRect();
    // The screen rect with the impact fractions applied: the hit-test rect.
    virtual Rect GetImpactRect();
    virtual void SetImpactRect(float left, float top, float right, float bottom);
    // The parent's area; without a parent the control hides itself (logged) and gets the zero
    // rect.
    virtual Rect GetControlAbsoluteRect();
    // Width, height, left, top, through the virtual setters, in that order.
    virtual void SetRect(float left, float top, float right, float bottom);
    virtual void OnKeyUp(const KeyEvent& key);
    virtual void OnKeyDown(const KeyEvent& key);
    virtual void SetFocusable(bool value) { focusable = value; }
    virtual bool IsFocusable() { return focusable; }
    virtual void OnFocusIn(std::int32_t ignored);
    virtual void OnFocusOut(std::int32_t ignored);
    // The pointer handlers a container calls (button 0 from containers).
    virtual void OnPointerEnter(std::int32_t button, std::int32_t px, std::int32_t py);
    virtual void OnPointerLeave(std::int32_t button);
    virtual void OnPointerDown(std::int32_t button, std::int32_t px, std::int32_t py);
    virtual void OnPointerUp(std::int32_t button, std::int32_t px, std::int32_t py);
    virtual void OnPointerMove(std::int32_t button, std::int32_t px, std::int32_t py);
    // Keeps the pixel size of a percent control whose parent area follows the window.
    virtual void OnScreenResize(std::int32_t newWidth, std::int32_t newHeight);
    virtual void OnWheelForward(std::int32_t, std::int32_t) {}
    virtual void OnWheelBack(std::int32_t, std::int32_t) {}
    // Layout properties the class reads itself.
    virtual void SetProperty(const char*, const char*) {}
    virtual void Reserved(std::int32_t, std::int32_t) {}
    // Skinned classes look their entry up; skin may be null.
    virtual void SetSkin(SkinContainer*, const char*) {}
    // A disabled control stores 4 whatever is asked.
    virtual void SetState(std::int32_t value) { state = enabled ? value : STATE_DISABLED; }
    virtual void SetParent(ParentControl* value) { parent = value; }

    // A copy of n bytes, replacing the old blob.
    void SetUserData(const void* bytes, std::size_t n);
    const void* GetUserData() const { return userData.empty() ? nullptr : userData.data(); }
    std::size_t GetUserDataSize() const { return userData.size(); }
    void FreeUserData() { userData.clear(); }

    void SetEffect(std::int32_t value);
    void ClearEffect() { SetEffect(EFFECT_NONE); }
    std::int32_t GetEffect() const { return effect; }

    // Only inside a window's container; otherwise nothing happens.
    void BringToFront();
    void SendToBack();
    void Focus();

    void SetAttached(bool value) { attached = value; }
    void SetAttachTarget(Control* target) { attachTarget = target; }
    void SetAttachMargins(float left, float top, float right, float bottom);
    bool IsAttached() const { return attached; }

    Rect GetPadding() const { return padding; }
    void SetPadding(float left, float top, float right, float bottom);
    std::int32_t GetZIndex() const { return zIndex; }
    void SetZIndex(std::int32_t value) { zIndex = value; }
    bool BlocksInput() const { return blocksInput; }
    // Visible, or with a width, height, x or y above 0; widgets draw only drawable controls.
    bool IsDrawable() const;

    // The content manager's shared sounds; the layout passes "store/sounds/" + the property.
    void SetClickSound(const std::string& path);
    void SetDisabledClickSound(const std::string& path);
    Sound* GetClickSound() const { return clickSound; }
    Sound* GetDisabledClickSound() const { return disabledClickSound; }

    void SetListener(ControlListener* value) { listener = value; }
    ControlListener* GetListener() const { return listener; }

    std::int32_t GetType() const { return type; }
    std::int32_t GetState() const { return state; }
    ParentControl* GetParent() const { return parent; }
    bool IsVisible() const { return visible; }
    bool IsEnabled() const { return enabled; }
    bool IsSoundEnabled() const { return soundEnabled; }
    bool IsFocused() const { return focused; }
    bool IsHovered() const { return hovered; }
    bool IsPressed() const { return pressed; }
    std::int32_t GetOrientation() const { return orientation; }
    std::int32_t GetPositioningField() const { return positioning; }
    Vector2f GetProjectedPoint() const { return {projectedX, projectedY}; }
    // Pixels added to the projected point of a projected control (mode 4): a panel beside its
    // anchor rather than on it. The widget and a list's items follow the moved rect.
    void SetScreenOffset(float dx, float dy) { screenOffset = {dx, dy}; }
    Vector2f GetScreenOffset() const { return screenOffset; }
    std::int32_t GetScreenWidth() const { return screenWidth; }
    std::int32_t GetScreenHeight() const { return screenHeight; }

protected:
    // The screen rect of a control whose positioning is `mode`.
    Rect absoluteRectFor(std::int32_t mode);
    // Projects (x, y, z) through the control's matrices into projectedX, projectedY.
    void project();
    // A matrix set on the control, else the parent's.
    const Matrix4f* ownOrParent(const std::unique_ptr<Matrix4f>& own,
                                const Matrix4f* (ParentControl::*get)());
    void playPressSound();

    std::int32_t screenWidth = 0;
    std::int32_t screenHeight = 0;
    ParentControl* parent = nullptr; // not owned
    std::int32_t id = 0;
    std::string name;
    bool named = false;
    std::uint32_t nameHash = 0;
    std::int32_t type = CONTROL_WINDOW;
    std::int32_t state = STATE_IDLE;
    bool focused = false;
    bool hovered = false;
    bool pressed = false;
    bool visible = true;
    bool enabled = true;
    bool soundEnabled = true;
    std::int32_t positioning = POSITIONING_PERCENTS;
    float projectedX = 0.0f;
    float projectedY = 0.0f;
    Vector2f screenOffset;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float height = 1.0f;
    float width = 1.0f;
    std::int32_t maxHeight = 0;
    std::int32_t maxWidth = 0;
    std::int32_t minHeight = 0;
    std::int32_t minWidth = 0;
    bool focusable = true;
    std::int32_t zIndex = 0;
    float opacity = 1.0f;
    std::int32_t orientation = 0;
    std::unique_ptr<Matrix4f> viewMatrix;
    std::unique_ptr<Matrix4f> worldMatrix;
    std::unique_ptr<Matrix4f> projectionMatrix;
    Rect padding;
    Rect impactRect;
    ControlListener* listener = nullptr; // not owned
    bool blocksInput = false;
    std::int32_t effect = EFFECT_NONE;
    float effectTime = 0.0f;
    bool attached = false;
    Control* attachTarget = nullptr; // not owned
    Rect attachMargins;
    std::vector<std::uint8_t> userData;
    Sound* clickSound = nullptr; // the content manager's
    Sound* disabledClickSound = nullptr;
};

// A rect reduced by padding fractions, each edge from the already moved one: left' = left +
// width x padding.left, right' = right - (right - left') x padding.right, and so for the height.
Rect reduceByPadding(const Rect& rect, const Rect& padding);
// Whether the pointer's pixel lies in the rect, edges included.
bool pointInRect(const Rect& rect, std::int32_t px, std::int32_t py);

// A control drawn from a skin element whose six state records give the look of each visual
// state. A skinned control that should show a look but has no state record for it hides
// itself. Classes that hand their elements to inner parts (check boxes, bars) have no element
// of their own and are never hidden for lacking one.
class SkinnedControl : public Control {
public:
    // ownedByWidget: the control is deleted with the widget that draws it (inner parts).
    SkinnedControl(std::int32_t type, const char* name, ParentControl* parent, bool ownedByWidget);
    ~SkinnedControl() override;

    // Visible only with a state record to show (logged otherwise).
    void Show() override;
    // As Control's; then the element's record of the stored state when the skin describes it.
    void SetState(std::int32_t value) override;
    // Null is refused (logged); the current state is applied again.
    virtual void SetElementsSkin(SkinElement* value);

    // Called by the widget's destructor.
    void DeleteIfOwnedByWidget();
    // Replaces a shared element by a private copy.
    void MakeElementPrivate();

    SkinElement* GetElement() const { return element; }
    SkinState* GetCurrentState() const { return currentState; }
    bool IsOwnedByWidget() const { return ownedByWidget; }

protected:
    // False for classes whose look lies entirely in inner parts.
    virtual bool HasOwnElement() const { return true; }

    bool ownedByWidget = false;
    bool ownsElement = false;
    SkinElement* element = nullptr;
    SkinState* currentState = nullptr;
};

} // namespace ruvo::GUI
