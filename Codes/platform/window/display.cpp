// Display devices from the kernel's adapter list, display modes and monitors from SDL, the
// change back to the desktop mode, the input desktop, and the stand-ins tests put in their place.
#include "window/display.h"

#include "system/display_adapters.h"
#include "window/window_internal.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace win {

struct DesktopObject {
    std::string name;
};

namespace {

// The current size matters only while setup holds a value. It is kept apart from the setup's
// desktop size so that it can differ until ChangeDisplaySettingsA puts it back.
struct DisplayState {
    std::optional<DisplaySetup> setup;
    int currentWidth = 0; // the stand-in's desktop size now
    int currentHeight = 0;
    std::string adapterFolder = "/sys/class/drm";
    // An empty optional makes OpenInputDesktop fail, which is different from a desktop with an
    // empty name.
    std::optional<std::string> inputDesktop = std::string("Default");
    DesktopObject desktop;
};

// Created on first use and not freed, so the address of its desktop member stays valid as a handle
// for the rest of the process.
DisplayState& displays() {
    static DisplayState* s = new DisplayState;
    return *s;
}

void copyText(char* destination, size_t size, const std::string& text) {
    // Text that is too long is cut and still terminated. Passing it through "%s" keeps percent
    // signs in a name from being taken as formats.
    std::snprintf(destination, size, "%s", text.c_str());
}

std::string displayName(size_t index) {
    return "\\\\.\\DISPLAY" + std::to_string(index + 1);
}

// The stand-in devices, or the kernel's adapters with the primary one first.
std::vector<DisplaySetup::Device> listDevices() {
    DisplayState& s = displays();
    if (s.setup)
        return s.setup->devices;
    std::vector<DisplayAdapterIds> adapters = listDisplayAdapters(s.adapterFolder);
    auto primary = std::find_if(adapters.begin(), adapters.end(),
                                [](const DisplayAdapterIds& a) { return a.bootDisplay; });
    if (primary != adapters.end())
        std::rotate(adapters.begin(), primary, primary + 1);
    std::vector<DisplaySetup::Device> devices;
    for (size_t i = 0; i < adapters.size(); ++i) {
        DisplaySetup::Device device;
        // Named after the reordering, so the primary adapter is number 1 whatever its card number;
        // the description keeps the card number.
        device.name = displayName(i);
        device.description = "card" + std::to_string(adapters[i].card);
        if (adapters[i].idsRead) {
            char id[64];
            std::snprintf(id, sizeof id, "PCI\\VEN_%04X&DEV_%04X", adapters[i].vendor,
                          adapters[i].device);
            device.id = id;
        }
        // The first device is flagged as primary even when no adapter was marked as the boot
        // display, so a non-empty list has exactly one.
        device.flags =
            i == 0 ? DISPLAY_DEVICE_PRIMARY_DEVICE | DISPLAY_DEVICE_ATTACHED_TO_DESKTOP : 0;
        devices.push_back(device);
    }
    return devices;
}

void fillMode(DEVMODEA* mode, int width, int height, int bits, int frequency) {
    *mode = DEVMODEA();
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode->dmBitsPerPel = static_cast<DWORD>(bits);
    mode->dmPelsWidth = static_cast<DWORD>(width);
    mode->dmPelsHeight = static_cast<DWORD>(height);
    mode->dmDisplayFrequency = static_cast<DWORD>(frequency);
}

void fillMode(DEVMODEA* mode, const SDL_DisplayMode& sdl) {
    // SDL gives 0 bits for an unknown format; 32 is reported in that case.
    const int bits = SDL_BITSPERPIXEL(sdl.format);
    fillMode(mode, sdl.w, sdl.h, bits > 0 ? bits : 32, sdl.refresh_rate);
}

// Must be called only while a setup is installed, because the optional is read without a check. A
// null or empty name asks for the primary device.
bool standInSettings(const char* deviceName, DWORD index, DEVMODEA* mode) {
    const DisplaySetup& setup = *displays().setup;
    const DisplaySetup::Device* device = nullptr;
    for (const DisplaySetup::Device& d : setup.devices) {
        const bool wanted = deviceName && *deviceName ? d.name == deviceName
                                                      : (d.flags & DISPLAY_DEVICE_PRIMARY_DEVICE);
        if (wanted) {
            device = &d;
            break;
        }
    }
    // With no name given and no device flagged as primary, the first one serves. A name that
    // matches nothing still fails.
    if (!device && !(deviceName && *deviceName) && !setup.devices.empty())
        device = &setup.devices.front();
    if (!device)
        return false;
    // The current size belongs to the setup as a whole, so each device that is found reports the
    // same one.
    if (index == ENUM_CURRENT_SETTINGS) {
        fillMode(mode, displays().currentWidth, displays().currentHeight, 32, 60);
        return true;
    }
    // Callers count the index up from 0 until this returns false, which ends the list.
    if (index >= device->modes.size())
        return false;
    fillMode(mode, device->modes[index].first, device->modes[index].second, 32, 60);
    return true;
}

// SDL's display for a device name: "\\.\DISPLAYn" is display n - 1; none is display 0.
int sdlDisplayOf(const char* deviceName) {
    int display = 0;
    if (deviceName && *deviceName) {
        const std::string prefix = "\\\\.\\DISPLAY";
        const std::string name = deviceName;
        // Accepts the prefix at the very start followed by one to four digits, so std::stoi below
        // can neither throw nor overflow. A name ending in 2 gives display 1, and one ending in 0
        // gives -1, refused by the range check.
        if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size() ||
            name.size() > prefix.size() + 4 ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            return -1;
        display = std::stoi(name.substr(prefix.size())) - 1;
    }
    if (display < 0 || !initVideo() || display >= SDL_GetNumVideoDisplays())
        return -1;
    return display;
}

// Zero means the point is inside. Right and bottom edges are outside: for a 1920-wide display at
// 0, x = 1919 gives 0 and x = 1920 gives 1. The squares need 64 bits, as a gap of 50000 already
// gives 2500000000.
std::int64_t distanceSquared(const SDL_Rect& r, POINT p) {
    const std::int64_t dx = p.x < r.x ? r.x - p.x : p.x >= r.x + r.w ? p.x - (r.x + r.w - 1) : 0;
    const std::int64_t dy = p.y < r.y ? r.y - p.y : p.y >= r.y + r.h ? p.y - (r.y + r.h - 1) : 0;
    return dx * dx + dy * dy;
}

// Shifted by one so that monitor 0 does not become a null handle; GetMonitorInfoA takes the one
// off again.
HMONITOR monitorHandle(int index) {
    return reinterpret_cast<HMONITOR>(static_cast<std::intptr_t>(index + 1));
}

} // namespace

