// The display settings of the window layer: SDL's offscreen display (a desktop with no real
// modes), display devices from a DRM class folder made in the test, monitors, the change back
// to the desktop mode, the stand-in displays tests use, and the input desktop.
#include "platform/window/window_events.h"
#include "window/display.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

using namespace win;

namespace {

// Fixture that collects the layer's log lines in notes. Displays, adapter folder, input desktop
// and log hook outlive a single test, so TearDown sets them all back and a case may change them
// freely, even if it fails halfway.
class DisplayLayer : public ::testing::Test {
protected:
    void SetUp() override {
        windowtest::startVideo();
        // The hook holds this fixture's address, so TearDown has to remove it before the object
        // goes away.
        setLogHook([this](const char* line) { notes += line; });
    }
    void TearDown() override {
        setDisplaySetup(std::nullopt);
        setDisplayAdapterFolder("/sys/class/drm");
        setInputDesktop(std::string("Default"));
        setLogHook(nullptr);
    }

    std::string notes;
};

// Makes one adapter folder under root, which must exist already. A null pointer leaves that device
// file out altogether, which is different from an empty file.
void addCard(const std::string& root, const std::string& name, const char* vendor,
             const char* device, const char* bootVga) {
    const std::string folder = root + "/" + name;
    mkdir(folder.c_str(), 0755);
    mkdir((folder + "/device").c_str(), 0755);
    if (vendor)
        testsupport::writeFile(folder + "/device/vendor", vendor);
    if (device)
        testsupport::writeFile(folder + "/device/device", device);
    if (bootVga)
        testsupport::writeFile(folder + "/device/boot_vga", bootVga);
}

} // namespace

TEST_F(DisplayLayer, OffscreenDisplayListsItsDesktopSizeAsItsOneMode) {
    DEVMODEA mode;
    // A null name, an empty one and the first display's name must all give the same display. The
    // cast is needed because the list can only be deduced when its items share one type, and a
    // bare nullptr has its own.
    for (const char* name : {static_cast<const char*>(nullptr), "", "\\\\.\\DISPLAY1"}) {
        ASSERT_TRUE(EnumDisplaySettingsA(name, 0, &mode)) << (name ? name : "(null)");
        EXPECT_EQ(mode.dmPelsWidth, 1024u);
        EXPECT_EQ(mode.dmPelsHeight, 768u);
        EXPECT_TRUE(mode.dmFields & DM_PELSWIDTH);
        // Modes are numbered from 0, so asking for number 1 of a single mode is how a caller
        // learns that the list has ended.
        EXPECT_FALSE(EnumDisplaySettingsA(name, 1, &mode));
    }
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 1024u);
    for (const char* unknown :
         {"\\\\.\\DISPLAY2", "\\\\.\\DISPLAY0", "\\\\.\\DISPLAYx", "DISPLAY1"})
        EXPECT_FALSE(EnumDisplaySettingsA(unknown, 0, &mode)) << unknown;
}

TEST_F(DisplayLayer, DevicesAreTheKernelsAdaptersWithTheBootDisplayFirst) {
    const testsupport::TempFolder temp("drm");
    const std::string& root = temp.path();
    // The boot display is deliberately not card0: the expected order is card1, card0, card2, so a
    // listing purely by card number would fail.
    addCard(root, "card0", "0x10de\n", "0x1c82\n", "0\n");
    addCard(root, "card1", "0x8086\n", "0x3e92\n", "1\n");
    addCard(root, "card2", nullptr, nullptr, nullptr);
    setDisplayAdapterFolder(root);

    struct Expected {
        const char* name;
        const char* description;
        const char* id;
        DWORD flags;
    };
    // Names count positions in the list, not card numbers, so card1 is DISPLAY1. The ids appear in
    // upper case though the files have them in lower case, and a card without ids keeps its place
    // with an empty DeviceID.
    const Expected expected[] = {
        {"\\\\.\\DISPLAY1", "card1", "PCI\\VEN_8086&DEV_3E92",
         DISPLAY_DEVICE_PRIMARY_DEVICE | DISPLAY_DEVICE_ATTACHED_TO_DESKTOP},
        {"\\\\.\\DISPLAY2", "card0", "PCI\\VEN_10DE&DEV_1C82", 0},
        {"\\\\.\\DISPLAY3", "card2", "", 0},
    };
    DISPLAY_DEVICEA device;
    for (DWORD i = 0; i < 3; ++i) {
        ASSERT_TRUE(EnumDisplayDevicesA(nullptr, i, &device, 0));
        EXPECT_STREQ(device.DeviceName, expected[i].name);
        EXPECT_STREQ(device.DeviceString, expected[i].description);
        EXPECT_STREQ(device.DeviceID, expected[i].id);
        EXPECT_EQ(device.StateFlags, expected[i].flags);
    }
    EXPECT_FALSE(EnumDisplayDevicesA(nullptr, 3, &device, 0));
    EXPECT_FALSE(EnumDisplayDevicesA("\\\\.\\DISPLAY1", 0, &device, 0)); // no monitor listing

    // A folder that does not exist gives an empty list, so even the first device is refused.
    setDisplayAdapterFolder(root + "/missing");
    EXPECT_FALSE(EnumDisplayDevicesA(nullptr, 0, &device, 0));
}

