// The named mutex over its lock file, the command-line splitter and the crash filter.
#include "system/process.h"
#include "system/system.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// Points the temporary folder at a fresh folder for the test, so no other program's lock
// file takes part.
class NamedMutex : public ::testing::Test {
protected:
    // The sleep hook stands in for real waiting: each sleep adds its milliseconds to slept, so the
    // tests run at once and can check how long a wait would have been.
    void SetUp() override {
        folder = temp.emplace("mutex").path();
        tempVariable.emplace("TMPDIR", folder);
        win::setSleepHook([this](win::DWORD ms) { slept += ms; });
    }
    void TearDown() override {
        // The hook holds a pointer to the fixture and has to go before it; a later sleep would
        // write into a destroyed object.
        win::setSleepHook({});
        tempVariable.reset();
    }

    // Optional, as are the variables below, so that they can be built in SetUp and dropped at a
    // chosen moment.
    std::optional<testsupport::TempFolder> temp;
    std::string folder;
    std::optional<testsupport::ScopedEnvironment> tempVariable;
    win::DWORD slept = 0;
};

// Copies the arguments into strings of their own before the list is freed, as they point into its
// memory. A null list gives an empty result.
std::vector<std::u16string> split(const char16_t* line) {
    int count = 0;
    char16_t** list = win::CommandLineToArgvW(line, &count);
    std::vector<std::u16string> out;
    if (list)
        out.assign(list, list + count);
    win::LocalFree(list);
    return out;
}

} // namespace

TEST_F(NamedMutex, SecondHandleTimesOutUntilTheFirstEnds) {
    win::HANDLE first = win::CreateMutexA(nullptr, false, "Global\\GRV");
    // Same name, same thread, another handle. Ownership goes with the handle here, so second is
    // kept out although the thread that waits is the owner's.
    win::HANDLE second = win::CreateMutexA(nullptr, false, "Global\\GRV");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(win::WaitForSingleObject(first, 50), win::WAIT_OBJECT_0);
    // A free mutex is taken at the first try, without a sleep.
    EXPECT_EQ(slept, 0u);
    EXPECT_EQ(win::WaitForSingleObject(first, 50), win::WAIT_OBJECT_0); // the owner again

    EXPECT_EQ(win::WaitForSingleObject(second, 50), win::WAIT_TIMEOUT);
    EXPECT_EQ(slept, 50u); // the whole wait, in sleeps
    slept = 0;
    // A wait of 0 tries once and gives up.
    EXPECT_EQ(win::WaitForSingleObject(second, 0), win::WAIT_TIMEOUT);
    EXPECT_EQ(slept, 0u);

    EXPECT_TRUE(win::CloseHandle(first)); // ends the ownership with the handle
    EXPECT_EQ(win::WaitForSingleObject(second, 50), win::WAIT_OBJECT_0);
    EXPECT_TRUE(win::ReleaseMutex(second));
    // The second argument asks for ownership from the start, and the mutex is free after the
    // release above.
    win::HANDLE third = win::CreateMutexA(nullptr, true, "Global\\GRV");
    EXPECT_EQ(win::WaitForSingleObject(second, 50), win::WAIT_TIMEOUT); // third took it at once
    win::CloseHandle(second);
    win::CloseHandle(third);
}

TEST_F(NamedMutex, LockFileInTheTemporaryFolderReadableByEveryone) {
    const std::string path = win::getMutexFilePath("Global\\GRV");
    EXPECT_EQ(path, folder + "/mutex-Global_GRV.lock");
    // Slashes, backslashes and spaces become underscores and dots stay, so a name cannot add
    // folders to the path.
    EXPECT_EQ(win::getMutexFilePath("a/../b c"), folder + "/mutex-a_.._b_c.lock");
    // This mask takes all bits of group and others from the mode given at creation. It is put back
    // before the first ASSERT, which could otherwise leave it set for later tests.
    const mode_t mask = ::umask(077); // even a strict umask leaves it readable
    win::HANDLE mutex = win::CreateMutexA(nullptr, false, "Global\\GRV");
    ::umask(mask);
    ASSERT_NE(mutex, nullptr);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0444, 0444u);
    win::CloseHandle(mutex);
}

TEST_F(NamedMutex, NoLockFileMeansNoMutexAndAFailedWait) {
    // Replaces the fixture's value with a folder that does not exist and is not created for the
    // lock file.
    setenv("TMPDIR", (folder + "/missing").c_str(), 1);
    win::HANDLE mutex = win::CreateMutexA(nullptr, false, "Global\\GRV");
    EXPECT_EQ(mutex, nullptr);
    // Waiting on the null handle is an error at once, not a timeout.
    EXPECT_EQ(win::WaitForSingleObject(mutex, 50), win::WAIT_FAILED);
    EXPECT_EQ(win::CreateMutexA(nullptr, false, ""), nullptr);
    // A folder where the lock file should be is no lock file.
    setenv("TMPDIR", folder.c_str(), 1);
    ASSERT_TRUE(win::CreateDirectory(win::getMutexFilePath("Taken")));
    EXPECT_EQ(win::CreateMutexA(nullptr, false, "Taken"), nullptr);
}

