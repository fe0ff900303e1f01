// The device manager's main loop without Init: the frame-rate measure and getFrameSeconds, the
// inactivity pause, the focus and lock check, the window-size choice over stand-in displays,
// full screen, the adapter record, the survey page, and the two quit paths that end the
// process (run in child processes). Time comes from the tick source, sleeps go to the hook.
#include "core/device_manager.h"

#include "core/listener.h"
#include "core/logger.h"
#include "core/timer.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "platform/window/window_events.h"
#include "support/test_support.h"
#include "system/shell.h"
#include "system/system.h"
#include "window/display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ruvo;

namespace {

using Modes = std::vector<std::pair<int, int>>;
using testsupport::displayOf;

// Keeps the order of the modes and drops their other fields, so a test can compare order and
// content with one list of pairs.
std::vector<std::pair<int, int>> sizesOf(const std::vector<DisplayMode>& modes) {
    std::vector<std::pair<int, int>> sizes;
    for (const DisplayMode& m : modes)
        sizes.emplace_back(m.width, m.height);
    return sizes;
}

// The Direct3D 9 renderer without a device; only its interface kind matters here.
class InterfaceRenderer : public DirectX9SceneManager {
public:
    // The base gets a null argument, so the overrides below answer without touching a device. A
    // test picks the plain or the extended interface through the flag.
    explicit InterfaceRenderer(bool extendedInterface)
        : DirectX9SceneManager(nullptr), extendedInterface(extendedInterface) {}
    bool isDeviceEx() override { return extendedInterface; }
    bool createDirect3D() override { return true; }
    bool onApplicationInit() override { return true; }
    void renderFrame() override {}
    int resetDevice() override { return 0; }

    bool extendedInterface;
};

// Collects the codes in the order they arrive. Tests compare the whole list, so an extra code
// fails as surely as a missing one.
class Activity : public DeviceMessageListener {
public:
    void onDeviceMessage(std::int32_t code) override { codes.push_back(code); }
    std::vector<std::int32_t> codes;
};

// The test's clock and the sleeps of its own thread. Other threads (the content manager's
// preload thread) read the clock too and sleep for real; the hooks hold this, not the fixture,
// so a hook still running on another thread never outlives what it uses.
struct Clock {
    // Time stands still until a test adds to this. It is atomic because other threads read it
    // while the test's thread advances it.
    std::atomic<win::DWORD> tick{50000};
    // Taken where the Clock is built, which is the thread that runs the test; the sleep hook
    // compares against it.
    std::thread::id owner = std::this_thread::get_id();
    // Written by the owner thread alone, which is why it needs no lock.
    std::vector<win::DWORD> sleeps;
};

// Replaces the process-wide clock, sleep and display settings for the length of one test. The
// hooks go in before the device is made and come out after it is gone, so the device never sees
// real time.
class MainLoop : public ::testing::Test {
protected:
    // The clock is driven before the device exists: its measure starts at the clock's time.
    MainLoop() : clock(std::make_shared<Clock>()), tick(clock->tick), sleeps(clock->sleeps) {
        win::setTickSource([clock = clock] { return clock->tick.load(); });
        // A sleep on the test's thread is noted and returns at once, without moving the tick.
        // Other threads really sleep, since returning at once could turn their waiting loops into
        // busy ones.
        win::setSleepHook([clock = clock](win::DWORD ms) {
            if (std::this_thread::get_id() == clock->owner)
                clock->sleeps.push_back(ms);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        });
        windowtest::startVideo();
        device = std::make_unique<DeviceManager>();
    }
    ~MainLoop() override {
        // The device goes first, while the hooks it may still call are in place. The settings
        // after it are global and would otherwise leak into the next test.
        device.reset();
        win::setTickSource(nullptr);
        win::setSleepHook(nullptr);
        win::setDisplaySetup(std::nullopt);
        win::setInputDesktop(std::string("Default"));
        win::setShellOpenHook(nullptr);
    }

