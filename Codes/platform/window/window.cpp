// Windows, window classes, the message queue fed from SDL's events, focus, the desktop size and
// message boxes.
#include "window/window_internal.h"

#include "system/system.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

namespace win {

// Runs windows on top of SDL: PeekMessageA drains SDL's events, translate turns them into messages
// in one queue, and DispatchMessageA hands each to its window's procedure. CreateWindowExA needs a
// class registered earlier, starts the video system when needed and adds the window to a shared
// list. Handles are checked against that list before use. DestroyWindow takes the window out of
// the list, the queue and the pointer record before freeing it. Painting is not queued: a flag on
// the window makes PeekMessageA produce WM_PAINT once the queue is empty.
const HWND HWND_TOP = nullptr;
// Marker values, not addresses of windows; they must not be dereferenced. SetWindowPos ignores the
// argument they are meant for.
const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));

namespace {

struct WindowClass {
    WNDPROC procedure = nullptr;
    HCURSOR cursor = nullptr;
    HICON icon = nullptr;
    UINT style = 0;
};

// The pointer as the messages showed it: the window it is in and its client position there.
struct Pointer {
    HWND window = nullptr;
    int x = 0;
    int y = 0;
    bool inside = false;
};

// Kept for the whole process: windows may still be asked about while it exits.
struct State {
    std::function<void(const char*)> logHook;
    std::map<std::string, WindowClass> classes;
    std::vector<WindowObject*> windows;
    // Not a member of windows, so loops over that list pass it by; live accepts it separately.
    WindowObject desktop;
    std::deque<MSG> queue;
    // Stands for the foreground window when the video driver is headless, as no window gets the
    // focus there.
    HWND lastShown = nullptr;
    Pointer pointer;
    Uint32 buttons = 0; // SDL button mask
    // A failure is remembered too, so later calls to initVideo return false without trying again.
    int video = 0;      // 0 not started, 1 running, -1 failed
};

State& state() {
    static State* s = new State;
    return *s;
}

HWND windowById(Uint32 id) {
    for (WindowObject* w : state().windows)
        if (w->sdlId == id)
            return w;
    return nullptr;
}

// Input without a window (id 0) is kept; input for a window that is gone is not.
bool targetOf(Uint32 id, HWND& window) {
    window = windowById(id);
    return id == 0 || window != nullptr;
}

// A null window has its origin at 0, 0, so positions without a window are taken as screen
// positions.
void windowOrigin(HWND window, int& x, int& y) {
    x = y = 0;
    if (window && window->sdl)
        SDL_GetWindowPosition(window->sdl, &x, &y);
}

// Stamps the time and pointer position as the message is queued, not when it is read. Callers with
// a new pointer position must therefore call pointerAt first.
void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m;
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    GetCursorPos(&m.pt);
    state().queue.push_back(m);
}

// Buttons come from the mask passed in, Shift and Control from the key record, which follows the
// events translated so far.
WPARAM mouseKeys(Uint32 buttons) {
    WPARAM keys = 0;
    if (buttons & SDL_BUTTON_LMASK)
        keys |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK)
        keys |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK)
        keys |= MK_MBUTTON;
    if (detail::keyIsDown(VK_SHIFT))
        keys |= MK_SHIFT;
    if (detail::keyIsDown(VK_CONTROL))
        keys |= MK_CONTROL;
    return keys;
}

void pointerAt(HWND window, int x, int y) {
    Pointer& p = state().pointer;
    p.window = window;
    p.x = x;
    p.y = y;
    p.inside = true;
}

void translateButton(const SDL_MouseButtonEvent& e) {
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    UINT message;
    switch (e.button) {
    case SDL_BUTTON_LEFT:
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        break;
    case SDL_BUTTON_RIGHT:
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        break;
    case SDL_BUTTON_MIDDLE:
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        break;
    default:
        return; // the extra buttons have no messages here
    }
    HWND window;
    if (!targetOf(e.windowID, window))
        return;
    Uint32 mask = SDL_BUTTON(e.button);
    // Updated before the message is built: a left press carries MK_LBUTTON itself, and its release
    // no longer does.
    state().buttons = down ? (state().buttons | mask) : (state().buttons & ~mask);
    pointerAt(window, e.x, e.y);
    post(window, message, mouseKeys(state().buttons), MAKELPARAM(e.x, e.y));
}

