// The profile list on disk.
#include "profile/multi_profile.h"

#include "core/logger.h"
#include "core/murmur_hash.h"
#include "core/safe_file.h"
#include "profile/profile_archive.h"
#include "system/system.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace grv {

namespace {

namespace fs = std::filesystem;

// A path is far shorter; anything longer is no lastprofile this program wrote.
constexpr std::uintmax_t kMaxLastProfileSize = 64 * 1024;

ruvo::Logger& logger() {
    return ruvo::Logger::getInstance();
}

// The size test is strict, so a file called just ".sav" does not match, and it also keeps the
// subtraction below from wrapping when the name is shorter than the ending.
bool endsWith(const std::string& name, const std::string& ending) {
    return name.size() > ending.size() &&
           name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

bool isProfileFileName(const std::string& name) {
    return endsWith(name, ".sav");
}

std::string lastProfilePath(const std::string& folder) {
    return folder + "/lastprofile";
}

// A save killed between writing its temporary copy and renaming it leaves "<file>.tmp" behind,
// with the file it was to replace still whole; the next save would overwrite the copy, but none
// should linger. Only plain files go: folders and links are left alone, as is everything else.
void removeStaleTemporaries(const std::string& path) {
    std::error_code error;
    // Paths are gathered first and removed after the walk, so the folder does not change under its
    // own iterator.
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        // symlink_status does not follow links, so a link to a plain file does not count as one
        // and stays.
        if (fs::is_regular_file(it->symlink_status(kindError)) &&
            endsWith(it->path().filename().string(), ".tmp"))
            stale.push_back(it->path());
    }
    for (const fs::path& file : stale) {
        std::error_code removeError;
        if (fs::remove(file, removeError))
            logger().warning("MultiProfile::scanProfiles() Stale temporary file '%s' removed\n",
                             file.string().c_str());
    }
}

} // namespace

std::uint32_t MultiProfile::nameHash(const std::u16string& name) {
    return ruvo::murmurHash(name);
}

// The hash is written in decimal: 305 gives "<folder>/users/305.sav". The folder must have been
// set by scanProfiles first.
std::string MultiProfile::profilePath(std::uint32_t hash) const {
    return folder + "/users/" + std::to_string(hash) + ".sav";
}

// Rebuilds the list from disk. The folder is stored first because readLastProfile builds its path
// from it, and current is cleared along with the list because it points into it. Pointers to
// entries from an earlier scan are invalid afterwards.
void MultiProfile::scanProfiles(const std::string& userFolder) {
    folder = userFolder;
    current = nullptr;
    profiles.clear();
    const std::string users = folder + "/users";
    removeStaleTemporaries(folder);
    removeStaleTemporaries(users);
    std::error_code error;
    if (!fs::is_directory(users, error)) {
        win::CreateDirectory(users);
        return;
    }
    std::vector<std::string> names;
    for (fs::directory_iterator it(users, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        if (it->is_directory(kindError))
            continue;
        const std::string name = it->path().filename().string();
        // Only our own files: anything else in the folder is left alone.
        if (isProfileFileName(name))
            names.push_back(name);
    }
    // Directory order is unspecified, so sorting makes the list, and the first entry
    // readLastProfile falls back to, the same on each run. The order is that of text: "10.sav"
    // comes before "9.sav".
    std::sort(names.begin(), names.end());
    // Loading waits until the walk is over because loadEntry may rename a broken file in this same
    // folder.
    for (const std::string& name : names)
        loadEntry(users + "/" + name);
    if (!profiles.empty())
        readLastProfile();
}

// The whole file is checked and deciphered, but only the name is taken, so the name must stay the
// first item in the stream. The hash is computed from that name, while the path stays that of the
// file found.
void MultiProfile::loadEntry(const std::string& path) {
    ProfileArchive archive(profilePassPhrase());
    if (!archive.loadFromFile(path)) {
        // Every failed load ends here, whether the file could not be opened, was empty, was
        // damaged or belongs to another pass phrase.
        setAsideBrokenFile(path);
        return;
    }
    ProfileEntry entry;
    archive.getBuffer().readWideString(entry.name);
    entry.hash = nameHash(entry.name);
    entry.path = path;
    profiles.push_back(std::move(entry));
}

bool MultiProfile::setAsideBrokenFile(const std::string& path) {
    brokenProfile = true;
    logger().warning("Profile '%s' loading failed\n", path.c_str());
    std::error_code error;
    std::string aside = path + ".bad";
    // With "5.sav.bad" and "5.sav.bad2" present, "5.sav" becomes "5.sav.bad3". None of these names
    // ends in ".sav", so the next scan passes over them.
    for (int n = 2; fs::exists(aside, error) && n < 1000; ++n)
        aside = path + ".bad" + std::to_string(n);
    fs::rename(path, aside, error);
    if (error) {
        logger().warning("Profile '%s' could not be set aside: %s\n", path.c_str(),
                         error.message().c_str());
        return false;
    }
    return true;
}

// A missing, unreadable or oversized file leaves the text empty, which matches no scanned path, so
// the first entry is taken. With an empty list current ends as null.
void MultiProfile::readLastProfile() {
    std::string text;
    std::error_code error;
    const std::string path = lastProfilePath(folder);
    const std::uintmax_t size = fs::file_size(path, error);
    if (!error && size <= kMaxLastProfileSize) {
        std::ifstream file(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // The match is byte for byte, so scanProfiles and profilePath must go on building paths in the
    // same form.
    current = findProfileByPath(text);
    if (!current && !profiles.empty())
        current = &profiles.front();
}

bool MultiProfile::writeLastProfile() {
    const std::string text = current ? current->path : std::string();
    return ruvo::saveFileReplacing(lastProfilePath(folder), text.data(), text.size());
}

// The new entry is neither made current nor saved here; the caller does both through the returned
// pointer.
ProfileEntry* MultiProfile::createProfile(const std::u16string& name) {
    if (name.empty()) {
        logger().error("Empty profile name");
        return nullptr;
    }
    const std::uint32_t hash = nameHash(name);
    // Two names of one hash would share a file.
    if (findProfileByName(name) || findProfileByHash(hash)) {
        logger().error("Profile already exist");
        return nullptr;
    }
    if (profiles.size() >= kMaxProfiles) {
        logger().error("Maximum profiles count reached");
        return nullptr;
    }
    // A std::list does not move its elements, so current and pointers handed out earlier stay
    // valid as entries are added.
    profiles.push_back(ProfileEntry{hash, profilePath(hash), name});
    return &profiles.back();
}

void MultiProfile::deleteProfile(std::uint32_t hash) {
    auto entry = std::find_if(profiles.begin(), profiles.end(),
                              [hash](const ProfileEntry& e) { return e.hash == hash; });
    if (entry == profiles.end())
        return;
    win::DeleteFile(entry->path);
    // current is compared and cleared while the entry still exists; after the erase it would
    // dangle.
    if (current == &*entry)
        current = nullptr;
    profiles.erase(entry);
}

ProfileEntry* MultiProfile::findProfileByName(const std::u16string& name) {
    for (ProfileEntry& entry : profiles)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

ProfileEntry* MultiProfile::findProfileByPath(const std::string& path) {
    for (ProfileEntry& entry : profiles)
        if (entry.path == path)
            return &entry;
    return nullptr;
}

ProfileEntry* MultiProfile::findProfileByHash(std::uint32_t hash) {
    for (ProfileEntry& entry : profiles)
        if (entry.hash == hash)
            return &entry;
    return nullptr;
}

} // namespace grv
