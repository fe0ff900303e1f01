// The Windows version, the processor count and the memory status, each with a value tests can
// put in its place.
#include "system/system.h"

#include <thread>
#include <unistd.h>

namespace win {

namespace {

// Reports the system version, processor count and physical memory. Each query first looks for an
// override set by its matching setter and otherwise uses a fixed version or asks the system. One
// mutex guards the overrides, and setting an empty optional brings the normal answer back.
std::mutex g_mutex;
std::optional<OSVERSIONINFOA> g_version;
std::optional<DWORD> g_processors;
std::optional<std::uint64_t> g_physicalBytes;

OSVERSIONINFOA defaultVersion() {
    OSVERSIONINFOA info;
    info.dwMajorVersion = 10;
    info.dwMinorVersion = 0;
    info.dwBuildNumber = 19045;
    info.dwPlatformId = VER_PLATFORM_WIN32_NT;
    return info;
}

} // namespace

bool GetVersionExA(OSVERSIONINFOA* info) {
    if (!info)
        return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    *info = g_version ? *g_version : defaultVersion();
    // An override may fill the whole text array, so the last byte is forced to zero to keep it a
    // terminated string.
    info->szCSDVersion[sizeof info->szCSDVersion - 1] = '\0';
    return true;
}

void setVersionInfo(std::optional<OSVERSIONINFOA> info) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_version = std::move(info);
}

void GetSystemInfo(SYSTEM_INFO* info) {
    if (!info)
        return;
    long page = sysconf(_SC_PAGESIZE);
    info->dwPageSize = page > 0 ? DWORD(page) : 4096;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_processors) {
        info->dwNumberOfProcessors = *g_processors;
        return;
    }
    unsigned count = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when it cannot tell; callers then get 1, which is usable
    // as a divisor or thread count.
    info->dwNumberOfProcessors = count > 0 ? count : 1;
}

void setProcessorCount(std::optional<DWORD> count) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_processors = count;
}

bool GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
    if (!status)
        return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_physicalBytes) {
        status->ullTotalPhys = *g_physicalBytes;
        return true;
    }
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf reports failure as -1, which would turn into a huge size once made unsigned.
    if (pages <= 0 || pageSize <= 0)
        return false;
    // Both factors are widened before multiplying: 4194304 pages of 4096 bytes give 17179869184,
    // past 32 bits.
    status->ullTotalPhys = std::uint64_t(pages) * std::uint64_t(pageSize);
    return true;
}

void setPhysicalMemory(std::optional<std::uint64_t> bytes) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_physicalBytes = bytes;
}

} // namespace win