    // Must stay declared above the two references: members are initialised in declaration order,
    // and both bind to fields of this object.
    std::shared_ptr<Clock> clock;
    std::atomic<win::DWORD>& tick;
    std::vector<win::DWORD>& sleeps;
    std::unique_ptr<DeviceManager> device;
};

// The device gets a window of its own and a second window can take the foreground from it
// (with a headless driver the window shown last is the foreground window). Windows are made
// with GL contexts, hence the name: the gl label keeps Mesa's own allocations out of the leak
// check.
class MainLoopWindowGl : public MainLoop {
protected:
    void SetUp() override {
        win::WNDCLASSEXA windowClass;
        windowClass.lpfnWndProc = &countingProcedure;
        windowClass.lpszClassName = "MainLoopTestWnd";
        win::RegisterClassExA(&windowClass);
        own = win::CreateWindowExA(0, "MainLoopTestWnd", "own", 0, 0, 0, 64, 64, nullptr, nullptr,
                                   nullptr, nullptr);
        other = win::CreateWindowExA(0, "MainLoopTestWnd", "other", 0, 0, 0, 64, 64, nullptr,
                                     nullptr, nullptr, nullptr);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(other, nullptr);
        device->setWindow(own); // the device destroys it
        win::ShowWindow(other, win::SW_SHOW);
        // Shown second, so the device's own window is in front and each test starts with the focus
        // held.
        win::ShowWindow(own, win::SW_SHOW);
        device->addActivityListener(&activity);
        // The counter is static and survives from one test to the next, so it is cleared here.
        paints = 0;
    }
    void TearDown() override {
        // The listener is a member of this class and is destroyed before the base destructor
        // resets the device. Without this call the device would be left with a pointer to a dead
        // object.
        device->removeActivityListener(&activity);
        win::DestroyWindow(other);
    }

    // Static because a window class takes a plain function pointer; the paint counter is static
    // for the same reason. Paints are counted and then still handled by the default procedure.
    static win::LRESULT countingProcedure(win::HWND window, win::UINT message, win::WPARAM wParam,
                                          win::LPARAM lParam) {
        if (message == win::WM_PAINT)
            ++paints;
        return win::DefWindowProcA(window, message, wParam, lParam);
    }

    win::HWND own = nullptr;
    win::HWND other = nullptr;
    Activity activity;
    static int paints;
};

int MainLoopWindowGl::paints = 0;

} // namespace

// --- Frame rate -------------------------------------------------------------------------------

TEST_F(MainLoop, RateIsMeasuredOverWindowsOfAtLeast200Milliseconds) {
    // Without this the minimum and maximum would not be updated, as the next test shows.
    device->setInitialised(true);
    EXPECT_FLOAT_EQ(device->getFps(), 60.0f);
    for (int i = 0; i < 12; ++i)
        device->updateFps(); // 12 passes at the window's start
    tick += 199;
    device->updateFps(); // 199 ms: the window stays open (13 passes now)
    EXPECT_FLOAT_EQ(device->getFps(), 60.0f);
    tick += 1;
    device->updateFps(); // closes: 13 passes in 200 ms, then counts itself into the next one
    // 13 passes * 1000 / 200 ms = 65. The pass that closes a window is not part of it, otherwise
    // this would be 70.
    EXPECT_FLOAT_EQ(device->getFps(), 65.0f);
    EXPECT_FLOAT_EQ(device->getFpsMinimum(), 65.0f);
    EXPECT_FLOAT_EQ(device->getFpsMaximum(), 65.0f);
    // The average is the mean of the new rate and the one before it, here 65 and the initial 60,
    // and not a mean over all windows.
    EXPECT_FLOAT_EQ(device->getFpsAverage(), (65.0f + 60.0f) * 0.5f);

    // The closing pass above already counts as the first of this window, so 29 more make 30, and
    // 30 * 1000 / 300 = 100.
    for (int i = 0; i < 29; ++i)
        device->updateFps();
    tick += 300;
    device->updateFps(); // 30 passes in 300 ms
    EXPECT_FLOAT_EQ(device->getFps(), 100.0f);
    tick += 400;
    device->updateFps(); // 1 pass in 400 ms
    EXPECT_FLOAT_EQ(device->getFps(), 2.5f);
    EXPECT_FLOAT_EQ(device->getFpsMinimum(), 2.5f);
    EXPECT_FLOAT_EQ(device->getFpsMaximum(), 100.0f);
    // Again the last two rates alone: 2.5 and 100 give 51.25, and the earlier 65 no longer has a
    // part in it.
    EXPECT_FLOAT_EQ(device->getFpsAverage(), (2.5f + 100.0f) * 0.5f);
}

TEST_F(MainLoop, ExtremesWaitForInitialisation) {
    tick += 250;
    device->updateFps();
    EXPECT_FLOAT_EQ(device->getFps(), 0.0f); // no pass counted in the first window
    // The rate of 0 would be the lowest possible minimum. Before initialisation it is ignored, so
    // the minimum keeps its high starting value and the first real rate can replace it.
    EXPECT_FLOAT_EQ(device->getFpsMinimum(), 1000.0f);
    EXPECT_FLOAT_EQ(device->getFpsMaximum(), 0.0f);
    EXPECT_FLOAT_EQ(device->getFpsAverage(), 0.0f);
}