void translateWheel(const SDL_MouseWheelEvent& e) {
    // SDL reports a "natural" scrolling device with the sign reversed; this undoes it.
    int steps = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
    HWND window;
    if (steps == 0 || !targetOf(e.windowID, window))
        return; // sideways only, or for a window that is gone
    pointerAt(window, e.mouseX, e.mouseY);
    int x, y;
    windowOrigin(window, x, y);
    // The distance travels in a signed 16-bit half of the parameter. Two steps of 120 give 240;
    // 300 steps would give 36000 and are held at 32767.
    int delta = std::clamp(steps * WHEEL_DELTA, -32768, 32767);
    // The wheel message carries screen coordinates, unlike the button and move messages, so the
    // window's origin is added.
    post(window, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(mouseKeys(state().buttons)), delta),
         MAKELPARAM(x + e.mouseX, y + e.mouseY));
}

// For events that carry no size of their own: the size is read from SDL, and a minimized window
// reports 0 x 0.
void postSize(HWND window, WPARAM kind) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window->sdl, &w, &h);
    post(window, WM_SIZE, kind, kind == SIZE_MINIMIZED ? 0 : MAKELPARAM(w, h));
}

void translateWindowEvent(const SDL_WindowEvent& e) {
    HWND window = windowById(e.windowID);
    if (!window)
        return;
    switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // SDL sends this event for sizes set by the program as well as by the user, so
        // SetWindowPos also leads to a WM_SIZE.
        post(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(e.data1, e.data2));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        postSize(window, SIZE_MINIMIZED);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        postSize(window, SIZE_MAXIMIZED);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        postSize(window, SIZE_RESTORED);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        post(window, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // Only marks the window; several exposures before the next paint so become a single
        // WM_PAINT.
        window->invalid = true;
        break;
    case SDL_WINDOWEVENT_ENTER:
        state().pointer.window = window;
        state().pointer.inside = true;
        post(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
             MAKELPARAM(static_cast<int>(HTCLIENT), static_cast<int>(WM_MOUSEMOVE)));
        break;
    case SDL_WINDOWEVENT_LEAVE:
        // From here on GetCursorPos asks SDL for the global position instead of using the last one
        // seen in the window.
        state().pointer.inside = false;
        post(window, WM_MOUSELEAVE, 0, 0);
        break;
    default:
        break; // focus is asked for, not told
    }
}

void translate(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEMOTION: {
        HWND window;
        if (!targetOf(e.motion.windowID, window))
            break;
        pointerAt(window, e.motion.x, e.motion.y);
        post(window, WM_MOUSEMOVE, mouseKeys(e.motion.state), MAKELPARAM(e.motion.x, e.motion.y));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        translateButton(e.button);
        break;
    case SDL_MOUSEWHEEL:
        translateWheel(e.wheel);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        HWND window;
        // The key state follows every key, whichever window had it.
        if (detail::translateKey(e.key, message, wParam, lParam) &&
            targetOf(e.key.windowID, window))
            post(window, message, wParam, lParam);
        break;
    }
    case SDL_WINDOWEVENT:
        translateWindowEvent(e.window);
        break;
    default:
        break; // SDL_QUIT follows a closed window, which WM_CLOSE already told
    }
}

// A missing driver counts as headless, so the question can be asked before video has started.
bool headlessDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

} // namespace