TEST_F(DisplayLayer, MonitorsAreSDLsDisplaysNamedLikeTheAdapters) {
    MONITORINFOEXA info;
    HMONITOR monitor = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(GetMonitorInfoA(monitor, &info));
    EXPECT_STREQ(info.szDevice, "\\\\.\\DISPLAY1");
    EXPECT_EQ(info.rcMonitor.right, 1024);
    EXPECT_EQ(info.rcMonitor.bottom, 768);
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);

    // The point lies right of and above the 1024 x 768 display. The flag alone decides whether the
    // answer is no monitor or the nearest one.
    EXPECT_EQ(MonitorFromPoint(POINT{5000, -20}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(POINT{5000, -20}, MONITOR_DEFAULTTONEAREST), monitor);
    EXPECT_FALSE(GetMonitorInfoA(nullptr, &info));
}

TEST_F(DisplayLayer, OnlyTheDesktopModeCanBeSetAgain) {
    // A null mode asks for the return to the desktop mode, so it succeeds without any size being
    // given.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    DEVMODEA mode;
    // These flags say which members of the mode count; here the width and height.
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = 1024;
    mode.dmPelsHeight = 768;
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, 0), DISP_CHANGE_SUCCESSFUL);
    mode.dmPelsWidth = 800;
    mode.dmPelsHeight = 600;
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, 0), DISP_CHANGE_BADMODE);
    // The refusal also writes a log line with both sizes, which reaches notes through the hook set
    // in SetUp.
    EXPECT_NE(notes.find("ChangeDisplaySettings: 800x600 is not the desktop mode 1024x768"),
              std::string::npos);
}

TEST_F(DisplayLayer, StandInDisplaysReplaceTheSystemsUntilCleared) {
    // The primary device is deliberately the second one, and the two have different modes. A
    // lookup that confuses the first device with the primary one therefore gives a wrong answer
    // below.
    DisplaySetup setup;
    setup.desktopWidth = 1920;
    setup.desktopHeight = 1080;
    setup.monitorDevice = "\\\\.\\DISPLAY2";
    setup.devices.push_back(
        {"\\\\.\\DISPLAY1", "first", "PCI\\VEN_1002&DEV_73BF", 0, {{800, 600}}});
    setup.devices.push_back({"\\\\.\\DISPLAY2",
                             "second",
                             "",
                             DISPLAY_DEVICE_PRIMARY_DEVICE,
                             {{1280, 720}, {1920, 1080}}});
    setDisplaySetup(setup);

    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    RECT desktop;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    EXPECT_EQ(desktop.right, 1920);
    DISPLAY_DEVICEA device;
    ASSERT_TRUE(EnumDisplayDevicesA(nullptr, 0, &device, 0));
    EXPECT_STREQ(device.DeviceID, "PCI\\VEN_1002&DEV_73BF");
    DEVMODEA mode;
    // Mode 1 exists only on the second device; if a null name meant the first device, this call
    // would fail.
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, 1, &mode)); // the primary device's modes
    EXPECT_EQ(mode.dmPelsWidth, 1920u);
    ASSERT_TRUE(EnumDisplaySettingsA("\\\\.\\DISPLAY1", 0, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 800u);
    EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\DISPLAY1", 1, &mode));
    MONITORINFOEXA info;
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONEAREST), &info));
    // The monitor reports the name given as monitorDevice, not that of the first device in the
    // list.
    EXPECT_STREQ(info.szDevice, "\\\\.\\DISPLAY2");

    // The desktop size changed behind the program's back; going back to the desktop mode
    // restores the size the displays started with.
    setDisplayDesktopSize(1280, 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = 1920;
    mode.dmPelsHeight = 1080;
    // Accepted although the current size is 1280 x 1024: the request is held against the size the
    // setup started with, and success puts that size back.
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);

    setDisplaySetup(std::nullopt);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
}

TEST_F(DisplayLayer, InputDesktopIsDefaultUnlessATestSaysOtherwise) {
    HDESK desktop = OpenInputDesktop(0, false, DESKTOP_READOBJECTS);
    ASSERT_NE(desktop, nullptr);
    char name[80] = {};
    DWORD needed = 0;
    ASSERT_TRUE(GetUserObjectInformationA(desktop, UOI_NAME, name, sizeof name, &needed));
    EXPECT_STREQ(name, "Default");
    // Seven letters of "Default" and the terminating zero.
    EXPECT_EQ(needed, 8u);
    char small[4];
    // Four bytes cannot hold the name, so the call fails but still reports the 8 bytes needed,
    // which lets a caller retry with a large enough buffer.
    EXPECT_FALSE(GetUserObjectInformationA(desktop, UOI_NAME, small, sizeof small, &needed));
    EXPECT_EQ(needed, 8u);
    EXPECT_TRUE(CloseDesktop(desktop));

    setInputDesktop(std::string("Winlogon"));
    desktop = OpenInputDesktop(0, false, DESKTOP_READOBJECTS);
    ASSERT_TRUE(GetUserObjectInformationA(desktop, UOI_NAME, name, sizeof name, &needed));
    EXPECT_STREQ(name, "Winlogon");
    CloseDesktop(desktop);

    // No value means that the input desktop cannot be opened, so the handle is null. TearDown puts
    // "Default" back for the next case.
    setInputDesktop(std::nullopt);
    EXPECT_EQ(OpenInputDesktop(0, false, DESKTOP_READOBJECTS), nullptr);
}
