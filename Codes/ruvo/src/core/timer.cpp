// The game clock, stopwatch and time formatting.
#include "core/timer.h"

#include "core/string_utils.h"
#include "system/system.h"

#include <cstring>
#include <ctime>

namespace ruvo {

// Keeps game time by accumulating scaled tick differences per channel and turns millisecond counts
// into clock text. The single Timer is created on first use and never destroyed, so it stays
// usable during shutdown. Stopwatch reads the game channel's accumulated time, so it moves only
// when update() has advanced that channel.
Timer& Timer::getInstance() {
    static Timer* instance = new Timer();
    return *instance;
}

Timer::Timer() {
    // Must precede the stamps, because now() subtracts start_.
    start_ = win::GetTickCount();
    for (TimerChannel& channel : channels)
        channel.stamp = now();
}

std::uint32_t Timer::now() const {
    return win::GetTickCount() - start_;
}

void Timer::update() {
    for (TimerChannel& channel : channels) {
        if (channel.active) {
            std::uint32_t elapsed = now() - channel.stamp;
            // The fraction is dropped at each update: 33 ms at speed 0.5 adds 16.
            auto add = static_cast<std::int32_t>(static_cast<float>(elapsed) * channel.speed);
            channel.time += static_cast<std::uint32_t>(add);
            channel.delta = add;
        } else {
            channel.delta = 0;
        }
        // Paused channels are restamped as well, so their idle time does not pile up.
        channel.stamp = now();
    }
}

void Timer::start(int channel) {
    channels[channel].active = true;
    channels[channel].stamp = now();
}

Stopwatch::Stopwatch(float step_) : step(step_) {
    last = static_cast<float>(Timer::getInstance().channels[Timer::GAME_TIME].time / 1000.0);
}

float Stopwatch::elapsed() {
    float now = static_cast<float>(Timer::getInstance().channels[Timer::GAME_TIME].time / 1000.0);
    float result = speed * (now - last);
    last = now;
    return result;
}

void splitMilliseconds(std::uint32_t ms, SplitTime& out) {
    out.milliseconds = ms;
    // For 3725000 ms, s is 3725, seconds 5, m 62, minutes 2 and hours 1.
    std::uint32_t s = ms / 1000;
    out.seconds = s % 60;
    std::uint32_t m = (s - out.seconds) / 60;
    out.minutes = m % 60;
    out.hours = (m - out.minutes) / 60;
    if (out.hours >= 24) {
        out.hours = 23;
        out.minutes = 59;
        out.seconds = 59;
    }
}

std::string formatTime(SplitTime& time, const char* format) {
    if (time.minutes > 60)
        time.minutes = 0;
    std::tm tm;
    std::memset(&tm, 0, sizeof tm);
    tm.tm_hour = static_cast<int>(time.hours);
    tm.tm_min = static_cast<int>(time.minutes);
    tm.tm_sec = static_cast<int>(time.seconds);
    tm.tm_isdst = -1;
    char buffer[80];
    size_t n = std::strftime(buffer, sizeof buffer, format ? format : "", &tm);
    // strftime returns 0 when the text does not fit, leaving the buffer unspecified; building from
    // n then gives an empty string.
    return std::string(buffer, n);
}

void formatTimeW(SplitTime& time, std::u16string& out, const char* format) {
    out = toWString(formatTime(time, format));
}

std::uint32_t getTickCount() {
    return win::GetTickCount();
}

std::int64_t getCalendarTime() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::uint32_t getElapsedMilliseconds(std::uint32_t sinceTick) {
    // Unsigned subtraction stays right across one wrap of the tick count.
    return win::GetTickCount() - sinceTick;
}

} // namespace ruvo