TEST_F(MainLoop, FrameSecondsAreTheInverseRateWithinZeroAndOne) {
    // getFrameSeconds() takes no device and reads the shared one, so the passes must be counted
    // there and not on the fixture's device.
    DeviceManager& shared = DeviceManager::getInstance();
    // Two calls 200 ms apart close a window whatever the shared device measured before.
    shared.updateFps();
    tick += 200;
    shared.updateFps();
    struct Case {
        int passes;
        win::DWORD milliseconds;
        float seconds;
    };
    // The closing pass of each window is counted into the next one.
    const Case cases[] = {{1, 2000, 1.0f}, {1, 1000, 1.0f}, {50, 200, 0.004f}, {1, 250, 0.25f}};
    // 1 pass in 2000 ms is a rate of 0.5, whose inverse of 2 seconds is cut to 1. 50 passes in 200
    // ms are a rate of 250, which gives 0.004 seconds.
    for (const Case& c : cases) {
        // Starts at 1 because the pass that closed the previous window is already counted: 50
        // passes need 49 calls here.
        for (int i = 1; i < c.passes; ++i)
            shared.updateFps();
        tick += c.milliseconds;
        shared.updateFps();
        EXPECT_FLOAT_EQ(getFrameSeconds(), c.seconds) << c.passes << " in " << c.milliseconds;
    }
}

// --- Inactivity and activity codes ------------------------------------------------------------

TEST_F(MainLoopWindowGl, FromTheEleventhInactivePassEveryPassSleeps) {
    device->frame();
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(device->getInactivePasses(), 0);

    win::SetForegroundWindow(other);
    for (int pass = 1; pass <= 12; ++pass) {
        // Cleared before each pass, so the comparison sees the sleeps of that pass alone: none for
        // passes 1 to 10, one of 100 ms for 11 and 12.
        sleeps.clear();
        device->frame();
        EXPECT_EQ(sleeps, pass > 10 ? std::vector<win::DWORD>{100} : std::vector<win::DWORD>{})
            << "inactive pass " << pass;
    }

    win::SetForegroundWindow(own);
    sleeps.clear();
    // One pass with the focus back sets the count to 0, so a later loss gets its ten passes
    // without sleep again.
    device->frame();
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(device->getInactivePasses(), 0);

    // A locked desktop counts like a lost focus.
    win::setInputDesktop(std::string("Winlogon"));
    for (int pass = 1; pass <= 11; ++pass)
        device->frame();
    EXPECT_EQ(device->getInactivePasses(), 11);
    // The list is not cleared inside this loop, so a single entry after 11 passes means the first
    // ten did not sleep.
    EXPECT_EQ(sleeps, std::vector<win::DWORD>{100});
}

TEST_F(MainLoopWindowGl, AtMostOneActivityCodePerCheck) {
    // The steps run in order on one device, and each starts from the lock and focus state the step
    // before left behind. Inserting or moving a row changes what the following rows expect.
    struct Step {
        const char* what;
        bool ownInFront;
        std::optional<std::string> desktop;
        // 0 is a plain poll, 7 is the session lock notice and 8 the unlock notice.
        std::int32_t notice;
        // As the rows show, 1 reports a lock, 2 an unlock, 3 the focus gained and 4 the focus
        // lost.
        std::int32_t sent; // 0: nothing sent
        bool lockedAfter;
        bool focusedAfter;
    };
    const std::string longName(80, 'd'); // no room for its NUL in the 80-byte buffer
    // The change found last decides the one code. A poll looks at the focus before the desktop, so
    // losing both sends 1. A notice sets the lock before the focus is looked at, so notice 7 with
    // the focus lost sends 4. A lock set by a notice holds through polls that find the desktop
    // readable, until notice 8 arrives.
    const Step steps[] = {
        {"nothing changes", true, "Default", 0, 0, false, true},
        {"focus lost", false, "Default", 0, 4, false, false},
        {"focus back", true, "Default", 0, 3, false, true},
        {"focus lost and desktop locked together", false, "Winlogon", 0, 1, true, false},
        {"both back: the unlock is found last", true, "Default", 0, 2, false, true},
        {"desktop that cannot be opened", true, std::nullopt, 0, 1, true, true},
        {"name compared without case", true, "DEFAULT", 0, 2, false, true},
        {"name too long to read", true, longName, 0, 1, true, true},
        {"readable again", true, "Default", 0, 2, false, true},
        {"lock notice", true, "Default", 7, 1, true, true},
        {"polls keep the notice's lock", true, "Default", 0, 0, true, true},
        {"other notices poll", true, "Default", 5, 0, true, true},
        {"unlock notice", true, "Default", 8, 2, false, true},
        {"second unlock notice", true, "Default", 8, 0, false, true},
        {"lock notice with focus lost: focus is found later", false, "Default", 7, 4, true, false},
        {"unlock notice with focus back", true, "Default", 8, 3, false, true},
    };
    for (const Step& step : steps) {
        activity.codes.clear();
        win::SetForegroundWindow(step.ownInFront ? own : other);
        win::setInputDesktop(step.desktop);
        device->checkActivity(step.notice);
        EXPECT_EQ(activity.codes,
                  step.sent ? std::vector<std::int32_t>{step.sent} : std::vector<std::int32_t>{})
            << step.what;
        // The stored code falls back to 0 when a check finds no change; it does not keep the last
        // code sent.
        EXPECT_EQ(device->getActivityCode(), step.sent) << step.what;
        EXPECT_EQ(device->isLocked(), step.lockedAfter) << step.what;
        // Both states are updated even when one code is sent. In the step that loses focus and
        // desktop together the listener gets 1 alone, yet the focus flag is false too.
        EXPECT_EQ(device->isFocused(), step.focusedAfter) << step.what;
    }
}

