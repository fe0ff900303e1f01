// ruvo::LocaleManager: language choice, look-ups and damaged tables. Tables are built byte by
// byte here, so faults the writer never produces (bad key indices, giant counts) can be shown.
#include <gtest/gtest.h>

#include "resource/data.h"
#include "resource/locale_manager.h"
#include "support/test_support.h"

#include <cstring>
#include <filesystem>

using ruvo::LocaleManager;
using ruvo::ResourceData;

namespace {

// Big-endian table bytes.
struct Table {
    // Grows with each call below. The calls return the table itself, so a block can be written as
    // one chain.
    std::string bytes;
    // Keeps the low 32 bits, highest byte first: 2 becomes 00 00 00 02 and -1 becomes FF FF FF FF.
    // The wide parameter lets negative and giant counts be passed as they are.
    Table& i32(std::int64_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> shift) & 0xFF));
        return *this;
    }
    // Two bytes of length, then the text with no terminator: "one" is 00 03 and its three letters.
    // The length counts bytes, not characters, and has room for 65535. Wrong lengths are written
    // by hand in the tests.
    Table& str(const std::string& text) {
        bytes.push_back(static_cast<char>((text.size() >> 8) & 0xFF));
        bytes.push_back(static_cast<char>(text.size() & 0xFF));
        bytes += text;
        return *this;
    }
    // The key is a position in the table's key list, counted from 0, not the key's text.
    Table& entry(std::int64_t key, const std::string& text) { return i32(key).str(text); }
};

// Loads from a resource that is deleted before this returns, so the manager must have taken its
// texts out of the buffer by then.
void load(LocaleManager& locale, const std::string& bytes) {
    // The spare byte keeps the buffer from being empty for an empty table; it is not counted in
    // the size passed on.
    char* buffer = new char[bytes.size() + 1];
    std::memcpy(buffer, bytes.data(), bytes.size());
    ResourceData* resource =
        new ResourceData("store/MTF_1.0", buffer, static_cast<std::int32_t>(bytes.size()), 0);
    locale.loadFromResource(*resource);
    ruvo::deleteResourceData(resource);
}

// English and German over the keys a, b, c, c_female.
std::string twoLanguages() {
    Table t;
    // The order of a table: the number of languages and their names, the number of keys and the
    // keys, then a block for each language. A block has an ignored string, its entry count, the
    // entries and a closing string.
    t.i32(2).str("English").str("German");
    t.i32(4).str("a").str("b").str("c").str("c_female");
    t.str("").i32(4).entry(0, "one").entry(1, "two|lines").entry(2, "plain").entry(3, "variant");
    t.str("end");
    // Key 0 is given twice, and nothing is given for keys 2 and 3, which the look-up test relies
    // on.
    t.str("").i32(3).entry(0, "eins").entry(0, "erstes").entry(1, "zwei").str("ende");
    return t.bytes;
}

} // namespace

TEST(LocaleManager, LanguageChoiceIgnoresCase) {
    LocaleManager locale;
    load(locale, twoLanguages());
    EXPECT_TRUE(locale.setLanguage("GERMAN"));
    // The chosen name is reported in lower case, however the table or the caller wrote it.
    EXPECT_EQ(locale.getLanguageName(), "german");
    EXPECT_EQ(locale.getString("b"), "zwei");

    // Unknown names, and locale.ini's text with its line break, leave the choice alone.
    for (const char* name : {"French", "German\n", "", "Englis"})
        EXPECT_FALSE(locale.setLanguage(name)) << name;
    EXPECT_EQ(locale.getLanguageName(), "german");
    // A name must match whole: "Englis" was refused above, while this spelling is taken from the
    // table.
    EXPECT_TRUE(locale.setLanguage("English"));
    EXPECT_EQ(locale.getLanguageName(), "english");
    EXPECT_EQ(locale.getString("a"), "one");
}

