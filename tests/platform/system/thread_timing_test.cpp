// The performance counter and its seam, and the calling thread's priority and affinity.
#include "system/system.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <thread>

namespace {

TEST(PerformanceCounter, ClockRunsAndTheSeamReplacesIt) {
    win::LARGE_INTEGER frequency, first, second;
    ASSERT_TRUE(win::QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 1000000000);
    ASSERT_TRUE(win::QueryPerformanceCounter(&first));
    ASSERT_TRUE(win::QueryPerformanceCounter(&second));
    EXPECT_GE(second.QuadPart, first.QuadPart);
    EXPECT_FALSE(win::QueryPerformanceCounter(nullptr));
    EXPECT_FALSE(win::QueryPerformanceFrequency(nullptr));

    // The source hands out 41 and then steps, so two queries must read 41 and 42. It holds a
    // reference to this local, so it has to be cleared before the test returns.
    std::int64_t now = 41;
    win::setPerformanceCounterSource([&now] { return now++; }, 3579545);
    win::QueryPerformanceCounter(&first);
    win::QueryPerformanceCounter(&second);
    win::QueryPerformanceFrequency(&frequency);
    EXPECT_EQ(first.QuadPart, 41);
    EXPECT_EQ(second.QuadPart, 42);
    EXPECT_EQ(frequency.QuadPart, 3579545);

    win::setPerformanceCounterSource({});
    win::QueryPerformanceFrequency(&frequency);
    win::QueryPerformanceCounter(&first);
    EXPECT_EQ(frequency.QuadPart, 1000000000);
    // The replaced source would have given 43 here, so a reading above 1000 shows that the real
    // clock is back.
    EXPECT_GT(first.QuadPart, 1000);
}

TEST(ThreadPriority, LevelsAreKeptPerThreadEvenWhenRefused) {
    win::HANDLE self = win::GetCurrentThread();
    EXPECT_EQ(win::GetThreadPriority(self), win::THREAD_PRIORITY_NORMAL);
    // Raising needs privilege; without it the call still succeeds.
    EXPECT_TRUE(win::SetThreadPriority(self, win::THREAD_PRIORITY_TIME_CRITICAL));
    EXPECT_EQ(win::GetThreadPriority(self), win::THREAD_PRIORITY_TIME_CRITICAL);
    // Neither level is -1, so the expected value must have been written by the new thread. It
    // reads normal while this thread is still at time critical, which shows that the level is not
    // shared.
    int other = -1;
    std::thread([&other] { other = win::GetThreadPriority(win::GetCurrentThread()); }).join();
    EXPECT_EQ(other, win::THREAD_PRIORITY_NORMAL);
    // Put the level back, since later tests in the same process run on this thread.
    EXPECT_TRUE(win::SetThreadPriority(self, win::THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(win::GetThreadPriority(self), win::THREAD_PRIORITY_NORMAL);

    // The address of a plain int serves as a handle that belongs to no thread: setting is refused
    // and reading gives the error value.
    int stranger = 0;
    EXPECT_FALSE(win::SetThreadPriority(&stranger, win::THREAD_PRIORITY_TIME_CRITICAL));
    EXPECT_EQ(win::GetThreadPriority(&stranger), win::THREAD_PRIORITY_ERROR_RETURN);
}

TEST(ThreadAffinity, PinsToTheFirstProcessorAndRestores) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    // Pinning to processor 0 cannot work where the process is not allowed to use it, so the case
    // is skipped rather than failed.
    if (!CPU_ISSET(0, &before))
        GTEST_SKIP() << "processor 0 is not available to this process";
    win::HANDLE self = win::GetCurrentThread();
    // The result is the mask that was in force before, and zero means refusal. Mask 1 has only bit
    // 0 set, which is processor 0.
    const win::DWORD_PTR previous = win::SetThreadAffinityMask(self, 1);
    ASSERT_NE(previous, 0u);
    EXPECT_EQ(previous & 1, 1u);
    cpu_set_t pinned;
    sched_getaffinity(0, sizeof pinned, &pinned);
    EXPECT_EQ(CPU_COUNT(&pinned), 1);
    EXPECT_TRUE(CPU_ISSET(0, &pinned));

    // Refused: no mask, a stranger's handle, processors that are not there.
    EXPECT_EQ(win::SetThreadAffinityMask(self, 0), 0u);
    int stranger = 0;
    EXPECT_EQ(win::SetThreadAffinityMask(&stranger, 1), 0u);
    // Bit 63 is a fair refusal only if that processor is not available; on a machine that has it
    // the call could succeed.
    if (!CPU_ISSET(63, &before)) {
        EXPECT_EQ(win::SetThreadAffinityMask(self, win::DWORD_PTR(1) << 63), 0u);
    }
    // Read the set from the kernel again: the refused calls must have left the thread pinned to
    // one processor.
    sched_getaffinity(0, sizeof pinned, &pinned);
    EXPECT_EQ(CPU_COUNT(&pinned), 1);

    // Returns 1, the mask set at the start of the case, which also shows that the refusals in
    // between did not replace it.
    EXPECT_EQ(win::SetThreadAffinityMask(self, previous), 1u);
    cpu_set_t after;
    sched_getaffinity(0, sizeof after, &after);
    EXPECT_TRUE(CPU_EQUAL(&before, &after));
}

} // namespace
