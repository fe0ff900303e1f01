// The device manager: initialisation, the window procedure, the callback list and its
// dispatchers, the cursors, the main loop with its frame-rate measure and inactivity pause, the
// focus and lock check, the window-size choice, full screen, the adapter record and the survey
// page.
#include "core/device_manager.h"

#include "core/converters.h"
#include "core/listener.h"
#include "core/logger.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "graphics/texture_content.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "resource/data.h"
#include "resource/locale_manager.h"
#include "resource/resource_manager.h"
#include "sound/al/openAL_sound_manager.h"
#include "sound/sound_content.h"
#include "system/shell.h"
#include "window/display.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

namespace ruvo {

using namespace win;

namespace {

// keyRecord stores one of these values or 0 in KeyEvent::modifier and never adds them together, so
// they can be compared with == rather than tested as bits.
constexpr std::int32_t kModifierLeftAlt = 256;
constexpr std::int32_t kModifierRightAlt = 512;
constexpr int kCursorSize = 48;

// Primary languages whose keyboard layouts the game accepts: English and the languages it is
// translated into.
const int kAcceptedLayouts[] = {0x19, 0x09, 0x0C, 0x10, 0x07, 0x0A, 0x02,
                                0x1A, 0x24, 0x27, 0x15, 0x22, 0x50};

// The sizes the game's layouts are made for, in the order the choice meets them.
constexpr DisplayMode kPreferredSizes[] = {
    {1280, 1024}, {1024, 768}, {1920, 1080}, {1366, 768}, {1280, 720}};

// updateFps has the same 200 written into its formula together with the factor 5; the three
// numbers have to change together.
constexpr std::uint32_t kFpsWindow = 200;  // milliseconds of one rate measure
// The comparison is strict: inactive passes 1 to 10 run without a pause, and the 11th is the first
// to sleep.
constexpr std::int32_t kActivePasses = 10; // inactive passes that still run at full speed
constexpr win::DWORD kInactiveSleep = 100;
constexpr std::int32_t kRepaintPeriod = 500;
// Also compared strictly: 1024 lines on a 1080-line screen leave 56 and pass, while 720 on a
// 768-line screen leave 48 and do not.
constexpr std::int32_t kWindowedMargin = 50; // screen height a window should leave free

bool surveyShown = false;

bool isAltModifier(std::int32_t modifier) {
    return modifier == kModifierLeftAlt || modifier == kModifierRightAlt;
}

// Each event takes functions of one shape; listeners have an operation for every event.
bool fitsEvent(const DeviceCallback& entry) {
    // The dispatchers fetch their target with get_if and silently pass over another type, so a
    // wrong shape has to be refused here, where the caller can still be told.
    const auto& target = entry.target;
    if (entry.kind == DeviceCallback::LISTENER)
        return std::holds_alternative<IListener*>(target);
    switch (entry.event) {
    case EVENT_KEY:
        return std::holds_alternative<KeyCallback>(target);
    // Both events share the shape of two integers: x and y for the pointer, width and height for
    // the window.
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

// A static pointer runs no destructor at process exit, so the std::exit calls made from inside the
// message handling do not tear down the window and the renderer on their way out.
DeviceManager& DeviceManager::getInstance() {
    static DeviceManager* instance = new DeviceManager();
    return *instance;
}

DeviceManager::DeviceManager() {
    // Starts the first rate measure now; updateFps would otherwise take the time since the clock's
    // zero as its first window.
    stamp = Timer::getInstance().now();
    // The window layer's own notes belong in the log.
    win::setLogHook([](const char* line) { Logger::getInstance().writeWarning(line); });
}

DeviceManager::~DeviceManager() {
    if (window) {
        // DestroyWindow sends its messages before it returns. With the stored pointer cleared
        // first, windowProcedure hands them to the default handler and does not enter an object
        // that is being destroyed.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    if (splash)
        DeleteObject(splash);
    // The registered pointer is withdrawn before the manager behind it is deleted on the next
    // step.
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
    // Recorded before any change of display mode; setFullscreen goes back to exactly this size
    // when full screen is left.
    desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    desktopHeight = GetSystemMetrics(SM_CYSCREEN);

    // Type 2 is the one renderer type accepted here. setRenderer takes ownership of the new
    // object, so an early return below leaves its release to the destructor.
    if (rendererType == 2) {
        setRenderer(new DirectX9SceneManager(this));
        renderer->createDirect3D(); // the device's creation checks for the object itself
    } else {
        log.error("DeviceManager::Init() Renderer type not defined.\n");
        return false;
    }

    moduleInstance = GetModuleHandleA(nullptr);
    // Runs while windowX and windowY are still 0, so the adapter recorded is the one whose monitor
    // holds or is nearest to the desktop's origin.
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
    // Layout 00000409 is US English. The handle is kept because checkKeyboardLayout returns to it
    // when the user switches to a layout outside the accepted list.
    keyboardLayout = LoadKeyboardLayoutA("00000409", KLF_ACTIVATE);
    splash = static_cast<HBITMAP>(LoadImageA(nullptr, "store\\loading_picture.bmp", IMAGE_BITMAP, 0,
                                             0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));

    // From a successful start on, setWidth and setHeight refuse changes, and updateFps begins to
    // record its minimum, maximum and average.
    initialised = renderer->onApplicationInit();
    if (!initialised) {
        log.error("DeviceManager::Init() Renderer initialization failed.\n");
        return false;
    }

    // Type 2 creates the OpenAL manager and type 0 is an error. Another value creates nothing and
    // goes on with whatever setSoundManager supplied, which may be none.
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
    // Missing sound does not stop the start. The window is hidden while the note is up and shown
    // again afterwards; renderFrame then leaves out the sound tick.
    if (!soundManager || !soundManager->isInitialized()) {
        ShowWindow(window, SW_HIDE);
        log.warning("DeviceManager::Init() Sound manager initialization failed.\n");
        MessageBoxW(nullptr, LocaleManager::getInstance().getStringW("no_sound_note").c_str(), u"",
                    MB_ICONEXCLAMATION);
        ShowWindow(window, SW_SHOWDEFAULT);
    }

    // Sets the starting point for checkActivity, which reports changes against this flag.
    focused = GetForegroundWindow() == window;
    // There are no session notices or desktop composition to register for on this platform.

    if (initialised) {
        // The init callbacks run once, before the first frame. run() then blocks until quit is
        // set, so Init returns success only when the main loop is over.
        dispatchApplicationInit();
        run();
    }
    // The picture lives as long as the loop because paintSplash draws it on each WM_PAINT. The
    // handle is cleared so that the destructor does not delete it a second time.
    if (splash) {
        DeleteObject(splash);
        splash = nullptr;
    }
    return true;
}

// width and height mean the drawing area. The frame and title are added around it, and the
// resulting outer size is centred: a frameless 1024x768 window on a 1920x1080 screen goes to x
// (1920 - 1024) / 2 = 448 and y (1080 - 768) / 2 = 156.
bool DeviceManager::createWindow() {
    DWORD exStyle = fullscreen ? WS_EX_APPWINDOW : 0;
    DWORD style = fullscreen ? WS_POPUP | WS_VISIBLE : WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // The position cancels out in the subtraction below; only the size of the adjusted rectangle
    // is used.
    RECT outer{windowX, windowY, windowX + width, windowY + height};
    AdjustWindowRectEx(&outer, style, false, exStyle);
    const int outerWidth = outer.right - outer.left;
    const int outerHeight = outer.bottom - outer.top;
    windowX = (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2;
    windowY = (GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2;

    // The last argument comes back in the WM_CREATE message, where windowProcedure stores it in
    // the window; without it no message would find its way to this object.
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
    // Drops the repaint pending from showing the window. The splash picture is not loaded at this
    // point, so there would be nothing to draw.
    ValidateRect(window, nullptr);
    return true;
}

// The size is open to callers only until the renderer has started. updateWindowSize writes the
// fields directly and does not pass through this check.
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
    // Textures reach the renderer through the singleton, so only its renderer makes them.
    if (this == &getInstance())
        registerTextureContent(value);
    // The manager owns its renderer: a different one replaces and deletes the old, while setting
    // the same pointer again must not delete the object in use. The texture registration above
    // comes first, so it already names the new renderer when the old one goes.
    if (value != renderer)
        delete renderer;
    renderer = value;
}

void DeviceManager::setSoundManager(SoundManager* value) {
    // Ownership works as in setRenderer, but nothing is registered for sound content here; Init
    // does that itself for the manager it creates.
    if (value != soundManager)
        delete soundManager;
    soundManager = value;
}

void DeviceManager::setFixedFps(float rate) {
    // A positive rate pins fps to it. Zero, a negative number or NaN returns to measuring, with 60
    // as the assumed rate until the first window is complete.
    fixedFps = rate > 0.0f ? rate : 0.0f;
    fps = fixedFps > 0.0f ? fixedFps : 60.0f;
    // updateFps does not touch the count or the stamp while the rate is fixed, so both restart
    // here; otherwise the first measure after a fixed spell would cover that whole spell.
    frames = 0;
    stamp = Timer::getInstance().now();
}

// --- Queries ----------------------------------------------------------------------------------

Vector2f DeviceManager::getPointerPosition() const {
    return Vector2f{static_cast<float>(pointerX), static_cast<float>(pointerY)};
}

float DeviceManager::getAspectRatio() const {
    // The longer side is always divided by the shorter, so 1920x1080 and 1080x1920 both give about
    // 1.78 and the result is never below 1. A side of zero or less gives 1.
    const std::int32_t longer = std::max(width, height);
    const std::int32_t shorter = std::min(width, height);
    return shorter > 0 ? static_cast<float>(longer) / static_cast<float>(shorter) : 1.0f;
}

bool DeviceManager::isCursorInWindow() const {
    // The outer rectangle is used, so the title bar and the frame count as inside; the comparisons
    // are strict, so the border lines themselves do not. A failed query counts as outside.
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

// Asks the system at each call and so follows a mode change, unlike the desktopWidth field, which
// keeps the value found by Init.
std::int32_t DeviceManager::getDesktopWidth() const {
    return GetSystemMetrics(SM_CXSCREEN);
}

std::int32_t DeviceManager::getDesktopHeight() const {
    return GetSystemMetrics(SM_CYSCREEN);
}

std::string DeviceManager::getUserName() const {
    // The account entry of the effective user comes first, then the USER variable; with neither,
    // the zeroed buffer gives an empty string. Names are cut at 127 characters.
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
    MEMORYSTATUSEX status;
    const std::uint64_t bytes = GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
    // Rounds up to a multiple of 16 MiB. 8000 MiB exactly gives 8015 after the shift and 8000
    // after the mask; one byte more gives 8016. A failed query starts from 0 bytes, which becomes
    // 15 and then 0.
    return static_cast<std::int32_t>(((bytes + 0xFFFFFF) >> 20) & ~std::uint64_t(0xF));
}

// --- Callback registry ------------------------------------------------------------------------

std::int32_t DeviceManager::addEntry(DeviceCallback entry, bool front) {
    // A refused entry uses up no number and returns 0 to the caller.
    if (!fitsEvent(entry)) {
        Logger::getInstance().error("DeviceManager::addCallback() Callback does not fit event %d\n",
                                    entry.event);
        return 0;
    }
    // Numbers only count up and are not given out again after a removal. dispatch depends on this:
    // a number still in the list can only mean the very entry it copied. Entries added at the
    // front run before the earlier ones, the latest first.
    entry.id = ++lastId;
    if (front)
        callbacks.insert(callbacks.begin(), entry);
    else
        callbacks.push_back(entry);
    return entry.id;
}

std::int32_t DeviceManager::addCallback(KeyCallback function, std::int32_t event, bool front) {
    // The 0 is a placeholder; addEntry puts in the real number. The overloads differ only in the
    // function type, which fitsEvent then checks against the event.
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
    // The list keeps a bare pointer and does not own the listener. The entry has to be removed
    // before the listener is destroyed, since the dispatchers call through it.
    return addEntry({0, listener, event, DeviceCallback::LISTENER}, front);
}

bool DeviceManager::removeCallback(std::int32_t id) {
    // Numbers are unique, so the first match is the only one. A callback may remove itself or
    // others this way while an event is being sent, as dispatch walks a copy.
    auto found = std::find_if(callbacks.begin(), callbacks.end(),
                              [id](const DeviceCallback& entry) { return entry.id == id; });
    if (found == callbacks.end())
        return false;
    callbacks.erase(found);
    return true;
}

void DeviceManager::clearCallbacks() {
    // lastId keeps its value, so entries added afterwards cannot be mistaken for cleared ones that
    // a running dispatch still has in its copy.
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
    // An entry added by a callback is not in the copy and hears its first event at the next
    // dispatch. Each turn looks the number up again, so a removal takes effect within the same
    // event.
    for (const DeviceCallback& entry : snapshot)
        if (entry.event == event && hasCallback(entry.id))
            call(entry);
}

void DeviceManager::dispatchKey(KeyEvent record) {
    // The built-in keys act on the press only, or each would act again on release. They are not
    // swallowed: the callbacks below receive the same record.
    if (!record.released && record.key == VK_F12 && renderer)
        renderer->saveScreenshot(
            strprintf("screenshot_%d.jpg", static_cast<int>(getCalendarTime())).c_str());
    if (!record.released && record.key == VK_RETURN && isAltModifier(record.modifier)) {
        // setFullscreen can refuse, as on a portrait desktop; the device is reset in either case.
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
    // Stored before the callbacks run, so a callback that asks getPointerPosition gets the new
    // place.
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
    // The left button is the one whose state is kept, 1 for released and 0 for pressed; the
    // others, the wheel included, leave it as it was. It is set before the callbacks run.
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
    // With the game's own cursors, the handle is stored and also made the window class's cursor.
    // currentCursor must be set before WM_SETCURSOR is sent, because handleMessage answers that
    // message from the field.
    if (!systemCursorMode) {
        currentCursor = cursor;
        SetCursor(cursor);
        SetClassLongPtrA(window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
        SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                     MAKELPARAM(static_cast<int>(HTCLIENT), static_cast<int>(WM_MOUSEMOVE)));
        return;
    }
    // In system mode the argument is only a hint: the game's normal cursor becomes the arrow, and
    // any other becomes the hand.
    currentCursor = LoadCursorA(nullptr, cursor == gameCursor ? IDC_ARROW : IDC_HAND);
    SetCursor(currentCursor);
}

void DeviceManager::setSystemCursor(bool on) {
    if (on) {
        // The flag is set after the call on purpose. With the flag already on, setCursor would
        // compare the arrow with gameCursor, find them different and show the hand.
        setCursor(LoadCursorA(nullptr, IDC_ARROW));
        systemCursorMode = true;
    } else {
        // Here the flag goes first, so that setCursor installs the game cursor itself and does not
        // translate it into the system arrow.
        systemCursorMode = false;
        setCursor(gameCursor);
    }
}

// --- Window procedure -------------------------------------------------------------------------

LRESULT DeviceManager::windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window procedure has no object of its own. WM_CREATE brings the pointer that createWindow
    // passed, and it is stored in the window for the messages that follow.
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* device = reinterpret_cast<DeviceManager*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // True for messages that come before WM_CREATE, and for those sent after the destructor has
    // cleared the pointer.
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
        // This way out ends the process on the spot, so neither run() nor Init returns. Alt+F4 in
        // keyPressed only sets quit and lets the loop finish.
        if (fullscreen)
            ShowCursor(true);
        quit = true;
        std::exit(0);
    case WM_QUIT:
    // Answering WM_ERASEBKGND without the default handler keeps the class's black brush from being
    // painted over the picture.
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
    // Keys pressed while Alt is held arrive as system keys. Returning here keeps them from the
    // default handler, which would turn Alt+F4 into a WM_CLOSE.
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
    // A wheel message becomes one released event with a wheel button, whatever the size of the
    // step, and no pressed event. A delta of 120 means forward, -120 back. The pointer is asked
    // for and converted because callbacks expect window coordinates.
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
        // -1, -1 stands for a pointer outside the window; it is also what getPointerPosition
        // returns until the next move.
        dispatchPointerMove(-1, -1);
        return 0;
    case WM_WTSSESSION_CHANGE:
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
    // With both Alt keys down the result is 512. Alt Gr reports as the right Alt, so it counts as
    // Alt for the key combinations too.
    record.modifier = right ? kModifierRightAlt : left ? kModifierLeftAlt : 0;
    BYTE state[256];
    GetKeyboardState(state);
    char16_t units[2] = {0, 0};
    // Bits 16 to 24 of lParam are the scan code and the extended-key flag: 0x011C0001, the
    // keypad's Enter, gives 0x11C. Keys without a character leave the zeroed buffer alone and give
    // 0; only the first unit is kept.
    ToUnicode(record.key, static_cast<UINT>(lParam >> 16) & 0x1FF, state, units, 2, 0);
    record.character = units[0];
    return record;
}

void DeviceManager::keyPressed(WPARAM wParam, LPARAM lParam) {
    KeyEvent record = keyRecord(wParam, lParam, 0);
    // The key still goes to the callbacks, and the frame under way is completed, since run() looks
    // at quit only between frames.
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
    // Called even with no picture to draw: BeginPaint marks the area as painted, and without it
    // the system would go on sending WM_PAINT.
    HDC target = BeginPaint(window, &paint);
    if (splash) {
        HDC memory = CreateCompatibleDC(target);
        HGDIOBJ previous = SelectObject(memory, splash);
        BITMAP info;
        GetObjectA(splash, sizeof info, &info);
        BitBlt(target, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while it is selected into a device context, so the old object
        // goes back before the context is released.
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
    EndPaint(window, &paint);
}

void DeviceManager::checkKeyboardLayout() {
    Logger& log = Logger::getInstance();
    // The low ten bits of a language identifier are the primary language: 0x0809, British English,
    // gives 0x09 and is accepted, while 0x0411, Japanese, gives 0x11 and is not.
    const int primary = static_cast<int>(LOWORD(GetKeyboardLayout(0)) & 0x3FF);
    log.warning("Keyboard layout primary (%d)\n", primary);
    if (std::find(std::begin(kAcceptedLayouts), std::end(kAcceptedLayouts), primary) !=
        std::end(kAcceptedLayouts))
        return;
    log.warning("Keyboard layout %d not available\n", primary);
    // The layout loaded by Init is 0x0409, whose primary part 0x09 is in the list, so a further
    // change message caused by this switch ends at the check above.
    ActivateKeyboardLayout(keyboardLayout, KLF_REORDER);
}

void DeviceManager::powerNotice(WPARAM code) {
    Logger::getInstance().warning("WM_POWERBROADCAST 0x%x\n", static_cast<unsigned>(code));
    switch (code) {
    case PBT_APMQUERYSUSPEND:
    case PBT_APMSUSPEND:
        // Minimising changes the focus and queues messages. They are handled here in a nested
        // pass, so activity listeners hear of the change before suspended stops the frames and the
        // sound ticks.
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
        // One wake-up can bring both notices; setting the flags a second time changes nothing.
        suspended = false;
        skipFrame = true;
        break;
    default:
        break; // a power-status change (plugging in, battery level) is no suspension
    }
}

// --- Activity listeners -----------------------------------------------------------------------

void DeviceManager::addActivityListener(DeviceMessageListener* listener) {
    // The pointer is not owned, and duplicates are not looked for: a listener added twice is told
    // twice, and removal drops both entries.
    activityListeners.push_back(listener);
}

void DeviceManager::removeActivityListener(DeviceMessageListener* listener) {
    std::erase(activityListeners, listener);
}

void DeviceManager::checkActivity(std::int32_t notice) {
    // The notices stand for the switch to and from the log-on desktop, which this platform
    // cannot see for itself.
    if (notice == WTS_SESSION_LOCK)
        sessionLocked = true;
    else if (notice == WTS_SESSION_UNLOCK)
        sessionLocked = false;

    // One call sends one code, and a later step overwrites an earlier one, although each flag is
    // still updated. If a pass without a notice finds both the focus lost and the desktop locked,
    // focused and locked both change but the listeners get ACTIVITY_DESKTOP_LOCKED alone.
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
    // Asked on each call, not just with a notice, so that a lock or unlock nobody announced is
    // also found.
    const bool desktopLocked = isDesktopLocked();
    if (!locked && desktopLocked) {
        activityCode = ACTIVITY_DESKTOP_LOCKED;
        locked = true;
    } else if (locked && !desktopLocked) {
        activityCode = ACTIVITY_DESKTOP_UNLOCKED;
        locked = false;
    }
    // Without a change nothing is sent, which is what lets processMessages call this on every
    // pass.
    if (activityCode == 0)
        return;
    // A listener may be destroyed by another's notice.
    const std::vector<DeviceMessageListener*> snapshot = activityListeners;
    for (DeviceMessageListener* listener : snapshot)
        if (std::find(activityListeners.begin(), activityListeners.end(), listener) !=
            activityListeners.end())
            listener->onDeviceMessage(activityCode);
}

bool DeviceManager::isDesktopLocked() {
    if (sessionLocked)
        return true;
    // A desktop that cannot be inspected counts as locked: better paused than running unseen.
    HDESK desktop = OpenInputDesktop(0, false, DESKTOP_READOBJECTS);
    if (!desktop)
        return true;
    char name[80] = {};
    DWORD needed = 0;
    const bool named = GetUserObjectInformationA(desktop, UOI_NAME, name, sizeof name, &needed);
    CloseDesktop(desktop);
    // The ordinary desktop is named "Default", hence the comparison without regard to case; the
    // log-on screen runs on a desktop with another name and so counts as locked.
    return !named || strcasecmp(name, "default") != 0;
}

// --- Main loop --------------------------------------------------------------------------------

void DeviceManager::run() {
    while (!quit)
        frame();
}

void DeviceManager::frame() {
    // Messages come first, so input and focus changes already apply to this frame. The timer moves
    // on after them, so the repaint timer in processMessages adds the previous frame's delta.
    processMessages();
    updateFps();
    Timer::getInstance().update();
    // One active pass resets the count and ends the pauses at once. The count stops at INT32_MAX,
    // because overflowing it would break the comparison that starts the sleep. Frames are still
    // drawn while inactive, at most about ten a second.
    if (focused && !locked)
        inactivePasses = 0;
    else if (inactivePasses < INT32_MAX)
        ++inactivePasses;
    // Nobody looks at the window: give the machine back.
    if (inactivePasses > kActivePasses)
        win::Sleep(kInactiveSleep);
    renderFrame();
}

void DeviceManager::processMessages() {
    // 0 means no session notice: focus and lock are simply polled.
    checkActivity(0);
    if (renderer && renderer->isDeviceEx()) {
        // Unsigned addition: the windowed timer only ever grows, and wraps instead of
        // overflowing.
        repaintTimer = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(repaintTimer) +
            static_cast<std::uint32_t>(
                Timer::getInstance().channels[Timer::APPLICATION_TIME].delta));
        // With a delta of 16 in full screen, pass 31 reaches 496 and pass 32 reaches 512, which
        // resets the timer and asks for a repaint. In a window only the wrap to a negative value
        // does so.
        if ((fullscreen && repaintTimer > kRepaintPeriod) || repaintTimer < 0) {
            repaintTimer = 0;
            if (window)
                InvalidateRect(window, nullptr, false);
        }
    }
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // The low bit tells of a press since the last query, and asking clears it. If an earlier
        // message already used up the Alt press, this test fails and keyPressed ends the loop
        // through quit instead. Only the left Alt is asked here.
        if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
            // Both asked every time, so each press counts once.
            const bool alt = GetAsyncKeyState(VK_LMENU) & 1;
            const bool f4 = GetAsyncKeyState(VK_F4) & 1;
            if (alt && f4)
                std::exit(0);
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void DeviceManager::renderFrame() {
    // Suspension stops the picture and the sound tick together, while messages are still handled,
    // so the resume notice can get through.
    if (suspended || !renderer)
        return;
    renderer->renderFrame();
    if (soundManager && soundManager->isInitialized())
        soundManager->tick();
}

void DeviceManager::updateFps() {
    if (fixedFps > 0.0f)
        return;
    const std::uint32_t now = Timer::getInstance().now();
    // Unsigned subtraction stays right when the clock wraps: a stamp 50 before the wrap and a
    // reading of 150 after it give 200.
    const std::uint32_t elapsed = now - stamp;
    if (elapsed >= kFpsWindow) {
        const float previous = fps;
        // Equal to frames * 1000 / elapsed: 12 frames in 200 ms give 60, and 12 frames in 240 ms
        // give 12 / 1.2 * 5 = 50.
        fps = static_cast<float>(frames / (elapsed / 200.0) * 5.0);
        frames = 0;
        stamp = now;
        if (initialised) {
            fpsMinimum = std::min(fpsMinimum, fps);
            fpsMaximum = std::max(fpsMaximum, fps);
            // The mean of the last two measures, not of the whole run: 60 followed by 50 gives 55.
            fpsAverage = (fps + previous) * 0.5f;
        }
    }
    // Counted after the check, so the pass that closes one window is the first frame of the next.
    ++frames;
}

// --- Window size and full screen --------------------------------------------------------------

void DeviceManager::enumerateDisplayModes() {
    Logger& log = Logger::getInstance();
    preferredSizes.assign(std::begin(kPreferredSizes), std::end(kPreferredSizes));

    // The primary device, else the last one listed.
    DISPLAY_DEVICEA device;
    DISPLAY_DEVICEA candidate;
    // Each device found overwrites the one before, and the walk stops at the primary one, so the
    // last listed remains when none is marked primary.
    for (DWORD index = 0; EnumDisplayDevicesA(nullptr, index, &candidate, 0); ++index) {
        device = candidate;
        if (candidate.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE)
            break;
    }
    log.warning("EnumDisplayDevices select: %s:%s\n", device.DeviceName, device.DeviceString);

    DEVMODEA settings;
    for (DWORD index = 0; EnumDisplaySettingsA(device.DeviceName, index, &settings); ++index) {
        const DisplayMode mode{static_cast<std::int32_t>(settings.dmPelsWidth),
                               static_cast<std::int32_t>(settings.dmPelsHeight)};
        auto same = [&mode](const DisplayMode& m) {
            return m.width == mode.width && m.height == mode.height;
        };
        // The display lists a size again for each refresh rate and colour depth, so repeats are
        // dropped. The list is only added to here; the caller has to empty it before a new survey.
        if (mode.width < 800 || mode.height < 600 ||
            std::none_of(preferredSizes.begin(), preferredSizes.end(), same) ||
            std::any_of(displayModes.begin(), displayModes.end(), same))
            continue;
        log.warning("EnumDisplaySettings resolution: %ix%i\n", mode.width, mode.height);
        displayModes.push_back(mode);
    }

    // Insertion sort with "narrower and lower" as the order. It is not a total order, so the
    // result depends on the order the display lists its modes in; the choice below relies on
    // exactly this walk.
    auto before = [](const DisplayMode& a, const DisplayMode& b) {
        return a.width < b.width && a.height < b.height;
    };
    // Listed as 1920x1080, 1280x1024, 1366x768, the result is 1280x1024, 1366x768, 1920x1080. With
    // the last two exchanged in the listing, 1366x768 comes first and 1280x1024 second, since
    // neither of them is both narrower and lower than the other.
    for (size_t i = 1; i < displayModes.size(); ++i) {
        const DisplayMode value = displayModes[i];
        if (before(value, displayModes.front())) {
            std::move_backward(displayModes.begin(), displayModes.begin() + i,
                               displayModes.begin() + i + 1);
            displayModes.front() = value;
            continue;
        }
        size_t at = i;
        // Needs no bound on the index: the test above has shown that value does not go before the
        // first element, so the walk stops at position 1 at the latest.
        while (before(value, displayModes[at - 1])) {
            displayModes[at] = displayModes[at - 1];
            --at;
        }
        displayModes[at] = value;
    }
}

const DisplayMode* DeviceManager::chooseWindowed(std::int32_t screenWidth,
                                                 std::int32_t screenHeight) const {
    Logger& log = Logger::getInstance();
    const DisplayMode* remembered = nullptr;
    // Walks from the end of the sorted list, so the larger sizes are met first.
    for (auto it = displayModes.rbegin(); it != displayModes.rend(); ++it) {
        log.warning("it->width:%i < nativeWidth:%i && it->height:%i < nativeHeight:%i\n", it->width,
                    screenWidth, it->height, screenHeight);
        // A window has to be smaller than the screen both ways. On 1366x768 with 1024x768 and
        // 1280x720 listed, 1280x720 leaves 48 lines and is only remembered, 1024x768 is as high as
        // the screen and is skipped, and so 1280x720 is returned after all.
        if (it->width >= screenWidth || it->height >= screenHeight)
            continue;
        // A window that leaves no room for the task bar and title is taken only when the next
        // smaller size is not there.
        if (remembered || screenHeight - it->height > kWindowedMargin)
            return &*it;
        remembered = &*it;
    }
    // Null when no size fits. The pointer leads into displayModes and is good only until that list
    // changes.
    return remembered;
}

bool DeviceManager::updateWindowSize(std::int32_t* requestedWidth, std::int32_t* requestedHeight) {
    Logger& log = Logger::getInstance();
    // This size is accepted as it stands, with no look at what the display offers.
    if (*requestedWidth == 800 && *requestedHeight == 600) {
        width = 800;
        height = 600;
        return true;
    }
    // Emptying both lists makes the survey below run again, so a display changed since the last
    // call is taken into account. preferredSizes is the one that decides whether it runs.
    if (!displayModes.empty()) {
        displayModes.clear();
        preferredSizes.clear();
    }
    if (preferredSizes.empty())
        enumerateDisplayModes();

    const std::int32_t screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const std::int32_t screenHeight = GetSystemMetrics(SM_CYSCREEN);
    log.warning("updateWindowSize resolution native %ix%i and current %ix%i\n", screenWidth,
                screenHeight, *requestedWidth, *requestedHeight);

    const DisplayMode* chosen = nullptr;
    // Unlike a window, full screen may be exactly as large as the screen, so these comparisons
    // include equality.
    if (fullscreen) {
        for (auto it = displayModes.rbegin(); it != displayModes.rend() && !chosen; ++it) {
            log.warning("it->width:%i <= nativeWidth:%i && it->height:%i <= nativeHeight:%i\n",
                        it->width, screenWidth, it->height, screenHeight);
            if (it->width <= screenWidth && it->height <= screenHeight)
                chosen = &*it;
        }
    }
    // In full screen this finds nothing more, because any size strictly below the screen's has
    // already passed the test above.
    if (!chosen)
        chosen = chooseWindowed(screenWidth, screenHeight);
    // The choice goes into the fields and back to the caller. Apart from 800x600, the requested
    // size has no part in it.
    if (chosen) {
        *requestedWidth = width = chosen->width;
        *requestedHeight = height = chosen->height;
        return true;
    }

    // The message box blocks, so the hiding is carried through first; the window would otherwise
    // stay on screen behind the note.
    ShowWindow(window, SW_HIDE);
    UpdateWindow(window);
    processMessages();
    LocaleManager& locale = LocaleManager::getInstance();
    if (fullscreen) {
        MessageBoxW(nullptr, locale.getStringW("screen_resolution").c_str(), u"",
                    MB_ICONEXCLAMATION);
        std::exit(1); // the game cannot start: whoever started it must see that
    }
    // In a window the failure is left to the caller: width, height and the request keep their
    // values.
    MessageBoxW(nullptr, locale.getStringW("screen_position").c_str(), u"", MB_ICONEXCLAMATION);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    processMessages();
    return false;
}

bool DeviceManager::setFullscreen(bool on) {
    const std::int32_t screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const std::int32_t screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const float ratio =
        screenHeight > 0 ? static_cast<float>(screenWidth) / static_cast<float>(screenHeight) : 0;
    // Full screen on a portrait desktop would stretch the game across it.
    if (!(ratio > 1.0f)) {
        // A square desktop with ratio 1.0 and an unknown height of 0 end up here too: the flag is
        // off afterwards, even if full screen was asked for, and the caller gets false.
        fullscreen = false;
        return false;
    }
    // The display mode is put back only when full screen is really being left. Turning it on
    // changes just the flag; dispatchKey follows with the device reset.
    if (fullscreen && !on) {
        Logger::getInstance().warning("Restore original screen width and height %ix%i\n",
                                      desktopWidth, desktopHeight);
        DEVMODEA mode;
        // Names the members that count; the system leaves the others, such as the refresh rate,
        // out of the request.
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        mode.dmPelsWidth = static_cast<DWORD>(desktopWidth);
        mode.dmPelsHeight = static_cast<DWORD>(desktopHeight);
        ChangeDisplaySettingsA(&mode, 0); // for now only: not stored in the system settings
    }
    fullscreen = on;
    return true;
}

// --- Adapter record and survey page -----------------------------------------------------------

bool DeviceManager::getGpuInfo() {
    Logger& log = Logger::getInstance();
    std::vector<GpuInfo> adapters;
    DISPLAY_DEVICEA device;
    for (DWORD index = 0; EnumDisplayDevicesA(nullptr, index, &device, 0); ++index) {
        if (device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER)
            continue;
        GpuInfo info;
        std::snprintf(info.name, sizeof info.name, "%s", device.DeviceName);
        // The PCI identifier text "PCI\VEN_xxxx&DEV_yyyy...": the ids are the four digits at 8
        // and at 17.
        const std::string id = device.DeviceID;
        // In "PCI\VEN_1234&DEV_5678" the text at 8 is 1234 and at 17 is 5678. substr throws for an
        // offset beyond the end, so a shorter identifier gives an empty string instead.
        auto digits = [&id](size_t offset) {
            return offset < id.size() ? id.substr(offset, 4) : std::string();
        };
        // An unreadable id is set to 0 and the adapter stays in the list, since the search below
        // goes by name.
        if (!HexStringToInt(digits(8).c_str(), info.vendorId)) {
            info.vendorId = 0;
            log.error("DeviceManager::getGpuInfo() Can't determine GPU vendor ID\n");
        }
        if (!HexStringToInt(digits(17).c_str(), info.deviceId)) {
            info.deviceId = 0;
            log.error("DeviceManager::getGpuInfo() Can't determine GPU device ID\n");
        }
        // A card can be listed once for each of its outputs; it is kept once, under the first name
        // met. Two adapters whose ids could not be read count as the same, both being 0 and 0.
        const bool known = std::any_of(adapters.begin(), adapters.end(), [&info](const GpuInfo& a) {
            return a.vendorId == info.vendorId && a.deviceId == info.deviceId;
        });
        if (!known)
            adapters.push_back(info);
    }

    MONITORINFOEXA monitor;
    if (GetMonitorInfoA(MonitorFromPoint(POINT{windowX, windowY}, MONITOR_DEFAULTTONEAREST),
                        &monitor)) {
        for (const GpuInfo& adapter : adapters) {
            // Without a match the gpu record stays as it was, and the method still returns true.
            if (std::strcmp(adapter.name, monitor.szDevice) == 0) {
                gpu = adapter;
                break;
            }
        }
    }
    return true;
}

void DeviceManager::openSurveyPage() {
    ResourceData* resource = ContentManager::getInstance().FindResource("store/survey.xml");
    const char* text = resource->data();
    // The text is copied because the resource is released on the next step; a null text becomes an
    // empty address.
    std::string address = text ? text : "";
    deleteResourceData(resource);

    // The file is data, not a command: only a plain web address goes to the opener.
    const char* blanks = " \t\r\n\v\f";
    // Cuts blanks at both ends: " ab\n" has its first other character at 1 and its last at 2, so
    // two characters are kept. A text of blanks alone gives an empty address, which no scheme
    // matches.
    const size_t first = address.find_first_not_of(blanks);
    address = first == std::string::npos
                  ? std::string()
                  : address.substr(first, address.find_last_not_of(blanks) - first + 1);
    auto hasScheme = [&address](const char* scheme) {
        // The address has to be longer than the scheme, so a bare scheme is refused; upper and
        // lower case are treated alike.
        const size_t length = std::strlen(scheme);
        return address.size() > length && strncasecmp(address.c_str(), scheme, length) == 0;
    };
    // Refuses blanks and control characters left inside the text. The cast matters where char is
    // signed: bytes above 0x7F would be negative there and would be refused as well.
    const bool plain = std::none_of(address.begin(), address.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
    });
    if (plain && (hasScheme("http://") || hasScheme("https://")))
        ShellExecuteA(window, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    else
        Logger::getInstance().warning(
            "DeviceManager::openSurveyPage() The survey text is not a web address; nothing "
            "is opened\n");
    // Set even when nothing was opened, so isSurveyShown tells that the page was asked for, not
    // that it appeared.
    surveyShown = true;
}

bool isSurveyShown() {
    return surveyShown;
}

} // namespace ruvo

float getFrameSeconds() {
    // 60 frames a second give about 0.0167. A measured rate of 0 gives infinity, which the clamp
    // turns into 1, so callers never step by more than a second.
    const float seconds = 1.0f / ruvo::DeviceManager::getInstance().getFps();
    return std::clamp(seconds, 0.0f, 1.0f);
}
