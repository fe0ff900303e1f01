// The control base and the skinned control.
#include "gui/control.h"

#include "core/logger.h"
#include "core/murmur_hash.h"
#include "core/timer.h"
#include "graphics/renderer.h"
#include "gui/container.h"
#include "gui/control_listener.h"
#include "gui/skin.h"
#include "resource/resource_manager.h"
#include "sound/sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ruvo::GUI {

namespace {

Logger& logger() {
    return Logger::getInstance();
}

float clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// The opacity of the pulse at effect time t (0..1): a rise to 1 over the first half, then two
// short dips to 0.875.
float pulseOpacity(float t) {
    // Runs in three bands: the rise up to 0.5, one dip up to 0.75 and one from there to 1. Within
    // a dip g runs from 0 to 1 and the side changes at g = 0.5, where both formulas give 0.875. At
    // t = 0.5625, g is 0.25 and the result 0.9375. At exactly t = 0.75 the first dip still applies
    // with g = 1, which gives 1, so the two dips join without a jump.
    if (t <= 0.5f)
        return clamp01(2.0f * t);
    const float bandStart = t <= 0.75f ? 0.5f : 0.75f;
    const float middle = bandStart + 0.125f;
    const float g = (t - bandStart) * 4.0f;
    if (t < middle) { // falling side
        if (g > 1.0f)
            return 0.75f;
        if (g <= 0.0f)
            return 1.0f;
        return 1.0f - 0.25f * g;
    }
    if (g > 1.0f) // rising side
        return 1.0f;
    if (g <= 0.0f)
        return 0.75f;
    return 0.75f + 0.25f * g;
}

void play(Sound* sound) {
    // A sound that is still playing is left to finish, so quick repeated presses do not restart
    // it. Null means no sound was set.
    if (sound && !sound->isPlaying())
        sound->play();
}

} // namespace

// ---- Control --------------------------------------------------------------------------------

Control::Control(std::int32_t type, const char* name, ParentControl* parent)
    : parent(parent), type(type) {
    const DeviceManager& device = DeviceManager::getInstance();
    // The starting window size is the baseline that OnScreenResize divides by on the first resize.
    screenWidth = device.getWidth();
    screenHeight = device.getHeight();
    maxHeight = maxWidth = device.getWidth();
    // Virtual dispatch does not reach subclasses during construction, so an override of SetName is
    // not run for the name given here.
    Control::SetName(name);
}

Control::~Control() = default;

void Control::CopyLayout(Control* other) {
    if (!other)
        return;
    // Only the numbers are copied, not the positioning mode. A layout in fractions copied to a
    // control in absolute mode would be read as pixels.
    x = other->x;
    y = other->y;
    height = other->height;
    width = other->width;
}

void Control::Update() {
    // Follows the target each frame, overwriting position and size. GetPositioning answers
    // absolute while attached, which is why pixel values can be stored here. Positive margins grow
    // the box outwards: a target at (100, 50, 300, 90) with margins of 10, 5, 10, 5 gives x 90, y
    // 45, width 220, height 50. The target is not owned, so it must be cleared here before it is
    // destroyed.
    if (attached && attachTarget) {
        const Rect t = attachTarget->GetAbsoluteRect();
        const Rect& m = attachMargins;
        set_left(t.left - m.left);
        set_top(t.top - m.top);
        SetWidth((t.right - t.left) + m.left + m.right);
        SetHeight((t.bottom - t.top) + m.top + m.bottom);
    }

    const float dt =
        static_cast<float>(Timer::getInstance().channels[Timer::APPLICATION_TIME].delta);
    switch (effect) {
    case EFFECT_FADE_IN:
        // effectTime is a progress from 0 to 1, not a time: a delta of 50 adds 0.2, so the fade
        // ends after five such frames.
        effectTime += dt / 250.0f;
        opacity = clamp01(effectTime);
        if (opacity >= 1.0f)
            SetEffect(EFFECT_NONE);
        break;
    case EFFECT_FADE_OUT:
        effectTime += dt / 250.0f;
        opacity = clamp01(1.0f - effectTime);
        // SetEffect puts the opacity back to 1, so hiding the control is what keeps it off the
        // screen after the fade. A later Show then finds it fully opaque.
        if (opacity <= 0.0f) {
            SetEffect(EFFECT_NONE);
            visible = false;
        }
        break;
    case EFFECT_BLINK:
        effectTime += dt / 1000.0f;
        // Blinking has no end of its own: the progress wraps to 0 until another effect is set.
        // Each round is half a sine wave, with opacity 0 at the start, 1 at 0.5 and back to 0.
        if (effectTime < 0.0f || effectTime > 1.0f)
            effectTime = 0.0f;
        opacity = std::sin(3.1415927f * effectTime);
        break;
    case EFFECT_PULSE:
        effectTime += dt / 2000.0f;
        if (effectTime > 1.0f) {
            SetEffect(EFFECT_NONE);
            opacity = 1.0f;
        } else {
            opacity = pulseOpacity(effectTime);
        }
        break;
    default:
        break;
    }
}

