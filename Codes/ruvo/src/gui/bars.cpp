// The progress bar and the track bar.
#include "gui/bars.h"

#include "core/device_manager.h"
#include "gui/container.h"
#include "gui/skin.h"

#include <algorithm>

namespace ruvo::GUI {

// ---- ProgressBar ----------------------------------------------------------------------------

ProgressBar::ProgressBar(const char* name, ParentControl* parent)
    : SkinnedControl(CONTROL_PROGRESS_BAR, name, parent, false),
      partParent(this,
                 PartParent::mode(POSITIONING_PERCENTS) | PartParent::mode(POSITIONING_ORIENTED) |
                     PartParent::mode(POSITIONING_PROJECTED),
                 true, true),
      body(CONTROL_PROGRESS_BAR, &partParent), scale(CONTROL_PROGRESS_BAR, &partParent),
      upBody(CONTROL_PROGRESS_BAR, &partParent) {
    // Only the scale gets the fill mode, as it alone changes size with the progress.
    if (scale.widget)
        scale.widget->mode = WIDGET_FILL;
}

// Members are destroyed in reverse order of declaration, so the inner parts go before partParent,
// whose address they were given as their parent.
ProgressBar::~ProgressBar() = default;

void ProgressBar::Draw() {
    if (!visible)
        return;
    body.Draw();
    scale.Draw();
    upBody.Draw();
}

void ProgressBar::Show() {
    visible = true;
    for (InnerPart* part : parts())
        part->control->SetVisible(visible);
}

void ProgressBar::Hide() {
    visible = false;
    for (InnerPart* part : parts())
        part->control->SetVisible(visible);
}

// The bar keeps the real width, while the parts measure in fractions of the bar, so 1.0 spans it.
// The scale becomes full width too: call SetProgress or SetPercent afterwards to set the fill
// again.
void ProgressBar::SetWidth(float value) {
    width = value;
    for (InnerPart* part : parts())
        part->control->SetWidth(1.0f);
    scale->set_maxWidth(1.0f);
}

void ProgressBar::SetHeight(float value) {
    height = value;
    for (InnerPart* part : parts())
        part->control->SetHeight(1.0f);
    scale->set_maxHeight(1.0f);
}

// Only the oriented mode is handed down; for other values the parts keep the positioning they
// have.
void ProgressBar::set_positioning(std::int32_t value) {
    positioning = value;
    if (value == POSITIONING_ORIENTED)
        for (InnerPart* part : parts())
            part->control->set_positioning(POSITIONING_ORIENTED);
}

void ProgressBar::SetViewMatrix(const Matrix4f& m) {
    Control::SetViewMatrix(m);
    for (InnerPart* part : parts())
        part->control->SetViewMatrix(m);
}

void ProgressBar::set_orientation(std::int32_t value) {
    orientation = value;
    for (InnerPart* part : parts())
        part->control->set_orientation(value);
}

// The parts sit at 0 because their position is relative to the bar. This also clears the offset
// fillTo gives the scale, so place the bar before setting its progress.
void ProgressBar::set_left(float value) {
    x = value;
    for (InnerPart* part : parts())
        part->control->set_left(0.0f);
}

void ProgressBar::set_top(float value) {
    y = value;
    for (InnerPart* part : parts())
        part->control->set_top(0.0f);
}

void ProgressBar::SetOpacity(float value) {
    Control::SetOpacity(value);
    // Hands on the opacity field as the base call left it, not the raw argument.
    for (InnerPart* part : parts())
        part->control->SetOpacity(opacity);
}

void ProgressBar::SetSkin(SkinContainer* skin, const char* skinName) {
    SkinControl* entry =
        findSkinEntry(skin, CONTROL_PROGRESS_BAR, skinName,
                      "GUI::ProgressBar::SetSkin() Skin '%s' not found in container\n");
    // Without an entry the parts keep the skin they had.
    if (!entry)
        return;
    body.SetSkin(*entry, "progressbar-body");
    upBody.SetSkin(*entry, "progressbar-up-body");
    scale.SetSkin(*entry, "progressbar-scale");
}

// At x = 0.25, orientation 0 gives a width of 0.25; in oriented positioning the left edge also
// moves to 0.75, so the fill ends at the right edge. Orientation 1 gives top 0.75 and height 0.25,
// so the bar fills from the bottom up. Other orientations change nothing.
void ProgressBar::fillTo(float x) {
    if (orientation == 0) {
        scale->SetWidth(x);
        if (positioning == POSITIONING_ORIENTED)
            scale->set_left(1.0f - x);
    } else if (orientation == 1) {
        scale->set_top(1.0f - x);
        scale->SetHeight(x);
    }
}

void ProgressBar::SetProgress(float x) {
    // A negative progress would give a negative percent and fill.
    x = std::clamp(x, 0.0f, 1.0f);
    // The cast cuts the fraction off: 0.999 gives 99, so 100 is reported only for a full bar.
    percent = static_cast<std::uint8_t>(x * 100.0f);
    fillTo(x);
}

// The fill is the percent alone, as SetProgress gives it: where the body's picture sits in its
// atlas has nothing to do with how far the bar is filled.
void ProgressBar::SetPercent(std::int32_t p) {
    p = std::clamp(p, 0, 100);
    percent = static_cast<std::uint8_t>(p);
    fillTo(static_cast<float>(p) / 100.0f);
}

// ---- TrackBar -------------------------------------------------------------------------------

TrackBar::TrackBar(const char* name, ParentControl* parent)
    : SkinnedControl(CONTROL_TRACK_BAR, name, parent, false),
      partParent(this,
                 PartParent::mode(POSITIONING_PERCENTS) | PartParent::mode(POSITIONING_ORIENTED),
                 true),
      body(CONTROL_TRACK_BAR, &partParent), scale(CONTROL_TRACK_BAR, &partParent),
      point(CONTROL_TRACK_BAR, &partParent) {}

TrackBar::~TrackBar() = default;

void TrackBar::OnPointerDown(std::int32_t, std::int32_t, std::int32_t) {
    dragging = true;
}

void TrackBar::OnPointerUp(std::int32_t, std::int32_t, std::int32_t) {
    dragging = false;
}

// Only marks that the pointer moved. Draw reads the position itself, so several moves within one
// frame lead to a single event.
void TrackBar::OnPointerMove(std::int32_t, std::int32_t, std::int32_t) {
    changed = true;
}

void TrackBar::SetSkin(SkinContainer* skin, const char* skinName) {
    // The track bar reports a missing entry with the check box's text.
    SkinControl* entry =
        findSkinEntry(skin, CONTROL_TRACK_BAR, skinName,
                      "GUI::CheckBox::SetSkin() Skin '%s' not found in container\n");
    if (!entry)
        return;
    body.SetSkin(*entry, "trackbar-body");
    scale.SetSkin(*entry, "trackbar-scale");
    point.SetSkin(*entry, "trackbar-point");
}

// For a bar 200 pixels wide with the default pointWidth of 0.14, the value stays between 1 / 200 =
// 0.005 and 0.86.
void TrackBar::SetValue(float v) {
    const Rect r = GetAbsoluteRect();
    const float W = r.right - r.left;
    if (v > 1.0f - pointWidth)
        value = 1.0f - pointWidth;
    else if (W <= 0.0f) // no pixels to keep it within: only the range
        value = std::max(v, 0.0f);
    else if (v < 1.0f / W)
        value = 1.0f / W;
    else
        value = v;
}

float TrackBar::GetPointRight() const {
    // The clamp matters after a drag, which lets the value reach 1 - 0.95 * 0.14 = 0.867; adding
    // 0.14 would give 1.007.
    return std::clamp(value + pointWidth, 0.0f, 1.0f);
}

void TrackBar::Draw() {
    const Rect r = GetAbsoluteRect();
    const float W = r.right - r.left;
    const float H = r.bottom - r.top;
    bool endDrag = false;
    if (dragging) {
        point->SetState(STATE_PRESSED);
        const DeviceManager& device = DeviceManager::getInstance();
        // The release is noted here but applied at the end of Draw, so the last frame of a drag
        // still moves the point and can report it.
        endDrag = device.getLeftButtonReleased() == 1;
        const std::int32_t px = device.getPointerX();
        if (W > 0.0f) { // a bar of no width has no pixels to follow the pointer through
            const Rect p = point->GetAbsoluteRect();
            // Centres the point under the pointer. With the bar's left at 100, W = 200 and a point
            // of 0.14 (28 pixels), a pointer at 200 gives 0.07 + (200 - 100 - 28) / 200 = 0.43,
            // and the point's middle is at 0.5.
            value = point->GetWidth() * 0.5f +
                    (static_cast<float>(px) - r.left - (p.right - p.left)) / W;
            value = std::clamp(value, 0.0f, 1.0f - 0.95f * pointWidth);
        }
        // The mark is cleared only once an event has been sent, so holding the pointer still
        // reports nothing more.
        if (parent && parent->IsContainer() && changed) {
            parent->SendEvent(this, GUI_EVENT_TRACK_BAR_CHANGED, eventBits(value),
                              eventBits(static_cast<float>(px)), 0);
            changed = false;
        }
    } else {
        point->SetState(hovered ? STATE_HOVER : STATE_IDLE);
    }
    body.Draw();
    // The fill ends at the middle of the point: 0.43 + 0.07 = 0.5 of the bar.
    scale->SetWidth(value + pointWidth * 0.5f);
    scale.Draw();
    // A square in pixels: as high as wide.
    const float h = H > 0.0f ? (W / H) * pointWidth : 0.0f;
    point->SetWidth(pointWidth);
    point->SetHeight(h);
    point->set_left(value);
    // Centres the point vertically. With W = 200 and H = 40, h is 5 * 0.14 = 0.7 and the top 0.15;
    // if h exceeds 1, the top turns negative and the point overhangs both edges equally.
    point->set_top((1.0f - h) * 0.5f);
    point.Draw();
    if (endDrag)
        dragging = false;
}

} // namespace ruvo::GUI
