// The memory tracker: records follow the tracked operations, stray frees are logged, and the
// report lists what is left and ends the process.
#include "core/memory_tracker.h"

#include "core/string_utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/test_support.h"

using ruvo::AllocationList;

namespace {

// Keeps the reported block reachable, so the leak checker at the child's exit stays quiet.
void* volatile g_kept = nullptr;

// Returns the live list, shared by the whole process. A tracked call may move or remove its
// elements, so the tests index it afresh after each operation.
const std::vector<ruvo::AllocationRecord>& records() {
    return AllocationList::getInstance().records;
}

} // namespace

TEST(MemoryTracker, RecordsFollowTheTrackedOperations) {
    testsupport::LogCapture log;
    // Freeing null must neither log nor touch the list; the empty log at the end of the test
    // confirms it.
    ruvo_free(nullptr, "none.cpp", 1);
    void* a = ruvo_malloc(16, "a.cpp", 10);
    void* b = ruvo_malloc(8);
    // The size is asserted, not just expected, because indexing a shorter vector below would be
    // undefined.
    ASSERT_EQ(records().size(), 2u);
    EXPECT_EQ(records()[0].block, a);
    EXPECT_EQ(records()[0].size, 16u);
    EXPECT_EQ(records()[0].file, "a.cpp");
    EXPECT_EQ(records()[0].line, 10);
    EXPECT_EQ(records()[1].block, b);
    EXPECT_EQ(records()[1].file, "");

    RUVO_FREE(a);
    ASSERT_EQ(records().size(), 1u);
    // The block may move when it grows, so its record must take the new address, size and call
    // site without a second record appearing.
    void* grown = ruvo_realloc(b, 4096, "grow.cpp", 7);
    ASSERT_NE(grown, nullptr);
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].block, grown);
    EXPECT_EQ(records()[0].size, 4096u);
    EXPECT_EQ(records()[0].file, "grow.cpp");
    EXPECT_EQ(records()[0].line, 7);
    // A size of 0 frees the block and its record.
    EXPECT_EQ(ruvo_realloc(grown, 0, "shrink.cpp", 8), nullptr);
    EXPECT_TRUE(records().empty());

    char* text = RUVO_STRDUP("hello");
    char16_t* wide = RUVO_WCSDUP(u"hi");
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(std::u16string(wide), u"hi");
    ASSERT_EQ(records().size(), 2u);
    // Sizes are in bytes and include the terminator: 5 + 1 for the narrow text, (2 + 1) * 2 for
    // the wide one.
    EXPECT_EQ(records()[0].size, 6u);
    EXPECT_EQ(records()[1].size, 6u);
    EXPECT_EQ(ruvo_strdup(nullptr, "x.cpp", 1), nullptr);
    EXPECT_EQ(ruvo_wcsdup(nullptr, "x.cpp", 1), nullptr);
    RUVO_FREE(text);
    RUVO_FREE(wide);
    EXPECT_TRUE(records().empty());
    EXPECT_EQ(log.text(), "");
}

TEST(MemoryTracker, UnrecordedBlocksAreLoggedAndHandledAnyway) {
    testsupport::LogCapture log;
    void* stray = std::malloc(4);
    // The address is formatted before the call, because the pointer must not be used once its
    // block has been freed.
    std::string address = ruvo::strprintf("%p", stray);
    ruvo_free(stray, "stray.cpp", 3);
    EXPECT_EQ(log.count("<li class=\"error\">ruvo_free:: Block " + address +
                        " not allocated by RUVO_MALLOC() 'stray.cpp'(3)\n</li>"),
              1);
    EXPECT_TRUE(records().empty());

    // Resizing one logs it and tracks it from then on.
    void* other = std::malloc(4);
    address = ruvo::strprintf("%p", other);
    void* moved = ruvo_realloc(other, 32, "adopt.cpp", 5);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(log.count("ruvo_realloc:: Block " + address +
                        " not allocated by RUVO_MALLOC() 'adopt.cpp'(5)\n"),
              1);
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].block, moved);
    ruvo_free(moved, "adopt.cpp", 6);
    EXPECT_TRUE(records().empty());
}

TEST(MemoryTracker, FailedAllocationLeavesNoRecord) {
    // The sanitizer aborts on an impossible allocation unless it may return null, and reads
    // that option only at start: the check runs in a fresh copy of this program.
    const char* previous = std::getenv("ASAN_OPTIONS");
    // The text is copied because setenv may invalidate the pointer that getenv returned. The new
    // option is then appended after a colon, which keeps the existing ones.
    std::string saved = previous ? previous : "";
    setenv("ASAN_OPTIONS",
           (saved + (saved.empty() ? "" : ":") + "allocator_may_return_null=1").c_str(), 1);
    std::string style = GTEST_FLAG_GET(death_test_style);
    // The threadsafe style starts the program again for the child instead of only forking, so the
    // changed environment is read. The style is restored afterwards for the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::size_t before = records().size();
            void* block = ruvo_malloc(SIZE_MAX / 2, "huge.cpp", 1);
            std::exit(block == nullptr && records().size() == before ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
    // A variable that was absent is removed again, not left behind as an empty string.
    if (previous)
        setenv("ASAN_OPTIONS", saved.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
}

TEST(MemoryTrackerDeathTest, ReportListsExactlyTheUnfreedBlockAndEnds) {
    // The report is written in the child process but counted in the parent, so the capture has to
    // carry text across processes.
    testsupport::LogCapture log;
    void* kept = ruvo_malloc(24, "kept.cpp", 12);
    void* freed = ruvo_malloc(8, "freed.cpp", 20);
    ruvo_free(freed, "freed.cpp", 21);
    g_kept = kept;
    EXPECT_EXIT(ruvo::reportUnfreedMemory(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(log.count("Unfreed memory:"), 1);
    EXPECT_EQ(log.count("<li class=\"warning\">Unfreed memory: 24 bytes at address " +
                        ruvo::strprintf("%p", kept) + " from 'kept.cpp'(12)\n</li>"),
              1);
    // The child's exit frees nothing in the parent. Without this call the record would stay in the
    // shared list and break tests that expect it to be empty.
    ruvo_free(kept, "kept.cpp", 30);
    g_kept = nullptr;
}

TEST(MemoryTrackerDeathTest, ReportWithNothingTrackedJustEnds) {
    testsupport::LogCapture log;
    // Depends on every earlier test in the process having freed its tracked blocks.
    ASSERT_TRUE(records().empty());
    EXPECT_EXIT(ruvo::reportUnfreedMemory(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(log.count("Unfreed memory"), 0);
}
