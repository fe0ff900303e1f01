// The performance timers and their registry.
#include "graphics/perf_timer.h"

#include <cstdio>

namespace ruvo {

float PerfTimer::start() {
    thread = win::GetCurrentThread();
    win::SetThreadPriority(thread, win::THREAD_PRIORITY_TIME_CRITICAL);
    savedMask = win::SetThreadAffinityMask(thread, 1);
    win::LARGE_INTEGER frequency;
    win::LARGE_INTEGER count;
    win::QueryPerformanceFrequency(&frequency);
    win::QueryPerformanceCounter(&count);
    startCount = count.QuadPart;
    ticksPerMillisecond = frequency.QuadPart / 1000;
    ++nesting;
    startTick = win::GetTickCount();
    return 0.0f;
}

float PerfTimer::stop() {
    win::LARGE_INTEGER count;
    win::QueryPerformanceCounter(&count);
    stopCount = count.QuadPart;
    // A counter slower than a tick per millisecond (or a timer never started) measures 0
    // rather than dividing by zero.
    elapsed = ticksPerMillisecond > 0 ? static_cast<double>(stopCount / ticksPerMillisecond -
                                                            startCount / ticksPerMillisecond)
                                      : 0.0;
    std::printf("%s:%f\n", label.c_str(), elapsed);
    // A mask that could not be saved (0) is refused here as well: the thread keeps its own.
    win::SetThreadAffinityMask(thread, savedMask);
    win::SetThreadPriority(thread, win::THREAD_PRIORITY_NORMAL);
    --nesting;
    return static_cast<float>(elapsed);
}

PerfTimerRegistry& PerfTimerRegistry::getInstance() {
    static PerfTimerRegistry* instance = new PerfTimerRegistry();
    return *instance;
}

PerfTimer& PerfTimerRegistry::get(const std::string& label, std::int32_t line) {
    auto found = timers.find(label);
    if (found == timers.end())
        found = timers.emplace(label, PerfTimer(label, line)).first;
    return found->second;
}

float perfTimerStart(const std::string& label, std::int32_t line) {
    return PerfTimerRegistry::getInstance().get(label, line).start();
}

float perfTimerStop(const std::string& label, std::int32_t line) {
    return PerfTimerRegistry::getInstance().get(label, line).stop();
}

} // namespace ruvo
