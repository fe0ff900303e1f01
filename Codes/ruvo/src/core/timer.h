// The game clock: three channels of whole milliseconds (0 game, 1 application, 2 level), each
// with its own active flag and speed, advanced once per main-loop pass. Also the stopwatch on
// the game-time channel and the splitting and formatting of millisecond times.
#pragma once

#include <cstdint>
#include <string>

namespace ruvo {

struct TimerChannel {
    std::uint32_t time = 0;  // accumulated channel time
    std::int32_t delta = 0;  // what the last update added
    std::uint32_t stamp = 0; // when last advanced or started, relative to the timer's start
    float speed = 1.0f;
    bool active = false;
};

class Timer {
public:
    enum Channel { GAME_TIME = 0, APPLICATION_TIME = 1, LEVEL_TIME = 2, CHANNEL_COUNT = 3 };

    static Timer& getInstance();

    Timer();

    // Advances every channel by the real time since its stamp (unsigned, so a tick wrap
    // between two updates is harmless) times its speed.
    void update();

    // active = true and stamp = now, so time spent paused is not counted.
    void start(int channel);
    void pause(int channel) { channels[channel].active = false; }
    // The current time relative to start, as channel stamps are kept.
    std::uint32_t now() const;

    std::uint32_t start_ = 0;
    TimerChannel channels[CHANNEL_COUNT];
};

// Measures intervals in seconds of the game-time channel.
class Stopwatch {
public:
    explicit Stopwatch(float step);
    // speed * (now - last) in seconds; then last = now.
    float elapsed();

    float step;
    float last;
    float speed = 1.0f;
};

struct SplitTime {
    std::uint32_t milliseconds = 0;
    std::uint32_t hours = 0;
    std::uint32_t minutes = 0;
    std::uint32_t seconds = 0;
};

// Hours of 24 or more read 23:59:59.
void splitMilliseconds(std::uint32_t ms, SplitTime& out);
// strftime-formats the record (a minutes value above 60 is first set to 0 in the record).
void formatTimeW(SplitTime& time, std::u16string& out, const char* format);
std::string formatTime(SplitTime& time, const char* format);

// The system tick count, the calendar time in seconds and milliseconds elapsed since a tick.
std::uint32_t getTickCount();
std::int64_t getCalendarTime();
std::uint32_t getElapsedMilliseconds(std::uint32_t sinceTick);

} // namespace ruvo