bool Control::set_id(std::int32_t value) {
    // 0 stands for "no id yet", so setting 0 succeeds and still leaves the id open to be set
    // later.
    if (id != 0) {
        logger().warning("GUI::Control::set_id() Id already set and cannot be changed\n");
        return false;
    }
    id = value;
    return true;
}

void Control::SetName(const char* value) {
    // Null and the empty string differ: an empty name still counts as named and is hashed, while
    // null gives hash 0 and makes GetName return null.
    named = value != nullptr;
    name = value ? value : "";
    nameHash = named ? murmurHash(name) : 0;
}

void Control::SetEnabled(bool value) {
    // The flag must change before SetState is called, because SetState stores the disabled state
    // for as long as enabled is false.
    enabled = value;
    if (value) {
        SetState(hovered ? STATE_HOVER : STATE_IDLE);
    } else {
        SetState(STATE_DISABLED);
        hovered = false;
    }
}

void Control::set_maxWidth(float value) {
    // A maximum equal to the minimum is accepted. The current width is pulled in here once;
    // Control's own SetWidth does not check the limits afterwards.
    if (static_cast<float>(minWidth) > value) {
        logger().warning("GUI::Control::set_maxWidth() Maximal width must be greater than "
                         "minimal width value\n");
        return;
    }
    if (width > value)
        SetWidth(value);
    maxWidth = static_cast<std::int32_t>(value);
}

void Control::set_maxHeight(float value) {
    if (static_cast<float>(minHeight) > value) {
        logger().warning("GUI::Control::set_maxHeight() Maximal height must be greater than "
                         "minimal height value\n");
        return;
    }
    if (height > value)
        SetHeight(value);
    maxHeight = static_cast<std::int32_t>(value);
}

void Control::set_minWidth(float value) {
    // The maximum starts at the device width, so to move both limits above the current maximum,
    // raise the maximum first: with a maximum of 100, a minimum of 150 is refused.
    if (value > static_cast<float>(maxWidth) || value <= 0.0f) {
        logger().warning("GUI::Control::set_minWidth() Minimal width must be greater than null "
                         "and less than maximal width value\n");
        return;
    }
    if (width < value)
        SetWidth(value);
    minWidth = static_cast<std::int32_t>(value);
}

void Control::set_minHeight(float value) {
    if (value > static_cast<float>(maxHeight) || value <= 0.0f) {
        logger().warning("GUI::Control::set_minHeight() Minimal height must be greater than "
                         "null and less than maximal height value\n");
        return;
    }
    if (height < value)
        SetHeight(value);
    minHeight = static_cast<std::int32_t>(value);
}

// The matrix is allocated once and then overwritten in place, so a pointer from GetViewMatrix
// stays valid across later sets. Once set it is not removed, and the control no longer falls back
// to its parent's. The world and projection matrices work the same way.
void Control::SetViewMatrix(const Matrix4f& m) {
    if (!viewMatrix)
        viewMatrix = std::make_unique<Matrix4f>();
    *viewMatrix = m;
}

void Control::SetWorldMatrix(const Matrix4f& m) {
    if (!worldMatrix)
        worldMatrix = std::make_unique<Matrix4f>();
    *worldMatrix = m;
}

void Control::SetProjectionMatrix(const Matrix4f& m) {
    if (!projectionMatrix)
        projectionMatrix = std::make_unique<Matrix4f>();
    *projectionMatrix = m;
}

const Matrix4f* Control::ownOrParent(const std::unique_ptr<Matrix4f>& own,
                                     const Matrix4f* (ParentControl::*get)()) {
    if (own)
        return own.get();
    // A call through a pointer to a virtual member still dispatches to the parent's actual class.
    return parent ? (parent->*get)() : nullptr;
}

const Matrix4f* Control::GetViewMatrix() {
    return ownOrParent(viewMatrix, &ParentControl::GetViewMatrix);
}

