// grv::MultiProfile: the profiles found in the per-user folder's "users" folder (at most 10), the
// current one, and the file "lastprofile" that remembers which was used last. Each profile is
// one file "<folder>/users/<hash>.sav", named by the hash of the profile's name. The profile
// manager derives from it and overrides selectProfile to read the chosen profile's file.
#pragma once

#include <cstdint>
#include <list>
#include <string>

namespace grv {

struct ProfileEntry {
    // MurmurHash3 (seed 0) of the name's UTF-16LE bytes; names the file on disk.
    std::uint32_t hash = 0;
    std::string path;
    std::u16string name;
};

class MultiProfile {
public:
    static constexpr std::size_t kMaxProfiles = 10;

    MultiProfile() = default;
    MultiProfile(const MultiProfile&) = delete;
    MultiProfile& operator=(const MultiProfile&) = delete;
    // Writes nothing: "lastprofile" is rewritten after every save instead.
    virtual ~MultiProfile() = default;

    // The base only makes entry current.
    virtual void selectProfile(ProfileEntry* entry) { current = entry; }

    // Lists the "*.sav" files of "<folder>/users" in name order, reading only each one's name,
    // and makes the one "lastprofile" names current (else the first). Without a "users" folder
    // it makes one and lists nothing. A file that cannot be read is set aside (see below). First
    // it removes the "*.tmp" files a killed save left in "users" and beside "lastprofile".
    void scanProfiles(const std::string& userFolder);
    // A new entry for name, not yet written; null, with a FATAL_ERROR entry, for an empty name,
    // a name (or a name's hash) already listed, or a full list.
    ProfileEntry* createProfile(const std::u16string& name);
    // Deletes the entry's file and the entry; the current profile becomes none when it was.
    void deleteProfile(std::uint32_t hash);

    ProfileEntry* findProfileByName(const std::u16string& name);
    ProfileEntry* findProfileByPath(const std::string& path);
    ProfileEntry* findProfileByHash(std::uint32_t hash);

    ProfileEntry* getCurrentProfile() const { return current; }
    const std::list<ProfileEntry>& getProfiles() const { return profiles; }
    std::size_t getProfileCount() const { return profiles.size(); }
    const std::string& getFolder() const { return folder; }

    // The broken-profile flag, cleared by reading it: the main menu tells the player once.
    bool takeBrokenProfileFlag() {
        const bool value = brokenProfile;
        brokenProfile = false;
        return value;
    }

    // "lastprofile" holds the current entry's path as raw bytes (empty without one), written
    // as saves are: beside a temporary copy, then renamed.
    bool writeLastProfile();
    // The current entry becomes the one whose path "lastprofile" holds, else the first.
    void readLastProfile();

    // "<folder>/users/<hash>.sav".
    std::string profilePath(std::uint32_t hash) const;
    static std::uint32_t nameHash(const std::u16string& name);

protected:
    // A profile file that could not be read is never deleted: it is renamed to "<file>.bad"
    // (or "<file>.bad<N>" when that is taken), the broken-profile flag is set and the failure
    // logged. False when it could not be moved either.
    bool setAsideBrokenFile(const std::string& path);

    bool brokenProfile = false;
    std::string folder;
    ProfileEntry* current = nullptr;
    std::list<ProfileEntry> profiles;

private:
    void loadEntry(const std::string& path);
};

} // namespace grv