TEST_F(MainLoopWindowGl, ExtendedInterfaceRepaintsTheSplashPeriodically) {
    // The pump takes the elapsed time from this shared channel, so the test sets the delta
    // directly and the tick plays no part.
    TimerChannel& application = Timer::getInstance().channels[Timer::APPLICATION_TIME];
    struct Step {
        bool extended;
        bool fullscreen;
        std::int32_t delta;
        bool repaint;
    };
    // The sum carries over from row to row. 300 + 200 + 1 = 501 repaints and starts again. Then
    // 400 + 1000 + 0x7FFFF000 = 2147480952, still below the signed 32-bit limit of 2147483647, and
    // another 0x1000 passes it.
    const Step steps[] = {
        {true, true, 300, false},
        {true, true, 200, false}, // 500 is not above 500
        {true, true, 1, true},
        {true, true, 400, false}, // started again from 0
        {true, false, 1000, false},
        {true, false, 0x7FFFF000, false}, // windowed the time only gathers
        {true, false, 0x1000, true},      // until it turns negative
        {true, false, 10, false},
        {false, true, 1000, false}, // the plain interface repaints nothing
        {false, true, 1000, false},
    };
    device->processMessages(); // the paints of the windows just shown
    for (const Step& step : steps) {
        // A renderer is made for the first row and again where the table changes to the plain
        // interface; the rows between share one.
        if (!device->getRenderer() || device->getRenderer()->isDeviceEx() != step.extended)
            device->setRenderer(new InterfaceRenderer(step.extended));
        device->setFullscreen(step.fullscreen);
        application.delta = step.delta;
        // Cleared after the mode switch, so paints that setFullscreen() may cause are not counted.
        paints = 0;
        device->processMessages();
        EXPECT_EQ(paints, step.repaint ? 1 : 0)
            << step.extended << " " << step.fullscreen << " " << step.delta;
    }
    // The timer is shared by the whole process, so the last delta must not stay behind for later
    // tests.
    application.delta = 0;
}

TEST_F(MainLoopWindowGl, SessionNoticesReachTheCheckThroughTheWindowProcedure) {
    // The notice travels in wParam and reaches the same check that the previous table calls
    // directly.
    device->handleMessage(win::WM_WTSSESSION_CHANGE, win::WTS_SESSION_LOCK, 0);
    EXPECT_TRUE(device->isLocked());
    EXPECT_TRUE(device->isDesktopLocked());
    device->handleMessage(win::WM_WTSSESSION_CHANGE, win::WTS_SESSION_UNLOCK, 0);
    EXPECT_FALSE(device->isLocked());
    // One code per notice and nothing about the focus, which the device's window held throughout.
    EXPECT_EQ(activity.codes, (std::vector<std::int32_t>{1, 2}));
}

// --- Window size ------------------------------------------------------------------------------

