// Threads and locks: the thread base ruvo::Worker and the scoped critical-section guard.
#pragma once

#include "system/system.h"

#include <cstdint>

namespace ruvo {

// A recursive critical section (the same thread may enter it again).
using CriticalSection = win::CRITICAL_SECTION;

// Thread base: start() runs run() on a new, detached thread; nothing waits for it.
class Worker {
public:
    virtual ~Worker() = default;
    virtual void run() = 0;

    // Returns false when the thread could not be started.
    bool start();
    static void threadEntry(void* worker);

protected:
    std::uintptr_t thread = 0;
};

class ScopedLock {
public:
    explicit ScopedLock(CriticalSection* section);
    explicit ScopedLock(CriticalSection& section) : ScopedLock(&section) {}
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;
    ~ScopedLock();

    // Leaves the section early; the destructor then does nothing.
    void release();
    // The one-pass test of the scoped-block form: true once, then false.
    bool pass() { return counter-- > 0; }

private:
    CriticalSection* section;
    int counter = 1;
};

} // namespace ruvo

// A block that runs exactly once with the section held: RUVO_LOCKED(section) { ... }
#define RUVO_LOCKED(section)                                                                       \
    for (::ruvo::ScopedLock ruvoScopedLock_(section); ruvoScopedLock_.pass();)
