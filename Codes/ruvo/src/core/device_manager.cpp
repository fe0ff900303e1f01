// The device manager: initialisation, the window procedure, the callback list and its
// dispatchers, the cursors, and the simplest main loop.
#include "core/device_manager.h"

#include "core/listener.h"
#include "core/logger.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "graphics/stub_renderer.h"
#include "resource/locale_manager.h"
#include "sound/al/openAL_sound_manager.h"
#include "sound/sound_content.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace ruvo {

using namespace win;

namespace {

constexpr std::int32_t kModifierLeftAlt = 256;
constexpr std::int32_t kModifierRightAlt = 512;
constexpr int kCursorSize = 48;

// Primary languages whose keyboard layouts the game accepts: English and the languages it is
// translated into.
const int kAcceptedLayouts[] = {0x19, 0x09, 0x0C, 0x10, 0x07, 0x0A, 0x02,
                                0x1A, 0x24, 0x27, 0x15, 0x22, 0x50};

bool isAltModifier(std::int32_t modifier) {
    return modifier == kModifierLeftAlt || modifier == kModifierRightAlt;
}

// Each event takes functions of one shape; listeners have an operation for every event.
bool fitsEvent(const DeviceCallback& entry) {
    const auto& target = entry.target;
    if (entry.kind == DeviceCallback::LISTENER)
        return std::holds_alternative<IListener*>(target);
    switch (entry.event) {
    case EVENT_KEY:
        return std::holds_alternative<KeyCallback>(target);
    case EVENT_POINTER_MOVED:
    case EVENT_WINDOW_RESIZED:
        return std::holds_alternative<PositionCallback>(target);
    case EVENT_POINTER_RELEASED:
    case EVENT_POINTER_PRESSED:
        return std::holds_alternative<ButtonCallback>(target);
    case EVENT_APPLICATION_INIT:
    case EVENT_APPLICATION_DRAW:
    case EVENT_APPLICATION_CLOSE:
        return std::holds_alternative<NotifyCallback>(target);
    default:
        return false;
    }
}

} // namespace

DeviceManager& DeviceManager::getInstance() {
    static DeviceManager* instance = new DeviceManager();
    return *instance;
}

DeviceManager::DeviceManager() {
    // The window layer's own notes belong in the log.
    win::setLogHook([](const char* line) { Logger::getInstance().writeWarning(line); });
}

DeviceManager::~DeviceManager() {
    if (window) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    if (splash)
        DeleteObject(splash);
    if (soundManagerType == 2)
        registerSoundContent(nullptr);
    delete soundManager; // first: its thread reads this object's flags
    if (gameCursor)
        DestroyCursor(gameCursor);
    delete renderer;
}

// --- Initialisation ---------------------------------------------------------------------------