TEST(CommandLine, SplitsByTheWindowsRules) {
    struct Case {
        const char16_t* line;
        std::vector<std::u16string> arguments;
    };
    // In the raw text, backslashes count just before a quote: three and a quote give one backslash
    // and a literal quote, two and a quote give one backslash and end the quoting. A doubled quote
    // inside quotes is one quote, and an empty pair is an empty argument. In the last case the
    // closing quote ends the program name even with no space after it.
    const Case cases[] = {
        {u"grovia --resolution 1024x768", {u"grovia", u"--resolution", u"1024x768"}},
        {u"\"C:\\Program Files\\grovia.exe\" --no-log",
         {u"C:\\Program Files\\grovia.exe", u"--no-log"}},
        {u"grovia  \t a\tb  ", {u"grovia", u"a", u"b"}},
        {u"grovia \"a b\" c\"d e\"f", {u"grovia", u"a b", u"cd ef"}},
        {u"grovia a\\\\b \\\\\\\"c", {u"grovia", u"a\\\\b", u"\\\"c"}}, // literal, then escaped
        {u"grovia \"a\\\\\" b", {u"grovia", u"a\\", u"b"}},             // 2n before a quote
        {u"grovia \"\" \"say \"\"hi\"\"\"", {u"grovia", u"", u"say \"hi\""}},
        {u"grovia \"unclosed arg", {u"grovia", u"unclosed arg"}},
        {u"\"a\\b\"c d", {u"a\\b", u"c", u"d"}}, // the program name takes no escapes
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(split(cases[i].line), cases[i].arguments) << "case " << i;
    // An empty line gives the executable alone.
    std::vector<std::u16string> alone = split(u"");
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_FALSE(alone[0].empty());
    // Without a line there is no list, and the missing count is not written to.
    EXPECT_EQ(win::CommandLineToArgvW(nullptr, nullptr), nullptr);
}

TEST(CommandLine, ProcessLineSplitsBackIntoItsArguments) {
    // The kernel gives the arguments one after another, each ended by a zero byte, which makes
    // them a reference without any quoting.
    const std::string raw = testsupport::readFile("/proc/self/cmdline");
    std::vector<std::string> expected;
    for (size_t start = 0; start < raw.size();) {
        size_t end = raw.find('\0', start);
        expected.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    // The arguments were joined into one line, so this holds only if the joining quotes in the way
    // the splitter undoes.
    std::vector<std::u16string> got = split(win::GetCommandLineW());
    // Stops on a difference, since the loop reads both lists by one index.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], std::u16string(expected[i].begin(), expected[i].end())); // ASCII here
}

namespace {

// Writes to stderr because that is the output of the child process a death test matches.
win::LONG writeFilterNote(win::EXCEPTION_POINTERS* information) {
    std::fprintf(stderr, "filter saw %s (%x)\n", information->ExceptionRecord->description,
                 information->ExceptionRecord->ExceptionCode);
    return win::EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

TEST(CrashFilterDeathTest, UncaughtExceptionRunsTheFilterThenEnds) {
    // In this style the child runs the test program anew up to the statement, instead of going on
    // from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The filter is set inside the statement and so in the child alone. An exception that leaves a
    // thread's function ends the process, so the join does not return. The pattern escapes the
    // brackets because it is a regular expression.
    EXPECT_EXIT(
        {
            win::SetUnhandledExceptionFilter(writeFilterNote);
            // Out of gtest's reach: nothing catches it on that thread.
            std::thread([] { throw std::runtime_error("broken barn"); }).join();
        },
        ::testing::ExitedWithCode(win::kCrashExitCode), "filter saw broken barn \\(e06d7363\\)");
}

TEST(CrashFilterDeathTest, FatalSignalWritesErrorAndEndsBySignal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is anchored at both ends, so "Error" is all the child may write: the line of the
    // filter must not appear for a signal. The process still has to die by the signal itself,
    // which a plain exit in the handler would hide from its parent.
    EXPECT_EXIT(
        {
            win::SetUnhandledExceptionFilter(writeFilterNote);
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "^Error\n$");
    // abort raises SIGABRT and takes the same way out; this pattern allows other output around the
    // word.
    EXPECT_EXIT(
        {
            win::SetUnhandledExceptionFilter(writeFilterNote);
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "Error");
}