namespace detail {

bool standInDesktopSize(int& width, int& height) {
    const DisplayState& s = displays();
    if (!s.setup)
        return false;
    width = s.currentWidth;
    height = s.currentHeight;
    return true;
}

} // namespace detail

// --- Display devices and modes ---------------------------------------------------------------

bool EnumDisplayDevicesA(const char* device, DWORD index, DISPLAY_DEVICEA* out, DWORD) {
    if (device || !out)
        return false; // the monitors of an adapter are not listed
    // The list is built anew on each call, so an index refers to the adapters present at that
    // moment.
    std::vector<DisplaySetup::Device> devices = listDevices();
    if (index >= devices.size())
        return false;
    const DisplaySetup::Device& d = devices[index];
    *out = DISPLAY_DEVICEA();
    copyText(out->DeviceName, sizeof out->DeviceName, d.name);
    copyText(out->DeviceString, sizeof out->DeviceString, d.description);
    copyText(out->DeviceID, sizeof out->DeviceID, d.id);
    out->StateFlags = d.flags;
    return true;
}

bool EnumDisplaySettingsA(const char* deviceName, DWORD modeIndex, DEVMODEA* mode) {
    if (!mode)
        return false;
    if (displays().setup)
        return standInSettings(deviceName, modeIndex, mode);
    const int display = sdlDisplayOf(deviceName);
    if (display < 0)
        return false;
    SDL_DisplayMode sdl;
    if (modeIndex == ENUM_CURRENT_SETTINGS) {
        if (SDL_GetCurrentDisplayMode(display, &sdl) != 0)
            return false;
        fillMode(mode, sdl);
        return true;
    }
    std::vector<SDL_DisplayMode> usable;
    const int count = SDL_GetNumDisplayModes(display);
    // Unusable modes are dropped before the index is applied, so modeIndex counts usable modes and
    // not SDL's: if SDL's mode 0 has no size, index 0 returns its mode 1. A negative count from
    // SDL simply skips the loop.
    for (int i = 0; i < count; ++i)
        if (SDL_GetDisplayMode(display, i, &sdl) == 0 && sdl.w > 0 && sdl.h > 0)
            usable.push_back(sdl);
    // A driver without real modes ("offscreen") still has its desktop size.
    if (usable.empty() && SDL_GetDesktopDisplayMode(display, &sdl) == 0 && sdl.w > 0 && sdl.h > 0)
        usable.push_back(sdl);
    if (modeIndex >= usable.size())
        return false;
    fillMode(mode, usable[modeIndex]);
    return true;
}