TEST_F(MainLoop, WindowSizeChoiceAmongTheDisplayModes) {
    // The modes are what the display lists, sorted is the device's list after filtering and
    // ordering, and chosen is the size it settles on.
    struct Case {
        const char* what;
        int desktopWidth, desktopHeight;
        Modes modes;
        bool fullscreen;
        Modes sorted;
        std::pair<int, int> chosen;
    };
    const Modes allFive = {{1024, 768}, {1280, 720}, {1280, 1024}, {1366, 768}, {1920, 1080}};
    // The same five sizes as above in reverse. The resulting order depends on the order of
    // listing, and so does the choice: on the same windowed desktop one list gives 1366x768 and
    // the other 1280x1024.
    const Modes fromLargest = {{1920, 1080}, {1366, 768}, {1280, 1024}, {1280, 720}, {1024, 768}};
    const Modes sortedFromLargest = {
        {1280, 720}, {1366, 768}, {1024, 768}, {1280, 1024}, {1920, 1080}};
    // The sorted list is walked from its end, and a windowed size must be smaller than the desktop
    // both ways. One that leaves enough height is taken at once: 1024 - 768 = 256 is enough, and
    // so is 1080 - 1024 = 56. One that leaves too little, such as 768 - 720 = 48, is remembered
    // and used if nothing else fits. In the last case 1366x768 leaves 2, so the next size,
    // 1280x720, is taken.
    const Case cases[] = {
        {"1920x1080 windowed leaves 312 pixels", 1920, 1080, allFive, false, allFive, {1366, 768}},
        {"1920x1080 full screen", 1920, 1080, allFive, true, allFive, {1920, 1080}},
        {"1366x768: 48 pixels left, remembered",
         1366,
         768,
         {{1024, 768}, {1280, 720}, {1366, 768}},
         false,
         {{1024, 768}, {1280, 720}, {1366, 768}},
         {1280, 720}},
        {"1280x1024: the full width does not count",
         1280,
         1024,
         {{1024, 768}, {1280, 720}, {1280, 1024}},
         false,
         {{1024, 768}, {1280, 720}, {1280, 1024}},
         {1024, 768}},
        {"listed from the largest down",
         1920,
         1080,
         fromLargest,
         false,
         sortedFromLargest,
         {1280, 1024}},
        {"only sizes the game has layouts for, once each",
         1920,
         1200,
         {{640, 480}, {800, 600}, {1600, 900}, {1280, 720}, {1280, 720}, {1920, 1080}},
         false,
         {{1280, 720}, {1920, 1080}},
         {1280, 720}},
        {"after a remembered size the next one is taken whatever it leaves",
         1400,
         770,
         {{1280, 720}, {1366, 768}},
         false,
         {{1280, 720}, {1366, 768}},
         {1280, 720}},
    };
    for (const Case& c : cases) {
        win::setDisplaySetup(displayOf(c.desktopWidth, c.desktopHeight, c.modes));
        // A new device per case, so neither the mode list nor the chosen size carries over. The
        // display is set first because setFullscreen() looks at the desktop size.
        DeviceManager fresh;
        fresh.setFullscreen(c.fullscreen);
        // The request does not bind the choice: the first case asks for 1280x720 and gets
        // 1366x768.
        std::int32_t width = 1280, height = 720;
        EXPECT_TRUE(fresh.updateWindowSize(&width, &height)) << c.what;
        EXPECT_EQ(sizesOf(fresh.getDisplayModes()), c.sorted) << c.what;
        EXPECT_EQ(std::make_pair(int(width), int(height)), c.chosen) << c.what;
        // The choice is stored in the device as well as written back through the pointers, and the
        // two must agree.
        EXPECT_EQ(std::make_pair(int(fresh.getWidth()), int(fresh.getHeight())), c.chosen)
            << c.what;
    }
}

TEST_F(MainLoop, WindowSizeLogsAndEnumeratesAtEveryCall) {
    win::setDisplaySetup(displayOf(1920, 1080, {{1280, 720}, {1920, 1080}}));
    testsupport::LogCapture log;
    std::int32_t width = 1024, height = 768;
    ASSERT_TRUE(device->updateWindowSize(&width, &height));
    EXPECT_TRUE(log.contains("EnumDisplayDevices select: \\\\.\\DISPLAY1:Test adapter\n"));
    EXPECT_TRUE(log.contains("EnumDisplaySettings resolution: 1280x720\n"));
    EXPECT_TRUE(
        log.contains("updateWindowSize resolution native 1920x1080 and current 1024x768\n"));
    // The largest mode is tried first and fails because a windowed size must be strictly smaller
    // than the desktop, which leaves 1280x720.
    EXPECT_TRUE(log.contains("it->width:1920 < nativeWidth:1920 && it->height:1080 < "
                             "nativeHeight:1080\n"));
    EXPECT_EQ(width, 1280);
    ASSERT_TRUE(device->updateWindowSize(&width, &height));
    EXPECT_EQ(log.count("EnumDisplayDevices select: "), 2);
    // Still five after two calls: the modes are read again each time, but the preferred sizes do
    // not pile up.
    EXPECT_EQ(device->getPreferredSizes().size(), 5u);

    // In full screen the comparison includes equality, so a mode as large as the desktop fits.
    device->setFullscreen(true);
    ASSERT_TRUE(device->updateWindowSize(&width, &height));
    EXPECT_TRUE(log.contains("it->width:1920 <= nativeWidth:1920 && it->height:1080 <= "
                             "nativeHeight:1080\n"));
}

