// The performance counter and the calling thread's priority and processor affinity, over the
// monotonic clock, nice values and the scheduler's affinity mask.
#include "system/system.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace win {

namespace {

// Answers Windows timing and thread scheduling calls from Linux ones. The counter and its
// frequency come from a steady nanosecond clock until a replacement source is installed; source
// and frequency sit behind one mutex and change together. The thread calls accept just the
// pseudo-handle that GetCurrentThread returns. A priority level becomes a nice value worked out
// from a per-thread base, and affinity is swapped through the scheduler's CPU set for the calling
// thread.
constexpr std::int64_t kClockFrequency = 1000000000;
// What Windows gives for GetCurrentThread: a pseudo-handle meaning "the caller".
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));
constexpr int kNiceHighest = -20;
constexpr int kNiceLowest = 19;

std::mutex g_counterMutex;
std::function<std::int64_t()> g_counterSource;
std::int64_t g_counterFrequency = kClockFrequency;

// Per thread: the nice value before the first change, and the level last set.
thread_local std::optional<int> t_baseNice;
thread_local int t_priority = THREAD_PRIORITY_NORMAL;

int niceFor(int base, int priority) {
    if (priority >= THREAD_PRIORITY_TIME_CRITICAL)
        return kNiceHighest;
    // A higher priority means a lower nice value, two steps per level: from base 0, priority 2
    // gives -4. From base 15, priority -15 would give 45 and is held at 19.
    return std::clamp(base - 2 * priority, kNiceHighest, kNiceLowest);
}

} // namespace

bool QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count)
        return false;
    {
        std::lock_guard<std::mutex> lock(g_counterMutex);
        if (g_counterSource) {
            // The source runs with the mutex held, so it must not call back into the functions
            // that take this non-recursive lock.
            count->QuadPart = g_counterSource();
            return true;
        }
    }
    using namespace std::chrono;
    count->QuadPart = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    return true;
}

bool QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency)
        return false;
    std::lock_guard<std::mutex> lock(g_counterMutex);
    frequency->QuadPart = g_counterSource ? g_counterFrequency : kClockFrequency;
    return true;
}

void setPerformanceCounterSource(std::function<std::int64_t()> source, std::int64_t frequency) {
    std::lock_guard<std::mutex> lock(g_counterMutex);
    g_counterSource = std::move(source);
    g_counterFrequency = g_counterSource ? frequency : kClockFrequency;
}

HANDLE GetCurrentThread() {
    return kCurrentThread;
}

bool SetThreadPriority(HANDLE thread, int priority) {
    if (thread != kCurrentThread)
        return false;
    const id_t self = static_cast<id_t>(::gettid());
    // The base is read once per thread, so repeated calls do not add up: from base 0, asking for
    // level 1 twice gives -2 both times.
    if (!t_baseNice) {
        // -1 is a valid nice value as well as the error return, so only errno tells them apart and
        // it has to be cleared first.
        errno = 0;
        const int nice = ::getpriority(PRIO_PROCESS, self);
        t_baseNice = errno == 0 ? nice : 0;
    }
    // Stored before the kernel is asked, so GetThreadPriority reports the requested level even
    // when the change is refused.
    t_priority = priority;
    if (::setpriority(PRIO_PROCESS, self, niceFor(*t_baseNice, priority)) == 0)
        return true;
    // Without the privilege to raise it the thread simply keeps its priority.
    return errno == EACCES || errno == EPERM;
}

int GetThreadPriority(HANDLE thread) {
    return thread == kCurrentThread ? t_priority : THREAD_PRIORITY_ERROR_RETURN;
}

DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
    if (thread != kCurrentThread || mask == 0)
        return 0;
    cpu_set_t current;
    CPU_ZERO(&current);
    if (::sched_getaffinity(0, sizeof current, &current) != 0)
        return 0;
    constexpr int kBits = static_cast<int>(sizeof(DWORD_PTR) * 8);
    DWORD_PTR previous = 0;
    cpu_set_t wanted;
    CPU_ZERO(&wanted);
    for (int cpu = 0; cpu < kBits; ++cpu) {
        // Bit n stands for CPU n: a thread allowed on CPUs 0 and 2 yields 5.
        if (CPU_ISSET(cpu, &current))
            previous |= DWORD_PTR(1) << cpu;
        if (mask & (DWORD_PTR(1) << cpu))
            CPU_SET(cpu, &wanted);
    }
    if (::sched_setaffinity(0, sizeof wanted, &wanted) != 0)
        return 0;
    return previous;
}

} // namespace win
