// The device manager without a window: the callback list, key records (through the window
// layer's own key handling), pointer and resize events, power and layout notices, cursors and
// the small queries.
#include "core/device_manager.h"

#include "core/listener.h"
#include "core/timer.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "platform/window/window_events.h"
#include "support/test_support.h"
#include "system/system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace ruvo;

namespace {

// The Direct3D 9 renderer without a device, counting what the device manager asks of it.
class RecordingRenderer : public DirectX9SceneManager {
public:
    // The base class is given a null device, so the overrides below stand in for the calls that
    // would need a real one.
    RecordingRenderer() : DirectX9SceneManager(nullptr) {}
    bool isDeviceEx() override { return false; }
    bool createDirect3D() override { return true; }
    bool onApplicationInit() override { return true; }
    void renderFrame() override {}
    // Returns 0 for success and counts the call, which is how the full-screen tests see that a
    // toggle reset the device once.
    int resetDevice() override {
        ++resets;
        return 0;
    }
    // Storing the name as a string copies it, so it can be checked after the caller's buffer is
    // gone.
    void saveScreenshot(const char* name) override { screenshots.push_back(name); }

    int resets = 0;
    std::vector<std::string> screenshots;
};

// What the plain-function callbacks saw, in order.
std::vector<std::string> calls;
std::vector<KeyEvent> keys;
// Plain-function callbacks get no device argument, so the fixture puts the device under test here.
DeviceManager* current = nullptr;
// Set by the test after registering the entry that the changing callback is to remove.
std::int32_t laterId = 0;

// Gives entries such as "move(10,20)", so that a test can compare the kind, values and order of
// the calls in one go.
std::string position(const char* name, int a, int b) {
    return std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
}
// Appends the button number, as in "up1(3,4)#3" for button 3 released at (3, 4).
std::string button(const char* name, int x, int y, int b) {
    return position(name, x, y) + "#" + std::to_string(b);
}

void onKey(KeyEvent e) {
    keys.push_back(e);
}
void onMove(std::int32_t x, std::int32_t y) {
    calls.push_back(position("move", x, y));
}
void onResize(std::int32_t w, std::int32_t h) {
    calls.push_back(position("resize", w, h));
}
// This and the next callback differ only in the name they record, which makes the order of two
// entries for one event visible.
void onUpFirst(std::int32_t x, std::int32_t y, std::int32_t b) {
    calls.push_back(button("up1", x, y, b));
}
void onUpSecond(std::int32_t x, std::int32_t y, std::int32_t b) {
    calls.push_back(button("up2", x, y, b));
}
void onDown(std::int32_t x, std::int32_t y, std::int32_t b) {
    calls.push_back(button("down", x, y, b));
}
void onDownFront(std::int32_t x, std::int32_t y, std::int32_t b) {
    calls.push_back(button("downFront", x, y, b));
}
void onLater() {
    calls.push_back("later");
}
// Changes the list from inside a dispatch: it removes an entry whose turn has not come and adds a
// new one at the end.
void onDrawRemovingAndAdding() {
    calls.push_back("changer");
    current->removeCallback(laterId);
    current->addCallback(&onLater, EVENT_APPLICATION_DRAW, false);
}

// A listener that counts what reaches it, keys included.
class CountingListener : public IListener {
public:
    void onPointerMove(std::int32_t, std::int32_t) override { ++moves; }
    void onPointerUp(std::int32_t, std::int32_t, std::int32_t) override { ++ups; }
    // Both key methods share one counter, because the test only needs to see that neither is
    // called.
    void onKeyUp(std::int32_t) override { ++keyCalls; }
    void onKeyDown(std::int32_t) override { ++keyCalls; }
    int moves = 0, ups = 0, keyCalls = 0;
};

class DeviceManagerTest : public ::testing::Test {
protected:
    // The recorded calls and keys are globals and must be emptied for each test. Handing over the
    // renderer here gives the device one without running Init.
    void SetUp() override {
        calls.clear();
        keys.clear();
        current = &device;
        device.setRenderer(renderer);
    }

