// The edit.
#include "gui/edit.h"

#include "core/string_utils.h"
#include "core/timer.h"
#include "graphics/texture.h"
#include "gui/font.h"
#include "gui/gui_material.h"
#include "gui/skin.h"
#include "gui/widget.h"
#include "resource/resource_manager.h"

#include <cstring>

namespace ruvo::GUI {

namespace {

// False when either string is null, so strcmp never gets a null pointer.
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// The application clock's accumulated milliseconds.
std::uint32_t now() {
    return Timer::getInstance().channels[Timer::APPLICATION_TIME].time;
}

// These two are compared with the record's key code; its character is looked at later, and just
// for keys that insert.
constexpr std::uint16_t kBackspace = 8;
constexpr std::uint16_t kDelete = 46;

Vector3f corner(float x, float y) {
    return {x, y, 0.0f};
}

} // namespace

// ---- Edit -----------------------------------------------------------------------------------

Edit::Edit(const char* name, ParentControl* parent)
    : SkinnedControl(CONTROL_EDIT, name, parent, false), widget(createDirectXWidget(this)),
      cursorTexture(ContentManager::getInstance().LoadTexture2D("store/textures/ui/text_cursor")) {
    // The edit is its own listener, so what the control passes on to its listener arrives at the
    // overrides in this class.
    SetListener(this);
}

// Defined here, where widget.h is included: the header only declares Widget, and unique_ptr needs
// the full type to delete it.
Edit::~Edit() = default;

bool Edit::isLetterOrDigit(char16_t c) {
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
        return true;
    // The feminine ordinal, the micro sign and the masculine ordinal count as letters although
    // they lie below the accented range tested next.
    if (c == 0x00AA || c == 0x00B5 || c == 0x00BA)
        return true;
    // The multiplication sign (D7) and the division sign (F7) sit in the middle of the accented
    // letters and are left out.
    if (c >= 0x00C0 && c <= 0x024F) // Latin-1 letters and Latin Extended-A and B
        return c != 0x00D7 && c != 0x00F7;
    // Starting at 0386 skips the signs at the front of the block; 0387 is a raised dot and 03F6 a
    // symbol.
    if (c >= 0x0370 && c <= 0x03FF) // Greek
        return c >= 0x0386 && c != 0x0387 && c != 0x03F6;
    if (c >= 0x0400 && c <= 0x052F) // Cyrillic and its supplement, without the signs
        return c < 0x0482 || c > 0x0489;
    return (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) || // kana
           (c >= 0x4E00 && c <= 0x9FFF) ||                                 // CJK ideographs
           (c >= 0xAC00 && c <= 0xD7A3) ||                                 // Hangul syllables
           (c >= 0xFF10 && c <= 0xFF19);                                   // full-width digits
}

// Shows the cursor at once and starts a full interval, so it stays solid while keys keep coming.
void Edit::restartBlink() {
    cursorVisible = true;
    blinking = true;
    lastToggle = now();
}

void Edit::OnKeyDown(const KeyEvent& key) {
    if (key.key == kBackspace) {
        if (text.empty() || cursor < 1)
            return;
        // cursor counts the characters before it, so the one to delete is at cursor - 1: with
        // "abc" and cursor 3, index 2 goes and cursor becomes 2.
        text.erase(static_cast<std::size_t>(cursor - 1), 1);
        --cursor;
        restartBlink();
        return;
    }
    // Delete is ignored, and so is a key without a character or with one that is no letter or
    // digit; none of them restarts the blink.
    if (key.key == kDelete || key.character == 0 || !isLetterOrDigit(key.character))
        return;
    // cursor equals the text's length here, since SetText puts it at the end and typing and
    // Backspace move it with the text. At 11 characters a further letter is dropped, but the blink
    // still restarts. SetText itself doesn't cut a text to maxLength.
    if (cursor < maxLength) {
        text.insert(static_cast<std::size_t>(cursor), 1, static_cast<char16_t>(key.character));
        ++cursor;
    }
    restartBlink();
}

void Edit::OnFocusIn(std::int32_t ignored) {
    restartBlink();
    Control::OnFocusIn(ignored);
}

void Edit::OnFocusOut(std::int32_t ignored) {
    cursorVisible = false;
    blinking = false;
    Control::OnFocusOut(ignored);
}

void Edit::SetProperty(const char* property, const char* value) {
    if (is(property, "text") && value)
        SetText(toWString(value));
}

void Edit::SetSkin(SkinContainer* skin, const char* skinName) {
    // The edit reports a missing entry with the button's text.
    if (SkinElement* element =
            findSkinElement(skin, CONTROL_EDIT, skinName, "edit-body",
                            "GUI::Button::SetSkin() Skin '%s' not found in container\n"))
        SetElementsSkin(element);
}

void Edit::SetText(const std::u16string& value) {
    text = value;
    if (!text.empty() && text[0] == u'$') {
        // The caption does the translation; its result is copied back so that typing and Backspace
        // work on the translated characters and not on the key.
        caption.SetText(text.c_str());
        text = caption.GetText() ? caption.GetText() : u"";
    }
    cursor = static_cast<std::int32_t>(text.size());
}

Rect Edit::GetTextRect() {
    return reduceByPadding(GetAbsoluteRect(), padding);
}

void Edit::Draw() {
    if (!visible || !currentState)
        return;
    if (widget)
        widget->Draw();
    const Rect r = GetTextRect();
    Font* font = currentState->font;
    // Handed over on each draw, because OnKeyDown changes text without telling the caption.
    caption.SetText(text.c_str());
    if (font)
        caption.Draw(*font, r);

    // The cursor changes state about every 500 ms. The unsigned subtraction stays right when the
    // millisecond counter wraps round.
    if (blinking && now() - lastToggle > 500) {
        cursorVisible = !cursorVisible;
        lastToggle = now();
    }
    if (!cursorVisible || !font)
        return;
    flushScreen(); // the cursor lands on top of everything drawn before it
    float left, right, top, bottom;
    const char16_t* shown = caption.GetText();
    if (shown && *shown) {
        // MeasureGlyphInRect counts characters from 1, so k = cursor gives the cell just before
        // the cursor and its right edge is used. For cursor 0 the first cell is measured and its
        // left edge taken.
        const std::int32_t k = cursor > 0 ? cursor : 1;
        const Rect c = font->MeasureGlyphInRect(r, shown, k);
        const float middle = cursor > 0 ? c.right : c.left;
        // Half the cell's height on both sides makes the quad square: a cell from 100 to 132 with
        // its right edge at 240 gives a cursor from 224 to 256.
        const float half = (c.bottom - c.top) * 0.5f;
        left = middle - half;
        right = middle + half;
        top = c.top;
        bottom = c.bottom;
    } else {
        // Without a glyph to measure, the cursor goes to the middle of the text rect, where
        // centred text would begin, 32 pixels wide and one line high.
        const float centre = r.left + (r.right - r.left) * 0.5f;
        const Rect whole = GetAbsoluteRect();
        const float middle = whole.top + (whole.bottom - whole.top) * 0.5f;
        const float height = font->GetLineHeight();
        left = centre - 16.0f;
        right = centre + 16.0f;
        top = middle - height * 0.5f;
        bottom = middle + height * 0.5f;
    }
    // The order must match uv below: bottom left, top left, top right, bottom right.
    const Vector3f corners[4] = {corner(left, bottom), corner(left, top), corner(right, top),
                                 corner(right, bottom)};
    static const Vector2f uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    ScreenMaterial material;
    material.texture = cursorTexture;
    material.litMaterial = true;
    drawScreenQuad(corners, uv, material);
    flushScreen();
}

} // namespace ruvo::GUI
