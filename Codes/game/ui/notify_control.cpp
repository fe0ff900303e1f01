// One notification: its life, visibility and release, and each kind's frame.
#include "ui/notifications.h"

#include "core/device_manager.h"
#include "core/matrix.h"
#include "core/rect.h"
#include "core/timer.h"
#include "graphics/renderer.h"
#include "gui/container.h"
#include "gui/image.h"
#include "gui/window.h"
#include "resource/mo_mesh.h"
#include "ui/hint.h"
#include "world/building.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace grv {

using ruvo::Rect;
using ruvo::Vector3f;
using ruvo::GUI::Image;

namespace {

// Moves one on-screen notification, an arrow, a bubble or both, by one step per update and ends it
// when its time is over. update() passes visibility on to a linked partner, checks the lifetime,
// advances phase and hands over to the step function of the kind, which places the controls. For
// the arrows phase is a repeating swing, for a queued hint it is the progress of one slide, while
// a fly message goes by elapsed time instead. release() ends it: it takes the controls out of the
// window, drops the pointers and sets finished.
constexpr float kPi = std::numbers::pi_v<float>;
// Kind 4 looks at the anchor from this high above the entity at first.
constexpr float kEntityArrowLift = 200.0f;
// Bubbles of kinds 3, 4, 6 and 7 keep this far from the anchor.
constexpr float kHintGap = 114.0f;

// Lifetimes and motion share this one channel, so they stay in step with each other. Its time and
// delta are in milliseconds; update() divides delta by 1000 to get seconds.
const ruvo::TimerChannel& appChannel() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME];
}

std::uint32_t now() {
    return appChannel().time;
}

float width(const Rect& r) {
    return r.right - r.left;
}

float height(const Rect& r) {
    return r.bottom - r.top;
}

void setUvMode(Image& image, std::int32_t mode) {
    image.uvMode = mode;
    image.UpdateUV();
}

// The width factor of a building's farm slot.
float slotFactor(std::int32_t slot) {
    switch (slot) {
    case 1:
    case 6:
        return 1.1f;
    case 2:
    case 5:
        return 1.2f;
    case 3:
        return 1.3f;
    case 4:
        return 0.75f;
    case 10:
        return 1.5f;
    default:
        return 1.0f;
    }
}

} // namespace

// Only a queued hint starts with a slide; the other kinds start at rest. The lifetime counts from
// construction until setVisible(true) restarts it.
NotifyControl::NotifyControl(std::int32_t kind_, std::string name_)
    : slideState(kind_ == NOTIFY_QUEUED_HINT ? SLIDE_IN_START : SLIDE_RESTING),
      name(std::move(name_)), kind(kind_), startTime(now()) {}

// An entity still held has this object in its related objects, so it must be told before the
// memory goes. After release() or onEntityRemoved() entity is null and there is nothing to undo.
NotifyControl::~NotifyControl() {
    if (entity)
        entity->removeRelatedObject(this);
}

// Null when there is no hint and also when the hint is a control of another class, so callers that
// need the bubble's own methods must test the result.
Hint* NotifyControl::getHint() const {
    return dynamic_cast<Hint*>(hint);
}

// Keeps the registration matched to the pointer: the old entity forgets this object before the new
// one learns of it. Setting the same entity again removes and adds it once; null just unregisters.
void NotifyControl::setEntity(Entity* value) {
    if (entity)
        entity->removeRelatedObject(this);
    entity = value;
    if (entity)
        entity->addRelatedObject(this);
}

// Only clears the pointer and does not call back into the entity. A visible entity arrow is then
// released by its next update(), because that kind cannot live without an entity.
void NotifyControl::onEntityRemoved() {
    entity = nullptr;
}

// A smooth push from 0 to kSwing and back over one phase: 0 at value 0, cos(0) = 1 gives the full
// kSwing at 0.5, and 0 again at 1. Both ends meet, so the jump of phase from 1 back to 0 does not
// show.
float NotifyControl::swingAt(float value) {
    return kSwing * (std::cos((2.0f * value - 1.0f) * kPi) + 1.0f) / 2.0f;
}

NotifyControl* NotifyControl::linked() const {
    // An empty name links nothing: unnamed arrows are nobody's partners.
    if (kind != NOTIFY_QUEUED_HINT || !owner || linkedName.empty())
        return nullptr;
    return owner->find(linkedName);
}

