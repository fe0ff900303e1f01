// The Windows user-interface subset the engine was written against, over SDL2: window classes
// and windows, a message queue delivering Windows-style messages (WM_ codes, parameters packed as
// a window procedure expects them), virtual-key codes with their characters, cursors, message
// boxes, the splash bitmap and the desktop size.
//
// Limits: one thread (the main thread) uses all of it. Decorations belong to the window manager,
// so a window's outer size is its client size. Focus is polled from SDL's window flags; with a
// headless driver ("offscreen", "dummy") no window ever gets input focus, so the window shown last
// counts as the foreground window. Message boxes that cannot be shown are logged. Linux has no
// source for keyboard-layout changes, session notices or power notices: nothing raises them, and
// their entry points stay for callers that raise them themselves. Another program's window is
// found, and brought to the front, through a local socket each window listens on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct SDL_Window;

namespace win {

using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using WORD = std::uint16_t;
using SHORT = std::int16_t;
using BYTE = std::uint8_t;
using LONG = std::int32_t;
using ATOM = std::uint16_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;
using HANDLE = void*;
using HINSTANCE = void*;
using HMENU = void*;
// A keyboard layout: language identifier in the low word, layout in the high word.
using HKL = std::uintptr_t;

struct WindowObject;
struct CursorObject;
struct GdiObject;
struct DeviceContext;
using HWND = WindowObject*;
using HCURSOR = CursorObject*;
using HICON = CursorObject*;
using HGDIOBJ = GdiObject*;
using HBITMAP = GdiObject*;
using HBRUSH = GdiObject*;
using HDC = DeviceContext*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

struct WNDCLASSEXA {
    UINT cbSize = sizeof(WNDCLASSEXA);
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
    HICON hIconSm = nullptr;
};

// What WM_CREATE's second parameter points to.
struct CREATESTRUCTA {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    DWORD style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    bool fErase = false;
    RECT rcPaint;
};

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 0;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;
};

// Window messages (the values Windows gives them).
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_INPUTLANGCHANGE = 0x0051;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_SIZING = 0x0214;
constexpr UINT WM_POWERBROADCAST = 0x0218;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_WTSSESSION_CHANGE = 0x02B1;
constexpr UINT WM_USER = 0x0400;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
// WM_SETCURSOR hit-test code of the client area.
constexpr LPARAM HTCLIENT = 1;
// Mouse key flags in the first parameter of pointer messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr int WHEEL_DELTA = 120;
// WM_POWERBROADCAST notices.
constexpr WPARAM PBT_APMQUERYSUSPEND = 0x0000;
constexpr WPARAM PBT_APMQUERYSUSPENDFAILED = 0x0002;
constexpr WPARAM PBT_APMSUSPEND = 0x0004;
constexpr WPARAM PBT_APMRESUMESUSPEND = 0x0007;
constexpr WPARAM PBT_APMPOWERSTATUSCHANGE = 0x000A;
constexpr WPARAM PBT_APMRESUMEAUTOMATIC = 0x0012;
// WM_WTSSESSION_CHANGE notices.
constexpr WPARAM WTS_SESSION_LOCK = 0x7;
constexpr WPARAM WTS_SESSION_UNLOCK = 0x8;

// Window and class styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_DBLCLKS = 0x0008;

// Window data indices.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
constexpr int GCLP_HCURSOR = -12;
constexpr int GCLP_HICON = -14;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// SetWindowPos flags; the insert-after handles are recorded, not acted on.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
extern const HWND HWND_TOP;
extern const HWND HWND_TOPMOST;
extern const HWND HWND_NOTOPMOST;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// Message boxes.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr int IDOK = 1;

// Images.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr int BLACK_BRUSH = 4;

// System cursors.
constexpr int IDC_ARROW = 32512;
constexpr int IDC_HAND = 32649;

