// grv::MultiProfile: the profiles found in the per-user folder's "users" folder (at most 10) and
// the current one. The profile manager derives from it and overrides selectProfile to read the
// chosen profile's file.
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
    virtual ~MultiProfile() = default;

    // The base only makes entry current.
    virtual void selectProfile(ProfileEntry* entry) { current = entry; }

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

protected:
    bool brokenProfile = false;
    std::string folder;
    ProfileEntry* current = nullptr;
    std::list<ProfileEntry> profiles;
};

} // namespace grv