TEST_F(MainLoop, TheDisplayDeviceIsThePrimaryOneElseTheLastListed) {
    struct Case {
        win::DWORD firstFlags, secondFlags, thirdFlags;
        const char* chosen;
    };
    // With two primary devices the first one listed wins, and with none the walk ends on the last.
    const Case cases[] = {
        {0, win::DISPLAY_DEVICE_PRIMARY_DEVICE, 0, "second"},
        {win::DISPLAY_DEVICE_PRIMARY_DEVICE, win::DISPLAY_DEVICE_PRIMARY_DEVICE, 0, "first"},
        {0, 0, 0, "third"},
    };
    for (const Case& c : cases) {
        win::DisplaySetup setup = displayOf(1920, 1080, {});
        // Each device has one mode of its own, so a list of length 1 below means the modes of the
        // other two were not added.
        setup.devices = {{"\\\\.\\DISPLAY1", "first", "", c.firstFlags, {{1024, 768}}},
                         {"\\\\.\\DISPLAY2", "second", "", c.secondFlags, {{1280, 720}}},
                         {"\\\\.\\DISPLAY3", "third", "", c.thirdFlags, {{1366, 768}}}};
        win::setDisplaySetup(setup);
        DeviceManager fresh;
        testsupport::LogCapture log;
        std::int32_t width = 1280, height = 720;
        fresh.updateWindowSize(&width, &height);
        EXPECT_TRUE(log.contains(std::string(":") + c.chosen + "\n")) << c.chosen;
        ASSERT_EQ(fresh.getDisplayModes().size(), 1u) << c.chosen;
    }
}

TEST_F(MainLoop, EightHundredBySixHundredIsTakenWithoutEnumeration) {
    win::setDisplaySetup(displayOf(1920, 1080, {{1280, 720}}));
    testsupport::LogCapture log;
    // This exact pair skips the desktop check and the mode list and becomes the device's size as
    // it is.
    std::int32_t width = 800, height = 600;
    EXPECT_TRUE(device->updateWindowSize(&width, &height));
    EXPECT_EQ(device->getWidth(), 800);
    EXPECT_EQ(device->getHeight(), 600);
    EXPECT_FALSE(log.contains("EnumDisplayDevices"));
    EXPECT_TRUE(device->getPreferredSizes().empty());

    // One pixel off is enough to lose the shortcut: the size goes through the enumeration and is
    // replaced by the one listed mode.
    height = 601;
    EXPECT_TRUE(device->updateWindowSize(&width, &height));
    EXPECT_TRUE(log.contains("EnumDisplayDevices select: "));
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
}

TEST_F(MainLoop, WindowedWithNothingThatFitsShowsTheBoxAndFails) {
    // The first mode equals the desktop and the second is larger, so neither is strictly smaller
    // and nothing is left to remember.
    win::setDisplaySetup(displayOf(1024, 768, {{1024, 768}, {1280, 1024}}));
    // A size unlike the requested one, to show below that a failed choice leaves the device's own
    // size alone.
    device->setWidth(640);
    device->setHeight(480);
    testsupport::LogCapture log;
    std::int32_t width = 1280, height = 720;
    EXPECT_FALSE(device->updateWindowSize(&width, &height));
    EXPECT_EQ(width, 1280); // the caller's size is left as it was
    EXPECT_EQ(height, 720);
    EXPECT_EQ(device->getWidth(), 640);
    EXPECT_TRUE(log.contains("Message box \"\": ")); // no display: the box is logged
}

TEST_F(MainLoop, FullScreenWithNothingThatFitsEndsTheProcess) {
    // This style runs the test program again for the child instead of only forking, which matters
    // because other threads may be running by now.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child inherits this. It ends through exit with objects still alive, which the leak check
    // could report and so change the exit code.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    win::setDisplaySetup(displayOf(1024, 768, {{1280, 1024}}));
    // Has to succeed: in windowed mode the failing choice returns false instead, and the child
    // would reach exit code 7.
    ASSERT_TRUE(device->setFullscreen(true));
    // Code 1 comes from inside updateWindowSize(). The 7 after the call is there to tell a plain
    // return apart from that exit.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO); // the log's console copy, where the test sees it
            Logger::getInstance().echo = true;
            std::int32_t width = 1280;
            std::int32_t height = 720;
            device->updateWindowSize(&width, &height);
            std::exit(7);
        },
        ::testing::ExitedWithCode(1), "Message box \"\": ");
}