TEST(LocaleManager, LookUps) {
    LocaleManager locale;
    // Nothing is loaded yet; the answer is the marker text with the key, not an empty string.
    EXPECT_EQ(locale.getString("a"), "Not_Found:a");
    load(locale, twoLanguages());
    ASSERT_TRUE(locale.setLanguage("English"));
    EXPECT_EQ(locale.getString("a"), "one");
    // The table has "two|lines": the bar stands for a line break, and the wide look-up below turns
    // it the same way.
    EXPECT_EQ(locale.getString("b"), "two\nlines");
    EXPECT_EQ(locale.getString("missing"), "Not_Found:missing");
    EXPECT_EQ(locale.getStringW("b"), u"two\nlines");

    // With a suffix, "c" is first looked for as "c_female". There is no "a_female", so "a" falls
    // back to its plain text. Clearing the suffix takes effect without choosing the language
    // again.
    locale.genderSuffix = "female";
    EXPECT_EQ(locale.getString("c"), "variant");
    EXPECT_EQ(locale.getString("a"), "one");
    locale.genderSuffix.clear();
    EXPECT_EQ(locale.getString("c"), "plain");

    // German lists "a" twice: the second text wins. "c" has no German text.
    ASSERT_TRUE(locale.setLanguage("german"));
    EXPECT_EQ(locale.getString("a"), "erstes");
    // A text lacking in the chosen language is reported as missing, although English has one.
    EXPECT_EQ(locale.getString("c"), "Not_Found:c");
}

TEST(LocaleManager, WideTextsAreUtf16) {
    Table t;
    t.i32(1).str("English").i32(1).str("k");
    // The text is split because "e" is a hex digit and would be read as part of the escape before
    // it. The bytes are UTF-8: two for each of the umlaut and the sharp s, four for the last
    // character.
    t.str("")
        .i32(1)
        .entry(0, "Gr\xC3\xBC\xC3\x9F"
                  "e \xF0\x9F\x90\x84")
        .str("");
    LocaleManager locale;
    load(locale, t.bytes);
    ASSERT_TRUE(locale.setLanguage("english"));
    // U+1F404 lies beyond 16 bits and becomes the pair D83D DC04, so the result has 8 units for 7
    // characters.
    EXPECT_EQ(locale.getStringW("k"), u"Grüße \U0001F404");
}

TEST(LocaleManager, InvalidKeyIndicesAreSkipped) {
    Table t;
    t.i32(1).str("English").i32(2).str("a").str("b");
    // With two keys the valid indices are 0 and 1, so 2 is just past them. The bad entries come
    // first: the good ones are found only if the reader still steps over the text of an entry it
    // drops.
    t.str("")
        .i32(4)
        .entry(2, "past the keys")
        .entry(-1, "negative")
        .entry(0, "one")
        .entry(1, "two");
    t.str("");
    LocaleManager locale;
    load(locale, t.bytes);
    ASSERT_TRUE(locale.setLanguage("English"));
    EXPECT_EQ(locale.getString("a"), "one");
    EXPECT_EQ(locale.getString("b"), "two");
}

TEST(LocaleManager, SmallestLanguageBlocksAreWhole) {
    // Five one-letter languages, no keys, five empty blocks: each block is its 8 smallest bytes
    // (ignored string, count, closing string), exactly what the file holds.
    Table t;
    t.i32(5).str("A").str("B").str("C").str("D").str("E").i32(0);
    for (int i = 0; i < 5; ++i)
        t.str("").i32(0).str("");
    // 4 for the language count, 15 for the names, 4 for the key count and 40 for the blocks, 63 in
    // all. Nothing is left over, so a check of the counts that asked for more than 8 bytes a block
    // would refuse the table.
    ASSERT_EQ(t.bytes.size(), 4u + 5 * 3 + 4 + 5 * 8);
    testsupport::LogCapture log;
    LocaleManager locale;
    load(locale, t.bytes);
    EXPECT_FALSE(log.contains("damaged")) << log.text();
    // "E" is the last language, so its block was reached.
    EXPECT_TRUE(locale.setLanguage("e"));
    EXPECT_EQ(locale.getString("x"), "Not_Found:x");
    // Without its closing string the last block is cut.
    testsupport::LogCapture cut;
    // An empty closing string is just its two length bytes.
    load(locale, t.bytes.substr(0, t.bytes.size() - 2));
    EXPECT_TRUE(cut.contains("is damaged at byte"));
}