namespace detail {

// Text beyond 1023 characters is cut off. The line goes to the hook if one is set, else to the
// error stream, and no newline is added.
void note(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (state().logHook)
        state().logHook(line);
    else
        std::fprintf(stderr, "%s", line);
}

// Returns a copy of the list, so a caller can loop over it while windows are made or destroyed.
std::vector<WindowObject*> windowList() {
    return state().windows;
}

// Gives the handle back if it is the desktop or a listed window, else null. It compares addresses
// only, so a destroyed window's handle can be asked about.
WindowObject* live(HWND window) {
    if (window == &state().desktop)
        return window;
    auto& list = state().windows;
    return std::find(list.begin(), list.end(), window) != list.end() ? window : nullptr;
}

// A null text gives an empty string. Looking one unit ahead stays in bounds, as the current unit
// is not the terminator.
std::string utf16ToUtf8(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text) {
        char32_t c = *text;
        if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written below as
            // F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[1] - 0xDC00);
            ++text;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD; // a lone surrogate
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC takes this branch and becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace detail

// --- Set-up and diagnostics ------------------------------------------------------------------

bool initVideo() {
    State& s = state();
    if (s.video != 0)
        return s.video > 0;
    // Pointer messages come from inside the window only, and fatal signals stay with the crash
    // filter of the system layer.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // SDL reads such hints while it starts, so they are set before SDL_InitSubSystem.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        detail::note("Window layer: no display (%s); trying the offscreen driver\n",
                     SDL_GetError());
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            detail::note("Window layer: no video driver works (%s)\n", SDL_GetError());
            s.video = -1;
            return false;
        }
    }
    SDL_StopTextInput(); // key records carry their characters
    s.video = 1;
    return true;
}

bool isHeadless() {
    return !SDL_WasInit(SDL_INIT_VIDEO) || headlessDriver();
}

void setLogHook(std::function<void(const char*)> hook) {
    state().logHook = std::move(hook);
}

SDL_Window* getSDLWindow(HWND window) {
    WindowObject* w = detail::live(window);
    return w ? w->sdl : nullptr;
}

// --- Windows and classes ---------------------------------------------------------------------

HINSTANCE GetModuleHandleA(const char*) {
    static int module;
    return &module;
}

// Registering a name again overwrites its entry. Windows already made keep the procedure they
// copied, but share the entry SetClassLongPtrA changes. The result is the number of classes, so it
// is nonzero on success; windows are created by name, not by this number.
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc)
        return 0;
    WindowClass& c = state().classes[windowClass->lpszClassName];
    c.procedure = windowClass->lpfnWndProc;
    c.cursor = windowClass->hCursor;
    c.icon = windowClass->hIcon;
    c.style = windowClass->style;
    return static_cast<ATOM>(state().classes.size());
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* parameter) {
    auto found = className ? state().classes.find(className) : state().classes.end();
    if (found == state().classes.end()) {
        detail::note("CreateWindowEx: window class '%s' is not registered\n",
                     className ? className : "");
        return nullptr;
    }
    if (!initVideo())
        return nullptr;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if ((style & WS_POPUP) && !(style & WS_CAPTION))
        flags |= SDL_WINDOW_BORDERLESS;
    // The graphics layer makes its GL context on the window; without GL the window still opens.
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", x, y, std::max(width, 1),
                                       std::max(height, 1), flags | SDL_WINDOW_OPENGL);
    if (!sdl) {
        detail::note("CreateWindowEx: no GL window (%s)\n", SDL_GetError());
        sdl = SDL_CreateWindow(title ? title : "", x, y, std::max(width, 1), std::max(height, 1),
                               flags);
    }
    if (!sdl) {
        detail::note("CreateWindowEx: SDL_CreateWindow failed (%s)\n", SDL_GetError());
        return nullptr;
    }
    auto* window = new WindowObject;
    window->sdl = sdl;
    window->sdlId = SDL_GetWindowID(sdl);
    window->procedure = found->second.procedure;
    window->className = found->first;
    window->style = style;
    window->exStyle = exStyle;
    window->title = title ? title : "";
    // Listed before WM_CREATE is sent: the procedure may call functions that check the handle with
    // live, and they would refuse a window not yet in the list.
    state().windows.push_back(window);
    detail::publishWindow(window);

    // Filled by position, height before width and y before x; exchanging two of these integers
    // would still compile.
    CREATESTRUCTA create{parameter, instance, menu,  parent, height,    width,
                         y,         x,        style, title,  className, exStyle};
    // A procedure that answers -1 refuses the window. It is then destroyed in full, so the
    // procedure also receives WM_DESTROY.
    if (window->procedure(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if (style & WS_VISIBLE)
        ShowWindow(window, SW_SHOW);
    return window;
}

bool DestroyWindow(HWND window) {
    State& s = state();
    if (!detail::live(window) || window == &s.desktop)
        return false;
    // Sent while the handle still works, so the procedure can use the window a last time.
    window->procedure(window, WM_DESTROY, 0, 0);
    detail::unpublishWindow(window);
    // Comes after WM_DESTROY so that messages posted by the handler go as well. A WM_QUIT it
    // posted stays, as that one has no window.
    std::erase_if(s.queue, [window](const MSG& m) { return m.hwnd == window; });
    std::erase(s.windows, window);
    if (s.lastShown == window)
        s.lastShown = nullptr;
    if (s.pointer.window == window)
        s.pointer = Pointer();
    SDL_DestroyWindow(window->sdl);
    delete window;
    return true;
}

// A procedure that passes WM_PAINT here gets its window marked valid; otherwise PeekMessageA would
// return the same paint message without end.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE)
        DestroyWindow(window);
    else if (message == WM_PAINT)
        ValidateRect(window, nullptr);
    return 0;
}

