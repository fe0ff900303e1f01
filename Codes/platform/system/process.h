// Process-level Windows services over POSIX: the named mutex with a timed wait (one copy of a
// program at a time), the unhandled-exception filter, and the command line split into wide
// arguments.
//
// Named mutex: an exclusive flock on one lock file in the temporary folder, so every process
// that shares the temporary folder shares the mutex. Ownership belongs to the handle, not to the
// thread: two handles of the same name conflict even inside one process. The lock ends with the
// handle or the process, so a crashed owner never leaves it taken.
//
// Crash filter: the filter is called for an exception that nothing catches; the process then
// ends. A fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) cannot run the filter safely:
// it writes "Error" to the standard error with async-signal-safe calls only and the process ends
// by that signal.
#pragma once

#include <cstdint>
#include <string>

namespace win {

using DWORD = std::uint32_t;
using LONG = std::int32_t;
using HANDLE = void*;

// --- Named mutex ------------------------------------------------------------------------------

constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED = 0x00000080;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD INFINITE = 0xFFFFFFFF;

// Null when the lock file cannot be opened or made, or the name is empty. The file is created
// readable by every user, so another user's copy can still test the lock.
HANDLE CreateMutexA(void* attributes, bool initialOwner, const char* name);
// WAIT_OBJECT_0 once the handle owns the mutex; WAIT_TIMEOUT when another handle still holds
// it after the time given (checked every few milliseconds through win::Sleep); WAIT_FAILED for
// a null handle.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
bool ReleaseMutex(HANDLE handle);
// Ends the handle and the ownership it held.
bool CloseHandle(HANDLE handle);
// The lock file that stands for a mutex name (characters other than letters, digits, ".", "-"
// and "_" become "_").
std::string getMutexFilePath(const char* name);

// --- Crash filter -----------------------------------------------------------------------------

struct EXCEPTION_RECORD {
    DWORD ExceptionCode = 0;
    // What the exception said (its what() text), or a short note when it says nothing.
    const char* description = "";
};

struct EXCEPTION_POINTERS {
    EXCEPTION_RECORD* ExceptionRecord = nullptr;
    void* ContextRecord = nullptr;
};

// The code of a C++ exception, as Windows reports one.
constexpr DWORD EXCEPTION_CPP = 0xE06D7363;
constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;
constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;
// The exit code of a process ended after an uncaught exception.
constexpr int kCrashExitCode = 3;

using LPTOP_LEVEL_EXCEPTION_FILTER = LONG (*)(EXCEPTION_POINTERS*);

// Installs the filter and the fatal-signal handlers (on an alternate stack, so a stack
// overflow is caught too); returns the previous filter.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

// --- Command line -----------------------------------------------------------------------------

// The process's command line as Windows would give it: the arguments of /proc/self/cmdline,
// each quoted where needed so that CommandLineToArgvW gives them back unchanged. The program
// name comes first. UTF-8 and its UTF-16 form; invalid UTF-8 bytes become U+FFFD.
const char* GetCommandLineA();
const char16_t* GetCommandLineW();
// Splits a command line by the Windows rules: blanks and tabs separate, quotes group, and
// backslashes are literal except before a quote (2n backslashes and a quote give n backslashes
// and toggle quoting; 2n + 1 give n and a literal quote; "" inside quotes gives a quote). The
// first argument, the program name, ends at the first blank or at its closing quote. An empty
// line gives the executable's path alone. One block, freed with LocalFree; null on failure.
char16_t** CommandLineToArgvW(const char16_t* commandLine, int* count);
void* LocalFree(void* memory);

} // namespace win