TEST(LocaleManager, DamagedTablesKeepWhatWasRead) {
    // Two languages and one key, whole; the damage in most cases begins behind this.
    const std::string head = Table().i32(2).str("English").str("German").i32(1).str("a").bytes;
    const std::string english = Table().str("").i32(1).entry(0, "one").str("").bytes;
    // How much survives depends on where the damage is. A bad language count leaves no language,
    // later damage keeps the names read so far, and a finished English block keeps its text. The
    // length 7F FF promises 32767 bytes where two follow. 80 00 is negative as a signed number,
    // and its string is given its size because the zero byte would end it.
    struct Case {
        const char* what;
        std::string bytes;
        const char* english; // the text of "a", or null when no language is known
    } cases[] = {
        {"giant language count", Table().i32(0x7FFFFFFF).str("English").bytes, nullptr},
        {"negative language count", Table().i32(-5).bytes, nullptr},
        {"giant key count", Table().i32(1).str("English").i32(0x7FFFFFFF).str("a").bytes,
         "Not_Found:a"},
        {"giant entry count", head + Table().str("").i32(0x7FFFFFFF).entry(0, "x").bytes,
         "Not_Found:a"},
        {"giant count in the second block", head + english + Table().str("").i32(0x10000000).bytes,
         "one"},
        {"string past the end",
         head + Table().str("").i32(1).i32(0).bytes +
             "\x7F\xFF"
             "ab",
         "Not_Found:a"},
        {"negative string length",
         head + Table().str("").i32(1).i32(0).bytes + std::string("\x80\x00", 2), "Not_Found:a"},
        {"cut in the closing string", head + english.substr(0, english.size() - 1), "one"},
        {"empty file", "", nullptr},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        LocaleManager locale;
        load(locale, c.bytes);
        EXPECT_TRUE(log.contains("LocaleManager::Load() Localisation table 'store/MTF_1.0' is "
                                 "damaged"))
            << c.what;
        bool known = locale.setLanguage("English");
        EXPECT_EQ(known, c.english != nullptr) << c.what;
        if (known) {
            EXPECT_EQ(locale.getString("a"), c.english) << c.what;
        }
        // A language named but never reached has no texts.
        if (locale.setLanguage("German")) {
            EXPECT_EQ(locale.getString("a"), "Not_Found:a") << c.what;
        }
    }
}

TEST(LocaleManager, LoadReadsTheStoreTable) {
    const testsupport::TempFolder temp("grv-locale");
    const std::string& folder = temp.path();
    // Load() opens the table by a path relative to the current folder, so the test moves into the
    // temporary one and has to remember the way back.
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    {
        // No table: empty tables and a warning.
        testsupport::LogCapture log;
        LocaleManager locale;
        locale.Load();
        EXPECT_TRUE(log.contains("ContentManager::FindResource() Can't locate resource "
                                 "'store/MTF_1.0'. Resource not exists"));
        EXPECT_FALSE(locale.setLanguage("English"));
    }
    std::filesystem::create_directory("store");
    testsupport::writeFile("store/MTF_1.0", twoLanguages());
    LocaleManager locale;
    ASSERT_TRUE([&] {
        locale.Load();
        return locale.setLanguage("English");
    }());
    EXPECT_EQ(locale.getString("b"), "two\nlines");

    // A second load replaces the first instead of adding to it.
    Table other;
    // Here "b" is key 0, where the first table had it as key 1, so an index left from the old keys
    // would give a wrong answer.
    other.i32(1).str("French").i32(1).str("b").str("").i32(1).entry(0, "deux").str("");
    testsupport::writeFile("store/MTF_1.0", other.bytes);
    locale.Load();
    // Loading also drops the chosen language, so it has to be set again before look-ups.
    EXPECT_EQ(locale.getLanguageName(), "");
    EXPECT_FALSE(locale.setLanguage("English"));
    ASSERT_TRUE(locale.setLanguage("french"));
    EXPECT_EQ(locale.getString("b"), "deux");
    // Done before the temporary folder goes out of scope, so the process no longer stands in it
    // when it is cleaned up.
    std::filesystem::current_path(previous);
}
