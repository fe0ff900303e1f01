// Case-insensitive path resolution and prefix search over POSIX directories.
#include "resource/file_search.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace ruvo {

namespace {

// Finds files under names whose letter case may differ from the disk. A path is resolved one
// segment at a time, each looked up in the real folder found so far: the given spelling is tried
// directly, and only if that fails is the folder listed, sorted and compared without case. Errors
// travel through an int reference that the helpers write only on failure, so the public functions
// zero it first. A separate test rejects names that would lead outside the store, by their text
// alone.
constexpr int kNoMoreFiles = 18;

// Compares only the first count bytes, so a full match needs equal sizes as well, and a count of 0
// fits everything. The casts matter because tolower is undefined for negative char values.
bool sameLetters(const std::string& a, const std::string& b, size_t count) {
    if (a.size() < count || b.size() < count)
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool isKind(const std::string& path, bool folder) {
    struct stat info;
    // stat follows symbolic links, so a link counts as whatever it points to. An empty path means
    // the working folder.
    if (::stat(path.empty() ? "." : path.c_str(), &info) != 0)
        return false;
    return folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}

// The folder's entries in byte order, "." and ".." left out; false with errno on failure.
bool listFolder(const std::string& folder, std::vector<std::string>& names, int& error) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        // Saved at once, before another call can change errno.
        error = errno;
        return false;
    }
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    ::closedir(dir);
    // readdir gives no fixed order; sorting makes the choice among several matches repeatable.
    std::sort(names.begin(), names.end());
    return true;
}

// Entries of folder (a real path ending in "/" or empty) that fit the test: the exact spelling
// first, then the others in byte order.
template <class Fits>
std::vector<std::string> candidates(const std::string& folder, const std::string& exact, Fits fits,
                                    int& error) {
    std::vector<std::string> names;
    if (!listFolder(folder, names, error))
        return {};
    std::vector<std::string> out;
    for (const std::string& name : names) {
        if (fits(name))
            out.push_back(name);
    }
    // The stable form keeps byte order within both groups. For the prefix "tex", the sorted names
    // TEX_a, Tex_b, tex_c become tex_c, TEX_a, Tex_b.
    std::stable_partition(out.begin(), out.end(), [&](const std::string& name) {
        return name.compare(0, exact.size(), exact) == 0;
    });
    return out;
}

// The entry of folder (a real path) spelt like leaf but for letter case, of the wanted kind.
std::string pickEntry(const std::string& folder, const std::string& leaf, bool wantFolder,
                      int& error) {
    // The common case costs one stat and no folder listing.
    if (isKind(folder + leaf, wantFolder))
        return leaf;
    auto fits = [&](const std::string& n) {
        return n.size() == leaf.size() && sameLetters(n, leaf, n.size());
    };
    for (const std::string& name : candidates(folder, leaf, fits, error)) {
        // A file and a folder may differ only in case, so a fitting name of the wrong kind is
        // passed over.
        if (isKind(folder + name, wantFolder))
            return name;
    }
    return {};
}

// The real path (with a trailing "/", empty for the working folder) of a relative folder path.
bool resolveFolder(const std::string& path, std::string& real, int& error) {
    real.clear();
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // Empty segments and "." are dropped: "Data//./Tex/" looks up Data, then Tex inside the
        // folder found for it, and may give "data/tex/".
        std::string segment = path.substr(start, end - start);
        start = end + 1;
        if (segment.empty() || segment == ".")
            continue;
        std::string name = pickEntry(real, segment, true, error);
        if (name.empty()) {
            // An error of 0 means that the folder was listed but nothing fitted. That and a
            // missing folder become the "no more files" code, while others, such as a denied
            // permission, are passed on.
            if (error == 0 || error == ENOENT || error == ENOTDIR)
                error = kNoMoreFiles;
            return false;
        }
        real += name + "/";
    }
    return true;
}

} // namespace

std::string toForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string findFile(const std::string& path) {
    std::string native = toForwardSlashes(path);
    // A trailing slash leaves no file name to look for.
    if (native.empty() || native.back() == '/')
        return {};
    if (isKind(native, false))
        return native;
    size_t slash = native.rfind('/');
    std::string leaf = slash == std::string::npos ? native : native.substr(slash + 1);
    std::string real;
    int error = 0;
    // The folder part keeps its slash: "Data/Tex/a.png" splits into "Data/Tex/" and "a.png". The
    // error code is not passed on; the caller sees only an empty result.
    if (!resolveFolder(native.substr(0, native.size() - leaf.size()), real, error))
        return {};
    std::string name = pickEntry(real, leaf, false, error);
    return name.empty() ? std::string() : real + name;
}

std::string findFirstMatch(const std::string& folder, const std::string& prefix, int& error) {
    error = 0;
    std::string real;
    if (!resolveFolder(toForwardSlashes(folder), real, error))
        return {};
    for (const std::string& name : candidates(
             real, prefix,
             [&](const std::string& n) { return sameLetters(n, prefix, prefix.size()); }, error)) {
        // Folders that begin with the prefix are skipped, and the search goes on to the next
        // candidate.
        if (isKind(real + name, false))
            return real + name;
    }
    if (error == 0 || error == ENOENT || error == ENOTDIR)
        error = kNoMoreFiles;
    return {};
}

bool leavesStore(const std::string& name) {
    std::string path = toForwardSlashes(name);
    if (!path.empty() && path[0] == '/')
        return true;
    // Catches drive letters, both "C:/x" and "c:x".
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return true;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // The whole segment must be "..": "a/../b" is caught, while "a..b" and "..." are ordinary
        // names. Backslashes were converted above, so "a\..\b" is caught too.
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace ruvo
