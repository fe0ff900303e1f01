// The label.
#include "gui/label.h"

#include "core/logger.h"
#include "core/string_utils.h"
#include "gui/font.h"
#include "gui/skin.h"

#include <cstring>

namespace ruvo::GUI {

namespace {

// Draws and measures text by handing the control's box and the current state's font to the Caption
// base. Draw and GetTextRect both give up without text, state or font. GetAbsoluteRect answers
// with the text's rect, so the code here names Control::GetAbsoluteRect when it needs the
// control's own box; an unqualified call in GetTextRect would recurse without end.
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace

Label::Label(const char* name, ParentControl* parent)
    : SkinnedControl(CONTROL_LABEL, name, parent, false) {}

void Label::Draw() {
    const char16_t* shown = GetText();
    if (!visible || !currentState || !shown || !*shown || !currentState->font)
        return;
    Font& font = *currentState->font;
    // Keeps the font's RGB and puts this label's opacity in the top byte; 0.5 gives 127.
    font.colour = (font.colour & 0xFFFFFFu) | (static_cast<std::uint32_t>(opacity * 255.0f) << 24);
    Caption::Draw(font, Control::GetAbsoluteRect());
    // The font object outlives this draw, so its alpha goes back to opaque; otherwise the next
    // text drawn with it would take on this label's opacity.
    font.colour |= 0xFF000000u;
}

Rect Label::GetRect() {
    return Control::GetAbsoluteRect();
}

Rect Label::GetAbsoluteRect() {
    return GetTextRect();
}

Rect Label::GetTextRect() {
    const char16_t* shown = GetText();
    if (!currentState || !currentState->font || !shown || !*shown)
        return {};
    return MeasureText(*currentState->font, Control::GetAbsoluteRect());
}

void Label::SetProperty(const char* property, const char* value) {
    if (!property || !value)
        return;
    if (is(property, "text")) {
        SetTextFromLayout(utf8ToUtf16(value).c_str());
    } else if (is(property, "align")) {
        if (is(value, "left"))
            horizontalAlignment = 0;
        else if (is(value, "center"))
            horizontalAlignment = 1;
        else if (is(value, "right"))
            horizontalAlignment = 2;
    }
}

void Label::SetSkin(SkinContainer* skin, const char* skinName) {
    if (SkinElement* element =
            findSkinElement(skin, CONTROL_LABEL, skinName, "label-body",
                            "GUI::Label::SetSkin() Skin '%s' not found in container\n"))
        SetElementsSkin(element);
}

void Label::SetText(const char16_t* format, ...) {
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    SetTextV(format, args);
    va_end(args);
}

void Label::SetPlainText(const char16_t* value, std::int32_t count) {
    Caption::SetText(value, count);
}

} // namespace ruvo::GUI
