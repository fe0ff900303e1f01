// The locale-table writer: source parsing, the byte layout, the engine reading its output back,
// and the sample store the build made with it.
#include <gtest/gtest.h>

#include "locale_table.h"
#include "resource/locale_manager.h"
#include "support/test_support.h"

#include <filesystem>

namespace {

// ASSERT cannot stand in a function that returns a value, so a failed parse is recorded and the
// caller goes on with whatever the table then holds.
tools::LocaleTable parse(const std::string& source) {
    tools::LocaleTable table;
    std::string error;
    EXPECT_TRUE(tools::parseLocaleSource(source, table, error)) << error;
    return table;
}

} // namespace

TEST(LocaleTableWriter, ByteLayout) {
    tools::LocaleTable table = parse("[English]\nhi = Hey\n");
    std::string bytes, error;
    ASSERT_TRUE(tools::encodeLocaleTable(table, bytes, error)) << error;
    // The explicit length is needed because the data begins with a zero byte, where a plain
    // literal would end. It adds up as 4 + 9 + 4 + 4 + 2 + 4 + 4 + 5 + 2 = 38. The names and texts
    // stand behind a two-byte length, high byte first: 0, 7 for English.
    const std::string expected("\0\0\0\1"
                               "\0\7English"
                               "\0\0\0\1"
                               "\0\2hi"
                               "\0\0"
                               "\0\0\0\1"
                               "\0\0\0\0"
                               "\0\3Hey"
                               "\0\0",
                               38);
    EXPECT_EQ(bytes, expected);
}

TEST(LocaleTableWriter, SourceErrorsNameTheLine) {
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"", "no language in the source"},
        {"# only a comment\n", "no language in the source"},
        {"key = text\n", "line 1: a text before the first [Language]"},
        {"[English]\n$key = text\n", "line 2: keys are written without \"$\""},
        {"[English]\ntwo words = text\n", "line 2: a key is one word"},
        {"[English]\n = text\n", "line 2: a key is one word"},
        {"[English]\na = 1\n\na = 2\n", "line 4: key \"a\" given twice"},
        {"[English]\n[English]\n", "line 2: language \"English\" given twice"},
        {"[English\n", "line 1: a language is written [Name]"},
        {"[]\n", "line 1: a language is written [Name]"},
        {"[English]\nno equals sign\n", "line 2: expected \"key = text\""},
    };
    for (const Case& c : cases) {
        tools::LocaleTable table;
        std::string error;
        EXPECT_FALSE(tools::parseLocaleSource(c.source, table, error)) << c.source;
        EXPECT_EQ(error, c.error) << c.source;
    }

    // One character over the limit, 32768 against 32767. The table is built without the parser, so
    // the refusal is the encoder's own.
    tools::LocaleTable tooLong{{{"English", {{"k", std::string(32768, 'x')}}}}};
    std::string bytes, error;
    EXPECT_FALSE(tools::encodeLocaleTable(tooLong, bytes, error));
    EXPECT_NE(error.find("longer than 32767"), std::string::npos);
}

TEST(LocaleTableWriter, OutputReadsBack) {
    // The line ends are mixed, CRLF and LF. Spaces after a text are dropped, and just the first
    // equals sign splits key from text, so "a = b" survives as a text. German lists its keys in
    // another order than English, so position cannot stand in for the key.
    tools::LocaleTable table = parse("# texts\r\n"
                                     "[English]\r\n"
                                     "greeting = Hello | there  \r\n"
                                     "empty =\r\n"
                                     "equation = a = b\r\n"
                                     "[German]\n"
                                     "only_german = Nur hier\n"
                                     "greeting = Hallo\n");
    ASSERT_EQ(table.languages.size(), 2u);
    EXPECT_EQ(table.languages[0].entries[0].second, "Hello | there");

    const testsupport::TempFolder temp("grv-locale-table");

    const std::string& folder = temp.path();
    std::filesystem::create_directory(folder + "/store");
    std::string error;
    ASSERT_TRUE(tools::writeLocaleTable(table, folder + "/store/MTF_1.0", error)) << error;
    EXPECT_FALSE(tools::writeLocaleTable(table, folder + "/missing/MTF_1.0", error));

    // Load() takes no path and finds the store through the working directory. The old directory is
    // put back before the assertions: a failed ASSERT leaves the test at once, and later tests
    // with relative paths would start in a folder that temp has removed.
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    ruvo::LocaleManager locale;
    locale.Load();
    std::filesystem::current_path(previous);

    ASSERT_TRUE(locale.setLanguage("English"));
    EXPECT_EQ(locale.getString("greeting"), "Hello \n there");
    EXPECT_EQ(locale.getString("empty"), "");
    EXPECT_EQ(locale.getString("equation"), "a = b");
    // A key the current language lacks yields a marker with the key's name, with no fallback to
    // the German text.
    EXPECT_EQ(locale.getString("only_german"), "Not_Found:only_german");
    ASSERT_TRUE(locale.setLanguage("German"));
    EXPECT_EQ(locale.getString("greeting"), "Hallo");
    EXPECT_EQ(locale.getString("only_german"), "Nur hier");
}

// The tests run in the build's bin folder, beside the sample store.
TEST(LocaleTableWriter, SampleStoreWasBuilt) {
    EXPECT_EQ(testsupport::readFile("store/locale.ini"), "English");
    ruvo::LocaleManager locale;
    locale.Load();
    ASSERT_TRUE(locale.setLanguage(testsupport::readFile("store/locale.ini")));
    // Searching backwards from position 0 can match just at the start, so npos means the text does
    // not begin with the marker of a missing key.
    for (const char* key : {"window_name", "no_sound_note", "screen_resolution", "screen_position"})
        EXPECT_EQ(locale.getString(key).rfind("Not_Found:", 0), std::string::npos) << key;
    EXPECT_EQ(locale.getString("window_name"), "Grovia");
}
