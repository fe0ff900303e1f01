// ruvo::LocaleManager: reading the localisation table and looking texts up.
#include "resource/locale_manager.h"

#include "core/logger.h"
#include "core/string_utils.h"
#include "resource/data.h"
#include "resource/resource_manager.h"

#include <cctype>

namespace ruvo {

namespace {

const char kTablePath[] = "store/MTF_1.0";

// The table is big-endian; the byte source reads values as stored. Every count and length is
// held against the bytes left, so a damaged field stops the read instead of allocating.
class TableReader {
public:
    explicit TableReader(ResourceData& resource) : resource(resource) {}

    bool readInt(std::int32_t& out) {
        std::uint32_t raw = 0;
        if (!resource.ReadDWord(raw))
            return false;
        out = static_cast<std::int32_t>(__builtin_bswap32(raw));
        return true;
    }

    bool readText(std::string& out) {
        std::uint16_t raw = 0;
        if (!resource.ReadWord(raw))
            return false;
        std::int16_t length = static_cast<std::int16_t>(__builtin_bswap16(raw));
        if (length < 0 || length > left())
            return false;
        out.assign(static_cast<size_t>(length), '\0');
        return length == 0 || resource.ReadBytes(out.data(), length);
    }

    // A count of items that each take at least itemBytes must fit in what is left.
    bool readCount(std::int32_t& out, std::int32_t itemBytes) {
        return readInt(out) && out >= 0 && out <= left() / itemBytes;
    }

    std::int64_t left() {
        std::int32_t at = resource.Tell();
        return at < 0 || at > resource.getSize() ? 0 : resource.getSize() - at;
    }

private:
    ResourceData& resource;
};

// Smallest encodings: a string is its 2-byte length; a language block is an ignored string,
// a count and a closing string; an entry is a key index and a string.
constexpr std::int32_t kStringBytes = 2;
constexpr std::int32_t kLanguageBytes = kStringBytes + 4 + kStringBytes;
constexpr std::int32_t kEntryBytes = 4 + kStringBytes;

bool sameLetters(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

LocaleManager& LocaleManager::getInstance() {
    static LocaleManager* instance = new LocaleManager();
    return *instance;
}

void LocaleManager::Load() {
    ResourceData* resource = ContentManager::getInstance().FindResource(kTablePath);
    loadFromResource(*resource);
    deleteResourceData(resource);
}

void LocaleManager::loadFromResource(ResourceData& resource) {
    languageIndex = 0;
    languageName.clear();
    tables.clear();
    keyNames.clear();
    closingStrings.clear();
    languageNames.clear();
    if (!resource.isValid())
        return;
    // One read for the whole table; the strings are then taken from memory.
    resource.data();

    TableReader reader(resource);
    auto damaged = [&]() {
        Logger::getInstance().warning(
            "LocaleManager::Load() Localisation table '%s' is damaged at byte %d\n",
            resource.getName() ? resource.getName() : "", resource.Tell());
    };

    std::int32_t languageCount = 0;
    if (!reader.readCount(languageCount, kStringBytes + kLanguageBytes))
        return damaged();
    for (std::int32_t i = 0; i < languageCount; ++i) {
        std::string text;
        if (!reader.readText(text))
            return damaged();
        languageNames.push_back(std::move(text));
    }

    std::int32_t keyCount = 0;
    if (!reader.readCount(keyCount, kStringBytes))
        return damaged();
    keyNames.reserve(static_cast<size_t>(keyCount));
    for (std::int32_t i = 0; i < keyCount; ++i) {
        std::string text;
        if (!reader.readText(text))
            return damaged();
        keyNames.push_back(std::move(text));
    }

    for (std::int32_t language = 0; language < languageCount; ++language) {
        std::string ignored;
        std::int32_t entryCount = 0;
        if (!reader.readText(ignored) || !reader.readCount(entryCount, kEntryBytes))
            return damaged();
        tables.emplace_back();
        auto& table = tables.back();
        for (std::int32_t i = 0; i < entryCount; ++i) {
            std::int32_t keyIndex = 0;
            std::string text;
            if (!reader.readInt(keyIndex) || !reader.readText(text))
                return damaged();
            if (keyIndex < 0 || keyIndex >= static_cast<std::int32_t>(keyNames.size()))
                continue;
            replaceAll(text, "|", "\n");
            table[keyNames[static_cast<size_t>(keyIndex)]] = std::move(text);
        }
        std::string closing;
        if (!reader.readText(closing))
            return damaged();
        closingStrings.push_back(std::move(closing));
    }
}

bool LocaleManager::setLanguage(const std::string& name) {
    for (size_t i = 0; i < languageNames.size(); ++i) {
        if (!sameLetters(languageNames[i], name))
            continue;
        languageIndex = static_cast<std::int32_t>(i);
        languageName = name;
        for (char& c : languageName)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return true;
    }
    return false;
}

const std::string* LocaleManager::find(const std::string& key) const {
    // A damaged table may name more languages than it has blocks.
    if (languageIndex < 0 || static_cast<size_t>(languageIndex) >= tables.size())
        return nullptr;
    const auto& table = tables[static_cast<size_t>(languageIndex)];
    auto hit = table.find(key);
    return hit == table.end() ? nullptr : &hit->second;
}

std::string LocaleManager::getString(const std::string& key) const {
    const std::string* text = nullptr;
    if (!genderSuffix.empty())
        text = find(key + "_" + genderSuffix);
    if (!text)
        text = find(key);
    return text ? *text : "Not_Found:" + key;
}

std::u16string LocaleManager::getStringW(const std::string& key) const {
    return utf8ToUtf16(getString(key));
}

} // namespace ruvo
