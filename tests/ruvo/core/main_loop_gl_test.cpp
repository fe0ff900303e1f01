// The main loop under Init, on stand-in displays: Init records the desktop size and the adapter
// of the window's monitor, and leaving full screen puts the recorded size back even after the
// desktop size changed.
#include "core/device_manager.h"

#include "support/test_support.h"
#include "window/display.h"

#include <gtest/gtest.h>

using namespace ruvo;

namespace {

DeviceManager* running = nullptr;
bool enteredFullScreen = false;
int desktopAfterRestore[2] = {0, 0};

void switchFullScreenOnAndOffThenQuit() {
    win::setDisplayDesktopSize(1280, 1024); // changed behind the program's back
    enteredFullScreen = running->setFullscreen(true);
    running->setFullscreen(false);
    desktopAfterRestore[0] = win::GetSystemMetrics(win::SM_CXSCREEN);
    desktopAfterRestore[1] = win::GetSystemMetrics(win::SM_CYSCREEN);
    running->setQuit(true);
}

} // namespace

TEST(MainLoopGl, LeavingFullScreenRestoresTheDesktopSizeRecordedAtInit) {
    win::setDisplaySetup(testsupport::displayOf(1920, 1080, {{1280, 720}, {1920, 1080}}));
    {
        DeviceManager device;
        running = &device;
        device.setWidth(320);
        device.setHeight(240);
        device.addCallback(&switchFullScreenOnAndOffThenQuit, EVENT_APPLICATION_DRAW, false);
        testsupport::LogCapture log;
        EXPECT_TRUE(device.Init());
        EXPECT_TRUE(enteredFullScreen);
        EXPECT_FALSE(device.isFullscreen());
        EXPECT_TRUE(log.contains("Restore original screen width and height 1920x1080\n"));
        EXPECT_EQ(desktopAfterRestore[0], 1920);
        EXPECT_EQ(desktopAfterRestore[1], 1080);

        const GpuInfo& gpu = device.getGpuRecord();
        EXPECT_STREQ(gpu.name, "\\\\.\\DISPLAY1");
        EXPECT_EQ(gpu.vendorId, 0x10DE);
        EXPECT_EQ(gpu.deviceId, 0x1C82);
    }
    win::setDisplaySetup(std::nullopt);
}
