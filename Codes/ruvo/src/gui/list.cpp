// The list and its scroll bar.
#include "gui/list.h"

#include "core/device_manager.h"
#include "graphics/renderer.h"
#include "gui/gui_material.h"
#include "gui/skin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ruvo::GUI {

namespace {

// Lays child controls out as a column, a row or a grid inside the list's rect and scrolls them
// with a bar. The bar holds a position from 0 to 1 and the content and view sizes; placeScrollBar
// feeds it the sizes, and placeItems turns its offset into item places, as fractions of the list.
// AddItem and the layout setters run both through arrange, as does pointer routing, so hit tests
// see current places. Draw runs them again with the slider's drag followed in between, so the
// items move in the same frame as the slider.
constexpr float kScrollStep = 0.05f;

} // namespace

// ---- ScrollBar ------------------------------------------------------------------------------

ScrollBar::ScrollBar(const char* name, ParentControl* parent)
    : SkinnedControl(CONTROL_SCROLL_BAR, name, parent, false),
      partParent(this, PartParent::kAllModes, false), slider(CONTROL_TRACK_BAR, &partParent),
      body(CONTROL_TRACK_BAR, &partParent) {}

ScrollBar::~ScrollBar() = default;

// Nothing moves yet: the flag makes the next Follow read the pointer, so a press beside the slider
// also brings it there.
void ScrollBar::OnPointerDown(std::int32_t, std::int32_t, std::int32_t) {
    dragging = true;
}

void ScrollBar::OnPointerUp(std::int32_t, std::int32_t, std::int32_t) {
    dragging = false;
}

void ScrollBar::SetSkin(SkinContainer* skin, const char* skinName) {
    SkinControl* entry =
        findSkinEntry(skin, CONTROL_SCROLL_BAR, skinName,
                      "GUI::ScrollBar::SetSkin() Skin '%s' not found in container\n");
    if (!entry)
        return;
    body.SetSkin(*entry, "scroll-body");
    slider.SetSkin(*entry, "scroll-slider");
}

void ScrollBar::SetContentSize(float value) {
    contentSize = std::max(value, 0.0f);
}

void ScrollBar::SetViewSize(float value) {
    viewSize = std::max(value, 0.0f);
}

// With 1000 of content, 400 of view and position 0.5 the offset is 300; at position 1 it is 600,
// which leaves the last 400 in view. Content shorter than the view gives a negative value once the
// position is above 0, and placeItems turns that into 0.
float ScrollBar::GetOffset() const {
    return position == 0.0f ? 0.0f : (contentSize - viewSize) * position;
}

// A slider of full height is what DrawSlider takes for nothing to scroll, and two sizes of 0 make
// Follow return false until sizes are set again.
void ScrollBar::Reset() {
    slider->set_top(0.0f);
    slider->SetHeight(1.0f);
    contentSize = viewSize = position = 0.0f;
}

float ScrollBar::visibleShare() const {
    // Without content everything is visible (and nothing divides by 0).
    return contentSize > 0.0f ? std::clamp(viewSize / contentSize, 0.0f, 1.0f) : 1.0f;
}

// The slider's top can travel only over what its height leaves free: with a share of 0.4 and
// position 0.5 it lies at 0.6 * 0.5 = 0.3 of the bar.
void ScrollBar::placeSlider(float share) {
    if (position >= 1.0f)
        slider->set_top(1.0f - share);
    else if (position <= 0.0f)
        slider->set_top(0.0f);
    else
        slider->set_top((1.0f - share) * position);
}

void ScrollBar::ScrollUp() {
    // The step is a share of the scrollable range, not a length: with 600 to scroll, one step
    // moves the content by 30.
    position = std::clamp(position - kScrollStep, 0.0f, 1.0f);
    placeSlider(visibleShare());
}

void ScrollBar::ScrollDown() {
    position = std::clamp(position + kScrollStep, 0.0f, 1.0f);
    placeSlider(visibleShare());
}

