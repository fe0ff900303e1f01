// ruvo::GUI::Label ("RUVOLabel", skin element "label-body"): skinned text with an alignment,
// the most used control of the game. It is a Caption (text.h) drawn with its state's font.
//
// Conventions the game's screens rely on: a label's hit rect (and its container's bounds) is
// the rect of its text, so a label without text takes no pointer. SetText is printf-style; the
// layout property "text" is a format without arguments; "align" is "left", "center" or
// "right".
#pragma once

#include "gui/control.h"
#include "gui/text.h"

#include <cstdint>

namespace ruvo::GUI {

class Label : public SkinnedControl, public Caption {
public:
    Label(const char* name, ParentControl* parent);

    void Draw() override;
    // The control's own rect; GetAbsoluteRect is the text's.
    Rect GetRect() override;
    Rect GetAbsoluteRect() override;
    void SetProperty(const char* property, const char* value) override;
    void SetSkin(SkinContainer* skin, const char* skinName) override;
    // The rect the text covers in the control's rect; the zero rect without text or look.
    virtual Rect GetTextRect();

    // printf-style; a null format changes nothing.
    void SetText(const char16_t* format, ...);
    // Keys and escapes, no formatting.
    void SetPlainText(const char16_t* value, std::int32_t count = 0);
};

} // namespace ruvo::GUI
