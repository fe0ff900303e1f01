// Keys: SDL's keys as virtual-key codes, the key state kept from the events taken into the queue,
// the character a key gives, and the keyboard-layout records.
//
// A key message's scan-code bits (16 to 24 of the second parameter) hold SDL's scan code, which
// the character translation turns back into the layout's key.
#include "window/window_internal.h"

#include <cstdlib>
#include <cstring>

namespace win {

namespace {

// Turns SDL key events into Windows key messages and answers questions about held keys from one
// shared record, not from SDL's live state. translateKey picks the virtual-key code, updates the
// record and packs the message, so the record is only as fresh as the last event handed to it.
// GetAsyncKeyState, GetKeyboardState and keyIsDown read it. ToUnicode combines the caller's
// key-state array with the layout key stored for the scan code; for a key that has not yet passed
// through translateKey, SDL's current layout is asked.
struct KeyState {
    bool down[256] = {};
    // Set by a press and cleared by GetAsyncKeyState, so a tap that starts and ends between two
    // queries is still reported.
    bool pressedSinceQuery[256] = {};
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;
    // The layout's key last seen for each scan code: a key's character follows what it gave.
    SDL_Keycode layoutKey[SDL_NUM_SCANCODES] = {};
    HKL layout = 0x04090409; // US English
};

// The record is never deleted, so key queries made while static objects are being destroyed still
// find it.
KeyState& keys() {
    static KeyState* s = new KeyState;
    return *s;
}

// The keypad's keys, 1 to 9, 0 and the decimal point, with Num Lock off.
const int kKeypadNavigation[] = {VK_END,  VK_DOWN, VK_NEXT,  VK_LEFT,   VK_CLEAR, VK_RIGHT,
                                 VK_HOME, VK_UP,   VK_PRIOR, VK_INSERT, VK_DELETE};

// Gives 0 for a key with no code here, which makes translateKey drop the event. Left and right
// modifiers share one code; sidedKey tells them apart.
int virtualKey(const SDL_Keysym& key) {
    const SDL_Scancode sc = key.scancode;
    // Letters follow the layout; a layout without Latin letters keeps the key's place.
    if (key.sym >= 'a' && key.sym <= 'z')
        return 'A' + (key.sym - 'a');
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return 'A' + (sc - SDL_SCANCODE_A);
    // Digits go by place, not by what the layout prints: the '1' key gives '1' even where it types
    // '&' unshifted. SDL orders 0 after 9, so 0 is left to the switch.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return '1' + (sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return VK_F1 + (sc - SDL_SCANCODE_F1);
    // SDL's codes for F13 to F24 do not follow F12, while the virtual-key codes run on: F13
    // becomes VK_F1 + 12.
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24)
        return VK_F1 + 12 + (sc - SDL_SCANCODE_F13);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_PERIOD) {
        int index = sc - SDL_SCANCODE_KP_1;
        if (!(key.mod & KMOD_NUM))
            return kKeypadNavigation[index];
        // Keypad 1 has index 0 and gives VK_NUMPAD0 + 1; keypad 0 has index 9 and the point index
        // 10.
        return index < 9 ? VK_NUMPAD0 + 1 + index : index == 9 ? VK_NUMPAD0 : VK_DECIMAL;
    }
    switch (sc) {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return VK_RETURN;
    case SDL_SCANCODE_ESCAPE:
        return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
        return VK_BACK;
    case SDL_SCANCODE_TAB:
        return VK_TAB;
    case SDL_SCANCODE_SPACE:
        return VK_SPACE;
    case SDL_SCANCODE_MINUS:
        return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS:
        return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET:
        return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET:
        return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH:
        return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON:
        return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE:
        return VK_OEM_7;
    case SDL_SCANCODE_GRAVE:
        return VK_OEM_3;
    case SDL_SCANCODE_COMMA:
        return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD:
        return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH:
        return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK:
        return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN:
        return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK:
        return VK_SCROLL;
    case SDL_SCANCODE_PAUSE:
        return VK_PAUSE;
    case SDL_SCANCODE_INSERT:
        return VK_INSERT;
    case SDL_SCANCODE_HOME:
        return VK_HOME;
    case SDL_SCANCODE_PAGEUP:
        return VK_PRIOR;
    case SDL_SCANCODE_DELETE:
        return VK_DELETE;
    case SDL_SCANCODE_END:
        return VK_END;
    case SDL_SCANCODE_PAGEDOWN:
        return VK_NEXT;
    case SDL_SCANCODE_RIGHT:
        return VK_RIGHT;
    case SDL_SCANCODE_LEFT:
        return VK_LEFT;
    case SDL_SCANCODE_DOWN:
        return VK_DOWN;
    case SDL_SCANCODE_UP:
        return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE:
        return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS:
        return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS:
        return VK_ADD;
    case SDL_SCANCODE_APPLICATION:
        return VK_APPS;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
        return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
        return VK_SHIFT;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        return VK_MENU;
    case SDL_SCANCODE_LGUI:
        return VK_LWIN;
    case SDL_SCANCODE_RGUI:
        return VK_RWIN;
    default:
        return 0;
    }
}

