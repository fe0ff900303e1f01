// ruvo::LocaleManager: every text shown to the player, in every language, read once from the
// big-endian table "store/MTF_1.0" and looked up by key (without "$") in the current language.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ruvo {

class ResourceData;

class LocaleManager {
public:
    static LocaleManager& getInstance();

    // Reads "store/MTF_1.0" found by the content manager; a missing or damaged table leaves
    // empty or partial tables.
    void Load();
    // Load's work on a table already opened; the resource stays the caller's. Replaces whatever
    // an earlier load read, and the language selection with it.
    void loadFromResource(ResourceData& resource);

    // Selects the language stored under name, compared without regard to case.
    bool setLanguage(const std::string& name);
    // The text in the current language, the gendered variant first; "Not_Found:" plus the key
    // on a miss.
    std::string getString(const std::string& key) const;
    std::u16string getStringW(const std::string& key) const;
    // The name given to the last successful setLanguage, in lower case.
    std::string getLanguageName() const { return languageName; }

    // Written by the player profile when the avatar changes: "female" or empty.
    std::string genderSuffix;

private:
    const std::string* find(const std::string& key) const;

    std::int32_t languageIndex = 0;
    std::string languageName;
    std::vector<std::unordered_map<std::string, std::string>> tables;
    std::vector<std::string> keyNames;
    std::vector<std::string> closingStrings;
    std::vector<std::string> languageNames;
};

} // namespace ruvo