bool ScrollBar::Follow() {
    if (contentSize == 0.0f && viewSize == 0.0f)
        return false;
    const float share = visibleShare();
    if (dragging) {
        const DeviceManager& device = DeviceManager::getInstance();
        const Rect r = GetAbsoluteRect();
        const float py = static_cast<float>(device.getPointerY());
        // A bar of no height has no positions to drag through.
        if (share < 1.0f && r.bottom > r.top && r.top - 50.0f < py && py < r.bottom + 50.0f) {
            // The pointer's place along the bar becomes the position: 300 on a bar from 100 to 500
            // gives 0.5. The 50 pixels accepted beyond either end clamp to 0 or 1, so a quick drag
            // past an end still reaches it.
            position = std::clamp((py - r.top) / (r.bottom - r.top), 0.0f, 1.0f);
            placeSlider(share);
        }
        // A release anywhere ends the drag once this frame has followed the pointer.
        if (device.getLeftButtonReleased() == 1)
            dragging = false;
    }
    // Set whether dragged or not, because the share changes with the content; DrawSlider decides
    // by this height.
    slider->SetHeight(share);
    return true;
}

void ScrollBar::DrawSlider() {
    if (slider->GetHeight() < 1.0f)
        slider.Draw();
}

void ScrollBar::Draw() {
    if (Follow())
        DrawSlider();
}

// ---- List -----------------------------------------------------------------------------------

List::List(const char* name, ParentControl* parent)
    : Control(CONTROL_LIST, name, parent), partParent(this, PartParent::kAllModes, true),
      items(&partParent), scrollBar("", &partParent) {}

List::~List() = default;

// A width of 0.25 gives 4 and 0.3 gives 3. A width above 1 floors to 0 and is raised to 1, as
// placeScrollBar divides by the result.
std::int32_t List::perRow() const {
    if (columnWidth <= 0.0f)
        return 1;
    return std::max(1, static_cast<std::int32_t>(std::floor(1.0f / columnWidth)));
}

void List::AddItem(Control* control) {
    items.AddChild(control);
    arrange();
}

void List::SetGridLayout() {
    layout = LAYOUT_GRID;
    arrange();
}

void List::SetColumnWidth(float value) {
    columnWidth = value;
    arrange();
}

void List::SetRowHeight(float value) {
    rowHeight = value;
    arrange();
}

void List::SetTableAlign(std::int32_t value) {
    tableAlign = value;
    arrange();
}

void List::HideScrollBar() {
    scrollBarShown = false;
    arrange();
}

void List::Clear() {
    items.RemoveAllChildren();
    scrollBar.Reset();
}

void List::DeleteAll() {
    // DeleteRemoved works on the removed list, so the items have to be moved there first.
    items.RemoveAllChildren();
    items.DeleteRemoved();
    scrollBar.Reset();
}

// Only stores the choice, without arranging as SetTableAlign does; the next arrange or Draw
// applies it. An unknown word keeps the current alignment.
void List::SetProperty(const char* property, const char* value) {
    if (!property || !value || std::strcmp(property, "tablealign") != 0)
        return;
    if (std::strcmp(value, "left") == 0)
        tableAlign = 1;
    else if (std::strcmp(value, "right") == 0)
        tableAlign = 0;
    else if (std::strcmp(value, "center") == 0)
        tableAlign = 2;
}

void List::SetSkin(SkinContainer* skin, const char*) {
    scrollBar.SetSkin(skin, "scrollbar-default");
}

// placeItems divides by the list's width and height, so it runs only after placeScrollBar has
// found both above 0.
void List::arrange() {
    if (placeScrollBar())
        placeItems(nullptr);
}

