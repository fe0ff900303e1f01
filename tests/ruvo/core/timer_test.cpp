/*
 * Checks the channel timer, the stopwatch built on it, and the splitting and formatting of
 * milliseconds. The timer tests replace the system tick source with a variable, so time moves only
 * when a test changes it, and a channel shows the new time after the next update. The stopwatch
 * reads channel 0 of the shared timer instance, which its test sets directly and has to put back.
 * The time split tests need no clock.
 */
#include "core/timer.h"

#include <gtest/gtest.h>

#include "system/system.h"

namespace {

// Drives the system tick count by hand.
class TimerTest : public testing::Test {
protected:
    void SetUp() override {
        win::setTickSource([this] { return tick; });
    }
    // The source set above captures this fixture, so it must be removed before the fixture is
    // destroyed.
    void TearDown() override { win::setTickSource({}); }
    win::DWORD tick = 1000;
};

} // namespace

TEST_F(TimerTest, ActiveChannelsAdvanceBySpeedPausedOnesHold) {
    ruvo::Timer timer;
    timer.start(0);
    timer.start(1);
    timer.channels[1].speed = 0.5f;
    tick += 100;
    timer.update();
    EXPECT_EQ(timer.channels[0].time, 100u);
    EXPECT_EQ(timer.channels[0].delta, 100);
    EXPECT_EQ(timer.channels[1].time, 50u);
    EXPECT_EQ(timer.channels[2].time, 0u);
    EXPECT_EQ(timer.channels[2].delta, 0);

    // An update runs while the channel is paused, and the 5000 ticks leave its time at 100. After
    // the restart only the 20 new ticks count.
    timer.pause(0);
    tick += 5000;
    timer.update();
    EXPECT_EQ(timer.channels[0].time, 100u);
    EXPECT_EQ(timer.channels[0].delta, 0);
    timer.start(0);
    tick += 20;
    timer.update();
    EXPECT_EQ(timer.channels[0].time, 120u); // the pause is not counted
    EXPECT_EQ(timer.channels[0].delta, 20);
}

TEST_F(TimerTest, TickWrapBetweenUpdatesIsHarmless) {
    tick = 0xFFFFFFF0u;
    ruvo::Timer timer;
    timer.start(0);
    // Unsigned subtraction survives the wrap: 0x10 - 0xFFFFFFF0 is 0x20 modulo 2^32.
    tick = 0x10; // wrapped
    timer.update();
    EXPECT_EQ(timer.channels[0].time, 0x20u);
}

TEST_F(TimerTest, StopwatchMeasuresGameTimeInSeconds) {
    ruvo::Timer& timer = ruvo::Timer::getInstance();
    timer.channels[0].time = 2000;
    ruvo::Stopwatch watch(0.0333333f);
    timer.channels[0].time = 2500;
    EXPECT_FLOAT_EQ(watch.elapsed(), 0.5f);
    // Each call to elapsed() measures from the previous call, so a second one in the same frame
    // gives 0.
    EXPECT_FLOAT_EQ(watch.elapsed(), 0.0f); // same frame
    watch.speed = 2.0f;
    timer.channels[0].time = 3000;
    // 500 ms at speed 2 count as one second.
    EXPECT_FLOAT_EQ(watch.elapsed(), 1.0f);
    // The timer instance outlives this test, so its channel goes back to 0.
    timer.channels[0].time = 0;
}

TEST(TimeSplit, SplitsAndClampsAtOneDay) {
    struct Case {
        std::uint32_t ms, h, m, s;
    } cases[] = {
        {(1 * 3600 + 2 * 60 + 3) * 1000 + 999, 1, 2, 3},
        {(25 * 3600 + 60 + 1) * 1000, 23, 59, 59},
        {0, 0, 0, 0},
        {59999, 0, 0, 59},
    };
    // The 25-hour case stops at 23:59:59, yet milliseconds keeps the full input of 90061000. The
    // 999 ms left over in the first case are dropped, not rounded up.
    for (const Case& c : cases) {
        ruvo::SplitTime t;
        ruvo::splitMilliseconds(c.ms, t);
        EXPECT_EQ(t.milliseconds, c.ms);
        EXPECT_EQ(t.hours, c.h) << c.ms;
        EXPECT_EQ(t.minutes, c.m) << c.ms;
        EXPECT_EQ(t.seconds, c.s) << c.ms;
    }
}

TEST(TimeSplit, FormatsWithStrftimeAndResetsMinutesAboveSixty) {
    ruvo::SplitTime t;
    ruvo::splitMilliseconds((1 * 3600 + 2 * 60 + 3) * 1000, t);
    std::u16string out;
    ruvo::formatTimeW(t, out, "%H:%M:%S");
    EXPECT_EQ(out, u"01:02:03");
    EXPECT_EQ(ruvo::formatTime(t, "%M:%S"), "02:03");
    // 75 minutes do not carry into the hour: they become 0, and the formatter writes that back
    // into the caller's struct.
    t.minutes = 75;
    ruvo::formatTimeW(t, out, "%H:%M");
    EXPECT_EQ(out, u"01:00");
    EXPECT_EQ(t.minutes, 0u);
}