// Succeeds only for a request that amounts to the desktop size; a null mode asks for exactly that.
// Colour depth and refresh rate are not compared.
LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD) {
    DisplayState& s = displays();
    int desktopWidth = 0, desktopHeight = 0;
    SDL_DisplayMode desktop;
    if (s.setup) {
        desktopWidth = s.setup->desktopWidth;
        desktopHeight = s.setup->desktopHeight;
    } else if (initVideo() && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        desktopWidth = desktop.w;
        desktopHeight = desktop.h;
    } else {
        return DISP_CHANGE_FAILED;
    }
    if (mode) {
        // A size is read only when its flag is set, otherwise the desktop's is used, so a request
        // naming neither side is accepted.
        const int width =
            (mode->dmFields & DM_PELSWIDTH) ? static_cast<int>(mode->dmPelsWidth) : desktopWidth;
        const int height =
            (mode->dmFields & DM_PELSHEIGHT) ? static_cast<int>(mode->dmPelsHeight) : desktopHeight;
        if (width != desktopWidth || height != desktopHeight) {
            detail::note("ChangeDisplaySettings: %dx%d is not the desktop mode %dx%d; the display "
                         "is left as it is\n",
                         width, height, desktopWidth, desktopHeight);
            return DISP_CHANGE_BADMODE;
        }
    }
    if (s.setup) {
        s.currentWidth = desktopWidth;
        s.currentHeight = desktopHeight;
    }
    return DISP_CHANGE_SUCCESSFUL;
}

// --- Monitors --------------------------------------------------------------------------------

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    const DisplayState& s = displays();
    if (s.setup) {
        const SDL_Rect bounds{0, 0, s.currentWidth, s.currentHeight};
        if (distanceSquared(bounds, point) != 0 && flags == MONITOR_DEFAULTTONULL)
            return nullptr;
        return monitorHandle(0);
    }
    if (!initVideo())
        return nullptr;
    int nearest = -1;
    std::int64_t best = INT64_MAX;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) != 0)
            continue;
        const std::int64_t d = distanceSquared(bounds, point);
        // Strictly less, so the lower index wins when two displays are equally near. A display
        // whose bounds cannot be read takes no part.
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (nearest < 0 || (best != 0 && flags == MONITOR_DEFAULTTONULL))
        return nullptr;
    // The primary display replaces the nearest one only when the point lies on no display at all.
    if (best != 0 && flags == MONITOR_DEFAULTTOPRIMARY)
        nearest = 0;
    return monitorHandle(nearest);
}

