/*
 * Sifts log text for lines that match known phrases: missingDataLines hands tellsOfMissingData to
 * linesOf as its filter, and listed joins the kept lines back into one text.
 */
#pragma once
// The log lines that tell of something the sample store lacks, shared by the data-tree and
// end-to-end tests so both look for the same warnings.

#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline bool tellsOfMissingData(const std::string& line) {
    // Matched case-sensitively anywhere in a line, so a log message reworded elsewhere goes
    // unnoticed until its needle here changes too.
    static const char* const kNeedles[] = {
        "Can't locate resource",
        "not found in resource package",
        "Can't open resource file",
        "Can't load model from",
        "Can't load animation",
        "Animation '",
        "loading failed",
        "Can't load material",
        "Load 2D texture from file",
        "SoundBank::LoadSound() Loading sound from",
        "MenuManager::loadMenu() Scheme file not found",
        "MenuManager::getWindow() Window",
        "MOModel::AddAnimation() Animation is empty",
        "MOModel::SetAnimation() Animation",
        "not found in container",
        ": no model '",
        ": no tag '",
        ": no sound '",
        ": no animation '",
    };
    for (const char* needle : kNeedles)
        if (line.find(needle) != std::string::npos)
            return true;
    return false;
}

// Keeps order and duplicates; keep is a plain function pointer, so a lambda that captures cannot
// be passed.
inline std::vector<std::string> linesOf(const std::string& text, bool (*keep)(const std::string&)) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    // getline drops the newline and still yields an unterminated last line: "a\n\nb" offers keep
    // "a", "" and "b".
    for (std::string line; std::getline(lines, line);)
        if (keep(line))
            out.push_back(line);
    return out;
}

inline std::vector<std::string> missingDataLines(const std::string& text) {
    return linesOf(text, tellsOfMissingData);
}

// Every line ends in a newline, the last included; an empty list gives an empty string.
inline std::string listed(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

} // namespace testsupport
