// Shared test entry: every test process gets its own per-user folder, so the log and any
// saved files land in a temporary folder, never in the developer's own, and the folder goes
// when the process ends. A child that a test starts of this executable (a death test) makes its
// folder inside its parent's run folder, which the parent removes even when the child ended
// abruptly.
#include "support/test_support.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// Static, so that a test ending the process with exit() still removes them.
std::unique_ptr<testsupport::TempFolder> g_runFolder;
std::unique_ptr<testsupport::TempFolder> g_userFolder;

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("GRV_KEEP_APPDATA")) {
        std::string run = testsupport::runFolder();
        if (run.empty()) {
            g_runFolder = std::make_unique<testsupport::TempFolder>("grv-run");
            run = g_runFolder->path();
            setenv(testsupport::kRunFolderVariable, run.c_str(), 1);
        }
        g_userFolder = std::make_unique<testsupport::TempFolder>("user", run);
        setenv("APPDATA", g_userFolder->path().c_str(), 1);
    }
    // Headless by default: SDL's offscreen video and OpenAL Soft's silent device. A test that
    // wants another driver sets its own before opening the device.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
