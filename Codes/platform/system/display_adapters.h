// The display adapters the kernel knows, read from its DRM class folder (/sys/class/drm): one
// entry per "cardN" with the PCI vendor and device ids of the device behind it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win {

struct DisplayAdapterIds {
    int card = 0;             // N of "cardN"
    std::uint32_t vendor = 0; // PCI vendor id; 0 when unreadable
    std::uint32_t device = 0; // PCI device id; 0 when unreadable
    bool idsRead = false;     // both ids were read (not a PCI device otherwise)
    bool bootDisplay = false; // the firmware showed its screen on this one ("boot_vga" is 1)
};

// In card order. Connector and render-node entries ("card0-HDMI-A-1", "renderD128") are not
// adapters and are left out. A missing folder gives none. The files are the kernel's, but are
// read as untrusted text all the same: short reads, and ids of at most four hexadecimal digits.
std::vector<DisplayAdapterIds> listDisplayAdapters(const std::string& drmFolder = "/sys/class/drm");

} // namespace win