bool GetMonitorInfoA(HMONITOR monitor, MONITORINFOEXA* info) {
    if (!monitor || !info)
        return false;
    // Undoes monitorHandle. The handle is never followed as a pointer, only range checked as an
    // index.
    const int index = static_cast<int>(reinterpret_cast<std::intptr_t>(monitor)) - 1;
    const DisplayState& s = displays();
    *info = MONITORINFOEXA();
    if (s.setup) {
        if (index != 0)
            return false;
        info->rcMonitor = {0, 0, s.currentWidth, s.currentHeight};
        info->rcWork = info->rcMonitor;
        info->dwFlags = MONITORINFOF_PRIMARY;
        copyText(info->szDevice, sizeof info->szDevice, s.setup->monitorDevice);
        return true;
    }
    SDL_Rect bounds, usable;
    if (index < 0 || !initVideo() || index >= SDL_GetNumVideoDisplays() ||
        SDL_GetDisplayBounds(index, &bounds) != 0)
        return false;
    // Without a usable area from SDL, the work area is the whole monitor.
    if (SDL_GetDisplayUsableBounds(index, &usable) != 0)
        usable = bounds;
    // SDL gives position and size while these rectangles hold edges: x = 1920 with width 1280
    // becomes left 1920, right 3200.
    info->rcMonitor = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    info->rcWork = {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
    copyText(info->szDevice, sizeof info->szDevice, displayName(static_cast<size_t>(index)));
    return true;
}

// --- The input desktop -----------------------------------------------------------------------

HDESK OpenInputDesktop(DWORD, bool, DWORD) {
    DisplayState& s = displays();
    if (!s.inputDesktop)
        return nullptr;
    // There is one desktop object, so opening again returns the same handle and refreshes the name
    // seen through handles opened earlier.
    s.desktop.name = *s.inputDesktop;
    return &s.desktop;
}

bool GetUserObjectInformationA(HDESK object, int index, void* buffer, DWORD length, DWORD* needed) {
    // The address is compared before the object is read, so a foreign handle is refused without
    // being followed.
    if (object != &displays().desktop || index != UOI_NAME)
        return false;
    const std::string& name = object->name;
    // Counts the terminating zero: "Default" needs 8 bytes.
    const DWORD size = static_cast<DWORD>(name.size() + 1);
    // Filled in before the buffer is checked, so a call with a null buffer returns false but still
    // tells how much room is needed.
    if (needed)
        *needed = size;
    if (!buffer || length < size)
        return false;
    std::memcpy(buffer, name.c_str(), size);
    return true;
}

bool CloseDesktop(HDESK desktop) {
    // Only recognises the handle. The object is part of the shared state, so nothing is freed and
    // the handle keeps working.
    return desktop == &displays().desktop;
}

// --- Test seams ------------------------------------------------------------------------------

void setDisplaySetup(std::optional<DisplaySetup> setup) {
    DisplayState& s = displays();
    s.setup = std::move(setup);
    // Installing a setup starts it at its desktop size. Removing one leaves the old numbers, which
    // are not read without a setup.
    if (s.setup) {
        s.currentWidth = s.setup->desktopWidth;
        s.currentHeight = s.setup->desktopHeight;
    }
}

void setDisplayDesktopSize(int width, int height) {
    // Has a visible effect only while a setup is installed, and must come after setDisplaySetup,
    // which overwrites both values.
    displays().currentWidth = width;
    displays().currentHeight = height;
}

void setDisplayAdapterFolder(const std::string& folder) {
    displays().adapterFolder = folder;
}

void setInputDesktop(std::optional<std::string> name) {
    // Takes effect at the next OpenInputDesktop; a desktop already open keeps its name until then.
    displays().inputDesktop = std::move(name);
}

} // namespace win
