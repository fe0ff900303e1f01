#include "support/test_support.h"

#include "core/logger.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {

std::string makeTempFolder(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("mkdtemp failed");
    return buffer.data();
}

TempFolder::TempFolder(const std::string& prefix) : folder(makeTempFolder(prefix)) {}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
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
    // The file the log opened, wherever the per-user folder points now.
    return ruvo::Logger::getInstance().getPath();
}

LogCapture::LogCapture() {
    ruvo::Logger::getInstance(); // the log exists before the mark is taken
    start = readFile(logPath()).size();
}

std::string LogCapture::text() const {
    std::string all = readFile(logPath());
    return start < all.size() ? all.substr(start) : std::string();
}

int LogCapture::count(const std::string& needle) const {
    std::string all = text();
    int n = 0;
    for (size_t pos = all.find(needle); pos != std::string::npos;
         pos = all.find(needle, pos + needle.size()))
        ++n;
    return n;
}

} // namespace testsupport
