/*
 * Exercises the win namespace's system calls: the random sequence, critical sections, the tick
 * count, thread start, and files and paths. Where a rule depends on which thread calls, a case
 * starts a second thread and joins it before reading its answer. The case that puts in its own
 * tick source also clears it, and only then measures the real clock.
 */
#include "system/system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/test_support.h"

TEST(SystemRand, FollowsTheFifteenBitRuntimeSequence) {
    win::srand(1);
    // The opening values of the Microsoft C runtime's rand after srand(1); a different generator
    // would break programs that count on that sequence.
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(win::rand(), value);
    win::srand(7);
    for (int i = 0; i < 1000; ++i) {
        int value = win::rand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, win::kRandMax);
    }
}

TEST(SystemCriticalSection, SameThreadMayEnterAgainOtherThreadsWait) {
    win::CRITICAL_SECTION section;
    win::InitializeCriticalSection(&section);
    win::EnterCriticalSection(&section);
    EXPECT_TRUE(win::TryEnterCriticalSection(&section));
    // Starts as true, so the false expected below can only come from the other thread's attempt.
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = win::TryEnterCriticalSection(&section); }).join();
    EXPECT_FALSE(otherGotIt);
    // Two leaves match the Enter and the TryEnter above; after just one, this thread would still
    // own the section.
    win::LeaveCriticalSection(&section);
    win::LeaveCriticalSection(&section);
    std::thread([&] {
        otherGotIt = win::TryEnterCriticalSection(&section);
        if (otherGotIt)
            win::LeaveCriticalSection(&section);
    }).join();
    EXPECT_TRUE(otherGotIt);
    win::DeleteCriticalSection(&section);
}

TEST(SystemTicks, TickSourceReplacesTheClockUntilCleared) {
    win::setTickSource([] { return win::DWORD(12345); });
    EXPECT_EQ(win::GetTickCount(), 12345u);
    win::setTickSource({});
    win::DWORD a = win::GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Unsigned subtraction stays right if the count wraps between the readings; 4 leaves one
    // millisecond of slack.
    EXPECT_GE(win::DWORD(win::GetTickCount() - a), 4u);
}

TEST(SystemThreads, BeginThreadRunsTheEntry) {
    // Static because a lambda without captures, which converts to a plain function pointer, can
    // still reach it.
    static std::atomic<int> value{0};
    value = 0;
    static int argument = 9;
    ASSERT_NE(win::_beginthread([](void* p) { value = *static_cast<int*>(p); }, 0, &argument), 0u);
    // There is no join here, so poll for about a second at most (500 times 2 ms). Zero means not
    // run yet, so the argument must not be zero.
    for (int i = 0; i < 500 && value == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(value, 9);
}

TEST(SystemFiles, FoldersAndPaths) {
    const testsupport::TempFolder temp("system");
    const std::string& root = temp.path();
    std::string deep = root + "\\a\\b/c";
    EXPECT_TRUE(win::createDirectoryChain(deep));
    EXPECT_TRUE(win::fileStatExists(root + "/a/b/c"));
    EXPECT_TRUE(win::CreateDirectory(root + "/a")); // already a folder
    testsupport::writeFile(root + "/a/file.txt", "x");
    EXPECT_FALSE(win::CreateDirectory(root + "/a/file.txt"));
    EXPECT_TRUE(win::DeleteFile(root + "\\a\\file.txt"));
    EXPECT_FALSE(win::fileStatExists(root + "/a/file.txt"));
    EXPECT_EQ(win::toNativePath("a\\b\\c.txt"), "a/b/c.txt");
    EXPECT_EQ(win::GetTempPath().back(), '/');
    EXPECT_FALSE(win::GetModuleFileName().empty());
}
