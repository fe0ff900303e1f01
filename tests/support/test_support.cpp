/*
 * Test scaffolding over three kinds of outside state: the file system, the environment and the
 * engine's log. TempFolder and ScopedEnvironment make their change in the constructor and undo it
 * in the destructor, so nested scopes unwind in reverse order. LogCapture keeps just a byte offset
 * and reads the log file again for each query, so its answers follow whatever has reached the file
 * by then.
 */
#include "support/test_support.h"

#include "core/logger.h"
#include "core/user_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace testsupport {

std::string makeTempFolder(const std::string& prefix, const std::string& base) {
    std::string parent = base.empty() ? runFolder() : base;
    if (parent.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset; taken as it is, it would put the folder at the file
        // system's root.
        parent = tmp && *tmp ? tmp : "/tmp";
    }
    std::string pattern = parent + "/" + prefix + "-XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs a writable copy ending in NUL; the
    // buffer then holds the final path.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("mkdtemp failed in " + parent);
    return buffer.data();
}

TempFolder::TempFolder(const std::string& prefix, const std::string& base)
    : folder(makeTempFolder(prefix, base)), owner(::getpid()) {}

TempFolder::~TempFolder() {
    if (::getpid() != owner)
        return;
    // With an error_code a failed removal does not throw out of the destructor, which would end
    // the process.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string runFolder() {
    const char* folder = std::getenv(kRunFolderVariable);
    return folder ? folder : "";
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::optional<std::string>& value)
    : name(name) {
    // Copied before the change, since setenv and unsetenv may invalidate the pointer from getenv.
    // An empty optional means the variable was unset, as distinct from set to an empty text.
    if (const char* old = std::getenv(name))
        previous = old;
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (previous)
        setenv(name.c_str(), previous->c_str(), 1);
    else
        unsetenv(name.c_str());
}

win::DisplaySetup displayOf(int width, int height, std::vector<std::pair<int, int>> modes) {
    win::DisplaySetup setup;
    setup.desktopWidth = width;
    setup.desktopHeight = height;
    setup.monitorDevice = "\\\\.\\DISPLAY1";
    setup.devices.push_back({"\\\\.\\DISPLAY1", "Test adapter", "PCI\\VEN_10DE&DEV_1C82",
                             win::DISPLAY_DEVICE_PRIMARY_DEVICE, std::move(modes)});
    return setup;
}

std::string nestedElements(int depth) {
    std::string text;
    text.reserve(std::size_t(depth) * 7);
    for (int i = 0; i < depth; ++i)
        text += "<n>";
    for (int i = 0; i < depth; ++i)
        text += "</n>";
    return text;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string logPath() {
    // The file this process's log opened, wherever the per-user folder points now; before it
    // opened one (a child's log read by its parent), the per-user folder's, without making it.
    if (const ruvo::Logger* log = ruvo::Logger::findInstance())
        return log->getPath();
    return ruvo::getUserFolderPath() + "/game.html";
}

LogCapture::LogCapture() {
    ruvo::Logger::getInstance(); // the log exists before the mark is taken
    start = readFile(logPath()).size();
}

std::string LogCapture::text() const {
    std::string all = readFile(logPath());
    // A log now shorter than the mark gives an empty text, where substr would throw.
    return start < all.size() ? all.substr(start) : std::string();
}

int LogCapture::count(const std::string& needle) const {
    std::string all = text();
    int n = 0;
    // The search resumes past the whole match, so overlapping matches count once: "aa" in "aaa"
    // gives 1.
    for (size_t pos = all.find(needle); pos != std::string::npos;
         pos = all.find(needle, pos + needle.size()))
        ++n;
    return n;
}

} // namespace testsupport
