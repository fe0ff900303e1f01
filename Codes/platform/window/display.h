// The Windows display settings the engine asks for, over SDL2 and the kernel's adapter list:
// display devices, their display modes, changing back to the desktop mode, monitors, and the
// input desktop whose name tells a locked session.
//
// Display devices are the display adapters the kernel lists (/sys/class/drm/cardN), named
// "\\.\DISPLAY1", "\\.\DISPLAY2", ... with the primary adapter (the one the firmware booted on,
// else the first) first; their device id is the PCI identifier text ("PCI\VEN_10DE&DEV_1C82"),
// empty for an adapter without PCI ids. Monitors are SDL's displays: display 0 is "\\.\DISPLAY1",
// so the primary adapter and the primary monitor match. Display modes are SDL's modes of the
// display the device name gives (display 0 for none); modes of no size (SDL's "offscreen"
// driver lists a single 0 x 0 one) are not listed, and a display with no usable mode lists its
// desktop size as its one mode. Changing the display mode is limited to going back to the
// desktop size: SDL puts the desktop mode back itself when a full-screen window leaves it.
//
// Linux has no input desktop to read: it is always "Default", so the session never counts as
// locked through it.
//
// Tests replace the displays (setDisplaySetup), the adapter folder and the input desktop.
#pragma once

#include "window/window.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace win {

struct DISPLAY_DEVICEA {
    DWORD cb = sizeof(DISPLAY_DEVICEA);
    char DeviceName[32] = {};
    char DeviceString[128] = {};
    DWORD StateFlags = 0;
    char DeviceID[128] = {};
    char DeviceKey[128] = {};
};

constexpr DWORD DISPLAY_DEVICE_ATTACHED_TO_DESKTOP = 0x00000001;
constexpr DWORD DISPLAY_DEVICE_PRIMARY_DEVICE = 0x00000004;
constexpr DWORD DISPLAY_DEVICE_MIRRORING_DRIVER = 0x00000008;

struct DEVMODEA {
    WORD dmSize = sizeof(DEVMODEA);
    DWORD dmFields = 0;
    DWORD dmBitsPerPel = 0;
    DWORD dmPelsWidth = 0;
    DWORD dmPelsHeight = 0;
    DWORD dmDisplayFrequency = 0;
};

constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;
constexpr DWORD ENUM_CURRENT_SETTINGS = 0xFFFFFFFF;
constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_FAILED = -1;
constexpr LONG DISP_CHANGE_BADMODE = -2;
constexpr DWORD CDS_FULLSCREEN = 0x00000004;

struct MonitorObject;
using HMONITOR = MonitorObject*;

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFOEXA {
    DWORD cbSize = sizeof(MONITORINFOEXA);
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags = 0;
    char szDevice[32] = {};
};

struct DesktopObject;
using HDESK = DesktopObject*;

constexpr DWORD DESKTOP_READOBJECTS = 0x0001;
constexpr int UOI_NAME = 2;

// --- Display devices and modes ---------------------------------------------------------------

// Only the adapters themselves are listed (device must be null); false past the last one.
bool EnumDisplayDevicesA(const char* device, DWORD index, DISPLAY_DEVICEA* out, DWORD flags);
// The index-th mode of the named device (null or empty: the primary one); ENUM_CURRENT_SETTINGS
// gives the current mode. False past the last mode or for an unknown device.
bool EnumDisplaySettingsA(const char* deviceName, DWORD modeIndex, DEVMODEA* mode);
// Null, or a mode of the desktop's size, returns to the desktop mode; other sizes are refused
// (DISP_CHANGE_BADMODE).
LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags);

// --- Monitors --------------------------------------------------------------------------------

// The monitor that holds the point; for a point outside every one, per the flags: none, the
// primary or the nearest.
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
bool GetMonitorInfoA(HMONITOR monitor, MONITORINFOEXA* info);

// --- The input desktop -----------------------------------------------------------------------

// Null when the input desktop cannot be opened.
HDESK OpenInputDesktop(DWORD flags, bool inherit, DWORD access);
// UOI_NAME: the desktop's name with its NUL; false (needed set) when the buffer is too small.
bool GetUserObjectInformationA(HDESK object, int index, void* buffer, DWORD length, DWORD* needed);
bool CloseDesktop(HDESK desktop);

// --- Test seams ------------------------------------------------------------------------------

// Displays that stand in for the system's: devices in listing order with their modes, one
// monitor covering the desktop and driven by the named device. Changing back to the desktop
// mode sets the desktop size to the one given here first.
struct DisplaySetup {
    struct Device {
        std::string name;        // "\\.\DISPLAY1"
        std::string description; // the device string
        std::string id;          // the PCI identifier text
        DWORD flags = 0;         // DISPLAY_DEVICE_*
        std::vector<std::pair<int, int>> modes;
    };
    std::vector<Device> devices;
    int desktopWidth = 0;
    int desktopHeight = 0;
    std::string monitorDevice;
};
// Nothing restores the system's displays.
void setDisplaySetup(std::optional<DisplaySetup> setup);
// The desktop size of the stand-in displays changes, as a change in the system settings would.
void setDisplayDesktopSize(int width, int height);
// Where the kernel's adapters are read from ("/sys/class/drm").
void setDisplayAdapterFolder(const std::string& folder);
// The input desktop's name; nothing makes it impossible to open. "Default" unless set.
void setInputDesktop(std::optional<std::string> name);

} // namespace win