    DeviceManager device;
    RecordingRenderer* renderer = new RecordingRenderer; // the device owns it
};

// Key records come from the window layer's messages, so the modifier and character are what
// its key state gives.
class DeviceManagerKeys : public DeviceManagerTest {
protected:
    // The base set-up comes first, since it empties the key list and picks the device. The
    // messages still waiting from earlier tests are then taken and dropped before the key callback
    // is registered.
    void SetUp() override {
        DeviceManagerTest::SetUp();
        windowtest::startVideo();
        windowtest::takeMessages();
        device.addCallback(&onKey, EVENT_KEY, false);
    }
    // Builds the message through the window layer and hands it straight to the device. Building it
    // also updates the layer's key state, so the order of presses and releases in a test decides
    // the modifiers.
    void key(bool down, SDL_Scancode scancode, SDL_Keycode sym) {
        win::MSG m = windowtest::keyMessage(down, scancode, sym);
        device.handleMessage(m.message, m.wParam, m.lParam);
    }
};

} // namespace

// The counter outlives the entries: after 2 is removed the next id is 4, not 2, and after the
// whole list is cleared it is 5. An old id can therefore never hit a newer entry.
TEST_F(DeviceManagerTest, IdsGrowFromOneAndAreNeverReused) {
    EXPECT_EQ(device.addCallback(&onMove, EVENT_POINTER_MOVED, false), 1);
    EXPECT_EQ(device.addCallback(&onResize, EVENT_WINDOW_RESIZED, true), 2);
    EXPECT_EQ(device.addCallback(&onDown, EVENT_POINTER_PRESSED, false), 3);
    EXPECT_TRUE(device.removeCallback(2));
    EXPECT_FALSE(device.removeCallback(2));
    EXPECT_FALSE(device.removeCallback(99));
    EXPECT_EQ(device.addCallback(&onLater, EVENT_APPLICATION_DRAW, false), 4);
    device.clearCallbacks();
    EXPECT_TRUE(device.getCallbacks().empty());
    EXPECT_EQ(device.addCallback(&onLater, EVENT_APPLICATION_INIT, false), 5);
}

// Entries run in list order. The last argument of addCallback puts an entry at the front when
// true, so downFront runs ahead of down although it was registered later.
TEST_F(DeviceManagerTest, RegistrationOrderDecidesCallOrder) {
    device.addCallback(&onDown, EVENT_POINTER_PRESSED, false);
    device.addCallback(&onDownFront, EVENT_POINTER_PRESSED, true);
    device.addCallback(&onUpFirst, EVENT_POINTER_RELEASED, false);
    device.addCallback(&onUpSecond, EVENT_POINTER_RELEASED, false);
    // The first argument is false for a press and true for a release, so this reaches the two
    // press callbacks and the next line the two release callbacks.
    device.dispatchPointerButton(false, BUTTON_LEFT, 1, 2);
    device.dispatchPointerButton(true, BUTTON_RIGHT, 3, 4);
    EXPECT_EQ(calls, (std::vector<std::string>{"downFront(1,2)#1", "down(1,2)#1", "up1(3,4)#3",
                                               "up2(3,4)#3"}));
}

// A function is accepted only if its parameters suit the event: a move handler cannot take a key
// record, nor can a three-value handler take a resize. A refusal returns 0, which is never a real
// id because ids start at 1.
TEST_F(DeviceManagerTest, FunctionsThatDoNotFitTheirEventAreRefused) {
    testsupport::LogCapture log;
    EXPECT_EQ(device.addCallback(&onMove, EVENT_KEY, false), 0);
    EXPECT_EQ(device.addCallback(&onDown, EVENT_WINDOW_RESIZED, false), 0);
    EXPECT_EQ(device.addCallback(&onLater, 8, false), 0);
    EXPECT_EQ(log.count("DeviceManager::addCallback() Callback does not fit event"), 3);
    EXPECT_EQ(device.addCallback(&onKey, EVENT_KEY, false), 1); // refusals take no id
}

// A listener may be registered for keys and resizes, but dispatching a key runs only the plain
// function. Neither of the listener's key methods is called, by the key or by the resize.
TEST_F(DeviceManagerTest, KeysReachFunctionsOnly) {
    CountingListener listener;
    device.addListenerCallback(&listener, EVENT_KEY, false);
    device.addListenerCallback(&listener, EVENT_WINDOW_RESIZED, false);
    device.addCallback(&onKey, EVENT_KEY, false);
    KeyEvent record;
    record.key = 'A';
    device.dispatchKey(record);
    device.dispatchResize(1, 2);
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(listener.keyCalls, 0);
    device.clearCallbacks(); // before the listener goes
}

