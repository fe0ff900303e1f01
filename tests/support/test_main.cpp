// Shared test entry: every test process gets its own per-user folder, so the log and any
// saved files land in a temporary folder, never in the developer's own.
#include "support/test_support.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

int main(int argc, char** argv) {
    if (!std::getenv("GRV_KEEP_APPDATA")) {
        std::string folder = testsupport::makeTempFolder("grv-user");
        setenv("APPDATA", folder.c_str(), 1);
    }
    // Headless by default: SDL's offscreen video and OpenAL Soft's silent device. A test that
    // wants another driver sets its own before opening the device.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
