// ruvo::DeviceManager: the engine's platform layer and the one object through which everything
// reaches the window, the renderer and the sound manager. It owns the main window ("RuvoWnd"),
// the renderer and the sound manager, turns window messages into numbered device events and
// keeps the list of callbacks registered for them (plain functions and ruvo::IListener objects).
// It also keeps the window and desktop sizes, the full-screen, focus, lock and quit flags, the
// pointer position and the cursors. A singleton created on first use and never destroyed; tests
// make their own.
//
// Everything here runs on the main thread; the sound thread only reads the full-screen, focused
// and locked flags.
//
// The main loop (one pass: messages, the frame-rate measure, the clock, the inactivity pause,
// one frame), the focus and lock check, the window-size choice among the display modes, the
// full-screen switch and the adapter record are at the end of the class.
#pragma once

#include "core/device_config.h"
#include "core/vector.h"
#include "window/window.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace ruvo {

class IListener;
class DeviceMessageListener;
class Renderer;
class SoundManager;
namespace GUI {
class MenuManager;
}

// The device event numbers.
enum DeviceEvent : std::int32_t {
    EVENT_KEY = 0,
    EVENT_POINTER_MOVED = 1,
    EVENT_POINTER_RELEASED = 2,
    EVENT_POINTER_PRESSED = 3,
    EVENT_APPLICATION_INIT = 4,
    EVENT_APPLICATION_DRAW = 5,
    EVENT_APPLICATION_CLOSE = 6, // nothing raises it
    EVENT_WINDOW_RESIZED = 7,
};

// Pointer button codes of events 2 and 3.
enum PointerButton : std::int32_t {
    BUTTON_LEFT = 1,
    BUTTON_MIDDLE = 2,
    BUTTON_RIGHT = 3,
    BUTTON_WHEEL_FORWARD = 4,
    BUTTON_WHEEL_BACK = 5,
};

// The key record handed by value to key callbacks; pressed and released records start zeroed.
struct KeyEvent {
    std::int32_t released = 0;   // 0 pressed, 1 released
    std::uint16_t key = 0;       // virtual-key code
    std::int32_t modifier = 0;   // 256 left Alt down, 512 right Alt down (right wins)
    std::uint16_t character = 0; // first UTF-16 unit the layout gives for the key, 0 for none
};

struct GpuInfo {
    char name[32] = {};
    std::int32_t vendorId = 0;
    std::int32_t deviceId = 0;
};

// A window size of the display-mode lists.
struct DisplayMode {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The plain-function shapes, one per kind of event: keys; pointer moved and window resized;
// pointer buttons; and the application events without arguments.
using KeyCallback = void (*)(KeyEvent);
using PositionCallback = void (*)(std::int32_t, std::int32_t);
using ButtonCallback = void (*)(std::int32_t x, std::int32_t y, std::int32_t button);
using NotifyCallback = void (*)();

// One entry of the callback list.
struct DeviceCallback {
    enum Kind : std::int32_t { FUNCTION = 0, LISTENER = 1 };

    std::int32_t id = 0;
    std::variant<NotifyCallback, KeyCallback, PositionCallback, ButtonCallback, IListener*> target;
    std::int32_t event = 0;
    std::int32_t kind = FUNCTION;
};

class DeviceManager {
public:
    static DeviceManager& getInstance();

    DeviceManager();
    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;
    ~DeviceManager();

    // Creates the renderer, the window and the sound manager, raises event 4 and runs the main
    // loop until quit is set. False at once when one of them cannot be made (logged).
    bool Init();
    // The client size; once initialised the size is kept and a warning written.
    void setWidth(std::int32_t value);
    void setHeight(std::int32_t value);

    Renderer* getRenderer() const { return renderer; }
    SoundManager* getSoundManager() const { return soundManager; }
    GUI::MenuManager* getMenuManager() const { return menuManager; }
    void setMenuManager(GUI::MenuManager* manager) { menuManager = manager; }
    std::int32_t getWidth() const { return width; }
    std::int32_t getHeight() const { return height; }
    bool isFullscreen() const { return fullscreen; }
    bool isFocused() const { return focused; }
    bool isLocked() const { return locked; }
    std::int32_t getPointerX() const { return pointerX; }
    std::int32_t getPointerY() const { return pointerY; }
    Vector2f getPointerPosition() const;
    // The released flag of the last left-button event (1 released, 0 pressed).
    std::int32_t getLeftButtonReleased() const { return leftButtonReleased; }
    win::HWND getWindow() const { return window; }
    float getFps() const { return fps; }
    bool isSystemCursor() const { return systemCursorMode; }
    win::HCURSOR getGameCursor() const { return gameCursor; }
    // The cursor last set (the game cursor until another is).
    win::HCURSOR getCurrentCursor() const { return currentCursor; }
    const GpuInfo& getGpuRecord() const { return gpu; }
    // The longer side over the shorter (1 while a side is 0).
    float getAspectRatio() const;
    // Strictly inside the window's outer rectangle; an edge counts as outside.
    bool isCursorInWindow() const;
    // "WM_SIZE", or "unknown Message: %d".
    static std::string getMessageName(std::int32_t message);
    // The desktop size as the platform reports it now.
    std::int32_t getDesktopWidth() const;
    std::int32_t getDesktopHeight() const;
    std::string getUserName() const;
    // Physical memory in megabytes, rounded as ((bytes + 0xFFFFFF) >> 20) & ~15.
    std::int32_t getPhysicalMemory() const;

