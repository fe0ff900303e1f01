// grv::ProfileManager: the player-profile and progress singleton. For now it holds what start-up
// reads of it, the full-screen preference; profiles, levels and progress come with the profile
// files.
#pragma once

namespace grv {

class ProfileManager {
public:
    // Created on first use and never destroyed.
    static ProfileManager& getInstance();

    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    // The current profile's full-screen setting; a new manager prefers full screen.
    bool getFullscreen() const { return fullscreen; }
    void setFullscreen(bool on) { fullscreen = on; }

private:
    ProfileManager() = default;

    bool fullscreen = true;
};

} // namespace grv
