// Helpers shared by the test executables: temporary folders, whole-file reads and a view of
// what the engine's log received during a test.
#pragma once

#include <string>

namespace testsupport {

// A fresh folder under the system's temporary folder.
std::string makeTempFolder(const std::string& prefix);

// A fresh temporary folder that is removed, with everything in it, when the object ends.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "grv-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return folder; }

private:
    std::string folder;
};
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// Marks the current end of the engine's log; text() gives what was logged since.
class LogCapture {
public:
    LogCapture();
    std::string text() const;
    // Number of occurrences of needle in what was logged since construction.
    int count(const std::string& needle) const;
    bool contains(const std::string& needle) const { return count(needle) > 0; }

private:
    size_t start;
};

std::string logPath();

} // namespace testsupport
