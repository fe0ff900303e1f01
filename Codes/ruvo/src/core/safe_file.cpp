// Safe replacement of a file over POSIX: write, fsync, rename, fsync the folder.
#include "core/safe_file.h"

#include "system/system.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace ruvo {

namespace {

// Saves a buffer by filling a sibling temporary file and renaming it over the target, so the
// target name holds either the old bytes or the complete new ones. saveFileReplacing drives the
// order: create, write, fsync, close, rename, then fsync of the folder. A failure skips the later
// steps, though an opened file is still closed and its temporary name removed. Before each of the
// four named steps the shared hook is consulted, under the mutex that also guards its replacement.
std::mutex g_hookMutex;
std::function<bool(SaveStep)> g_faultHook;

bool injectedFault(SaveStep step) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    // The hook runs with the mutex held, so it must not call setSaveFaultHook itself.
    return g_faultHook && g_faultHook(step);
}

bool writeAll(int file, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = ::write(file, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // write may accept fewer bytes than asked, so the loop moves on by what was taken and
        // offers the rest.
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Makes the rename itself durable; the new file is in place whatever this answers.
void flushFolder(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    ::fsync(handle);
    ::close(handle);
}

} // namespace

std::string temporaryPathFor(const std::string& path) {
    return win::toNativePath(path) + ".tmp";
}

void setSaveFaultHook(std::function<bool(SaveStep)> hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_faultHook = std::move(hook);
}

bool saveFileReplacing(const std::string& path, const void* data, std::size_t size) {
    if (path.empty())
        return false;
    std::string target = win::toNativePath(path);
    std::string temporary = temporaryPathFor(path);
    if (injectedFault(SaveStep::CREATE))
        return false;
    // Player data is private to the player.
    int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    bool good = !injectedFault(SaveStep::WRITE) && writeAll(file, data, size);
    good = good && !injectedFault(SaveStep::FLUSH) && ::fsync(file) == 0;
    // close stands first so the descriptor is released even after an earlier failure; an error
    // from close also blocks the rename.
    good = ::close(file) == 0 && good;
    good = good && !injectedFault(SaveStep::RENAME) &&
           ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!good) {
        ::unlink(temporary.c_str());
        return false;
    }
    flushFolder(target);
    return true;
}

} // namespace ruvo