// --- Full screen ------------------------------------------------------------------------------

TEST_F(MainLoop, FullScreenNeedsADesktopWiderThanHigh) {
    struct Case {
        int desktopWidth, desktopHeight;
        bool accepted;
    };
    // The width must exceed the height, so a square desktop is refused as well as a portrait one.
    const Case cases[] = {{1920, 1080, true}, {1024, 1024, false}, {768, 1024, false}};
    for (const Case& c : cases) {
        win::setDisplaySetup(displayOf(c.desktopWidth, c.desktopHeight, {}));
        DeviceManager fresh;
        EXPECT_EQ(fresh.setFullscreen(true), c.accepted)
            << c.desktopWidth << "x" << c.desktopHeight;
        EXPECT_EQ(fresh.isFullscreen(), c.accepted);
    }

    // Turned portrait while in full screen: the flag drops and nothing is restored.
    win::setDisplaySetup(displayOf(1920, 1080, {}));
    ASSERT_TRUE(device->setFullscreen(true));
    // The desktop is turned after full screen was accepted. Asking for full screen again repeats
    // the check, and the refusal also clears the flag that was already set.
    win::setDisplayDesktopSize(1080, 1920);
    testsupport::LogCapture log;
    EXPECT_FALSE(device->setFullscreen(true));
    EXPECT_FALSE(device->isFullscreen());
    EXPECT_FALSE(log.contains("Restore original screen"));
}

// --- Adapter record ---------------------------------------------------------------------------

TEST_F(MainLoop, GpuRecordIsTheAdapterOfTheWindowsMonitor) {
    using Device = win::DisplaySetup::Device;
    // One of each kind: a normal adapter, a second output with the same ids, a mirroring driver, a
    // different adapter, and one whose id string holds no vendor or device.
    const std::vector<Device> devices = {
        {"\\\\.\\DISPLAY1",
         "a",
         "PCI\\VEN_10DE&DEV_1C82&SUBSYS_00000000&REV_A1",
         win::DISPLAY_DEVICE_PRIMARY_DEVICE,
         {}},
        {"\\\\.\\DISPLAY2", "a again", "PCI\\VEN_10DE&DEV_1C82", 0, {}}, // same ids: once
        {"\\\\.\\DISPLAY3",
         "mirror",
         "PCI\\VEN_1234&DEV_5678",
         win::DISPLAY_DEVICE_MIRRORING_DRIVER,
         {}},
        {"\\\\.\\DISPLAY4", "b", "PCI\\VEN_8086&DEV_3E92", 0, {}},
        {"\\\\.\\DISPLAY5", "no ids", "ROOT", 0, {}},
    };
    struct Case {
        const char* monitor;
        bool recorded;
        const char* name;
        std::int32_t vendor, device;
    };
    // The window's monitor must match the name of a listed adapter. DISPLAY2 shares its ids with
    // DISPLAY1 and DISPLAY3 is a mirror, so neither is listed and a window there gets an empty
    // record. DISPLAY5 is recorded by name with both ids 0.
    const Case cases[] = {
        {"\\\\.\\DISPLAY1", true, "\\\\.\\DISPLAY1", 0x10DE, 0x1C82},
        {"\\\\.\\DISPLAY4", true, "\\\\.\\DISPLAY4", 0x8086, 0x3E92},
        {"\\\\.\\DISPLAY2", false, "", 0, 0}, // its ids were counted with DISPLAY1
        {"\\\\.\\DISPLAY3", false, "", 0, 0},
        {"\\\\.\\DISPLAY5", true, "\\\\.\\DISPLAY5", 0, 0},
    };
    for (const Case& c : cases) {
        win::DisplaySetup setup = displayOf(1920, 1080, {});
        setup.devices = devices;
        // Decides which monitor the window counts as being on; the adapters stay the same in all
        // cases.
        setup.monitorDevice = c.monitor;
        win::setDisplaySetup(setup);
        DeviceManager fresh;
        testsupport::LogCapture log;
        // Finding no adapter for the monitor is not a failure: the call returns true and the
        // record stays empty.
        EXPECT_TRUE(fresh.getGpuInfo());
        const GpuInfo& gpu = fresh.getGpuRecord();
        EXPECT_STREQ(gpu.name, c.recorded ? c.name : "") << c.monitor;
        EXPECT_EQ(gpu.vendorId, c.vendor) << c.monitor;
        EXPECT_EQ(gpu.deviceId, c.device) << c.monitor;
        // The adapter without ids is still listed, with both ids reported unreadable.
        EXPECT_EQ(log.count("DeviceManager::getGpuInfo() Can't determine GPU vendor ID\n"), 1);
        EXPECT_EQ(log.count("DeviceManager::getGpuInfo() Can't determine GPU device ID\n"), 1);
    }

    // No adapter: no record, nothing to complain about.
    win::DisplaySetup none = displayOf(1920, 1080, {});
    none.devices.clear();
    win::setDisplaySetup(none);
    testsupport::LogCapture log;
    EXPECT_TRUE(device->getGpuInfo());
    EXPECT_STREQ(device->getGpuRecord().name, "");
    EXPECT_FALSE(log.contains("getGpuInfo"));
}