// Returns the old value. 0 can mean a refused handle, an unknown index or simply an old value of
// 0.
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    WindowObject* w = detail::live(window);
    if (!w || w == &state().desktop)
        return 0;
    LONG_PTR previous = GetWindowLongPtrA(window, index);
    switch (index) {
    case GWLP_USERDATA:
        w->userData = value;
        break;
    case GWL_STYLE:
        w->style = static_cast<DWORD>(value);
        // The same rule as at creation: a popup without a caption has no border.
        SDL_SetWindowBordered(w->sdl, (w->style & WS_POPUP) && !(w->style & WS_CAPTION) ? SDL_FALSE
                                                                                        : SDL_TRUE);
        break;
    case GWL_EXSTYLE:
        w->exStyle = static_cast<DWORD>(value);
        break;
    default:
        return 0;
    }
    return previous;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    WindowObject* w = detail::live(window);
    if (!w)
        return 0;
    switch (index) {
    case GWLP_USERDATA:
        return w->userData;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->exStyle);
    default:
        return 0;
    }
}

// Changes the class, so all windows of that class share the new cursor or icon. Any other index
// changes nothing and gives 0.
LONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value) {
    WindowObject* w = detail::live(window);
    if (!w || w == &state().desktop)
        return 0;
    WindowClass& c = state().classes[w->className];
    LONG_PTR previous = 0;
    if (index == GCLP_HCURSOR) {
        previous = reinterpret_cast<LONG_PTR>(c.cursor);
        c.cursor = reinterpret_cast<HCURSOR>(value);
    } else if (index == GCLP_HICON) {
        previous = reinterpret_cast<LONG_PTR>(c.icon);
        c.icon = reinterpret_cast<HICON>(value);
    }
    return previous;
}

bool SetWindowTextA(HWND window, const char* text) {
    WindowObject* w = detail::live(window);
    if (!w || !w->sdl)
        return false;
    // The title goes to SDL and into the record first, and only then is the window published
    // again.
    SDL_SetWindowTitle(w->sdl, text ? text : "");
    w->title = text ? text : "";
    detail::publishWindow(w);
    return true;
}

bool SetWindowTextW(HWND window, const char16_t* text) {
    return SetWindowTextA(window, detail::utf16ToUtf8(text).c_str());
}

// The result tells whether the window was visible before, not whether the call worked: showing a
// hidden window for the first time returns false.
bool ShowWindow(HWND window, int command) {
    WindowObject* w = detail::live(window);
    if (!w || !w->sdl)
        return false;
    bool wasVisible = (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN) != 0;
    switch (command) {
    case SW_HIDE:
        SDL_HideWindow(w->sdl);
        if (state().lastShown == w)
            state().lastShown = nullptr;
        break;
    case SW_MINIMIZE:
        SDL_MinimizeWindow(w->sdl);
        break;
    case SW_SHOWMINIMIZED:
        SDL_ShowWindow(w->sdl);
        SDL_MinimizeWindow(w->sdl);
        break;
    case SW_RESTORE:
        SDL_ShowWindow(w->sdl);
        SDL_RestoreWindow(w->sdl);
        state().lastShown = w;
        break;
    default:
        SDL_ShowWindow(w->sdl);
        state().lastShown = w;
        break;
    }
    if (!wasVisible && command != SW_HIDE)
        w->invalid = true; // a newly shown window paints
    return wasVisible;
}

