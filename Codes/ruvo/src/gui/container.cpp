// The container: children in drawing order, pointer and key routing, GUI events.
#include "gui/container.h"

#include "core/logger.h"
#include "core/murmur_hash.h"
#include "gui/menu_handler.h"

#include <algorithm>
#include <cstring>

namespace ruvo::GUI {

// Keeps the child controls of a window, draws them in z order, routes input to them and reports
// the results as numbered events to a menu handler. OnPointer searches the list from its end for
// one target and updates hovered, pressed and focused; RaiseEvent reads those fields to find the
// sender, so they must be right before an event is raised. Handlers may change the list or the
// fields during a call, which is why the drawing and pointer loops go by index and pointers are
// tested again after events. Removed children wait in a second list until DeleteRemoved frees
// them.
void MenuHandler::onResize(std::int32_t width, std::int32_t height) {
    if (window)
        window->OnScreenResize(width, height);
}

Container::Container(ParentControl* parent) : parent(parent) {}

// Moving the children to the removed list first lets one DeleteRemoved free both lists. Virtual
// calls in a destructor do not reach derived overrides, so this runs the Container version of
// RemoveAllChildren.
Container::~Container() {
    RemoveAllChildren();
    DeleteRemoved();
    if (ownsHandler && handler && handler->isDeletable()) {
        delete handler;
        handler = nullptr;
    }
}

Rect Container::GetAreaRect() {
    if (parent)
        return parent->GetAreaRect();
    const DeviceManager& device = DeviceManager::getInstance();
    return {0.0f, 0.0f, static_cast<float>(device.getWidth()),
            static_cast<float>(device.getHeight())};
}

// Passes the sender on as given, without the name check or the sender lookup of RaiseEvent.
void Container::SendEvent(Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                          std::int32_t c) {
    if (handler)
        handler->onEvent(sender, type, a, b, c);
}

void Container::AddChild(Control* control) {
    if (!control)
        return;
    // The counter grows with each child, so a new one sorts after those already here, whose
    // indices Draw has set back to 0.
    control->SetZIndex(zCounter++);
    // Uses the rect as it is now, so parent and geometry should be set before the control is
    // added.
    GrowBounds(control->GetAbsoluteRect());
    children.push_back(control);
}

void Container::RemoveAllChildren() {
    if (children.empty())
        return;
    // The controls stay alive for now, so a handler running inside one of them can clear the list.
    // The focused, hovered and pressed pointers are left alone until DeleteRemoved.
    removed.insert(removed.end(), children.begin(), children.end());
    children.clear();
    zCounter = 0;
}

void Container::sortChildren() {
    std::stable_sort(children.begin(), children.end(),
                     [](Control* a, Control* b) { return a->GetZIndex() < b->GetZIndex(); });
}

void Container::Draw() {
    if (renderHookEnabled && handler)
        handler->render();
    // Once sorted, the vector itself holds the order, so all indices can return to 0; the stable
    // sort keeps equal ones in place. A later SendChildToBack gives -1 and BringChildToFront gives
    // 1, which is enough to move that child past all the zeros at the next Draw.
    sortChildren();
    for (Control* child : children)
        child->SetZIndex(0);
    // By index: a child's drawing may reach game code that changes the list.
    for (std::size_t i = 0; i < children.size(); ++i) {
        Control* child = children[i];
        // Hidden children get no Update either. If a child removes itself while drawing, the next
        // one moves into its index and is passed over for this frame.
        if (!child->IsVisible())
            continue;
        child->Update();
        child->Draw();
    }
}

void Container::OnScreenResize(std::int32_t width, std::int32_t height) {
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->OnScreenResize(width, height);
}

// Matches by name, so unnamed controls and names found on one side only are left as they are.
void Container::UpdateLayoutFrom(Container* other) {
    if (!other)
        return;
    for (Control* theirs : other->children) {
        const char* name = theirs->GetName();
        if (!name)
            continue;
        if (Control* mine = FindChild(name)) {
            Logger::getInstance().warning("Update control: %s\n", name);
            mine->CopyLayout(theirs);
        }
    }
}

void Container::OnPointer(std::int32_t type, std::int32_t px, std::int32_t py,
                          std::int32_t button) {
    // The old hover is dropped before the search, so its leave event comes before any enter event.
    // This leave carries the position 0, 0 and not the pointer's.
    if (hovered && !pointInRect(hovered->GetImpactRect(), px, py))
        SetHover(nullptr, 0, 0);
    // The pressed child gets moves even when the pointer is outside it, which lets a drag go on
    // beyond its rect.
    if (type == POINTER_MOVE && pressed)
        pressed->OnPointerMove(0, px, py);

    hit = nullptr;
    pointerConsumed = false;
    // hit is overwritten for each child tried, so after a miss it still names the last one; only
    // found tells whether there is a target.
    bool found = false;
    for (std::size_t i = children.size(); i-- > 0;) {
        if (i >= children.size()) // a handler took children out meanwhile
            continue;
        Control* child = children[i];
        hit = child;
        if (child->IsVisible() && child->IsFocusable() &&
            pointInRect(child->GetImpactRect(), px, py)) {
            found = true;
            break;
        }
        // The pressed child was passed over, so the pointer is no longer on it. It still gets its
        // release, to end its pressed state, but no click is raised.
        if (type == POINTER_UP && child == pressed) {
            child->OnPointerUp(0, px, py);
            pressed = nullptr;
            SetFocus(nullptr);
        }
    }

    if (found) {
        Control* target = hit;
        const bool enabled = target->IsEnabled();
        if (type == POINTER_UP && button == BUTTON_LEFT && enabled) {
            if (focused && focused != target)
                SetFocus(nullptr);
            SetFocus(target);
            if (target == pressed) {
                // The control handles the release before the event goes out, so the handler sees
                // its new state. pressed is cleared only afterwards, because RaiseEvent takes the
                // click's sender from it.
                target->OnPointerUp(0, px, py);
                RaiseEvent(GUI_EVENT_CLICK, px, py, 0);
                // The handler may have cleared pressed during the event, hence the new test. For a
                // control with its own container, the inner container decides whether the pointer
                // was taken.
                if (pressed && pressed->HasContainer() && pressed->GetContainer())
                    pointerConsumed = pressed->GetContainer()->IsPointerConsumed();
                pressed = nullptr;
            } else {
                target->OnPointerUp(0, px, py);
            }
        } else if (type == POINTER_UP && button == BUTTON_LEFT) {
            target->OnPointerUp(0, px, py);
            RaiseEvent(GUI_EVENT_DISABLED_CLICK, px, py, 0);
        } else if (type == POINTER_DOWN && button == BUTTON_LEFT && enabled) {
            // A press can still be held here when a child higher in the order took the release, as
            // the search stops before reaching the pressed one. It gets its release before the new
            // press replaces it.
            if (pressed)
                pressed->OnPointerUp(0, px, py);
            pressed = target;
            SetFocus(target);
            target->OnPointerDown(0, px, py);
            RaiseEvent(GUI_EVENT_PRESS, px, py, 0);
            if (pressed && pressed->HasContainer() && pressed->GetContainer())
                pointerConsumed = pressed->GetContainer()->IsPointerConsumed();
        } else if (type == POINTER_DOWN && button == BUTTON_LEFT) {
            target->OnPointerDown(0, px, py);
            RaiseEvent(GUI_EVENT_DISABLED_PRESS, px, py, 0);
        } else if (button == BUTTON_WHEEL_BACK && enabled) {
            target->OnWheelBack(px, py);
        } else if (button == BUTTON_WHEEL_FORWARD && enabled) {
            target->OnWheelForward(px, py);
        } else if (type == POINTER_MOVE) {
            // The first move onto a control only sets the hover and raises the enter event; move
            // events start with the next one.
            if (target == hovered) {
                if (enabled) {
                    RaiseEvent(GUI_EVENT_MOVE, px, py, 0);
                    if (hovered) {
                        hovered->OnPointerMove(0, px, py);
                        if (hovered && hovered->HasContainer() && hovered->GetContainer())
                            pointerConsumed = hovered->GetContainer()->IsPointerConsumed();
                    }
                } else {
                    RaiseEvent(GUI_EVENT_DISABLED_MOVE, px, py, 0);
                }
            } else {
                SetHover(target, px, py);
            }
        }
    }

    // Handlers may have hidden controls during the calls above, and a hidden control must not keep
    // focus, press or hover.
    if (focused && !focused->IsVisible())
        SetFocus(nullptr);
    if (pressed && !pressed->IsVisible())
        pressed = nullptr;
    if (hovered && !hovered->IsVisible())
        SetHover(nullptr, px, py);
}

void Container::OnKey(bool released, const KeyEvent& key) {
    if (focused) {
        KeyEvent record = key;
        record.released = released ? 1 : 0;
        if (released)
            focused->OnKeyUp(record);
        else
            focused->OnKeyDown(record);
    }
    // Raised after the focused control has had the key, so the sender is whatever holds the focus
    // by then.
    RaiseEvent(released ? GUI_EVENT_KEY_RELEASED : GUI_EVENT_KEY_PRESSED, key.key, key.modifier,
               key.character);
}

Control* Container::FindChild(const char* name) {
    if (!name)
        return nullptr;
    // Compares hashes only, while RemoveChildByName compares the strings themselves.
    const std::uint32_t hash = murmurHash(std::string(name));
    for (Control* child : children) {
        if (child->GetName() && child->GetNameHash() == hash)
            return child;
    }
    return nullptr;
}

bool Container::RemoveChild(Control* control) {
    auto found = std::find(children.begin(), children.end(), control);
    if (found == children.end())
        return false;
    children.erase(found);
    removed.push_back(control);
    return true;
}

bool Container::RemoveChildByName(const char* name) {
    if (!name)
        return false;
    for (Control* child : children) {
        const char* own = child->GetName();
        // Must return at once: RemoveChild erases from the vector this loop is walking.
        if (own && std::strcmp(own, name) == 0)
            return RemoveChild(child);
    }
    return false;
}

void Container::forget(Control* control) {
    if (focused == control)
        focused = nullptr;
    if (hovered == control)
        hovered = nullptr;
    if (pressed == control)
        pressed = nullptr;
    if (hit == control)
        hit = nullptr;
}

bool Container::DetachChild(Control* control) {
    // Looks only among the current children, so a control already in the removed list cannot be
    // taken back this way.
    auto found = std::find(children.begin(), children.end(), control);
    if (found == children.end())
        return false;
    children.erase(found);
    // The caller owns it now: nothing here may point at it any more.
    forget(control);
    return true;
}

void Container::DeleteRemoved() {
    // Swapping the list out first means that anything added to removed by a child's destructor
    // goes to a fresh list and does not disturb this loop.
    std::vector<Control*> doomed;
    doomed.swap(removed);
    for (Control* control : doomed)
        delete control;
    // Clears all four, even those that point to living children, so focus and hover are lost on
    // every call.
    focused = hovered = pressed = hit = nullptr;
}

void Container::BringChildToFront(Control* control) {
    // Sorting first makes back() the highest index, also when other indices changed since the last
    // Draw.
    sortChildren();
    if (!children.empty() && children.back() != control && control)
        control->SetZIndex(children.back()->GetZIndex() + 1);
}

void Container::SendChildToBack(Control* control) {
    sortChildren();
    if (!children.empty() && children.front() != control && control)
        control->SetZIndex(children.front()->GetZIndex() - 1);
}

void Container::SetFocus(Control* control) {
    if (control == focused)
        return;
    // The old control is told while focused still names it, and the new one after the change.
    if (focused)
        focused->OnFocusOut(0);
    focused = control;
    if (control)
        control->OnFocusIn(0);
}

void Container::SetHover(Control* control, std::int32_t px, std::int32_t py) {
    if (control == hovered)
        return;
    // The leave event goes out before hovered changes and the enter event after, because
    // RaiseEvent uses hovered as the sender for both.
    if (hovered) {
        if (hovered->IsEnabled()) {
            hovered->OnPointerLeave(0);
            RaiseEvent(GUI_EVENT_LEAVE, px, py, 0);
        } else {
            RaiseEvent(GUI_EVENT_DISABLED_LEAVE, px, py, 0);
        }
    }
    hovered = control;
    if (!control)
        return;
    if (control->IsEnabled()) {
        control->OnPointerEnter(0, px, py);
        RaiseEvent(GUI_EVENT_ENTER, px, py, 0);
    } else {
        RaiseEvent(GUI_EVENT_DISABLED_ENTER, px, py, 0);
    }
}

void Container::RaiseEvent(std::int32_t type, std::int32_t a, std::int32_t b, std::int32_t c) {
    if (!handler)
        return;
    Control* sender = nullptr;
    switch (type) {
    case GUI_EVENT_CLICK:
    case GUI_EVENT_PRESS:
        sender = pressed;
        break;
    case GUI_EVENT_DISABLED_CLICK:
    case GUI_EVENT_DISABLED_PRESS:
        sender = hit;
        break;
    case GUI_EVENT_ENTER:
    case GUI_EVENT_LEAVE:
    case GUI_EVENT_MOVE:
    case GUI_EVENT_DISABLED_ENTER:
    case GUI_EVENT_DISABLED_LEAVE:
    case GUI_EVENT_DISABLED_MOVE:
        sender = hovered;
        break;
    case GUI_EVENT_KEY_RELEASED:
    case GUI_EVENT_KEY_PRESSED:
        sender = focused;
        break;
    // Type 13 ends here as well, since none of the fields names its sender; it has to go through
    // SendEvent.
    default:
        return;
    }
    if (!sender) {
        if (type == GUI_EVENT_KEY_RELEASED || type == GUI_EVENT_KEY_PRESSED)
            handler->onEvent(nullptr, type, a, b, c);
        return;
    }
    // Types up to 10 are the pointer events. This comes before the name check so that an unnamed
    // control that blocks input still takes the pointer, though it raises no event.
    if (type <= GUI_EVENT_DISABLED_MOVE && !sender->HasContainer() && sender->BlocksInput())
        pointerConsumed = true;
    if (!sender->GetName())
        return;
    handler->onEvent(sender, type, a, b, c);
}

void Container::ResetStates() {
    // Drops the hover through SetHover, so the handler can still receive a leave event here. The
    // focus is kept, and a checked CheckButton keeps its look despite the idle state.
    SetHover(nullptr, 0, 0);
    pressed = nullptr;
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->SetState(STATE_IDLE);
}

void Container::Activate() {
    // The handler runs first, so control states it sets in onShow are put back to idle afterwards.
    if (handler)
        handler->onShow();
    ResetStates();
}

void Container::Deactivate() {
    if (handler)
        handler->onHide();
    ResetStates();
}

bool Container::IsPointerConsumed() {
    // The second test covers a held press, since OnPointer clears the flag at each event.
    return pointerConsumed || (pressed && !pressed->HasContainer() && pressed->BlocksInput());
}

// Widens the bounds and never shrinks them. A rect with left 120 and right 80 is turned round
// first, so bounds reaching from 0 to 100 then reach 120.
void Container::GrowBounds(Rect rect) {
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
    bounds.left = std::min(bounds.left, rect.left);
    bounds.top = std::min(bounds.top, rect.top);
    bounds.right = std::max(bounds.right, rect.right);
    bounds.bottom = std::max(bounds.bottom, rect.bottom);
}

// Only adds to the present bounds; to let them shrink, call SetBounds first. Unfocusable and
// attached children do not count.
void Container::RecomputeBounds() {
    for (std::size_t i = 0; i < children.size(); ++i) {
        Control* child = children[i];
        if (child->IsFocusable() && !child->IsAttached())
            GrowBounds(child->GetAbsoluteRect());
    }
}

void Container::SetHandlerMode(std::int32_t value) {
    if (handler)
        handler->setIntProperty("mode", value);
}

void Container::SetHandlerFloat(const char* property, float value) {
    if (handler)
        handler->setFloatProperty(property, value);
}

// Gives 0 without a handler, which a caller cannot tell from a property that is 0.
std::int32_t Container::GetHandlerInt(const char* property) {
    return handler ? handler->getIntProperty(property) : 0;
}

float Container::GetHandlerFloat(const char* property) {
    return handler ? handler->getFloatProperty(property) : 0.0f;
}

} // namespace ruvo::GUI
