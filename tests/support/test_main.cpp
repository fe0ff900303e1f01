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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
