// The shell's "open" verb over xdg-open, started with posix_spawnp and an argument vector.
#include "system/shell.h"

#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace win {

namespace {

constexpr std::intptr_t kStarted = 33;
constexpr std::intptr_t kFileNotFound = 2;
constexpr std::intptr_t kNoAssociation = 31;

std::mutex g_shellMutex;
std::function<bool(const std::string&)> g_openHook;

bool spawnOpener(const std::string& file) {
    char program[] = "xdg-open";
    std::string argument = file; // posix_spawn wants writable strings
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    // Nobody waits for the opener; a thread reaps it so it leaves no zombie behind.
    try {
        std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    } catch (...) {
        // Without a thread the opener stays a zombie until the game ends; it still opened.
    }
    return true;
}

} // namespace

std::intptr_t ShellExecuteA(void*, const char* verb, const char* file, const char* parameters,
                            const char* directory, int) {
    if ((verb && *verb && std::strcmp(verb, "open") != 0) || !file || !*file || file[0] == '-' ||
        (parameters && *parameters) || (directory && *directory))
        return kNoAssociation;
    std::function<bool(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(g_shellMutex);
        hook = g_openHook;
    }
    bool started = hook ? hook(file) : spawnOpener(file);
    return started ? kStarted : kFileNotFound;
}

void setShellOpenHook(std::function<bool(const std::string& file)> hook) {
    std::lock_guard<std::mutex> lock(g_shellMutex);
    g_openHook = std::move(hook);
}

} // namespace win