// The changer has id 1 and the later entry id 2. During the first event the changer removes 2 and
// adds 3. Entry 2 must not run any more and entry 3 must not run yet, so "changer" is the only
// call.
TEST_F(DeviceManagerTest, CallbacksMayChangeTheListWhileItIsDispatched) {
    device.addCallback(&onDrawRemovingAndAdding, EVENT_APPLICATION_DRAW, false);
    laterId = device.addCallback(&onLater, EVENT_APPLICATION_DRAW, false);
    device.dispatchApplicationDraw();
    EXPECT_EQ(calls, std::vector<std::string>{"changer"}); // removed before its turn; the new
                                                           // entry waits for the next event
    calls.clear();
    // Without the changer, which would alter the list again, the second event shows entry 3 on its
    // own.
    device.removeCallback(1);
    device.dispatchApplicationDraw();
    EXPECT_EQ(calls, std::vector<std::string>{"later"});
}

// The key is the virtual key, a capital 'A' even without Shift, while the character is what the
// key types, a small 'a'. The release carries the character as well.
TEST_F(DeviceManagerKeys, RecordsCarryKeyCharacterAndNoModifierWithoutAlt) {
    key(true, SDL_SCANCODE_A, 'a');
    key(false, SDL_SCANCODE_A, 'a');
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].released, 0);
    EXPECT_EQ(keys[0].key, 'A');
    EXPECT_EQ(keys[0].modifier, 0);
    EXPECT_EQ(keys[0].character, u'a');
    EXPECT_EQ(keys[1].released, 1);
    EXPECT_EQ(keys[1].modifier, 0);
    EXPECT_EQ(keys[1].character, u'a');
}

// Every press and release leaves a record, the Alt keys included, so the A records are those at 1,
// 3, 5 and 7. Left Alt gives 256 and right Alt 512. With both down the result is 512, not the sum
// of 768.
TEST_F(DeviceManagerKeys, AltGivesModifiersAndRightAltWins) {
    key(true, SDL_SCANCODE_LALT, SDLK_LALT);
    key(true, SDL_SCANCODE_A, 'a');
    key(true, SDL_SCANCODE_RALT, SDLK_RALT);
    key(true, SDL_SCANCODE_A, 'a');
    key(false, SDL_SCANCODE_LALT, SDLK_LALT);
    key(true, SDL_SCANCODE_A, 'a');
    key(false, SDL_SCANCODE_RALT, SDLK_RALT);
    key(false, SDL_SCANCODE_A, 'a');
    ASSERT_EQ(keys.size(), 8u);
    EXPECT_EQ(keys[1].modifier, 256);
    EXPECT_EQ(keys[3].modifier, 512); // both down
    EXPECT_EQ(keys[5].modifier, 512); // right only
    EXPECT_EQ(keys[7].modifier, 0);
    EXPECT_FALSE(device.isQuit());
}

// F4 alone must not quit, and neither must its release while Alt is held. The flag is cleared
// after the press, so that a release setting it again would show.
TEST_F(DeviceManagerKeys, AltF4SetsQuitOnThePressOnly) {
    key(true, SDL_SCANCODE_F4, SDLK_F4);
    EXPECT_FALSE(device.isQuit());
    key(false, SDL_SCANCODE_F4, SDLK_F4);
    key(true, SDL_SCANCODE_LALT, SDLK_LALT);
    key(true, SDL_SCANCODE_F4, SDLK_F4);
    EXPECT_TRUE(device.isQuit());
    device.setQuit(false);
    key(false, SDL_SCANCODE_F4, SDLK_F4);
    key(false, SDL_SCANCODE_LALT, SDLK_LALT);
    EXPECT_FALSE(device.isQuit());
    EXPECT_EQ(keys.size(), 6u); // every key still reaches the callbacks
}