bool List::placeScrollBar() {
    const Rect R = Control::GetAbsoluteRect();
    const float W = R.right - R.left;
    const float H = R.bottom - R.top;
    // A list without area places nothing (its fractions would divide by 0).
    if (W <= 0.0f || H <= 0.0f)
        return false;
    // Pixel measures become fractions of the list: the bar is 20 wide, starts 30 from the right
    // edge and leaves 10 free above and below. In a list 400 wide the left is 1 - 30 / 400 = 0.925
    // and the width 0.05.
    scrollBar.set_left(1.0f - 30.0f / W);
    scrollBar.set_top(10.0f / H);
    scrollBar.SetWidth(20.0f / W);
    scrollBar.SetHeight((H - 20.0f) / H);

    const std::int32_t n = static_cast<std::int32_t>(items.GetChildren().size());
    const std::int32_t k = perRow();
    // Rounds up so that a part-filled row counts: 9 items at 4 a row give (9 + 3) / 4 = 3.
    const std::int32_t rows = (n + k - 1) / k;
    scrollBar.SetContentSize(H * rowHeight * static_cast<float>(rows));
    scrollBar.SetViewSize(H);
    return true;
}

// Every item gets its place, in view or not, so one below the view or scrolled away never
// keeps a place it had before; only those in view go to toDraw.
void List::placeItems(std::vector<Control*>* toDraw) {
    const Rect R = Control::GetAbsoluteRect();
    const float W = R.right - R.left;
    const float H = R.bottom - R.top;
    // arrange passes null because it only needs the places; Draw passes a vector to learn which
    // items to draw.
    auto shown = [toDraw](Control* item) {
        if (toDraw)
            toDraw->push_back(item);
    };
    const std::vector<Control*>& children = items.GetChildren();
    const std::int32_t n = static_cast<std::int32_t>(children.size());
    const std::int32_t k = perRow();

    float offset = 0.0f;
    if (scrollBarShown) {
        offset = scrollBar.GetOffset();
        // Also catches the negative offset of content shorter than the view, which would push the
        // items down.
        if (offset <= 0.05f)
            offset = 0.0f;
    }
    float y = scrollBarShown ? R.top - offset : R.top;

    if (layout == LAYOUT_COLUMN) {
        for (Control* item : children) {
            if (!item->IsVisible())
                continue;
            item->set_top((y - R.top) / H);
            // Leaves out only items that start below the bottom edge. Those above the top are
            // passed on too and are cut by Draw's scissor rect.
            if (y <= R.bottom)
                shown(item);
            y += item->GetHeight() * H;
        }
    } else if (layout == LAYOUT_ROW && n > 0) {
        // Centres the row as if each item were as wide as the first: three items of 0.2 start at
        // 0.5 - 0.3 = 0.2 of the list's width.
        float x = R.left + (0.5f - 0.5f * static_cast<float>(n) * children[0]->GetWidth()) * W;
        for (Control* item : children) {
            if (!item->IsVisible())
                continue;
            item->set_left((x - R.left) / W);
            item->set_top(0.0f);
            if (x <= R.right)
                shown(item);
            x += item->GetWidth() * W;
        }
    } else if (layout == LAYOUT_GRID) {
        // A column width of 0 or less places one item a row, as its single column counts.
        const float column = columnWidth > 0.0f ? columnWidth : 1.0f;
        const float cell = column * W;
        auto rowStart = [&](std::int32_t left) {
            if (tableAlign != 2)
                return R.left;
            // A short row is centred by the items it really holds: with cells of 0.25 and 2 items
            // left, it starts at 0.5 - 0.25 = 0.25 of the width.
            const float c = static_cast<float>(std::min(k, left));
            return R.left + W * 0.5f - column * c * W * 0.5f;
        };
        float x = rowStart(n);
        for (std::size_t i = 0; i < children.size(); ++i) {
            Control* item = children[i];
            if (y > R.bottom) {
                // Below the list: hidden, like everything after it.
                for (std::size_t j = i; j < children.size(); ++j)
                    children[j]->SetVisible(false);
                break;
            }
            // Tests the row's bottom edge, so a row cut by the list's top stays visible.
            if (y + H * rowHeight < R.top) {
                item->SetVisible(false); // above the top: not clickable
            } else {
                item->set_left((x - R.left) / W);
                item->set_top((y - R.top) / H);
                // Undoes the hiding of an earlier placing once the item is back in view. The grid
                // therefore overwrites a visibility set from elsewhere.
                item->SetVisible(true);
                shown(item);
            }
            x += cell;
            // The row ends when another cell would not fit. The next start needs the items still
            // to come: with n = 6 and i = 3 that is 2.
            if (x + cell > R.right) {
                y += H * rowHeight;
                x = rowStart(n - static_cast<std::int32_t>(i) - 1);
            }
        }
    }
}

