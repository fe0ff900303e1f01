// Helpers shared by the test executables: temporary folders, scoped environment variables,
// whole-file reads and a view of what the engine's log received during a test.
#pragma once

#include "window/display.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace testsupport {

// A fresh folder under base, else under the run folder (below), else under the system's
// temporary folder ($TMPDIR, else /tmp). Nothing removes it but the run folder's end: prefer
// TempFolder.
std::string makeTempFolder(const std::string& prefix, const std::string& base = "");

// A fresh temporary folder (where makeTempFolder puts it) that is removed, with everything in
// it, when the object ends. Only the process that made it removes it, so a forked child ending
// never takes it away; what a child that ended abruptly made goes with the run folder.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "grv-test", const std::string& base = "");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return folder; }

private:
    std::string folder;
    pid_t owner;
};

// The folder that every process of one test shares: the test process and the children it
// starts of itself (death tests), whose own per-user folders live inside it. The outermost test
// process removes it, with what a child that ended abruptly left there, when it ends. Empty
// when the test main made none (GRV_KEEP_APPDATA).
std::string runFolder();
// The environment variable that hands the run folder to the children.
inline constexpr const char* kRunFolderVariable = "GRV_TEST_RUN_FOLDER";

// Sets an environment variable (or removes it, for no value) and puts the old one back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};
// Displays standing in for the system's: one primary device with the modes given, on a desktop
// of the size given.
win::DisplaySetup displayOf(int width, int height, std::vector<std::pair<int, int>> modes);

// Elements nested depth deep: "<n>" depth times, then as many "</n>".
std::string nestedElements(int depth);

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
