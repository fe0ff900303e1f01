// The shell's "open" verb (refusals, the test hook, and a real start of a stand-in opener that
// must receive the address as one argument, untouched by any shell) and the display adapters
// read from a DRM class folder made in the test.
#include "system/display_adapters.h"
#include "system/shell.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One adapter folder of a DRM class tree: name, then the device files (absent when empty).
struct FakeCard {
    std::string name;
    std::string vendor;
    std::string device;
    std::string bootVga;
};

// The cards are made in root.
void makeDrmFolder(const std::string& root, const std::vector<FakeCard>& cards) {
    for (const FakeCard& card : cards) {
        std::string folder = root + "/" + card.name;
        mkdir(folder.c_str(), 0755);
        mkdir((folder + "/device").c_str(), 0755);
        if (!card.vendor.empty())
            testsupport::writeFile(folder + "/device/vendor", card.vendor);
        if (!card.device.empty())
            testsupport::writeFile(folder + "/device/device", card.device);
        if (!card.bootVga.empty())
            testsupport::writeFile(folder + "/device/boot_vga", card.bootVga);
    }
}

} // namespace

TEST(DisplayAdapters, CardsInNumberOrderWithTheirIds) {
    const testsupport::TempFolder temp("drm");
    const std::string& root = temp.path();
    makeDrmFolder(root, {
                            {"card10", "0x1002\n", "0x73bf\n", ""},
                            {"card0", "0x10de\n", "0x1C82\n", "0\n"},
                            {"card1", "0x8086\n", "0x3e92\n", "1\n"},
                            {"card1-HDMI-A-1", "", "", ""}, // a connector
                            {"renderD128", "0x8086\n", "0x3e92\n", ""},
                            {"card2", "", "", ""}, // no PCI ids (a platform device)
                            {"card3", "0x12345\n", "0x0001\n", ""}, // five digits: not an id
                            {"card4", "10de\n", "0x0001\n", ""},    // no 0x
                            {"card5", "0x10de\n", "0xzz\n", ""},    // not hexadecimal
                            {"cardx", "0x10de\n", "0x0001\n", ""},  // not a card number
                        });
    std::vector<win::DisplayAdapterIds> adapters = win::listDisplayAdapters(root);
    ASSERT_EQ(adapters.size(), 7u);
    const int order[] = {0, 1, 2, 3, 4, 5, 10};
    for (size_t i = 0; i < adapters.size(); ++i)
        EXPECT_EQ(adapters[i].card, order[i]);
    EXPECT_TRUE(adapters[0].idsRead);
    EXPECT_EQ(adapters[0].vendor, 0x10DEu);
    EXPECT_EQ(adapters[0].device, 0x1C82u);
    EXPECT_FALSE(adapters[0].bootDisplay);
    EXPECT_TRUE(adapters[1].bootDisplay);
    EXPECT_EQ(adapters[1].vendor, 0x8086u);
    for (size_t i = 2; i <= 5; ++i) {
        EXPECT_FALSE(adapters[i].idsRead) << adapters[i].card;
        EXPECT_EQ(adapters[i].vendor, 0u);
        EXPECT_EQ(adapters[i].device, 0u);
    }
    EXPECT_TRUE(adapters[6].idsRead); // no boot_vga file: not the boot display
    EXPECT_FALSE(adapters[6].bootDisplay);

    EXPECT_TRUE(win::listDisplayAdapters(root + "/missing").empty());
}

class ShellOpen : public ::testing::Test {
protected:
    void TearDown() override { win::setShellOpenHook(nullptr); }
};

TEST_F(ShellOpen, OnlyTheOpenVerbWithAFileThatIsNoOption) {
    std::vector<std::string> opened;
    win::setShellOpenHook([&](const std::string& file) {
        opened.push_back(file);
        return true;
    });
    struct Case {
        const char* verb;
        const char* file;
        const char* parameters;
        std::intptr_t result;
    };
    const Case cases[] = {
        {"open", "https://example.org/", nullptr, 33},
        {nullptr, "https://example.org/a", "", 33}, // the default verb is "open"
        {"edit", "https://example.org/", nullptr, 31},
        {"open", "", nullptr, 31},
        {"open", nullptr, nullptr, 31},
        {"open", "--help", nullptr, 31},
        {"open", "https://example.org/", "--new-window", 31},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::ShellExecuteA(nullptr, c.verb, c.file, c.parameters, nullptr, 1), c.result)
            << (c.verb ? c.verb : "(null)") << " " << (c.file ? c.file : "(null)");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/", "https://example.org/a"}));

    win::setShellOpenHook([](const std::string&) { return false; });
    EXPECT_EQ(win::ShellExecuteA(nullptr, "open", "https://example.org/", nullptr, nullptr, 1), 2);
}

TEST_F(ShellOpen, TheOpenerGetsTheTextAsOneArgumentWithoutAShell) {
    // A stand-in "xdg-open" first on the path reports its arguments through a FIFO, so the test
    // waits for it without any timing.
    const testsupport::TempFolder temp("opener");
    const std::string& folder = temp.path();
    std::string fifo = folder + "/report";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string script = folder + "/xdg-open";
    testsupport::writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + fifo + "\"\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    const std::string address = "https://example.org/?a=1;touch " + folder + "/pwned&b=$(id)`id`";
    std::intptr_t result;
    {
        const char* path = std::getenv("PATH");
        const testsupport::ScopedEnvironment onPath("PATH", folder + ":" + (path ? path : ""));
        result = win::ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, 1);
    }
    ASSERT_GT(result, 32);

    std::string report = testsupport::readFile(fifo); // blocks until the opener wrote it
    EXPECT_EQ(report, "1\n" + address + "\n");
    EXPECT_NE(access((folder + "/pwned").c_str(), F_OK), 0);
}

TEST_F(ShellOpen, NoOpenerOnThePathIsReported) {
    const testsupport::TempFolder temp("nopath");
    std::intptr_t result;
    {
        const testsupport::ScopedEnvironment onPath("PATH", temp.path());
        result = win::ShellExecuteA(nullptr, "open", "https://example.org/", nullptr, nullptr, 1);
    }
    EXPECT_EQ(result, 2);
}