const Matrix4f* Control::GetWorldMatrix() {
    return ownOrParent(worldMatrix, &ParentControl::GetWorldMatrix);
}

const Matrix4f* Control::GetProjectionMatrix() {
    return ownOrParent(projectionMatrix, &ParentControl::GetProjectionMatrix);
}

void Control::SetOpacity(float value) {
    opacity = clamp01(value);
}

Rect Control::GetRect() {
    // The positioning mode is ignored: in percent mode these are fractions, so x 0.25 with width
    // 0.5 gives a right edge of 0.75.
    return {x, y, x + width, y + height};
}

void Control::project() {
    Renderer* renderer = DeviceManager::getInstance().getRenderer();
    // Without a renderer the previously projected point stays in place.
    if (!renderer)
        return;
    Vector3f screen;
    renderer->projectPoint(screen, Vector3f(x, y, z), GetWorldMatrix(), GetViewMatrix(),
                           GetProjectionMatrix());
    projectedX = screen.x;
    projectedY = screen.y;
}

Rect Control::absoluteRectFor(std::int32_t mode) {
    switch (mode) {
    // Fractions of the parent's area: with an area of (100, 0, 500, 200), x 0.25, y 0.5, width 0.5
    // and height 0.25 give (200, 100, 400, 150). Without a parent this call also hides the
    // control, and the rect collapses to zero.
    case POSITIONING_PERCENTS: {
        const Rect p = GetControlAbsoluteRect();
        const float w = p.right - p.left;
        const float h = p.bottom - p.top;
        const float left = x * w + p.left;
        const float top = y * h + p.top;
        return {left, top, width * w + left, height * h + top};
    }
    case POSITIONING_ABSOLUTE:
    case POSITIONING_ORIENTED:
        return {x, y, x + width, y + height};
    // Asking for the rect projects the point anew, so GetProjectedPoint returns the result of the
    // latest such call. Width and height are pixels here: a point at (400, 300) with offset (20,
    // 0) and size 100 x 40 gives (370, 280, 470, 320).
    case POSITIONING_PROJECTED: {
        project();
        const float cx = projectedX + screenOffset.x;
        const float cy = projectedY + screenOffset.y;
        return {cx - width / 2.0f, cy - height / 2.0f, cx + width / 2.0f, cy + height / 2.0f};
    }
    default:
        return {};
    }
}

Rect Control::GetAbsoluteRect() {
    // Goes through GetPositioning rather than the field, so that an attached control is read as
    // absolute.
    return absoluteRectFor(GetPositioning());
}

Rect Control::GetImpactRect() {
    const Rect r = GetAbsoluteRect();
    Rect out;
    // Left and top must be computed first, as the other two edges scale by the distance from them.
    // A positive left fraction moves its edge inwards, a positive right fraction outwards. For
    // edges 100 and 300, left 0.1 gives 120 and right -0.1 then gives 300 - 18 = 282. All zeros
    // leave the rect unchanged.
    out.left = r.left + (r.right - r.left) * impactRect.left;
    out.top = r.top + (r.bottom - r.top) * impactRect.top;
    out.right = r.right + (r.right - out.left) * impactRect.right;
    out.bottom = r.bottom + (r.bottom - out.top) * impactRect.bottom;
    return out;
}

void Control::SetImpactRect(float left, float top, float right, float bottom) {
    impactRect = {left, top, right, bottom};
}

Rect Control::GetControlAbsoluteRect() {
    if (!parent) {
        logger().error("Control::GetControlAbsoluteRect() Element parent did not exist.\n");
        Hide();
        return {};
    }
    return parent->GetAreaRect();
}

void Control::SetRect(float left, float top, float right, float bottom) {
    SetWidth(right - left);
    SetHeight(bottom - top);
    set_left(left);
    set_top(top);
}

void Control::OnKeyUp(const KeyEvent& key) {
    if (listener)
        listener->OnKeyUp(key);
}

void Control::OnKeyDown(const KeyEvent& key) {
    if (listener)
        listener->OnKeyDown(key);
}

void Control::OnFocusIn(std::int32_t) {
    if (!focusable)
        return;
    // On a disabled control this stores the disabled state, yet the focus flag is set and the
    // listener told all the same.
    SetState(STATE_FOCUSED);
    focused = true;
    if (listener)
        listener->OnFocusIn();
}