// The left or right code of a modifier key, 0 for other keys.
int sidedKey(SDL_Scancode sc) {
    switch (sc) {
    case SDL_SCANCODE_LSHIFT:
        return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
        return VK_RSHIFT;
    case SDL_SCANCODE_LCTRL:
        return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL:
        return VK_RCONTROL;
    case SDL_SCANCODE_LALT:
        return VK_LMENU;
    case SDL_SCANCODE_RALT:
        return VK_RMENU;
    default:
        return 0;
    }
}

void setKey(int key, bool down) {
    KeyState& k = keys();
    if (down)
        k.pressedSinceQuery[key] = true;
    k.down[key] = down;
}

// Pairs the strings by position: '2' is at index 2, so it gives '@'. Other characters come back
// unchanged. The test of c is needed because strchr finds the terminator when asked for zero.
char16_t shiftedUs(char16_t c) {
    static const char kPlain[] = "`1234567890-=[]\\;',./";
    static const char kShifted[] = "~!@#$%^&*()_+{}|:\"<>?";
    const char* at = std::strchr(kPlain, static_cast<char>(c));
    return c && at ? static_cast<char16_t>(kShifted[at - kPlain]) : c;
}

// Capitals of the Latin-1, Greek and Cyrillic letters a layout may give.
char32_t upperLetter(char32_t c) {
    // These capitals lie 0x20 below. 0xF7 is the division sign and 0x3C2 the final sigma, which
    // have no capital at that distance.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    if (c == 0xFF)
        return 0x178;
    return c;
}

// Gives 0 when the key has no character. Keypad digits and operators are settled from the virtual
// key first, so they do not depend on the layout or the scan code.
char32_t character(UINT vk, UINT scanCode, const BYTE state[256]) {
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    default:
        break;
    }
    if (scanCode >= SDL_NUM_SCANCODES)
        return 0;
    SDL_Keycode key = keys().layoutKey[scanCode];
    if (!key)
        key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scanCode));
    // SDL marks keys without a character, such as the arrows, with the mask bit. Delete is 0x7F
    // and would otherwise pass as a character.
    if (key <= 0 || (key & SDLK_SCANCODE_MASK) || key == SDLK_DELETE)
        return 0;
    if (key < 0x20)
        return key == SDLK_BACKSPACE || key == SDLK_TAB || key == SDLK_RETURN || key == SDLK_ESCAPE
                   ? key
                   : 0;
    const bool shift = state[VK_SHIFT] & 0x80;
    const bool caps = state[VK_CAPITAL] & 1;
    // Windows reports AltGr as Control with Alt, so that pair must type a character and not a
    // control code.
    const bool control = (state[VK_CONTROL] & 0x80) && !(state[VK_MENU] & 0x80);
    char32_t c = static_cast<char32_t>(key);
    if (control) { // control codes, as a console gives them
        // Ctrl+C gives 'c' - 'a' + 1 = 3.
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 1;
        return c == ' ' ? c : 0;
    }
    // Caps Lock reverses Shift for letters only; the digits and signs below look at Shift alone.
    const bool upper = shift != caps;
    if (c >= 'a' && c <= 'z')
        return upper ? c - 0x20 : c;
    if (c < 0x80)
        return shift ? shiftedUs(static_cast<char16_t>(c)) : c;
    return upper ? upperLetter(c) : c;
}

} // namespace