// Sends WM_PAINT straight to the procedure, ahead of messages still queued. The flag is not
// cleared here; the procedure does that through BeginPaint, ValidateRect or DefWindowProcA.
bool UpdateWindow(HWND window) {
    WindowObject* w = detail::live(window);
    if (!w)
        return false;
    if (w->invalid)
        SendMessageA(w, WM_PAINT, 0, 0);
    return true;
}

// The stacking argument is ignored. Showing comes after moving and sizing, so a hidden window
// appears at its new place; if both show and hide are asked for, show wins.
bool SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
    WindowObject* w = detail::live(window);
    if (!w || !w->sdl)
        return false;
    if (!(flags & SWP_NOMOVE))
        SDL_SetWindowPosition(w->sdl, x, y);
    if (!(flags & SWP_NOSIZE))
        SDL_SetWindowSize(w->sdl, std::max(width, 1), std::max(height, 1));
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(w, SW_SHOW);
    else if (flags & SWP_HIDEWINDOW)
        ShowWindow(w, SW_HIDE);
    return true;
}

// Leaves the rectangle as it is: SDL's window sizes are those of the client area, so there is no
// frame to add.
bool AdjustWindowRectEx(RECT* rect, DWORD, bool, DWORD) {
    return rect != nullptr;
}

bool GetWindowRect(HWND window, RECT* rect) {
    WindowObject* w = detail::live(window);
    if (!w || !rect)
        return false;
    if (w == &state().desktop) {
        SDL_Rect bounds{0, 0, 0, 0};
        if (!detail::standInDesktopSize(bounds.w, bounds.h) && initVideo())
            SDL_GetDisplayBounds(0, &bounds);
        *rect = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
        return true;
    }
    int x, y, width, height;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    SDL_GetWindowSize(w->sdl, &width, &height);
    *rect = {x, y, x + width, y + height};
    return true;
}

bool GetClientRect(HWND window, RECT* rect) {
    RECT outer;
    if (!rect || !GetWindowRect(window, &outer))
        return false;
    *rect = {0, 0, outer.right - outer.left, outer.bottom - outer.top};
    return true;
}

// With the window at 100, 50 the screen point 130, 70 becomes 30, 20. A null window leaves the
// point unchanged.
bool ScreenToClient(HWND window, POINT* point) {
    if (!point || (window && !detail::live(window)))
        return false;
    int x, y;
    windowOrigin(window, x, y);
    point->x -= x;
    point->y -= y;
    return true;
}

// The rectangle is ignored: a window is either wholly valid or wholly invalid.
bool InvalidateRect(HWND window, const RECT*, bool) {
    if (!window) { // every window, as Windows does for a null window
        for (WindowObject* w : state().windows)
            w->invalid = true;
        return true;
    }
    WindowObject* w = detail::live(window);
    if (w)
        w->invalid = true;
    return w != nullptr;
}

bool ValidateRect(HWND window, const RECT*) {
    WindowObject* w = detail::live(window);
    if (w)
        w->invalid = false;
    return w != nullptr;
}

HWND GetDesktopWindow() {
    return &state().desktop;
}

HWND GetForegroundWindow() {
    State& s = state();
    for (WindowObject* w : s.windows)
        if (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_INPUT_FOCUS)
            return w;
    // Nothing takes focus from a window nobody sees.
    if (headlessDriver() && s.lastShown &&
        (SDL_GetWindowFlags(s.lastShown->sdl) & SDL_WINDOW_SHOWN))
        return s.lastShown;
    return nullptr;
}

bool SetForegroundWindow(HWND window) {
    WindowObject* w = detail::live(window);
    if (!w)
        return detail::raiseRemoteWindow(window);
    if (!w->sdl)
        return false;
    SDL_RaiseWindow(w->sdl);
    // Lets GetForegroundWindow report this window under a headless driver, provided it is shown.
    state().lastShown = w;
    return true;
}

