// The device manager with its real (offscreen) window: Init's refusals, a short run of the main
// loop, and a child process that opens the window, draws, takes a click, paints the splash and
// is closed, which ends it with exit code 0.
#include "core/device_manager.h"

#include "core/logger.h"
#include "d3d9/recording.h"
#include "platform/window/window_events.h"
#include "sound/sound_manager.h"
#include "support/test_support.h"
#include "window/cursor_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ruvo;

namespace {

// The draw callback is a plain function without a parameter for the device, so the fixture leaves
// its address here before each test.
DeviceManager* running = nullptr;
int inits = 0;
int frames = 0;

void countInit() {
    ++inits;
}

// Init runs the main loop itself and comes back only when the loop ends, so a test that lets Init
// succeed needs a callback like this one to stop it.
void drawTwoFramesThenQuit() {
    if (++frames == 2)
        running->setQuit(true);
}

class DeviceManagerGl : public ::testing::Test {
protected:
    // The counters are globals and would carry over from the test before. The size has to be set
    // here, ahead of Init, because the device refuses a new width once it is initialised.
    void SetUp() override {
        running = &device;
        inits = frames = 0;
        device.setWidth(320);
        device.setHeight(240);
    }
    DeviceManager device;
};

// The files Init reads, made in folder, which becomes the current one.
void makeStoreIn(const std::string& folder, std::uint32_t splashColour) {
    // The paths below are relative, as are those Init reads, so the change of folder comes first.
    // It holds for the whole process, not just for this helper.
    ASSERT_EQ(chdir(folder.c_str()), 0);
    ASSERT_EQ(mkdir("store", 0755), 0);
    win::CursorImage cursor;
    cursor.width = cursor.height = 48;
    cursor.pixels.assign(48 * 48, 0xFF204010u);
    std::vector<std::uint8_t> bytes = win::encodeCursorFile(cursor);
    testsupport::writeFile("store/cursor.cur", std::string(bytes.begin(), bytes.end()));
    // The size of 8 by 4 is what the paint handler is later expected to report, and the single
    // colour lets one pixel stand for the whole picture.
    SDL_Surface* splash = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(splash, nullptr, splashColour);
    ASSERT_EQ(SDL_SaveBMP(splash, "store/loading_picture.bmp"), 0);
    SDL_FreeSurface(splash);
}

} // namespace

TEST_F(DeviceManagerGl, RendererThatCannotStartStopsInit) {
    d3d9::recording::Setup setup;
    setup.libraryPresent = false; // no Direct3D 9 library: no device can be made
    // The session has to exist before Init asks for a device, and it lasts until the end of the
    // test.
    d3d9::recording::Session session(setup);
    testsupport::LogCapture log;
    EXPECT_FALSE(device.Init());
    // The window line is logged although the renderer fails, so the sizes are settled before the
    // renderer is started.
    EXPECT_TRUE(log.contains("DeviceManager window: 320x240 and native: 1024x768\n"));
    EXPECT_TRUE(log.contains("DeviceManager::Init() Renderer initialization failed.\n"));
    EXPECT_FALSE(device.isInitialised());
}

// Init gives up on the missing sound type before it raises the init event, so the callback
// registered here must not run.
TEST_F(DeviceManagerGl, SoundTypeZeroStopsInit) {
    device.setSoundManagerType(0);
    device.addCallback(&countInit, EVENT_APPLICATION_INIT, false);
    testsupport::LogCapture log;
    EXPECT_FALSE(device.Init());
    EXPECT_TRUE(log.contains("DeviceManager::Init() Sound manager type not defined.\n"));
    EXPECT_EQ(inits, 0);
}