// Each press of Enter with Alt held flips the mode and resets the renderer once, so two presses
// end windowed with two resets. Enter without Alt adds neither.
TEST_F(DeviceManagerKeys, AltEnterTogglesFullScreenResetsAndStillReachesCallbacks) {
    key(true, SDL_SCANCODE_RALT, SDLK_RALT);
    key(true, SDL_SCANCODE_RETURN, SDLK_RETURN);
    EXPECT_TRUE(device.isFullscreen());
    EXPECT_EQ(renderer->resets, 1);
    key(false, SDL_SCANCODE_RETURN, SDLK_RETURN); // releases toggle nothing
    key(true, SDL_SCANCODE_RETURN, SDLK_RETURN);
    EXPECT_FALSE(device.isFullscreen());
    EXPECT_EQ(renderer->resets, 2);
    key(false, SDL_SCANCODE_RETURN, SDLK_RETURN);
    key(false, SDL_SCANCODE_RALT, SDLK_RALT);
    key(true, SDL_SCANCODE_RETURN, SDLK_RETURN); // Enter alone
    key(false, SDL_SCANCODE_RETURN, SDLK_RETURN);
    EXPECT_FALSE(device.isFullscreen());
    EXPECT_EQ(renderer->resets, 2);
    ASSERT_EQ(keys.size(), 8u);
    // Record 1 is the first Enter, after the Alt press at 0. Its key and its character are both
    // 13, the carriage return, so the shortcut does not hide it from the callbacks.
    EXPECT_EQ(keys[1].key, 13);
    EXPECT_EQ(keys[1].modifier, 512);
    EXPECT_EQ(keys[1].character, 13);
}

TEST_F(DeviceManagerKeys, F12AsksForAScreenshotNamedByTheTime) {
    // The clock is read on both sides of the press, because the time in the name may fall in a
    // later second than the first reading.
    std::int64_t before = getCalendarTime();
    key(true, SDL_SCANCODE_F12, SDLK_F12);
    std::int64_t after = getCalendarTime();
    key(false, SDL_SCANCODE_F12, SDLK_F12);
    // The press and the release together give one screenshot, so the release asks for none.
    ASSERT_EQ(renderer->screenshots.size(), 1u);
    const std::string& name = renderer->screenshots[0];
    ASSERT_EQ(name.rfind("screenshot_", 0), 0u) << name;
    // The prefix takes 11 characters and ".jpg" takes 4, so a name longer than 15 has something
    // between them for stoll to read.
    ASSERT_GT(name.size(), 15u);
    EXPECT_EQ(name.substr(name.size() - 4), ".jpg");
    std::int64_t stamp = std::stoll(name.substr(11, name.size() - 15));
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_EQ(keys.size(), 2u);
}

TEST_F(DeviceManagerTest, PointerMessagesBecomeEvents) {
    device.addCallback(&onMove, EVENT_POINTER_MOVED, false);
    device.addCallback(&onDown, EVENT_POINTER_PRESSED, false);
    device.addCallback(&onUpFirst, EVENT_POINTER_RELEASED, false);
    using namespace win;
    device.handleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 20));
    EXPECT_EQ(device.getPointerX(), 10);
    EXPECT_EQ(device.getPointerY(), 20);
    device.handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(11, 21));
    // The flag follows the left button: a press makes it 0 and a release makes it 1. The right
    // button's release in between leaves it at 0.
    EXPECT_EQ(device.getLeftButtonReleased(), 0);
    device.handleMessage(WM_RBUTTONUP, 0, MAKELPARAM(12, 22));
    EXPECT_EQ(device.getLeftButtonReleased(), 0); // only the left button sets it
    device.handleMessage(WM_LBUTTONUP, 0, MAKELPARAM(11, 21));
    EXPECT_EQ(device.getLeftButtonReleased(), 1);
    device.handleMessage(WM_MBUTTONDOWN, 0, MAKELPARAM(13, 23));
    // Leaving the window is reported as a move to (-1, -1).
    device.handleMessage(WM_MOUSELEAVE, 0, 0);
    // A coordinate is the unsigned 16-bit half of the message parameter, so -5 arrives as 65536 -
    // 5 = 65531.
    device.handleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(-5, 3)); // left of the window
    EXPECT_EQ(calls, (std::vector<std::string>{"move(10,20)", "down(11,21)#1", "up1(12,22)#3",
                                               "up1(11,21)#1", "down(13,23)#2", "move(-1,-1)",
                                               "move(65531,3)"}));
}

