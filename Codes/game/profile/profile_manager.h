// grv::ProfileManager: the player-profile and progress singleton. For now it holds what start-up
// and the front end's benchmark read of it: the full-screen preference, the launch count and the
// cached device benchmark; profiles, levels and progress come with the profile files.
#pragma once

#include <cstdint>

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

    // How often the current profile was loaded; the benchmark runs on every fifth.
    std::int32_t getLaunchCount() const { return launchCount; }
    void setLaunchCount(std::int32_t count) { launchCount = count; }
    // The feature table's 28 quality codes as seven int32, all -1 in a new manager.
    void getDeviceBenchmark(std::int32_t out[7]) const;
    void setDeviceBenchmark(const std::int32_t in[7]);

private:
    ProfileManager() = default;

    bool fullscreen = true;
    std::int32_t launchCount = 0;
    std::int32_t deviceBenchmark[7] = {-1, -1, -1, -1, -1, -1, -1};
};

} // namespace grv