// Showing restarts the lifetime, hiding leaves startTime alone. hint and arrow may each be
// missing.
void NotifyControl::setVisible(bool value) {
    visible = value;
    if (value)
        startTime = now();
    if (hint)
        hint->SetVisible(value);
    if (arrow)
        arrow->SetVisible(value);
}

// May be called again: finished turns later calls into nothing. The controls leave the container
// first, while the pointers to them are still set, and the entity is unregistered through
// setEntity(). A queued hint takes its linked partner down with it.
void NotifyControl::release() {
    if (finished)
        return;
    if (parent) {
        ruvo::GUI::Container* container = parent->GetContainer();
        if (arrow)
            container->RemoveChild(arrow);
        if (hint)
            container->RemoveChild(hint);
    }
    // The container deletes them later: nothing of this notification may reach them again.
    arrow = nullptr;
    hint = nullptr;
    target = nullptr;
    setEntity(nullptr);
    if (NotifyControl* partner = linked())
        partner->release();
    finished = true;
}

// Gives a hint a new lifetime from now on, and turns it round if it was already leaving. Expiry
// had set lifetime to 0, so without the new value the hint would never leave by itself again.
void NotifyControl::prolong() {
    finished = false;
    if (slideState == SLIDE_OUT_START) {
        // Not moved yet: it slides in from where it rests, fully in.
        slideState = SLIDE_IN;
        phase = 1.0f;
    } else if (slideState == SLIDE_OUT) {
        slideState = SLIDE_IN;
        // Sliding out puts the top at -h * phase, sliding in at -h + h * phase, so 1 - phase
        // continues from the same place. At phase 0.3 on the way out the top is -0.3h; phase 0.7
        // on the way in gives -0.3h as well, and the hint turns without a jump.
        phase = 1.0f - phase;
    }
    startTime = now();
    lifetime = kProlongedLifetime;
}

void NotifyControl::update(bool animate) {
    // Runs before the visibility test so that hiding reaches the partner too. While the hint is
    // visible, this call restarts the partner's lifetime at each update, so the partner leaves
    // with the hint and not on its own clock.
    if (NotifyControl* partner = linked())
        partner->setVisible(visible);
    if (!visible)
        return;

    // A lifetime of 0 means no limit. Because the visibility test comes first, a hidden
    // notification does not expire.
    if ((lifetime != 0 && now() - startTime > lifetime) ||
        (kind == NOTIFY_ENTITY_ARROW && !entity)) {
        if (kind == NOTIFY_QUEUED_HINT) {
            // A queued hint is not released here but sent into its slide out; stepQueuedHint()
            // releases it at the end. Clearing lifetime keeps this branch from firing at the next
            // update, which would start the slide over and over.
            slideState = SLIDE_OUT_START;
            lifetime = 0;
        } else {
            release();
        }
        return;
    }

    // The clamp keeps a long frame from throwing the motion far ahead, and a negative delta from
    // running it backwards.
    const float dt = std::clamp(float(appChannel().delta) / 1000.0f, 0.0f, kMostStep);
    // A queued hint gains 1.5 per second, so a slide takes about two thirds of a second; the other
    // kinds need two seconds for one swing.
    phase += dt * (kind == NOTIFY_QUEUED_HINT ? 1.5f : 0.5f);
    if (phase < 0.0f)
        phase = 0.0f;
    // The arrows start their swing again, but a queued hint must keep a phase above 1, because
    // stepQueuedHint() reads phase >= 1 as the end of the slide.
    if (phase > 1.0f && kind != NOTIFY_QUEUED_HINT)
        phase = 0.0f;

    // Kinds outside this range still get the lifetime and phase handling above, but nothing moves
    // them.
    if (kind < NOTIFY_WORLD_ARROW || kind > NOTIFY_FLY_MESSAGE)
        return;
    // Without animation the swing is 0, so the arrows stand at their base position.
    const float swing = animate ? swingAt(phase) : 0.0f;

    switch (kind) {
    case NOTIFY_WORLD_ARROW:
        stepWorldArrow();
        break;
    case NOTIFY_QUEUED_HINT:
        stepQueuedHint();
        break;
    case NOTIFY_POINT_ARROW:
    case NOTIFY_ENTITY_ARROW:
        stepAnchoredArrow(swing, animate);
        break;
    case NOTIFY_SCREEN_ARROW:
        stepScreenArrow(swing, animate);
        break;
    case NOTIFY_CONTROL_ARROW:
        stepControlArrow(swing, animate);
        break;
    case NOTIFY_SCREEN_ARROW_HINT:
        stepScreenArrowHint(swing, animate);
        break;
    case NOTIFY_FLY_MESSAGE:
        stepFlyMessage();
        break;
    default:
        break;
    }
}

