// ruvo::GUI::List ("RUVOList"): a scrolling area that lays its items out as a column, a row or
// a grid, cut at its edges, with its own vertical ruvo::GUI::ScrollBar (no class name: drawn
// from the skins' "scrollbar-default" entry of type 10). The list has no look of its own.
//
// Conventions the game's screens rely on:
// - Items are added with AddItem and belong to the list; their GUI events go to the handler set
//   with SetItemsHandler. Items are placed in fractions of the list's rect whenever the list
//   changes (items, scrolling, layout settings), before it routes a pointer event and when it
//   draws, so an item below the view never catches a click where it once stood.
// - The grid (SetGridLayout) has cells of SetColumnWidth x SetRowHeight (fractions of the list;
//   0.25 each by default); items above the list's top are hidden, so they cannot be clicked.
// - The wheel scrolls by 0.05 of the scrollable range per step; HideScrollBar turns scrolling
//   off.
// - The layout property "tablealign" ("left", "right", "center") sets where grid rows start.
#pragma once

#include "gui/container.h"
#include "gui/control.h"
#include "gui/control_listener.h"
#include "gui/part_parent.h"
#include "gui/widget.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ruvo::GUI {

class MenuHandler;

class ScrollBar : public SkinnedControl, public ControlListener {
public:
    ScrollBar(const char* name, ParentControl* parent);
    ~ScrollBar() override;

    // Follow, then the slider, placed by the position; nothing while there is nothing to
    // scroll.
    void Draw() override;
    // The drag's position and the slider's height for this frame, without drawing; false when
    // there is nothing to scroll. The list follows before its items are placed and draws the
    // slider over them afterwards.
    bool Follow();
    void DrawSlider();
    void OnPointerLeave(std::int32_t) override {}
    void OnPointerDown(std::int32_t button, std::int32_t px, std::int32_t py) override;
    void OnPointerUp(std::int32_t button, std::int32_t px, std::int32_t py) override;
    void OnPointerMove(std::int32_t, std::int32_t, std::int32_t) override {}
    void SetSkin(SkinContainer* skin, const char* skinName) override;

    // Negative sizes count as 0.
    void SetContentSize(float value);
    void SetViewSize(float value);
    // The content's offset at the current position, in the sizes' unit.
    float GetOffset() const;
    void Reset();
    void ScrollUp();
    void ScrollDown();

    float GetPosition() const { return position; }
    bool IsDragging() const { return dragging; }
    SkinnedControl* GetSlider() const { return slider.control; }
    SkinnedControl* GetBody() const { return body.control; }

protected:
    bool HasOwnElement() const override { return false; }

private:
    // The visible share of the content, 0..1 (1 when there is no content).
    float visibleShare() const;
    void placeSlider(float share);

    PartParent partParent;
    InnerPart slider;
    InnerPart body;
    bool dragging = false;
    float contentSize = 0.0f;
    float viewSize = 0.0f;
    float position = 0.0f;
};

class List : public Control {
public:
    enum Layout : std::int32_t { LAYOUT_COLUMN = 0, LAYOUT_ROW = 1, LAYOUT_GRID = 2 };

    List(const char* name, ParentControl* parent);
    ~List() override;

    void Draw() override;
    bool HasContainer() override { return true; }
    Container* GetContainer() override { return &items; }
    Rect GetAbsoluteRect() override { return Control::GetAbsoluteRect(); }
    void OnPointerEnter(std::int32_t button, std::int32_t px, std::int32_t py) override;
    void OnPointerLeave(std::int32_t button) override;
    void OnPointerDown(std::int32_t button, std::int32_t px, std::int32_t py) override;
    void OnPointerUp(std::int32_t button, std::int32_t px, std::int32_t py) override;
    void OnPointerMove(std::int32_t button, std::int32_t px, std::int32_t py) override;
    void OnWheelForward(std::int32_t px, std::int32_t py) override;
    void OnWheelBack(std::int32_t px, std::int32_t py) override;
    void SetProperty(const char* property, const char* value) override;
    // The scroll bar's look: the given name is not used.
    void SetSkin(SkinContainer* skin, const char* skinName) override;

    // Takes ownership.
    void AddItem(Control* control);
    void SetItemsHandler(MenuHandler* handler) { items.SetHandler(handler); }
    void SetGridLayout();
    void SetColumnWidth(float value);
    void SetRowHeight(float value);
    // 0 right, 1 left, 2 centre (grid rows only).
    void SetTableAlign(std::int32_t value);
    void HideScrollBar();
    // Places every item (and the scroll bar) for the list's rect and scroll position as they
    // are now; done on each change the list makes, before it routes the pointer, and when it
    // draws.
    void arrange();
    // Items to the removed list (deleted later); DeleteAll deletes them now.
    void Clear();
    void DeleteAll();

    ParentControl* GetPartParent() { return &partParent; }
    ScrollBar& GetScrollBar() { return scrollBar; }
    std::int32_t GetLayout() const { return layout; }
    bool IsScrollBarShown() const { return scrollBarShown; }
    std::int32_t GetTableAlign() const { return tableAlign; }

private:
    // Items per grid row: at least 1.
    std::int32_t perRow() const;
    // The scroll bar's place and sizes; false for a list without area.
    bool placeScrollBar();
    void placeItems(std::vector<Control*>* toDraw);
    bool inScrollBar(std::int32_t px, std::int32_t py);
    // To the scroll bar's handler when the point lies on it, then to the items.
    void route(std::int32_t type, std::int32_t button, std::int32_t px, std::int32_t py,
               void (Control::*toBar)(std::int32_t, std::int32_t, std::int32_t));

    PartParent partParent;
    Container items;
    std::int32_t layout = LAYOUT_COLUMN;
    ScrollBar scrollBar;
    bool scrollBarShown = true;
    float columnWidth = 0.25f;
    float rowHeight = 0.25f;
    std::int32_t tableAlign = 0;
    std::vector<Control*> drawn; // Draw's own, kept for its capacity
};

} // namespace ruvo::GUI
