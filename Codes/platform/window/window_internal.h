// What the window layer's own files share: the objects behind the handles and the SDL event
// translation pieces. Not for callers of the layer.
#pragma once

#include "window/window.h"

#include <SDL.h>

#include <string>
#include <vector>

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
    std::string title;
    // Where other programs find the window (window_finder.cpp): the listening socket and the
    // connections accepted on it that have not yet said what they want.
    int listener = -1;
    std::vector<int> pending;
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

// Other programs find a window by its class and title: publishing (again after a new title)
// listens under that name, unpublishing stops, serving takes their requests to bring windows to
// the front. Serving runs on the main thread, from the message pump, at most every 100 ms of
// the tick count.
void publishWindow(WindowObject* window);
void unpublishWindow(WindowObject* window);
void serveFindRequests();
// Asks the program that owns a window found by FindWindow to bring it forward; false when the
// handle is no such window or the program cannot be reached.
bool raiseRemoteWindow(HWND window);
// The program's windows, the desktop aside, in creation order.
std::vector<WindowObject*> windowList();

// The desktop size of the displays a test put in place of the system's; false when there are
// none (SDL's displays count).
bool standInDesktopSize(int& width, int& height);

} // namespace detail
} // namespace win