// --- Survey page ------------------------------------------------------------------------------

TEST_F(MainLoop, SurveyPageOpensOnlyAPlainWebAddress) {
    const testsupport::TempFolder temp("survey-cwd");
    const std::string& before = temp.path();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The survey text is read from a path relative to the working directory, so the test moves
    // into its own folder and has to move back at the end.
    ASSERT_EQ(chdir(before.c_str()), 0);
    ASSERT_EQ(mkdir("store", 0755), 0);
    std::vector<std::string> opened;
    // Takes the place of the shell: the address is noted, nothing is launched, and true reports
    // success.
    win::setShellOpenHook([&](const std::string& file) {
        opened.push_back(file);
        return true;
    });
    struct Case {
        std::optional<std::string> text; // none: no file
        const char* opened;              // null: nothing opened
    };
    // Blanks and line ends around the text are trimmed, and the scheme may be in capitals but the
    // address is passed on as written. Refused are other schemes, a scheme with nothing after it,
    // and a space, line break or control character inside the address, so no further words can
    // reach the shell.
    const Case cases[] = {
        {"https://example.org/survey?id=3", "https://example.org/survey?id=3"},
        {"  \thttps://example.org/a \r\n", "https://example.org/a"},
        {"HTTP://example.org/", "HTTP://example.org/"},
        {"http://example.org/x", "http://example.org/x"},
        {"https://", nullptr},
        {"ftp://example.org/", nullptr},
        {"file:///etc/passwd", nullptr},
        {"https://example.org/ --help", nullptr},
        {"https://example.org/\n; rm -rf ~", nullptr},
        {"https://example.org/\x7f", nullptr},
        {"", nullptr},
        {std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        // Removes the text of the case before, so that the case without a file really finds none.
        // On the first round there is nothing to remove and the failure does not matter.
        unlink("store/survey.xml");
        if (c.text)
            testsupport::writeFile("store/survey.xml", *c.text);
        opened.clear();
        testsupport::LogCapture log;
        device->openSurveyPage();
        const std::string label = c.text ? *c.text : "(no file)";
        EXPECT_EQ(opened,
                  c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{})
            << label;
        // The message must appear exactly when nothing was opened, which covers a missing or empty
        // file as well as a refused address.
        EXPECT_EQ(log.contains("DeviceManager::openSurveyPage() The survey text is not a web "
                               "address; nothing is opened\n"),
                  c.opened == nullptr)
            << label;
        // Holds for refused text too: the survey counts as shown once the call was made, whatever
        // the file contained.
        EXPECT_TRUE(isSurveyShown());
    }
    // Done before the temporary folder is cleaned up at the end of the scope, so the process is
    // not left in a directory that is gone.
    ASSERT_EQ(chdir(cwd), 0);
}

// --- The quit key in the pump -----------------------------------------------------------------

TEST_F(MainLoop, AltF4PressedSinceTheLastKeyMessageEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    // Both keys are queued before the single pump, so F4 already counts as pressed when the key
    // messages are handled. Code 0 comes from within processMessages(); 7 would mean that it
    // returned.
    EXPECT_EXIT(
        {
            windowtest::pushKey(true, SDL_SCANCODE_LALT, SDLK_LALT);
            windowtest::pushKey(true, SDL_SCANCODE_F4, SDLK_F4);
            device->processMessages();
            std::exit(7);
        },
        ::testing::ExitedWithCode(0), "");

    // Alt in one pass and F4 in the next: the pump asked about both keys at Alt's message, so
    // F4 alone does not end the process.
    EXPECT_EXIT(
        {
            windowtest::pushKey(true, SDL_SCANCODE_LALT, SDLK_LALT);
            device->processMessages();
            windowtest::pushKey(true, SDL_SCANCODE_F4, SDLK_F4);
            device->processMessages();
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}