void Control::OnFocusOut(std::int32_t) {
    if (!focusable)
        return;
    SetState(STATE_IDLE);
    focused = false;
    if (listener)
        listener->OnFocusOut();
}

void Control::OnPointerEnter(std::int32_t, std::int32_t, std::int32_t) {
    if (!enabled)
        return;
    // A press outlives leaving the control, since OnPointerLeave does not clear the pressed flag.
    // Coming back with the press still held shows the pressed look again.
    SetState(pressed ? STATE_PRESSED : STATE_HOVER);
    hovered = true;
}

void Control::OnPointerLeave(std::int32_t) {
    if (!enabled)
        return;
    SetState(STATE_IDLE);
    hovered = false;
}

void Control::playPressSound() {
    if (!soundEnabled)
        return;
    // Reads enabled after OnPointerDown has called the listener, so a control disabled inside
    // OnPress plays the disabled sound.
    play(enabled ? clickSound : disabledClickSound);
}

void Control::OnPointerDown(std::int32_t, std::int32_t px, std::int32_t py) {
    if (enabled) {
        SetState(STATE_PRESSED);
        pressed = true;
        // The control must survive this callback, because the sound fields are read after it.
        if (listener)
            listener->OnPress(px, py);
    } else if (listener) {
        listener->OnDisabledInput();
    }
    playPressSound();
}

void Control::OnPointerUp(std::int32_t, std::int32_t px, std::int32_t py) {
    if (enabled) {
        SetState(hovered ? STATE_HOVER : STATE_IDLE);
        pressed = false;
        // A click needs the pointer to be over the control: pressing, dragging off and letting go
        // gives OnRelease without OnClick. When both come, OnClick is first.
        if (hovered && listener)
            listener->OnClick(px, py);
    }
    // The listener and the enabled flag are read again because OnClick may have changed them; a
    // listener removed there gets no further call. The control itself must outlive OnClick.
    if (!listener)
        return;
    if (enabled)
        listener->OnRelease();
    else
        listener->OnDisabledInput();
}

void Control::OnPointerMove(std::int32_t, std::int32_t px, std::int32_t py) {
    if (enabled && listener)
        listener->OnMove(px, py);
}

void Control::OnScreenResize(std::int32_t newWidth, std::int32_t newHeight) {
    // A zero size on either side would scale to infinity: the size is kept then.
    if (newWidth > 0 && screenWidth > 0)
        width = width / (static_cast<float>(newWidth) / static_cast<float>(screenWidth));
    if (newHeight > 0 && screenHeight > 0)
        height = height / (static_cast<float>(newHeight) / static_cast<float>(screenHeight));
    // Stored even when zero. A window going from 1000 to 0 and back to 1000 skips the scaling both
    // times and ends with the size it had.
    screenWidth = newWidth;
    screenHeight = newHeight;
}

void Control::SetUserData(const void* bytes, std::size_t n) {
    // Cleared before the copy, so bytes must not point into the current blob, such as a pointer
    // from GetUserData. Null or a length of 0 leaves the blob empty.
    userData.clear();
    if (bytes && n > 0) {
        const auto* begin = static_cast<const std::uint8_t*>(bytes);
        userData.assign(begin, begin + n);
    }
}

void Control::SetEffect(std::int32_t value) {
    effect = value;
    // Setting the effect that is already running starts it over. An opacity given through
    // SetOpacity does not survive: ending an effect sets 1, and a running one writes its own value
    // in each Update.
    effectTime = 0.0f;
    switch (value) {
    case EFFECT_NONE:
        opacity = 1.0f;
        break;
    case EFFECT_FADE_IN:
        // Writes the field directly, so neither Show nor SetVisible runs, nor any override of
        // them.
        visible = true;
        opacity = 0.0f;
        break;
    case EFFECT_FADE_OUT:
        visible = true;
        opacity = 1.0f;
        break;
    case EFFECT_BLINK:
        opacity = 0.5f;
        break;
    case EFFECT_PULSE:
        opacity = 0.0f;
        break;
    default:
        break;
    }
}

namespace {

Container* containerOf(ParentControl* parent) {
    // Null for a missing parent or one that is no container, which turns BringToFront, SendToBack
    // and Focus into no-ops.
    return parent && parent->IsContainer() ? dynamic_cast<Container*>(parent) : nullptr;
}

} // namespace

void Control::BringToFront() {
    if (Container* container = containerOf(parent))
        container->BringChildToFront(this);
}

void Control::SendToBack() {
    if (Container* container = containerOf(parent))
        container->SendChildToBack(this);
}

