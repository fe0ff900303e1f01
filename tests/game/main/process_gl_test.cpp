// The built game as processes: one copy at a time, a second copy bringing the first forward and
// leaving its log alone, a crash, and a normal end of the main loop. The copies run headless
// (SDL's offscreen driver) with their own per-user and temporary folders, and the test waits for
// what they do rather than for a time.
#include "main/application.h"

#include "core/device_manager.h"
#include "gui/menu_manager.h"
#include "gui/skin.h"
#include "system/system.h"
#include "window/window.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// How long a copy may take to do what is waited for; reached only when something is wrong.
constexpr auto kPatience = std::chrono::seconds(90);

bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

size_t countOf(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

// The folders that copies of one test share: the per-user folder (the log) and the temporary
// folder (the single-instance lock and the window finder).
// Both are removed when the machine ends, after its copies.
struct Machine {
    Machine()
        : user("grovia-user"), temp("grovia-tmp"), userFolder(user.path()),
          tempFolder(temp.path()) {}

    std::string logPath() const {
        return userFolder + "/NorvaneEntertainment/DRB/Grovia/game.html";
    }
    std::string log() const { return testsupport::readFile(logPath()); }

    // The window of a copy, seen from this process as another copy would see it.
    bool hasGameWindow() const {
        const char* previous = std::getenv("TMPDIR");
        const std::string saved = previous ? previous : "";
        setenv("TMPDIR", tempFolder.c_str(), 1);
        bool found = win::FindWindowW(u"RuvoWnd", u"Grovia") != nullptr;
        if (previous)
            setenv("TMPDIR", saved.c_str(), 1);
        else
            unsetenv("TMPDIR");
        return found;
    }

    testsupport::TempFolder user;
    testsupport::TempFolder temp;
    const std::string& userFolder;
    const std::string& tempFolder;
};

class Copy {
public:
    Copy(const Machine& machine, const std::string& name, std::vector<std::string> arguments)
        : output(machine.tempFolder + "/" + name + ".out"),
          errors(machine.tempFolder + "/" + name + ".err") {
        // The game beside the tests' working folder, bin/.
        std::vector<std::string> argv{win::GetCurrentDirectory() + "/grovia"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            if (entry.rfind("APPDATA=", 0) != 0 && entry.rfind("TMPDIR=", 0) != 0 &&
                entry.rfind("ASAN_OPTIONS=", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("APPDATA=" + machine.userFolder);
        env.push_back("TMPDIR=" + machine.tempFolder);
        env.push_back("SDL_VIDEODRIVER=offscreen");
        env.push_back("ALSOFT_DRIVERS=null");
        env.push_back("ASAN_OPTIONS=detect_leaks=0"); // Mesa's own allocations

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        std::vector<char*> envs;
        for (std::string& e : env)
            envs.push_back(e.data());
        envs.push_back(nullptr);
        started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envs.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Copy() {
        if (started && !ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
    }

    bool hasEnded() {
        if (!ended && ::waitpid(pid, &status, WNOHANG) == pid)
            ended = true;
        return ended;
    }
    bool waitForEnd() {
        return waitUntil([this] { return hasEnded(); });
    }
    std::string out() const { return testsupport::readFile(output); }
    std::string err() const { return testsupport::readFile(errors); }

    bool started = false;
    bool ended = false;
    pid_t pid = -1;
    int status = 0;

private:
    std::string output;
    std::string errors;
};

} // namespace

TEST(GameProcessGl, SecondCopyBringsTheFirstForwardAndLeavesItsLogAlone) {
    Machine machine;
    // A size that no display-mode choice gives: the option must win over the choice.
    Copy first(machine, "first", {"--resolution", "640x480"});
    ASSERT_TRUE(first.started);
    ASSERT_TRUE(waitUntil([&] { return machine.hasGameWindow() || first.hasEnded(); }));
    ASSERT_FALSE(first.hasEnded()) << first.err();

    Copy second(machine, "second", {"--resolution", "800x600"});
    ASSERT_TRUE(second.started);
    ASSERT_TRUE(second.waitForEnd());
    ASSERT_TRUE(WIFEXITED(second.status)) << second.err();
    EXPECT_EQ(WEXITSTATUS(second.status), 0);
    // Its entries went to the standard output only, and it made no window.
    const std::string secondOut = second.out();
    EXPECT_NE(secondOut.find("[WARNING] UpdateWindowSize ono init\n"), std::string::npos);
    EXPECT_NE(secondOut.find("[WARNING] Execution finished.\n"), std::string::npos);
    EXPECT_EQ(secondOut.find("DeviceManager window"), std::string::npos);

    ASSERT_TRUE(waitUntil([&] {
        return machine.log().find("brought to the front") != std::string::npos;
    })) << machine.log();
    EXPECT_FALSE(first.hasEnded());
    const std::string log = machine.log();
    EXPECT_EQ(log.rfind("<html>", 0), 0u);
    EXPECT_EQ(countOf(log, "UpdateWindowSize ono init"), 1u);
    EXPECT_EQ(log.find("Execution finished."), std::string::npos);
    // The first copy's own start-up lines, in the order they were written.
    const size_t choosing = log.find("UpdateWindowSize ono init\n");
    const size_t chosen = log.find("updateWindowSize resolution native");
    const size_t window = log.find("DeviceManager window: 640x480 and native:");
    const size_t forward = log.find("Window layer: 'Grovia' brought to the front");
    ASSERT_NE(choosing, std::string::npos);
    ASSERT_NE(window, std::string::npos) << log;
    EXPECT_LT(choosing, chosen);
    EXPECT_LT(chosen, window);
    EXPECT_LT(window, forward);
}

TEST(GameProcessGl, AWindowThatCannotBeMadeEndsWithCodeOne) {
    Machine machine;
    Copy game(machine, "game", {"--resolution", "99999x99999"});
    ASSERT_TRUE(game.started);
    ASSERT_TRUE(game.waitForEnd());
    ASSERT_TRUE(WIFEXITED(game.status)) << game.err();
    EXPECT_EQ(WEXITSTATUS(game.status), 1);
    const std::string log = machine.log();
    EXPECT_NE(log.find("DeviceManager window: 99999x99999 and native:"), std::string::npos) << log;
    EXPECT_NE(log.find("DeviceManager::Init() The window could not be created.\n"),
              std::string::npos)
        << log;
}

TEST(GameProcessGl, CrashingCopyWritesErrorAndNoLogKeepsOnlyTheFile) {
    Machine machine;
    Copy game(machine, "game", {"--no-log"});
    ASSERT_TRUE(game.started);
    ASSERT_TRUE(waitUntil([&] { return machine.hasGameWindow() || game.hasEnded(); }));
    ASSERT_FALSE(game.hasEnded()) << game.err();
    ::kill(game.pid, SIGSEGV);
    ASSERT_TRUE(game.waitForEnd());
    ASSERT_TRUE(WIFSIGNALED(game.status));
    EXPECT_EQ(WTERMSIG(game.status), SIGSEGV);
    EXPECT_NE(game.err().find("Error\n"), std::string::npos) << game.err();
    // "--no-log" stops the console copy only.
    EXPECT_EQ(game.out().find("[WARNING]"), std::string::npos) << game.out();
    EXPECT_NE(machine.log().find("UpdateWindowSize ono init"), std::string::npos);
}

TEST(StartupGlDeathTest, EndOfTheMainLoopEndsTheProcessWithCodeZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const testsupport::TempFolder temp("grovia-tmp");
    EXPECT_EXIT(
        {
            setenv("TMPDIR", temp.path().c_str(), 1);
            std::freopen("/dev/null", "w", stdout); // the log's console copy
            // Quit after the first frame, as Alt+F4 does.
            ruvo::DeviceManager::getInstance().addCallback(
                +[] { ruvo::DeviceManager::getInstance().setQuit(true); },
                ruvo::EVENT_APPLICATION_DRAW, false);
            runApplication();
            std::_Exit(7); // runApplication returned: another copy was found
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(StartupGlDeathTest, NewUserStartsWithTheGameSkinAndNoSkinComplaint) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const testsupport::TempFolder temp("grovia-tmp");
    // The copy writes its log into this process's per-user folder, where it is read after.
    const testsupport::ScopedEnvironment keep("GRV_KEEP_APPDATA", "1");
    EXPECT_EXIT(
        {
            setenv("TMPDIR", temp.path().c_str(), 1);
            std::freopen("/dev/null", "w", stdout);
            ruvo::DeviceManager::getInstance().addCallback(
                +[] {
                    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
                    ruvo::GUI::SkinContainer* skin =
                        device.getMenuManager() ? device.getMenuManager()->getSkin() : nullptr;
                    if (!skin || !skin->isLoaded() || !skin->FindSkin(1, "default"))
                        std::_Exit(3);
                    device.setQuit(true);
                },
                ruvo::EVENT_APPLICATION_DRAW, false);
            runApplication();
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string log = testsupport::readFile(testsupport::logPath());
    EXPECT_NE(log.find("DeviceManager window"), std::string::npos) << log;
    for (const char* complaint : {"moss", "Skin", "store/gui", "store/fonts"})
        EXPECT_EQ(log.find(complaint), std::string::npos) << complaint << "\n" << log;
}
