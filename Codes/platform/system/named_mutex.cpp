// The named mutex: an exclusive flock on a lock file in the temporary folder.
#include "system/process.h"
#include "system/system.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

// How often a timed wait tries the lock again.
constexpr DWORD kRetryMilliseconds = 5;

struct MutexObject {
    int fd = -1;
};

MutexObject* mutexOf(HANDLE handle) {
    return static_cast<MutexObject*>(handle);
}

bool tryLock(int fd, int& error) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        error = errno;
        return false;
    }
    return true;
}

} // namespace

std::string getMutexFilePath(const char* name) {
    std::string file = name ? name : "";
    for (char& c : file) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '-' || c == '_';
        if (!plain)
            c = '_';
    }
    return GetTempPath() + "mutex-" + file + ".lock";
}

HANDLE CreateMutexA(void*, bool initialOwner, const char* name) {
    if (!name || !*name)
        return nullptr;
    const std::string path = getMutexFilePath(name);
    // Never through a link: the temporary folder is shared with every user.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
        struct stat st;
        // Readable by every user whatever the umask, so their copies can test the lock.
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 0444) != 0444)
            ::fchmod(fd, st.st_mode | 0444);
    } else if (errno == EACCES) {
        // Another user's lock file: reading is enough to lock it.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto* object = new MutexObject;
    object->fd = fd;
    if (initialOwner) {
        int error = 0;
        tryLock(fd, error);
    }
    return object;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    MutexObject* object = mutexOf(handle);
    if (!object)
        return WAIT_FAILED;
    if (milliseconds == INFINITE) {
        while (::flock(object->fd, LOCK_EX) != 0) {
            if (errno != EINTR)
                return WAIT_FAILED;
        }
        return WAIT_OBJECT_0;
    }
    // Counted in sleeps rather than read from the clock, so a test's tick source cannot make
    // the wait endless.
    DWORD waited = 0;
    for (;;) {
        int error = 0;
        if (tryLock(object->fd, error))
            return WAIT_OBJECT_0;
        if (error != EWOULDBLOCK)
            return WAIT_FAILED;
        if (waited >= milliseconds)
            return WAIT_TIMEOUT;
        DWORD step = std::min(kRetryMilliseconds, milliseconds - waited);
        Sleep(step);
        waited += step;
    }
}

bool ReleaseMutex(HANDLE handle) {
    MutexObject* object = mutexOf(handle);
    return object && ::flock(object->fd, LOCK_UN) == 0;
}

bool CloseHandle(HANDLE handle) {
    MutexObject* object = mutexOf(handle);
    if (!object)
        return false;
    ::close(object->fd);
    delete object;
    return true;
}

} // namespace win
