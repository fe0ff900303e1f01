// The unhandled-exception filter: std::terminate for uncaught exceptions, signal handlers for
// fatal signals.
#include "system/process.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <unistd.h>

namespace win {

namespace {

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_filter{nullptr};
std::atomic<bool> g_crashing{false};

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Big enough for the handler's one write; a fixed size because SIGSTKSZ need not be constant.
alignas(16) char g_signalStack[64 * 1024];

void onFatalSignal(int signal) {
    static const char kText[] = "Error\n";
    ssize_t written = ::write(STDERR_FILENO, kText, sizeof kText - 1);
    (void)written;
    // SA_RESETHAND restored the default action: the signal ends the process once this handler
    // returns (a fault happens again at the same instruction, a sent signal is raised again).
    ::raise(signal);
}

[[noreturn]] void onTerminate() {
    // A filter that fails in its turn must not run again.
    if (g_crashing.exchange(true))
        std::_Exit(kCrashExitCode);
    const char* description = "unknown exception";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            description = error.what();
        } catch (...) {
        }
    } else {
        description = "terminate without an exception";
    }
    if (LPTOP_LEVEL_EXCEPTION_FILTER filter = g_filter.load()) {
        EXCEPTION_RECORD record;
        record.ExceptionCode = EXCEPTION_CPP;
        record.description = description;
        EXCEPTION_POINTERS pointers;
        pointers.ExceptionRecord = &record;
        filter(&pointers);
    }
    // Whatever the filter answers, nothing else handles the exception.
    std::_Exit(kCrashExitCode);
}

void installSignalHandlers() {
    stack_t stack{};
    stack.ss_sp = g_signalStack;
    stack.ss_size = sizeof g_signalStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int signal : kFatalSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
    LPTOP_LEVEL_EXCEPTION_FILTER previous = g_filter.exchange(filter);
    std::set_terminate(onTerminate);
    installSignalHandlers();
    return previous;
}

} // namespace win