namespace detail {

bool translateKey(const SDL_KeyboardEvent& event, UINT& message, WPARAM& wParam, LPARAM& lParam) {
    const int vk = virtualKey(event.keysym);
    if (!vk)
        return false;
    KeyState& k = keys();
    const bool down = event.type == SDL_KEYDOWN;
    const bool wasDown = k.down[vk];
    // Read before the update: releasing Alt is itself a system-key message, though Alt is up
    // afterwards.
    const bool altBefore = k.down[VK_MENU];
    if (int sided = sidedKey(event.keysym.scancode)) {
        setKey(sided, down);
        int left = sided & ~1; // left and right codes are neighbours, left first
        // The shared code stays down while either side is held: letting go of left Shift with
        // right Shift down leaves VK_SHIFT down.
        setKey(vk, k.down[left] || k.down[left + 1]);
    } else {
        setKey(vk, down);
    }
    // The locks are copied from the event, not toggled here, so a change made while another
    // program had the keyboard is picked up with the next key.
    k.capsLock = event.keysym.mod & KMOD_CAPS;
    k.numLock = event.keysym.mod & KMOD_NUM;
    k.scrollLock = event.keysym.mod & KMOD_SCROLL;
    const unsigned scan = static_cast<unsigned>(event.keysym.scancode) & 0x1FF;
    k.layoutKey[scan] = event.keysym.sym;

    // Alt held, or F10, makes the system-key messages.
    const bool alt = down ? k.down[VK_MENU] : altBefore;
    const bool system = alt || vk == VK_F10;
    message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    wParam = static_cast<WPARAM>(vk);
    // For scan code 4 a first press gives 0x00040001, a repeat 0x40040001 and the release
    // 0xC0040001; with Alt held the first press gives 0x20040001.
    DWORD bits = 1 | (scan << 16); // repeat count 1
    if (alt)
        bits |= 1u << 29;
    if (!down || wasDown)
        bits |= 1u << 30; // the key was down before
    if (!down)
        bits |= 1u << 31;
    lParam = static_cast<LPARAM>(bits);
    return true;
}

bool keyIsDown(int virtualKey) {
    return virtualKey >= 0 && virtualKey < 256 && keys().down[virtualKey];
}

} // namespace detail

// The high bit tells held, the low bit pressed since the last call for this key. Reading uses up
// the low bit, so two callers polling one key take it from each other.
SHORT GetAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= 256)
        return 0;
    KeyState& k = keys();
    std::uint16_t result =
        (k.down[virtualKey] ? 0x8000 : 0) | (k.pressedSinceQuery[virtualKey] ? 1 : 0);
    k.pressedSinceQuery[virtualKey] = false;
    return static_cast<SHORT>(result);
}

// Bit 7 tells held and bit 0 a lock that is on, the form that character expects. Unlike
// GetAsyncKeyState, this clears nothing.
bool GetKeyboardState(BYTE state[256]) {
    if (!state)
        return false;
    const KeyState& k = keys();
    for (int i = 0; i < 256; ++i)
        state[i] = k.down[i] ? 0x80 : 0;
    state[VK_CAPITAL] |= k.capsLock ? 1 : 0;
    state[VK_NUMLOCK] |= k.numLock ? 1 : 0;
    state[VK_SCROLL] |= k.scrollLock ? 1 : 0;
    return true;
}

int ToUnicode(UINT virtualKey, UINT scanCode, const BYTE state[256], char16_t* buffer,
              int bufferSize, UINT) {
    if (!buffer || bufferSize < 1 || !state)
        return 0;
    char32_t c = character(virtualKey, scanCode, state);
    if (c >= 0x10000) // the first unit of the pair
        c = 0xD800 + ((c - 0x10000) >> 10);
    buffer[0] = static_cast<char16_t>(c);
    if (bufferSize > 1)
        buffer[1] = 0;
    return c ? 1 : 0;
}

// Takes up to eight hexadecimal digits and keeps the low 16 bits as the language, repeated in both
// halves: "00000409" gives 0x04090409. The layout is only recorded; the keys SDL reports do not
// change.
HKL LoadKeyboardLayoutA(const char* id, UINT flags) {
    if (!id || !*id || std::strlen(id) > 8)
        return 0;
    char* end = nullptr;
    unsigned long value = std::strtoul(id, &end, 16);
    if (*end != '\0')
        return 0;
    HKL language = value & 0xFFFF;
    HKL layout = (language << 16) | language;
    if (flags & KLF_ACTIVATE)
        keys().layout = layout;
    return layout;
}

// Returns the layout in force before, so that the caller can put it back; 0 is refused and changes
// nothing.
HKL ActivateKeyboardLayout(HKL layout, UINT) {
    if (!layout)
        return 0;
    HKL previous = keys().layout;
    keys().layout = layout;
    return previous;
}

HKL GetKeyboardLayout(DWORD) {
    return keys().layout;
}

} // namespace win
