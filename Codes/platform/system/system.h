// The Windows system services and C runtime pieces the engine was written against, over POSIX.
// Names follow the Windows calls they stand in for, so engine code reads as it was designed.
// Paths use "/" throughout; a path given with "\" is converted on the way in.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace win {

using DWORD = std::uint32_t;

// Milliseconds since an arbitrary start, wrapping at 2^32 like the Windows tick count.
DWORD GetTickCount();
// Tests drive time: a non-empty source replaces the monotonic clock; an empty one restores it.
void setTickSource(std::function<DWORD()> source);

// The high-resolution performance counter: nanoseconds of the monotonic clock, so its frequency
// is 1,000,000,000 per second. Tests drive it: a non-empty source gives the counter and
// frequency gives its rate; an empty source restores the clock.
struct LARGE_INTEGER {
    std::int64_t QuadPart = 0;
};
// False for a null record.
bool QueryPerformanceCounter(LARGE_INTEGER* count);
bool QueryPerformanceFrequency(LARGE_INTEGER* frequency);
void setPerformanceCounterSource(std::function<std::int64_t()> source, std::int64_t frequency = 0);

// Sleeps the calling thread. Tests may replace the sleep (the hook gets the milliseconds asked).
void Sleep(DWORD milliseconds);
void setSleepHook(std::function<void(DWORD)> hook);

// The Windows C runtime's 15-bit generator (0 to 32767), not glibc's: the engine's stated
// ranges depend on it. One state per process, as in the single-threaded runtime.
int rand();
void srand(unsigned int seed);
constexpr int kRandMax = 0x7FFF;

// Recursive critical section: the same thread may enter it again.
struct CRITICAL_SECTION {
    std::recursive_mutex mutex;
};
void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
bool TryEnterCriticalSection(CRITICAL_SECTION* section);

// C runtime thread start. The thread is detached: nothing in the engine waits for its threads,
// and a never-joined std::thread would abort the process at exit. Returns 0 on failure.
using ThreadEntry = void (*)(void*);
std::uintptr_t _beginthread(ThreadEntry entry, unsigned stackSize, void* argument);

// Priority and processor affinity of the calling thread. The only handle taken is
// GetCurrentThread's pseudo-handle; any other is refused. Priorities become nice values
// relative to the thread's nice at its first change: time-critical asks for the highest
// (-20), normal for the first one again. Raising it needs privilege: a refused change leaves
// the thread as it was and is still no failure, and GetThreadPriority gives the level last set.
using HANDLE = void*;
using DWORD_PTR = std::uintptr_t;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;
HANDLE GetCurrentThread();
bool SetThreadPriority(HANDLE thread, int priority);
// THREAD_PRIORITY_ERROR_RETURN for a handle other than the calling thread's.
int GetThreadPriority(HANDLE thread);
// Bit n stands for processor n (processors from 64 on cannot be named). Returns the previous
// mask, or 0 when the handle is not the calling thread's or the mask names no processor the
// thread may use; the thread then keeps its processors.
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);

// The executable's full path (from /proc/self/exe); empty when it cannot be read.
std::string GetModuleFileName();
// The current folder; empty when it cannot be read.
std::string GetCurrentDirectory();
bool SetCurrentDirectory(const std::string& path);
// The folder for temporary files, with its trailing separator ($TMPDIR, else /tmp/).
std::string GetTempPath();

std::optional<std::string> getEnvironmentVariable(const char* name);

// Files: existence covers files and folders alike.
bool fileStatExists(const std::string& path);
bool DeleteFile(const std::string& path);
// Creates one folder; true when it was made or already is a folder.
bool CreateDirectory(const std::string& path);
// Creates the folder and every missing parent.
bool createDirectoryChain(const std::string& path);

// "\" becomes "/": the engine's data paths may be written either way.
std::string toNativePath(std::string path);

// Windows version, as GetVersionExA reports it. This platform reports an NT version above 5, as
// any current Windows does (10.0, no service pack); tests choose another with setVersionInfo
// (an empty value restores the default).
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    char szCSDVersion[128] = {}; // the service-pack text
};
// False for a null record.
bool GetVersionExA(OSVERSIONINFOA* info);
void setVersionInfo(std::optional<OSVERSIONINFOA> info);

// The processor count and page size, as GetSystemInfo reports them; tests choose the count with
// setProcessorCount (an empty value restores the machine's own).
struct SYSTEM_INFO {
    DWORD dwPageSize = 0;
    DWORD dwNumberOfProcessors = 0;
};
void GetSystemInfo(SYSTEM_INFO* info);
void setProcessorCount(std::optional<DWORD> count);

// The physical memory, as GlobalMemoryStatusEx reports it (false when the system cannot tell);
// tests choose the total with setPhysicalMemory (an empty value restores the machine's own).
struct MEMORYSTATUSEX {
    std::uint64_t ullTotalPhys = 0;
};
bool GlobalMemoryStatusEx(MEMORYSTATUSEX* status);
void setPhysicalMemory(std::optional<std::uint64_t> bytes);

} // namespace win