bool DeviceManager::Init() {
    Logger& log = Logger::getInstance();
    colourDepth = 32;
    windowX = 0;
    windowY = 0;
    desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    desktopHeight = GetSystemMetrics(SM_CYSCREEN);

    if (rendererType == 2) {
        setRenderer(new StubRenderer(this));
        renderer->createDirect3D(); // the device's creation checks for the object itself
    } else {
        log.error("DeviceManager::Init() Renderer type not defined.\n");
        return false;
    }

    moduleInstance = GetModuleHandleA(nullptr);
    getGpuInfo();

    systemCursorMode = false;
    gameCursor = loadCursor("store/cursor.cur");
    currentCursor = gameCursor;

    WNDCLASSEXA windowClass;
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = &DeviceManager::windowProcedure;
    windowClass.hInstance = moduleInstance;
    windowClass.hIcon = LoadIconA(moduleInstance, 1002);
    windowClass.hbrBackground = GetStockObject(BLACK_BRUSH);
    windowClass.lpszClassName = "RuvoWnd";
    RegisterClassExA(&windowClass);

    log.warning("DeviceManager window: %ix%i and native: %ix%i\n", width, height,
                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (!createWindow()) {
        if (fullscreen)
            ShowCursor(true);
        log.error("DeviceManager::Init() The window could not be created.\n");
        return false;
    }

    ShowCursor(true);
    keyboardLayout = LoadKeyboardLayoutA("00000409", KLF_ACTIVATE);
    splash = static_cast<HBITMAP>(LoadImageA(nullptr, "store\\loading_picture.bmp", IMAGE_BITMAP, 0,
                                             0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));

    initialised = renderer->onApplicationInit();
    if (!initialised) {
        log.error("DeviceManager::Init() Renderer initialization failed.\n");
        return false;
    }

    if (soundManagerType == 2) {
        auto* openAL = new OpenALSoundManager();
        // The sound thread follows the window: it reads these flags, which only this thread
        // writes.
        openAL->setWindowStateSource([this] {
            return SoundWindowState{fullscreen, focused, locked};
        });
        soundManager = openAL;
        registerSoundContent(openAL);
    } else if (soundManagerType == 0) {
        log.error("DeviceManager::Init() Sound manager type not defined.\n");
        return false;
    }
    if (!soundManager || !soundManager->isInitialized()) {
        ShowWindow(window, SW_HIDE);
        log.warning("DeviceManager::Init() Sound manager initialization failed.\n");
        MessageBoxW(nullptr, LocaleManager::getInstance().getStringW("no_sound_note").c_str(), u"",
                    MB_ICONEXCLAMATION);
        ShowWindow(window, SW_SHOWDEFAULT);
    }

    focused = GetForegroundWindow() == window;
    // There are no session notices or desktop composition to register for on this platform.

    if (initialised) {
        dispatchApplicationInit();
        run();
    }
    if (splash) {
        DeleteObject(splash);
        splash = nullptr;
    }
    return true;
}

bool DeviceManager::createWindow() {
    DWORD exStyle = fullscreen ? WS_EX_APPWINDOW : 0;
    DWORD style = fullscreen ? WS_POPUP | WS_VISIBLE : WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT outer{windowX, windowY, windowX + width, windowY + height};
    AdjustWindowRectEx(&outer, style, false, exStyle);
    const int outerWidth = outer.right - outer.left;
    const int outerHeight = outer.bottom - outer.top;
    windowX = (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2;
    windowY = (GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2;

    window = CreateWindowExA(exStyle, "RuvoWnd", "GRV", style, windowX, windowY, outerWidth,
                             outerHeight, nullptr, nullptr, moduleInstance, this);
    if (!window)
        return false;
    SetWindowTextW(window, LocaleManager::getInstance().getStringW("window_name").c_str());
    ShowWindow(window, SW_SHOW);
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    SetWindowPos(window, HWND_NOTOPMOST, desktop.right / 2 - outerWidth / 2,
                 desktop.bottom / 2 - outerHeight / 2, outerWidth, outerHeight, SWP_SHOWWINDOW);
    ValidateRect(window, nullptr);
    return true;
}

void DeviceManager::setWidth(std::int32_t value) {
    if (initialised) {
        Logger::getInstance().warning("DeviceManager::setWidth() Width can not be switched after "
                                      "application initialization\n");
        return;
    }
    width = value;
}

void DeviceManager::setHeight(std::int32_t value) {
    if (initialised) {
        Logger::getInstance().warning("DeviceManager::setHeight() Height can not be switched "
                                      "after application initialization\n");
        return;
    }
    height = value;
}

void DeviceManager::setRenderer(Renderer* value) {
    if (value != renderer)
        delete renderer;
    renderer = value;
}

// --- Queries ----------------------------------------------------------------------------------

Vector2f DeviceManager::getPointerPosition() const {
    return Vector2f{static_cast<float>(pointerX), static_cast<float>(pointerY)};
}

float DeviceManager::getAspectRatio() const {
    const std::int32_t longer = std::max(width, height);
    const std::int32_t shorter = std::min(width, height);
    return shorter > 0 ? static_cast<float>(longer) / static_cast<float>(shorter) : 1.0f;
}

bool DeviceManager::isCursorInWindow() const {
    POINT cursor;
    RECT outer;
    if (!GetCursorPos(&cursor) || !GetWindowRect(window, &outer))
        return false;
    return cursor.x > outer.left && cursor.x < outer.right && cursor.y > outer.top &&
           cursor.y < outer.bottom;
}

std::string DeviceManager::getMessageName(std::int32_t message) {
    const char* name = win::getMessageName(static_cast<UINT>(message));
    return name ? std::string(name) : strprintf("unknown Message: %d", message);
}

std::int32_t DeviceManager::getDesktopWidth() const {
    return GetSystemMetrics(SM_CXSCREEN);
}

std::int32_t DeviceManager::getDesktopHeight() const {
    return GetSystemMetrics(SM_CYSCREEN);
}

std::string DeviceManager::getUserName() const {
    char buffer[128] = {};
    passwd entry;
    passwd* found = nullptr;
    char scratch[1024];
    if (getpwuid_r(geteuid(), &entry, scratch, sizeof scratch, &found) == 0 && found)
        std::snprintf(buffer, sizeof buffer, "%s", found->pw_name);
    else if (const char* user = std::getenv("USER"))
        std::snprintf(buffer, sizeof buffer, "%s", user);
    return buffer;
}

std::int32_t DeviceManager::getPhysicalMemory() const {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    std::uint64_t bytes = pages > 0 && pageSize > 0 ? std::uint64_t(pages) * pageSize : 0;
    return static_cast<std::int32_t>(((bytes + 0xFFFFFF) >> 20) & ~std::uint64_t(0xF));
}

// --- Callback registry ------------------------------------------------------------------------

std::int32_t DeviceManager::addEntry(DeviceCallback entry, bool front) {
    if (!fitsEvent(entry)) {
        Logger::getInstance().error("DeviceManager::addCallback() Callback does not fit event %d\n",
                                    entry.event);
        return 0;
    }
    entry.id = ++lastId;
    if (front)
        callbacks.insert(callbacks.begin(), entry);
    else
        callbacks.push_back(entry);
    return entry.id;
}

std::int32_t DeviceManager::addCallback(KeyCallback function, std::int32_t event, bool front) {
    return addEntry({0, function, event, DeviceCallback::FUNCTION}, front);
}

std::int32_t DeviceManager::addCallback(PositionCallback function, std::int32_t event, bool front) {
    return addEntry({0, function, event, DeviceCallback::FUNCTION}, front);
}

std::int32_t DeviceManager::addCallback(ButtonCallback function, std::int32_t event, bool front) {
    return addEntry({0, function, event, DeviceCallback::FUNCTION}, front);
}

std::int32_t DeviceManager::addCallback(NotifyCallback function, std::int32_t event, bool front) {
    return addEntry({0, function, event, DeviceCallback::FUNCTION}, front);
}

std::int32_t DeviceManager::addListenerCallback(IListener* listener, std::int32_t event,
                                                bool front) {
    return addEntry({0, listener, event, DeviceCallback::LISTENER}, front);
}

bool DeviceManager::removeCallback(std::int32_t id) {
    auto found = std::find_if(callbacks.begin(), callbacks.end(),
                              [id](const DeviceCallback& entry) { return entry.id == id; });
    if (found == callbacks.end())
        return false;
    callbacks.erase(found);
    return true;
}

void DeviceManager::clearCallbacks() {
    callbacks.clear();
}

bool DeviceManager::hasCallback(std::int32_t id) const {
    return std::any_of(callbacks.begin(), callbacks.end(),
                       [id](const DeviceCallback& entry) { return entry.id == id; });
}

// --- Dispatch ---------------------------------------------------------------------------------

template <class Call> void DeviceManager::dispatch(std::int32_t event, Call call) {
    // Callbacks may change the list (a scene removing its entries): walk a copy and skip
    // entries that are gone by the time their turn comes.
    const std::vector<DeviceCallback> snapshot = callbacks;
    for (const DeviceCallback& entry : snapshot)
        if (entry.event == event && hasCallback(entry.id))
            call(entry);
}

void DeviceManager::dispatchKey(KeyEvent record) {
    if (!record.released && record.key == VK_F12 && renderer)
        renderer->saveScreenshot(
            strprintf("screenshot_%d.jpg", static_cast<int>(getCalendarTime())).c_str());
    if (!record.released && record.key == VK_RETURN && isAltModifier(record.modifier)) {
        setFullscreen(!fullscreen);
        if (renderer)
            renderer->resetDevice();
    }
    dispatch(EVENT_KEY, [&](const DeviceCallback& entry) {
        if (auto* function = std::get_if<KeyCallback>(&entry.target))
            (*function)(record);
    });
}

void DeviceManager::dispatchPointerMove(std::int32_t x, std::int32_t y) {
    pointerX = x;
    pointerY = y;
    dispatch(EVENT_POINTER_MOVED, [&](const DeviceCallback& entry) {
        if (auto* function = std::get_if<PositionCallback>(&entry.target))
            (*function)(x, y);
        else if (auto* listener = std::get_if<IListener*>(&entry.target))
            (*listener)->onPointerMove(x, y);
    });
}

void DeviceManager::dispatchPointerButton(bool released, std::int32_t button, std::int32_t x,
                                          std::int32_t y) {
    if (button == BUTTON_LEFT)
        leftButtonReleased = released ? 1 : 0;
    dispatch(released ? EVENT_POINTER_RELEASED : EVENT_POINTER_PRESSED,
             [&](const DeviceCallback& entry) {
                 if (auto* function = std::get_if<ButtonCallback>(&entry.target))
                     (*function)(x, y, button);
                 else if (auto* listener = std::get_if<IListener*>(&entry.target))
                     released ? (*listener)->onPointerUp(x, y, button)
                              : (*listener)->onPointerDown(x, y, button);
             });
}

void DeviceManager::dispatchResize(std::int32_t newWidth, std::int32_t newHeight) {
    dispatch(EVENT_WINDOW_RESIZED, [&](const DeviceCallback& entry) {
        if (auto* function = std::get_if<PositionCallback>(&entry.target))
            (*function)(newWidth, newHeight);
    });
}

void DeviceManager::dispatchApplicationInit() {
    dispatch(EVENT_APPLICATION_INIT, [](const DeviceCallback& entry) {
        if (auto* function = std::get_if<NotifyCallback>(&entry.target))
            (*function)();
        else if (auto* listener = std::get_if<IListener*>(&entry.target))
            (*listener)->onApplicationInit();
    });
}

void DeviceManager::dispatchApplicationDraw() {
    dispatch(EVENT_APPLICATION_DRAW, [](const DeviceCallback& entry) {
        if (auto* function = std::get_if<NotifyCallback>(&entry.target))
            (*function)();
        else if (auto* listener = std::get_if<IListener*>(&entry.target))
            (*listener)->onApplicationDraw();
    });
}

// --- Cursors ----------------------------------------------------------------------------------

HCURSOR DeviceManager::loadCursor(const char* fileName) {
    return static_cast<HCURSOR>(
        LoadImageA(nullptr, fileName, IMAGE_CURSOR, kCursorSize, kCursorSize, LR_LOADFROMFILE));
}

void DeviceManager::setCursor(HCURSOR cursor) {
    if (!systemCursorMode) {
        currentCursor = cursor;
        SetCursor(cursor);
        SetClassLongPtrA(window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
        SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                     MAKELPARAM(static_cast<int>(HTCLIENT), static_cast<int>(WM_MOUSEMOVE)));
        return;
    }
    currentCursor = LoadCursorA(nullptr, cursor == gameCursor ? IDC_ARROW : IDC_HAND);
    SetCursor(currentCursor);
}

void DeviceManager::setSystemCursor(bool on) {
    if (on) {
        setCursor(LoadCursorA(nullptr, IDC_ARROW));
        systemCursorMode = true;
    } else {
        systemCursorMode = false;
        setCursor(gameCursor);
    }
}

// --- Window procedure -------------------------------------------------------------------------

LRESULT DeviceManager::windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* device = reinterpret_cast<DeviceManager*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!device)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    return device->handleMessage(message, wParam, lParam);
}

LRESULT DeviceManager::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED)
            Logger::getInstance().warning("Minimize\n");
        else if (wParam == SIZE_MAXIMIZED)
            Logger::getInstance().warning("Maximize\n");
        dispatchResize(width, height); // the stored size, whatever the message says
        return 0;
    case WM_PAINT:
        paintSplash();
        return 0;
    case WM_CLOSE:
        if (fullscreen)
            ShowCursor(true);
        quit = true;
        std::exit(0);
    case WM_QUIT:
    case WM_ERASEBKGND:
    case WM_SIZING:
        return 0;
    case WM_SETCURSOR:
        SetCursor(currentCursor);
        return 0;
    case WM_INPUTLANGCHANGE:
        checkKeyboardLayout();
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        keyPressed(wParam, lParam);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        keyReleased(wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        dispatchPointerMove(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        dispatchPointerButton(message == WM_LBUTTONUP, BUTTON_LEFT, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        dispatchPointerButton(message == WM_RBUTTONUP, BUTTON_RIGHT, LOWORD(lParam),
                              HIWORD(lParam));
        return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        dispatchPointerButton(message == WM_MBUTTONUP, BUTTON_MIDDLE, LOWORD(lParam),
                              HIWORD(lParam));
        return 0;
    case WM_MOUSEWHEEL: {
        POINT at;
        GetCursorPos(&at);
        ScreenToClient(window, &at);
        dispatchPointerButton(
            true, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? BUTTON_WHEEL_FORWARD : BUTTON_WHEEL_BACK,
            at.x, at.y);
        return 0;
    }
    case WM_POWERBROADCAST:
        powerNotice(wParam);
        return 0;
    case WM_MOUSELEAVE:
        dispatchPointerMove(-1, -1);
        return 0;
    case WM_WTSSESSION_CHANGE:
        if (wParam == WTS_SESSION_LOCK || wParam == WTS_SESSION_UNLOCK)
            sessionLocked = wParam == WTS_SESSION_LOCK;
        checkActivity(static_cast<std::int32_t>(wParam));
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

KeyEvent DeviceManager::keyRecord(WPARAM wParam, LPARAM lParam, std::int32_t released) const {
    KeyEvent record;
    record.released = released;
    record.key = LOWORD(wParam);
    // Asked at the time the message is handled; the right Alt wins.
    bool left = GetAsyncKeyState(VK_LMENU) & 0x8000;
    bool right = GetAsyncKeyState(VK_RMENU) & 0x8000;
    record.modifier = right ? kModifierRightAlt : left ? kModifierLeftAlt : 0;
    BYTE state[256];
    GetKeyboardState(state);
    char16_t units[2] = {0, 0};
    ToUnicode(record.key, static_cast<UINT>(lParam >> 16) & 0x1FF, state, units, 2, 0);
    record.character = units[0];
    return record;
}

void DeviceManager::keyPressed(WPARAM wParam, LPARAM lParam) {
    KeyEvent record = keyRecord(wParam, lParam, 0);
    if (isAltModifier(record.modifier) && record.key == VK_F4) {
        if (fullscreen)
            ShowCursor(true);
        quit = true;
    }
    dispatchKey(record);
}

void DeviceManager::keyReleased(WPARAM wParam, LPARAM lParam) {
    dispatchKey(keyRecord(wParam, lParam, 1));
}

void DeviceManager::paintSplash() {
    PAINTSTRUCT paint;
    HDC target = BeginPaint(window, &paint);
    if (splash) {
        HDC memory = CreateCompatibleDC(target);
        HGDIOBJ previous = SelectObject(memory, splash);
        BITMAP info;
        GetObjectA(splash, sizeof info, &info);
        BitBlt(target, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
    EndPaint(window, &paint);
}

void DeviceManager::checkKeyboardLayout() {
    Logger& log = Logger::getInstance();
    const int primary = static_cast<int>(LOWORD(GetKeyboardLayout(0)) & 0x3FF);
    log.warning("Keyboard layout primary (%d)\n", primary);
    if (std::find(std::begin(kAcceptedLayouts), std::end(kAcceptedLayouts), primary) !=
        std::end(kAcceptedLayouts))
        return;
    log.warning("Keyboard layout %d not available\n", primary);
    ActivateKeyboardLayout(keyboardLayout, KLF_REORDER);
}

void DeviceManager::powerNotice(WPARAM code) {
    Logger::getInstance().warning("WM_POWERBROADCAST 0x%x\n", static_cast<unsigned>(code));
    switch (code) {
    case PBT_APMQUERYSUSPEND:
    case PBT_APMSUSPEND:
        ShowWindow(window, SW_MINIMIZE);
        processMessages();
        processMessages();
        suspended = true;
        break;
    case PBT_APMQUERYSUSPENDFAILED:
        // The system stays awake: frames go on.
        suspended = false;
        break;
    case PBT_APMRESUMESUSPEND:
    case PBT_APMRESUMEAUTOMATIC:
        suspended = false;
        skipFrame = true;
        break;
    default:
        break; // a power-status change (plugging in, battery level) is no suspension
    }
}

// --- Activity listeners -----------------------------------------------------------------------

void DeviceManager::addActivityListener(DeviceMessageListener* listener) {
    activityListeners.push_back(listener);
}

void DeviceManager::removeActivityListener(DeviceMessageListener* listener) {
    std::erase(activityListeners, listener);
}

void DeviceManager::checkActivity(std::int32_t notice) {
    activityCode = 0;
    const bool focusedNow = GetForegroundWindow() == window;
    if (notice == WTS_SESSION_LOCK && !locked) {
        activityCode = ACTIVITY_DESKTOP_LOCKED;
        locked = true;
    } else if (notice == WTS_SESSION_UNLOCK && locked && !isDesktopLocked()) {
        activityCode = ACTIVITY_DESKTOP_UNLOCKED;
        locked = false;
    }
    if (!focused && focusedNow) {
        activityCode = ACTIVITY_FOCUS_GAINED;
        focused = true;
    } else if (focused && !focusedNow) {
        activityCode = ACTIVITY_FOCUS_LOST;
        focused = false;
    }
    if (!locked && isDesktopLocked()) {
        activityCode = ACTIVITY_DESKTOP_LOCKED;
        locked = true;
    } else if (locked && !isDesktopLocked()) {
        activityCode = ACTIVITY_DESKTOP_UNLOCKED;
        locked = false;
    }
    if (activityCode == 0)
        return;
    // A listener may be destroyed by another's notice.
    const std::vector<DeviceMessageListener*> snapshot = activityListeners;
    for (DeviceMessageListener* listener : snapshot)
        if (std::find(activityListeners.begin(), activityListeners.end(), listener) !=
            activityListeners.end())
            listener->onDeviceMessage(activityCode);
}

// --- Main loop --------------------------------------------------------------------------------

void DeviceManager::run() {
    while (!quit)
        frame();
}

void DeviceManager::frame() {
    processMessages();
    Timer::getInstance().update();
    renderFrame();
}

void DeviceManager::processMessages() {
    checkActivity(0);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void DeviceManager::renderFrame() {
    if (suspended || !renderer)
        return;
    renderer->renderFrame();
    if (soundManager && soundManager->isInitialized())
        soundManager->tick();
}

void DeviceManager::setFullscreen(bool on) {
    fullscreen = on;
}

bool DeviceManager::getGpuInfo() {
    return true; // the adapter record comes with the display settings
}

} // namespace ruvo