void List::Draw() {
    if (!visible)
        return;
    Renderer* renderer = DeviceManager::getInstance().getRenderer();
    const Rect R = Control::GetAbsoluteRect();
    if (R.right <= R.left || R.bottom <= R.top)
        return;
    // Empties the pool before the scissor goes on, or quads queued earlier would be cut to this
    // list. The flush at the end likewise draws the list's own quads while the scissor still
    // holds.
    flushScreen();
    if (renderer) {
        renderer->setScissorRect(R.left, R.top, R.right, R.bottom);
        renderer->setRenderState(STATE_SCISSOR_TEST, 1);
    }

    // The list's rect may have moved and the slider been dragged since the last change: placed
    // again, then drawn as placed.
    placeScrollBar();
    // Has to stand between the two placings: it uses the sizes just set, and placeItems reads the
    // position it may change.
    const bool sliderDue = scrollBarShown && scrollBar.Follow();
    drawn.clear();
    placeItems(&drawn);
    for (Control* item : drawn)
        item->Draw();
    // Keeps no item pointers past the frame, since DeleteAll may free the items before the next
    // one.
    drawn.clear();

    // Over the items, where it can be seen and taken.
    if (sliderDue)
        scrollBar.DrawSlider();
    flushScreen();
    if (renderer)
        renderer->setRenderState(STATE_SCISSOR_TEST, 0);
}

bool List::inScrollBar(std::int32_t px, std::int32_t py) {
    return scrollBarShown && pointInRect(scrollBar.GetAbsoluteRect(), px, py);
}

void List::route(std::int32_t type, std::int32_t button, std::int32_t px, std::int32_t py,
                 void (Control::*toBar)(std::int32_t, std::int32_t, std::int32_t)) {
    // The list cannot see its rect change with its parent's: the items are placed again
    // before they are asked where the pointer is.
    arrange();
    if (inScrollBar(px, py))
        (scrollBar.*toBar)(button, px, py);
    // The items are told 0 for a move and BUTTON_LEFT for a press or release, whichever button
    // came in; only the bar gets the real one.
    items.OnPointer(type, px, py, type == POINTER_MOVE ? 0 : BUTTON_LEFT);
}

void List::OnPointerDown(std::int32_t button, std::int32_t px, std::int32_t py) {
    if (!visible)
        return;
    route(POINTER_DOWN, button, px, py, &Control::OnPointerDown);
    Control::OnPointerDown(button, px, py);
}

void List::OnPointerUp(std::int32_t button, std::int32_t px, std::int32_t py) {
    if (!visible)
        return;
    route(POINTER_UP, button, px, py, &Control::OnPointerUp);
    Control::OnPointerUp(button, px, py);
}

void List::OnPointerEnter(std::int32_t button, std::int32_t px, std::int32_t py) {
    if (visible)
        route(POINTER_MOVE, button, px, py, &Control::OnPointerEnter);
}

void List::OnPointerMove(std::int32_t button, std::int32_t px, std::int32_t py) {
    if (visible)
        route(POINTER_MOVE, button, px, py, &Control::OnPointerMove);
}

void List::OnPointerLeave(std::int32_t button) {
    if (!visible)
        return;
    if (scrollBarShown)
        scrollBar.OnPointerLeave(button);
    // A move to (0, 0) stands in for the leave. The bar ignores its own leave call, so a drag goes
    // on outside the list until Follow sees the button released.
    items.OnPointer(POINTER_MOVE, 0, 0, 0);
}

void List::OnWheelForward(std::int32_t, std::int32_t) {
    if (visible && scrollBarShown) {
        scrollBar.ScrollUp();
        arrange();
    }
}

void List::OnWheelBack(std::int32_t, std::int32_t) {
    if (visible && scrollBarShown) {
        scrollBar.ScrollDown();
        arrange();
    }
}

} // namespace ruvo::GUI
