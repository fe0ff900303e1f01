// ruvo::GUI::Edit ("RUVOEdit", skin element "edit-body"): a one-line text entry with a
// blinking cursor (the profile name). It takes the character of each key-down record while it
// has focus.
//
// Conventions the game's screens rely on: an edit accepts letters and digits (Latin, accented,
// Cyrillic and the other scripts' letters, whatever the C library's locale) up to maxLength
// (11) characters; Backspace removes the last one; GetText gives the typed text at once.
#pragma once

#include "gui/control.h"
#include "gui/control_listener.h"
#include "gui/text.h"

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>

namespace ruvo {
class Texture;
}

namespace ruvo::GUI {

class Widget;

class Edit : public SkinnedControl, public ControlListener {
public:
    Edit(const char* name, ParentControl* parent);
    ~Edit() override;

    void Draw() override;
    void OnKeyDown(const KeyEvent& key) override;
    using SkinnedControl::OnKeyUp;
    void OnFocusIn(std::int32_t ignored) override;
    void OnFocusOut(std::int32_t ignored) override;
    void SetProperty(const char* property, const char* value) override;
    void SetSkin(SkinContainer* skin, const char* skinName) override;
    void OnRelease() override {}

    // The whole text (a text starting with "$" is translated); the cursor goes to its end.
    void SetText(const std::u16string& value);
    const std::u16string& GetText() const { return text; }
    // The absolute rect reduced by the padding fractions.
    Rect GetTextRect();

    std::int32_t GetCursor() const { return cursor; }
    bool IsCursorVisible() const { return cursorVisible; }
    bool IsBlinking() const { return blinking; }
    std::int32_t maxLength = 11;

    // Letters and digits of any script the atlases show; the C library's locale plays no part.
    static bool isLetterOrDigit(char16_t c);

private:
    void restartBlink();

    bool cursorVisible = false;
    bool blinking = false;
    std::uint32_t lastToggle = 0;
    std::int32_t cursor = 0;
    Caption caption;
    std::unique_ptr<Widget> widget;
    Texture* cursorTexture = nullptr; // the content manager's
    std::u16string text;
};

} // namespace ruvo::GUI