// Answers only for the screen's width and height; other indexes, or a display that cannot be read,
// give 0.
int GetSystemMetrics(int index) {
    SDL_DisplayMode mode;
    if ((index == SM_CXSCREEN || index == SM_CYSCREEN) &&
        detail::standInDesktopSize(mode.w, mode.h))
        return index == SM_CXSCREEN ? mode.w : mode.h;
    if ((index != SM_CXSCREEN && index != SM_CYSCREEN) || !initVideo() ||
        SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return 0;
    return index == SM_CXSCREEN ? mode.w : mode.h;
}

HICON LoadIconA(HINSTANCE, int) {
    return nullptr;
}

// --- Messages --------------------------------------------------------------------------------

bool PeekMessageA(MSG* message, HWND, UINT, UINT, UINT remove) {
    State& s = state();
    if (!message)
        return false;
    detail::serveFindRequests();
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            translate(e);
    }
    if (!s.queue.empty()) {
        *message = s.queue.front();
        // Without PM_REMOVE the message stays at the front and the next call returns it again.
        if (remove & PM_REMOVE)
            s.queue.pop_front();
        return true;
    }
    // As on Windows, painting comes when nothing else is waiting, until the window is valid.
    for (WindowObject* w : s.windows) {
        // Made anew on each call and not taken from the queue, so PM_REMOVE does not end it. The
        // first invalid window in creation order is served until it becomes valid, then the next.
        if (w->invalid) {
            *message = MSG();
            message->hwnd = w;
            message->message = WM_PAINT;
            message->time = GetTickCount();
            return true;
        }
    }
    return false;
}

// Makes no character messages; a program gets the character of a key through ToUnicode.
bool TranslateMessage(const MSG*) {
    return false;
}

// Messages without a window, WM_QUIT among them, reach no procedure; the message loop has to look
// at them itself.
LRESULT DispatchMessageA(const MSG* message) {
    if (!message || !message->hwnd)
        return 0;
    return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

// A null window is allowed and queues a message that belongs to no window; a handle that is not
// live is refused.
bool PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && !detail::live(window))
        return false;
    post(window, message, wParam, lParam);
    return true;
}

// Calls the procedure at once, inside the caller, without touching the queue. A dead window gives
// 0, which a procedure may also return.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowObject* w = detail::live(window);
    if (!w || !w->procedure)
        return 0;
    return w->procedure(w, message, wParam, lParam);
}

// Takes its turn behind the messages already queued and carries the exit code in wParam.
void PostQuitMessage(int exitCode) {
    post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

// --- Pointer ---------------------------------------------------------------------------------

bool GetCursorPos(POINT* point) {
    if (!point)
        return false;
    const Pointer& p = state().pointer;
    // Uses the position from the last translated event, which matches the messages the program has
    // seen: 5, 8 in a window at 100, 50 gives 105, 58.
    if (p.inside) {
        int x, y;
        windowOrigin(p.window, x, y);
        *point = {x + p.x, y + p.y};
        return true;
    }
    int x = 0, y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_GetGlobalMouseState(&x, &y);
    *point = {x, y};
    return true;
}

// --- Message boxes ---------------------------------------------------------------------------

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    const char* body = text ? text : "";
    const char* title = caption ? caption : "";
    if (initVideo() && !headlessDriver()) {
        Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
        // These bits of the type select the icon. The bits for the buttons are not read, and the
        // answer is IDOK in every case.
        if ((type & 0xF0) == MB_ICONERROR)
            kind = SDL_MESSAGEBOX_ERROR;
        else if ((type & 0xF0) == MB_ICONEXCLAMATION)
            kind = SDL_MESSAGEBOX_WARNING;
        if (SDL_ShowSimpleMessageBox(kind, title, body, getSDLWindow(owner)) == 0)
            return IDOK;
    }
    // Reached under a headless driver, without video, or when SDL could not show the box, so the
    // text is not lost.
    detail::note("Message box \"%s\": %s\n", title, body);
    return IDOK;
}

int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type) {
    // The converted strings are temporaries that last until MessageBoxA returns. A null text or
    // caption becomes an empty string.
    return MessageBoxA(owner, detail::utf16ToUtf8(text).c_str(),
                       detail::utf16ToUtf8(caption).c_str(), type);
}

} // namespace win
