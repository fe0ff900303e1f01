// Named sound tables.
#include "sound/sound_bank.h"

#include "core/logger.h"

#include <utility>

namespace ruvo {

namespace {

// Both loaders are function-local statics, built on first use and shared by every bank. Returning
// a reference lets setLoaders assign through the same call that LoadSound reads from.
SoundBank::Loader& loader(bool bankSound) {
    static SoundBank::Loader common;
    static SoundBank::Loader bank;
    return bankSound ? bank : common;
}

} // namespace

void SoundBank::setLoaders(Loader loadSound, Loader loadBankSound) {
    loader(false) = std::move(loadSound);
    loader(true) = std::move(loadBankSound);
}

bool SoundBank::LoadSound(const char* path, const char* name, bool bankSound) {
    if (!path)
        path = "";
    std::string key = name ? name : path;
    // Checked before loading, so a refused duplicate never asks the content manager for a sound
    // that no entry would hold.
    if (sounds.count(key)) {
        Logger::getInstance().warning(
            "SoundBank::LoadSound() Sound with name '%s' already exist.\n", key.c_str());
        return false;
    }
    const Loader& load = loader(bankSound);
    // An empty std::function tests false, so a load before setLoaders has run takes the failure
    // path below instead of throwing std::bad_function_call.
    Sound* sound = load ? load(path) : nullptr;
    if (!sound) {
        Logger::getInstance().warning("SoundBank::LoadSound() Loading sound from '%s' failed\n",
                                      path);
        return false;
    }
    sounds.emplace(std::move(key), sound);
    return true;
}

void SoundBank::stopAll() {
    for (auto& entry : sounds)
        entry.second->stop();
}

Sound* SoundBank::getSound(const std::string& name) const {
    auto found = sounds.find(name);
    return found == sounds.end() ? nullptr : found->second;
}

} // namespace ruvo
