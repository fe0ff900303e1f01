// What the window layer's own files share: the objects behind the handles and the SDL event
// translation pieces. Not for callers of the layer.
#pragma once

#include "window/window.h"

#include <SDL.h>

#include <string>

namespace win {

struct WindowObject {
    SDL_Window* sdl = nullptr;
    std::uint32_t sdlId = 0;
    WNDPROC procedure = nullptr;
    std::string className;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR userData = 0;
    bool invalid = false; // part of it needs painting
    PaintHandler paintHandler;
};

struct CursorObject {
    SDL_Cursor* cursor = nullptr; // null where SDL has no such cursor (headless drivers)
    bool shared = false;          // system cursors are never destroyed
};

namespace detail {

// A note for the log (through the hook), printf-style.
void note(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The window when it is alive (the desktop included), else null.
WindowObject* live(HWND window);
std::string utf16ToUtf8(const char16_t* text);

// Keyboard: records the key event in the key state and gives its message; false for keys
// without a virtual-key code.
bool translateKey(const SDL_KeyboardEvent& event, UINT& message, WPARAM& wParam, LPARAM& lParam);
bool keyIsDown(int virtualKey);

// Cursors from ".cur" files; null with a note when the file cannot be used.
HCURSOR loadCursorFile(const std::string& path, int width, int height);
// Bitmaps from BMP files.
HBITMAP loadBitmapFile(const std::string& path);

} // namespace detail
} // namespace win
