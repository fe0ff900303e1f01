/*
 * Checks the small helpers of the core: hashing, paths and files, the per-user folder, the build
 * week, locks and the worker thread. The file tests work in temporary folders and the user folder
 * test swaps environment variables for each case, so neither depends on the machine's own setup.
 * The lock and worker tests start real threads and wait for them by join or by a future.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <list>
#include <optional>
#include <string>
#include <thread>

#include "core/build_week.h"
#include "core/file_utils.h"
#include "core/logger.h"
#include "core/murmur_hash.h"
#include "core/user_folder.h"
#include "core/worker.h"
#include "support/test_support.h"

TEST(MurmurHash, PublishedVectorsAndWideNames) {
    struct Case {
        const char* text;
        std::uint32_t seed, hash;
    } cases[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7},
        {"", 0xffffffff, 0x81F16F39},
        {"test", 0, 0xba6bd213},
        {"Hello, world!", 1234, 0xfaf6cdb3},
        {"The quick brown fox jumps over the lazy dog", 0x9747b28c, 0x2FA826CD},
        {"aaaa", 0x9747b28c, 0x5A97808A},
        {"abc", 0, 0xB3DD93FA},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ruvo::murmurHash(c.text, c.seed), c.hash) << c.text;
    std::uint32_t raw = 0;
    MurmurHash3_x86_32("test", 4, 0, &raw);
    EXPECT_EQ(raw, 0xba6bd213u);
    // A wide name hashes over its UTF-16LE bytes, so it differs from the narrow one.
    std::uint32_t bytes = 0;
    // The length is passed as 8 because the text contains zero bytes. Comparing with a seed of 0
    // also pins down the default seed of murmurHash.
    MurmurHash3_x86_32("F\0a\0r\0m\0", 8, 0, &bytes);
    EXPECT_EQ(ruvo::murmurHash(std::u16string(u"Farm")), bytes);
    EXPECT_NE(ruvo::murmurHash(std::u16string(u"Farm")), ruvo::murmurHash(std::string("Farm")));
}

TEST(Paths, DirectoriesAndFiles) {
    // The trailing separator is kept, whichever kind it is, and a bare file name gives an empty
    // string.
    EXPECT_EQ(ruvo::getDirectory("store/gui/main.ui"), "store/gui/");
    EXPECT_EQ(ruvo::getDirectory("store\\gui\\main.ui"), "store\\gui\\");
    EXPECT_EQ(ruvo::getDirectory("main.ui"), "");
    EXPECT_EQ(ruvo::getDirectory(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(ruvo::toBackslashes("a/b/c"), "a\\b\\c");
    EXPECT_FALSE(ruvo::fileExists(""));
    EXPECT_FALSE(ruvo::fileExists(static_cast<const char*>(nullptr)));
    const testsupport::TempFolder temp("paths");
    const std::string& folder = temp.path();
    // A folder counts as existing too, not just a regular file.
    EXPECT_TRUE(ruvo::fileExists(folder));
    testsupport::writeFile(folder + "/f", "1");
    // The file was written with a forward slash and is found with a backslash, so both separators
    // have to work on every platform.
    EXPECT_TRUE(ruvo::fileExists(folder + "\\f"));
    EXPECT_TRUE(ruvo::removeFile(folder + "/f"));
    // The first call has already deleted the file, so the second one reports failure.
    EXPECT_FALSE(ruvo::removeFile(folder + "/f"));
    // Unlike getDirectory, this path has no slash at its end.
    EXPECT_NE(ruvo::getModuleDirectory().back(), '/');
    // A reverse search limited to position 0 is a test for a prefix.
    EXPECT_EQ(ruvo::getModuleFileName().rfind(ruvo::getModuleDirectory(), 0), 0u);
    char name[16] = "";
    EXPECT_FALSE(ruvo::openFileDialog(nullptr, "*.lvl", name, sizeof name));
}

TEST(UserFolder, AppDataThenXdgDataHomeThenHomeAndTheChainIsMade) {
    using testsupport::ScopedEnvironment;
    ruvo::Logger::getInstance(); // the log stays in the test's own folder
    const testsupport::TempFolder root("user-folder");
    const std::string tail = "/NorvaneEntertainment/DRB/Grovia";
    struct Case {
        const char* what;
        std::optional<std::string> appData, xdg, home;
        std::string expected;
    };
    // nullopt stands for a variable that is not set, an empty string for one that is set to
    // nothing; both must fall through to the next choice. Cases come in pairs that expect the same
    // folder, so the second of each pair also shows that a chain already present is accepted.
    const Case cases[] = {
        {"APPDATA", root.path() + "/roaming", root.path() + "/xdg", root.path(),
         root.path() + "/roaming" + tail},
        {"APPDATA with a trailing separator", root.path() + "/roaming//", std::nullopt, root.path(),
         root.path() + "/roaming" + tail},
        {"XDG_DATA_HOME", std::nullopt, root.path() + "/xdg", root.path(),
         root.path() + "/xdg" + tail},
        {"an empty APPDATA counts as none", std::string(), root.path() + "/xdg", root.path(),
         root.path() + "/xdg" + tail},
        {"HOME", std::nullopt, std::nullopt, root.path() + "/home",
         root.path() + "/home/.local/share" + tail},
        {"an empty XDG_DATA_HOME counts as none", std::nullopt, std::string(),
         root.path() + "/home", root.path() + "/home/.local/share" + tail},
    };
    for (const Case& c : cases) {
        ScopedEnvironment appData("APPDATA", c.appData);
        ScopedEnvironment xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(ruvo::getUserFolderPath(), c.expected) << c.what;
        EXPECT_TRUE(ruvo::fileExists(c.expected)) << c.what;
    }
}

TEST(BuildWeek, FromTheBuildDate) {
    // The date has the form of __DATE__, where a day of one digit is padded with a space; hence
    // the two spaces.
    EXPECT_EQ(ruvo::buildWeekFromDate("Apr  4 2014"), 122);
    EXPECT_EQ(getBuildWeek(), ruvo::buildWeekFromDate(ruvo::kBuildDate));
}

TEST(Locks, ScopedLockIsRecursiveAndTheBlockRunsOnce) {
    ruvo::CriticalSection section;
    win::InitializeCriticalSection(&section);
    int runs = 0;
    RUVO_LOCKED(section) {
        ++runs;
        ruvo::ScopedLock inner(section); // same thread enters again
        bool other = true;
        // The attempt has to come from another thread, since the owner could always enter again.
        // The join comes before the result is read, so there is no race on it.
        std::thread([&] { other = win::TryEnterCriticalSection(&section); }).join();
        EXPECT_FALSE(other);
    }
    EXPECT_EQ(runs, 1);
    bool free = false;
    // Another thread gets in only if the inner and outer locks were both released. It leaves again
    // at once, because the section is deleted below and must not be held then.
    std::thread([&] {
        free = win::TryEnterCriticalSection(&section);
        if (free)
            win::LeaveCriticalSection(&section);
    }).join();
    EXPECT_TRUE(free);
    win::DeleteCriticalSection(&section);
}

namespace {
// Tells which thread ran it.
class ThreadReporter : public ruvo::Worker {
public:
    // A promise can be fulfilled only once, so a worker object must not be run twice.
    void run() override { ranOn.set_value(std::this_thread::get_id()); }
    std::promise<std::thread::id> ranOn;
};
} // namespace

TEST(Locks, WorkerRunsOnItsOwnThread) {
    // Outlives the detached thread; one of its own for each run of the case.
    static std::list<ThreadReporter> workers;
    // A list keeps its elements at fixed addresses as it grows, so a thread still using an earlier
    // worker is not disturbed.
    ThreadReporter& worker = workers.emplace_back();
    // The future is taken before the start, while no other thread touches the promise.
    std::future<std::thread::id> ranOn = worker.ranOn.get_future();
    ASSERT_TRUE(worker.start());
    // Waits for the thread, not for a time: the bound is reached only when it never runs.
    ASSERT_EQ(ranOn.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_NE(ranOn.get(), std::this_thread::get_id());
}
