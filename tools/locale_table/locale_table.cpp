// The localisation table writer: source parsing and the big-endian encoding.
#include "locale_table.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <set>

namespace tools {

namespace {

// String lengths are signed 16-bit in the table.
constexpr size_t kMaxStringBytes = 32767;

// Reads the key/text source into languages with their entries, encodes them as big-endian bytes
// and writes those to a file. encodeLocaleTable gives each key one number shared by the languages,
// and the language blocks refer to keys by it. writeLocaleTable finishes encoding before it opens
// the file, so a refused table leaves an existing file as it was. Failures come back as false with
// the reason in error.
std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    // Without this, a blank text would pass npos to substr as its start, which throws.
    if (begin == std::string::npos)
        return {};
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

bool fail(std::string& error, int line, const std::string& message) {
    error = "line " + std::to_string(line) + ": " + message;
    return false;
}

void putInt(std::string& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

bool putString(std::string& bytes, const std::string& text, std::string& error) {
    if (text.size() > kMaxStringBytes) {
        error = "text longer than 32767 bytes: \"" + text.substr(0, 40) + "...\"";
        return false;
    }
    // Two length bytes, high one first, and no terminator after the text: a text of 300 bytes
    // begins with 1, 44.
    bytes.push_back(static_cast<char>((text.size() >> 8) & 0xFF));
    bytes.push_back(static_cast<char>(text.size() & 0xFF));
    bytes += text;
    return true;
}

} // namespace

bool parseLocaleSource(const std::string& source, LocaleTable& table, std::string& error) {
    table.languages.clear();
    std::set<std::string> languageNames;
    std::set<std::string> keysOfLanguage;
    int line = 0;
    for (size_t start = 0; start < source.size();) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos)
            end = source.size();
        std::string text = source.substr(start, end - start);
        start = end + 1;
        // Counted before blank lines and comments are skipped, so messages give the line as an
        // editor shows it.
        ++line;
        // trim removes only spaces and tabs, so the carriage return of a CRLF line has to go
        // first.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        std::string item = trim(text);
        if (item.empty() || item[0] == '#')
            continue;
        if (item[0] == '[') {
            // A lone "[" fails the first test, which keeps size() - 2 from wrapping below zero;
            // "[]" fails as empty.
            if (item.back() != ']' || trim(item.substr(1, item.size() - 2)).empty())
                return fail(error, line, "a language is written [Name]");
            std::string name = trim(item.substr(1, item.size() - 2));
            if (!languageNames.insert(name).second)
                return fail(error, line, "language \"" + name + "\" given twice");
            table.languages.push_back({name, {}});
            // The same key may come back in another language, so the check for duplicates starts
            // afresh.
            keysOfLanguage.clear();
            continue;
        }
        // The first "=" ends the key: "a = b = c" gives the text "b = c".
        size_t equals = item.find('=');
        if (equals == std::string::npos)
            return fail(error, line, "expected \"key = text\"");
        // The entry is added to the last language below, so there must be one.
        if (table.languages.empty())
            return fail(error, line, "a text before the first [Language]");
        std::string key = trim(item.substr(0, equals));
        if (key.empty() || key.find_first_of(" \t") != std::string::npos)
            return fail(error, line, "a key is one word");
        if (key[0] == '$')
            return fail(error, line, "keys are written without \"$\"");
        if (!keysOfLanguage.insert(key).second)
            return fail(error, line, "key \"" + key + "\" given twice");
        table.languages.back().entries.emplace_back(key, trim(item.substr(equals + 1)));
    }
    if (table.languages.empty()) {
        error = "no language in the source";
        return false;
    }
    return true;
}

bool encodeLocaleTable(const LocaleTable& table, std::string& bytes, std::string& error) {
    std::vector<std::string> keys;
    std::map<std::string, std::uint32_t> keyIndex;
    for (const LocaleLanguage& language : table.languages) {
        for (const auto& entry : language.entries) {
            // A new key takes the next free number, read before push_back; a known one keeps its
            // own. Keys a, b and then b, c get 0, 1 and 2.
            if (keyIndex.emplace(entry.first, static_cast<std::uint32_t>(keys.size())).second)
                keys.push_back(entry.first);
        }
    }
    bytes.clear();
    putInt(bytes, static_cast<std::uint32_t>(table.languages.size()));
    for (const LocaleLanguage& language : table.languages) {
        if (!putString(bytes, language.name, error))
            return false;
    }
    putInt(bytes, static_cast<std::uint32_t>(keys.size()));
    for (const std::string& key : keys) {
        if (!putString(bytes, key, error))
            return false;
    }
    for (const LocaleLanguage& language : table.languages) {
        // The block's leading and closing strings carry nothing the game reads.
        putString(bytes, "", error);
        // The count is the language's own, as a language may lack keys that others have.
        putInt(bytes, static_cast<std::uint32_t>(language.entries.size()));
        for (const auto& entry : language.entries) {
            putInt(bytes, keyIndex[entry.first]);
            if (!putString(bytes, entry.second, error))
                return false;
        }
        putString(bytes, "", error);
    }
    return true;
}

bool writeLocaleTable(const LocaleTable& table, const std::string& path, std::string& error) {
    std::string bytes;
    if (!encodeLocaleTable(table, bytes, error))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Closing flushes the last bytes, so this one test catches a failed open, write or flush.
    if (!out) {
        error = "can't write " + path;
        return false;
    }
    return true;
}

} // namespace tools