// A wheel step forward is a release of button 4 and a step back a release of button 5. Neither has
// a press before it, so a handler for presses sees nothing.
TEST_F(DeviceManagerTest, WheelTurnsAreReleasesAtThePointer) {
    windowtest::startVideo();
    device.addCallback(&onDown, EVENT_POINTER_PRESSED, false);
    device.addCallback(&onUpFirst, EVENT_POINTER_RELEASED, false);
    // The position is the pointer's when the message is handled.
    for (auto [steps, x, y] : {std::tuple{1, 30, 40}, std::tuple{-1, 5, 6}}) {
        // Each turn is handled before the next is pushed. If both waited together, both would be
        // handled with the pointer at its last position.
        windowtest::pushWheel(steps, x, y);
        for (const win::MSG& m : windowtest::takeMessages())
            device.handleMessage(m.message, m.wParam, m.lParam);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"up1(30,40)#4", "up1(5,6)#5"}));
    EXPECT_EQ(device.getLeftButtonReleased(), 0);
}

// The size in the message is not passed on: all three messages, the minimising one included,
// report the 800 by 600 set on the device. Only minimising and maximising are logged.
TEST_F(DeviceManagerTest, ResizeSendsTheStoredSize) {
    device.setWidth(800);
    device.setHeight(600);
    device.addCallback(&onResize, EVENT_WINDOW_RESIZED, false);
    testsupport::LogCapture log;
    device.handleMessage(win::WM_SIZE, win::SIZE_MINIMIZED, 0);
    device.handleMessage(win::WM_SIZE, win::SIZE_MAXIMIZED, win::MAKELPARAM(1920, 1080));
    device.handleMessage(win::WM_SIZE, win::SIZE_RESTORED, win::MAKELPARAM(640, 480));
    EXPECT_EQ(calls, std::vector<std::string>(3, "resize(800,600)"));
    EXPECT_EQ(log.count("Minimize\n"), 1);
    EXPECT_EQ(log.count("Maximize\n"), 1);
}

TEST_F(DeviceManagerTest, PowerNoticesSuspendAndResume) {
    struct Case {
        win::WPARAM code;
        bool suspendedAfter;
        bool skipFrameAfter;
    };
    // The query that failed and a mere power-status change leave the game running.
    const Case cases[] = {{0, true, false}, {2, false, false}, {4, true, false},  {7, false, true},
                          {4, true, true},  {18, false, true}, {10, false, true}, {3, false, true}};
    // The rows run in order on one device and build on each other. Codes 0 and 4 suspend, and code
    // 2 lifts the suspension without skipping a frame. Code 7 resumes and sets the skip flag,
    // which then stays set through the remaining rows because no frame is drawn here to use it up.
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        device.handleMessage(win::WM_POWERBROADCAST, c.code, 0);
        EXPECT_EQ(device.isSuspended(), c.suspendedAfter) << c.code;
        EXPECT_EQ(device.isSkipFrame(), c.skipFrameAfter) << c.code;
        char line[40];
        // The code is logged in hexadecimal, so 18 appears as 0x12.
        std::snprintf(line, sizeof line, "WM_POWERBROADCAST 0x%x\n", unsigned(c.code));
        EXPECT_EQ(log.count(line), 1);
    }
}

TEST_F(DeviceManagerTest, AcceptedKeyboardLayoutIsOnlyLogged) {
    // Activating a layout returns the one that was active, which is put back at the end because
    // the setting is not tied to this device.
    win::HKL before = win::ActivateKeyboardLayout(0x04190419, 0); // Russian
    testsupport::LogCapture log;
    device.handleMessage(win::WM_INPUTLANGCHANGE, 0, 0);
    // The low ten bits of 0x0419 are 0x19, which is 25. This language is accepted, so the layout
    // is still the same after the message.
    EXPECT_TRUE(log.contains("Keyboard layout primary (25)\n"));
    EXPECT_FALSE(log.contains("not available"));
    EXPECT_EQ(win::GetKeyboardLayout(0), 0x04190419u);
    win::ActivateKeyboardLayout(before, 0);
}

