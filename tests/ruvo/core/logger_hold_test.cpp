// A log whose file is held back until start-up knows it is the only copy.
#include "core/logger.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

TEST(LoggerHold, HeldEntriesReachTheFileInOrderWhenItOpens) {
    const testsupport::TempFolder temp("log");
    const std::string path = temp.path() + "/game.html";
    testsupport::writeFile(path, "the running copy's log");
    // While the file is held, entries wait in the logger and the path is neither created nor
    // truncated, so the other copy's text can still be read back below.
    ruvo::Logger log(path, true);
    log.warning("first %d\n", 1);
    log.error("second\n");
    EXPECT_FALSE(log.hasFile());
    EXPECT_EQ(testsupport::readFile(path), "the running copy's log"); // untouched while held

    log.openHeldFile();
    log.warning("third\n");
    log.openHeldFile(); // no longer held: nothing happens
    const std::string text = testsupport::readFile(path);
    EXPECT_EQ(text.find("the running copy's log"), std::string::npos);
    // A search from position 0 backwards can match at offset 0 alone, so this proves the page head
    // starts the file and the old text was replaced.
    EXPECT_EQ(text.rfind("<html>\n", 0), 0u);
    const size_t first = text.find("<li class=\"warning\">first 1\n</li>");
    const size_t second = text.find("<li class=\"error\">second\n</li>");
    const size_t third = text.find("<li class=\"warning\">third\n</li>");
    ASSERT_NE(first, std::string::npos);
    // A missing entry gives npos, the largest size_t, which would pass as the right-hand side; the
    // next comparison and the final check on third rule that out.
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(third, std::string::npos);
}

TEST(LoggerHold, DroppedFileIsNeverOpened) {
    const testsupport::TempFolder temp("log");
    const std::string& folder = temp.path();
    std::string path = folder + "/game.html";
    testsupport::writeFile(path, "the running copy's log");
    ruvo::Logger log(path, true);
    log.warning("held\n");
    // Dropping is final: the later openHeldFile() must not truncate the file.
    log.dropHeldFile();
    log.warning("Execution finished.\n");
    log.openHeldFile();
    EXPECT_FALSE(log.hasFile());
    EXPECT_EQ(testsupport::readFile(path), "the running copy's log");
}
