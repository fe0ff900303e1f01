/*
 * These tests write entries through a logger on a temporary path and compare the HTML text that
 * lands on disk. Most of them also pin what happens at the limits: a restart, an overlong entry, a
 * path that cannot be opened, and several threads writing at once. Where the whole file is checked
 * after use, the logger lives in an inner scope so that it is destroyed before the file is read.
 */
#include "core/logger.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/test_support.h"

namespace {

// Compared byte for byte with the start of the file, so a change to the logger's page head, even
// in its tabs or line breaks, has to be repeated here.
const char* kHead =
    "<html>\n<head>\n\t<title>Ruvo Log</title>\n\t<style>\nbody { background-color: #888; font }\n"
    ".info { color: #00F; font-family: Tahoma; }\n.warning { color: #8F0; }\n"
    ".error { color: #F00; }\n\t</style>\n</head>\n<body>\n\t<ul>\n";

} // namespace

TEST(Logger, WritesHeadAndOneItemPerEntryWithoutEscaping) {
    const testsupport::TempFolder temp("log");
    const std::string path = temp.path() + "/game.html";
    {
        ruvo::Logger log(path);
        log.info("a %d\n", 1);
        log.warning("<b>bold</b>\n");
        log.error("X::y() failed %s.\n", "here");
        const char* empty = "";
        log.warning(empty, 0); // nothing at all
    }
    EXPECT_EQ(testsupport::readFile(path),
              std::string(kHead) + "\t\t<li class=\"info\">a 1\n</li>\n" +
                  "\t\t<li class=\"warning\"><b>bold</b>\n</li>\n" +
                  "\t\t<li class=\"error\">X::y() failed here.\n</li>\n");
}

TEST(Logger, SecondStartTruncatesAndLongEntriesAreCut) {
    const testsupport::TempFolder temp("log");
    const std::string path = temp.path() + "/game.html";
    {
        ruvo::Logger first(path);
        first.warning("from the first start\n");
    }
    ruvo::Logger second(path);
    std::string text(3000, 'x');
    second.warning("%s", text.c_str());
    std::string file = testsupport::readFile(path);
    EXPECT_EQ(file.find("first start"), std::string::npos);
    // Of the 3000 characters 2047 remain. The ">" and "</li>" around the run fix both of its ends,
    // and the next check excludes a longer run.
    EXPECT_NE(file.find(">" + std::string(2047, 'x') + "</li>\n"), std::string::npos);
    EXPECT_EQ(file.find(std::string(2048, 'x')), std::string::npos);
}

TEST(Logger, UnopenableFileReportsAndDropsEntries) {
    testing::internal::CaptureStdout();
    const testsupport::TempFolder folder("log");
    ruvo::Logger log(folder.path() + "/missing/folder/game.html");
    log.warning("dropped\n");
    // Echo is off until here, so "dropped" appears nowhere, while the later entry reaches the
    // console although there is no file.
    log.echo = true;
    log.error("echoed\n");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(log.hasFile());
    EXPECT_NE(out.find("Can't open log file error #2\n"), std::string::npos);
    EXPECT_EQ(out.find("dropped"), std::string::npos);
    EXPECT_NE(out.find("[FATAL_ERROR] echoed\n"), std::string::npos);
}

TEST(Logger, SingletonWritesGameHtmlInTheUserFolder) {
    testsupport::LogCapture capture;
    ruvo::Logger::getInstance().warning("Test::singleton() marker.\n");
    EXPECT_EQ(capture.count("<li class=\"warning\">Test::singleton() marker.\n</li>"), 1);
    EXPECT_NE(testsupport::logPath().find("/NorvaneEntertainment/DRB/Grovia/game.html"),
              std::string::npos);
}

TEST(Logger, EntriesFromSeveralThreadsStayWhole) {
    const testsupport::TempFolder temp("log");
    const std::string path = temp.path() + "/game.html";
    {
        ruvo::Logger log(path);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&log, t] {
                for (int i = 0; i < 200; ++i)
                    log.warning("thread %d entry %d\n", t, i);
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    std::string file = testsupport::readFile(path);
    int whole = 0;
    for (size_t at = file.find("\t\t<li"); at != std::string::npos;
         at = file.find("\t\t<li", at + 1)) {
        size_t end = file.find("</li>\n", at);
        ASSERT_NE(end, std::string::npos);
        std::string item = file.substr(at, end - at);
        // The item begins with two tabs, so its own "<li" sits at index 2; searching from 3 finds
        // a second tag only if another entry was mixed in.
        EXPECT_EQ(item.find("<li", 3), std::string::npos) << item;
        ++whole;
    }
    // 4 threads with 200 entries each.
    EXPECT_EQ(whole, 800);
}
