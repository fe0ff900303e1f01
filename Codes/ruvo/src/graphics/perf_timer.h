// ruvo::PerfTimer and ruvo::PerfTimerRegistry: named high-resolution timers for the renderer's
// hardware tests. While a timer runs, the calling thread is raised to time-critical priority and
// bound to the first processor; stopping restores its processor mask and sets normal priority.
// Elapsed times are whole milliseconds: the start and stop counts are each divided down to
// milliseconds before they are subtracted, so an interval within one millisecond measures 0.
// Each stop prints "label:elapsed" to the standard output. Main thread only.
#pragma once

#include "system/system.h"

#include <cstdint>
#include <map>
#include <string>

namespace ruvo {

class PerfTimer {
public:
    PerfTimer() = default;
    PerfTimer(const std::string& label, std::int32_t line) : label(label), line(line) {}

    // Starts an interval; nothing is measured yet, so the result is 0.
    float start();
    // Ends the interval and gives its milliseconds.
    float stop();

    const std::string& getLabel() const { return label; }
    std::int32_t getLine() const { return line; }
    double getElapsed() const { return elapsed; }
    std::int32_t getNesting() const { return nesting; }

private:
    std::string label;
    std::int32_t line = 0; // of the first use, kept for the record
    double elapsed = 0.0;
    std::int64_t startCount = 0;
    std::int64_t stopCount = 0;
    win::HANDLE thread = nullptr;
    std::int64_t ticksPerMillisecond = 0;
    win::DWORD_PTR savedMask = 0;
    std::int32_t nesting = 0;
    std::uint32_t startTick = 0; // kept for the record
};

class PerfTimerRegistry {
public:
    // Created on first use and kept until the process ends.
    static PerfTimerRegistry& getInstance();

    // The timer of label; a new one remembers line.
    PerfTimer& get(const std::string& label, std::int32_t line);

private:
    PerfTimerRegistry() = default;
    std::map<std::string, PerfTimer> timers;
};

float perfTimerStart(const std::string& label, std::int32_t line);
// The elapsed milliseconds.
float perfTimerStop(const std::string& label, std::int32_t line);

} // namespace ruvo