// Keyboard layouts.
constexpr UINT KLF_ACTIVATE = 0x0001;
constexpr UINT KLF_REORDER = 0x0008;

// Virtual-key codes.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
// '0' to '9' and 'A' to 'Z' are their own codes.
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F4 = 0x73;
constexpr int VK_F10 = 0x79;
constexpr int VK_F12 = 0x7B;
constexpr int VK_F24 = 0x87;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;
constexpr int VK_OEM_3 = 0xC0;
constexpr int VK_OEM_4 = 0xDB;
constexpr int VK_OEM_5 = 0xDC;
constexpr int VK_OEM_6 = 0xDD;
constexpr int VK_OEM_7 = 0xDE;
constexpr int VK_OEM_102 = 0xE2;

// Parameter packing.
constexpr WORD LOWORD(std::uintptr_t value) {
    return static_cast<WORD>(value & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t value) {
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELPARAM(int low, int high) {
    return static_cast<LPARAM>((static_cast<DWORD>(high & 0xFFFF) << 16) |
                               static_cast<DWORD>(low & 0xFFFF));
}
constexpr WPARAM MAKEWPARAM(int low, int high) {
    return static_cast<WPARAM>(static_cast<DWORD>(MAKELPARAM(low, high)));
}
constexpr SHORT GET_WHEEL_DELTA_WPARAM(WPARAM wParam) {
    return static_cast<SHORT>(HIWORD(wParam));
}

// --- Set-up and diagnostics ------------------------------------------------------------------

// Starts SDL's video once (automatic mouse capture off, no signal handlers of SDL's own). When no
// display can be opened, the offscreen driver is tried. False when no driver works.
bool initVideo();
// True when the running video driver shows nothing ("offscreen", "dummy") or none runs.
bool isHeadless();
// Where the layer's own notes go (message boxes that cannot be shown, unreadable files); the
// default writes them to the standard error.
void setLogHook(std::function<void(const char* line)> hook);
// The name of a standard window message ("WM_SIZE"), or null for a number the table lacks.
const char* getMessageName(UINT message);
// The SDL window behind a window (the graphics layer makes its context on it); null for none.
SDL_Window* getSDLWindow(HWND window);

// --- Windows and classes ---------------------------------------------------------------------

HINSTANCE GetModuleHandleA(const char* moduleName);
// Re-registering a class name replaces its description.
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
// Sends WM_CREATE before returning; null when the class is unknown or SDL refuses the window.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* parameter);
// Sends WM_DESTROY, then removes the window and its queued messages.
bool DestroyWindow(HWND window);
// WM_CLOSE destroys the window, WM_PAINT validates it; everything else gives 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value);
bool SetWindowTextA(HWND window, const char* text);
bool SetWindowTextW(HWND window, const char16_t* text);
// True when the window was visible before.
bool ShowWindow(HWND window, int command);
// Sends WM_PAINT now when part of the window is invalid.
bool UpdateWindow(HWND window);
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// The outer rectangle for a client rectangle: decorations are the window manager's, so the
// rectangle stays as it is.
bool AdjustWindowRectEx(RECT* rect, DWORD style, bool menu, DWORD exStyle);
bool GetWindowRect(HWND window, RECT* rect);
bool GetClientRect(HWND window, RECT* rect);
bool ScreenToClient(HWND window, POINT* point);
bool InvalidateRect(HWND window, const RECT* rect, bool erase);
bool ValidateRect(HWND window, const RECT* rect);
// The desktop as a window: its rectangle is the primary display's.
HWND GetDesktopWindow();
HWND GetForegroundWindow();
// For a window of another program (found with FindWindow) this asks that program to bring its
// window to the front, which it does at its next PeekMessageA.
bool SetForegroundWindow(HWND window);
// A window of this program or of another program of the same user that shares the temporary
// folder, by its class name and title (both compared exactly). A null class or title matches any
// window of this program; other programs' windows are found only by both. A window of another
// program answers SetForegroundWindow only.
HWND FindWindowA(const char* className, const char* title);
HWND FindWindowW(const char16_t* className, const char16_t* title);
int GetSystemMetrics(int index);
// This platform has no resources: there is no icon to load.
HICON LoadIconA(HINSTANCE instance, int resourceId);
HGDIOBJ GetStockObject(int object);

// --- Messages --------------------------------------------------------------------------------

// Takes SDL's pending events into the queue, then hands out the first message. When the queue
// is empty, WM_PAINT is made for a window with an invalid area. Every message is handed out, in
// order: the window and range filters are not applied (the engine always asks for all).
bool PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT remove);
// Key records carry their characters, so no character messages are made.
bool TranslateMessage(const MSG* message);
LRESULT DispatchMessageA(const MSG* message);
bool PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// --- Painting --------------------------------------------------------------------------------

// A window cannot be painted beside its GL context, so a blit to a window goes to the window's
// paint handler, which draws the pixels with the renderer. The pixels are 0xAARRGGBB, top row
// first; pitch is in bytes; (x, y) is the destination in the client area. Without a handler
// nothing is drawn.
using PaintHandler = std::function<void(const std::uint32_t* pixels, int pitch, int width,
                                        int height, int x, int y)>;
void setPaintHandler(HWND window, PaintHandler handler);

// Validates the window.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
bool EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC CreateCompatibleDC(HDC dc);
bool DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Fills a BITMAP for a bitmap; the bytes written, 0 for anything else.
int GetObjectA(HGDIOBJ object, int size, void* out);
bool BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD operation);
bool DeleteObject(HGDIOBJ object);

