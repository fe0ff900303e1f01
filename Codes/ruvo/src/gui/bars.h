// The bars, built from inner parts that fill the bar's area unless the bar moves or sizes them.
// ruvo::GUI::ProgressBar ("RUVOProgressBar", elements "progressbar-body", "progressbar-scale"
// and "progressbar-up-body", drawn in that order) fills its scale to a fraction; the game's
// combometer derives from it. ruvo::GUI::TrackBar ("RUVOTrackBar", elements "trackbar-body",
// "trackbar-scale", "trackbar-point") is a slider the player drags.
//
// Conventions the game's screens rely on:
// - SetProgress takes a fraction (0..1, outside values clamped), SetPercent 0..100.
// - A track bar's value is the point's left edge as a fraction of the bar (0 to
//   1 - pointWidth). While it is dragged it reports each change once per frame as event 13 to
//   its window's handler: a = the value's bits, b = the pointer's x as a float's bits (read them
//   with eventFloat, container.h). A track bar outside a window reports nothing.
#pragma once

#include "gui/control.h"
#include "gui/part_parent.h"
#include "gui/widget.h"

#include <array>
#include <cstdint>

namespace ruvo::GUI {

class ProgressBar : public SkinnedControl {
public:
    ProgressBar(const char* name, ParentControl* parent);
    ~ProgressBar() override;

    void Draw() override;
    // No skin check; the parts follow.
    void Show() override;
    void Hide() override;
    void SetWidth(float value) override;
    void SetHeight(float value) override;
    void set_positioning(std::int32_t value) override;
    void SetViewMatrix(const Matrix4f& m) override;
    void set_orientation(std::int32_t value) override;
    void set_left(float value) override;
    void set_top(float value) override;
    void SetOpacity(float value) override;
    void SetSkin(SkinContainer* skin, const char* skinName) override;

    // x in 0..1 (clamped).
    void SetProgress(float x);
    // p in 0..100 (clamped).
    void SetPercent(std::int32_t p);
    std::uint8_t GetPercent() const { return percent; }

    ParentControl* GetPartParent() { return &partParent; }
    SkinnedControl* GetBodyPart() const { return body.control; }
    SkinnedControl* GetScalePart() const { return scale.control; }
    SkinnedControl* GetUpBodyPart() const { return upBody.control; }

protected:
    bool HasOwnElement() const override { return false; }
    // The scale's fill along the orientation, from 0 to x.
    void fillTo(float x);
    // In drawing order.
    std::array<InnerPart*, 3> parts() { return {&body, &scale, &upBody}; }

    PartParent partParent;
    std::uint8_t percent = 0;
    InnerPart body;
    InnerPart scale;
    InnerPart upBody;
};

class TrackBar : public SkinnedControl {
public:
    TrackBar(const char* name, ParentControl* parent);
    ~TrackBar() override;

    // The drag's step, then body, fill and point.
    void Draw() override;
    void OnPointerDown(std::int32_t button, std::int32_t px, std::int32_t py) override;
    void OnPointerUp(std::int32_t button, std::int32_t px, std::int32_t py) override;
    void OnPointerMove(std::int32_t button, std::int32_t px, std::int32_t py) override;
    void SetSkin(SkinContainer* skin, const char* skinName) override;

    // Kept within one pixel and 1 - pointWidth; sends no event.
    void SetValue(float v);
    float GetValue() const { return value; }
    // value + pointWidth, within 0..1.
    float GetPointRight() const;
    bool IsDragging() const { return dragging; }

    ParentControl* GetPartParent() { return &partParent; }
    SkinnedControl* GetPointPart() const { return point.control; }
    SkinnedControl* GetScalePart() const { return scale.control; }

    float pointWidth = 0.14f;

protected:
    bool HasOwnElement() const override { return false; }

    PartParent partParent;
    float value = 0.0f;
    bool changed = false;
    bool dragging = false;
    InnerPart body;
    InnerPart scale;
    InnerPart point;
};

} // namespace ruvo::GUI