TEST_F(DeviceManagerGl, InitRaisesEventFourThenRunsTheLoop) {
    device.addCallback(&countInit, EVENT_APPLICATION_INIT, false);
    device.addCallback(&drawTwoFramesThenQuit, EVENT_APPLICATION_DRAW, false);
    testsupport::LogCapture log;
    // By the time Init returns, the init event has been raised and the loop has drawn two frames
    // and quit. Everything below looks at a device that is still initialised.
    EXPECT_TRUE(device.Init());
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(frames, 2);
    EXPECT_TRUE(device.isInitialised());
    EXPECT_TRUE(device.isFocused()); // nothing takes focus from a headless window
    ASSERT_NE(device.getSoundManager(), nullptr);
    EXPECT_TRUE(device.getSoundManager()->isInitialized()); // OpenAL Soft's silent device
    EXPECT_FALSE(log.contains("Sound manager initialization failed"));

    int x, y, w, h;
    SDL_GetWindowPosition(win::getSDLWindow(device.getWindow()), &x, &y);
    SDL_GetWindowSize(win::getSDLWindow(device.getWindow()), &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    // The expected corner is (352, 264) on the 1024 by 768 desktop.
    EXPECT_EQ(x, (1024 - 320) / 2); // centred on the desktop
    EXPECT_EQ(y, (768 - 240) / 2);

    // The refusal is logged and the old width of 320 stays in force.
    device.setWidth(1);
    EXPECT_TRUE(log.contains("DeviceManager::setWidth() Width can not be switched after "
                             "application initialization\n"));
    EXPECT_EQ(device.getWidth(), 320);

    // A layout of a language the game does not list is replaced by US English at once.
    win::ActivateKeyboardLayout(0x04080408, 0);
    // The message carries no layout, so the device has to ask for the active one. The primary
    // language is the low ten bits of the language id: 0x0408 gives 8, which is refused, and the
    // layout becomes 0x04090409.
    device.handleMessage(win::WM_INPUTLANGCHANGE, 0, 0);
    EXPECT_TRUE(log.contains("Keyboard layout primary (8)\n"));
    EXPECT_TRUE(log.contains("Keyboard layout 8 not available\n"));
    EXPECT_EQ(win::GetKeyboardLayout(0), 0x04090409u);
}

// The child's side: runs only when the parent below starts it.
namespace smoke {

// What the child saw. The callbacks fill the one global record, and the parent reads the written
// values back into a Record of its own. The click position starts at -1, which no click inside the
// window can give.
struct Record {
    int inits = 0;
    int frames = 0;
    int paints = 0;
    int paintWidth = 0;
    int paintHeight = 0;
    std::uint32_t paintPixel = 0;
    int clicks = 0;
    int clickX = -1;
    int clickY = -1;
    int clickButton = 0;
} record;

constexpr std::uint32_t kSplash = 0xFF336699u;

// The order of the ten fields is a contract with the fscanf in the parent's test: the pixel is
// written in hexadecimal and read back with %x, the rest are decimal.
void writeRecord() {
    if (FILE* out = std::fopen(std::getenv("GRV_SMOKE_OUT"), "w")) {
        std::fprintf(out, "%d %d %d %d %d %08x %d %d %d %d\n", record.inits, record.frames,
                     record.paints, record.paintWidth, record.paintHeight, record.paintPixel,
                     record.clicks, record.clickX, record.clickY, record.clickButton);
        std::fclose(out);
    }
}

// SDL's window and mouse events name their window by this id, so the pushed events need it to
// reach the right one.
Uint32 windowId() {
    return SDL_GetWindowID(win::getSDLWindow(DeviceManager::getInstance().getWindow()));
}

// The window already exists when the init event is raised, so the paint handler can be attached
// here, and the invalidation then asks for a paint.
void onInit() {
    ++record.inits;
    win::HWND window = DeviceManager::getInstance().getWindow();
    win::setPaintHandler(window, [](const std::uint32_t* pixels, int, int w, int h, int, int) {
        ++record.paints;
        record.paintWidth = w;
        record.paintHeight = h;
        record.paintPixel = pixels[0];
    });
    win::InvalidateRect(window, nullptr, false);
}

// The click is pushed in the second frame and the close in the fourth, which leaves passes of the
// loop in between for the release to arrive before the process ends.
void onDraw() {
    ++record.frames;
    if (record.frames == 2) {
        windowtest::pushButton(true, SDL_BUTTON_LEFT, 10, 20, windowId());
        windowtest::pushButton(false, SDL_BUTTON_LEFT, 10, 20, windowId());
    } else if (record.frames == 4) {
        windowtest::pushWindowEvent(SDL_WINDOWEVENT_CLOSE, windowId());
    }
}

void onRelease(std::int32_t x, std::int32_t y, std::int32_t button) {
    ++record.clicks;
    record.clickX = x;
    record.clickY = y;
    record.clickButton = button;
}

} // namespace smoke

// Two guards keep this out of ordinary runs: the DISABLED_ prefix, and the variable that the
// parent's test sets, so running all disabled tests by hand merely skips it.
TEST(DeviceManagerSmokeGl, DISABLED_Child) {
    if (!std::getenv("GRV_SMOKE_OUT"))
        GTEST_SKIP() << "started by WindowOpensDrawsAndClosesWithExitCodeZero";
    // The store goes beside the record, in the folder the starting test removes.
    const std::string out = std::getenv("GRV_SMOKE_OUT");
    // Cutting at the last slash turns "folder/record.txt" into "folder".
    makeStoreIn(out.substr(0, out.rfind('/')), smoke::kSplash);
    // The close ends the process from inside Init, so no statement after that call gets to write
    // the record. An exit handler still runs.
    std::atexit(&smoke::writeRecord);
    DeviceManager& device = DeviceManager::getInstance();
    device.setWidth(320);
    device.setHeight(240);
    device.addCallback(&smoke::onInit, EVENT_APPLICATION_INIT, false);
    device.addCallback(&smoke::onDraw, EVENT_APPLICATION_DRAW, false);
    device.addCallback(&smoke::onRelease, EVENT_POINTER_RELEASED, true);
    device.Init();
    // Reaching this line fails the child's test, and the parent then sees an exit code other than
    // 0.
    ADD_FAILURE() << "Init returned instead of the close ending the process";
}

TEST(DeviceManagerSmokeGl, WindowOpensDrawsAndClosesWithExitCodeZero) {
    const testsupport::TempFolder temp("smoke");
    const std::string& folder = temp.path();
    std::string out = folder + "/record.txt";
    // The game runs in a process of its own because closing the window ends the process, which
    // would take the whole test run with it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The environment is changed after the fork, so the parent and the tests that follow keep
        // theirs.
        setenv("GRV_SMOKE_OUT", out.c_str(), 1);
        // The game's log goes below this folder, where the parent reads it at the end.
        setenv("APPDATA", folder.c_str(), 1);
        setenv("GRV_KEEP_APPDATA", "1", 1);
        // The process ends in the middle of the loop with objects still alive, and a leak report
        // would change the exit code checked below.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "nonexistent", 1); // no sound device: the no-sound path
        // Starts this same test program afresh, limited to the child's test.
        execl("/proc/self/exe", "/proc/self/exe", "--gtest_also_run_disabled_tests",
              "--gtest_filter=DeviceManagerSmokeGl.DISABLED_Child", static_cast<char*>(nullptr));
        // Reached only if the start failed. _exit skips the exit handlers and buffers copied from
        // the parent.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False if a signal ended the child, in which case there is no exit code to look at.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    smoke::Record r;
    unsigned pixel = 0;
    FILE* in = std::fopen(out.c_str(), "r");
    ASSERT_NE(in, nullptr) << "the child wrote no record";
    ASSERT_EQ(std::fscanf(in, "%d %d %d %d %d %x %d %d %d %d", &r.inits, &r.frames, &r.paints,
                          &r.paintWidth, &r.paintHeight, &pixel, &r.clicks, &r.clickX, &r.clickY,
                          &r.clickButton),
              10);
    std::fclose(in);
    EXPECT_EQ(r.inits, 1);
    EXPECT_EQ(r.frames, 4); // the close comes in the pass after the fourth frame
    // The window may be painted more than once, so only a minimum is asked for.
    EXPECT_GE(r.paints, 1);
    EXPECT_EQ(r.paintWidth, 8);
    EXPECT_EQ(r.paintHeight, 4);
    EXPECT_EQ(pixel, smoke::kSplash);
    EXPECT_EQ(r.clicks, 1);
    EXPECT_EQ(r.clickX, 10);
    EXPECT_EQ(r.clickY, 20);
    EXPECT_EQ(r.clickButton, BUTTON_LEFT);

    std::string log = testsupport::readFile(folder + "/NorvaneEntertainment/DRB/Grovia/game.html");
    EXPECT_NE(log.find("DeviceManager window: 320x240 and native: 1024x768\n"), std::string::npos);
    // The failed sound start is logged, yet four frames were drawn and the exit code was 0:
    // missing sound does not stop the game.
    EXPECT_NE(log.find("DeviceManager::Init() Sound manager initialization failed.\n"),
              std::string::npos);
    EXPECT_NE(log.find("Message box \"\": "), std::string::npos); // the no-sound note, logged
    EXPECT_EQ(log.find("LoadImage"), std::string::npos) << "cursor and splash both read";
}