    // The callback registry. Ids start at 1 and are never reused. A function whose shape does
    // not fit the event is refused (0).
    std::int32_t addCallback(KeyCallback function, std::int32_t event, bool front);
    std::int32_t addCallback(PositionCallback function, std::int32_t event, bool front);
    std::int32_t addCallback(ButtonCallback function, std::int32_t event, bool front);
    std::int32_t addCallback(NotifyCallback function, std::int32_t event, bool front);
    std::int32_t addListenerCallback(IListener* listener, std::int32_t event, bool front);
    bool removeCallback(std::int32_t id);
    void clearCallbacks();
    const std::vector<DeviceCallback>& getCallbacks() const { return callbacks; }

    // Each calls, in list order, every entry of its event. A callback may add or remove entries
    // while an event is delivered: entries removed meanwhile are not called, entries added
    // meanwhile wait for the next event.
    void dispatchKey(KeyEvent record);
    void dispatchPointerMove(std::int32_t x, std::int32_t y);
    void dispatchPointerButton(bool released, std::int32_t button, std::int32_t x, std::int32_t y);
    void dispatchResize(std::int32_t newWidth, std::int32_t newHeight);
    void dispatchApplicationInit();
    void dispatchApplicationDraw();

    // A 48 x 48 cursor from a file; null when it cannot be read.
    win::HCURSOR loadCursor(const char* fileName);
    void setCursor(win::HCURSOR cursor);
    void setSystemCursor(bool on);

    static win::LRESULT windowProcedure(win::HWND window, win::UINT message, win::WPARAM wParam,
                                        win::LPARAM lParam);
    win::LRESULT handleMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

    // Activity listeners get the activity codes in registration order.
    void addActivityListener(DeviceMessageListener* listener);
    void removeActivityListener(DeviceMessageListener* listener);

    // The main loop: passes until quit is set.
    void run();
    // One pass: messages, the frame-rate measure, the clock, from the 11th pass in a row without
    // focus or with the desktop locked a 100 ms sleep, then one frame.
    void frame();
    // The activity check, the periodic repaint, then every pending message; Alt+F4 pressed
    // since the last key message ends the process (exit code 0).
    void processMessages();
    // One frame unless suspended, then the sound manager's per-frame tick.
    void renderFrame();
    // Once per pass: the rate over windows of at least 200 ms of the clock.
    void updateFps();
    // notice 0 polls; 7 and 8 are the session's lock and unlock notices (other codes poll).
    // Listeners get at most one code per call: the last one found.
    void checkActivity(std::int32_t notice);
    // A lock notice not yet followed by an unlock notice, or an input desktop that cannot be
    // read or is not "default". This platform's input desktop is always "Default", so only the
    // notices lock it.
    bool isDesktopLocked();
    // Chooses the window size for the requested one (800 x 600 is taken as it is) among the
    // preferred sizes the display lists; false when windowed and nothing fits (after the
    // "screen_position" box). Nothing fitting in full screen ends the process (exit code 1)
    // after the "screen_resolution" box.
    bool updateWindowSize(std::int32_t* requestedWidth, std::int32_t* requestedHeight);
    // False, and the flag false, on a desktop not wider than high. Leaving full screen puts the
    // desktop size recorded by Init back. Callers reset the render device afterwards.
    bool setFullscreen(bool on);
    // The adapter of the monitor nearest the window position becomes the GPU record; adapters
    // with the same ids count once. Always true.
    bool getGpuInfo();
    // Opens the web address held in "store/survey.xml" with the desktop's opener; any other
    // text is logged and not opened. Sets the process-wide survey-shown flag either way.
    void openSurveyPage();

    float getFpsMinimum() const { return fpsMinimum; }
    float getFpsMaximum() const { return fpsMaximum; }
    float getFpsAverage() const { return fpsAverage; }
    std::int32_t getInactivePasses() const { return inactivePasses; }
    const std::vector<DisplayMode>& getDisplayModes() const { return displayModes; }
    const std::vector<DisplayMode>& getPreferredSizes() const { return preferredSizes; }