void NotifyControl::stepWorldArrow() {
    // In world units, still or not.
    if (arrow)
        arrow->set_left(position.x + kSwing * std::sin(kPi * phase) * std::cos(kPi * phase));
}

// A small state machine. Each START state sets phase to 0 and the top to its first value, and the
// next update begins to move the hint. The top runs between -h, just above its resting place, and
// 0, where it rests.
void NotifyControl::stepQueuedHint() {
    if (!hint)
        return;
    const float h = hint->GetHeight();
    switch (slideState) {
    case SLIDE_OUT_START:
        phase = 0.0f;
        hint->set_top(0.0f);
        slideState = SLIDE_OUT;
        break;
    case SLIDE_OUT:
        // phase can pass 1 within a frame; the min stops the hint at exactly -h.
        hint->set_top(-h * std::min(phase, 1.0f));
        if (phase >= 1.0f)
            release();
        break;
    case SLIDE_IN_START:
        phase = 0.0f;
        hint->set_top(-h);
        slideState = SLIDE_IN;
        break;
    case SLIDE_IN:
        hint->set_top(-h + h * std::min(phase, 1.0f));
        if (phase >= 1.0f)
            slideState = SLIDE_RESTING;
        break;
    default:
        break;
    }
}

// The point in the world that the arrow aims at, by side: 0 above, 1 below, 2 and 3 to the sides
// at half the model's height. entity must not be null; update() releases an entity arrow that has
// lost its entity before it gets here.
Vector3f NotifyControl::entityAnchor() const {
    const Vector3f p = entity->getPosition();
    float h = 0.0f, w = 100.0f, e = 0.0f;
    const bool building = entity->getType() == ENTITY_BUILDING;
    const auto* asBuilding = building ? static_cast<const Building*>(entity) : nullptr;
    // A building marked emptySlot skips the model and keeps the defaults: no height and 100 units
    // to either side, without the slot factor.
    if (!(asBuilding && asBuilding->emptySlot)) {
        if (entity->model) {
            h = entity->model->getMaxSize();
            e = entity->model->getSizeY();
            w = entity->model->getMaxSizeXY() / 2.0f;
        } else {
            // Without a model there is no size to go by, so the anchor is the entity's own
            // position.
            w = 0.0f;
        }
        // Changes only the sideways distance. A building in slot 3 whose model measures 200 across
        // has w = 100, and the factor 1.3 makes it 130.
        if (asBuilding)
            w *= slotFactor(asBuilding->slot);
    }
    switch (anchorSide) {
    case 0:
        return {p.x, p.y, p.z + h};
    case 1:
        return {p.x, p.y, p.z - h};
    case 2:
        return {p.x - w, p.y, p.z + e / 2.0f};
    case 3:
        return {p.x + w, p.y, p.z + e / 2.0f};
    default:
        return {};
    }
}