void Control::Focus() {
    if (Container* container = containerOf(parent))
        container->SetFocus(this);
}

void Control::SetAttachMargins(float left, float top, float right, float bottom) {
    attachMargins = {left, top, right, bottom};
}

void Control::SetPadding(float left, float top, float right, float bottom) {
    padding = {left, top, right, bottom};
}

bool Control::IsDrawable() const {
    return visible || width > 0.0f || height > 0.0f || x > 0.0f || y > 0.0f;
}

void Control::SetClickSound(const std::string& path) {
    clickSound = ContentManager::getInstance().LoadSound(path);
}

void Control::SetDisabledClickSound(const std::string& path) {
    disabledClickSound = ContentManager::getInstance().LoadSound(path);
}

Rect reduceByPadding(const Rect& r, const Rect& padding) {
    Rect out = r;
    // The near edge moves first and the far edge scales by what is left, so equal fractions give
    // unequal margins: edges 0 and 200 with 0.1 on both sides become 20 and 182.
    out.left = r.left + (r.right - r.left) * padding.left;
    out.right = r.right - (r.right - out.left) * padding.right;
    out.top = r.top + (r.bottom - r.top) * padding.top;
    out.bottom = r.bottom - (r.bottom - out.top) * padding.bottom;
    return out;
}

bool pointInRect(const Rect& r, std::int32_t px, std::int32_t py) {
    const float fx = static_cast<float>(px);
    const float fy = static_cast<float>(py);
    // With both edges included, neighbours that share an edge both contain its pixels: at 100, the
    // ranges 0 to 100 and 100 to 200 both match.
    return r.left <= fx && fx <= r.right && r.top <= fy && fy <= r.bottom;
}

// ---- SkinnedControl -------------------------------------------------------------------------

SkinnedControl::SkinnedControl(std::int32_t type, const char* name, ParentControl* parent,
                               bool ownedByWidget)
    : Control(type, name, parent), ownedByWidget(ownedByWidget) {
    blocksInput = true;
}

SkinnedControl::~SkinnedControl() {
    // Only a copy made by MakeElementPrivate is owned; a shared element is left alone.
    if (ownsElement)
        delete element;
}

void SkinnedControl::Show() {
    if (currentState || !HasOwnElement()) {
        SetVisible(true);
        return;
    }
    visible = false;
    logger().error("SkinnedControl::Show() Skin for control '%s' does not described. Switch to "
                   "hidden\n",
                   named ? name.c_str() : "");
}

void SkinnedControl::SetState(std::int32_t value) {
    // Runs first because it may turn the requested value into the disabled state; the record is
    // then looked up by the stored state, not by the argument.
    Control::SetState(value);
    if (element) {
        SkinState* record = element->GetState(state);
        // When the skin does not describe the state, the former record stays, so a control without
        // a hover look keeps its previous one.
        if (record && record->described)
            currentState = record;
    }
    // Reached only while no record has ever been found or the last one was dropped. Finding one
    // later does not make the control visible again; that takes a call to Show.
    if (!currentState && HasOwnElement())
        visible = false;
}

void SkinnedControl::SetElementsSkin(SkinElement* value) {
    if (!value) {
        logger().warning("SetElementsSkin state is NULL\n");
        return;
    }
    if (value != element && ownsElement) {
        // The record may lie inside the element about to be deleted. It must be dropped first,
        // since SetState keeps the old pointer when the new element does not describe the state.
        // Passing the current element again skips this block, so it is not freed while in use.
        if (currentState && currentState >= element->states &&
            currentState < element->states + kSkinStateCount)
            currentState = nullptr;
        delete element;
        ownsElement = false;
    }
    element = value;
    SetState(state);
}

void SkinnedControl::DeleteIfOwnedByWidget() {
    // The object is gone after this, so the caller must not touch it again, and such a control
    // must have been created with new.
    if (ownedByWidget)
        delete this;
}

void SkinnedControl::MakeElementPrivate() {
    if (!element || ownsElement)
        return;
    SkinElement* copy = new SkinElement(*element);
    // Moves the current record to the same index in the copy, for example states[2] to
    // copy->states[2]. Otherwise the control would go on showing the shared record, and changes to
    // the private one would not appear until the next state change.
    if (currentState && currentState >= element->states &&
        currentState < element->states + kSkinStateCount)
        currentState = copy->states + (currentState - element->states);
    element = copy;
    ownsElement = true;
}

} // namespace ruvo::GUI