    bool isInitialised() const { return initialised; }
    bool isQuit() const { return quit; }
    void setQuit(bool value) { quit = value; }
    bool isSuspended() const { return suspended; }
    bool isSkipFrame() const { return skipFrame; }
    void setSkipFrame(bool value) { skipFrame = value; }
    std::int32_t getActivityCode() const { return activityCode; }
    // 2 makes the renderer and the OpenAL sound manager; other values meet Init's refusals.
    void setRendererType(std::int32_t type) { rendererType = type; }
    void setSoundManagerType(std::int32_t type) { soundManagerType = type; }
    // Gives the device manager a renderer without Init (it owns it from now on).
    void setRenderer(Renderer* value);
    // Gives the device manager a sound manager without Init (it owns it from now on; the one
    // it had is deleted).
    void setSoundManager(SoundManager* value);
    // Tests fix the frame rate: a rate above 0 is the rate from now on and updateFps leaves
    // it; 0 goes back to measuring from 60.
    void setFixedFps(float rate);
    // Gives the device manager a window without Init (it owns it from now on).
    void setWindow(win::HWND value) { window = value; }
    // Without Init: the frame-rate extremes are kept only once initialised.
    void setInitialised(bool value) { initialised = value; }

    // The device record; nothing in the engine reads or writes it beyond its construction.
    DeviceConfig& getDeviceConfig() { return deviceConfig; }

private:
    template <class Call> void dispatch(std::int32_t event, Call call);
    std::int32_t addEntry(DeviceCallback entry, bool front);
    bool hasCallback(std::int32_t id) const;
    KeyEvent keyRecord(win::WPARAM wParam, win::LPARAM lParam, std::int32_t released) const;
    void keyPressed(win::WPARAM wParam, win::LPARAM lParam);
    void keyReleased(win::WPARAM wParam, win::LPARAM lParam);
    void paintSplash();
    void checkKeyboardLayout();
    void powerNotice(win::WPARAM code);
    bool createWindow();
    // The windowed walk of the window-size choice.
    const DisplayMode* chooseWindowed(std::int32_t screenWidth, std::int32_t screenHeight) const;
    void enumerateDisplayModes();

    std::vector<DeviceMessageListener*> activityListeners;
    std::int32_t activityCode = 0;
    std::atomic<bool> locked{false};
    std::atomic<bool> focused{true};
    std::int32_t repaintTimer = 0;
    bool sessionLocked = false; // between a lock notice and an unlock notice
    win::HBITMAP splash = nullptr;
    std::int32_t rendererType = 2;
    Renderer* renderer = nullptr;
    std::int32_t soundManagerType = 2;
    SoundManager* soundManager = nullptr;
    GUI::MenuManager* menuManager = nullptr;
    std::vector<DeviceCallback> callbacks;
    std::int32_t lastId = 0;
    std::vector<DisplayMode> displayModes;
    std::vector<DisplayMode> preferredSizes;
    GpuInfo gpu;
    DeviceConfig deviceConfig;
    std::int32_t windowX = 0;
    std::int32_t windowY = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t desktopWidth = 0;
    std::int32_t desktopHeight = 0;
    std::int32_t colourDepth = 0;
    std::atomic<bool> fullscreen{false};
    bool quit = false;
    bool initialised = false;
    std::int32_t inactivePasses = 0;
    bool suspended = false;
    bool skipFrame = false;
    std::int32_t pointerX = 0;
    std::int32_t pointerY = 0;
    std::int32_t leftButtonReleased = 0;
    win::HINSTANCE moduleInstance = nullptr;
    win::HWND window = nullptr;
    win::HKL keyboardLayout = 0;
    // The frame statistics: the measuring window began at stamp (the clock's milliseconds)
    // and has counted frames passes.
    std::uint32_t stamp = 0;
    std::int32_t frames = 0;
    float fps = 60.0f; // the last measured rate
    float fixedFps = 0.0f;
    float fpsMinimum = 1000.0f;
    float fpsMaximum = 0.0f;
    float fpsAverage = 0.0f; // of the last two rates
    bool systemCursorMode = false;
    win::HCURSOR gameCursor = nullptr;
    win::HCURSOR currentCursor = nullptr;
};

// Set once the survey page was opened; the in-game menu opens it only while this is clear.
bool isSurveyShown();

} // namespace ruvo

// 1 / the device manager's frames per second, within 0 to 1: the time step of per-frame motion
// that no clock channel drives.
float getFrameSeconds();