// In system mode a request for the game cursor shows the arrow and a request for another cursor
// shows the hand. Outside that mode the game cursor itself is shown.
TEST_F(DeviceManagerTest, CursorModesChooseArrowOrHand) {
    windowtest::startVideo();
    win::HCURSOR arrow = win::LoadCursorA(nullptr, win::IDC_ARROW);
    win::HCURSOR hand = win::LoadCursorA(nullptr, win::IDC_HAND);
    device.setSystemCursor(true);
    EXPECT_TRUE(device.isSystemCursor());
    EXPECT_EQ(win::GetCursor(), arrow);
    device.setCursor(device.getGameCursor());
    EXPECT_EQ(win::GetCursor(), arrow);
    device.setCursor(hand); // anything but the game cursor shows the hand
    EXPECT_EQ(win::GetCursor(), hand);
    device.setSystemCursor(false);
    EXPECT_EQ(win::GetCursor(), device.getGameCursor());
    // Changes the cursor without the device knowing, so the next message has something to put
    // right.
    win::SetCursor(arrow);
    device.handleMessage(win::WM_SETCURSOR, 0, 0); // the current cursor again
    EXPECT_EQ(win::GetCursor(), device.getGameCursor());
}

TEST_F(DeviceManagerTest, SmallQueries) {
    EXPECT_EQ(DeviceManager::getMessageName(win::WM_SIZE), "WM_SIZE");
    EXPECT_EQ(DeviceManager::getMessageName(0x0111), "WM_COMMAND");
    // An unknown number is written in decimal, so 0x7FFF becomes 32767, and a negative one keeps
    // its sign.
    EXPECT_EQ(DeviceManager::getMessageName(0x7FFF), "unknown Message: 32767");
    EXPECT_EQ(DeviceManager::getMessageName(-1), "unknown Message: -1");
    EXPECT_EQ(device.handleMessage(win::WM_USER, 1, 2), 0);

    struct Size {
        int width, height;
        float ratio;
    };
    // The ratio is the longer side over the shorter, so 1280 by 720 and 720 by 1280 both give
    // about 1.78. A size of zero gives 1 rather than a division by zero.
    for (Size s : {Size{1280, 720, 1280.0f / 720}, Size{720, 1280, 1280.0f / 720},
                   Size{800, 800, 1.0f}, Size{0, 0, 1.0f}}) {
        DeviceManager other;
        other.setWidth(s.width);
        other.setHeight(s.height);
        EXPECT_FLOAT_EQ(other.getAspectRatio(), s.ratio) << s.width << "x" << s.height;
    }

    std::int32_t memory = device.getPhysicalMemory();
    EXPECT_GT(memory, 0);
    EXPECT_EQ(memory % 16, 0);
    // ((bytes + 0xFFFFFF) >> 20) with the low four bits cleared.
    const std::uint64_t mb = 1 << 20;
    // For 4001 megabytes the sum shifts down to 4016, already a multiple of 16. For exactly 4000
    // it is 4015, and clearing the low four bits brings it back to 4000.
    const std::pair<std::uint64_t, std::int32_t> totals[] = {
        {0, 0},
        {1, 16},           // any byte rounds up to the next 16 megabytes
        {4000 * mb, 4000}, // already a multiple of 16
        {4001 * mb, 4016}, // rounded up, not down to 4000
        {4000 * mb + 1, 4016},
        {8192 * mb - 1, 8192},
        {16 * mb - 1, 16},
        {std::uint64_t(96) * 1024 * mb, 98304}};
    for (auto [bytes, megabytes] : totals) {
        win::setPhysicalMemory(bytes);
        EXPECT_EQ(device.getPhysicalMemory(), megabytes) << bytes;
    }
    // Drops the last total from the table, which would otherwise stay in force for the tests that
    // follow.
    win::setPhysicalMemory({});
    EXPECT_FALSE(device.getUserName().empty());
    EXPECT_LT(device.getUserName().size(), 128u);
}

// The missing renderer type stops Init before a window is opened, even though the fixture has
// already given the device a renderer.
TEST_F(DeviceManagerTest, InitWithoutRendererTypeFails) {
    testsupport::LogCapture log;
    device.setRendererType(0);
    EXPECT_FALSE(device.Init());
    EXPECT_TRUE(log.contains("DeviceManager::Init() Renderer type not defined.\n"));
    EXPECT_EQ(device.getWindow(), nullptr);
    EXPECT_FALSE(device.isInitialised());
}
