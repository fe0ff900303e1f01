// The localisation table writer: reads the hand-written key/text source and writes the
// big-endian table "MTF_1.0" the engine's LocaleManager reads.
//
// Source format, one item a line (UTF-8):
//   # a comment            blank lines are skipped
//   [English]              starts a language; the first one is the game's default
//   window_name = Grovia   a key and its text; "|" in a text is a line break in the game
// Keys carry no "$" (that is the GUI's text syntax) and no blanks.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tools {

struct LocaleLanguage {
    std::string name;
    // Key and text, in source order.
    std::vector<std::pair<std::string, std::string>> entries;
};

struct LocaleTable {
    std::vector<LocaleLanguage> languages;
};

// False with a message naming the line when the source is malformed.
bool parseLocaleSource(const std::string& source, LocaleTable& table, std::string& error);
// The table's bytes: keys are listed in order of first use over all languages.
bool encodeLocaleTable(const LocaleTable& table, std::string& bytes, std::string& error);
bool writeLocaleTable(const LocaleTable& table, const std::string& path, std::string& error);

} // namespace tools
