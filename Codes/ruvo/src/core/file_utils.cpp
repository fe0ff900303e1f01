// Path and file-system helpers over the system layer.
#include "core/file_utils.h"

#include "system/system.h"

#include <cstring>

namespace ruvo {

// Works on path strings locally and forwards file, process and sleep requests to the win:: layer.
// The pointer overloads screen out null before a string is built or the system is asked; of the
// string overloads, only removeFile checks for an empty path itself. The dialogs report that
// nothing was chosen and leave the caller's buffer untouched.
std::string getDirectory(const char* path) {
    if (!path)
        return {};
    return getDirectory(std::string(path));
}

std::string getDirectory(const std::string& path) {
    // The separator stays on, so a file name can be appended directly: "a/b\c.txt" gives "a/b\".
    size_t pos = path.find_last_of("\\/");
    return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string toBackslashes(const std::string& path) {
    std::string out = path;
    for (char& c : out) {
        if (c == '/')
            c = '\\';
    }
    return out;
}

bool fileExists(const char* path) {
    return path && win::fileStatExists(path);
}
bool fileExists(const std::string& path) {
    return win::fileStatExists(path);
}
bool removeFile(const std::string& path) {
    return !path.empty() && win::DeleteFile(path);
}

std::string getTempPath() {
    return win::GetTempPath();
}

std::string getModuleFileName() {
    return win::GetModuleFileName();
}

std::string getModuleDirectory() {
    std::string exe = win::GetModuleFileName();
    // Unlike getDirectory, this looks for "/" alone and cuts before it: "/opt/game/ruvo" gives
    // "/opt/game".
    size_t pos = exe.find_last_of('/');
    return pos == std::string::npos ? std::string() : exe.substr(0, pos);
}

std::string getCurrentDirectory() {
    return win::GetCurrentDirectory();
}
bool setCurrentDirectory(const std::string& path) {
    return win::SetCurrentDirectory(path);
}

bool openFileDialog(void*, const char*, char*, unsigned) {
    return false;
}
bool saveFileDialog(void*, const char*, char*, unsigned) {
    return false;
}

int sleepMilliseconds(unsigned milliseconds) {
    win::Sleep(milliseconds);
    return 1;
}

} // namespace ruvo
