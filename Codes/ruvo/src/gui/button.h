// The button-like controls. ruvo::GUI::Button is a skinned push button ("RUVOButton", skin
// element "button-body") with a caption and an optional glyph picture; ruvo::GUI::CheckButton
// ("RUVOCheckButton") looks the same and shows visual state 5 while its checked flag is set;
// ruvo::GUI::CheckBox ("RUVOCheckBox", elements "checkbox-body" and "checkbox-select") draws a
// box and, while checked, its mark. A press plays "store/sounds/sfx_menu_click" (the disabled
// one "store/sounds/sfx_nothing"); screens learn of clicks through the container's events.
//
// Conventions the game's screens rely on:
// - `checked` is a plain field that screens read and write. A check box flips it on a click
//   (press and release on it, enabled) before event 1 is raised, so a screen reads the new
//   value on event 1. A check button flips on a key released while it has focus; clicks do not
//   toggle it: screens toggle the field themselves.
// - Layout properties: "caption", "glyph", "glyph-disabled", and the glyph scale, spelt
//   "glyphScale" for buttons and "glyphscale" for check buttons.
#pragma once

#include "gui/control.h"
#include "gui/control_listener.h"
#include "gui/part_parent.h"
#include "gui/text.h"
#include "gui/widget.h"

#include <cstdarg>
#include <memory>

namespace ruvo {
class Texture;
}

namespace ruvo::GUI {

// The listener role of buttons. Its key release shares the control's own OnKeyUp signature, so
// it is reached under another name: overriding one must not hide the other from a listener set
// with SetListener.
class ButtonListener : public ControlListener {
public:
    void OnKeyUp(const KeyEvent& key) final { OnListenedKeyUp(key); }

protected:
    virtual void OnListenedKeyUp(const KeyEvent&) {}
};

// What buttons and check buttons share: the body widget, the caption, the glyphs and the
// glyph scale, their layout properties and skin element.
class ButtonBase : public SkinnedControl, public ButtonListener {
public:
    ~ButtonBase() override;

    void DrawColored(std::uint32_t colour) override;
    void SetProperty(const char* property, const char* value) override;
    void SetSkin(SkinContainer* skin, const char* skinName) override;
    using SkinnedControl::OnKeyUp; // the control's handler; it calls the listener

    void SetCaptionF(const char16_t* format, ...);
    const char16_t* GetCaption() const { return caption.GetText(); }
    Caption& GetCaptionRecord() { return caption; }
    virtual bool SetGlyph(const char* path) = 0;
    // The content manager's texture; true when loaded.
    bool SetDisabledGlyph(const char* path);

    Texture* GetGlyph() const { return glyph; }
    Texture* GetDisabledGlyph() const { return disabledGlyph; }
    float GetGlyphScale() const { return glyphScale; }
    Widget* GetWidget() const { return widget.get(); }

protected:
    // glyphScaleProperty: the layout property's spelling for this class.
    ButtonBase(std::int32_t type, const char* name, ParentControl* parent,
               const char* glyphScaleProperty);

    std::unique_ptr<Widget> widget;
    Caption caption;
    Texture* disabledGlyph = nullptr; // the content manager's
    Texture* glyph = nullptr;
    float glyphScale = 1.0f;

private:
    const char* glyphScaleProperty;
};

class Button : public ButtonBase {
public:
    Button(const char* name, ParentControl* parent);

    void Draw() override;
    void SetOpacity(float value) override;
    void OnClick(std::int32_t, std::int32_t) override {}
    void OnDisabledInput() override {}

    // Null clears the glyph (and gives true); otherwise true when a texture was loaded.
    bool SetGlyph(const char* path) override;
    bool SetGlyphTexture(Texture* texture);
    // A part of texture, in texels; true when texture is not null.
    bool SetGlyphRegion(Texture* texture, const Rect& region);
    // The part SetGlyphRegion chose; null while the whole glyph shows.
    const Rect* GetGlyphRegion() const { return glyphRegionSet ? &glyphRegion : nullptr; }

private:
    Rect glyphRegion;
    bool glyphRegionSet = false;
};

class CheckButton : public ButtonBase {
public:
    CheckButton(const char* name, ParentControl* parent);

    void Draw() override;
    // Shows 5 while checked; remembers the state asked for.
    void SetState(std::int32_t value) override;

    bool SetGlyph(const char* path) override;
    bool SetGlyphTexture(Texture* texture);
    std::int32_t GetRequestedState() const { return requestedState; }

    bool checked = false;

protected:
    // As its own listener: a key released while focused flips checked.
    void OnListenedKeyUp(const KeyEvent& key) override;

private:
    std::int32_t requestedState = STATE_IDLE;
};

class CheckBox : public SkinnedControl {
public:
    CheckBox(const char* name, ParentControl* parent);
    ~CheckBox() override;

    void Draw() override;
    // Flips checked when the release completes a click on the enabled box.
    void OnPointerUp(std::int32_t button, std::int32_t px, std::int32_t py) override;
    void SetSkin(SkinContainer* skin, const char* skinName) override;

    // The parent of the box and mark parts: the box's rect in modes 0 and 2.
    ParentControl* GetPartParent() { return &partParent; }
    SkinnedControl* GetBodyPart() const;
    SkinnedControl* GetSelectPart() const;

    bool checked = false;

protected:
    bool HasOwnElement() const override { return false; }

    PartParent partParent;
    InnerPart body;
    InnerPart select;
};

} // namespace ruvo::GUI