// IMAGE_BITMAP: a BMP file (width and height at most 8192). IMAGE_CURSOR: a ".cur" file, the
// image nearest the asked size, scaled to it (0 keeps the file's size), with its hot spot. Only
// from files (LR_LOADFROMFILE); null, with a note in the log, when the file cannot be used.
HANDLE LoadImageA(HINSTANCE instance, const char* name, UINT type, int width, int height,
                  UINT flags);

// --- Cursors ---------------------------------------------------------------------------------

// IDC_ARROW and IDC_HAND: the system's cursors, shared, never destroyed.
HCURSOR LoadCursorA(HINSTANCE instance, int id);
// Null shows no cursor image. Returns the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The display count: the cursor shows while it is 0 or more. Returns the new count.
int ShowCursor(bool show);
bool DestroyCursor(HCURSOR cursor);
// The pointer's position on the desktop: the last position seen in the window it is in, else
// what SDL reports for the desktop.
bool GetCursorPos(POINT* point);

// --- Keyboard --------------------------------------------------------------------------------

// Bit 0x8000: the key is down; bit 1: it was pressed since the last query of this key (the
// query clears it). Kept from the key events taken into the queue.
SHORT GetAsyncKeyState(int virtualKey);
// 0x80 for keys down; bit 1 is the toggle of Caps Lock, Num Lock and Scroll Lock.
bool GetKeyboardState(BYTE state[256]);
// The character the key gives in the active layout (SDL's key for the scan code) with the shift,
// Caps Lock and Control state given. Returns the units written (0 or 1).
int ToUnicode(UINT virtualKey, UINT scanCode, const BYTE state[256], char16_t* buffer,
              int bufferSize, UINT flags);
// Keyboard layouts by their hexadecimal identifier ("00000409"); only recorded, since the active
// layout is the desktop's. Null for an unreadable identifier.
HKL LoadKeyboardLayoutA(const char* id, UINT flags);
HKL ActivateKeyboardLayout(HKL layout, UINT flags);
// The layout last activated (US English until one is).
HKL GetKeyboardLayout(DWORD thread);

// --- Message boxes ---------------------------------------------------------------------------

// Shown with SDL; when no box can be shown the caption and text go to the log. Returns IDOK.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type);

} // namespace win