// Projects the anchor to the screen, puts the arrow beside that point and the bubble beyond the
// arrow. Without an arrow nothing is placed, not even the bubble, since the projection uses the
// arrow's matrices.
void NotifyControl::stepAnchoredArrow(float swing, bool animate) {
    if (!arrow)
        return;
    const Vector3f anchor = kind == NOTIFY_ENTITY_ARROW ? entityAnchor() : position;
    Vector3f screen;
    if (ruvo::Renderer* renderer = ruvo::DeviceManager::getInstance().getRenderer())
        renderer->projectPoint(screen, anchor, arrow->GetWorldMatrix(), arrow->GetViewMatrix(),
                               arrow->GetProjectionMatrix());
    const float sx = screen.x, sy = screen.y;
    arrow->set_positioning(ruvo::GUI::POSITIONING_ABSOLUTE);
    arrow->BringToFront();
    // The swing points away from the anchor on each side. For side 0 with the anchor at (400, 300)
    // on the screen and no swing, the arrow's left is 368 and its top 236; the swing then lifts it
    // from there.
    switch (anchorSide) {
    case 0:
        setUvMode(*arrow, 1);
        arrow->set_left(sx - 32.0f);
        arrow->set_top(sy - 64.0f - swing);
        break;
    case 1:
        setUvMode(*arrow, 3);
        arrow->set_left(sx - 32.0f);
        arrow->set_top(sy + 64.0f + swing);
        break;
    case 2:
        setUvMode(*arrow, 0);
        arrow->set_left(sx - 64.0f - swing);
        arrow->set_top(sy - 32.0f);
        break;
    case 3:
        setUvMode(*arrow, 2);
        arrow->set_left(sx + swing);
        arrow->set_top(sy - 32.0f);
        break;
    default:
        break;
    }
    arrow->SetZ(0.0f);
    arrow->SetWidth(kArrowSize);
    arrow->SetHeight(kArrowSize);

    Hint* bubble = getHint();
    if (!bubble)
        return;
    const Rect a = arrow->GetAbsoluteRect();
    if (animate) {
        bubble->applyVisible(true);
    } else {
        bubble->SetVisible(false);
        return;
    }
    const Rect c = bubble->getContentRect();
    const Rect own = bubble->GetAbsoluteRect();
    const float cw = width(c), ch = height(c);
    // The margins between the bubble's whole rect and its content, taken as equal on opposite
    // sides.
    const float mx = (width(own) - cw) / 2.0f;
    const float my = (height(own) - ch) / 2.0f;
    if (lowered == 1)
        arrow->set_top(sy + 16.0f);
    const float centreX = (a.left + a.right) / 2.0f;
    const float centreY = (a.top + a.bottom) / 2.0f;
    switch (anchorSide) {
    case 0:
        bubble->set_left(centreX - cw / 2.0f);
        // Measures the gap to the content, not to the bubble's edge. With sy = 300, a content
        // height of 50 and a bubble height of 70, my is 10 and the top 126, so the content spans
        // 136 to 186 and ends 114 above the anchor.
        bubble->set_top(sy - kHintGap - ch - my);
        break;
    case 1:
        bubble->set_left(centreX - cw / 2.0f);
        bubble->set_top(sy);
        break;
    case 2:
        bubble->set_left(sx - kHintGap - cw - mx);
        bubble->set_top(centreY - height(own) / 2.0f);
        break;
    case 3:
        bubble->set_left(sx + kHintGap);
        bubble->set_top(centreY - height(own) / 2.0f);
        break;
    default:
        break;
    }
}

void NotifyControl::stepScreenArrow(float swing, bool animate) {
    const float x = position.x, y = position.y;
    // Side 0 has no moving arrow; the hint only gets its stored size, and only while animating.
    if (screenSide == 0) {
        if (animate && hint) {
            hint->SetWidth(float(hintWidth));
            hint->SetHeight(float(hintHeight));
        }
        return;
    }
    if (arrow) {
        if (screenSide == 1)
            arrow->set_top(y - swing);
        else if (screenSide == 2)
            arrow->set_left(x + swing);
        else if (screenSide == 3)
            arrow->set_left(x - swing);
    }
    if (screenSide < 1 || screenSide > 3 || !hint)
        return;
    if (animate) {
        if (Hint* bubble = getHint())
            bubble->applyVisible(false);
        else
            hint->SetVisible(false);
        return;
    }
    hint->SetVisible(true);
    const float left = screenSide == 3 ? x + 382.0f : x + 82.0f;
    hint->set_left(left);
    hint->set_top(y);
    hint->SetWidth(screenSide == 2 ? 200.0f : 300.0f);
    hint->SetHeight(100.0f);
}

