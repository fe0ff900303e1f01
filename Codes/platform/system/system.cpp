// POSIX implementation of the system services declared in system.h.
#include "system/system.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <malloc.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace win {

namespace {

std::mutex g_hookMutex;
std::function<DWORD()> g_tickSource;
std::function<void(DWORD)> g_sleepHook;
std::atomic<std::uint32_t> g_randState{1};

// The GL library allocates and frees tens of kilobytes at every texture switch and a frame's
// buffers at every upload. With the C library's default thresholds the top of the heap goes
// back to the kernel after each free and is faulted in again at the next allocation, and large
// blocks are mapped and unmapped each time: thousands of page faults a frame. A process of this
// program keeps up to 64 MB of freed heap and takes blocks below 32 MB from the heap. Set when
// the program starts, before the first allocation that matters.
constexpr int kTrimThreshold = 64 << 20;
constexpr int kTopPad = 4 << 20;
constexpr int kMmapThreshold = 32 << 20;
const bool g_heapKept = [] {
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_TOP_PAD, kTopPad);
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    return true;
}();

} // namespace

DWORD GetTickCount() {
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        if (g_tickSource)
            return g_tickSource();
    }
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<DWORD>(static_cast<std::uint64_t>(ms));
}

void setTickSource(std::function<DWORD()> source) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_tickSource = std::move(source);
}

void Sleep(DWORD milliseconds) {
    std::function<void(DWORD)> hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_sleepHook;
    }
    if (hook) {
        hook(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void setSleepHook(std::function<void(DWORD)> hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_sleepHook = std::move(hook);
}

int rand() {
    std::uint32_t state = g_randState.load(std::memory_order_relaxed);
    std::uint32_t next;
    do {
        next = state * 214013u + 2531011u;
    } while (!g_randState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & 0x7FFF);
}

void srand(unsigned int seed) {
    g_randState.store(seed, std::memory_order_relaxed);
}

void InitializeCriticalSection(CRITICAL_SECTION*) {}
void DeleteCriticalSection(CRITICAL_SECTION*) {}
void EnterCriticalSection(CRITICAL_SECTION* section) {
    section->mutex.lock();
}
void LeaveCriticalSection(CRITICAL_SECTION* section) {
    section->mutex.unlock();
}
bool TryEnterCriticalSection(CRITICAL_SECTION* section) {
    return section->mutex.try_lock();
}

std::uintptr_t _beginthread(ThreadEntry entry, unsigned /*stackSize*/, void* argument) {
    if (!entry)
        return 0;
    try {
        std::thread thread(entry, argument);
        auto id = static_cast<std::uintptr_t>(thread.native_handle());
        thread.detach();
        return id ? id : 1;
    } catch (...) {
        return 0;
    }
}

std::string GetModuleFileName() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return std::string(buffer, static_cast<size_t>(n));
}

std::string GetCurrentDirectory() {
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer))
        return {};
    return buffer;
}

bool SetCurrentDirectory(const std::string& path) {
    return ::chdir(toNativePath(path).c_str()) == 0;
}

std::string GetTempPath() {
    std::string path = getEnvironmentVariable("TMPDIR").value_or("");
    if (path.empty())
        path = "/tmp";
    if (path.back() != '/')
        path += '/';
    return path;
}

std::optional<std::string> getEnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

bool fileStatExists(const std::string& path) {
    if (path.empty())
        return false;
    struct stat st;
    return ::stat(toNativePath(path).c_str(), &st) == 0;
}

bool DeleteFile(const std::string& path) {
    return ::unlink(toNativePath(path).c_str()) == 0;
}

bool CreateDirectory(const std::string& path) {
    std::string native = toNativePath(path);
    if (::mkdir(native.c_str(), 0755) == 0)
        return true;
    struct stat st;
    return errno == EEXIST && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool createDirectoryChain(const std::string& path) {
    std::string native = toNativePath(path);
    if (native.empty())
        return false;
    for (size_t pos = 1; pos < native.size(); ++pos) {
        if (native[pos] == '/' && !CreateDirectory(native.substr(0, pos)))
            return false;
    }
    return CreateDirectory(native);
}

std::string toNativePath(std::string path) {
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}

} // namespace win
