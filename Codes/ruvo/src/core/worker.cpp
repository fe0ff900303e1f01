// Thread start and the scoped lock.
#include "core/worker.h"

namespace ruvo {

bool Worker::start() {
    thread = win::_beginthread(&Worker::threadEntry, 0, this);
    return thread != 0;
}

void Worker::threadEntry(void* worker) {
    static_cast<Worker*>(worker)->run();
}

ScopedLock::ScopedLock(CriticalSection* section_) : section(section_) {
    // A null section makes a guard that locks nothing and later leaves nothing.
    if (section)
        win::EnterCriticalSection(section);
}

ScopedLock::~ScopedLock() {
    release();
}

void ScopedLock::release() {
    if (section) {
        win::LeaveCriticalSection(section);
        // Cleared so that the destructor's call cannot leave the recursive section a second time.
        section = nullptr;
    }
}

} // namespace ruvo