// Points at another control and follows it, since the target's rect is read anew at each update.
// Sides: 1 above, 2 to the right, 3 to the left; for others nothing moves.
void NotifyControl::stepControlArrow(float swing, bool animate) {
    if (!target)
        return;
    const Rect t = target->GetAbsoluteRect();
    const float centreX = (t.left + t.right) / 2.0f;
    const float centreY = (t.top + t.bottom) / 2.0f;
    float px = 0.0f, py = 0.0f;
    // For a target from 100 to 200 across and 300 to 340 down, the arrow's corner is (118, 236)
    // for side 1, (200, 288) for side 2 and (36, 288) for side 3.
    switch (screenSide) {
    case 1:
        px = centreX - 32.0f;
        py = t.top - 64.0f;
        break;
    case 2:
        px = t.right;
        py = centreY - 32.0f;
        break;
    case 3:
        px = t.left - 64.0f;
        py = centreY - 32.0f;
        break;
    default:
        break;
    }
    if (screenSide < 1 || screenSide > 3)
        return;
    if (arrow) {
        // Side 1 stands above the control, swinging up and down: the mirror of kinds 3 and 4
        // above their anchor.
        arrow->set_left(screenSide == 1 ? px : screenSide == 2 ? px + swing : px - swing);
        arrow->set_top(screenSide == 1 ? py - swing : py);
    }
    Hint* bubble = getHint();
    if (!bubble)
        return;
    if (animate)
        bubble->applyVisible(true);
    else
        bubble->SetVisible(false);
    // Without an arrow a rect of no size at its corner stands in, so the bubble still has
    // something to line up with.
    const Rect a = arrow ? arrow->GetAbsoluteRect() : Rect{px, py, px, py};
    if (!animate)
        return;
    const Rect c = bubble->getContentRect();
    const Rect own = bubble->GetAbsoluteRect();
    const float cw = width(c), w = width(own), h = height(own);
    const float arrowCentreY = (a.top + a.bottom) / 2.0f;
    if (screenSide == 1) {
        const float my = (h - height(c)) / 2.0f;
        bubble->set_left((a.left + a.right) / 2.0f - cw / 2.0f);
        // Counted from the target and not from the arrow, so the bubble stays still while the
        // arrow swings.
        bubble->set_top(t.top - kHintGap - height(c) - my);
        return;
    }
    // px carries no swing, so the bubble rests here too. On side 3 px is already 64 left of the
    // target, and 50 more puts the content's right edge 114 from it, the same gap as kHintGap: a
    // target at 500 gives px = 436 and a content edge at 386.
    bubble->set_left(screenSide == 2 ? px + kHintGap - (w - cw) / 2.0f
                                     : px - 50.0f - cw - (w - cw) / 2.0f);
    bubble->set_top(arrowCentreY - h / 2.0f);
}

// Works for side 2 only: the arrow swings to the right of position.x, and the bubble's content
// starts kHintGap from it, centred on the arrow's height.
void NotifyControl::stepScreenArrowHint(float swing, bool animate) {
    if (screenSide != 2)
        return;
    const float x = position.x;
    if (arrow)
        arrow->set_left(x + swing);
    Hint* bubble = getHint();
    if (!bubble)
        return;
    if (!animate) {
        bubble->SetVisible(false);
        return;
    }
    bubble->applyVisible(true);
    const Rect a = arrow ? arrow->GetAbsoluteRect() : Rect{x, position.y, x, position.y};
    const Rect c = bubble->getContentRect();
    const Rect own = bubble->GetAbsoluteRect();
    bubble->set_left(x + kHintGap - (width(own) - width(c)) / 2.0f);
    bubble->set_top((a.top + a.bottom) / 2.0f - height(own) / 2.0f);
}

// Lets a message rise from a point in the world and fade. The point is projected again at each
// update, so the message stays with it when the view moves.
void NotifyControl::stepFlyMessage() {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    Vector3f screen;
    if (ruvo::Renderer* renderer = device.getRenderer()) {
        // position is already in world units, so the world matrix passed is the identity.
        const ruvo::Matrix4f identity;
        renderer->projectPoint(screen, position, &identity);
    }
    const float elapsed = float(now() - startTime);
    if (hint) {
        // The hint is placed in fractions of the screen, hence the division; the lower limit of 1
        // keeps a device size of 0 from dividing by zero.
        const float w = std::max(1.0f, float(device.getWidth()));
        const float h = std::max(1.0f, float(device.getHeight()));
        hint->set_left(screen.x / w);
        // Rises by one pixel per 10 ms, so 100 pixels in its one second.
        hint->set_top((screen.y - elapsed / 10.0f) / h);
        hint->SetOpacity((3000.0f - elapsed) / 3000.0f);
    }
    // Ends two thirds opaque, not faded out.
    if (elapsed >= 1000.0f)
        release();
}

} // namespace grv
